// The synchronisation as the main window runs it: the empty-database prompt, the toolbar command,
// the status bar and the fund search right after a run.
#include "main_interface/main_window.h"
#include "services/sync/fund_data_sync.h"

#include "client_idle.h"
#include "common/clock.h"
#include "common/thread_manager.h"
#include "components/msg_box.h"
#include "damaged_page.h"
#include "local_service_fixture.h"
#include "options/option_config.h"
#include "options/option_sql.h"
#include "sample_data.h"
#include "service_state.h"
#include "services/sync/fund_data_sync_mark.h"
#include "temp_home.h"
#include "unwritable_folder.h"

#include "common/token_manager.h"
#include "services/account.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVariant>

#include <algorithm>

namespace {

// A main window in a temporary home against the stand-in service, with a stand-in start window and
// recorded message boxes.
struct SyncWindow
{
    TempHome home;
    LocalServiceFixture service{40};
    MsgBox::Recorder boxes;
    std::unique_ptr<MainWindow> window;

    SyncWindow()
    {
        MainWindow::set_start_window_factory([](MainWindow *) { return new QWidget(); });
        window = std::make_unique<MainWindow>();
    }
    ~SyncWindow()
    {
        window.reset();
        MainWindow::set_start_window_factory({});
    }
};

// The tables a run fills, and how many rows one holds.
QStringList sync_tables()
{
    return {QStringLiteral("fund_archive"), QStringLiteral("fund_net_value"),
            QStringLiteral("money_fund_real_time_earnings"), QStringLiteral("exchange_traded_fund_net_value"),
            QStringLiteral("fund_rating_all")};
}

int row_count(const QString &table)
{
    QSqlQuery query(OptionConfig::get_db());
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) || !query.next())
        return -1;
    return query.value(0).toInt();
}

} // namespace

class TestMainWindowSync : public QObject
{
    Q_OBJECT

private slots:
    void prompt_then_toolbar();
    void log_opens_at_its_height_at_once();
    void interrupted_sync_is_noticed_data();
    void interrupted_sync_is_noticed();
    void no_question_while_a_run_goes_data();
    void no_question_while_a_run_goes();
    void question_judged_again_when_answered();
    void database_at_start_data();
    void database_at_start();
    void damaged_page_met_by_a_run();
};

void TestMainWindowSync::prompt_then_toolbar()
{
    TempHome home;
    LocalServiceFixture service(40);
    QVERIFY(service.isValid());
    MsgBox::Recorder boxes;
    MainWindow::set_start_window_factory([](MainWindow *) { return new QWidget(); });
    Clock::set_fixed(QDateTime(QDate(2026, 5, 26), QTime(9, 30))); // no time passes
    const auto reset_clock = qScopeGuard([] { Clock::reset(); });
    auto window = std::make_unique<MainWindow>();
    MainWindow &w = *window;
    QSignalSpy finished(w.fund_data_sync(), &FundDataSync::sync_finished);

    // The first show finds the archive empty and asks; Yes starts a run.
    boxes.answer(QMessageBox::Yes);
    w.show();
    QTRY_VERIFY(!MsgBox::waiting()); // the start question comes once the window is on screen
    QVERIFY(boxes.texts().contains(QStringLiteral("本地数据库为空，请确认是否立即同步数据？")));
    QVERIFY(w.fund_data_sync()->is_running());
    QVERIFY(!w.act_data_sync->isEnabled());
    QVERIFY(!w.dock_log->isHidden());
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.takeFirst().at(0).toBool(), true);
    QVERIFY(w.act_data_sync->isEnabled());
    QCOMPARE(w.notify_status_text->text(), QStringLiteral("Synchronized completion, time used: 0.0 s."));
    QVERIFY(w.manager);
    QVERIFY(w.edit_log->toPlainText().contains(QStringLiteral(" - INFO - 基金评级数据同步本地成功。")));
    if (const QString dir = qEnvironmentVariable("TAMREL_SHOT_DIR"); !dir.isEmpty())
        w.grab().save(dir + QStringLiteral("/main_window_sync.png"));

    // The fund search finds a synchronised fund at once.
    const QString code = SampleData::fund_code(7);
    w.edit_search->setText(code);
    w.on_edit_search_return_pressed();
    QCOMPARE(w.fund_tree_popup->topLevelItemCount(), 1);

    // The toolbar command runs again; once its workers start, the window holds their queue (the
    // first run's queue is gone by then).
    service->clear_requests();
    SequentialThreadManager *held_while_writing = nullptr;
    connect(w.fund_data_sync(), &FundDataSync::notify_status_text, this, [&](const QString &text) {
        if (text == QStringLiteral("开始同步基金档案..."))
            held_while_writing = w.manager;
    });
    w.act_data_sync->trigger();
    QVERIFY(!w.act_data_sync->isEnabled());
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.takeFirst().at(0).toBool(), true);
    QCOMPARE(service->request_count(QStringLiteral("/fund/fund_archive_list")), 1);
    QCOMPARE(service->request_count(QStringLiteral("/fund/fund_rating_all")), 1);
    QVERIFY(held_while_writing);
    QCOMPARE(held_while_writing, w.fund_data_sync()->manager());

    window.reset();
    MainWindow::set_start_window_factory({});
}

