/*
 * Describes the exchange-traded fund table as data and leaves paging and header dating to the base
 * classes. Each entry of COLUMNS ties a title and width to a record field and the function that
 * fills the cell. The constructor hands that list to NetValueListPage and then builds the page
 * with the fund types, while list_call() names the request that brings the records. Number cells
 * take their text from number_text(), so a zero stays visible and an unusable value reads "--".
 */
#include "fund_net_value/exchange_traded_fund_net_value_widget.h"

#include "components/fund_list_cells.h"
#include "fund_net_value/net_value_texts.h"

#include <QTreeWidgetItem>

namespace {

using fund_list::Dated;
using fund_list::RowContext;
using services::ListRecord;

void fill_net_value(QTreeWidgetItem *item, int column, const ListRecord &record, const char *field,
                    const RowContext &row)
{
    row.page.set_bold(item, column, fund_net_value::number_text(record, field));
}

// The growth value and the growth rate share this function; a "%" that came with the text stays in
// the cell.
void fill_growth(QTreeWidgetItem *item, int column, const ListRecord &record, const char *field,
                 const RowContext &)
{
    ExchangeTradedFundNetValueWidget::_set_colored_number(item, column,
                                                          fund_net_value::number_text(record, field));
}

void fill_number(QTreeWidgetItem *item, int column, const ListRecord &record, const char *field,
                 const RowContext &)
{
    item->setText(column, fund_net_value::number_text(record, field));
}

} // namespace

const QStringList ExchangeTradedFundNetValueWidget::FUND_TYPES{QStringLiteral("场内交易基金"),
                                                               QStringLiteral("ETF")};

// The net value titles occur twice, and Dated tells which of the two header dates belongs to each.
// The fill functions receive the column's position, so an entry can move without changing them.
const fund_list::Columns ExchangeTradedFundNetValueWidget::COLUMNS{
    {"关注", 50, "fund_code", fund_list::fill_follow_mark},
    {"序号", 60, nullptr, fund_list::fill_number},
    {"基金代码", 80, "fund_code", fund_list::fill_code},
    {"基金简称", 200, "fund_abbr", fund_list::fill_yellow},
    {"基金类型", 140, "fund_type", fund_list::fill_plain},
    {"单位净值", 140, "last_day_net_value", fill_net_value, Dated::Newer},
    {"累计净值", 140, "last_day_cumulative_net_value", fill_net_value, Dated::Newer},
    {"单位净值", 140, "last_day_before_net_value", fill_net_value, Dated::Older},
    {"累计净值", 140, "last_day_before_cumulative_net_value", fill_net_value, Dated::Older},
    {"增长值", 80, "daily_growth_value", fill_growth},
    {"增长率", 80, "daily_growth_rate", fill_growth},
    {"基金评级(晨星)", 80, "fund_rating_cx", fund_list::fill_rating},
    {"市价", 120, "market_price", fill_number},
    {"折旧率", 80, "discount_rate", fill_number},
};

// Must stay below COLUMNS: statics of one source file are initialised in the order of their
// definitions, and the widths are read from that list.
const QList<int> ExchangeTradedFundNetValueWidget::COLUMN_WIDTHS = fund_list::widths(COLUMNS);

ExchangeTradedFundNetValueWidget::ExchangeTradedFundNetValueWidget(PageHost *host, QWidget *parent)
    : NetValueListPage(host, parent, false, COLUMNS)
{
    init_dated_ui(FUND_TYPES, QString(), FundPrimaryClassification::ExchangeTradedFund);
}

QStringList ExchangeTradedFundNetValueWidget::table_headers(const QString &d1, const QString &d2)
{
    return fund_list::headers(COLUMNS, d1, d2);
}

PagedFundListPage::ListCall ExchangeTradedFundNetValueWidget::list_call() const
{
    // Both entries of FUND_TYPES go through the same by-type request; there is no separate call
    // for the first one.
    return services::fetch_exchange_fund_net_value_by_type;
}

void ExchangeTradedFundNetValueWidget::_set_colored_number(QTreeWidgetItem *item, int column,
                                                           const QString &text)
{
    item->setText(column, text);
    const qsizetype percent = text.indexOf(u'%');
    // For "-0.52%" the cell keeps the full text and the colour is read from "-0.52". A "%"
    // elsewhere than at the end leaves the text whole, and it is then judged as it stands.
    const QString number = text.endsWith(u'%') ? text.left(percent) : text;
    item->setForeground(column, fund_list::sign_colour(number));
}

int ExchangeTradedFundNetValueWidget::_parse_rating(const services::ListValue &rating_str)
{
    return fund_list::parse_rating(rating_str);
}
