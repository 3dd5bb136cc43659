#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

// The kinds of message a box can show.
enum class MsgBoxType { Information, Warning, Critical, Question };

// Modal message boxes with one look: the given title, the logo as window icon, the message as
// plain text, the icon of the kind and one button "确定". question() asks with several buttons.
// A box whose owner is not on screen (none, or the main window before a sign-in) closes a splash
// screen still up and comes up centred on the window the user sees, or on the screen.
//
// One box at a time, program-wide: a box that comes while another is up (a reply's box during a
// question, whose event loop runs on) waits until that one is answered, then comes up in its turn,
// in the order they came. A box of one button waits without holding its caller (the call returns
// at once); a question holds its caller until it has been answered. ask() queues a question whose
// answer goes to a function, so its caller never waits. when_on_screen() runs a step that asks in
// the boxes' order once a window is on screen (the main window's start checks).
//
// Test seam: while MsgBox::Recorder exists, no box is run modally; every box is recorded
// (title, text, icon, buttons) and questions take the answers queued with answer().
class MsgBox
{
public:
    MsgBox() = delete;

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

    // A box with the given icon and buttons (for the pages that ask or use their own titles).
    // Returns the button chosen (Escape/close gives the escape button, else NoButton).
    static QMessageBox::StandardButton
    show_box(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
             QMessageBox::StandardButtons buttons = QMessageBox::Ok,
             QMessageBox::StandardButton default_button = QMessageBox::NoButton);
    // The same with some standard buttons relabelled (e.g. "OK"/"Cancel" through the caller's
    // translation context).
    static QMessageBox::StandardButton
    show_box(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
             QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button,
             const QList<QPair<QMessageBox::StandardButton, QString>> &button_texts);
    static QMessageBox::StandardButton
    question(QWidget *parent, const QString &title, const QString &text,
             QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
             QMessageBox::StandardButton default_button = QMessageBox::NoButton);

    // show_box() whose answer goes to `answered`: at once when no other box is up or waiting, else
    // once the boxes before it have been answered. The caller never waits.
    static void ask(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button,
                    const QList<QPair<QMessageBox::StandardButton, QString>> &button_texts,
                    std::function<void(QMessageBox::StandardButton)> answered);

    // Runs `step` once `window` is on screen (shown and exposed, so painted), after every box that
    // came before and before every box that comes after: the first box `step` shows comes up at
    // once. A window that is hidden or gone by then drops the step; one that takes long to come up
    // (more than a few seconds) has it run all the same.
    static void when_on_screen(QWidget *window, std::function<void()> step);

    // What the seam records of each box.
    struct Shown
    {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList button_texts;
        bool has_window_icon = false;
        QWidget *parent = nullptr;
        QMessageBox::StandardButton answer = QMessageBox::NoButton;
    };

    // Records boxes for its lifetime (nesting not supported). Without a queued answer a box
    // answers with its default button, or its first button. A recorded box is up while on_box's
    // function runs: a box of one button or an ask() that comes meanwhile is recorded in its turn
    // after it; a question that holds its caller cannot wait for it and is recorded at once.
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
        int count() const { return shown().size(); }
        void clear();
        // Queues the answer of the next box that asks.
        void answer(QMessageBox::StandardButton button);
        // Called with each box before it is recorded (e.g. to look at it); optional.
        void on_box(std::function<void(QMessageBox &)> inspect);
    };

    static bool is_recording();
    // Whether a box is up, or a box or a when_on_screen() step waits for its turn.
    static bool waiting();

private:
    // Shows the box when its turn has come (waiting for it first) and returns the answer.
    static QMessageBox::StandardButton run(QMessageBox &box);
    // Whether a box coming now must wait for its turn.
    static bool must_wait();
    static void prepare(QMessageBox &box, const QString &title, const QString &text);
};
