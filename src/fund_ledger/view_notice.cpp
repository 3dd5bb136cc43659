/*
 * Puts a one-label sign on the viewport of a scroll area. The static lookups find it by object
 * name among the viewport's direct children, and the show calls pass through show_text(), which
 * sets the extent, fits and raises the label. An event filter on the viewport keeps the geometry
 * in step with later resizes.
 */
#include "fund_ledger/view_notice.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QMouseEvent>
#include <QRect>
#include <QWidget>

#include <algorithm>

namespace {

// Also written out as the selector in the constructor's style sheet, so the two must change
// together.
const char *const notice_name = "view_notice";

} // namespace

ViewNotice::ViewNotice(QAbstractScrollArea *view) : QLabel(view->viewport()), view_(view)
{
    setObjectName(QLatin1String(notice_name));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    // Over the rows below it, in the view's own background.
    setBackgroundRole(QPalette::Base);
    setStyleSheet(QStringLiteral("QLabel#view_notice {background: palette(base); color: palette(text); "
                                 "font-size: 14px;}"));
    view->viewport()->installEventFilter(this);
    hide();
}

ViewNotice *ViewNotice::of(QAbstractScrollArea *view)
{
    if (ViewNotice *notice =
            view->viewport()->findChild<ViewNotice *>(QLatin1String(notice_name), Qt::FindDirectChildrenOnly))
        return notice;
    return new ViewNotice(view);
}

ViewNotice *ViewNotice::shown_on(QAbstractScrollArea *view)
{
    ViewNotice *notice =
        view->viewport()->findChild<ViewNotice *>(QLatin1String(notice_name), Qt::FindDirectChildrenOnly);
    // isHidden() reads the sign's own state, so a sign on a view whose tab is not on screen still
    // counts as showing.
    return notice && !notice->isHidden() ? notice : nullptr;
}

QString ViewNotice::loading_text()
{
    return QStringLiteral("载入中...");
}

QString ViewNotice::reload_failed_text()
{
    return QStringLiteral("重新载入失败, 请刷新");
}

void ViewNotice::show_loading()
{
    show_text(loading_text(), false);
}

void ViewNotice::show_reload_failed()
{
    show_text(reload_failed_text(), true);
}

void ViewNotice::clear()
{
    hide();
    setText(QString());
}

void ViewNotice::show_text(const QString &text, bool whole)
{
    // Set before fit(), which reads it to choose the height.
    whole_ = whole;
    setText(text);
    fit();
    show();
    raise();
}

void ViewNotice::fit()
{
    QRect area = view_->viewport()->rect();
    // The strip is two text lines high but no higher than the viewport: with a 17 pixel font it
    // takes 34 pixels, in a 20 pixel viewport 20.
    if (!whole_)
        area.setHeight(std::min(area.height(), fontMetrics().height() * 2));
    setGeometry(area);
}

bool ViewNotice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view_->viewport() && event->type() == QEvent::Resize)
        fit();
    // The resize is only observed here; the viewport still handles it.
    return QLabel::eventFilter(watched, event);
}

void ViewNotice::mousePressEvent(QMouseEvent *event)
{
    // An event left unaccepted would go on to the parent widget, the viewport with its rows.
    event->accept();
}

void ViewNotice::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void ViewNotice::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}
