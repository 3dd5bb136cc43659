#include "components/basic_widget.h"

#include <QPainter>
#include <QScopedValueRollback>

#include <algorithm>
#include <utility>

namespace {

// The order in which texts were said and pages turned to, across every page.
quint64 next_serial()
{
    static quint64 serial = 0;
    return ++serial;
}

} // namespace

BasicWidget::BasicWidget(QWidget *parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    // Connected first: a text is the page's own before anything else hears it.
    connect(this, &BasicWidget::status_bar_text_changed, this, &BasicWidget::record);
}

void BasicWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), height()), QColor(0, 0, 0));
    QWidget::paintEvent(event);
}

void BasicWidget::say_status(const QString &text, const void *view)
{
    const QScopedValueRollback<const void *> naming(saying_for_, view);
    emit status_bar_text_changed(text);
}

void BasicWidget::withdraw_status(const void *view)
{
    if (said_.remove(view) > 0)
        emit status_view_changed();
}

void BasicWidget::forward_status(BasicWidget *child)
{
    if (!child || child == this)
        return;
    inner_.append(child);
    // As this page's widget goes, the pages inside are hidden, and they say so: nothing reaches this
    // page then (it is a page no more once its own part has gone).
    QObject *self = this;
    connect(child, &BasicWidget::status_bar_text_changed, this, [self](const QString &text) {
        if (auto *page = qobject_cast<BasicWidget *>(self)) {
            const QScopedValueRollback<bool> passing(page->forwarding_, true);
            emit page->status_bar_text_changed(text);
        }
    });
    connect(child, &BasicWidget::status_bar_progress_updated, this,
            [self](const QString &label, int percent) {
                if (auto *page = qobject_cast<BasicWidget *>(self))
                    emit page->status_bar_progress_updated(label, percent);
            });
    connect(child, &BasicWidget::status_bar_progress_finished, this, [self]() {
        if (auto *page = qobject_cast<BasicWidget *>(self))
            emit page->status_bar_progress_finished();
    });
    connect(child, &BasicWidget::status_view_changed, this, [self]() {
        if (auto *page = qobject_cast<BasicWidget *>(self))
            emit page->status_view_changed();
    });
}

void BasicWidget::record(const QString &text)
{
    if (forwarding_)
        return;
    said_[saying_for_] = {text, next_serial()};
}

BasicWidget *BasicWidget::of(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *basic = qobject_cast<BasicWidget *>(w))
            return basic;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

BasicWidget *BasicWidget::holder() const
{
    return isWindow() ? nullptr : of(parentWidget());
}

bool BasicWidget::in_holder_view() const
{
    const BasicWidget *page = holder();
    return !page || isVisibleTo(page);
}

void BasicWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const bool in_view = in_holder_view();
    if (in_view && !in_view_)
        turned_to_ = next_serial();
    in_view_ = in_view;
    emit status_view_changed();
}

void BasicWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    in_view_ = in_holder_view();
    emit status_view_changed();
}

std::optional<QString> BasicWidget::status_in_view() const
{
    // This page and the pages whose texts reach it, as far as they are in view in it.
    QList<const BasicWidget *> pages{this};
    for (qsizetype i = 0; i < pages.size(); ++i) {
        for (const QPointer<BasicWidget> &inner : pages.at(i)->inner_) {
            if (inner && inner->isVisibleTo(this) && !pages.contains(inner.data()))
                pages.append(inner.data());
        }
    }
    const Said *newest = nullptr;
    for (const BasicWidget *page : pages) {
        // A text said before a page inside it was turned to belongs to what was in view then.
        quint64 floor = 0;
        for (const BasicWidget *inner : pages) {
            if (inner != page && page->isAncestorOf(inner))
                floor = std::max(floor, inner->turned_to_);
        }
        for (const Said &said : page->said_) {
            if (said.serial > floor && (!newest || said.serial > newest->serial))
                newest = &said;
        }
    }
    if (!newest)
        return std::nullopt;
    return newest->text;
}
