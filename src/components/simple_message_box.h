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
    // answers with its default button, or its first button.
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

private:
    static QMessageBox::StandardButton run(QMessageBox &box);
    static void prepare(QMessageBox &box, const QString &title, const QString &text);
};
