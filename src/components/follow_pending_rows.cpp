#include "components/follow_pending_rows.h"

#include "options/followed_set.h"

#include <QAbstractItemView>
#include <QColor>
#include <QFont>
#include <QModelIndex>
#include <QPainter>
#include <QPalette>
#include <QStyleOptionViewItem>

#include <utility>

FollowPendingRows::FollowPendingRows(QAbstractItemView *view, CodeOf code_of, int mark_column)
    : QStyledItemDelegate(view), code_of_(std::move(code_of)), mark_column_(mark_column)
{
}

FollowPendingRows *FollowPendingRows::install(QAbstractItemView *view, CodeOf code_of, int mark_column)
{
    auto *rows = new FollowPendingRows(view, std::move(code_of), mark_column);
    view->setItemDelegate(rows);
    // Queued: a change may begin or end while its page is being torn down.
    QObject::connect(
        &FollowedSet::instance(), &FollowedSet::pending_changed, view,
        [view]() { view->viewport()->update(); }, Qt::QueuedConnection);
    return rows;
}

QString FollowPendingRows::mark_text()
{
    return QStringLiteral("…");
}

bool FollowPendingRows::is_pending(const QModelIndex &index) const
{
    if (!FollowedSet::any_pending())
        return false;
    const QString code = code_of_(index);
    return !code.isEmpty() && FollowedSet::is_pending(code);
}

void FollowPendingRows::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!is_pending(index))
        return;
    option->font.setItalic(true);
    const QColor dimmed(0x80, 0x80, 0x80);
    option->palette.setColor(QPalette::Text, dimmed);
    option->palette.setBrush(QPalette::Text, dimmed);
}

void FollowPendingRows::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (index.column() != mark_column_ || !is_pending(index))
        return;
    painter->save();
    QFont font = option.font;
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(QColor(0xff, 0xcc, 0x00));
    painter->drawText(option.rect.adjusted(2, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, mark_text());
    painter->restore();
}
