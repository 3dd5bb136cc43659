#include "fund_ledger/fitted_tree_widget.h"

#include "components/character_advances.h"

#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace {

// How many of a column's rows with the widest estimates the delegate measures. The estimate
// misses only kerning, a fraction of a pixel per character pair, so the widest row is among them.
constexpr int MEASURED_ROWS = 4;

struct Candidate
{
    qreal estimate = 0;
    QTreeWidgetItem *item = nullptr;
    int indentation = 0;
};

} // namespace

int FittedTreeWidget::sizeHintForColumn(int column) const
{
    ensurePolished();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    CharacterAdvances advances(option.font);
    const int tree_column = treePosition() >= 0 ? treePosition() : header()->logicalIndex(0);
    const bool in_tree_column = column == tree_column;

    // The widest estimates, widest first.
    std::array<Candidate, MEASURED_ROWS> widest{};
    int count = 0;
    int widget_width = -1;
    auto consider = [&](QTreeWidgetItem *item, int level) {
        if (const QWidget *widget = itemWidget(item, column)) {
            // As Qt's tree takes a cell widget: its size hint within its minimum and maximum.
            const int hint = std::clamp(widget->sizeHint().width(), widget->minimumWidth(),
                                        std::max(widget->minimumWidth(), widget->maximumWidth()));
            widget_width = std::max(widget_width, hint);
        }
        const int indent = in_tree_column ? (level + (rootIsDecorated() ? 1 : 0)) * indentation() : 0;
        const Candidate candidate{advances.text_width(item->text(column)) + indent, item, indent};
        int at = std::min(count, MEASURED_ROWS);
        while (at > 0 && widest[at - 1].estimate < candidate.estimate)
            --at;
        if (at >= MEASURED_ROWS)
            return;
        for (int i = std::min(count, MEASURED_ROWS - 1); i > at; --i)
            widest[i] = widest[i - 1];
        widest[at] = candidate;
        count = std::min(count + 1, MEASURED_ROWS);
    };
    // The rows as the view shows them: depth first, below expanded rows only.
    auto walk = [&](auto &self, QTreeWidgetItem *parent, int level) -> void {
        for (int i = 0; i < parent->childCount(); ++i) {
            QTreeWidgetItem *item = parent->child(i);
            if (item->isHidden())
                continue;
            if (!item->isFirstColumnSpanned())
                consider(item, level);
            if (item->childCount() > 0 && item->isExpanded())
                self(self, item, level + 1);
        }
    };
    walk(walk, invisibleRootItem(), 0);
    if (count == 0)
        return -1;

    int width = widget_width;
    for (int i = 0; i < count; ++i) {
        const QModelIndex index = indexFromItem(widest[i].item, column);
        width = std::max(width, itemDelegateForIndex(index)->sizeHint(option, index).width() +
                                    widest[i].indentation);
    }
    return width;
}
