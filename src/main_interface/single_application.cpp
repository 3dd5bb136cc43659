#include "single_application.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

#include <utility>

SingleApplication::SingleApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    server_name_ = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    init_local_connection();
}

SingleApplication::~SingleApplication()
{
    delete local_server_;
}

void SingleApplication::set_main_window(QWidget *window, std::function<void()> bring_forward)
{
    main_window_ = window;
    bring_forward_ = std::move(bring_forward);
}

void SingleApplication::init_local_connection()
{
    {
        QLocalSocket socket;
        socket.connectToServer(server_name_);
        if (socket.waitForConnected(PROBE_TIMEOUT_MS)) {
            is_running_ = true;
            return;
        }
    }

    is_running_ = false;
    local_server_ = new QLocalServer();
    // Only the same user may connect to the guard.
    local_server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(local_server_, &QLocalServer::newConnection, this, &SingleApplication::on_new_connection);
    if (!local_server_->listen(server_name_)) {
        if (local_server_->serverError() == QAbstractSocket::AddressInUseError) {
            // A name left behind by an instance that ended without cleaning up.
            QLocalServer::removeServer(server_name_);
            local_server_->listen(server_name_);
        }
    }
}

void SingleApplication::on_new_connection()
{
    // Take and close the pending connections so they do not pile up; their arrival is the message.
    while (QLocalSocket *socket = local_server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        socket->disconnectFromServer();
    }
    if (!main_window_)
        return;
    if (bring_forward_) {
        bring_forward_();
        return;
    }
    main_window_->raise();
    main_window_->activateWindow();
    main_window_->setWindowState((main_window_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    main_window_->show();
}
