// The version check against the stand-in service: newer, equal, older and malformed replies; and
// the start checks of a show while one of their boxes is open.
#include "main_window_harness.h"

#include "client_idle.h"
#include "local_service_fixture.h"
#include "quoted_json.h"
#include "service_state.h"

#include "common/service_client.h"
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>
#include <QWindow>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QShowEvent>
#include <QTest>

namespace {
// Catches the addresses the program asks the browser to open (http and https) while it exists.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    UrlCatcher()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
    }
    ~UrlCatcher() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};
} // namespace

class TestVersionCheck : public QObject
{
    Q_OBJECT

private:
    // Runs "Check update" (the version check on this system) and waits for its reply to be handled.
    static void check_and_wait(MainWindowHarness &h, LocalServiceFixture &service)
    {
        const int before = service->request_count("/common/version");
        h.window->act_check_update->trigger();
        QVERIFY(service.wait_for_requests(before + 1, 5000, "/common/version"));
        // Every reply is released once handled.
        QTRY_COMPARE(net::ServiceClient::manager()->findChildren<QNetworkReply *>().size(), 0);
        // What follows the box runs from its answer.
        QTRY_VERIFY(!MsgBox::waiting());
    }

private slots:
    void initTestCase() { qputenv("TAMREL_WEBSITE_URL", "https://site.example"); }