// The first run opens the log below the page, a few lines high: the page area is laid out once for
// it, at that height, not at the log's own height first and again at this one.
void TestMainWindowSync::log_opens_at_its_height_at_once()
{
    SyncWindow f;
    QVERIFY(f.service.isValid());
    MainWindow &w = *f.window;
    f.boxes.answer(QMessageBox::No); // the start question: no run yet
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY(!MsgBox::waiting());
    QVERIFY(w.dock_log->isHidden());

    struct Resizes : QObject
    {
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Resize)
                ++count;
            return false;
        }
    } page_resizes;
    w.tabs_view->installEventFilter(&page_resizes);
    QSignalSpy finished(w.fund_data_sync(), &FundDataSync::sync_finished);
    w.act_data_sync->trigger();
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.takeFirst().at(0).toBool(), true);
    QVERIFY(w.dock_log->isVisible());
    // Low: a ninth of the window, or as low as the log can be.
    const int low = std::max({72, w.height() / 9, w.dock_log->minimumSizeHint().height()});
    QVERIFY2(w.dock_log->height() <= low + 2,
             qPrintable(QStringLiteral("log %1 high, %2 expected").arg(w.dock_log->height()).arg(low)));
    QCOMPARE(page_resizes.count, 1);
    w.tabs_view->removeEventFilter(&page_resizes);
}

void TestMainWindowSync::interrupted_sync_is_noticed_data()
{
    QTest::addColumn<QString>("empty_list"); // a list the service sends without rows
    QTest::addColumn<QString>("after");      // what happens to the first run or its data
    QTest::addColumn<QString>("question");   // what the next show asks; empty: nothing
    const QString empty = QStringLiteral("本地数据库为空，请确认是否立即同步数据？");
    const QString unfinished =
        QStringLiteral("The last data synchronization did not finish. Synchronize the data again now?");
    QTest::newRow("complete run") << QString() << QString() << QString();
    QTest::newRow("empty open-end list") << "/fund/open_fund_net_value_list" << QString() << QString();
    QTest::newRow("empty money-market list")
        << "/fund/money_fund_real_time_earnings_list" << QString() << QString();
    QTest::newRow("empty exchange-traded list")
        << "/fund/exchange_traded_fund_net_value_list" << QString() << QString();
    QTest::newRow("empty ratings list") << "/fund/fund_rating_all" << QString() << QString();
    QTest::newRow("cut off while writing") << QString() << "cut off" << unfinished;
    QTest::newRow("archive emptied") << QString() << "empty archive" << empty;
    QTest::newRow("database without the mark, a later table empty")
        << QString() << "old database" << unfinished;
    QTest::newRow("database without the mark, complete") << QString() << "old complete database" << QString();
}

