#include "components/box_place.h"

#include "components/msg_box.h"
#include "components/user_session.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <utility>
#include <vector>

namespace {

// Marks each window of the program once it has been on screen, so that a window hidden afterwards
// (closed to the tray, or by its X) is told from one not shown yet.
constexpr const char was_shown[] = "tamrel_was_on_screen";

class ShownWindows : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->isWindow())
            watched->setProperty(was_shown, true);
        return false;
    }
};

void watch_shown_windows()
{
    qApp->installEventFilter(new ShownWindows(qApp));
}

// The boxes held while their window is away, each let into the boxes' queue, in the order they
// came, once its window is back on screen (shown again, or brought back from the task bar). A
// window that goes takes its boxes with it.
class HeldBoxes : public QObject
{
public:
    static HeldBoxes &instance()
    {
        static HeldBoxes *held = new HeldBoxes(qApp); // the application's: lives to the end
        return *held;
    }

    void hold(QWidget *window, std::function<void()> step)
    {
        window->installEventFilter(this);
        held_.push_back({window, std::move(step)});
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::WindowStateChange) {
            auto *window = static_cast<QWidget *>(watched);
            if (window->isVisible() && !BoxPlace::away(window))
                release(window);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    using QObject::QObject;

    struct Held
    {
        QPointer<QWidget> window;
        std::function<void()> step;
    };

    void release(QWidget *window)
    {
        std::vector<Held> back;
        std::vector<Held> still;
        for (Held &held : held_) {
            if (!held.window)
                continue; // gone with its window
            (held.window == window ? back : still).push_back(std::move(held));
        }
        held_ = std::move(still);
        window->removeEventFilter(this);
        // In the boxes' turn, once the window is painted.
        for (Held &held : back)
            MsgBox::when_on_screen(window, std::move(held.step));
    }

    std::vector<Held> held_;
};

// The page in view: the one the user looks at, with nothing of the program active over it.
bool in_view(const QWidget *page)
{
    if (!page)
        return false;
    const QWidget *window = page->window();
    // A window away shows no page: a box would come on an empty desktop or over another program. A
    // window never shown yet (one being built) has no page the user looks at instead: its box comes
    // as it would.
    if (BoxPlace::away(window))
        return false;
    // A page of a window on screen that is not itself in view (a tab behind another, a page of a
    // stack not shown) is in the background.
    if (window->isVisible() && !page->isVisible())
        return false;
    // A window of the program active over the page (a dialog, modal or not: a form being filled in,
    // the feedback being typed) takes the keyboard: a box would come over it and take what is typed.
    // A box of the queue is none: the next box waits for it. (Over a window not shown yet, only a
    // modal one counts: nothing of it is under another window.)
    // A window that has just gone (a popup closed by the pick that started the load) is over nothing.
    auto over = [window](const QWidget *other) {
        return other && other != window && other->isVisible() && !qobject_cast<const QMessageBox *>(other);
    };
    if (over(QApplication::activeModalWidget()))
        return false;
    // The top modal window itself has nothing of the program active over it: the others are
    // blocked (the window manager may not have told its activation yet).
    if (window->isVisible() && window != QApplication::activeModalWidget() &&
        over(QApplication::activeWindow()))
        return false;
    return true;
}

// The window that stays for a box about `about`: a dialog closing on it (`closing`), or closed
// already, leaves it to the window beneath it; a window without one beneath that closes leaves the
// box standing alone.
QWidget *beneath_closing(QWidget *about, bool closing)
{
    if (about && about->isWindow() && closing && !about->parentWidget())
        return nullptr;
    QWidget *owner = about;
    bool first = true;
    while (owner && owner->isWindow() && owner->parentWidget() &&
           ((first && closing) || !owner->isVisible())) {
        owner = owner->parentWidget()->window();
        first = false;
    }
    return owner;
}

// A window of its own (no parent: "资产详情", a fund's detail window) that the user opened over
// `owner`'s window takes the box: one of `owner` would bring its window up over it and hide it. A
// dialog of the window itself stays beneath the box, which the window keeps should that dialog close.
QWidget *over_it(QWidget *owner)
{
    if (!owner)
        return nullptr;
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != owner->window() && !modal->parentWidget() && !qobject_cast<QMessageBox *>(modal) &&
        modal->isVisible())
        return modal;
    return owner;
}

} // namespace

// From the program's start: every window shown is known.
Q_COREAPP_STARTUP_FUNCTION(watch_shown_windows)

bool BoxPlace::away(const QWidget *window)
{
    if (!window)
        return false;
    return window->isMinimized() || (window->isHidden() && window->property(was_shown).toBool());
}

QWidget *BoxPlace::session_window()
{
    return qobject_cast<QWidget *>(UserSession::context()->parent());
}

BoxPlace::Place BoxPlace::of(QWidget *about, Kind kind, bool closing)
{
    switch (kind) {
    case Kind::Load:
        return {in_view(about) ? When::Now : When::InPlace, about};
    case Kind::Outcome: {
        QWidget *owner = over_it(beneath_closing(about, closing));
        if (!owner)
            return {When::Now, nullptr};
        return {away(owner->window()) ? When::OnReturn : When::Now, owner};
    }
    case Kind::Session: {
        QWidget *owner = about ? about : session_window();
        if (!owner)
            return {When::Now, nullptr};
        const QWidget *top = owner->window();
        if (away(top))
            return {When::OnReturn, owner};
        return {top->isVisible() ? When::WhenOnScreen : When::Now, owner};
    }
    }
    return {When::Now, about};
}

bool BoxPlace::show(QWidget *about, Kind kind, std::function<void(QWidget *owner)> show, bool closing)
{
    const Place place = of(about, kind, closing);
    switch (place.when) {
    case When::InPlace:
        return false;
    case When::Now:
        show(place.owner);
        return true;
    case When::WhenOnScreen:
    case When::OnReturn:
        break;
    }
    QWidget *window = place.owner->window();
    const QPointer<QObject> session(UserSession::context());
    // An owner gone by then (a page closed) leaves the box to its window.
    auto step = [session, owner = QPointer<QWidget>(place.owner), top = QPointer<QWidget>(window),
                 show = std::move(show)] {
        if (UserSession::current(session))
            show(owner ? owner.data() : top.data());
    };
    if (place.when == When::WhenOnScreen)
        MsgBox::when_on_screen(window, std::move(step));
    else
        HeldBoxes::instance().hold(window, std::move(step));
    return true;
}
