/*
 * Builds detached fund rows that keep their record and carry a follow mark, and supplies the
 * highlight brush, bold font and column sizing of the fund lists.
 */
#include "fund_data/fund_list_rows.h"

#include "components/fund_list_cells.h"

#include <QTreeWidget>

namespace fund_data {

FundRowBuilder::FundRowBuilder(BasicWidget *page, const QString &progress_label)
    : followed_(fund_list::followed_codes()), progress_(page, progress_label)
{
}

FundRow *FundRowBuilder::fund_row(services::Record record) const
{
    auto *item = new FundRow(std::move(record));
    // Read back from the row, because `record` has been moved from; without a readable code the
    // row is marked unfollowed.
    const std::optional<QString> code = item->record().value("fund_code").text_value();
    fund_list::show_follow_mark(item, code && followed(*code));
    return item;
}

const QBrush &yellow_brush()
{
    static const QBrush yellow(QColor(QStringLiteral("yellow")));
    return yellow;
}

QFont bold_font()
{
    QFont font;
    font.setBold(true);
    return font;
}

void resize_columns(QTreeWidget *table)
{
    fund_list::resize_columns(table);
}

} // namespace fund_data
