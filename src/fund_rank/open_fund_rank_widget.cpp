/*
 * Defines the open-end ranking page, the one of the ranking pages here that lets the user choose a
 * fund type. The chosen type decides in list_call which service function PagedFundListPage gets.
 * Cells are filled through COLUMNS: dates and net values share or_dashes, the rates share
 * _set_colored_number, and the fee has its own rule for "nan". These fillers write through the
 * row's page, so that column widths can follow the contents.
 */
#include "fund_rank/open_fund_rank_widget.h"

#include "components/fund_list_cells.h"
#include "fund_rank/rank_texts.h"

#include <QTreeWidgetItem>

namespace {

using fund_list::RowContext;
using services::ListRecord;

// Text or "--" for absent, empty, a value of the wrong kind and (with `none_too`) the text "None".
QString or_dashes(const services::ListValue &value, bool none_too)
{
    // Null and wrong kinds are dealt with before the text is looked at, leaving only displayable
    // values for the test below.
    if (value.is_null() || !value.is_cell_value())
        return QStringLiteral("--");
    const QString &text = value.text;
    if (text.isEmpty() || (none_too && text == QLatin1String("None")))
        return QStringLiteral("--");
    return text;
}

// Passes false, so a date reading "None" is shown literally, while an empty or absent one becomes
// "--".
void fill_date(QTreeWidgetItem *item, int column, const ListRecord &record, const char *field,
               const RowContext &row)
{
    row.page.set_text(item, column, or_dashes(record.value(field), false));
}

// Passes true: here the text "None" also turns into "--". A "nan" text is not covered by or_dashes
// and would appear as it is.
void fill_net_value(QTreeWidgetItem *item, int column, const ListRecord &record, const char *field,
                    const RowContext &row)
{
    row.page.set_bold(item, column, or_dashes(record.value(field), true));
}

void fill_rate(QTreeWidgetItem *item, int column, const ListRecord &record, const char *field,
               const RowContext &row)
{
    // The page is passed on so that the shared helper writes through it; leaving it out would
    // still fill the cell, but without noting its width.
    OpenFundRankWidget::_set_colored_number(item, column, record.value(field), true, &row.page);
}

void fill_fee(QTreeWidgetItem *item, int column, const ListRecord &record, const char *field,
              const RowContext &row)
{
    // Only the exact text "nan" is replaced. Any other fee, including an absent one, gets whatever
    // plain_text makes of it, and no "%" is added here.
    const services::ListValue &fee = record.value(field);
    row.page.set_text(item, column,
                      fee.is_text() && fee.text == QLatin1String("nan")
                          ? QStringLiteral("--")
                          : fund_list::plain_text(record, field));
}

} // namespace

// The first entry must remain the "all types" choice, because list_call recognises it by position
// through first(). The other entries may be reordered freely as far as that test goes.
const QStringList OpenFundRankWidget::FUND_TYPES{
    QStringLiteral("全部"),   QStringLiteral("股票型"), QStringLiteral("债券型"), QStringLiteral("混合型"),
    QStringLiteral("指数型"), QStringLiteral("QDII"),   QStringLiteral("FOF")};

// The growth rate, the period returns and the custom column all use fill_rate, so they share one
// format and one colour rule.
const fund_list::Columns OpenFundRankWidget::COLUMNS{
    {"关注", 50, "fund_code", fund_list::fill_follow_mark},
    {"序号", 60, nullptr, fund_list::fill_number},
    {"基金代码", 80, "fund_code", fund_list::fill_code},
    {"基金简称", 200, "fund_abbr", fund_list::fill_yellow},
    {"基金类型", 120, "fund_type", fund_list::fill_plain},
    {"日期", 100, "rank_date", fill_date},
    {"排名", 70, nullptr, fund_list::fill_rank},
    {"单位净值", 80, "unit_net_value", fill_net_value},
    {"累计净值", 80, "unit_cumulative_net_value", fill_net_value},
    {"日增长率", 80, "daily_growth_rate", fill_rate},
    {"近1周", 60, "past_week", fill_rate},
    {"近1月", 60, "past_month", fill_rate},
    {"近3月", 60, "past_3_month", fill_rate},
    {"近6月", 60, "past_6_month", fill_rate},
    {"近1年", 60, "past_year", fill_rate},
    {"近2年", 60, "past_2_year", fill_rate},
    {"近3年", 60, "past_3_year", fill_rate},
    {"今年来", 60, "this_year", fill_rate},
    {"成立来", 60, "since_establishment", fill_rate},
    {"自定义", 60, "custom", fill_rate},
    {"手续费", 60, "service_fee", fill_fee},
};

// Reads COLUMNS during static initialisation and therefore has to follow it in this file.
const QStringList OpenFundRankWidget::TABLE_HEADERS = fund_list::headers(COLUMNS);
const QList<int> OpenFundRankWidget::COLUMN_WIDTHS = fund_list::widths(COLUMNS);

OpenFundRankWidget::OpenFundRankWidget(PageHost *host, QWidget *parent)
    : PagedFundListPage(host, parent, 20, fund_rank::rank_texts(false), COLUMNS)
{
    // Unlike the other two ranking pages, this one passes a type list and an empty title.
    init_ui(FUND_TYPES, QString(), FundPrimaryClassification::OpenEndFund, TABLE_HEADERS);
}

PagedFundListPage::ListCall OpenFundRankWidget::list_call() const
{
    // Evaluated on each call, so a changed selection takes effect at the next one. With "全部"
    // selected the plain function is returned; with "债券型" the by-type one.
    return selected_fund_type_ == FUND_TYPES.first() ? services::fetch_open_fund_rank
                                                     : services::fetch_open_fund_rank_by_type;
}

void OpenFundRankWidget::_set_colored_number(QTreeWidgetItem *item, int column,
                                             const services::ListValue &text, bool is_rate,
                                             const fund_list::PageRows *page)
{
    QString shown = text.display();
    if (is_rate)
        shown += u'%';
    // The literals include "%", so "nan" becomes "--" only when is_rate is set; with is_rate false
    // it stays "nan". The kind test applies in both cases and overrides whatever display() gave. A
    // normal "3.2" passes through as "3.2%".
    if (shown == QLatin1String("nan%") || shown == QLatin1String("None%") || !text.is_cell_value())
        shown = QStringLiteral("--");
    // A null page is allowed, for callers that have only an item; the text is then set directly.
    if (page)
        page->set_text(item, column, shown);
    else
        item->setText(column, shown);
    // The colour comes from the original value, since the shown text may already be "3.2%" or
    // "--".
    item->setForeground(column, fund_list::sign_colour(text));
}
