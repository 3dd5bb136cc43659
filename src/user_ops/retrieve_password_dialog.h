#pragma once

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include "components/frameless_window.h"
#else
#include "components/mica_window.h"
#endif
#include "services/change_sender.h"

#include <QPointer>

#include <memory>

class QLineEdit;
class QPushButton;
class QTimer;

// The password reset window: the user asks for an SMS code for the mobile number and sets a new
// password with it. Both service calls block (with a time-out) until their reply is complete.
// Opened without a parent, application-modal; it deletes itself when closed. The boxes that tell
// what became of a change as the window closes belong to the window beneath it (`beneath`, else the
// window active when it was made), never to the closing window itself.
#ifdef Q_OS_LINUX
class RetrievePasswordDialog : public FramelessWindow
#else
class RetrievePasswordDialog : public MicaWindow
#endif
{
    Q_OBJECT

public:
    explicit RetrievePasswordDialog(QWidget *beneath = nullptr);
    ~RetrievePasswordDialog() override;

    static constexpr int COUNTDOWN_SECONDS = 60;
    // How long each of the two calls may take: the one limit of every change (the reset's answer
    // is then told unknown); blocking calls are not heard beyond it.
    static constexpr int REQUEST_TIMEOUT_MS = services::ChangeSender::UNKNOWN_AFTER_MS;

    int remainder_seconds_left() const { return remainder_seconds; }
    // The one-second timer that drives the countdown of the code button.
    QTimer *countdown_timer() const { return timer.get(); }
    // Time-out of the two calls (the one limit, services::ChangeSender::unknown_after_ms(), unless
    // set; tests shorten it).
    void set_request_timeout(int milliseconds) { request_timeout_ms_ = milliseconds; }
    int request_timeout_ms() const
    {
        return request_timeout_ms_ > 0 ? request_timeout_ms_ : services::ChangeSender::unknown_after_ms();
    }

private:
    void init_ui();
    void on_btn_get_verify_code_clicked();
    void count_next_send_sms_time();
    void on_btn_modify_clicked();

    std::unique_ptr<QTimer> timer;
    int remainder_seconds = COUNTDOWN_SECONDS;
    QLineEdit *edit_username = nullptr;
    QLineEdit *edit_verify_code = nullptr;
    QPushButton *btn_get_verify_code = nullptr;
    QLineEdit *edit_new_password = nullptr;
    QLineEdit *edit_new_password_confirm = nullptr;
    int request_timeout_ms_ = 0; // 0: the one limit
    QPointer<QWidget> beneath_;  // owns the boxes told as the window closes
};
