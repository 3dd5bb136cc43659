#include "fund_data/fund_list_rows.h"

#include "components/fund_list_cells.h"

#include <QTreeWidget>

namespace fund_data {

FundRowBuilder::FundRowBuilder(BasicWidget *page, const QString &progress_label)
    : progress_(page, progress_label), star_(QStringLiteral(":/assets/images/star.png"))
{
    const QStringList codes = followed_fund_codes();
    followed_ = QSet<QString>(codes.begin(), codes.end());
}

FundRow *FundRowBuilder::fund_row(services::Record record) const
{
    auto *item = new FundRow(std::move(record));
    const std::optional<QString> code = item->record().value("fund_code").text_value();
    const bool is_followed = code && followed(*code);
    if (is_followed) {
        item->setIcon(0, star_);
        item->setTextAlignment(0, Qt::AlignCenter);
    }
    item->setData(0, Qt::UserRole + 1,
                  is_followed ? QStringLiteral("followed") : QStringLiteral("unfollowed"));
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
