#pragma once

#include "services/account.h"

#include <QString>

// What the sign-in pages of the start window need of the main window. The main window
// implements it; the start window and its pages only ever see this interface, so the
// dependency runs one way (main window -> user accounts).
class SignInTarget
{
public:
    virtual ~SignInTarget() = default;

    // Stores the sign-in answer and fills the login state from it: `access_token`, `token_type`,
    // `user_id`, `username`; a missing member gives an empty value.
    virtual void set_userinfo(const services::UserInfo &user_info) = 0;
    // Stores the data context ("remote" after a sign-in) and applies the theme.
    virtual void set_data_context(const QString &data_context) = 0;
    // Requests the signed-in user's followed funds and brings the local list in line.
    virtual void update_my_followed_funds() = 0;
    // Opens, or brings forward, the market overview tab.
    virtual void show_market_index_widget() = 0;
    // Called after an SMS sign-in; does nothing in the main window.
    virtual void refresh() = 0;
    // Shows the main window (its show event starts the version check), raises and activates it.
    virtual void show_main_window() = 0;
};
