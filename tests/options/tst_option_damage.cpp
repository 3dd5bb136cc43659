// A damaged page met by any read or write of the local database, on any thread: the damage handler
// hears of it once, and once the file has been replaced every connection uses the new one.

#include "damaged_page.h"
#include "stdout_capture.h"
#include "test_database.h"

#include "options/option_sql.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>

namespace {

constexpr int FUND_ROWS = 1500; // some sixty pages of rows

OptionConfig::DataList net_value_rows()
{
    OptionConfig::DataList rows;
    for (int i = 0; i < FUND_ROWS; ++i)
        rows.append({QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("青岚新能源混合A"),
                     1.5, "1.6", 1.4, 1.5, 0.1, 0.35, "开放申购", "开放赎回", 1.5, "2026-05-25",
                     "2026-05-22"});
    return rows;
}

// The archive and rating rows of the same funds, so that the lists' reads join all three.
void store_archive_and_ratings()
{
    OptionConfig::DataList archive;
    OptionConfig::DataList ratings;
    for (int i = 0; i < FUND_ROWS; ++i) {
        const QString code = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        archive.append({code, "QLXNY", "青岚新能源混合A", "混合型-偏股", "QINGLANXINNENGYUAN"});
        ratings.append({code, "青岚新能源混合A", "经理", "公司", 0, "3", "4", "2", "5", "0.15%", "混合型",
                        "2024-01-01", QVariant()});
    }
    QVERIFY(OptionConfig::batch_insert_fund_archive(archive));
    QVERIFY(OptionConfig::batch_insert_fund_rating_all(ratings));
}

// What the damage handler heard: the code, and whether it was told on the user-interface thread.
struct Heard
{
    QMutex mutex;
    QList<int> codes;
    QList<bool> on_ui_thread;
    QStringList texts;

    int count()
    {
        const QMutexLocker guard(&mutex);
        return int(codes.size());
    }
};

// Runs `work` on a thread of its own and waits for it; the thread's connection goes with it.
void on_worker(const std::function<void()> &work)
{
    QThread *thread = QThread::create([&work] {
        work();
        OptionConfig::release_thread_connection();
    });
    thread->start();
    QVERIFY(thread->wait(20000));
    delete thread;
}

} // namespace

class TestOptionDamage : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    Heard heard_;

private slots:
    void init()
    {
        db_ = std::make_unique<TestDatabase>();
        QVERIFY(db_->isValid());
        QVERIFY(OptionConfig::batch_insert_fund_net_value(net_value_rows()));
        store_archive_and_ratings();
        QCOMPARE(OptionConfig::query_fund_net_value_list().size(), FUND_ROWS);
        {
            const QMutexLocker guard(&heard_.mutex);
            heard_.codes.clear();
            heard_.on_ui_thread.clear();
            heard_.texts.clear();
        }
        OptionSql::set_damage_handler([this](int code, const QString &text) {
            const QMutexLocker guard(&heard_.mutex);
            heard_.codes << code;
            heard_.on_ui_thread << (QThread::currentThread() == QCoreApplication::instance()->thread());
            heard_.texts << text;
        });
        // The page goes while no connection holds the file, so no cache hides it.
        OptionSql::connection().close();
        QVERIFY(damaged_page::zero_table_page(db_->path(), QStringLiteral("fund_net_value")) > 0);
        QVERIFY(damaged_page::integrity(db_->path()).contains(QStringLiteral("error code 11")));
    }
    void cleanup()
    {
        OptionSql::set_damage_handler({});
        OptionSql::file_replaced();
        db_.reset();
    }

    void met_by_any_read_or_write_data();
    void met_by_any_read_or_write();
    void met_half_way_through_the_rows_data();
    void met_half_way_through_the_rows();
    void told_once_until_the_file_is_replaced();
    void every_thread_opens_the_new_file();
};

