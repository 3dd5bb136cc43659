#pragma once

#include <QWidget>

#include <memory>

class QLineEdit;
namespace services {
struct Failure;
struct UserInfo;
enum class UnknownCause;
} // namespace services
class QPushButton;
class QTimer;
class PageCalls;
class QVBoxLayout;
class SignInTarget;

// SMS-code sign-in: page 1 of the sign-up stack. Asks the service for a code (then locks its code
// button for 60 seconds, and until the request's answer; a request without a whole answer is told as
// of unknown outcome and locks it for another 60 seconds), signs in with the code, and after a success stores
// the mobile number as the preview user, closes the start window and shows the main window.
class LoginBySmsWidget : public QWidget
{
    Q_OBJECT

public:
    LoginBySmsWidget(QWidget *start_window, SignInTarget *main_window);
    ~LoginBySmsWidget() override;

    static constexpr int COUNTDOWN_SECONDS = 60;

    int remainder_seconds_left() const { return remainder_seconds; }
    bool is_login_pending() const { return login_pending_; }
    bool is_code_pending() const { return code_pending_; }
    // The one-second timer that drives the countdown of the code button.
    QTimer *countdown_timer() const { return timer.get(); }

protected:
    // Return and Enter start the sign-in, as a click on "Login" does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void init_ui();
    void load_style();
    void load_preview_user();
    void save_username();

    void on_login_by_password_button_click();
    void on_reg_button_click();
    void on_login_button_click();
    void on_get_code_button_click();
    void request_get_sms_code(const QString &mobile_num);
    void request_login_by_sms(const QString &mobile, const QString &sms_code);
    void handle_send_sms_response(const services::Failure &failure);
    // A code request that got no whole answer: a message may have been sent.
    void handle_send_sms_unknown(services::UnknownCause cause);
    // The code request has its answer: the button comes back once the countdown has ended.
    void end_code_request();
    // The answer of a sign-in and the failure of one.
    void handle_login_response(const services::UserInfo &user_info);
    void handle_login_failure(const services::Failure &failure);
    // Gives the button back after a reply.
    void end_login_request();
    void count_next_send_sms_time();
    void switch_page(int index);

    QWidget *start_window;
    SignInTarget *main_window;
    std::unique_ptr<QTimer> timer;
    int remainder_seconds = COUNTDOWN_SECONDS;
    QLineEdit *edit_username = nullptr;
    QLineEdit *edit_password = nullptr;
    QPushButton *btn_login = nullptr;
    QPushButton *btn_get_code = nullptr;
    QVBoxLayout *layout = nullptr;
    PageCalls *calls_ = nullptr; // dropped, with the pending requests, when the start window closes
    bool login_pending_ = false;
    bool code_pending_ = false; // a code request is on its way
};
