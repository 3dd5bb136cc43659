#pragma once

#include "user_ops/sign_in_target.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

// Records what the sign-in pages ask of the main window, in order. Each entry notes whether the
// start window was still visible at that moment ("set_userinfo[start hidden]").
class FakeSignInTarget : public SignInTarget
{
public:
    void set_userinfo(const services::UserInfo &info) override
    {
        user_info = info;
        record(QStringLiteral("set_userinfo"));
    }
    void set_data_context(const QString &context) override
    {
        data_context = context;
        record(QStringLiteral("set_data_context"));
    }
    void update_my_followed_funds() override { record(QStringLiteral("update_my_followed_funds")); }
    void show_market_index_widget() override { record(QStringLiteral("show_market_index_widget")); }
    void refresh() override { record(QStringLiteral("refresh")); }
    void show_main_window() override { record(QStringLiteral("show_main_window")); }

    QPointer<QWidget> start_window;
    QStringList calls;
    services::UserInfo user_info;
    QString data_context;

private:
    void record(const QString &name)
    {
        const bool start_visible = start_window && start_window->isVisible();
        calls << name + (start_visible ? QStringLiteral("[start visible]") : QString());
    }
};
