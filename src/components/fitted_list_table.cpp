#include "components/fitted_list_table.h"

#include "components/character_advances.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QSet>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <array>
#include <deque>
#include <utility>
#include <vector>

// The estimated width of a cell's text: the advances of its characters in the cell's font, each
// character of each font asked once.
class FittedListTable::Estimator
{
public:
    Estimator(const QFont &table_font, int icon_width) : table_font_(table_font), icon_width_(icon_width)
    {
        fonts_.emplace_back(table_font_);
    }

    // The cell as its row holds it.
    qreal cell(const QTreeWidgetItem *item, int column)
    {
        const QVariant font = item->data(column, Qt::FontRole);
        const bool icon = item->data(column, Qt::DecorationRole).isValid();
        if (!font.isValid())
            return text(item->text(column), nullptr, icon);
        const QFont own = qvariant_cast<QFont>(font);
        return text(item->text(column), &own, icon);
    }

    // `text` in the cell's own `font` (nullptr: the table's), after an icon where `icon` is true.
    qreal text(const QString &text, const QFont *font, bool icon)
    {
        const qreal width = (font ? advances_for_own(*font) : fonts_.front()).text_width(text);
        return icon ? width + icon_width_ : width;
    }

private:
    using Advances = CharacterAdvances;

    // A cell's own font takes what it leaves unset from the table's.
    Advances &advances_for_own(const QFont &own)
    {
        // The cells of a table share their few fonts: the same font is found at once.
        for (const auto &[font, index] : own_) {
            if (font == own)
                return fonts_[index];
        }
        const QFont resolved = own.resolve(table_font_);
        std::size_t index = 0;
        while (index < fonts_.size() && fonts_[index].font() != resolved)
            ++index;
        if (index == fonts_.size())
            fonts_.emplace_back(resolved);
        own_.emplace_back(own, index);
        return fonts_[index];
    }

    QFont table_font_;
    int icon_width_;
    std::deque<Advances> fonts_; // the table's first
    std::vector<std::pair<QFont, std::size_t>> own_;
};

FittedListTable::RowWidths::RowWidths(const QFont &table_font, int icon_width, int columns)
    : estimator_(std::make_unique<Estimator>(table_font, icon_width)), table_font_(table_font),
      columns_(columns)
{
}

FittedListTable::RowWidths::RowWidths(RowWidths &&) noexcept = default;
FittedListTable::RowWidths::~RowWidths() = default;

bool FittedListTable::RowWidths::next_cell(const QTreeWidgetItem *item, int column)
{
    if (item != last_item_)
        ++rows_;
    last_item_ = item;
    last_column_ = column;
    return column >= 0 && column < columns_.size();
}

void FittedListTable::RowWidths::text(QTreeWidgetItem *item, int column, const QString &text,
                                      const QFont *font, bool icon)
{
    if (next_cell(item, column))
        consider(columns_[column], item, estimator_->text(text, font, icon));
}

void FittedListTable::RowWidths::read(QTreeWidgetItem *item, int column)
{
    if (item == last_item_ && column == last_column_)
        return;
    if (next_cell(item, column))
        consider(columns_[column], item, estimator_->cell(item, column));
}

FittedListTable::FittedListTable(QWidget *parent) : QTreeWidget(parent)
{
    watch_model();
}

FittedListTable::~FittedListTable()
{
    disconnect(model(), nullptr, this, nullptr);
}

void FittedListTable::watch_model()
{
    QAbstractItemModel *rows = model();
    connect(rows, &QAbstractItemModel::rowsInserted, this, &FittedListTable::rows_inserted);
    connect(rows, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            &FittedListTable::rows_about_to_be_removed);
    connect(rows, &QAbstractItemModel::modelReset, this, &FittedListTable::forget_all);
    connect(rows, &QAbstractItemModel::columnsInserted, this, &FittedListTable::forget_all);
    connect(rows, &QAbstractItemModel::columnsRemoved, this, &FittedListTable::forget_all);
    connect(rows, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &top_left, const QModelIndex &bottom_right) {
                forget_columns(top_left.column(), bottom_right.column());
            });
    // A sort moves rows without changing them: the estimates stay.
}

void FittedListTable::forget_all()
{
    added_.clear();
    for (Column &column : columns_)
        column = Column();
}

void FittedListTable::forget_columns(int first, int last)
{
    for (int column = std::max(first, 0); column <= last && column < columns_.size(); ++column)
        columns_[column] = Column();
}

