/*
 * Stacks a layout's items top to bottom and opens a new column to the right when the next item
 * would run past the bottom of the given rectangle. One routine serves both jobs: size queries run
 * it on an empty rectangle to measure, and setGeometry() runs it on the real one to move the
 * items. The layout owns its items until takeAt() hands them out.
 */
#include "components/vflow_layout.h"

#include <QWidget>

QVFlowLayout::QVFlowLayout(QWidget *parent, int margin, int h_spacing, int v_spacing)
    : QLayout(parent), h_space_(h_spacing), v_space_(v_spacing)
{
    // Without a parent, `margin` has no effect.
    if (parent)
        setContentsMargins(margin, margin, margin, margin);
}

QVFlowLayout::~QVFlowLayout()
{
    // The class's own takeAt: a virtual call here would not reach an override anyway.
    while (QLayoutItem *item = QVFlowLayout::takeAt(0))
        delete item;
}

void QVFlowLayout::addItem(QLayoutItem *item)
{
    item_list_.append(item);
}

int QVFlowLayout::count() const
{
    return static_cast<int>(item_list_.size());
}

QLayoutItem *QVFlowLayout::itemAt(int index) const
{
    if (index >= 0 && index < item_list_.size())
        return item_list_[index];
    return nullptr;
}

QLayoutItem *QVFlowLayout::takeAt(int index)
{
    if (index >= 0 && index < item_list_.size())
        return item_list_.takeAt(index);
    return nullptr;
}

Qt::Orientations QVFlowLayout::expandingDirections() const
{
    return {};
}

bool QVFlowLayout::hasHeightForWidth() const
{
    return false;
}

// The width is ignored: the empty rectangle yields the height of a single column, without margins.
int QVFlowLayout::heightForWidth(int) const
{
    return doLayout(QRect(0, 0, 0, 0), true).second;
}

void QVFlowLayout::setGeometry(const QRect &rect)
{
    // The base class stores the rectangle that geometry() reports.
    QLayout::setGeometry(rect);
    doLayout(rect, false);
}

QSize QVFlowLayout::sizeHint() const
{
    return minimumSize();
}

QSize QVFlowLayout::minimumSize() const
{
    // Three 80x20 hints with a vertical gap of 5 and margins of 10 measure 80x70, giving 100x90.
    const auto [w, h] = doLayout(QRect(0, 0, 0, 0), true);
    const QMargins m = contentsMargins();
    return QSize(w + m.left() + m.right(), h + m.top() + m.bottom());
}

int QVFlowLayout::horizontalSpacing() const
{
    return h_space_ >= 0 ? h_space_ : smartSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int QVFlowLayout::verticalSpacing() const
{
    return v_space_ >= 0 ? v_space_ : smartSpacing(QStyle::PM_LayoutVerticalSpacing);
}

// Consulted when a spacing was given as negative.
int QVFlowLayout::smartSpacing(QStyle::PixelMetric pm) const
{
    QObject *p = parent();
    if (!p)
        return -1;
    if (p->isWidgetType()) {
        auto *pw = static_cast<QWidget *>(p);
        return pw->style()->pixelMetric(pm, nullptr, pw);
    }
    // A layout's parent is a widget or another layout, so the cast holds here.
    return static_cast<QLayout *>(p)->spacing();
}

std::pair<int, int> QVFlowLayout::doLayout(const QRect &rect, bool test_only) const
{
    const int x = rect.x();
    const int y = rect.y();
    const int spacing = horizontalSpacing();
    const int v_space = verticalSpacing();
    const int available_height = rect.height();

    if (available_height <= 0 && test_only) {
        // Measuring pass: everything stacked in one column.
        int current_y = 0;
        int max_w = 0;
        for (QLayoutItem *item : item_list_) {
            const QSize hint = item->sizeHint();
            if (current_y > 0)
                current_y += v_space;
            current_y += hint.height();
            max_w = std::max(max_w, hint.width());
        }
        return {max_w, current_y};
    }

    // Column pass.
    int current_x = x;
    int current_y = y;
    int max_col_width = 0;
    int tallest = 0;
    for (QLayoutItem *item : item_list_) {
        const QSize hint = item->sizeHint();
        const int next_y = current_y + hint.height();
        // A column's first item stays even if taller than the rectangle, so no column is left
        // empty. With y 0, height 100, gap 10 and items 40 high, the third would end at 140 and
        // starts the next column.
        if (next_y > rect.bottom() && current_y > y) {
            current_x += max_col_width + spacing;
            max_col_width = 0;
            current_y = y;
        }
        max_col_width = std::max(max_col_width, hint.width());
        if (!test_only)
            item->setGeometry(QRect(QPoint(current_x, current_y), hint));
        // Taken before the gap is added, so spacing after the last item is not counted.
        tallest = std::max(tallest, current_y + hint.height() - y);
        current_y += hint.height() + v_space;
    }
    // Extent used: from the left edge to the right of the last column, and the tallest column.
    return {current_x + max_col_width - x, tallest};
}
