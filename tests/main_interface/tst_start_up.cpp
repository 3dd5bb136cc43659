// Start-up steps: locale choice, catalogue installation, splash screen, template database copy
// and the database preparation of the main window.
#include "damaged_page.h"
#include "main_window_harness.h"
#include "unwritable_folder.h"

#include "main_interface/database_template.h"
#include "main_interface/option.h"
#include "main_interface/start_up.h"

#include "common/clock.h"
#include "common/utils.h"
#include "options/option_config.h"
#include "options/option_sql.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSize>
#include <QSplashScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTranslator>
#include <QWindow>

#include <memory>

namespace {

void write_language(const QString &value, bool present = true)
{
    QDir().mkpath(QDir::homePath() + "/zodururoze/config");
    QSettings settings(QDir::homePath() + "/zodururoze/config/config.ini", QSettings::IniFormat);
    if (present)
        settings.setValue("startup/language", value);
    else
        settings.remove("startup/language");
}

QByteArray file_bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool write_bytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QString template_path()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/assets/database/config.db");
}

// What a config.db of the test holds: "garbage", "truncated" (the first half of the template),
// "header" (its first 100 bytes), "zeros", "empty" (0 bytes), "template", "damaged table" (the
// template with a table's page overwritten), "folder" (a folder in its place), or nothing.
bool make_database(const QString &path, const QString &kind)
{
    if (kind == QLatin1String("folder"))
        return QDir().mkpath(path);
    const QByteArray whole = file_bytes(template_path());
    if (kind == QLatin1String("garbage"))
        return write_bytes(path, QByteArray(4096, 'x'));
    if (kind == QLatin1String("truncated"))
        return write_bytes(path, whole.left(whole.size() / 2));
    if (kind == QLatin1String("header"))
        return write_bytes(path, whole.left(100));
    if (kind == QLatin1String("zeros"))
        return write_bytes(path, QByteArray(8192, '\0'));
    if (kind == QLatin1String("empty"))
        return write_bytes(path, QByteArray());
    if (kind == QLatin1String("template"))
        return write_bytes(path, whole);
    if (kind == QLatin1String("damaged table")) {
        // The template with the top page of the fund archive overwritten: its catalogue still reads.
        int root = 0;
        int page_size = 0;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pages"));
            db.setDatabaseName(template_path());
            QSqlQuery query(db);
            if (db.open() &&
                query.exec(
                    QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'fund_archive'")) &&
                query.next())
                root = query.value(0).toInt();
            if (query.exec(QStringLiteral("PRAGMA page_size")) && query.next())
                page_size = query.value(0).toInt();
            query.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("pages"));
        if (root < 2 || page_size <= 0)
            return false;
        QByteArray damaged = whole;
        damaged.replace(qsizetype(root - 1) * page_size, page_size, QByteArray(page_size, '\xff'));
        return write_bytes(path, damaged);
    }
    return true;
}

bool owner_only(const QString &path)
{
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return !(QFile::permissions(path) & others);
}

