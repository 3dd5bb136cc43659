/*
 * Shows how fund assets are spread over industries at one report date. Choosing another date
 * clears the table at once, while a refresh asks for the same date again and leaves the rows
 * standing until the reply is judged. Both paths meet in one request method, which takes a
 * generation number that the reply must still match. This keeps a slow answer for one date from
 * appearing under another.
 */
#include "fund_data/fund_industry_allocation_widget.h"

#include "common/clock.h"
#include "services/market_stats.h"

#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

namespace {

using fund_data::StatsColumn;

// Unlike the pages without a date choice, this one sets a hint text, which advises trying another
// date, and passes true for the first flag.
fund_data::MarketStatsPage::Options page_options()
{
    return {
        QStringLiteral("基金行业配置"),
        QStringLiteral("最近日期数据或有异常，请更换日期再试。"),
        true,
        false,
        {
            StatsColumn::number(QStringLiteral("序号"), 80),
            StatsColumn::value(QStringLiteral("行业编码"), 80, "行业编码", {}, true),
            StatsColumn::value(QStringLiteral("证监会行业名称"), 200, "证监会行业名称", {}, true),
            StatsColumn::period(QStringLiteral("报告期"), 100, "报告期"),
            StatsColumn::value(QStringLiteral("基金覆盖家数(只)"), 120, "基金覆盖家数"),
            StatsColumn::value(QStringLiteral("行业规模(亿元)"), 120, "行业规模"),
            StatsColumn::value(QStringLiteral("占净资产比例(%)"), 120, "占净资产比例", QStringLiteral("%")),
        }};
}

} // namespace

FundIndustryAllocationWidget::FundIndustryAllocationWidget(PageHost *host, QWidget *parent)
    : MarketStatsPage(host, page_options(), parent)
{
    // The slot is handed over as a function that receives the date text, so it does not have to
    // read the combo itself.
    fill_report_dates([this](const QString &text) { on_combo_report_date_current_text_changed(text); });
    connect(refresh_button(), &QPushButton::clicked, this, &FundIndustryAllocationWidget::on_action_refresh);
}

QStringList FundIndustryAllocationWidget::generate_quarter_end_dates(int start_year)
{
    // The range ends at the current day: with start year 2023 and today 2024-05-10, the last date
    // is 2024-03-31.
    return fund_data::quarter_end_dates(start_year, Clock::today());
}

void FundIndustryAllocationWidget::refresh()
{
    // The same date again: its rows stay until the reply decides.
    request_query_fund_report_industry_allocation_cninfo(report_date_combo()->currentText());
}

void FundIndustryAllocationWidget::on_combo_report_date_current_text_changed(const QString &text)
{
    // Another date: no row of the date before stays under it.
    table()->clear();
    // Uses the text that came with the change, whereas refresh() reads the combo's current text.
    request_query_fund_report_industry_allocation_cninfo(text);
}

void FundIndustryAllocationWidget::on_action_refresh()
{
    refresh();
}

void FundIndustryAllocationWidget::request_query_fund_report_industry_allocation_cninfo(
    const QString &report_date)
{
    // Each request gets a new number, even for the same date, so of two quick refreshes the first
    // one's reply no longer counts.
    const int generation = begin_load();
    auto [done, failed] = reply_handlers([this, generation](const fund_data::StatsReply &reply) {
        handle_query_fund_report_industry_allocation_cninfo_response(reply, generation);
    });
    QNetworkReply *reply = services::fetch_fund_industry_allocation(report_date, this, done, failed);
    track_download(reply, QStringLiteral("查询基金行业配置:"), generation);
}

void FundIndustryAllocationWidget::handle_query_fund_report_industry_allocation_cninfo_response(
    const fund_data::StatsReply &reply, int generation)
{
    if (!generation_.is_current(generation))
        return; // another date or a refresh superseded it: never mix two dates
    if (reply.failure) {
        load_failed(*reply.failure); // in a box only over the page on screen
        return;
    }
    if (!reply.rows.has_data) {
        load_empty(QStringLiteral("查询基金行业配置为空."));
        return;
    }
    // After a refresh the old rows are still in the table, so they have to go before the new ones
    // are appended.
    take_reply_rows();
    set_table_data(reply.rows.rows);
    report_left_out(reply.rows);
}

void FundIndustryAllocationWidget::set_table_data(const QList<services::Record> &stock_list)
{
    // Numbering starts at 1 because one reply holds the whole list for the date.
    append_rows(stock_list, 1, QStringLiteral("渲染行业配置:"));
}
