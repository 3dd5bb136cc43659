#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
namespace net {
struct ReplyResult;
}
class QPushButton;
class QVBoxLayout;
class SignInTarget;

// Password sign-in form: page 0 of the sign-up stack. Posts the mobile number and password to
// /user/login; on success remembers the login, closes the start window and hands the result to
// the main window, which it then shows on the market overview tab.
class LoginWidget : public QWidget
{
    Q_OBJECT

public:
    LoginWidget(QWidget *start_window, SignInTarget *main_window);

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
    void handle_login_response(const net::ReplyResult &result);

    QWidget *start_window;
    SignInTarget *main_window;
    QLineEdit *edit_username = nullptr;
    QLineEdit *edit_password = nullptr;
    QPushButton *btn_login = nullptr;
    QCheckBox *checkbox_remember_pwd = nullptr;
    QVBoxLayout *layout = nullptr;
    bool login_pending_ = false;
    bool focus_given_ = false;
};
