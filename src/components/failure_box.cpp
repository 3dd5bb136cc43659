#include "components/failure_box.h"

#include "components/basic_widget.h"
#include "components/msg_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

void show_failure_box(QWidget *parent, const services::Failure &failure)
{
    MsgBox::error_box(parent, failure.text);
}

bool load_failure_may_box(const QWidget *page)
{
    if (!page)
        return false;
    // A page of a window on screen that is not itself in view (a tab behind another, a page of a
    // stack not shown) is in the background; so is every page of a minimised window. A window not
    // shown at all has no page the user looks at instead: its box comes as before.
    const QWidget *window = page->window();
    if (window->isVisible() && (!page->isVisible() || window->isMinimized()))
        return false;
    // A dialog of the user's over the page (a form being filled in, a window opened from it)
    // takes the keyboard: a box would come over it and take what is typed.
    const QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != window && !qobject_cast<const QMessageBox *>(modal))
        return false;
    return true;
}

bool show_load_failure(QWidget *page, const QString &text, const std::function<void()> &in_place,
                       QWidget *box_parent)
{
    if (load_failure_may_box(page)) {
        MsgBox::error_box(box_parent ? box_parent : page, text);
        return true;
    }
    if (in_place)
        in_place();
    if (auto *basic = qobject_cast<BasicWidget *>(page))
        emit basic->status_bar_text_changed(text);
    return false;
}

bool show_load_failure(QWidget *page, const services::Failure &failure, const std::function<void()> &in_place,
                       QWidget *box_parent)
{
    return show_load_failure(page, failure.text, in_place, box_parent);
}
