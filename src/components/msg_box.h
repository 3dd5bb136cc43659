#pragma once

#include "box_queue.h"

#include <QList>
#include <QMessageBox>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

// The kinds of message a box can show.
enum class MsgBoxType { Information, Warning, Critical, Question };

// Modal message boxes with one look: the given title, the logo as window icon, the message as
// plain text, the icon of the kind and one button "确定". ask() asks with several buttons.
// A box whose owner is not on screen (none, or the main window before a sign-in) closes a splash
// screen still up and comes up centred on the window the user sees, or on the screen.
//
// MsgBox is the face over the program's one queue of boxes (BoxQueue). No call waits for the user:
// a box opens (application-modal) and the call returns; what follows a question's answer runs from
// its answer function, called when the box is answered. One box at a time, program-wide: a box or
// question that comes while another is up, or while others wait, joins the end of one first-in
// first-out list and comes up when the one before it has been answered. when_on_screen() runs a
// step in the boxes' order once a window is on screen (the main window's start checks). Nor does a
// box come up over an open context menu or a combo's list: it waits until that has closed. Which
// window a box goes over, and whether it comes now, waits for its window or is told in place
// instead, is decided by the one rule of BoxPlace.
//
// A box goes with its owner: one whose owner is destroyed while it is up is gone from the screen
// unanswered. So a box that tells what became of something a window did, shown as that window
// closes, is given the window beneath it (the page or the main window) as its owner.
//
// Test seam: while MsgBox::Recorder exists, no box is put on screen; each box is recorded (title,
// text, icon, buttons) in its turn of the same list, and answered (with the answers queued with
// answer(), or its default button) from a queued call, after which the next one's turn comes. The
// recorder sees what the screen sees: a box whose owner is destroyed before its turn ends is
// recorded as lost, not as shown.
class MsgBox
{
public:
    MsgBox() = delete;

    using Answered = BoxQueue::Answered;

    static void simple_message_box(QWidget *parent, const QString &title, const QString &text,
                                   MsgBoxType box_type);
    // "critical", "warning", "question" (exact, letter case included); any other text: information.
    static void simple_message_box(QWidget *parent, const QString &title, const QString &text,
                                   const QString &box_type);
    // No kind: a box without icon.
    static void simple_message_box(QWidget *parent, const QString &title, const QString &text,
                                   std::nullopt_t);

    // Makes these boxes the way the shared routines of `common` report a failure
    // (Utils::set_error_reporter): a critical box with their title and text. Done once at start.
    static void install_error_reporter();

    static void error_box(QWidget *parent, const QString &text);       // "错误:", critical
    static void warning_box(QWidget *parent, const QString &text);     // "警告:", warning
    static void information_box(QWidget *parent, const QString &text); // "提示:", information

    // A box with the given icon and title (for the pages that use their own titles); nobody hears
    // its answer: a question goes through ask().
    static void show_box(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                         QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                         QMessageBox::StandardButton default_button = QMessageBox::NoButton);

    // A box with the given buttons (some relabelled, e.g. "OK"/"Cancel" through the caller's
    // translation context) whose answer goes to `answered`: the button chosen (Escape/close gives
    // the escape button; a box whose owner went while it was up, NoButton). It comes up at once
    // when no other box is up or waiting, else in its turn; the caller never waits. The owner may
    // be gone by its turn: the box then stands alone and `answered` is called all the same.
    static void ask(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button,
                    const QList<QPair<QMessageBox::StandardButton, QString>> &button_texts,
                    Answered answered);
    // ask() with the question icon.
    static void question(QWidget *parent, const QString &title, const QString &text,
                         QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button,
                         Answered answered);
    static void question(QWidget *parent, const QString &title, const QString &text, Answered answered);

    // Runs `step` once `window` is on screen (shown and exposed, so painted), after every box that
    // came before and before every box that comes after: the boxes `step` shows come first, in
    // their order. A window that is hidden or gone by then drops the step; one that takes long to
    // come up (more than a few seconds) has it run all the same.
    static void when_on_screen(QWidget *window, std::function<void()> step);

    // The one rule for the width of every box, applied as it comes up (after the toolkit has sized
    // it for its text): wide enough for its title beside what a window system's title bar puts
    // next to it (the window's icon and its three buttons), so the title is never cut to "…"; the
    // text keeps the room the toolkit gave it. Never wider than its screen.
    static void fit_width(QMessageBox &box);

    // What the seam records of each box.
    using Shown = BoxRecord;

    // Records boxes for its lifetime (nesting not supported). A box is recorded when its turn
    // comes (at once when nothing is up or waiting) and is up until it is answered: without hold(),
    // from a queued call, with the next queued answer or else its default button, or its first
    // button; with hold(), when the test calls answer_up(). Its answer function runs then, and the
    // next box's turn comes after it. A box's turn ends after the windows already asked to be
    // deleted by then have gone; a box whose owner is destroyed before its turn ends leaves shown()
    // for lost() (its answer function hears NoButton), as it would leave the screen.
    class Recorder
    {
    public:
        Recorder();
        ~Recorder();
        Recorder(const Recorder &) = delete;
        Recorder &operator=(const Recorder &) = delete;

        const QList<Shown> &shown() const;
        QStringList texts() const;
        QStringList titles() const;
        // The boxes whose owner was destroyed while they were up: never seen by the user.
        const QList<Shown> &lost() const;
        QStringList lost_texts() const;
        int count() const { return shown().size(); }
        void clear();
        // Queues the answer of the next box that asks.
        void answer(QMessageBox::StandardButton button);
        // Called with each box, up, before it is recorded (e.g. to look at it); optional.
        void on_box(std::function<void(QMessageBox &)> inspect);
        // Leaves each recorded box up until answer_up() answers it.
        void hold(bool held);
        // Whether a recorded box is up (not answered yet).
        bool up() const;
        // Answers the recorded box that is up (held) with `button`; false when none is up.
        bool answer_up(QMessageBox::StandardButton button);
    };

    static bool is_recording();
    // Whether a box is up, or a box or a when_on_screen() step waits for its turn.
    static bool waiting();
    // Drops every box still waiting for its turn, unseen and unanswered (the box up stays): what a
    // signed-out user's pages asked to show does not come over the sign-in window.
    static void drop_waiting();
};
