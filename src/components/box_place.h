#pragma once

// BoxPlace: where every box of the program goes, whether it comes now, over which window, or waits.
// One rule for the boxes of loads, of changes and of the session alike:
//
//  - A window is away while the user cannot see it although it is the program's: minimised, or
//    hidden after it was on screen (the main window closed to the tray, or by its X). A window never
//    shown yet (one being built, a page on its own) is not away: nothing else of it is on screen.
//  - Load (a load's failure or empty reply, told about its page): a box only while the page is the
//    one the user looks at: its window on screen and not away, the page itself in view (not a tab
//    behind another, nor a page of a stack not shown) and no other window of the program active over
//    it (a dialog, modal or not, such as 意见反馈: a box would come over it and take what is typed;
//    a box of the queue is none). Otherwise no box: the load tells it on its page (in place and on
//    the status line), where the user finds it on coming back.
//  - Outcome (what became of something a window did: a change, a note sent): over that window while
//    it is on screen and not closing on that outcome; a dialog closing or closed leaves it to the
//    window beneath it, which outlives it; a window of its own that the user opened over it since
//    (a modal window without a parent: "资产详情", a fund's detail window) takes it, as a box beneath
//    it would bring the window under it up over it; without any window the box stands alone,
//    centred on the window the user sees. It comes at once; over a window that is away it waits
//    until that window is back on screen.
//  - Session (a box of the signed-in session: a synchronisation's failure, the version check, a
//    store of the followed funds, a change told once its page has gone): over `about` (a page on
//    screen), else over the session's window (the main window). In the boxes' turn once that window
//    is on screen, after its caller has returned; while the window is away it is held until it is
//    back (what it tells is on its status line and in its log meanwhile), never on an empty desktop;
//    at once over a window never shown (before the main window comes up, the box stands alone over
//    the window the user sees).
//  - A box that waits comes only while the session that asked lasts: a log out drops it.
//  - Wherever it goes, the box takes its turn in the one queue of boxes (MsgBox): after the box up,
//    and never over an open context menu or a combo's list (it comes once that has closed).

#include <functional>

class QWidget;

class BoxPlace
{
public:
    BoxPlace() = delete;

    // What a box is about (see the rule above).
    enum class Kind { Load, Outcome, Session };

    enum class When {
        Now,          // the box comes now (in its turn of the queue) over `owner`
        WhenOnScreen, // in the boxes' turn once the owner's window is on screen (after the caller)
        OnReturn,     // held until the owner's window is back on screen
        InPlace,      // no box: told on its page
    };

    struct Place
    {
        When when = When::Now;
        QWidget *owner = nullptr; // null: the box stands alone
    };

    // Where a box of `kind` about `about` goes. Load: `about` is the load's page. Outcome: the
    // window or page that did it (`closing`: it closes on this outcome). Session: a page on screen
    // to tell it on, or null for the session's window.
    static Place of(QWidget *about, Kind kind, bool closing = false);

    // Shows a box of `kind` about `about` as of() places it: `show(owner)` runs now, or, held, once
    // the owner's window is on screen while the session that asked lasts. False where no box comes
    // (a load told in place).
    static bool show(QWidget *about, Kind kind, std::function<void(QWidget *owner)> show,
                     bool closing = false);

    // Whether `window` is away (see above).
    static bool away(const QWidget *window);
    // The window that holds the session of now (the main window), if any.
    static QWidget *session_window();
};