void FittedListTable::rows_inserted(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid()) {
        // Not a flat list after all: rows below rows are not estimated, so nothing is kept.
        forget_all();
        return;
    }
    // Rows estimated as they were made come with their estimates (take_widths).
    if (adding_measured_)
        return;
    // Columns that estimate every row at their next fit need not hear of single rows.
    if (std::all_of(columns_.cbegin(), columns_.cend(), [](const Column &column) { return column.stale; }))
        return;
    for (int row = first; row <= last; ++row)
        added_.append(topLevelItem(row));
}

void FittedListTable::rows_about_to_be_removed(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid() || 2 * (last - first + 1) >= topLevelItemCount()) {
        forget_all(); // most rows go: every row is estimated again anyway
        return;
    }
    // A few rows go: only the columns whose widest rows are among them estimate every row again.
    QSet<const QTreeWidgetItem *> removed;
    for (int row = first; row <= last; ++row)
        removed.insert(topLevelItem(row));
    added_.removeIf([&removed](const QTreeWidgetItem *item) { return removed.contains(item); });
    for (Column &column : columns_) {
        for (int i = 0; i < column.count; ++i) {
            if (removed.contains(column.widest[i].item)) {
                column = Column();
                break;
            }
        }
    }
}

void FittedListTable::consider(Column &column, QTreeWidgetItem *item, qreal estimate)
{
    // The widest estimates, widest first; an equal one stays after those before it.
    int at = column.count;
    while (at > 0 && column.widest[at - 1].estimate < estimate)
        --at;
    if (at >= MEASURED_ROWS)
        return;
    for (int i = std::min(column.count, MEASURED_ROWS - 1); i > at; --i)
        column.widest[i] = column.widest[i - 1];
    column.widest[at] = {estimate, item};
    column.count = std::min(column.count + 1, MEASURED_ROWS);
}

void FittedListTable::take_added_rows(Estimator &estimator) const
{
    for (QTreeWidgetItem *item : std::as_const(added_)) {
        if (item->isHidden())
            continue;
        for (int column = 0; column < columns_.size(); ++column) {
            Column &fit = columns_[column];
            if (!fit.stale)
                consider(fit, item, estimator.cell(item, column));
        }
    }
    added_.clear();
}

void FittedListTable::estimate_all(int column, Estimator &estimator) const
{
    Column &fit = columns_[column];
    fit = Column();
    for (int row = 0; row < topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = topLevelItem(row);
        if (!item->isHidden())
            consider(fit, item, estimator.cell(item, column));
    }
    fit.stale = false;
}

QStyleOptionViewItem FittedListTable::view_option() const
{
    ensurePolished();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    return option;
}

void FittedListTable::fit_font(const QFont &font) const
{
    if (columns_.size() == columnCount() && font == estimate_font_)
        return;
    // Other columns or another table font: every estimate is made again.
    columns_ = QList<Column>(columnCount());
    added_.clear();
    estimate_font_ = font;
}

FittedListTable::RowWidths FittedListTable::row_widths() const
{
    const QStyleOptionViewItem option = view_option();
    return RowWidths(option.font, option.decorationSize.width() + 4, columnCount());
}

void FittedListTable::take_widths(RowWidths &widths)
{
    // The delegate draws in the table's own font (view_option()).
    if (widths.table_font_ != font() || widths.columns_.size() != columnCount()) {
        // Made for another font: the rows are estimated again at the next fit.
        forget_all();
        return;
    }
    fit_font(widths.table_font_);
    // Where the table holds only the rows just made, their widest are the table's.
    const bool every_row = widths.rows_ == topLevelItemCount();
    for (int column = 0; column < columns_.size(); ++column) {
        Column &fit = columns_[column];
        const Column &made = widths.columns_[column];
        if (!fit.stale) {
            for (int i = 0; i < made.count; ++i)
                consider(fit, made.widest[i].item, made.widest[i].estimate);
        } else if (every_row) {
            fit = made;
            fit.stale = false;
        }
    }
}

int FittedListTable::sizeHintForColumn(int column) const
{
    if (column < 0 || column >= columnCount())
        return -1;
    const QStyleOptionViewItem option = view_option();
    fit_font(option.font);
    Estimator estimator(option.font, option.decorationSize.width() + 4);
    take_added_rows(estimator);
    if (columns_[column].stale)
        estimate_all(column, estimator);

    const Column &fit = columns_[column];
    if (fit.count == 0)
        return -1;
    // A top-level row of the tree column is indented by one step when the root is decorated.
    const int tree_column = treePosition() >= 0 ? treePosition() : header()->logicalIndex(0);
    const int indent = column == tree_column && rootIsDecorated() ? indentation() : 0;
    int width = -1;
    for (int i = 0; i < fit.count; ++i) {
        const QModelIndex index = indexFromItem(fit.widest[i].item, column);
        width = std::max(width, itemDelegateForIndex(index)->sizeHint(option, index).width() + indent);
    }
    return width;
}
