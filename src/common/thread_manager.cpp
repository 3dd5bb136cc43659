#include "thread_manager.h"

SequentialThreadManager::SequentialThreadManager() : QObject(nullptr) {}

void SequentialThreadManager::add_threads(std::initializer_list<QThread *> threads)
{
    const qsizetype first_new = threads_.size();
    for (QThread *thread : threads) {
        if (thread)
            threads_.append(thread);
    }
    // Chain each new thread to the one before it; earlier pairs are already chained.
    for (qsizetype i = qMax<qsizetype>(first_new, 1); i < threads_.size(); ++i) {
        QThread *previous = threads_.at(i - 1);
        QThread *next = threads_.at(i);
        // `next` lives on the user-interface thread, so this runs there, queued after the
        // previous thread's work has returned.
        connect(previous, &QThread::finished, next, [next]() { next->start(); });
    }
}

void SequentialThreadManager::start()
{
    if (!threads_.isEmpty())
        threads_.first()->start();
}

void SequentialThreadManager::wait_all()
{
    for (QThread *thread : std::as_const(threads_))
        thread->wait();
}
