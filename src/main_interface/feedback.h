#pragma once

#include "services/failure.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QVariant>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

// The signed-in user's message to the service's operators, with an optional phone number, sent as
// one request to the service. It holds nothing else of the program: it is not modal, so the main
// window and its pages stay usable while a note is under way. While the request runs, "Submit" is
// disabled and "Sending…" shows, so one press sends once; the dialog may be closed meanwhile, which
// says that the note was sent and that closing does not withdraw it: the request goes on, heard on
// the dialog's parent (the main window), and its outcome is told over that parent when it comes. A
// network failure, an unreadable reply or a refusal is shown, and an open dialog stays with the
// inputs as they were. A 201 reply thanks the user and closes the dialog. A note without a reply by
// the one limit of every change may have been stored: the dialog says so then and closes, offering no
// resend; the request is still heard until a change's total limit, and an answer that comes within
// it (stored or refused) is told over the parent as it comes. Until then the note is pending
// (PendingChanges, one note of a user at a time): no 意见反馈 dialog offers Submit, which
// is disabled, greyed and says why in its tip (change_offer). A box told as the dialog closes goes
// over the parent, since the dialog is deleted as it closes and its boxes would go with it.
class FeedbackDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FeedbackDialog(QWidget *parent = nullptr);

    // The compact JSON body: app_name, content, mobile, platform, user_id, version (in that order).
    static QByteArray feedback_body(qlonglong user_id, const QString &mobile, const QString &app_platform,
                                    const QString &version, const QString &app_name, const QString &content);
    // The user id as a whole number: a number, or a text of digits; empty for anything else.
    static std::optional<qlonglong> user_id_number(const QVariant &user_id);

    QLineEdit *edit_mobile = nullptr;
    QTextEdit *edit_content = nullptr;
    QPushButton *btn_ok = nullptr;
    QPushButton *btn_cancel = nullptr;
    QLabel *label_sending = nullptr; // "Sending…", shown while a note is under way

public slots:
    void on_btn_ok_clicked();
    void on_btn_cancel_clicked();
    // Escape, Cancel and the window's close button: while a note is under way the dialog closes
    // saying that the note was sent.
    void reject() override;

private:
    // Submit enabled and "Sending…" hidden only while no note is under way.
    void set_sending(bool sending);
    // Where a note's outcome is told that leaves the dialog open (a failure): this dialog while it
    // is open, else its parent.
    QWidget *box_parent();
    void handle_add_feedback_unknown(services::UnknownCause cause);
    bool sending_ = false;
    bool closed_while_sending_ = false;
    void request_add_feedback(const QVariant &user_id, const QString &mobile, const QString &app_platform,
                              const QString &version, const QString &app_name, const QString &content);
    // Sent when `failure` is nothing.
    void handle_add_feedback_response(const std::optional<services::Failure> &failure);
};
