#pragma once

#include <QString>

class QObject;
class QThread;

// A thread of a page's own on which the page sends some of its requests and reads their replies
// (large ones, so that reading them does not hold the window). It is made on first use. Its owner
// stops it first thing in its destructor: the requests still open are cut off and the thread's
// network managers go with it before anything of the owner goes, so nothing the thread posts can
// reach a page that is gone.
class LoaderThread
{
public:
    // The thread is a child of `owner` and is named `name`.
    LoaderThread(QObject *owner, QString name);
    ~LoaderThread();
    LoaderThread(const LoaderThread &) = delete;
    LoaderThread &operator=(const LoaderThread &) = delete;

    // The object living on the thread, the context of the requests sent there (made with the thread
    // on first use).
    QObject *context();
    // The context, or null while the thread has not been made.
    QObject *existing() const { return context_; }
    // Ends the thread and waits for it (it can be made again by context()).
    void stop();

private:
    QObject *owner_;
    QString name_;
    QThread *thread_ = nullptr;
    QObject *context_ = nullptr;
};