// A run cut off while writing is noticed by its mark: the next show asks again, saying that the last
// synchronisation did not finish (the archive holds funds). A run that completed asks nothing, even
// when the service sent a list without rows. A database whose runs kept no mark is judged by its
// tables. Once a run completes nothing is asked.
void TestMainWindowSync::interrupted_sync_is_noticed()
{
    QFETCH(QString, empty_list);
    QFETCH(QString, after);
    QFETCH(QString, question);
    const bool asked = !question.isEmpty();
    SyncWindow f;
    QVERIFY(f.service.isValid());
    if (!empty_list.isEmpty())
        f.service->set_reply(empty_list, 200, R"({"code":200,"message":"ok","data":{"funds":[]}})");
    MsgBox::Recorder &boxes = f.boxes;
    MainWindow &w = *f.window;
    FundDataSync *sync = w.fund_data_sync();
    QSignalSpy finished(sync, &FundDataSync::sync_finished);
    bool cut_off = after == QLatin1String("cut off");
    connect(sync, &FundDataSync::notify_status_text, this, [&](const QString &text) {
        // The program quits while the first list is written.
        if (cut_off && text == QStringLiteral("开始同步基金档案...")) {
            cut_off = false;
            sync->stop();
        }
    });
    boxes.answer(QMessageBox::Yes);
    w.show();
    QTRY_VERIFY(!MsgBox::waiting()); // the start question comes once the window is on screen
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.takeFirst().at(0).toBool(), after != QLatin1String("cut off"));
    QVERIFY(sync->manager());
    sync->manager()->wait_all();
    w.hide();
    QVERIFY(OptionConfig::query_fund_archive_list().size() > 0);

    QSqlQuery query(OptionConfig::get_db());
    if (after == QLatin1String("empty archive"))
        QVERIFY(query.exec(QStringLiteral("DELETE FROM fund_archive")));
    if (after.endsWith(QLatin1String("database"))) // as a database of an earlier version holds it
        QVERIFY(query.exec(QStringLiteral("DROP TABLE fund_data_sync_mark")));
    if (after == QLatin1String("old database"))
        QVERIFY(query.exec(QStringLiteral("DELETE FROM fund_rating_all")));
    boxes.clear();
    boxes.answer(QMessageBox::No);
    w.show();
    QTRY_VERIFY(!MsgBox::waiting()); // the start question comes once the window is on screen
    QCOMPARE(boxes.texts(), asked ? QStringList{question} : QStringList());
    QVERIFY(!sync->is_running());
    if (!asked)
        return;

    // Answered Yes, a complete run follows; after it nothing is asked.
    w.hide();
    boxes.clear();
    boxes.answer(QMessageBox::Yes);
    w.show();
    QTRY_VERIFY(!MsgBox::waiting()); // the start question comes once the window is on screen
    QCOMPARE(boxes.texts(), QStringList{question});
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.takeFirst().at(0).toBool(), true);
    w.hide();
    boxes.clear();
    w.show();
    QTRY_VERIFY(!MsgBox::waiting()); // the start question comes once the window is on screen
    QCOMPARE(boxes.texts(), QStringList());
}

void TestMainWindowSync::no_question_while_a_run_goes_data()
{
    QTest::addColumn<QString>("moment"); // the report at which the window is shown again
    // The archive is still empty.
    QTest::newRow("downloading, archive empty") << "请求远程基金档案数据完成.";
    QTest::newRow("downloading a later list") << "开始请求远程基金评级数据...";
    // The archive is written and the run's mark is set while the later lists are written.
    QTest::newRow("writing a later list") << "开始同步开放式基金净值...";
    QTest::newRow("writing the last list") << "开始同步基金评级数据...";
}

// The window is shown again (restored from the task bar, or after a log-out and a sign-in) while its
// own run downloads or writes: the data is on its way, so nothing is asked, whether the archive is
// still empty or the run's mark is set. Once the run has completed, nothing is asked either.
void TestMainWindowSync::no_question_while_a_run_goes()
{
    QFETCH(QString, moment);
    SyncWindow f;
    QVERIFY(f.service.isValid());
    MsgBox::Recorder &boxes = f.boxes;
    MainWindow &w = *f.window;
    FundDataSync *sync = w.fund_data_sync();
    QSignalSpy finished(sync, &FundDataSync::sync_finished);
    const QString question = QStringLiteral("本地数据库为空，请确认是否立即同步数据？");

    QStringList asked_again; // the boxes of the show during the run
    QStringList asked_first; // the boxes of the first show, as they were before the show during the run
    bool shown_again = false;
    bool running_then = false;
    connect(sync, &FundDataSync::notify_status_text, this, [&](const QString &text) {
        if (shown_again || text != moment)
            return;
        shown_again = true;
        running_then = sync->is_running();
        asked_first = boxes.texts();
        boxes.clear();
        boxes.answer(QMessageBox::No);
        w.hide();
        w.show();
        QTRY_VERIFY(!MsgBox::waiting()); // the start question comes once the window is on screen
        asked_again = boxes.texts();
    });

    boxes.answer(QMessageBox::Yes);
    w.show();
    QTRY_VERIFY(!MsgBox::waiting()); // the start question comes once the window is on screen
    // The run it starts may reach the moment of the second show before this looks (which clears the
    // boxes): what the first show asked is read from before that.
    QCOMPARE(shown_again ? asked_first : boxes.texts(), QStringList{question});
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.takeFirst().at(0).toBool(), true);
    QVERIFY(shown_again);
    QVERIFY(running_then);
    QCOMPARE(asked_again, QStringList());

    sync->manager()->wait_all();
    w.hide();
    boxes.clear();
    w.show();
    QTRY_VERIFY(!MsgBox::waiting()); // the start question comes once the window is on screen
    QCOMPARE(boxes.texts(), QStringList());
    QVERIFY(!sync->is_running());
}

