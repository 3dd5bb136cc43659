#pragma once

#include "common/request_generation.h"
#include "services/fund_detail_info.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QNetworkReply;
class QLabel;
class QToolButton;
class QTreeWidget;
class ViewLoad;

// The tab "基金业绩" of the fund detail window: the fund's yearly ("年度业绩") or period ("阶段业绩")
// returns, drawdowns and peer ranks, chosen by two buttons. A reply fills the rows of the kind
// that is selected; a reply superseded by a newer read is dropped. A failure is told over the table,
// with a click that reads again.
class FundPerformanceWidget : public QWidget
{
    Q_OBJECT

public:
    explicit FundPerformanceWidget(const QString &fund_code, QWidget *parent = nullptr);

    void query_data();
    void handle_fund_report_list(const QList<services::FundAchievement> &rows);

    // "3.14%" with two decimals for a present non-zero number, "--" otherwise.
    static QString percent_text(const std::optional<double> &value);

    QString fund_code;
    QList<services::FundAchievement> performance_list; // rows of the last successful reply
    QTreeWidget *table_performance = nullptr;
    QLabel *label_title = nullptr;
    QToolButton *btn_year = nullptr;
    QToolButton *btn_period = nullptr;
    ViewLoad *view_load = nullptr; // over the table: a failed read and its reload

private:
    void init_ui();
    void on_tool_button_clicked(int index);
    void show_selected_kind();

    int selected_kind_ = 0;
    RequestGeneration generation_;
    QPointer<QNetworkReply> load_; // its load in flight
};
