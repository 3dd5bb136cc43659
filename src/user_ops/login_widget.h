#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
namespace services {
struct Failure;
struct UserInfo;
} // namespace services
class QPushButton;
class QVBoxLayout;
class PageCalls;
class SignInTarget;

// Password sign-in form: page 0 of the sign-up stack. Sends the mobile number and password to the
// service's sign-in; on success remembers the login, closes the start window and hands the result to
// the main window, which it then shows on the market overview tab.
class LoginWidget : public QWidget
{
    Q_OBJECT

public:
    LoginWidget(QWidget *start_window, SignInTarget *main_window);

    // Fills in a mobile number to sign in with (the one just registered): the password field is
    // emptied, as a remembered password belongs to the number it replaces.
    void suggest_username(const QString &username);

    // Whether a sign-in request is on its way.
    bool is_login_pending() const { return login_pending_; }

protected:
    // Return and Enter start the sign-in, as a click on "Login" does.
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void init_ui();
    void load_style();
    void load_preview_user();
    void save_username();

    void on_login_button_click();
    void on_reg_button_click();
    void request_login_by_password(const QString &username, const QString &password);
    // The answer of a sign-in (it carries an access token) and the failure of one.
    void handle_login_response(const services::UserInfo &user_info);
    void handle_login_failure(const services::Failure &failure);
    // Gives the button back after a reply.
    void end_login_request();

    QWidget *start_window;
    SignInTarget *main_window;
    QLineEdit *edit_username = nullptr;
    QLineEdit *edit_password = nullptr;
    QPushButton *btn_login = nullptr;
    QCheckBox *checkbox_remember_pwd = nullptr;
    QVBoxLayout *layout = nullptr;
    PageCalls *calls_ = nullptr; // dropped, with the pending sign-in, when the start window closes
    bool login_pending_ = false;
    bool focus_given_ = false;
};
