#pragma once

// A main window in a temporary home, with a stand-in start window and recorded message boxes.

#include "main_interface/main_window.h"

#include "components/simple_message_box.h"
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
        window = std::make_unique<MainWindow>();
    }
    ~MainWindowHarness()
    {
        window.reset();
        MainWindow::set_start_window_factory({});
    }

    TempHome home;
    MsgBox::Recorder boxes;
    int start_windows = 0;
    std::unique_ptr<MainWindow> window;
};