// The question waits for its answer in an event loop of its own, in which the local data can change:
// a Yes starts a run only when the data still wants one when it is given.
void TestMainWindowSync::question_judged_again_when_answered()
{
    SyncWindow f;
    QVERIFY(f.service.isValid());
    MsgBox::Recorder &boxes = f.boxes;
    MainWindow &w = *f.window;
    const auto row = [](const char *code, int columns) {
        QVariantList values{QString::fromLatin1(code), QStringLiteral("name")};
        while (values.size() < columns)
            values.append(QStringLiteral("1.0"));
        return values;
    };
    boxes.on_box([&](QMessageBox &) {
        // Every list arrives while the question is open.
        QVERIFY(OptionConfig::batch_insert_fund_archive({{"000001", "HXCZ", "华夏成长", "混合型", "HX"}}));
        QVERIFY(OptionConfig::batch_insert_fund_net_value({row("000001", 13)}));
        QVERIFY(OptionConfig::batch_insert_money_fund_real_time_earnings({row("000198", 15)}));
        QVERIFY(OptionConfig::batch_insert_exchange_traded_fund_net_value({row("510300", 13)}));
        QVERIFY(OptionConfig::batch_insert_fund_rating_all({row("000001", 13)}));
    });
    boxes.answer(QMessageBox::Yes);
    w.show();
    QTRY_VERIFY(!MsgBox::waiting()); // the start question comes once the window is on screen
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("本地数据库为空，请确认是否立即同步数据？")});
    QVERIFY(!w.fund_data_sync()->is_running());
    QTRY_VERIFY(client_idle()); // a list asked would have been answered by now
    QCOMPARE(f.service->request_count(QStringLiteral("/fund/fund_archive_list")), 0);
}

void TestMainWindowSync::database_at_start_data()
{
    QTest::addColumn<QString>("database"); // what config.db is at start
    QTest::addColumn<QString>("folder");   // the config folder: "", "read-only", "immutable"
    QTest::addColumn<QString>("box");      // the one box of the start (%1 the config folder); empty: none
    QTest::addColumn<QString>("question"); // what the first show asks; empty: nothing
    QTest::addColumn<QString>("outcome");  // the status line after the toolbar's run
    const QString empty = QStringLiteral("本地数据库为空，请确认是否立即同步数据？");
    const QString complete = QStringLiteral("Synchronized completion, time used: 0.0 s.");
    const QString nothing = QStringLiteral("Synchronization stored nothing, time used: 0.0 s. See the log.");
    // A file of 0 bytes, or one that holds only the sign-in's table, gets the tables of a first start.
    QTest::newRow("0 bytes") << "zero"
                             << "" << QString() << empty << complete;
    QTest::newRow("lacking the tables") << "passwords only"
                                        << "" << QString() << empty << complete;
    // A file that is no database is kept under a dated name and a new database made in its place,
    // said once; then the question of a first start.
    QTest::newRow("not a database") << "garbage"
                                    << ""
                                    << "The local database could not be read as a database. It has been kept "
                                       "as %1config.db.damaged-20260526-093000, and a new one has been made "
                                       "from the template:%1config.db\nThe newest 3 damaged databases are "
                                       "kept in the folder %2."
                                    << empty << complete;
    // A folder of the user's own left read-only is made the owner's again, as the program keeps it.
    QTest::newRow("read-only folder") << "template"
                                      << "read-only" << QString() << empty << complete;
    // A folder that takes no write (here: immutable, which binds the superuser too): said once at
    // start; nothing is asked, no sign-in box follows, and a run says that it stored nothing.
    const QString unwritable =
        QStringLiteral("The local database cannot be written, so synchronized data and "
                       "followed funds cannot be kept. Please check that this directory "
                       "can be written:%1 (the folder cannot be written)");
    QTest::newRow("folder without writes") << "template"
                                           << "immutable" << unwritable << QString() << nothing;
    QTest::newRow("folder without writes, 0 bytes") << "zero"
                                                    << "immutable" << unwritable << QString() << nothing;
}

