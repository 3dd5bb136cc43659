/*
 * Sets up the generic YearRecordsWidget for fund dividends by giving it the columns, the fetch
 * functions and the texts; paging and year selection are left to that base class.
 */
#include "fund_data/fund_dividend_widget.h"

#include "fund_data/list_columns.h"
#include "services/directory.h"

namespace fund_data {

namespace {

YearRecordsWidget::Config dividend_config()
{
    auto config = YearRecordsWidget::Config::about(QStringLiteral("基金分红"));
    config.columns = {
        {QStringLiteral("权益登记日"), 0, "record_date", none_format},
        // An ex-dividend or payment date not known yet leaves the cell empty.
        {QStringLiteral("除息日期"), 0, "ex_dividend_date", plain_format},
        {QStringLiteral("分红(元/份)"), 0, "dividend", none_format, ListColumn::Style::Bold},
        {QStringLiteral("分红发送日"), 0, "dividend_payment_date", plain_format},
    };
    // Two sources feed the same columns: one is asked for a page of all dividends, the other for a
    // year.
    config.fetch_page = services::fetch_fund_dividend_page;
    config.fetch_year = services::fetch_fund_dividends_by_year;
    // An empty answer counts as an error here.
    config.texts.empty_is_error = true;
    return config;
}

} // namespace

FundDividendWidget::FundDividendWidget(PageHost *, QWidget *parent)
    : YearRecordsWidget(dividend_config(), parent)
{
}

} // namespace fund_data
