#pragma once

#include "common/request_generation.h"
#include "services/fund_detail_info.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QNetworkReply;
class QTreeWidget;
class ViewLoad;

namespace fund_detail {

// The detail window's tab "基金拆分": the fund's share splits and conversions in a six-column
// table; the conversion shows with four decimals in bold. Failures go to critical boxes "异常" and
// are told over the table, with a click that loads again.
class FundSplitWidget : public QWidget
{
    Q_OBJECT

public:
    explicit FundSplitWidget(const QString &fund_code, QWidget *parent = nullptr);

    void query_data();

    QString fund_code;
    std::optional<QList<services::FundSplit>> split_list;
    QTreeWidget *split_table = nullptr;
    ViewLoad *view_load = nullptr; // over the table: a failed load and its reload

private:
    void init_ui();
    QTreeWidget *build_split_list_table();
    void request_query_fund_split_by_fund_code(const QString &code);
    void set_table_data(const QList<services::FundSplit> &rows);
    void on_item_pressed();

    RequestGeneration generation_;
    QPointer<QNetworkReply> load_; // its load in flight
};

} // namespace fund_detail
