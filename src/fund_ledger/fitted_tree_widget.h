#pragma once

#include <QTreeWidget>

// A tree widget whose columns fit the text of every shown row, measured quickly. The rows are
// ranked by an estimate of their text's width (the sum of the font's character advances, plus the
// indentation in the tree column), and the item delegate measures only the few widest of each
// column. Qt's own tree sends each of up to 1,000 rows through the style, which for a style-sheet
// tree of a few thousand rows takes many frames.
//
// Meant for rows whose cells differ by their text only (the tree's font, no icons or check boxes);
// a cell holding a widget (setItemWidget) is as wide as that widget's size hint at least.
// It has no meta-object of its own: style sheets and casts see a QTreeWidget.
class FittedTreeWidget : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;

    // The widest delegate size hint of the column over the shown rows (not hidden, every parent
    // expanded, not spanning the first column); -1 when no row is shown.
    int sizeHintForColumn(int column) const override;
};
