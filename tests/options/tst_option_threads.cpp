// A worker thread's batch and user-interface reads on the same database.

#include "stdout_capture.h"
#include "test_database.h"

#include <QSemaphore>
#include <QSqlDatabase>
#include <QTest>
#include <QThread>

#include <atomic>

// Each test opens its own database on the main thread and lets a worker write to it through the
// same OptionConfig functions.
class TestOptionThreads : public QObject
{
    Q_OBJECT

private slots:
    void reads_see_a_batch_whole_or_not_at_all();
    void worker_uses_its_own_connection();
};

void TestOptionThreads::reads_see_a_batch_whole_or_not_at_all()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    // A large batch gives the reading loop time to overlap with the write.
    constexpr int rows = 4000;
    OptionConfig::DataList data;
    for (int i = 0; i < rows; ++i)
        data.append({QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), "PY", "名称", "混合型", "pinyin"});

    for (const bool fails : {false, true}) {
        // Both passes share one database, so the rows of the first must go.
        QVERIFY(db.exec("DELETE FROM fund_archive"));
        OptionConfig::DataList batch = data;
        if (fails)
            batch.append({"BROKEN"}); // too short: the whole batch is rolled back
        QSemaphore started;
        // Starts as the opposite of what is expected, so a result the worker never stored fails
        // the check.
        std::atomic<bool> result{!fails};
        QThread *worker = QThread::create([&] {
            // Lets the reads begin just before the batch does.
            started.release();
            result = OptionConfig::batch_insert_fund_archive(batch);
            OptionConfig::release_thread_connection();
        });
        StdoutCapture out;
        worker->start();
        started.acquire();
        QList<qsizetype> seen;
        while (!worker->isFinished())
            seen << OptionConfig::query_fund_archive_list().size();
        QVERIFY(worker->wait(10000));
        delete worker;
        // Read after the worker has ended, so there is at least one count and the last is final.
        seen << OptionConfig::query_fund_archive_list().size();
        out.text();

        QCOMPARE(bool(result), !fails);
        const qsizetype final_count = fails ? 0 : rows;
        QCOMPARE(seen.last(), final_count);
        // Any count between 0 and 4000 would mean a half-written batch was visible.
        for (const qsizetype count : seen)
            QVERIFY2(count == 0 || count == rows, qPrintable(QString::number(count)));
    }
}

void TestOptionThreads::worker_uses_its_own_connection()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    const QString ui_connection = OptionConfig::get_db().connectionName();
    QString worker_connection;
    bool worker_wrote = false;
    QThread *worker = QThread::create([&] {
        worker_connection = OptionConfig::get_db().connectionName();
        worker_wrote = OptionConfig::batch_insert_fund_rating_all(
            {{"000001", "甲", "", "", "", "", "", "", "5", "", "", "", ""}});
        // Qt allows a connection to be used only in its own thread, so the worker must release it
        // itself before ending.
        OptionConfig::release_thread_connection();
    });
    worker->start();
    QVERIFY(worker->wait(10000));
    delete worker;
    QVERIFY(worker_wrote);
    QVERIFY(worker_connection != ui_connection);
    QVERIFY(!QSqlDatabase::connectionNames().contains(worker_connection));
    // The row written through the worker's connection is visible from this thread's connection.
    QCOMPARE(OptionConfig::query_fund_rating_by_fund_code("000001").size(), 1);
}

QTEST_GUILESS_MAIN(TestOptionThreads)
#include "tst_option_threads.moc"