// The files of `folder` whose names start with "config.db".
QStringList database_files(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("config.db*")},
                                  QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestStartUp : public QObject
{
    Q_OBJECT

private slots:
    void locale_from_settings_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        // Unless the settings file names a language, the program is in Chinese whatever the locale.
        const QString by_system = QStringLiteral("zh_CN");
        QTest::newRow("stored zh_CN") << true << "zh_CN"
                                      << "zh_CN";
        QTest::newRow("any stored name") << true << "fr_FR"
                                         << "fr_FR";
        QTest::newRow("default") << true << "default" << by_system;
        QTest::newRow("empty") << true << "" << by_system;
        QTest::newRow("absent") << false << "" << by_system;
    }
    void locale_from_settings()
    {
        QFETCH(bool, present);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        TempHome home;
        write_language(stored, present);
        QCOMPARE(start_up::get_locale_from_settings(), expected);
    }

    void only_present_catalogues_are_installed_in_order()
    {
        QTemporaryDir dir;
        const QString source = QCoreApplication::applicationDirPath() + "/translations/";
        // Catalogues that exist in the build are copied under the names of the prefixes.
        const QStringList available = QDir(source).entryList({"*_zh_CN.qm"});
        QVERIFY(available.contains("qt_zh_CN.qm"));
        QVERIFY(QFile::copy(source + "qt_zh_CN.qm", dir.filePath("qt_zh_CN.qm")));
        // Qt's catalogue is an index that needs the catalogues it names beside it.
        for (const QString &name :
             {QStringLiteral("qtbase_zh_CN.qm"), QStringLiteral("qtmultimedia_zh_CN.qm")})
            if (available.contains(name))
                QVERIFY(QFile::copy(source + name, dir.filePath(name)));
        QVERIFY(available.contains("main_interface_zh_CN.qm"));
        if (available.contains("main_interface_zh_CN.qm"))
            QVERIFY(QFile::copy(source + "main_interface_zh_CN.qm", dir.filePath("main_interface_zh_CN.qm")));
        QFile broken(dir.filePath("updater_zh_CN.qm"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a catalogue");
        broken.close();

        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        const auto translators = start_up::setup_translators(*app, "zh_CN", dir.path());
        QStringList names;
        for (const auto &t : translators)
            names << QFileInfo(t->filePath()).fileName();
        QStringList expected;
        if (available.contains("main_interface_zh_CN.qm"))
            expected << "main_interface_zh_CN.qm";
        expected << "qt_zh_CN.qm";
        QCOMPARE(names, expected);
        // Qt's own texts are translated while the translators are installed.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
        QCOMPARE(QCoreApplication::translate("MainWindow", "Log out"), QStringLiteral("注销登录"));

        QVERIFY(start_up::setup_translators(*app, "fr_FR", dir.path()).empty());
    }

    void splash_fills_its_bar()
    {
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        const auto splash = start_up::create_splash_screen(*app, 1);
        QVERIFY(splash->isVisible());
        QVERIFY(!splash->isEnabled());
        QCOMPARE(splash->pixmap().size(), QSize(640, 359));
        auto *bar = splash->findChild<QProgressBar *>();
        QVERIFY(bar);
        QCOMPARE(bar->value(), 10);
        QCOMPARE(bar->geometry(), QRect(0, 347, 640, 5));
        QVERIFY(splash->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    // The splash closes against the start window on screen; the main window, hidden until a sign-in,
    // is never waited for (the toolkit would make it a native window and wait a second for it).
    void splash_closes_on_the_start_window()
    {
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        MainWindowHarness harness;
        const auto splash = start_up::create_splash_screen(*app, 1);
        QVERIFY(!harness.window->windowHandle());
        start_up::finish_splash(*splash, *harness.window);
        QVERIFY(!splash->isVisible());
        QWidget *start = harness.window->start_window.data();
        QVERIFY(start);
        QVERIFY(start->windowHandle());
        QVERIFY(start->windowHandle()->isExposed());
        QVERIFY(harness.window->isHidden());
        QVERIFY(!harness.window->windowHandle());
    }

    void resources_and_program_folder()
    {
        QCOMPARE(basedir(), QCoreApplication::applicationDirPath());
        QCOMPARE(QPixmap(":/assets/images/" + QStringLiteral("hold_detail") + ".png").size(), QSize(64, 64));
        QVERIFY(QFile::exists(":/assets/images/close_small.svg"));
        QVERIFY(QFile::exists(":/assets/translator/qt_zh_CN.qm"));
        QVERIFY(QPixmap(":/assets/images/Home.png").isNull());
        QVERIFY(QPixmap("/assets/images/home.png").isNull());
    }

    // Pictures come at the size their windows show them: none is decoded larger or scaled at start.
    void pictures_at_the_size_shown_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::newRow("window icon") << ":/assets/icons/logo.png" << QSize(64, 61);
        QTest::newRow("about logo") << ":/assets/icons/logo_about.png" << QSize(150, 143);
        QTest::newRow("start banner") << ":/assets/images/start_banner.png" << QSize(416, 140);
        QTest::newRow("password reset picture") << ":/assets/images/find_password.png" << QSize(80, 80);
        QTest::newRow("splash") << ":/assets/images/splash.png" << QSize(640, 359);
    }
    void pictures_at_the_size_shown()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        QCOMPARE(QPixmap(path).size(), size);
    }

    void template_copy()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath("template.db");
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("template-bytes");
        f.close();

        const QString target = dir.filePath("config.db");
        QString error;
        QVERIFY(copy_template_database(source, target, &error));
        QCOMPARE(file_bytes(target), QByteArray("template-bytes"));
        QCOMPARE(QFile::permissions(target) & 0x0077, QFileDevice::Permissions()); // owner only

        // A missing template reports the system's text and leaves no file behind.
        const QString other = dir.filePath("other.db");
        QVERIFY(!copy_template_database(dir.filePath("missing.db"), other, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(other));
        // A target folder that does not exist: failure, nothing written.
        QVERIFY(!copy_template_database(source, dir.filePath("no/such/dir/config.db"), &error));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    void database_prepared_once_and_kept()
    {
        TempHome home;
        MsgBox::Recorder boxes;
        MainWindow::set_start_window_factory([](MainWindow *) { return new QWidget(); });
        const QString db_path = QDir::homePath() + "/zodururoze/config/config.db";
        {
            MainWindow first;
            QVERIFY(QFile::exists(db_path));
            // The data folder, the configuration folder and the file: their owner's only.
            QVERIFY(owner_only(QDir::homePath() + "/zodururoze"));
            QVERIFY(owner_only(QDir::homePath() + "/zodururoze/config"));
            QVERIFY(owner_only(db_path));
            QVERIFY(OptionConfig::check_table_exists("fund_archive"));
            QVERIFY(
                OptionConfig::batch_insert_fund_archive({{"000001", "ABC", "甲基金", "混合型", "ABCJJ"}}));
        }
        {
            // The file present: opened unchanged, not copied again.
            MainWindow again;
            QCOMPARE(OptionConfig::query_fund_archive_list().size(), 1);
        }
        QVERIFY(QFile::remove(db_path));
        {
            // Deleted between runs: the template is copied again.
            MainWindow third;
            QVERIFY(QFile::exists(db_path));
            QCOMPARE(OptionConfig::query_fund_archive_list().size(), 0);
        }
        MainWindow::set_start_window_factory({});
        QCOMPARE(boxes.count(), 0);
    }

    // The boxes of a start whose local data cannot be used: one box for one cause, never a second
    // for the same folder later in the run (the theme at the end of the start, the log folder at the
    // first synchronisation); the splash screen is gone before it comes up, and it stands at the
    // centre of the screen (the main window it belongs to is hidden, and the start window not made
    // yet), where the user can answer it.
    void start_time_boxes_data()
    {
        QTest::addColumn<QString>("fault"); // "folder": a file where the data folder should be
        QTest::addColumn<QString>("text");  // the one box's whole text; %1: the home folder
        QTest::newRow("data folder that takes no folder")
            << "folder"
            << "A file stands where the local data folder should be, so the folder cannot be made. Please "
               "move or rename this file:%1/zodururoze";
        QTest::newRow("file that is no database")
            << "garbage"
            << "The local database could not be read as a database. It has been kept as "
               "%1/zodururoze/config/config.db.damaged-20260526-093005, and a new one has been made from "
               "the template:%1/zodururoze/config/config.db\nThe newest 3 damaged databases are kept in the "
               "folder %1/zodururoze/config.";
    }
    void start_time_boxes()
    {
        QFETCH(QString, fault);
        QFETCH(QString, text);
        TempHome home;
        Clock::set_fixed(QDateTime(QDate(2026, 5, 26), QTime(9, 30, 5)));
        const auto reset_clock = qScopeGuard([] { Clock::reset(); });
        if (fault == QLatin1String("folder")) {
            // A file where the folder should be: nothing can be made there, whoever runs the test.
            QFile blocker(QDir::homePath() + "/zodururoze");
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(QDir().mkpath(QDir::homePath() + "/zodururoze/config"));
            QFile garbage(QDir::homePath() + "/zodururoze/config/config.db");
            QVERIFY(garbage.open(QIODevice::WriteOnly));
            garbage.write(QByteArray(4096, 'x'));
        }
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        // As at start: the shared routines' failures show the message box.
        MsgBox::install_error_reporter();
        MsgBox::Recorder boxes;
        const auto splash = start_up::create_splash_screen(*app, 1);
        QVERIFY(splash->isVisible());
        QList<bool> splash_up;
        QList<QRect> placed; // where each box comes up
        boxes.on_box([&](QMessageBox &box) {
            splash_up << splash->isVisible();
            placed << box.frameGeometry();
        });
        MainWindow::set_start_window_factory([](MainWindow *) {
            auto *start = new QWidget();
            start->show();
            return start;
        });
        {
            MainWindow window;
            QVERIFY(window.tabs_view); // built anyway
            start_up::finish_splash(*splash, window);
            // The first synchronisation's log folder, in the same data folder.
            if (fault == QLatin1String("folder"))
                QCOMPARE(Utils::build_logger_path(QStringLiteral("fund_archive_sync")), QString(""));
        }
        MainWindow::set_start_window_factory({});
        QCOMPARE(boxes.texts(), QStringList{text.arg(QDir::homePath())});
        const MsgBox::Shown &box = boxes.shown().first();
        if (fault == QLatin1String("folder")) {
            QCOMPARE(box.title, QStringLiteral("Error"));
            QCOMPARE(box.icon, QMessageBox::Critical);
        } else {
            QCOMPARE(box.title, QStringLiteral("Warning"));
            QCOMPARE(box.icon, QMessageBox::Warning);
        }
        QCOMPARE(splash_up, QList<bool>{false});
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(screen.contains(placed.first()));
        QVERIFY2((placed.first().center() - screen.center()).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("box at %1,%2").arg(placed.first().x()).arg(placed.first().y())));
    }

    // A database file that cannot be read as a database is kept beside it under a dated name, its
    // bytes as they were, and a new database is made from the template in its place;
    // one box names both. The program then has a database it can use, as after a first start.
    void damaged_database_kept_and_made_again_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QStringList>("taken"); // names already in the folder
        QTest::addColumn<QString>("kept_name"); // where the damaged file is kept
        const QString dated = QStringLiteral("config.db.damaged-20260526-093005");
        QTest::newRow("garbage bytes") << "garbage" << QStringList() << dated;
        QTest::newRow("truncated database") << "truncated" << QStringList() << dated;
        QTest::newRow("only the header") << "header" << QStringList() << dated;
        QTest::newRow("zero bytes of a page") << "zeros" << QStringList() << dated;
        QTest::newRow("a damaged table") << "damaged table" << QStringList() << dated;
        QTest::newRow("dated name taken") << "garbage" << QStringList{dated, dated + "-2"} << dated + "-3";
    }
    void damaged_database_kept_and_made_again()
    {
        QFETCH(QString, database);
        QFETCH(QStringList, taken);
        QFETCH(QString, kept_name);
        TempHome home;
        Clock::set_fixed(QDateTime(QDate(2026, 5, 26), QTime(9, 30, 5)));
        const auto reset_clock = qScopeGuard([] { Clock::reset(); });
        const QString config = QDir::homePath() + "/zodururoze/config/";
        const QString db_path = config + "config.db";
        QVERIFY(QDir().mkpath(config));
        QVERIFY(make_database(db_path, database));
        QFile::setPermissions(db_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ReadGroup | QFileDevice::ReadOther);
        const QByteArray damaged = file_bytes(db_path);
        for (const QString &name : taken)
            QVERIFY(write_bytes(config + name, name.toUtf8()));

        MsgBox::Recorder boxes;
        MainWindow::set_start_window_factory([](MainWindow *) { return new QWidget(); });
        const auto reset_factory = qScopeGuard([] { MainWindow::set_start_window_factory({}); });
        MainWindow window;

        QCOMPARE(boxes.texts(),
                 QStringList{
                     QStringLiteral("The local database could not be read as a database. It has been kept "
                                    "as %1, and a new one has been made from the template:%2\nThe newest 3 "
                                    "damaged databases are kept in the folder %3.")
                         .arg(config + kept_name, db_path, QDir::homePath() + "/zodururoze/config")});
        QCOMPARE(boxes.shown().first().title, QStringLiteral("Warning"));
        QCOMPARE(boxes.shown().first().icon, QMessageBox::Warning);

        // The damaged file as it was, owner only, beside the new one; nothing else left behind.
        QCOMPARE(file_bytes(config + kept_name), damaged);
        QVERIFY(owner_only(config + kept_name));
        QStringList expected = taken;
        expected << "config.db" << kept_name;
        expected.sort();
        QCOMPARE(database_files(config), expected);
        for (const QString &name : taken)
            QCOMPARE(file_bytes(config + name), name.toUtf8());

        // A fresh database, owner only, that stores and reads.
        QCOMPARE(file_bytes(db_path), file_bytes(template_path()));
        QVERIFY(owner_only(db_path));
        QVERIFY(owner_only(config));
        QVERIFY(OptionSql::usable());
        QVERIFY(OptionConfig::batch_insert_fund_archive({{"000001", "ABC", "甲基金", "混合型", "ABCJJ"}}));
        QCOMPARE(OptionConfig::query_fund_archive_list().size(), 1);
    }

    // Damaged databases do not pile up: moving one aside keeps it and the newest others, up to
    // three, each with its journal files, and deletes the older ones with theirs; the box says where
    // they are kept. Files of other names are never touched.
    void only_the_newest_damaged_databases_kept_data()
    {
        QTest::addColumn<QStringList>("before");  // damaged files already in the folder
        QTest::addColumn<QStringList>("after");   // the damaged files left, the new one included
        QTest::addColumn<QStringList>("deleted"); // the older ones the box names as deleted, in its order
        const QString dated = QStringLiteral("config.db.damaged-20260526-093005");
        QTest::newRow("none before") << QStringList() << QStringList{dated} << QStringList();
        QTest::newRow("two before") << QStringList{"config.db.damaged-20260520-080000",
                                                   "config.db.damaged-20260524-120000"}
                                    << QStringList{dated, "config.db.damaged-20260520-080000",
                                                   "config.db.damaged-20260524-120000"}
                                    << QStringList();
        QTest::newRow("five before, with their journals")
            << QStringList{"config.db.damaged-20260501-101010",
                           "config.db.damaged-20260501-101010-journal",
                           "config.db.damaged-20260502-101010",
                           "config.db.damaged-20260502-101010-wal",
                           "config.db.damaged-20260502-101010-shm",
                           "config.db.damaged-20260503-101010",
                           "config.db.damaged-20260504-101010",
                           "config.db.damaged-20260505-101010-journal",
                           "config.db.damaged-20260505-101010",
                           "config.db.damaged-notes.txt",
                           "config.db.bak"}
            << QStringList{dated,
                           "config.db.damaged-20260504-101010",
                           "config.db.damaged-20260505-101010",
                           "config.db.damaged-20260505-101010-journal",
                           "config.db.damaged-notes.txt",
                           "config.db.bak"}
            << QStringList{"config.db.damaged-20260503-101010", "config.db.damaged-20260502-101010",
                           "config.db.damaged-20260501-101010"};
        QTest::newRow("many in the same second")
            << QStringList{"config.db.damaged-20260525-235959",
                           dated,
                           dated + "-2",
                           dated + "-3",
                           dated + "-4",
                           dated + "-5",
                           dated + "-6",
                           dated + "-7",
                           dated + "-8",
                           dated + "-9"}
            << QStringList{dated + "-10", dated + "-8", dated + "-9"}
            << QStringList{dated + "-7", dated + "-6", dated + "-5", dated + "-4",
                           dated + "-3", dated + "-2", dated,        "config.db.damaged-20260525-235959"};
        QTest::newRow("others dated after the clock's now")
            << QStringList{"config.db.damaged-20261230-000000", "config.db.damaged-20261231-000000",
                           "config.db.damaged-20270101-000000"}
            << QStringList{dated, "config.db.damaged-20261231-000000", "config.db.damaged-20270101-000000"}
            << QStringList{"config.db.damaged-20261230-000000"};
    }
    void only_the_newest_damaged_databases_kept()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QStringList, deleted);
        TempHome home;
        Clock::set_fixed(QDateTime(QDate(2026, 5, 26), QTime(9, 30, 5)));
        const auto reset_clock = qScopeGuard([] { Clock::reset(); });
        const QString folder = QDir::homePath() + "/zodururoze/config";
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(make_database(folder + "/config.db", "garbage"));
        for (const QString &name : before)
            QVERIFY(write_bytes(folder + "/" + name, name.toUtf8()));

        MsgBox::Recorder boxes;
        MainWindow::set_start_window_factory([](MainWindow *) { return new QWidget(); });
        const auto reset_factory = qScopeGuard([] { MainWindow::set_start_window_factory({}); });
        MainWindow window;

        const QString kept = folder + "/" + after.first();
        QString text = QStringLiteral("The local database could not be read as a database. It has been "
                                      "kept as %1, and a new one has been made from the template:%2\n"
                                      "The newest 3 damaged databases are kept in the folder %3.")
                           .arg(kept, folder + "/config.db", folder);
        for (const QString &name : deleted)
            text +=
                QStringLiteral("\nThe older damaged database %1 has been deleted.").arg(folder + "/" + name);
        QCOMPARE(boxes.texts(), QStringList{text});
        QCOMPARE(file_bytes(kept), QByteArray(4096, 'x'));
        QStringList expected = after;
        expected << "config.db";
        expected.sort();
        QCOMPARE(database_files(folder), expected);
        for (const QString &name : after.mid(1))
            QCOMPARE(file_bytes(folder + "/" + name), name.toUtf8());
    }

    // A page damaged in the middle of a table is not read at start; the first read or write that
    // meets it, on whichever thread, has the file kept beside it and made again as at start: one box
    // naming both, a fresh database in use at once, and nothing asked of the next start.
    void damaged_page_met_later_data()
    {
        QTest::addColumn<bool>("worker"); // met by a read on a worker thread
        QTest::newRow("read on the interface thread") << false;
        QTest::newRow("read on a worker thread") << true;
    }
    void damaged_page_met_later()
    {
        QFETCH(bool, worker);
        TempHome home;
        Clock::set_fixed(QDateTime(QDate(2026, 5, 26), QTime(9, 30, 5)));
        const auto reset_clock = qScopeGuard([] { Clock::reset(); });
        const QString config = QDir::homePath() + "/zodururoze/config/";
        const QString db_path = config + "config.db";
        MsgBox::Recorder boxes;
        MainWindow::set_start_window_factory([](MainWindow *) { return new QWidget(); });
        const auto reset_factory = qScopeGuard([] { MainWindow::set_start_window_factory({}); });
        auto window = std::make_unique<MainWindow>();
        QCOMPARE(boxes.count(), 0);

        // A synchronised cache: some sixty pages of net values.
        constexpr int funds = 1500;
        OptionConfig::DataList archive, values, ratings;
        for (int i = 0; i < funds; ++i) {
            const QString code = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
            archive.append({code, "QLXNY", "青岚新能源混合A", "混合型-偏股", "QINGLANXINNENGYUAN"});
            values.append({code, "青岚新能源混合A", 1.5, "1.6", 1.4, 1.5, 0.1, 0.35, "开放申购", "开放赎回",
                           1.5, "2026-05-25", "2026-05-22"});
            ratings.append({code, "青岚新能源混合A", "经理", "公司", 0, "3", "4", "2", "5", "0.15%", "混合型",
                            "2024-01-01", QVariant()});
        }
        QVERIFY(OptionConfig::batch_insert_fund_archive(archive));
        QVERIFY(OptionConfig::batch_insert_fund_net_value(values));
        QVERIFY(OptionConfig::batch_insert_fund_rating_all(ratings));
        QCOMPARE(OptionConfig::query_fund_net_value_list().size(), funds);
        OptionSql::connection().close();
        QVERIFY(damaged_page::zero_table_page(db_path, QStringLiteral("fund_net_value")) > 0);
        QVERIFY(damaged_page::integrity(db_path).contains(QStringLiteral("error code 11")));
        const QByteArray damaged = file_bytes(db_path);

        // The read fails as any failed read does; the repair follows from a call of its own.
        qsizetype read = -1;
        if (worker) {
            QThread *thread = QThread::create([&read] {
                read = OptionConfig::query_fund_net_value_list().size();
                OptionConfig::release_thread_connection();
            });
            thread->start();
            QVERIFY(thread->wait(10000));
            delete thread;
        } else {
            read = OptionConfig::query_fund_net_value_list().size();
        }
        QVERIFY(read < funds);
        QTRY_COMPARE(boxes.count(), 1);
        const QString kept = config + "config.db.damaged-20260526-093005";
        QCOMPARE(boxes.texts(),
                 QStringList{
                     QStringLiteral("The local database could not be read as a database. It has been kept "
                                    "as %1, and a new one has been made from the template:%2\nThe newest 3 "
                                    "damaged databases are kept in the folder %3.")
                         .arg(kept, db_path, QDir::homePath() + "/zodururoze/config")});
        QCOMPARE(boxes.shown().first().icon, QMessageBox::Warning);
        QCOMPARE(file_bytes(kept), damaged);
        QVERIFY(owner_only(kept));
        QCOMPARE(database_files(config), (QStringList{"config.db", "config.db.damaged-20260526-093005"}));

        // A fresh database in use at once; reads that come later show no second box.
        QCOMPARE(OptionConfig::query_fund_net_value_list().size(), 0);
        QVERIFY(OptionSql::usable());
        QVERIFY(owner_only(db_path));
        QVERIFY(OptionConfig::batch_insert_fund_archive(archive));
        QVERIFY(OptionConfig::batch_insert_fund_net_value(values));
        QVERIFY(OptionConfig::batch_insert_fund_rating_all(ratings));
        QCOMPARE(OptionConfig::query_fund_net_value_list().size(), funds);
        QCOMPARE(damaged_page::integrity(db_path), QStringLiteral("ok"));
        QCoreApplication::sendPostedEvents(); // nothing queued is left to show a box
        QCoreApplication::processEvents();
        QCOMPARE(boxes.count(), 1);

        // The next start finds the new file whole: no box.
        window.reset();
        boxes.clear();
        window = std::make_unique<MainWindow>();
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(OptionConfig::query_fund_net_value_list().size(), funds);
    }

    // Repair after repair while the program runs: each box names the copy it kept, and names an older
    // copy as deleted only when this repair deleted it; what the box says is what the folder holds.
    void several_repairs_keep_the_newest_copies_and_say_which_went()
    {
        TempHome home;
        const QDateTime start(QDate(2026, 5, 26), QTime(9, 30, 5));
        Clock::set_fixed(start);
        const auto reset_clock = qScopeGuard([] { Clock::reset(); });
        const QString folder = QDir::homePath() + "/zodururoze/config";
        const QString db_path = folder + "/config.db";
        MsgBox::Recorder boxes;
        MainWindow::set_start_window_factory([](MainWindow *) { return new QWidget(); });
        const auto reset_factory = qScopeGuard([] { MainWindow::set_start_window_factory({}); });
        MainWindow window;
        QCOMPARE(boxes.count(), 0);

        struct Repair
        {
            int seconds; // after the start
            QString kept;
            QStringList deleted;
        };
        const QString stamp = QStringLiteral("config.db.damaged-20260526-0930");
        const QList<Repair> repairs = {
            {0, stamp + "05", {}},
            {1, stamp + "06", {}},
            {1, stamp + "06-2", {}}, // a second one in the same second
            {2, stamp + "07", {stamp + "05"}},
            {3, stamp + "08", {stamp + "06"}},
        };
        QStringList held; // the kept copies, oldest first
        for (qsizetype i = 0; i < repairs.size(); ++i) {
            const Repair &repair = repairs.at(i);
            Clock::set_fixed(start.addSecs(repair.seconds));
            OptionSql::connection().close();
            const QByteArray damaged = QByteArray(4096, char('a' + i));
            QVERIFY(write_bytes(db_path, damaged));
            OptionConfig::query_fund_net_value_list(); // meets the damage
            QTRY_COMPARE(boxes.count(), i + 1);

            QString text = QStringLiteral("The local database could not be read as a database. It has been "
                                          "kept as %1, and a new one has been made from the template:%2\n"
                                          "The newest 3 damaged databases are kept in the folder %3.")
                               .arg(folder + "/" + repair.kept, db_path, folder);
            for (const QString &name : repair.deleted)
                text += QStringLiteral("\nThe older damaged database %1 has been deleted.")
                            .arg(folder + "/" + name);
            QCOMPARE(boxes.texts().last(), text);

            held.append(repair.kept);
            for (const QString &name : repair.deleted)
                held.removeOne(name);
            QStringList expected = held;
            expected << "config.db";
            expected.sort();
            QCOMPARE(database_files(folder), expected);
            QCOMPARE(file_bytes(folder + "/" + repair.kept), damaged);
            QVERIFY(OptionSql::usable());
        }
    }

    // The start's boxes as a Chinese user reads them: the whole text in Chinese, the path named, the
    // cause in the program's words (never the system's English), and a file in the data folder's place
    // named as such. A file of 0 bytes is an empty database, as at a first start: no box.
    void start_boxes_in_chinese_data()
    {
        QTest::addColumn<QString>("fault");    // "file in the way", "config file in the way", "unwritable"
        QTest::addColumn<QString>("database"); // what config.db is (make_database); "" none
        QTest::addColumn<QString>("text");     // the one box; %1 the home folder; empty: none
        QTest::newRow("unwritable data folder")
            << "unwritable data folder"
            << ""
            << "本地创建目录失败，请确认对于该目录是否有写入权限:%1/zodururoze/config/";
        QTest::newRow("a file in place of the data folder")
            << "file in the way"
            << ""
            << "本地数据目录的位置上有一个同名文件，无法创建目录。请移走或重命名此文件：%1/zodururoze";
        QTest::newRow("a file in place of the configuration folder")
            << "config file in the way"
            << ""
            << "本地数据目录的位置上有一个同名文件，无法创建目录。请移走或重命名此文件：%1/zodururoze/config";
        QTest::newRow("garbage database") << ""
                                          << "garbage"
                                          << "本地数据库无法作为数据库读取，已保留为 "
                                             "%1/zodururoze/config/config.db.damaged-20260526-093005，"
                                             "并已从模板新建数据库：%1/zodururoze/config/config.db\n"
                                             "已损坏的数据库只保留最新的 3 个，位于目录 "
                                             "%1/zodururoze/config。";
        QTest::newRow("0-byte database") << ""
                                         << "empty"
                                         << "";
        QTest::newRow("a folder in place of the database")
            << ""
            << "folder"
            << "打开配置数据库失败：(%1/zodururoze/config/config.db) (此位置是一个目录，而不是数据库文件)";
        QTest::newRow("unwritable folder without a database")
            << "unwritable"
            << ""
            << "初始化配置数据文件失败，请确认该目录是否具有相应权限：%1/zodururoze/config/config.db "
               "(目录不可写入)";
        QTest::newRow("unwritable folder with a database")
            << "unwritable"
            << "template"
            << "本地数据库无法写入，同步的数据和关注的基金都无法保存。请检查此目录是否可写："
               "%1/zodururoze/config/ (目录不可写入)";
        QTest::newRow("unwritable folder with a 0-byte database")
            << "unwritable"
            << "empty"
            << "本地数据库无法写入，同步的数据和关注的基金都无法保存。请检查此目录是否可写："
               "%1/zodururoze/config/ (目录不可写入)";
        QTest::newRow("unwritable folder with a garbage database")
            << "unwritable"
            << "garbage"
            << "本地数据库无法作为数据库读取，也无法将其移开以新建数据库：%1/zodururoze/config/config.db "
               "(目录不可写入)";
    }
    void start_boxes_in_chinese()
    {
        QFETCH(QString, fault);
        QFETCH(QString, database);
        QFETCH(QString, text);
        QTranslator chinese;
        QVERIFY(chinese.load(QStringLiteral("main_interface_zh_CN.qm"),
                             QCoreApplication::applicationDirPath() + QStringLiteral("/translations")));
        QCoreApplication::installTranslator(&chinese);
        const auto remove_translator = qScopeGuard([&] { QCoreApplication::removeTranslator(&chinese); });
        TempHome home;
        Clock::set_fixed(QDateTime(QDate(2026, 5, 26), QTime(9, 30, 5)));
        const auto reset_clock = qScopeGuard([] { Clock::reset(); });
        const QString data = QDir::homePath() + "/zodururoze";
        const QString config = data + "/config/";
        std::unique_ptr<UnwritableFolder> unwritable;
        if (fault == QLatin1String("file in the way")) {
            QVERIFY(write_bytes(data, "not a folder"));
        } else if (fault == QLatin1String("config file in the way")) {
            QVERIFY(QDir().mkpath(data));
            QVERIFY(write_bytes(data + "/config", "not a folder"));
        } else if (fault == QLatin1String("unwritable data folder")) {
            QVERIFY(QDir().mkpath(data));
            unwritable = std::make_unique<UnwritableFolder>(data);
        } else {
            QVERIFY(QDir().mkpath(config));
            QVERIFY(make_database(config + "config.db", database));
            if (fault == QLatin1String("unwritable")) {
                unwritable = std::make_unique<UnwritableFolder>(config);
                // The program gives its own folder its owner's write back; only the flag holds.
                if (unwritable->by_permissions())
                    QSKIP("only the immutable flag keeps the program's own folder unwritable, and it cannot "
                          "be set here");
            }
        }
        if (unwritable && !unwritable->isValid())
            QSKIP("the folder cannot be made unwritable here");

        MsgBox::Recorder boxes;
        MainWindow::set_start_window_factory([](MainWindow *) { return new QWidget(); });
        const auto reset_factory = qScopeGuard([] { MainWindow::set_start_window_factory({}); });
        {
            MainWindow window;
            // The box is the window's: it is seen while the window lasts, until it is answered.
            QTRY_VERIFY(!MsgBox::waiting());
        }
        QCOMPARE(boxes.texts(), text.isEmpty() ? QStringList() : QStringList{text.arg(QDir::homePath())});
        if (!text.isEmpty() && database == QLatin1String("garbage") && !unwritable) {
            QCOMPARE(boxes.shown().first().title, QStringLiteral("警告"));
        } else if (!text.isEmpty()) {
            QCOMPARE(boxes.shown().first().title, QStringLiteral("错误"));
        }
    }

    // A box over the main window while it is hidden behind the start window stands over the start
    // window, not at the screen's corner.
    void box_of_hidden_main_window_over_start_window()
    {
        MainWindowHarness harness;
        QWidget *start = harness.window->start_window.data();
        QVERIFY(start && start->isVisible());
        start->setGeometry(40, 50, 300, 400);
        QVERIFY(harness.window->isHidden());
        QList<QRect> placed;
        harness.boxes.on_box([&](QMessageBox &box) { placed << box.frameGeometry(); });
        MsgBox::error_box(harness.window.get(), QStringLiteral("x"));
        QCOMPARE(harness.boxes.count(), 1);
        QVERIFY2((placed.first().center() - start->frameGeometry().center()).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("box at %1,%2").arg(placed.first().x()).arg(placed.first().y())));
    }
};

QTEST_MAIN(TestStartUp)
#include "tst_start_up.moc"
