/*
 * Builds the sign-up pages and passes registration's suggested name on to the password page.
 */
#include "signup_widget.h"

#include "login_by_sms_widget.h"
#include "login_widget.h"
#include "reg_widget.h"

SignupWidget::SignupWidget(QWidget *start_window, SignInTarget *main_window)
    : QStackedWidget(nullptr), start_window(start_window), main_window(main_window)
{
    // The order of the addWidget calls gives the pages their indices, so it must match the Page
    // enum.
    auto *login = new LoginWidget(start_window, main_window);
    addWidget(login);
    addWidget(new LoginBySmsWidget(start_window, main_window));
    auto *registration = new RegWidget();
    addWidget(registration);
    connect(registration, &RegWidget::sign_in_suggested, login, &LoginWidget::suggest_username);
}