void TestMainWindowSync::database_at_start()
{
    QFETCH(QString, database);
    QFETCH(QString, folder);
    QFETCH(QString, box);
    QFETCH(QString, question);
    QFETCH(QString, outcome);

    TempHome home;
    LocalServiceFixture service(40);
    QVERIFY(service.isValid());
    MsgBox::Recorder boxes;
    Clock::set_fixed(QDateTime(QDate(2026, 5, 26), QTime(9, 30))); // no time passes
    const auto reset_clock = qScopeGuard([] { Clock::reset(); });
    const QString config = home.path() + QStringLiteral("/zodururoze/config/");
    const QString db_path = config + QStringLiteral("config.db");
    QVERIFY(QDir().mkpath(config));
    QByteArray garbage(4096, 'x');
    if (database == QLatin1String("template")) {
        QVERIFY(QFile::copy(
            QCoreApplication::applicationDirPath() + QStringLiteral("/assets/database/config.db"), db_path));
    } else {
        QFile file(db_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (database == QLatin1String("garbage"))
            file.write(garbage);
    }
    if (database == QLatin1String("passwords only")) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("prepare"));
        db.setDatabaseName(db_path);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE user_password (id INTEGER PRIMARY KEY, x)")));
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("INSERT INTO user_password (x) VALUES ('kept')")));
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("prepare"));
    }
    if (folder == QLatin1String("read-only"))
        QVERIFY(QFile::setPermissions(config, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    std::unique_ptr<UnwritableFolder> unwritable;
    if (folder == QLatin1String("immutable")) {
        unwritable = std::make_unique<UnwritableFolder>(config);
        // The program gives its own folder its owner's write back; only the flag holds.
        if (!unwritable->isValid() || unwritable->by_permissions())
            QSKIP("the file system or the user cannot make the folder immutable");
    }

    MainWindow::set_start_window_factory([](MainWindow *) { return new QWidget(); });
    const auto reset_factory = qScopeGuard([] { MainWindow::set_start_window_factory({}); });
    auto window = std::make_unique<MainWindow>();
    MainWindow &w = *window;

    // At most one box at start, the whole text.
    if (box.isEmpty()) {
        QCOMPARE(boxes.texts(), QStringList());
        QVERIFY(OptionConfig::check_table_exists(QStringLiteral("fund_archive")));
        QVERIFY(OptionConfig::check_table_exists(QStringLiteral("money_fund_real_time_earnings")));
    } else {
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.texts().first(), box.arg(config, config.chopped(1))); // %2: the folder
    }
    if (database == QLatin1String("garbage")) {
        QFile file(config + QStringLiteral("config.db.damaged-20260526-093000"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), garbage); // kept as it was
    }
    if (database == QLatin1String("passwords only")) {
        QSqlQuery kept(OptionConfig::get_db());
        QVERIFY(kept.exec(QStringLiteral("SELECT x FROM user_password")) && kept.next());
        QCOMPARE(kept.value(0).toString(), QStringLiteral("kept"));
    }

    // Signed in, with a followed fund: the first show asks only what the data wants, and the
    // followed funds that cannot be kept show no second box.
    const int user = service->add_user(QStringLiteral("13800000001"), QStringLiteral("secret"));
    service->with_state([&](ServiceState &state) {
        state.followed(user).append({SampleData::fund_code(3), QStringLiteral("2026-05-20 10:00:00")});
    });
    boxes.clear();
    boxes.answer(QMessageBox::No);
    w.set_userinfo(services::UserInfo::from_fields({{"access_token", service->token_for(user)},
                                                    {"token_type", "bearer"},
                                                    {"user_id", user},
                                                    {"username", "13800000001"}}));
    w.update_my_followed_funds();
    w.show();
    QTRY_VERIFY(!MsgBox::waiting()); // the start question comes once the window is on screen
    QVERIFY(service.wait_for_requests(1, 5000, QStringLiteral("/user/my_followed_funds")));
    QTRY_VERIFY(client_idle()); // the followed funds' reply is handled
    QCOMPARE(boxes.texts(), question.isEmpty() ? QStringList() : QStringList{question});

    // The toolbar's run ends with what it stored.
    QSignalSpy finished(w.fund_data_sync(), &FundDataSync::sync_finished);
    w.act_data_sync->trigger();
    QVERIFY(finished.wait(20000));
    QCOMPARE(w.notify_status_text->text(), outcome);
    w.hide();
    window.reset();
}

