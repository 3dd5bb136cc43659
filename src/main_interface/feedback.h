#pragma once

#include "services/failure.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QVariant>

#include <optional>

class QLineEdit;
class QPushButton;
class QTextEdit;

// The signed-in user's message to the service's operators, with an optional phone number, sent as
// one request to the service. While the request runs, "Submit" and "Cancel" are disabled and the
// dialog cannot be closed, so one press sends once and a note under way is not abandoned; a
// network failure, an unreadable reply or a refusal is shown, and the dialog stays open with the
// inputs as they were. A 201 reply thanks the user and closes the dialog. A note without a reply
// before the time-out may have been stored: the dialog says so and closes, offering no resend.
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

public slots:
    void on_btn_ok_clicked();
    void on_btn_cancel_clicked();
    // Escape and the window's close button: ignored while a note is under way.
    void reject() override;

private:
    // Submit and Cancel enabled, and the dialog closable, only while no note is under way.
    void set_sending(bool sending);
    void handle_add_feedback_unknown(services::UnknownCause cause);
    bool sending_ = false;
    void request_add_feedback(const QVariant &user_id, const QString &mobile, const QString &app_platform,
                              const QString &version, const QString &app_name, const QString &content);
    // Sent when `failure` is nothing.
    void handle_add_feedback_response(const std::optional<services::Failure> &failure);
};
