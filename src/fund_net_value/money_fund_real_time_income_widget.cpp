/*
 * Sets up the money-market earnings table: a column list, the page title and the request for its
 * records. The base page draws its headers and rows from COLUMNS, calling each entry's fill
 * function with the record and field name. Two groups of three earnings columns hold the newer and
 * the older day.
 */
#include "fund_net_value/money_fund_real_time_income_widget.h"

#include "components/fund_list_cells.h"
#include "fund_net_value/net_value_texts.h"

#include <QTreeWidgetItem>

namespace {

using fund_list::Dated;
using fund_list::RowContext;
using services::ListRecord;

// Bold goes through the page, reached by the row context, which is why this function names its
// last parameter and fill_number does not.
void fill_bold_number(QTreeWidgetItem *item, int column, const ListRecord &record, const char *field,
                      const RowContext &row)
{
    row.page.set_bold(item, column, fund_net_value::number_text(record, field));
}

void fill_number(QTreeWidgetItem *item, int column, const ListRecord &record, const char *field,
                 const RowContext &)
{
    item->setText(column, fund_net_value::number_text(record, field));
}

} // namespace

// The newer and older groups repeat the same three titles, so the Dated mark and the
// "last_day_before_" field must agree in each entry.
const fund_list::Columns MoneyFundRealTimeIncomeWidget::COLUMNS{
    {"关注", 50, "fund_code", fund_list::fill_follow_mark},
    {"序号", 60, nullptr, fund_list::fill_number},
    {"基金代码", 80, "fund_code", fund_list::fill_code},
    {"基金简称", 200, "fund_abbr", fund_list::fill_yellow},
    {"-万份收益", 140, "last_day_earnings_per_ten_thousand_units", fill_bold_number, Dated::Newer},
    {"-7日年化%", 140, "last_day_seven_day_annualized_yield", fill_bold_number, Dated::Newer},
    {"-单位净值", 140, "last_day_net_asset_value", fill_bold_number, Dated::Newer},
    {"-万份收益", 140, "last_day_before_earnings_per_ten_thousand_units", fill_bold_number, Dated::Older},
    {"-7日年化%", 140, "last_day_before_seven_day_annualized_yield", fill_bold_number, Dated::Older},
    {"-单位净值", 140, "last_day_before_net_asset_value", fill_bold_number, Dated::Older},
    {"日涨幅", 80, "daily_increase", fill_number},
    {"基金评级(济安金信)", 120, "fund_rating_jajx", fund_list::fill_rating},
    {"成立日期", 90, "establishment_date", fund_list::fill_plain},
    {"基金经理", 70, "fund_manager", fund_list::fill_plain},
    {"手续费", 70, "service_fee", fund_list::fill_plain},
    {"可购全部", 70, "buy_all", fund_list::fill_plain},
};

// Derived from COLUMNS and therefore defined after it; a width is changed in the list above.
const QList<int> MoneyFundRealTimeIncomeWidget::COLUMN_WIDTHS = fund_list::widths(COLUMNS);

MoneyFundRealTimeIncomeWidget::MoneyFundRealTimeIncomeWidget(PageHost *host, QWidget *parent)
    : NetValueListPage(host, parent, false, COLUMNS)
{
    // The type list is empty here and a title is given instead, the reverse of the pages that
    // offer fund types.
    init_dated_ui({}, QStringLiteral("货币基金收益"), FundPrimaryClassification::MoneyMarketFund);
}

QStringList MoneyFundRealTimeIncomeWidget::table_headers(const QString &d1, const QString &d2)
{
    return fund_list::headers(COLUMNS, d1, d2);
}

PagedFundListPage::ListCall MoneyFundRealTimeIncomeWidget::list_call() const
{
    return services::fetch_money_fund_earnings;
}
