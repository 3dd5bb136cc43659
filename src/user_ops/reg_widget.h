#pragma once

#include <QWidget>

class QLineEdit;
#include "services/failure.h"

#include <optional>
class QPushButton;
class QVBoxLayout;
class PageCalls;

// Registration: page 2 of the sign-up stack. Sends the mobile number and password to
// /user/register and, once the service has created the account or the outcome is unknown, leads
// back to the password sign-in page with that number. Stores nothing locally.
class RegWidget : public QWidget
{
    Q_OBJECT

public:
    RegWidget();

signals:
    // The registration of `username` ended in a way that leads to the sign-in: done, or of unknown
    // outcome. The sign-in page takes the number.
    void sign_in_suggested(const QString &username);

private:
    void init_ui();
    void load_style();

    void on_reg_button_click();
    void on_login_button_click();
    void request_registry(const QString &username, const QString &password);
    // Done when `failure` is nothing.
    void handle_registry_response(const std::optional<services::Failure> &failure);
    // No reply by the one limit of every change: the account may exist. The registration stays
    // pending (its button not offered) until its late answer, which is told when it comes, or the
    // transfer's limit.
    void handle_registry_unknown(services::UnknownCause cause);
    // The registration is no longer pending: its button is offered again.
    void registration_ended();
    void restore_reg_button();
    void switch_page(int index);
    // Hands the number being registered to the sign-in page and shows that page.
    void lead_to_sign_in();

    QLineEdit *edit_username = nullptr;
    QLineEdit *edit_password = nullptr;
    QLineEdit *edit_password_another = nullptr;
    QPushButton *btn_reg = nullptr;
    QVBoxLayout *layout = nullptr;
    QString registering_;        // the number of the registration sent last
    bool told_unknown_ = false;  // its outcome was told unknown: a late answer is told as it comes
    PageCalls *calls_ = nullptr; // dropped, with the pending registration, when the start window closes
};
