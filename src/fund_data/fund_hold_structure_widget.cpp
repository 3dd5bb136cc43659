/*
 * Shows the holder structure of funds per closing date, as a table filled by a single request.
 * Both the refresh button and refresh() start a load with its own generation number, and the
 * handler ignores a reply whose number is no longer current. A current reply ends in a failure
 * notice, an empty notice or new rows, and in the last case the records are also kept in
 * fund_list_.
 */
#include "fund_data/fund_hold_structure_widget.h"

#include "services/market_stats.h"

#include <QPushButton>
#include <QTreeWidget>

namespace {

using fund_data::StatsColumn;

// Header and key are separate texts and may differ: "已披露基金只数" reads the key "基金家数". A key has to
// match the reply's spelling exactly.
fund_data::MarketStatsPage::Options page_options()
{
    const QString percent = QStringLiteral("%");
    // The ratio keys are spelt "比列" on the wire; the headers read "比例".
    return {QStringLiteral("持有人结构"),
            {},
            false,
            true,
            {
                StatsColumn::number(QStringLiteral("序号"), 80),
                StatsColumn::period(QStringLiteral("截止日期"), 80, "截止日期"),
                StatsColumn::value(QStringLiteral("已披露基金只数"), 100, "基金家数", {}, true),
                StatsColumn::value(QStringLiteral("机构持有比例"), 110, "机构持有比列", percent),
                StatsColumn::value(QStringLiteral("个人持有比例"), 110, "个人持有比列", percent),
                StatsColumn::value(QStringLiteral("内部持有比例"), 110, "内部持有比列", percent),
                StatsColumn::value(QStringLiteral("总份额(亿份)"), 110, "总份额"),
            }};
}

} // namespace

FundHoldStructureWidget::FundHoldStructureWidget(PageHost *host, QWidget *parent)
    : MarketStatsPage(host, page_options(), parent)
{
    connect(refresh_button(), &QPushButton::clicked, this, &FundHoldStructureWidget::on_action_refresh);
}

void FundHoldStructureWidget::refresh()
{
    request_query_fund_hold_structure_em();
}

void FundHoldStructureWidget::on_action_refresh()
{
    refresh();
}

void FundHoldStructureWidget::request_query_fund_hold_structure_em()
{
    // Begins the load before the request is sent, so the handler can carry this load's number.
    const int generation = begin_load();
    auto [done, failed] = reply_handlers([this, generation](const fund_data::StatsReply &reply) {
        handle_query_fund_hold_structure_em_response(reply, generation);
    });
    QNetworkReply *reply = services::fetch_fund_hold_structure(this, done, failed);
    track_download(reply, QStringLiteral("查询持有人结构:"), generation);
}

void FundHoldStructureWidget::handle_query_fund_hold_structure_em_response(const fund_data::StatsReply &reply,
                                                                           int generation)
{
    // Checked before anything else, so that a late reply can neither report its failure nor
    // replace newer rows.
    if (!generation_.is_current(generation))
        return; // superseded by a newer refresh
    if (reply.failure) {
        load_failed(*reply.failure); // in a box only over the page on screen
        return;
    }
    if (!reply.rows.has_data) {
        load_empty(QStringLiteral("查询持有人结构为空."));
        return;
    }
    take_reply_rows();
    // Failed and empty replies have returned by now and leave the records of the last filled reply
    // in place.
    fund_list_ = reply.rows.rows;
    set_table_data(fund_list_);
    report_left_out(reply.rows);
}

void FundHoldStructureWidget::set_table_data(const QList<services::Record> &fund_list)
{
    append_rows(fund_list, 1, QStringLiteral("渲染持有人结构:"));
}
