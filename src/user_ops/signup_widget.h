#pragma once

#include <QStackedWidget>

class SignInTarget;

// The page stack of the start window: 0 password sign-in, 1 SMS-code sign-in, 2 registration.
// The pages switch it themselves by these indices.
class SignupWidget : public QStackedWidget
{
    Q_OBJECT

public:
    enum Page { PasswordLoginPage = 0, SmsLoginPage = 1, RegistrationPage = 2 };

    SignupWidget(QWidget *start_window, SignInTarget *main_window);

private:
    QWidget *start_window;
    SignInTarget *main_window;
};
