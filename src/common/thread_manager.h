#pragma once

#include <QList>
#include <QObject>
#include <QThread>
#include <initializer_list>

// Runs worker threads strictly one after another: each starts when the one before it has
// finished, whatever its outcome. The manager keeps the threads but never deletes them; its
// owner must not release it while a thread still runs. It reports nothing itself: listen to
// the last thread to learn when all are done.
class SequentialThreadManager : public QObject
{
    Q_OBJECT
public:
    SequentialThreadManager();

    // Appends the threads in argument order and chains each to the next. A later call chains
    // its first thread to the previous last one (without chaining earlier pairs twice).
    void add_threads(std::initializer_list<QThread *> threads);
    template <class... T> void add_threads(T *...threads)
    {
        add_threads({static_cast<QThread *>(threads)...});
    }

    // Starts the first thread (no effect on an empty queue or on a thread already running).
    void start();
    // Blocks until every thread of the queue has ended (a thread never started counts as ended).
    void wait_all();

    const QList<QThread *> &threads() const { return threads_; }

private:
    QList<QThread *> threads_;
};
