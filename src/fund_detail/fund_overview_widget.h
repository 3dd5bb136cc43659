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
class ViewLoad;

// The tab "基金概况" of both detail windows: the fund's stored overview as a label/value table
// (two pairs a row) and the investment objective, strategy and benchmark read from the service.
// A failed read of the texts is told over them, with a click that reads them again; the stored
// table stays. Only the newest read is shown.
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
    QWidget *profile = nullptr;    // the three texts under their captions
    ViewLoad *view_load = nullptr; // over them: a failed read and its reload

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void init_ui();
    void request_query_fund_basic_info(const QString &code);

    RequestGeneration generation_;
    bool loaded_once_ = false;     // the texts show a read's answer
    QPointer<QNetworkReply> load_; // its load in flight
};
