#pragma once

#include <QString>
#include <QStyledItemDelegate>

#include <functional>

class QAbstractItemView;
class QHelpEvent;
class QModelIndex;
class QPainter;
class QStyleOptionViewItem;

// Shows on a fund list which rows have a follow or unfollow of their fund on its way
// (FollowedSet::pending_change), from this page or any other: while it waits, the row's texts are
// dimmed and italic and its mark column carries mark_text() in the list's highlight colour, so the
// change is seen on its row without a second right-click; the rows are drawn again whenever a
// change begins or ends. Installed as the view's item delegate; it draws every other row as the
// standard delegate does.
//
// While the followed list the stars are drawn from may not be the service's (FollowedSet::outdated():
// its read failed), the mark column says so: its stars are greyed, and its tool tip, on every row,
// says why and where the list is read again (fund_list::outdated_mark_text()); drawn again when that
// changes.
class FollowPendingRows : public QStyledItemDelegate
{
public:
    // The fund code of the row of `index` (empty: no fund).
    using CodeOf = std::function<QString(const QModelIndex &index)>;

    static FollowPendingRows *install(QAbstractItemView *view, CodeOf code_of, int mark_column = 0);

    // The mark of a row whose change waits for its answer.
    static QString mark_text();
    // Whether the row of `index` has a change of its fund on its way.
    bool is_pending(const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    FollowPendingRows(QAbstractItemView *view, CodeOf code_of, int mark_column);

    CodeOf code_of_;
    int mark_column_;
};
