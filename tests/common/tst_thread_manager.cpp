#include "common/thread_manager.h"
#include "event_turns.h"

#include <QMutex>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <atomic>

// A worker that records when it runs and checks nobody else runs at the same time.
class ProbeThread : public QThread
{
public:
    ProbeThread(const QString &name, QStringList *log, QMutex *mutex, std::atomic_int *running, bool *overlap,
                int work_ms = 20)
        : name_(name), log_(log), mutex_(mutex), running_(running), overlap_(overlap), work_ms_(work_ms)
    {
    }

protected:
    void run() override
    {
        if (running_->fetch_add(1) != 0)
            *overlap_ = true;
        {
            QMutexLocker locker(mutex_);
            *log_ << name_ + ":start";
        }
        msleep(work_ms_);
        {
            QMutexLocker locker(mutex_);
            *log_ << name_ + ":end";
        }
        running_->fetch_sub(1);
        // A failing worker simply returns; the next one still starts.
    }

private:
    QString name_;
    QStringList *log_;
    QMutex *mutex_;
    std::atomic_int *running_;
    bool *overlap_;
    int work_ms_;
};

class TestThreadManager : public QObject
{
    Q_OBJECT

private slots:
    void runs_strictly_in_order_one_at_a_time()
    {
        QStringList log;
        QMutex mutex;
        std::atomic_int running{0};
        bool overlap = false;
        ProbeThread a("A", &log, &mutex, &running, &overlap), b("B", &log, &mutex, &running, &overlap),
            c("C", &log, &mutex, &running, &overlap);
        SequentialThreadManager manager;
        QVERIFY(manager.parent() == nullptr);
        manager.add_threads(&a, &b, &c);
        QCOMPARE(manager.threads().size(), 3);
        QSignalSpy last_done(&c, &QThread::finished);

        manager.start();
        manager.start(); // a second start while A runs changes nothing
        QVERIFY(last_done.wait(5000));
        QCOMPARE(log, (QStringList{"A:start", "A:end", "B:start", "B:end", "C:start", "C:end"}));
        QVERIFY(!overlap);
        // Proves that nothing runs after C: what C's end queued has run, and no thread runs.
        QVERIFY(queued_work_done());
        for (QThread *thread : manager.threads())
            QVERIFY(!thread->isRunning());
        QCOMPARE(log.size(), 6);
    }

    void later_add_extends_chain_once()
    {
        QStringList log;
        QMutex mutex;
        std::atomic_int running{0};
        bool overlap = false;
        ProbeThread a("A", &log, &mutex, &running, &overlap, 5), b("B", &log, &mutex, &running, &overlap, 5),
            c("C", &log, &mutex, &running, &overlap, 5);
        SequentialThreadManager manager;
        manager.add_threads(&a, &b);
        manager.add_threads(&c);
        QSignalSpy b_started(&b, &QThread::started);
        QSignalSpy last_done(&c, &QThread::finished);
        manager.start();
        QVERIFY(last_done.wait(5000));
        // Proves that B is not started a second time: what C's end queued has run, B does not run.
        QVERIFY(queued_work_done());
        QVERIFY(!b.isRunning());
        QCOMPARE(b_started.count(), 1);
        QCOMPARE(log, (QStringList{"A:start", "A:end", "B:start", "B:end", "C:start", "C:end"}));
    }

    void empty_and_unstarted()
    {
        SequentialThreadManager empty;
        empty.start();
        empty.wait_all();

        QStringList log;
        QMutex mutex;
        std::atomic_int running{0};
        bool overlap = false;
        ProbeThread a("A", &log, &mutex, &running, &overlap, 5);
        SequentialThreadManager manager;
        manager.add_threads(&a);
        manager.wait_all(); // not started: returns at once
        QVERIFY(log.isEmpty());
        manager.start();
        manager.wait_all();
        QCOMPARE(log, (QStringList{"A:start", "A:end"}));
    }
};

QTEST_GUILESS_MAIN(TestThreadManager)
#include "tst_thread_manager.moc"