    void reply_decides_prompt_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("prompt");
        QTest::addColumn<QString>("opened");
        QTest::newRow("newer") << 200
                               << q("{'internal_num':202605262,'version':'0.13.0','release_note':'a;b；c',"
                                    "'package_url':'https://dl.example/setup.deb'}")
                               << true << "https://dl.example/setup.deb";
        QTest::newRow("newer as text, no package")
            << 200 << q("{'internal_num':'202605262','version':'0.13.0','release_note':'x'}") << true
            << "https://site.example";
        QTest::newRow("newer, link not http") << 200
                                              << q("{'internal_num':202605300,'version':'1','release_note':'"
                                                   "x','package_url':'file:///etc/passwd'}")
                                              << true << "https://site.example";
        // The same reading as the start window: a fraction is cut, a number beyond the range is newer.
        QTest::newRow("newer, fractional")
            << 200 << q("{'internal_num':202605262.5,'version':'1','release_note':'x'}") << true
            << "https://site.example";
        QTest::newRow("newer, beyond the range")
            << 200 << q("{'internal_num':18446744073709551615,'version':'1','release_note':'x'}") << true
            << "https://site.example";
        QTest::newRow("equal") << 200 << q("{'internal_num':202605261,'release_note':'x'}") << false << "";
        QTest::newRow("older") << 200 << q("{'internal_num':1,'release_note':'x'}") << false << "";
        QTest::newRow("absent number") << 200 << q("{'release_note':'x'}") << false << "";
        QTest::newRow("not json") << 200 << QByteArray("<html>oops") << false << "";
        QTest::newRow("array") << 200 << q("[1,2]") << false << "";
        QTest::newRow("bad number") << 200 << q("{'internal_num':'abc','release_note':'x'}") << false << "";
        QTest::newRow("newer, no notes") << 200 << q("{'internal_num':202605262}") << false << "";
    }
    void reply_decides_prompt()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, prompt);
        QFETCH(QString, opened);
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        service->set_reply("/common/version", status, body);
        MainWindowHarness h;
        UrlCatcher browser;
        h.boxes.answer(QMessageBox::Ok);
        check_and_wait(h, service);

        const ServiceRequest request = service->last_request("/common/version");
        QCOMPARE(request.query_value("app_name"), QStringLiteral("zodururoze"));
        QVERIFY(QStringList({"deb", "rpm", "unknown"}).contains(request.query_value("platform")));
        QVERIFY(!request.has_header("Authorization"));

        QCOMPARE(h.boxes.count(), prompt ? 1 : 0);
        if (prompt) {
            QCOMPARE(h.boxes.shown().first().title, QStringLiteral("ZoduruRoze - Friendly Reminder:"));
            QCOMPARE(browser.opened, QList<QUrl>{QUrl(opened)});
        } else {
            QVERIFY(browser.opened.isEmpty());
        }
    }

    void prompt_text_and_cancel()
    {
        LocalServiceFixture service;
        service->with_state([](ServiceState &state) {
            state.version_internal_num = 202605262;
            state.version_text = "0.13.0";
            state.version_release_note = "a;b；c";
        });
        MainWindowHarness h;
        UrlCatcher browser;
        h.boxes.answer(QMessageBox::Cancel);
        check_and_wait(h, service);
        QCOMPARE(h.boxes.count(), 1);
        QCOMPARE(h.boxes.shown().first().text,
                 QStringLiteral("The current software version is not the latest version!\n"
                                "The latest version is V0.13.0(Internal version number:202605262)，\n"
                                "Update Details:\na\nb\nc\nClick to confirm and download......"));
        QVERIFY(browser.opened.isEmpty());
    }

    void current_build_from_the_service_is_silent()
    {
        LocalServiceFixture service; // the stand-in announces this build's own number
        MainWindowHarness h;
        check_and_wait(h, service);
        QCOMPARE(h.boxes.count(), 0);
    }

    // Restoring the window (or a box bringing it up) delivers show events while a start check's box
    // is open: they ask nothing and send nothing, so one show gives at most one question and one
    // version box. Once the box is answered, the next show checks again.
    void show_while_a_start_box_is_open_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("open_box");   // the title of the box during which the shows come
        QTest::addColumn<QStringList>("titles"); // every box of the first show, in order
        const QString question = QStringLiteral("本地数据检查");
        const QString prompt = QStringLiteral("ZoduruRoze - Friendly Reminder:");
        const QByteArray current = q("{'internal_num':202605261,'release_note':'x'}");
        const QByteArray newer = q("{'internal_num':202605262,'version':'0.13.0','release_note':'a;b'}");
        QTest::newRow("start question") << 200 << current << question << QStringList{question};
        QTest::newRow("update prompt") << 200 << newer << prompt << QStringList{question, prompt};
        QTest::newRow("version failure box")
            << 500 << QByteArray("{}") << QStringLiteral("错误:") << QStringList{question, "错误:"};
    }
    void show_while_a_start_box_is_open()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, open_box);
        QFETCH(QStringList, titles);
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        service->set_reply("/common/version", status, body);
        MainWindowHarness h; // a fresh home: the archive is empty, so a show asks the start question
        MainWindow &w = *h.window;
        for (int i = 0; i < 20; ++i)
            h.boxes.answer(QMessageBox::No); // every question and prompt answered "No"
        bool shows_sent = false;
        h.boxes.on_box([&](QMessageBox &box) {
            if (shows_sent || box.windowTitle() != open_box)
                return;
            shows_sent = true;
            // While the box is open the window is shown three times, and replies may arrive.
            for (int i = 0; i < 3; ++i) {
                QShowEvent show;
                QApplication::sendEvent(&w, &show);
            }
            QVERIFY(QTest::qWaitFor([] { return client_idle(); }, 10000)); // their replies arrive
        });

        w.show();
        QTRY_COMPARE(h.boxes.titles(), titles);
        QTRY_VERIFY(client_idle()); // nothing more comes: every reply is handled
        QVERIFY(shows_sent);
        QCOMPARE(h.boxes.titles(), titles);
        QCOMPARE(service->request_count("/common/version"), 1);

        // The boxes are answered: the next show checks again.
        h.boxes.clear();
        for (int i = 0; i < 20; ++i)
            h.boxes.answer(QMessageBox::No);
        w.hide();
        w.show();
        QVERIFY(service.wait_for_requests(2, 5000, "/common/version"));
        QTRY_COMPARE(h.boxes.titles(), titles);
    }

    // A first sign-in: the empty-database question comes first, once the window is on screen; the
    // box of the version check or of the followed funds that comes while it is up waits until it has
    // been answered, then comes up over the window. Never two boxes at once.
    void first_show_asks_first_one_box_at_a_time_data()
    {
        QTest::addColumn<QString>("path"); // the request whose reply brings the second box
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("title"); // the second box
        QTest::addColumn<QString>("text");
        QTest::newRow("newer version announced")
            << "/common/version" << 200
            << q("{'internal_num':202605262,'version':'0.13.0','release_note':'a','package_url':'https://"
                 "dl.example/x.deb'}")
            << "ZoduruRoze - Friendly Reminder:"
            << "The current software version is not the latest version!\nThe latest version is "
               "V0.13.0(Internal "
               "version number:202605262)，\nUpdate Details:\na\nClick to confirm and download......";
        QTest::newRow("version check failing")
            << "/common/version" << 404 << QByteArray("<html>not found</html>") << "错误:"
            << "Check version - data request failed:请求的内容不存在（HTTP 404）";
        QTest::newRow("followed funds failing")
            << "/user/my_followed_funds" << 500 << QByteArray("{}") << "错误:"
            << "查询我的基金失败.";
    }
    void first_show_asks_first_one_box_at_a_time()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, title);
        QFETCH(QString, text);
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        service->set_reply(path, status, body);
        MainWindowHarness h; // a fresh home: the archive is empty, so the first show asks
        MainWindow &w = *h.window;
        UrlCatcher browser;
        h.sign_in(service.add_signed_in_user());
        w.start_window->close(); // as the sign-in does
        h.boxes.answer(QMessageBox::No);
        h.boxes.answer(QMessageBox::Cancel);
        const QString question = QStringLiteral("本地数据检查");
        int up = 0;
        bool stacked = false;
        QStringList off_screen; // the boxes that came while the window was not on screen
        h.boxes.on_box([&](QMessageBox &box) {
            stacked = stacked || up > 0;
            if (!w.windowHandle() || !w.windowHandle()->isExposed())
                off_screen << box.windowTitle();
            ++up;
            // The other reply comes while the question is up.
            if (box.windowTitle() == question && service.wait_for_requests(1, 5000, path))
                QVERIFY(QTest::qWaitFor([] { return client_idle(); }, 10000));
            --up;
        });

        // As the sign-in hands over: the window comes up, then the followed funds are asked for.
        w.show();
        w.update_my_followed_funds();
        QTRY_COMPARE(h.boxes.titles(), (QStringList{question, title}));
        QTRY_VERIFY(client_idle()); // nothing more comes: every reply is handled
        QCOMPARE(h.boxes.titles(), (QStringList{question, title}));
        QCOMPARE(h.boxes.texts().last(), text);
        QVERIFY(!stacked);
        QCOMPARE(off_screen, QStringList());
        QVERIFY(browser.opened.isEmpty());
        w.hide();
    }

    void http_failure_is_reported()
    {
        LocalServiceFixture service;
        service->set_reply("/common/version", 404, "<html>not found</html>");
        MainWindowHarness h;
        check_and_wait(h, service);
        QCOMPARE(h.boxes.count(), 1);
        QCOMPARE(h.boxes.shown().first().title, QStringLiteral("错误:"));
        QCOMPARE(h.boxes.shown().first().text,
                 QStringLiteral("Check version - data request failed:请求的内容不存在（HTTP 404）"));
    }
};

QTEST_MAIN(TestVersionCheck)
#include "tst_version_check.moc"
