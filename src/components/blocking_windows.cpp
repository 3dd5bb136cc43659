/*
 * An application-wide event filter watches windows being minimised and restored, and queues the
 * reaction on a zero timer. Minimising a blocker records the windows taken down with it; a later
 * restore, of the blocker or of a window it blocks, uses that record to bring them back. State
 * changes that reach the filter while it is doing this itself are ignored through following_, so
 * they start no second round.
 */
#include "components/blocking_windows.h"

#include <QApplication>
#include <QEvent>
#include <QScopedValueRollback>
#include <QTimer>
#include <QWidget>
#include <QWindowStateChangeEvent>

namespace {

bool is_window(const QWidget *widget)
{
    if (!widget || !widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    // Popups, tool windows, tooltips and other window types are left out, so they neither block
    // nor follow.
    return type == Qt::Window || type == Qt::Dialog;
}

bool blocks(const QWidget *window)
{
    // Qt counts a minimised window as visible, so a blocker in the task bar still passes this
    // test.
    return is_window(window) && window->isVisible() && window->windowModality() != Qt::NonModal;
}

// Whether `blocker` keeps the user's clicks from `window`.
bool blocked_by(const QWidget *window, const QWidget *blocker)
{
    if (window == blocker || !window->isVisible() || !is_window(window))
        return false;
    if (blocker->windowModality() == Qt::ApplicationModal)
        return !blocker->isAncestorOf(window);
    // Window modal: its parent windows.
    for (const QWidget *parent = blocker->parentWidget(); parent; parent = parent->parentWidget())
        if (parent->window() == window)
            return true;
    return false;
}

// Brings `window` back from the task bar as it was (maximised stays maximised).
void unminimise(QWidget *window)
{
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
}

} // namespace

BlockingWindows::BlockingWindows(QObject *parent) : QObject(parent) {}

void BlockingWindows::install()
{
    static QPointer<BlockingWindows> installed;
    // A call before the application object exists does nothing, and a later one can still install
    // the filter.
    if (installed || !qApp)
        return;
    installed = new BlockingWindows(qApp);
    qApp->installEventFilter(installed);
}

QWidget *BlockingWindows::blocker_of(const QWidget *window)
{
    // The modal window opened last blocks the rest (the application's stack of them), else any.
    QWidget *last = QApplication::activeModalWidget();
    if (last && blocks(last) && blocked_by(window, last))
        return last;
    for (QWidget *candidate : QApplication::topLevelWidgets())
        if (blocks(candidate) && blocked_by(window, candidate))
            return candidate;
    return nullptr;
}

bool BlockingWindows::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange && !following_) {
        auto *window = qobject_cast<QWidget *>(watched);
        if (is_window(window)) {
            const auto *change = static_cast<QWindowStateChangeEvent *>(event);
            const bool was = change->oldState() & Qt::WindowMinimized;
            const bool now = window->windowState() & Qt::WindowMinimized;
            // Taken in turn, once the window system has done with this change.
            QPointer<QWidget> changed = window;
            // Only a blocker starts the minimising, but any window may start the restoring.
            // Maximising a normal window leaves was and now both false, so neither branch runs.
            if (!was && now && blocks(window))
                QTimer::singleShot(0, this, [this, changed] {
                    // The window may have been deleted or restored before the timer fires, so both
                    // are checked again.
                    if (changed && changed->isMinimized())
                        blocker_minimised(changed);
                });
            else if (was && !now)
                QTimer::singleShot(0, this, [this, changed] {
                    if (changed && !changed->isMinimized())
                        restored(changed);
                });
        }
    }
    return QObject::eventFilter(watched, event);
}

void BlockingWindows::blocker_minimised(QWidget *blocker)
{
    const QScopedValueRollback<bool> own(following_, true);
    blocker_ = blocker;
    minimised_with_.clear();
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // A window already minimised stays off the list, so the blocker's return does not bring up
        // one the user had put away earlier.
        if (!blocked_by(window, blocker) || window->isMinimized())
            continue;
        minimised_with_ << window;
        window->showMinimized();
    }
}

void BlockingWindows::restored(QWidget *window)
{
    const QScopedValueRollback<bool> own(following_, true);
    // The blocking window itself, or a window it blocks: all of them come back, it above them.
    QWidget *blocker = blocks(window) && window == blocker_ ? window : blocker_of(window);
    if (!blocker)
        return;
    for (const QPointer<QWidget> &with : std::as_const(minimised_with_))
        if (with && with != window && with->isMinimized())
            unminimise(with);
    minimised_with_.clear();
    if (blocker->isMinimized())
        unminimise(blocker);
    // Comes last, because showing the other windows could leave one of them above the blocker.
    blocker->raise();
    blocker->activateWindow();
}
