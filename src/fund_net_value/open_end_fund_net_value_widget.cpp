/*
 * Describes the open-end fund table and its own way of writing numbers. The fill functions named
 * in COLUMNS send net values and growth figures through _format_value(), which turns zero and
 * empty texts into "--", and growth figures then through _set_colored_number(). The fund type
 * chosen on the page decides in list_call() which request is used. Header dating comes from the
 * base class, with one more step that stops the last column from stretching.
 */
#include "fund_net_value/open_end_fund_net_value_widget.h"

#include "components/delegated_table.h"
#include "components/fund_list_cells.h"
#include "fund_net_value/net_value_texts.h"

#include <QHeaderView>
#include <QTreeWidgetItem>

namespace {

using fund_list::Dated;
using fund_list::RowContext;
using services::ListRecord;

// The value is formatted by this page's rule, so a net value of 0 reads "--" and not "0".
void fill_net_value(QTreeWidgetItem *item, int column, const ListRecord &record, const char *field,
                    const RowContext &row)
{
    row.page.set_bold(item, column, OpenEndFundNetValueWidget::_format_value(record.value(field)));
}

void fill_growth(QTreeWidgetItem *item, int column, const ListRecord &record, const char *field,
                 const RowContext &)
{
    OpenEndFundNetValueWidget::_set_colored_number(
        item, column, OpenEndFundNetValueWidget::_format_value(record.value(field)));
}

// Differs from fill_growth by the final `true`, which makes the cell end in "%".
void fill_growth_rate(QTreeWidgetItem *item, int column, const ListRecord &record, const char *field,
                      const RowContext &)
{
    OpenEndFundNetValueWidget::_set_colored_number(
        item, column, OpenEndFundNetValueWidget::_format_value(record.value(field)), true);
}

void fill_stars(QTreeWidgetItem *item, int column, const ListRecord &record, const char *field,
                const RowContext &)
{
    // The parsed rating is used as an index, and QStringList::at() does no recovery for a bad one:
    // parse_rating() and rating_stars() must agree on the range.
    item->setText(column, OpenEndFundNetValueWidget::RATING_STARS.at(
                              OpenEndFundNetValueWidget::_parse_rating(record.value(field))));
    item->setForeground(column, fund_list::rating_colour());
}

void fill_fee(QTreeWidgetItem *item, int column, const ListRecord &record, const char *field,
              const RowContext &)
{
    // Static, so the colour name is parsed once and not for each row.
    static const QColor blue(QStringLiteral("blue"));
    item->setText(column, fund_list::plain_text(record, field));
    item->setForeground(column, blue);
}

} // namespace

// The first entry has a meaning of its own: list_call() compares the chosen type with it to ask
// for all funds. Another type put in front would be requested without its filter.
const QStringList OpenEndFundNetValueWidget::FUND_TYPES{
    QStringLiteral("全部"),   QStringLiteral("股票型"), QStringLiteral("债券型"), QStringLiteral("混合型"),
    QStringLiteral("指数型"), QStringLiteral("QDII"),   QStringLiteral("FOF")};

const QStringList OpenEndFundNetValueWidget::RATING_STARS = fund_list::rating_stars();

// The table keeps its own widths.
const fund_list::Columns OpenEndFundNetValueWidget::COLUMNS{
    {"关注", 0, "fund_code", fund_list::fill_follow_mark},
    {"序号", 0, nullptr, fund_list::fill_number},
    {"基金代码", 0, "fund_code", fund_list::fill_code},
    {"基金简称", 0, "fund_abbr", fund_list::fill_yellow},
    {"基金类型", 0, "fund_type", fund_list::fill_plain},
    {"单位净值", 0, "last_day_net_value", fill_net_value, Dated::Newer},
    {"累计净值", 0, "last_day_cumulative_net_value", fill_net_value, Dated::Newer},
    {"单位净值", 0, "last_day_before_net_value", fill_net_value, Dated::Older},
    {"累计净值", 0, "last_day_before_cumulative_net_value", fill_net_value, Dated::Older},
    {"日增长值", 0, "daily_growth_value", fill_growth},
    {"日增长率", 0, "daily_growth_rate", fill_growth_rate},
    {"基金评级(晨星)", 0, "fund_rating_cx", fill_stars},
    {"申购状态", 0, "subscription_status", fund_list::fill_plain},
    {"赎回状态", 0, "redemption_status", fund_list::fill_plain},
    {"手续费", 0, "service_fee", fill_fee},
};

// `true` selects the error_box form of the failure messages.
OpenEndFundNetValueWidget::OpenEndFundNetValueWidget(PageHost *host, QWidget *parent)
    : NetValueListPage(host, parent, true, COLUMNS)
{
    init_dated_ui(FUND_TYPES, QString(), FundPrimaryClassification::OpenEndFund);
}

QStringList OpenEndFundNetValueWidget::table_headers(const QString &d1, const QString &d2)
{
    return fund_list::headers(COLUMNS, d1, d2);
}

PagedFundListPage::ListCall OpenEndFundNetValueWidget::list_call() const
{
    // With "全部" chosen the plain request is used; "债券型", for example, takes the by-type one. Both
    // must fit the ListCall signature.
    return selected_fund_type_ == FUND_TYPES.first() ? services::fetch_open_fund_net_value
                                                     : services::fetch_open_fund_net_value_by_type;
}

// Replaces the base version and calls date_headers() directly. The result is ignored because the
// stretch setting depends on there being rows, not on their dates.
void OpenEndFundNetValueWidget::_handle_table_header(const Records &fund_list)
{
    // The headers take the first record's dates when it has both; every page of rows stops the
    // last column from stretching.
    date_headers(fund_list);
    if (!fund_list.isEmpty())
        fund_table->header()->setStretchLastSection(false);
}

QString OpenEndFundNetValueWidget::_format_value(const services::ListValue &value)
{
    // The zero test applies to values that are numbers. The null and kind tests come first, so the
    // text is returned for usable cell values alone.
    if (value.is_null() || !value.is_cell_value() || (value.is_number() && value.number == 0.0) ||
        (value.is_text() && value.text.isEmpty()))
        return QStringLiteral("--");
    return value.text;
}

// With `is_rate`, "-0.35" and "-0.35%" both end up as "-0.35%" and take their colour from "-0.35".
// Without it the text is shown as given and the whole of it is judged for the colour.
void OpenEndFundNetValueWidget::_set_colored_number(QTreeWidgetItem *item, int column, const QString &text,
                                                    bool is_rate)
{
    QString number = text;
    // The service sends a rate now as a number, now as a text that already ends in "%": such a
    // rate keeps its one "%" (never "1.2%%"), and its colour is read from the number before it.
    if (is_rate && number.endsWith(u'%'))
        number.chop(1);
    item->setText(column, is_rate ? number + u'%' : text);
    item->setForeground(column, fund_list::sign_colour(number));
}

int OpenEndFundNetValueWidget::_parse_rating(const services::ListValue &rating_str)
{
    return fund_list::parse_rating(rating_str);
}
