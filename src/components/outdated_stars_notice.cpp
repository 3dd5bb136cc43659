/*
 * Shows a warning line whose visibility and text come from FollowedSet::outdated(), looked up
 * again on each outdated_changed signal and each set_reading() call. A click only emits
 * reread_requested(); the view that owns the line runs the read and reports its start and end
 * through set_reading(), which switches the second text line and the cursor.
 */
#include "components/outdated_stars_notice.h"

#include "components/fund_list_cells.h"
#include "options/followed_set.h"

#include <QMouseEvent>

#include <optional>

OutdatedStarsNotice::OutdatedStarsNotice(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("outdated_stars_notice"));
    // The reason may carry the service's own words: shown as they stand.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setStyleSheet(QStringLiteral("QLabel#outdated_stars_notice { background-color: #282828; color: #f0f0f0; "
                                 "border-left: 3px solid #ffcc00; font-size: 12px; padding: 6px 10px; }"));
    connect(&FollowedSet::instance(), &FollowedSet::outdated_changed, this,
            &OutdatedStarsNotice::follow_list);
    // The signal tells later changes only, so the state at construction is taken here.
    follow_list();
}

QString OutdatedStarsNotice::click_text()
{
    return QStringLiteral("（点击此处重新读取）");
}

QString OutdatedStarsNotice::reading_text()
{
    return QStringLiteral("正在重新读取…");
}

void OutdatedStarsNotice::set_reading(bool reading)
{
    reading_ = reading;
    follow_list();
}

void OutdatedStarsNotice::follow_list()
{
    const std::optional<QString> reason = FollowedSet::outdated();
    if (!reason) {
        hide();
        return;
    }
    setText(fund_list::outdated_heading() + QStringLiteral("：") + *reason + QLatin1Char('\n') +
            (reading_ ? reading_text() : click_text()));
    setCursor(reading_ ? Qt::ArrowCursor : Qt::PointingHandCursor);
    show();
}

void OutdatedStarsNotice::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void OutdatedStarsNotice::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // A release outside the line cancels the click, and while a read runs a click asks for no
    // second one.
    if (!reading_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit reread_requested();
}
