/*
 * Supplies the industry figures to HoldingYearPage: its texts and headers, the request for a year,
 * and the date that stands for a chosen quarter. fetch_year() turns the records into the page's
 * general rows through row_of() and passes them to the handler it was given. A row's period and
 * the result of period_of() must have the same form, since rows are matched by it.
 */
#include "fund_industry_hold_widget.h"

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
const record_columns::Columns<FundIndustryHold> &columns()
{
    // The order here sets both the headers given to the base class and the cells made in row_of().
    static const record_columns::Columns<FundIndustryHold> table = {
        {QStringLiteral("行业类别"), -1,
         [](const FundIndustryHold &hold, int) { return cell_text(hold.industry_name); }},
        {QStringLiteral("占净值比例"), -1,
         [](const FundIndustryHold &hold, int) {
             return services::percent_text(cell_text(hold.proportion_of_net_value));
         }},
        {QStringLiteral("持仓市值(万元)"), -1,
         [](const FundIndustryHold &hold, int) { return cell_text(hold.market_value); }},
        {QStringLiteral("截止日期"), -1,
         [](const FundIndustryHold &hold, int) { return cell_text(hold.deadline); }},
    };
    return table;
}

} // namespace

FundIndustryHoldWidget::FundIndustryHoldWidget(const QString &fund_code, QWidget *parent)
    : HoldingYearPage(fund_code,
                      Texts{QStringLiteral("查询指定年度行业配置："), QStringLiteral("行业配置占比"),
                            QStringLiteral("行业类别"),
                            QStringList{QStringLiteral("序号")} + record_columns::headers(columns())},
                      parent)
{
}

void FundIndustryHoldWidget::fetch_year(int year, RowsHandler done, services::FailureHandler failed)
{
    // Both handlers are moved into the call and must not be used after it. A failure goes to the
    // page's handler unchanged.
    services::fetch_industry_holdings(
        fund_code(), year, this,
        [done = std::move(done)](const QList<FundIndustryHold> &holds) {
            QList<HoldingRow> rows;
            rows.reserve(holds.size());
            for (const FundIndustryHold &hold : holds)
                rows.append(row_of(hold));
            // Called for an empty reply as well, with an empty list.
            done(rows);
        },
        std::move(failed));
}

HoldingRow FundIndustryHoldWidget::row_of(const FundIndustryHold &hold)
{
    HoldingRow row;
    // An id that is not a number becomes 0.
    row.id = hold.id.toLongLong();
    row.cells = record_columns::texts(columns(), hold);
    row.category = cell_text(hold.industry_name);
    // The share is kept as received, apart from the percent text in the cells.
    row.share = hold.proportion_of_net_value;
    row.period = cell_text(hold.deadline);
    return row;
}

// Rows are matched by the quarter-end date they carry ("2025-09-30").
QString FundIndustryHoldWidget::period_of(int year, const QString &quarter_entry) const
{
    const QString suffix = holding_view::quarter_end_suffix(quarter_entry);
    // An entry without a known quarter end gives an empty text instead of a bare year such as
    // "2025".
    return suffix.isEmpty() ? QString() : QString::number(year) + suffix;
}
