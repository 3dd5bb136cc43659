#include "signup_widget.h"

#include "login_by_sms_widget.h"
#include "login_widget.h"
#include "reg_widget.h"

SignupWidget::SignupWidget(QWidget *start_window, SignInTarget *main_window)
    : QStackedWidget(nullptr), start_window(start_window), main_window(main_window)
{
    addWidget(new LoginWidget(start_window, main_window));
    addWidget(new LoginBySmsWidget(start_window, main_window));
    addWidget(new RegWidget());
}