void TestOptionDamage::met_by_any_read_or_write_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("worker");
    QTest::newRow("list read") << "list read" << false;
    QTest::newRow("list read of a worker") << "list read" << true;
    QTest::newRow("list of one fund type") << "by type" << false;
    QTest::newRow("synchronisation's batch of the same funds") << "batch" << false;
    QTest::newRow("synchronisation's batch on its worker") << "batch" << true;
    QTest::newRow("table emptied") << "delete" << false;
}

// Whatever meets the damaged page, on whichever thread, fails as it fails on any other error and
// the handler hears of it once, on that thread, with SQLite's code for a damaged file.
void TestOptionDamage::met_by_any_read_or_write()
{
    QFETCH(QString, operation);
    QFETCH(bool, worker);
    bool failed = false;
    const auto run = [&]() {
        if (operation == QLatin1String("list read")) {
            failed = OptionConfig::query_fund_net_value_list().size() < FUND_ROWS;
        } else if (operation == QLatin1String("by type")) {
            failed = OptionConfig::query_fund_net_value_by_type(QStringLiteral("混合型")).size() < FUND_ROWS;
        } else if (operation == QLatin1String("batch")) {
            StdoutCapture out; // the batch's failure line
            failed = !OptionConfig::batch_insert_fund_net_value(net_value_rows());
            failed = failed && OptionSql::last_batch_failure_code() == 11;
        } else if (operation == QLatin1String("insert")) {
            // The new row goes after the last; its replaced twin sits on the damaged page.
            const OptionConfig::DataList rows = net_value_rows();
            const QVariantList &row = rows.at(FUND_ROWS / 2);
            failed =
                !OptionConfig::insert_fund_net_value(row[0], row[1], row[2], row[3], row[4], row[5], row[6],
                                                     row[7], row[8], row[9], row[10], row[11], row[12]);
        } else {
            failed = !OptionConfig::delete_fund_net_value();
        }
    };
    if (worker)
        on_worker(run);
    else
        run();
    QVERIFY(failed);
    QCOMPARE(heard_.count(), 1);
    QCOMPARE(heard_.codes, QList<int>{11});
    QCOMPARE(heard_.on_ui_thread, QList<bool>{!worker});
    QVERIFY2(heard_.texts.first().contains(QStringLiteral("malformed")), qPrintable(heard_.texts.first()));
    QVERIFY(OptionSql::damage_found());
}

void TestOptionDamage::met_half_way_through_the_rows_data()
{
    QTest::addColumn<bool>("native"); // read through the driver's own SQLite handle
    QTest::addColumn<bool>("worker");
    QTest::newRow("select") << false << false;
    QTest::newRow("select on a worker") << false << true;
    QTest::newRow("native select") << true << false;
    QTest::newRow("native select on a worker") << true << true;
}

// A read in the table's own order delivers the rows of the pages before the damaged one, then
// meets the damage while it steps through the rows, not when it starts: it ends there, and the
// handler hears of it as of damage met at the start.
void TestOptionDamage::met_half_way_through_the_rows()
{
    QFETCH(bool, native);
    QFETCH(bool, worker);
    const QString sql = QStringLiteral("SELECT fund_code FROM fund_net_value NOT INDEXED");
    QStringList codes;
    bool handled = false;
    const auto run = [&]() {
        const auto guard = OptionSql::lock();
        handled = OptionSql::open();
        if (!handled)
            return;
        if (native)
            handled = OptionSql::select_native(
                sql, {}, 1, [&codes](const QVariant *cells) { codes << cells[0].toString(); });
        else
            OptionSql::select(sql, {},
                              [&codes](const QSqlQuery &query) { codes << query.value(0).toString(); });
    };
    if (worker)
        on_worker(run);
    else
        run();
    QVERIFY(handled);
    // The rows up to the damaged page came, in order; none after it.
    QVERIFY2(codes.size() > 10 && codes.size() < FUND_ROWS, qPrintable(QString::number(codes.size())));
    QCOMPARE(codes.first(), QStringLiteral("000000"));
    QCOMPARE(codes.last(), QStringLiteral("%1").arg(codes.size() - 1, 6, 10, QLatin1Char('0')));
    QCOMPARE(heard_.count(), 1);
    QCOMPARE(heard_.codes, QList<int>{11});
    QCOMPARE(heard_.on_ui_thread, QList<bool>{!worker});
    QVERIFY(OptionSql::damage_found());
}

