/*
 * Defines the exchange-traded ranking page as a column table plus one service function, both
 * handed to PagedFundListPage. Each COLUMNS entry ties a heading and width to a record field and
 * the function that fills the cell. Net values go through plain_text in bold, while period returns
 * go through set_period_return, which decides both text and colour. Headings and widths are
 * derived from the same table, so a column is changed in one place.
 */
#include "fund_rank/exchange_fund_rank_widget.h"

#include "components/fund_list_cells.h"
#include "fund_rank/rank_texts.h"

#include <QTreeWidgetItem>

namespace {

using fund_list::RowContext;
using services::ListRecord;

// The bold cell is written through the row's page, not straight on the item, so the page takes
// part in the write.
void fill_net_value(QTreeWidgetItem *item, int column, const ListRecord &record, const char *field,
                    const RowContext &row)
{
    row.page.set_bold(item, column, fund_list::plain_text(record, field));
}

void fill_return(QTreeWidgetItem *item, int column, const ListRecord &record, const char *field,
                 const RowContext &)
{
    ExchangeFundRankWidget::set_period_return(item, column, record.value(field));
}

} // namespace

// Position in this list is the column's position in the table. A null field marks a cell not read
// from a single record field, as for the number and the rank.
const fund_list::Columns ExchangeFundRankWidget::COLUMNS{
    {"关注", 50, "fund_code", fund_list::fill_follow_mark},
    {"序号", 60, nullptr, fund_list::fill_number},
    {"基金代码", 80, "fund_code", fund_list::fill_code},
    {"基金简称", 200, "fund_abbr", fund_list::fill_yellow},
    {"基金类型", 140, "fund_type", fund_list::fill_plain},
    {"日期", 100, "rank_date", fund_list::fill_plain},
    {"排名", 70, nullptr, fund_list::fill_rank},
    {"单位净值", 100, "unit_net_value", fill_net_value},
    {"累计净值", 100, "unit_cumulative_net_value", fill_net_value},
    {"近1周", 80, "past_week", fill_return},
    {"近1月", 80, "past_month", fill_return},
    {"近3月", 80, "past_3_month", fill_return},
    {"近6月", 80, "past_6_month", fill_return},
    {"近1年", 100, "past_year", fill_return},
    {"近2年", 100, "past_2_year", fill_return},
    {"近3年", 100, "past_3_year", fill_return},
    {"今年来", 100, "this_year", fill_return},
    {"成立来", 100, "since_establishment", fill_return},
    {"成立日期", 100, "establishment_date", fund_list::fill_plain},
};

// Must stay below COLUMNS: statics of one source file are initialised in order of definition, so
// moving this above would read an unbuilt table.
const QStringList ExchangeFundRankWidget::TABLE_HEADERS = fund_list::headers(COLUMNS);
const QList<int> ExchangeFundRankWidget::COLUMN_WIDTHS = fund_list::widths(COLUMNS);

ExchangeFundRankWidget::ExchangeFundRankWidget(PageHost *host, QWidget *parent)
    : PagedFundListPage(host, parent, 20, fund_rank::rank_texts(true), COLUMNS)
{
    init_ui({}, QStringLiteral("场内交易基金排行"), FundPrimaryClassification::ExchangeTradedFund,
            TABLE_HEADERS);
}

PagedFundListPage::ListCall ExchangeFundRankWidget::list_call() const
{
    // Returns the function itself without calling it; the request is made by whoever asks for the
    // call.
    return services::fetch_exchange_fund_rank;
}

void ExchangeFundRankWidget::set_period_return(QTreeWidgetItem *item, int column,
                                               const services::ListValue &value)
{
    // The kind checks come first, so the text is compared only for a value that can be shown. Text
    // "nan" or "" gives "--", whereas "0.00" counts as a value.
    const bool missing = value.is_null() || !value.is_cell_value() ||
                         (value.is_text() && (value.text.isEmpty() || value.text == QLatin1String("nan")));
    if (missing) {
        item->setText(column, QStringLiteral("--"));
        // White is set explicitly because a missing value has no sign to take a colour from.
        static const QColor white(QStringLiteral("white"));
        item->setForeground(column, white);
        return;
    }
    item->setText(column, value.text);
    item->setForeground(column, fund_list::sign_colour(value));
}
