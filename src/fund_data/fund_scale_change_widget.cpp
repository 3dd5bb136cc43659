/*
 * Shows the scale-change figures as one table that a single request fills whole. A refresh, from
 * the button or a caller, opens a new load, and the generation it gets travels with the request
 * into the reply handler. That handler drops a superseded reply, then takes one of three ways:
 * failure, empty list or rows. The base page supplies the table, the notices and the progress
 * display.
 */
#include "fund_data/fund_scale_change_widget.h"

#include "services/market_stats.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>

namespace {

using fund_data::StatsColumn;

fund_data::MarketStatsPage::Options page_options()
{
    // The values follow the member order of Options: title, an empty note so no note label, no
    // report-date combo, plain rows, then the columns.
    return {QStringLiteral("规模变动"),
            {},
            false,
            true,
            {
                StatsColumn::number(QStringLiteral("序号"), 80),
                StatsColumn::period(QStringLiteral("截止日期"), 80, "截止日期"),
                StatsColumn::value(QStringLiteral("已披露基金只数"), 100, "基金家数", {}, true),
                StatsColumn::value(QStringLiteral("期间申购(亿份)"), 110, "期间申购"),
                StatsColumn::value(QStringLiteral("期间赎回(亿份)"), 110, "期间赎回"),
                StatsColumn::value(QStringLiteral("期末总份额(亿份)"), 110, "期末总份额"),
                StatsColumn::value(QStringLiteral("期末净资产(亿元)"), 110, "期末净资产"),
            }};
}

} // namespace

FundScaleChangeWidget::FundScaleChangeWidget(PageHost *host, QWidget *parent)
    : MarketStatsPage(host, page_options(), parent)
{
    connect(refresh_button(), &QPushButton::clicked, this, &FundScaleChangeWidget::on_action_refresh);
}

void FundScaleChangeWidget::refresh()
{
    request_query_fund_scale_change_em();
}

void FundScaleChangeWidget::on_action_refresh()
{
    refresh();
}

void FundScaleChangeWidget::request_query_fund_scale_change_em()
{
    const int generation = begin_load();
    // The generation is captured by value, so the handler can tell its own load from one begun
    // later.
    auto [done, failed] = reply_handlers([this, generation](const fund_data::StatsReply &reply) {
        handle_query_fund_scale_change_em_response(reply, generation);
    });
    QNetworkReply *reply = services::fetch_fund_scale_change(this, done, failed);
    track_download(reply, QStringLiteral("查询规模变动:"), generation);
}

void FundScaleChangeWidget::handle_query_fund_scale_change_em_response(const fund_data::StatsReply &reply,
                                                                       int generation)
{
    if (!generation_.is_current(generation))
        return; // superseded by a newer refresh
    // Tested before the rows, because a failure reply carries a default StatsRows that says
    // nothing about the list.
    if (reply.failure) {
        load_failed(*reply.failure, ViewLoad::Box::abnormal(QMessageBox::Critical));
        return;
    }
    if (!reply.rows.has_data) {
        fund_list_.clear();
        load_empty(QStringLiteral("查询规模变动为空."), ViewLoad::Box::abnormal(QMessageBox::Warning));
        return;
    }
    // Must come before the rows are added: it notes the chosen row and clears the table, while
    // append_rows only adds below what is there.
    take_reply_rows();
    fund_list_ = reply.rows.rows;
    set_table_data(fund_list_);
    report_left_out(reply.rows);
}

void FundScaleChangeWidget::set_table_data(const QList<services::Record> &fund_list)
{
    append_rows(fund_list, 1, QStringLiteral("渲染规模变动:"));
}
