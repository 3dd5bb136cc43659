#pragma once

#include "common/data_class.h"
#include "common/request_generation.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QNetworkReply;
class QLabel;
class QTableWidget;

// The tab "基金概况" of both detail windows: the fund's stored overview as a label/value table
// (two pairs a row) and the investment objective, strategy and benchmark read from the service.
// Nothing is reported: what cannot be loaded stays as it was. Only the newest read is shown.
class FundOverviewWidget : public QWidget
{
    Q_OBJECT

public:
    explicit FundOverviewWidget(const QString &fund_code, QWidget *parent = nullptr);

    void query_data();
    // The table's ten rows of label, value, label, value.
    static QList<QStringList> fund_to_table_rows(const FundOverView &fund);

    QString fund_code;
    QTableWidget *table = nullptr;
    QLabel *lb_invest_target = nullptr;
    QLabel *lb_invest_strategy = nullptr;
    QLabel *lb_invest_compare_base = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void init_ui();
    void request_query_fund_basic_info(const QString &code);

    RequestGeneration generation_;
    QPointer<QNetworkReply> load_; // its load in flight
};