// Reads that keep meeting the same damage are told once; once the file has been replaced, damage
// met in the new file is told again.
void TestOptionDamage::told_once_until_the_file_is_replaced()
{
    for (int i = 0; i < 3; ++i)
        OptionConfig::query_fund_net_value_list();
    on_worker([] { OptionConfig::query_fund_net_value_list(); });
    QCOMPARE(heard_.count(), 1);

    {
        const auto guard = OptionSql::lock();
        OptionSql::connection().close();
        QVERIFY(QFile::remove(db_->path()));
        QVERIFY(QFile::copy(TestDatabase::template_path(), db_->path()));
        QFile::setPermissions(db_->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        OptionSql::file_replaced();
    }
    QVERIFY(!OptionSql::damage_found());
    QVERIFY(OptionConfig::batch_insert_fund_net_value(net_value_rows()));
    store_archive_and_ratings();
    QCOMPARE(OptionConfig::query_fund_net_value_list().size(), FUND_ROWS);
    QCOMPARE(heard_.count(), 1);

    OptionSql::connection().close();
    QVERIFY(damaged_page::zero_table_page(db_->path(), QStringLiteral("fund_net_value")) > 0);
    OptionConfig::query_fund_net_value_list();
    QCOMPARE(heard_.count(), 2);
}

// A thread whose connection is open on the damaged file when it is moved aside reads the new file at
// its next operation, as the user-interface thread does.
void TestOptionDamage::every_thread_opens_the_new_file()
{
    QThread thread;
    QObject worker;
    worker.moveToThread(&thread);
    thread.start();
    const auto stop = qScopeGuard([&] {
        QMetaObject::invokeMethod(
            &worker, [] { OptionConfig::release_thread_connection(); }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    });
    const auto archive_count = [&worker]() {
        qsizetype count = -1;
        QMetaObject::invokeMethod(
            &worker, [&count] { count = OptionConfig::query_fund_archive_list().size(); },
            Qt::BlockingQueuedConnection);
        return count;
    };
    QCOMPARE(archive_count(), FUND_ROWS); // the worker's connection is open on the old file
    QCOMPARE(OptionConfig::query_fund_archive_list().size(), FUND_ROWS);

    const QString kept = db_->path() + QStringLiteral(".damaged-20260526-093005");
    {
        const auto guard = OptionSql::lock();
        OptionSql::connection().close();
        QVERIFY(QDir().rename(db_->path(), kept));
        QVERIFY(QFile::copy(TestDatabase::template_path(), db_->path()));
        QFile::setPermissions(db_->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        OptionSql::file_replaced();
    }
    QCOMPARE(archive_count(), 0);
    QCOMPARE(OptionConfig::query_fund_archive_list().size(), 0);
    // What either writes goes to the new file.
    bool stored = false;
    QMetaObject::invokeMethod(
        &worker,
        [&stored] {
            stored = OptionConfig::batch_insert_fund_archive({{"000002", "QL", "青岚", "混合型", "QINGLAN"}});
        },
        Qt::BlockingQueuedConnection);
    QVERIFY(stored);
    QCOMPARE(OptionConfig::query_fund_archive_list().size(), 1);
    QCOMPARE(OptionConfig::query_fund_archive_list().first().fund_code.toString(), QStringLiteral("000002"));
}

QTEST_GUILESS_MAIN(TestOptionDamage)
#include "tst_option_damage.moc"