// A run whose write meets a damaged page in the middle of a table (one that the start, reading only
// each table's first row, did not see): the file is kept beside a fresh one made from the template,
// with the start's one box, and the run writes its lists again into the new file, so it completes
// with every list stored; the next start asks nothing.
void TestMainWindowSync::damaged_page_met_by_a_run()
{
    TempHome home;
    LocalServiceFixture service(1500); // some fifty pages of open-end net values
    QVERIFY(service.isValid());
    MsgBox::Recorder boxes;
    MainWindow::set_start_window_factory([](MainWindow *) { return new QWidget(); });
    const auto reset_factory = qScopeGuard([] { MainWindow::set_start_window_factory({}); });
    Clock::set_fixed(QDateTime(QDate(2026, 5, 26), QTime(9, 30, 5))); // no time passes
    const auto reset_clock = qScopeGuard([] { Clock::reset(); });
    auto window = std::make_unique<MainWindow>();
    MainWindow &w = *window;
    FundDataSync *sync = w.fund_data_sync();
    QSignalSpy finished(sync, &FundDataSync::sync_finished);
    boxes.answer(QMessageBox::Yes);
    w.show();
    QTRY_VERIFY(!MsgBox::waiting());
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.takeFirst().at(0).toBool(), true);
    sync->manager()->wait_all();
    QStringList counts;
    for (const QString &table : sync_tables())
        counts << table + QLatin1Char(' ') + QString::number(row_count(table));
    QVERIFY(row_count(QStringLiteral("fund_net_value")) > 1000);

    const QString config = QDir::homePath() + QStringLiteral("/zodururoze/config/");
    const QString db_path = config + QStringLiteral("config.db");
    OptionSql::connection().close();
    QVERIFY(damaged_page::zero_table_page(db_path, QStringLiteral("fund_net_value")) > 0);
    QVERIFY(damaged_page::integrity(db_path).contains(QStringLiteral("error code 11")));
    boxes.clear();

    w.act_data_sync->trigger();
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.takeFirst().at(0).toBool(), true);
    sync->manager()->wait_all();

    const QString kept = config + QStringLiteral("config.db.damaged-20260526-093005");
    QCOMPARE(
        boxes.texts(),
        QStringList{QStringLiteral("The local database could not be read as a database. It has been kept "
                                   "as %1, and a new one has been made from the template:%2\nThe newest 3 "
                                   "damaged databases are kept in the folder %3.")
                        .arg(kept, db_path, QDir::homePath() + QStringLiteral("/zodururoze/config"))});
    QVERIFY(QFile::exists(kept));
    QVERIFY(damaged_page::integrity(kept).contains(QStringLiteral("error code 11")));
    QCOMPARE(damaged_page::integrity(db_path), QStringLiteral("ok"));
    // Every list stored in the new file, as after the first run; the run says it completed.
    QStringList again;
    for (const QString &table : sync_tables())
        again << table + QLatin1Char(' ') + QString::number(row_count(table));
    QCOMPARE(again, counts);
    QCOMPARE(int(FundDataSyncMark::state()), int(FundDataSyncMark::State::Clear));
    QCOMPARE(w.notify_status_text->text(), QStringLiteral("Synchronized completion, time used: 0.0 s."));
    const QString log = w.edit_log->toPlainText();
    QVERIFY2(
        log.contains(QStringLiteral("开放式基金净值同步本地失败。数据库写入出错(文件已损坏或不是数据库)。")),
        qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("本地数据库已损坏, 已另存并从模板新建; 重新写入本次同步的数据...")),
             qPrintable(log));

    // The next start finds the new file whole and complete: nothing is asked.
    window.reset();
    boxes.clear();
    window = std::make_unique<MainWindow>();
    window->show();
    QTRY_VERIFY(!MsgBox::waiting());
    QCOMPARE(boxes.texts(), QStringList());
    window.reset();
}

QTEST_MAIN(TestMainWindowSync)
#include "tst_main_window_sync.moc"
