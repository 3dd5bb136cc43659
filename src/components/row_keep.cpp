#include "components/row_keep.h"

#include "components/delegated_table.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QModelIndex>
#include <QScrollBar>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <utility>

namespace {

constexpr const char object_name[] = "row_keep";

} // namespace

RowKeep::RowKeep(QTreeWidget *tree) : QObject(tree), tree_(tree)
{
    setObjectName(QLatin1String(object_name));
    // The list's selection is cleared before its rows go (QTreeWidget::clear()): the row is taken
    // as it is chosen, the scroll position as the rows go.
    // A click selects before it moves the current row: both are followed.
    connect(tree, &QTreeWidget::itemSelectionChanged, this, &RowKeep::follow_choice);
    connect(tree, &QTreeWidget::currentItemChanged, this, &RowKeep::follow_choice);
    QAbstractItemModel *model = tree->model();
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &RowKeep::remember_scroll);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex &parent) {
        if (!parent.isValid())
            remember_scroll();
    });
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &parent, int first, int last) {
                if (!parent.isValid())
                    restore(first, last);
            });
}

RowKeep *RowKeep::install(QTreeWidget *tree, Key key)
{
    if (!tree)
        return nullptr;
    RowKeep *keep = on(tree);
    if (!keep)
        keep = new RowKeep(tree);
    if (key)
        keep->key_ = std::move(key);
    return keep;
}

RowKeep *RowKeep::on(const QTreeWidget *tree)
{
    if (!tree)
        return nullptr;
    return tree->findChild<RowKeep *>(QLatin1String(object_name), Qt::FindDirectChildrenOnly);
}

QString RowKeep::texts_of(const QTreeWidgetItem *item)
{
    QString texts;
    for (int column = 0; column < item->columnCount(); ++column) {
        texts += item->text(column);
        texts += QLatin1Char('\x1f');
    }
    return texts;
}

RowKeep::Key RowKeep::by_fund_code()
{
    return [](const QTreeWidgetItem *item) {
        const QString code = DelegatedTable::row_fund_code(item);
        return code.isEmpty() ? texts_of(item) : code;
    };
}

QString RowKeep::key_of(const QTreeWidgetItem *item) const
{
    return key_ ? key_(item) : texts_of(item);
}

const QTreeWidgetItem *RowKeep::chosen_row() const
{
    const QTreeWidgetItem *current = tree_ ? tree_->currentItem() : nullptr;
    return current && current->isSelected() ? current : nullptr;
}

void RowKeep::follow_choice()
{
    if (const QTreeWidgetItem *chosen = chosen_row()) {
        chosen_key_ = key_of(chosen);
        chosen_scroll_ = tree_->verticalScrollBar()->value();
        remembered_ = true;
    }
}

void RowKeep::remember_scroll()
{
    if (tree_ && remembered_)
        chosen_scroll_ = tree_->verticalScrollBar()->value();
}

void RowKeep::restore(int first, int last)
{
    // A row chosen among the rows shown stays; the rows that come are no reload of it.
    if (!tree_ || !remembered_ || chosen_row())
        return;
    QTreeWidgetItem *row = nullptr;
    for (int i = first; i <= last && !row; ++i) {
        QTreeWidgetItem *item = tree_->topLevelItem(i);
        if (item && key_of(item) == chosen_key_)
            row = item;
    }
    if (!row)
        return; // not among these rows: perhaps among the next ones
    const int scroll = chosen_scroll_;
    tree_->setCurrentItem(row, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Where the user had scrolled to, as long as the row stays in view (scrollToItem lays the rows
    // out, so the scroll bar has its range).
    tree_->scrollToItem(row);
    tree_->verticalScrollBar()->setValue(scroll);
    if (!tree_->viewport()->rect().contains(tree_->visualItemRect(row)))
        tree_->scrollToItem(row);
    chosen_scroll_ = tree_->verticalScrollBar()->value();
}
