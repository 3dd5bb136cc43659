#include "fund_data/fund_list_rows.h"

#include "components/fund_list_cells.h"

#include "common/json_read.h"
#include "components/custom_tree_widget_item.h"

#include <QIcon>
#include <QTreeWidget>

namespace fund_data {

FundRowBuilder::FundRowBuilder(BasicWidget *page, const QString &progress_label)
    : progress_(page, progress_label)
{
    const QStringList codes = followed_fund_codes();
    followed_ = QSet<QString>(codes.begin(), codes.end());
}

CustomTreeWidgetItem *FundRowBuilder::fund_row(const nlohmann::ordered_json &record) const
{
    auto *item = new CustomTreeWidgetItem();
    item->setData(0, Qt::UserRole, record_map(record));
    const std::optional<QString> code = json_read::text(record, "fund_code");
    const bool is_followed = code && followed(*code);
    if (is_followed) {
        item->setIcon(0, QIcon(QStringLiteral(":/assets/images/star.png")));
        item->setTextAlignment(0, Qt::AlignCenter);
    }
    item->setData(0, Qt::UserRole + 1,
                  is_followed ? QStringLiteral("followed") : QStringLiteral("unfollowed"));
    return item;
}

void set_fund_cells(QTreeWidgetItem *item, const nlohmann::ordered_json &record, int column)
{
    const QBrush yellow(QColor(QStringLiteral("yellow")));
    item->setText(column, json_read::text(record, "fund_code").value_or(QString()));
    item->setForeground(column, yellow);
    item->setText(column + 1, json_read::text(record, "fund_abbr").value_or(QString()));
    item->setForeground(column + 1, yellow);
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
