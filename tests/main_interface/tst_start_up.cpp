// Start-up steps: locale choice, catalogue installation, splash screen, template database copy
// and the database preparation of the main window.
#include "main_window_harness.h"

#include "main_interface/database_template.h"
#include "main_interface/option.h"
#include "main_interface/start_up.h"

#include "common/utils.h"
#include "options/option_config.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>
#include <QSettings>
#include <QSize>
#include <QSplashScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QWindow>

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
        const QString system = QLocale::system().name();
        const QString by_system = (system == "en" || system == "zh_CN") ? system : QStringLiteral("en");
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
            << "Failed to create the local directory. Please check if you have write permission for "
               "this directory:%1/zodururoze/config/";
        QTest::newRow("file that is no database")
            << "garbage"
            << "Failed to open configuration database:(%1/zodururoze/config/config.db)";
    }
    void start_time_boxes()
    {
        QFETCH(QString, fault);
        QFETCH(QString, text);
        TempHome home;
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
        QCOMPARE(box.title, QStringLiteral("Error"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(splash_up, QList<bool>{false});
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(screen.contains(placed.first()));
        QVERIFY2((placed.first().center() - screen.center()).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("box at %1,%2").arg(placed.first().x()).arg(placed.first().y())));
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
