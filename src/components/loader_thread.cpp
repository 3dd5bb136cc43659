/*
 * Makes the thread and the object living on it together on first demand, and takes both down
 * together in stop().
 */
#include "loader_thread.h"

#include <QObject>
#include <QThread>

#include <utility>

LoaderThread::LoaderThread(QObject *owner, QString name) : owner_(owner), name_(std::move(name)) {}

LoaderThread::~LoaderThread()
{
    stop();
}

QObject *LoaderThread::context()
{
    if (!thread_) {
        thread_ = new QThread(owner_);
        thread_->setObjectName(name_);
        // No parent: an object with one cannot be moved to another thread.
        context_ = new QObject();
        context_->moveToThread(thread_);
        thread_->start();
    }
    return context_;
}

void LoaderThread::stop()
{
    if (!thread_)
        return;
    // A request still on its way goes with the thread's network manager.
    thread_->quit();
    thread_->wait();
    // Deleted only after wait(), when none of its handlers can still run.
    delete context_;
    context_ = nullptr;
    delete thread_;
    thread_ = nullptr;
}
