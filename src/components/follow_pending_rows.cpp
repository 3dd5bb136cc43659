/*
 * Draws the follow state held by FollowedSet onto the rows of a fund list. The delegate keeps no
 * row state of its own: it asks FollowedSet on each paint, so the two signals connected in
 * install() only need to repaint the viewport. The base paint() calls initStyleOption() for font,
 * colour and icon, and the mark then goes over the finished cell.
 */
#include "components/follow_pending_rows.h"

#include "components/fund_list_cells.h"
#include "options/followed_set.h"

#include <QAbstractItemView>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QHelpEvent>
#include <QIcon>
#include <QModelIndex>
#include <QPainter>
#include <QPalette>
#include <QStyleOptionViewItem>
#include <QTextDocument>
#include <QToolTip>

#include <utility>

namespace {

// The greyed form of a star at `size` (made once per icon and size).
QIcon greyed(const QIcon &icon, const QSize &size)
{
    static QHash<QString, QIcon> made;
    // The size is part of the key because the pixmap is rendered for it: cache key 7 at 16 by 16
    // gives "7/16x16". Entries are never removed.
    const QString key = QStringLiteral("%1/%2x%3").arg(icon.cacheKey()).arg(size.width()).arg(size.height());
    auto found = made.constFind(key);
    if (found != made.constEnd())
        return *found;
    QIcon grey;
    grey.addPixmap(icon.pixmap(size, QIcon::Disabled));
    return *made.insert(key, grey);
}

// A tool tip that shows `text` as it stands: a text the tip would take for rich text (a reason may
// carry the service's own words) goes escaped.
QString plain_tip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    // pre-wrap keeps the line break that helpEvent() puts between two texts; HTML would fold it
    // into a space.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

} // namespace

FollowPendingRows::FollowPendingRows(QAbstractItemView *view, CodeOf code_of, int mark_column)
    : QStyledItemDelegate(view), code_of_(std::move(code_of)), mark_column_(mark_column)
{
}

FollowPendingRows *FollowPendingRows::install(QAbstractItemView *view, CodeOf code_of, int mark_column)
{
    auto *rows = new FollowPendingRows(view, std::move(code_of), mark_column);
    // The view does not take ownership of a delegate set here; it deletes this one as its QObject
    // parent.
    view->setItemDelegate(rows);
    // Queued: a change may begin or end while its page is being torn down.
    QObject::connect(
        &FollowedSet::instance(), &FollowedSet::pending_changed, view,
        [view]() { view->viewport()->update(); }, Qt::QueuedConnection);
    QObject::connect(
        &FollowedSet::instance(), &FollowedSet::outdated_changed, view,
        [view]() { view->viewport()->update(); }, Qt::QueuedConnection);
    return rows;
}

QString FollowPendingRows::mark_text()
{
    return QStringLiteral("…");
}

bool FollowPendingRows::is_pending(const QModelIndex &index) const
{
    // Asked first, so that code_of_ is not run for each cell while nothing is pending.
    if (!FollowedSet::any_pending())
        return false;
    const QString code = code_of_(index);
    return !code.isEmpty() && FollowedSet::is_pending(code);
}

void FollowPendingRows::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Needs the base call above, which fills in the icon and the HasDecoration flag. Only the
    // option's icon is replaced, not the model's.
    if (index.column() == mark_column_ && (option->features & QStyleOptionViewItem::HasDecoration) &&
        FollowedSet::outdated())
        option->icon = greyed(option->icon, option->decorationSize);
    if (!is_pending(index))
        return;
    option->font.setItalic(true);
    const QColor dimmed(0x80, 0x80, 0x80);
    // Set after the base has applied the model's ForegroundRole, so the grey wins over it.
    // HighlightedText is left alone.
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
    // The base paint() styles its own copy of the option, so this font lacks the italic set in
    // initStyleOption().
    QFont font = option.font;
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(QColor(0xff, 0xcc, 0x00));
    painter->drawText(option.rect.adjusted(2, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, mark_text());
    painter->restore();
}

bool FollowPendingRows::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                  const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // The null tests must precede event->type().
    if (!event || !view || event->type() != QEvent::ToolTip || index.column() != mark_column_)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const std::optional<QString> outdated = FollowedSet::outdated();
    if (!outdated)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // A change on its way says so first; the list's state follows.
    QString tip = index.data(Qt::ToolTipRole).toString();
    if (!tip.isEmpty())
        tip += QLatin1Char('\n');
    tip += fund_list::outdated_mark_text(*outdated);
    // The rectangle ties the tip to this cell: it hides once the cursor leaves it.
    QToolTip::showText(event->globalPos(), plain_tip(tip), view->viewport(), view->visualRect(index));
    return true;
}
