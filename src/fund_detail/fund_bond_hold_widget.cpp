/*
 * Supplies the bond-specific parts of a yearly holdings page: its texts, its fetch and the
 * conversion of each record to a HoldingRow. One column table yields both the headers and the cell
 * texts, so the two stay in step. The base class calls in through fetch_year and period_of.
 */
#include "fund_bond_hold_widget.h"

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
const record_columns::Columns<FundBondHold> &columns()
{
    // Each entry pairs a header with the function that makes its cell, so a column is added, moved
    // or removed here alone. The table is built once, on the first call.
    static const record_columns::Columns<FundBondHold> table = {
        {QStringLiteral("债券代码"), -1,
         [](const FundBondHold &hold, int) { return holding_view::code_text(hold.bond_code); }},
        {QStringLiteral("债券名称"), -1,
         [](const FundBondHold &hold, int) { return cell_text(hold.bond_name); }},
        {QStringLiteral("占净值比例"), -1,
         [](const FundBondHold &hold, int) {
             return services::percent_text(cell_text(hold.proportion_of_net_value));
         }},
        {QStringLiteral("持仓市值(万元)"), -1,
         [](const FundBondHold &hold, int) { return cell_text(hold.market_value); }},
        {QStringLiteral("季度"), -1, [](const FundBondHold &hold, int) { return cell_text(hold.season); }},
    };
    return table;
}

} // namespace

FundBondHoldWidget::FundBondHoldWidget(const QString &fund_code, QWidget *parent)
    : HoldingYearPage(fund_code,
                      Texts{QStringLiteral("查询指定年度的债券持仓："), QStringLiteral("债券持仓占比"),
                            QStringLiteral("债券名称"),
                            QStringList{QStringLiteral("序号")} + record_columns::headers(columns())},
                      parent)
{
}

void FundBondHoldWidget::fetch_year(int year, RowsHandler done, services::FailureHandler failed)
{
    services::fetch_bond_holdings(
        fund_code(), year, this,
        [done = std::move(done)](const QList<FundBondHold> &holds) {
            // Rows keep the order of the reply.
            QList<HoldingRow> rows;
            rows.reserve(holds.size());
            for (const FundBondHold &hold : holds)
                rows.append(row_of(hold));
            done(rows);
        },
        std::move(failed));
}

HoldingRow FundBondHoldWidget::row_of(const FundBondHold &hold)
{
    HoldingRow row;
    // An id that is not a number becomes 0.
    row.id = hold.id.toLongLong();
    row.cells = record_columns::texts(columns(), hold);
    row.category = cell_text(hold.bond_name);
    // The share takes the record's own proportion, while the table cell shows it as percent text.
    row.share = hold.proportion_of_net_value;
    row.period = cell_text(hold.season);
    return row;
}

QString FundBondHoldWidget::period_of(int year, const QString &quarter_entry) const
{
    // Year 2024 with the entry "1季度" gives "2024年1季度债券投资明细".
    return QStringLiteral("%1年%2债券投资明细").arg(year).arg(quarter_entry);
}
