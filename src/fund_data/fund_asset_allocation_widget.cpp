/*
 * Shows fund asset allocation as a table filled by one request that takes neither a date nor a
 * page number. A refresh gets a generation number from begin_load(), and the reply handler carries
 * it, so a reply to an older load is dropped before it touches the table. The reply is then judged
 * in a fixed order: failure, no data, rows. The base class MarketStatsPage provides the table, the
 * refresh button and the load state, while the columns, the request and the status texts are set
 * here.
 */
#include "fund_data/fund_asset_allocation_widget.h"

#include "services/market_stats.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

namespace {

using fund_data::StatsColumn;

// The entries are matched to Options by position, so a moved entry changes its meaning. A header
// may carry a unit that its record key lacks: "基金市场净资产规模(亿元)" reads the key "基金市场净资产规模".
fund_data::MarketStatsPage::Options page_options()
{
    const QString percent = QStringLiteral("%");
    return {QStringLiteral("基金资产配置"),
            {},
            false,
            false,
            {
                StatsColumn::number(QStringLiteral("序号"), 80),
                StatsColumn::period(QStringLiteral("报告期"), 80, "报告期", true),
                StatsColumn::value(QStringLiteral("基金覆盖家数(只)"), 150, "基金覆盖家数", {}, true),
                StatsColumn::value(QStringLiteral("股票权益类占净资产比例(%)"), 180, "股票权益类占净资产比例",
                                   percent),
                StatsColumn::value(QStringLiteral("债券固定收益类占净资产比例(%)"), 180,
                                   "债券固定收益类占净资产比例", percent),
                StatsColumn::value(QStringLiteral("现金货币类占净资产比例(%)"), 180, "现金货币类占净资产比例",
                                   percent),
                StatsColumn::value(QStringLiteral("基金市场净资产规模(亿元)"), 150, "基金市场净资产规模"),
            }};
}

} // namespace

FundAssetAllocationWidget::FundAssetAllocationWidget(PageHost *host, QWidget *parent)
    : MarketStatsPage(host, page_options(), parent)
{
    // The long share headers need more than their set widths in the table's header font: a column
    // is widened until its header is shown whole.
    QTreeWidget *tree = table();
    // Polishing applies the style and its font now; measured earlier, the size hints could belong
    // to another font.
    tree->ensurePolished();
    QHeaderView *header = tree->header();
    header->ensurePolished();
    // A column never shrinks here: a width of 180 with a hint of 210 becomes 210, while 150 with a
    // hint of 120 stays 150.
    for (int c = 0; c < tree->columnCount(); ++c)
        tree->setColumnWidth(c, std::max(tree->columnWidth(c), header->sectionSizeHint(c)));
    connect(refresh_button(), &QPushButton::clicked, this, &FundAssetAllocationWidget::on_action_refresh);
}

void FundAssetAllocationWidget::refresh()
{
    request_query_fund_report_asset_allocation_cninfo();
}

void FundAssetAllocationWidget::on_action_refresh()
{
    refresh();
}

void FundAssetAllocationWidget::request_query_fund_report_asset_allocation_cninfo()
{
    emit status_bar_text_changed(QStringLiteral("开始请求资产配置数据..."));
    // Taken before the handler is built, because the lambda copies the number.
    const int generation = begin_load();
    auto [done, failed] = reply_handlers([this, generation](const fund_data::StatsReply &reply) {
        handle_query_fund_report_asset_allocation_cninfo_response(reply, generation);
    });
    QNetworkReply *reply = services::fetch_fund_asset_allocation(this, done, failed);
    track_download(reply, QStringLiteral("查询基金资产配置:"), generation);
}

void FundAssetAllocationWidget::handle_query_fund_report_asset_allocation_cninfo_response(
    const fund_data::StatsReply &reply, int generation)
{
    if (!generation_.is_current(generation))
        return; // superseded by a newer refresh
    if (reply.failure) {
        load_failed(*reply.failure); // in a box only over the page on screen
        return;
    }
    // Said only for a reply that came: a failure ends the status line with itself and its reason.
    emit status_bar_text_changed(QStringLiteral("资产配置数据请求完毕."));
    if (!reply.rows.has_data) {
        load_empty(QStringLiteral("查询基金资产配置为空."));
        return;
    }
    // Runs before the append, so that the rows of an earlier load do not stay above the new ones.
    take_reply_rows();
    set_table_data(reply.rows.rows);
    report_left_out(reply.rows);
}

void FundAssetAllocationWidget::set_table_data(const QList<services::Record> &rows)
{
    emit status_bar_text_changed(QStringLiteral("开始渲染资产配置数据..."));
    // The list arrives whole, so its numbering starts at 1.
    append_rows(rows, 1, QStringLiteral("渲染资产配置:"));
    emit status_bar_text_changed(QStringLiteral("资产配置数据渲染完毕."));
}
