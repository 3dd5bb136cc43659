/*
 * Defines the money-market ranking page: a column table whose cells are filled from service
 * records, and the service function that PagedFundListPage is to use. Earnings, yields and period
 * rates share rate_text for their wording, differing in whether "%" is added and whether the cell
 * is bold or coloured by sign. The period rates also have their own branch for "nan", which avoids
 * the sign colour.
 */
#include "fund_rank/money_fund_rank_widget.h"

#include "components/fund_list_cells.h"
#include "fund_rank/rank_texts.h"

#include <QTreeWidgetItem>

namespace {

using fund_list::RowContext;
using services::ListRecord;

// Earnings are an amount and not a percentage, hence false: "0.4512" stays "0.4512", and a "nan"
// text would be shown as it is.
void fill_earnings(QTreeWidgetItem *item, int column, const ListRecord &record, const char *field,
                   const RowContext &row)
{
    row.page.set_bold(item, column, MoneyFundRankWidget::rate_text(record.value(field), false));
}

// Same path as the earnings but with the percent sign, so "1.85" becomes "1.85%" and "nan" becomes
// "--".
void fill_yield(QTreeWidgetItem *item, int column, const ListRecord &record, const char *field,
                const RowContext &row)
{
    row.page.set_bold(item, column, MoneyFundRankWidget::rate_text(record.value(field), true));
}

void fill_rate(QTreeWidgetItem *item, int column, const ListRecord &record, const char *field,
               const RowContext &)
{
    const services::ListValue &value = record.value(field);
    // The text "nan" is caught before the colouring helper, which would pass it to sign_colour.
    // This keeps the dashes white whatever colour that function picks for such a text.
    if (value.is_text() && value.text == QLatin1String("nan")) {
        static const QColor white(QStringLiteral("white"));
        item->setText(column, QStringLiteral("--"));
        item->setForeground(column, white);
    } else {
        MoneyFundRankWidget::_set_colored_number(item, column, value, true);
    }
}

} // namespace

// Earnings use fill_earnings, the three annualised yields the bold fill_yield, and the period
// columns the coloured fill_rate. A new percentage column needs one of the latter two, or its "%"
// will be absent.
const fund_list::Columns MoneyFundRankWidget::COLUMNS{
    {"关注", 50, "fund_code", fund_list::fill_follow_mark},
    {"序号", 60, nullptr, fund_list::fill_number},
    {"基金代码", 80, "fund_code", fund_list::fill_code},
    {"基金简称", 160, "fund_abbr", fund_list::fill_yellow},
    {"日期", 100, "rank_date", fund_list::fill_plain},
    {"排名", 70, nullptr, fund_list::fill_rank},
    {"万份收益", 100, "earnings_per_ten_thousand_units", fill_earnings},
    {"年化收益率7日", 100, "annualized_yield_7_days", fill_yield},
    {"年化收益率14日", 100, "annualized_yield_14_days", fill_yield},
    {"年化收益率28日", 100, "annualized_yield_28_days", fill_yield},
    {"近1月", 60, "past_month", fill_rate},
    {"近3月", 60, "past_3_month", fill_rate},
    {"近6月", 60, "past_6_month", fill_rate},
    {"近1年", 60, "past_year", fill_rate},
    {"近2年", 60, "past_2_year", fill_rate},
    {"近3年", 60, "past_3_year", fill_rate},
    {"近5年", 60, "past_5_year", fill_rate},
    {"今年来", 60, "this_year", fill_rate},
    {"成立来", 60, "since_establishment", fill_rate},
    {"手续费", 60, "service_fee", fund_list::fill_plain},
};

// Derived from COLUMNS, which has to be defined earlier in this file to be initialised first.
const QStringList MoneyFundRankWidget::TABLE_HEADERS = fund_list::headers(COLUMNS);
const QList<int> MoneyFundRankWidget::COLUMN_WIDTHS = fund_list::widths(COLUMNS);

MoneyFundRankWidget::MoneyFundRankWidget(PageHost *host, QWidget *parent)
    : PagedFundListPage(host, parent, 20, fund_rank::rank_texts(false), COLUMNS)
{
    // The first argument is the list of fund types; it is empty here, so the page has no types to
    // offer and takes a fixed title instead.
    init_ui({}, QStringLiteral("货币型基金排行"), FundPrimaryClassification::MoneyMarketFund, TABLE_HEADERS);
}

PagedFundListPage::ListCall MoneyFundRankWidget::list_call() const
{
    return services::fetch_money_fund_rank;
}

QString MoneyFundRankWidget::rate_text(const services::ListValue &text, bool is_rate)
{
    // Wrong kinds are rejected before either branch, so objects or lists never reach the text.
    // Without is_rate a null then gives an empty cell, not dashes.
    if (!text.is_cell_value())
        return fund_list::dashes();
    if (!is_rate)
        return text.is_null() ? QString() : text.text;
    // The sign is appended before the test, which is why the comparison is with "nan%" and
    // "None%". Removing the suffix here means changing both literals too.
    const QString shown = text.display() + u'%';
    return shown == QLatin1String("nan%") || shown == QLatin1String("None%") ? QStringLiteral("--") : shown;
}

void MoneyFundRankWidget::_set_colored_number(QTreeWidgetItem *item, int column,
                                              const services::ListValue &text, bool is_rate)
{
    // Text and colour are worked out separately from the same value: the colour follows the value,
    // not the formatted string, so the added "%" cannot affect it.
    item->setText(column, rate_text(text, is_rate));
    item->setForeground(column, fund_list::sign_colour(text));
}

void MoneyFundRankWidget::_set_bold_num(QTreeWidgetItem *item, int column, const services::ListValue &text,
                                        bool is_rate)
{
    fund_list::set_bold(item, column, rate_text(text, is_rate));
}
