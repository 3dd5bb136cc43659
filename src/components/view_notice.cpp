/*
 * Lays an opaque label over a view in place of its figures; one state decides what it says and
 * whether a click counts. The show methods prepare cursor and text and end in set_state(), which
 * stores both, fits the label through cover() and raises it. An event filter on the view, and on
 * its viewport when it scrolls, runs cover() again on a resize until clear() puts the state back
 * to None. A left click on a failure only emits reload_requested(); loading again is left to
 * whoever listens.
 */
#include "components/view_notice.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFontMetrics>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QRect>

#include <utility>

namespace {

// Also the id in the style sheets of set_one_line(): change one without the other and the notice
// loses its look.
const char *const notice_name = "view_notice";

} // namespace

ViewNotice::ViewNotice(QWidget *view)
    : QLabel(view), view_(view), area_(qobject_cast<QAbstractScrollArea *>(view))
{
    setObjectName(QLatin1String(notice_name));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setAutoFillBackground(true);
    // Its own look over whatever the page around sets: readable on the dark charts and the light
    // lists alike, and opaque, so that nothing below it is taken for current figures.
    set_one_line(false);
    view_->installEventFilter(this);
    // The viewport can change size while the view keeps its own, as when a scroll bar appears.
    if (area_)
        area_->viewport()->installEventFilter(this);
    hide();
}

ViewNotice *ViewNotice::of(QWidget *view)
{
    if (ViewNotice *notice =
            view->findChild<ViewNotice *>(QLatin1String(notice_name), Qt::FindDirectChildrenOnly))
        return notice;
    return new ViewNotice(view);
}

ViewNotice *ViewNotice::shown_on(QWidget *view)
{
    ViewNotice *notice =
        view->findChild<ViewNotice *>(QLatin1String(notice_name), Qt::FindDirectChildrenOnly);
    // isHidden() asks about the notice itself, so one put up on a page that is not on screen still
    // counts.
    return notice && !notice->isHidden() ? notice : nullptr;
}

QString ViewNotice::loading_text()
{
    return QStringLiteral("载入中…");
}

QString ViewNotice::load_failed_text()
{
    return QStringLiteral("载入失败, 请刷新");
}

QString ViewNotice::reload_failed_text()
{
    return QStringLiteral("重新载入失败, 请刷新");
}

void ViewNotice::show_loading(const QString &text)
{
    setCursor(Qt::ArrowCursor);
    set_state(State::Loading, text);
}

void ViewNotice::show_outdated()
{
    setCursor(Qt::ArrowCursor);
    set_state(State::Outdated, loading_text());
}

void ViewNotice::show_failed(const QString &heading, const QString &reason)
{
    // A click loads again only where a reload listens; elsewhere the page's own 刷新 does.
    show_failed(heading, reason, isSignalConnected(QMetaMethod::fromSignal(&ViewNotice::reload_requested)));
}

void ViewNotice::show_failed(const QString &heading, const QString &reason, bool reloads)
{
    QString text = heading;
    // Forms left from an earlier failure would let cover() replace a text of several lines.
    one_line_forms_.clear();
    if (one_line_) {
        // One line: the reason goes to the tool tip, and the line is the longest of its forms that
        // fits the chooser it covers (cover() picks it again as the chooser's width changes).
        const QString again = QStringLiteral("(点击此处重新载入)");
        const QString failed = QStringLiteral("载入失败");
        if (reloads)
            one_line_forms_ = {heading + u' ' + again, failed + u' ' + again, failed + again,
                               QStringLiteral("载入失败, 点击重新载入"), again};
        else
            one_line_forms_ = {heading};
        // The shortest form comes last because cover() falls back to the last one when none fits.
        one_line_forms_.append(failed);
        text = one_line_forms_.first();
        setToolTip(reason);
    } else {
        if (!reason.isEmpty())
            text += QLatin1Char('\n') + reason;
        if (reloads)
            text += QStringLiteral("\n(点击此处重新载入)");
    }
    setCursor(reloads ? Qt::PointingHandCursor : Qt::ArrowCursor);
    set_state(State::Failed, text);
}

void ViewNotice::set_one_line(bool one_line)
{
    one_line_ = one_line;
    setWordWrap(!one_line);
    setStyleSheet(one_line ? QStringLiteral("QLabel#view_notice { background-color: #282828; "
                                            "color: #f0f0f0; font-size: 11px; padding: 0px; }")
                           : QStringLiteral("QLabel#view_notice { background-color: #282828; "
                                            "color: #f0f0f0; font-size: 14px; padding: 12px; }"));
}

void ViewNotice::set_fitted(bool fitted)
{
    // Takes effect at the next cover(), on a new state or a resize.
    fitted_ = fitted;
}

void ViewNotice::show_reload_failed()
{
    show_failed(reload_failed_text());
}

void ViewNotice::clear()
{
    one_line_forms_.clear();
    setToolTip(QString());
    state_ = State::None;
    hide();
}

void ViewNotice::set_state(State state, const QString &text)
{
    if (state != State::Failed) {
        setToolTip(QString());
        one_line_forms_.clear();
    }
    // State and text come before cover(), which reads the state and may swap the text for a
    // shorter form.
    state_ = state;
    setText(text);
    cover();
    show();
    raise();
}

void ViewNotice::cover()
{
    // The notice is a child of the view, so the viewport's geometry is already in its parent's
    // coordinates.
    setGeometry(area_ ? area_->viewport()->geometry() : view_->rect());
    if (fitted_ && state_ == State::Failed && !one_line_forms_.isEmpty()) {
        // In the notice's own font (its style sheet's), within its width.
        ensurePolished();
        const QFontMetrics metrics(font());
        const int room = width() - 2 * margin() - contentsMargins().left() - contentsMargins().right();
        QString fitting = one_line_forms_.last();
        // The first fit is the longest: with room for 200 pixels and forms of 260, 210 and 190,
        // the third is taken.
        for (const QString &form : std::as_const(one_line_forms_)) {
            if (metrics.horizontalAdvance(form) <= room) {
                fitting = form;
                break;
            }
        }
        if (text() != fitting)
            setText(fitting);
    }
}

bool ViewNotice::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && state_ != State::None)
        cover();
    return QLabel::eventFilter(watched, event);
}

void ViewNotice::mousePressEvent(QMouseEvent *event)
{
    // Accepting keeps the press from going on to the view below.
    event->accept();
}

void ViewNotice::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // The release arrives here even when the mouse was dragged off the notice, so the position is
    // checked: letting go outside cancels the click.
    if (state_ == State::Failed && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint()))
        emit reload_requested();
}

void ViewNotice::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}
