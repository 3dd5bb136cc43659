/*
 * Supplies the stock part of a year-based holdings tab: it hands the base page its texts and
 * headers, fetches one year's records and turns each into a HoldingRow. One column table yields
 * both the headers and the cells, so a column added there changes the two together. The page later
 * filters the rows by comparing their period with what period_of builds, so both must spell it
 * alike.
 */
#include "fund_stock_hold_widget.h"

#include "holding_view.h"
#include "record_columns.h"

#include "common/data_class.h"
#include "services/holdings.h"
#include "services/number_display.h"

#include <QList>

#include <utility>

using holding_view::cell_text;

namespace {

// The table's columns after the position column "序号".
const record_columns::Columns<FundStockHold> &columns()
{
    static const record_columns::Columns<FundStockHold> table = {
        {QStringLiteral("股票代码"), -1,
         [](const FundStockHold &hold, int) { return holding_view::code_text(hold.stock_code); }},
        {QStringLiteral("股票名称"), -1,
         [](const FundStockHold &hold, int) { return cell_text(hold.stock_name); }},
        {QStringLiteral("占净值比例"), -1,
         [](const FundStockHold &hold, int) {
             return services::percent_text(cell_text(hold.proportion_of_net_value));
         }},
        {QStringLiteral("持股数(万股)"), -1,
         [](const FundStockHold &hold, int) { return cell_text(hold.number_of_shares_held); }},
        {QStringLiteral("持仓市值(万元)"), -1,
         [](const FundStockHold &hold, int) { return cell_text(hold.market_value); }},
        {QStringLiteral("季度"), -1, [](const FundStockHold &hold, int) { return cell_text(hold.season); }},
    };
    return table;
}

} // namespace

// The position header is put in front because fill_numbered_table prepends the row number to the
// cells, and columns() does not hold it.
FundStockHoldWidget::FundStockHoldWidget(const QString &fund_code, QWidget *parent)
    : HoldingYearPage(fund_code,
                      Texts{QStringLiteral("查询指定年度的基金持仓："), QStringLiteral("股票持仓占比"),
                            QStringLiteral("股票名称"),
                            QStringList{QStringLiteral("序号")} + record_columns::headers(columns())},
                      parent)
{
}

void FundStockHoldWidget::fetch_year(int year, RowsHandler done, services::FailureHandler failed)
{
    // The page is the call's context; the row callback itself captures only `done`, since row_of
    // is static.
    services::fetch_stock_holdings(
        fund_code(), year, this,
        [done = std::move(done)](const QList<FundStockHold> &holds) {
            QList<HoldingRow> rows;
            rows.reserve(holds.size());
            for (const FundStockHold &hold : holds)
                rows.append(row_of(hold));
            done(rows);
        },
        std::move(failed));
}

HoldingRow FundStockHoldWidget::row_of(const FundStockHold &hold)
{
    HoldingRow row;
    row.id = hold.id.toLongLong();
    row.cells = record_columns::texts(columns(), hold);
    row.category = cell_text(hold.stock_name);
    // The share stays as received, without the percent formatting of its cell, because the page
    // reads it as a number for ranking and bar heights.
    row.share = hold.proportion_of_net_value;
    row.period = cell_text(hold.season);
    return row;
}

QString FundStockHoldWidget::period_of(int year, const QString &quarter_entry) const
{
    // 2025 with "3季度" gives "2025年3季度股票投资明细"; a row is shown only if its season text equals this
    // exactly.
    return QStringLiteral("%1年%2股票投资明细").arg(year).arg(quarter_entry);
}
