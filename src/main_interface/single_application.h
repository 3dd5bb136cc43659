#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>

#include <functional>

class QLocalServer;

// The application object, which also keeps the program to one running instance per executable
// file name. Constructing it probes for a running instance over a local socket named after the
// executable's file name; a first instance listens on that name and brings its main window to the
// front whenever a later start connects. Nothing is sent over the connection.
class SingleApplication : public QApplication
{
    Q_OBJECT

public:
    SingleApplication(int &argc, char **argv);
    ~SingleApplication() override;

    // The window a later start brings forward; until it is set, connections change nothing.
    // `bring_forward`, when given, replaces the default raise/activate/restore/show of the window
    // (the main window uses it to bring the start window forward while nobody is signed in).
    void set_main_window(QWidget *window, std::function<void()> bring_forward = {});

    // True when another instance answered the probe (this start must stop).
    bool is_running() const { return is_running_; }
    const QString &server_name() const { return server_name_; }
    QLocalServer *local_server() const { return local_server_; }

    // How long the probe waits for a running instance.
    static constexpr int PROBE_TIMEOUT_MS = 500;

private:
    void init_local_connection();
    void on_new_connection();

    QPointer<QWidget> main_window_;
    std::function<void()> bring_forward_;
    QLocalServer *local_server_ = nullptr;
    bool is_running_ = false;
    QString server_name_;
};
