#pragma once

// A main window in a temporary home, with a stand-in start window, recorded message boxes and a
// counted (not performed) end of the program.

#include "main_interface/main_window.h"

#include "components/msg_box.h"
#include "local_service_fixture.h"
#include "services/account.h"
#include "temp_home.h"

#include <QWidget>

#include <memory>

class MainWindowHarness
{
public:
    MainWindowHarness()
    {
        MainWindow::set_start_window_factory([this](MainWindow *) {
            ++start_windows;
            auto *start = new QWidget();
            start->setObjectName(QStringLiteral("start_window"));
            start->show();
            return start;
        });
        MainWindow::set_quit_handler([this]() { ++quits; });
        window = std::make_unique<MainWindow>();
    }
    ~MainWindowHarness()
    {
        window.reset();
        MainWindow::set_start_window_factory({});
        MainWindow::set_quit_handler({});
    }

    // Signs `user` of the stand-in in, as a password sign-in does.
    void sign_in(const LocalServiceFixture::User &user)
    {
        window->set_userinfo(services::UserInfo::from_fields({{"access_token", user.token},
                                                              {"token_type", "bearer"},
                                                              {"user_id", user.id},
                                                              {"username", user.username}}));
    }

    TempHome home;
    MsgBox::Recorder boxes;
    int start_windows = 0;
    int quits = 0; // times the program was told to end
    std::unique_ptr<MainWindow> window;
};
