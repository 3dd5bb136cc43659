/*
 * Shows the failure of a list's next page in a strip below the list, or over its foot when no box
 * layout holds the list directly. The list carries its footer in a dynamic property, so of() gives
 * back the one it has. The footer has a ViewLoad of its own: failed() shows the strip and has the
 * failure told in it, asking() turns it to loading, and clear() ends the load and gives the room
 * back.
 */
#include "components/next_page_footer.h"

#include "components/list_failure.h"
#include "components/view_notice.h"

#include <QAbstractScrollArea>
#include <QBoxLayout>
#include <QEvent>
#include <QLayout>
#include <QLayoutItem>
#include <QRect>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVariant>

#include <algorithm>
#include <utility>

namespace {

constexpr const char footer_property[] = "tamrel_next_page_footer";

// The box layout that holds `widget` directly, within the layout of its parent; null when none does.
QBoxLayout *box_holding(QLayout *layout, const QWidget *widget)
{
    // Ends the recursion: item->layout() is null for a widget or a spacer.
    if (!layout)
        return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        // Null when a grid or another kind of layout holds the widget, as only a box layout takes
        // insertion by index; the constructor then lays the footer over the list.
        if (item->widget() == widget)
            return qobject_cast<QBoxLayout *>(layout);
        if (QBoxLayout *inner = box_holding(item->layout(), widget))
            return inner;
    }
    return nullptr;
}

} // namespace

NextPageFooter *NextPageFooter::of(QWidget *list, QWidget *page)
{
    if (NextPageFooter *footer = on(list))
        return footer;
    return new NextPageFooter(list, page);
}

NextPageFooter *NextPageFooter::on(const QWidget *list)
{
    if (!list)
        return nullptr;
    return qobject_cast<NextPageFooter *>(list->property(footer_property).value<QObject *>());
}

NextPageFooter::NextPageFooter(QWidget *list, QWidget *page)
    : QWidget(list->parentWidget() ? list->parentWidget() : list), list_(list)
{
    setObjectName(QStringLiteral("next_page_footer"));
    list->setProperty(footer_property, QVariant::fromValue<QObject *>(this));
    load_ = ViewLoad::of(this, page);
    QBoxLayout *box = list->parentWidget() ? box_holding(list->parentWidget()->layout(), list) : nullptr;
    if (box) {
        box->insertWidget(box->indexOf(list) + 1, this);
        in_layout_ = true;
    } else {
        // No layout moves the footer along with the list, so the list's own resize and move events
        // do.
        list->installEventFilter(this);
    }
    hide();
}

void NextPageFooter::set_retry(std::function<void()> retry)
{
    load_->set_reload(std::move(retry));
}

bool NextPageFooter::failed(int page, const QString &box_text, const QString &text, const LoadBox &box)
{
    LoadTell tell;
    tell.box = box;
    tell.heading = QStringLiteral("第%1页载入失败").arg(page);
    show();
    const bool boxed = tell_load_failure(load_, box_text, text, tell);
    // Comes after the telling, because the height follows from the text now in the notice.
    fit();
    return boxed;
}

void NextPageFooter::asking()
{
    // While hidden there is no failure to replace, so an ordinary next page shows nothing here.
    if (isHidden())
        return;
    load_->set_has_figures(false);
    load_->start();
}

void NextPageFooter::clear()
{
    load_->done();
    if (isHidden())
        return;
    // The list grows back at once, with its scroll bar quiet: its value pulled back into the new
    // range is no scroll of the user's, and asks for no page.
    auto *area = qobject_cast<QAbstractScrollArea *>(list_);
    // Accepts null, for a list that is no scroll area. It has to live past activate() below.
    const QSignalBlocker quiet(area ? static_cast<QObject *>(area->verticalScrollBar()) : nullptr);
    hide();
    // Lays out now. Left to the event loop, the scroll range would change after the blocker is
    // gone and the signal would get out.
    if (in_layout_ && list_->parentWidget() && list_->parentWidget()->layout())
        list_->parentWidget()->layout()->activate();
}

void NextPageFooter::fit()
{
    ViewNotice *notice = load_->notice();
    notice->ensurePolished();
    const int width = std::max(list_->width(), 200);
    int height = notice->heightForWidth(width);
    // heightForWidth() gives -1 where the height does not depend on the width.
    if (height <= 0)
        height = notice->sizeHint().height();
    setFixedHeight(height);
    if (!in_layout_) {
        // Over the foot of the list, whose rows above stay readable.
        const QRect area = list_->geometry();
        // QRect::bottom() is top + height - 1, hence the 1: for a list at 100, 400 high, bottom is
        // 499, and a footer 60 high starts at 440 and ends at 499.
        setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
        raise();
    }
    notice->setGeometry(rect());
}

bool NextPageFooter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == list_ && !isHidden() && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        fit();
    return QWidget::eventFilter(watched, event);
}
