// The boxes of a sign-in (BoxPlace, Kind::Session) as the user meets them: one that waits for its
// turn behind a box still up comes only while its sign-in lasts, never over the next user's window;
// one that comes while the main window is hidden to the tray or minimised waits until the window is
// back on screen, never on an empty desktop.
#include "main_window_harness.h"

#include "common/service_client.h"
#include "options/option_config.h"

#include "local_service_fixture.h"
#include "service_fault.h"
#include "service_state.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>

namespace {

const QString followed_list_path = QStringLiteral("/user/my_followed_funds");
const QString empty_question = QStringLiteral("本地数据库为空，请确认是否立即同步数据？");

// Every request sent has been answered and its reply handled.
bool settled()
{
    return net::ServiceClient::manager()->findChildren<QNetworkReply *>().isEmpty();
}

// What the program has already asked of the event loop has run.
bool caught_up()
{
    bool reached = false;
    QMetaObject::invokeMethod(
        qApp, [&reached] { reached = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&reached] { return reached; }, 5000);
}

// The boxes of the session that come while the main window is away.
enum class SessionBox {
    SyncFailure,   // the synchronisation's download fails
    VersionCheck,  // the version check fails
    FollowedStore, // the followed funds read at sign-in cannot be stored
};

enum class Away {
    Tray,      // closed by its X: hidden to the tray
    Minimised, // minimised to the task bar
};

} // namespace

Q_DECLARE_METATYPE(SessionBox)
Q_DECLARE_METATYPE(Away)

class TestSessionBoxes : public QObject
{
    Q_OBJECT

private slots:
    // A's followed-funds refresh fails while a box is up, so its failure box waits for its turn; A
    // logs out and B signs in before the box up is answered. When its turn comes, the failure of A's
    // refresh is not shown over B's window; B's own start question comes as it would.
    void a_signed_out_users_box_never_comes_over_the_next_sign_in()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        const LocalServiceFixture::User a = service.add_signed_in_user();
        const LocalServiceFixture::User b =
            service.add_signed_in_user(QStringLiteral("13800000002"), QStringLiteral("secret-2"));
        MainWindowHarness h;
        h.sign_in(a);
        h.boxes.answer(QMessageBox::No);
        h.window->show_main_window();
        QTRY_VERIFY(!MsgBox::waiting() && settled()); // the start checks are done
        QCOMPARE(h.boxes.texts(), QStringList{empty_question});
        h.boxes.clear();

        // A box of the user's is up; A's refresh fails meanwhile.
        h.boxes.hold(true);
        MsgBox::information_box(h.window.get(), QStringLiteral("一个仍在屏幕上的提示"));
        QVERIFY(h.boxes.up());
        ServiceFault fault;
        fault.status = 500;
        fault.body = "{}";
        service->set_fault(followed_list_path, fault);
        h.window->update_my_followed_funds();
        QVERIFY(service.wait_for_requests(1, 5000, followed_list_path));
        QTRY_VERIFY(settled());

        // A logs out and B signs in, the box still up.
        h.window->act_log_out->trigger();
        QVERIFY(!h.window->isVisible());
        h.sign_in(b);
        h.window->show_main_window();
        QTRY_VERIFY(h.window->isVisible());

        h.boxes.hold(false);
        h.boxes.answer(QMessageBox::No);
        QVERIFY(h.boxes.answer_up(QMessageBox::Ok));
        // B's start question comes after every step that waited before it: A's box had its turn.
        QTRY_VERIFY(h.boxes.texts().contains(empty_question));
        QTRY_VERIFY(!MsgBox::waiting());
        QCOMPARE(h.boxes.texts(), (QStringList{QStringLiteral("一个仍在屏幕上的提示"), empty_question}));
    }

    // A box of the session comes while the main window is away (hidden to the tray, or minimised):
    // nothing comes on the empty desktop meanwhile (the synchronisation says it on the status line
    // and in its log); the box comes over the main window once the user brings it back.
    void a_box_waits_while_the_main_window_is_away_data()
    {
        QTest::addColumn<SessionBox>("which");
        QTest::addColumn<Away>("away");
        QTest::addColumn<QString>("text");
        const QString sync = QStringLiteral("Data request failed:服务器内部错误（HTTP 500）");
        const QString version =
            QStringLiteral("Check version - data request failed:服务器内部错误（HTTP 500）");
        const QString store = QStringLiteral("批量插入我关注的基金数据失败。");
        QTest::newRow("synchronisation, tray") << SessionBox::SyncFailure << Away::Tray << sync;
        QTest::newRow("synchronisation, minimised") << SessionBox::SyncFailure << Away::Minimised << sync;
        QTest::newRow("version check, tray") << SessionBox::VersionCheck << Away::Tray << version;
        QTest::newRow("version check, minimised") << SessionBox::VersionCheck << Away::Minimised << version;
        QTest::newRow("followed funds' store, tray") << SessionBox::FollowedStore << Away::Tray << store;
        QTest::newRow("followed funds' store, minimised")
            << SessionBox::FollowedStore << Away::Minimised << store;
    }

    void a_box_waits_while_the_main_window_is_away()
    {
        QFETCH(SessionBox, which);
        QFETCH(Away, away);
        QFETCH(QString, text);
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        const LocalServiceFixture::User user = service.add_signed_in_user();
        MainWindowHarness h;
        h.sign_in(user);
        h.boxes.answer(QMessageBox::No);
        h.window->show_main_window();
        QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
        QTRY_VERIFY(!MsgBox::waiting() && settled()); // the start checks are done
        h.boxes.clear();
        MainWindow &w = *h.window;

        // The request that fails is slow: the user puts the window away meanwhile.
        ServiceFault slow;
        slow.delay_ms = 600;
        slow.times = 1;
        QString path;
        switch (which) {
        case SessionBox::SyncFailure:
            path = QStringLiteral("/fund/fund_archive_list");
            slow.status = 500;
            slow.body = "{}";
            service->set_fault(path, slow);
            w.act_data_sync->trigger();
            break;
        case SessionBox::VersionCheck:
            path = QStringLiteral("/common/version");
            slow.status = 500;
            slow.body = "{}";
            service->set_fault(path, slow);
            w.act_check_update->trigger();
            break;
        case SessionBox::FollowedStore: {
            path = followed_list_path;
            // The database refuses the list the service sends.
            QSqlQuery refuse(OptionConfig::get_db());
            QVERIFY(refuse.exec("CREATE TRIGGER refuse_all BEFORE INSERT ON followed_fund "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
            service->with_state([&user](ServiceState &state) {
                state.followed(user.id) = {{"110022", "2025-06-06 11:00:00"}};
            });
            service->set_fault(path, slow);
            w.update_my_followed_funds();
            break;
        }
        }
        QVERIFY(service.wait_for_requests(1, 5000, path));
        if (away == Away::Tray)
            w.close();
        else
            w.showMinimized();
        QVERIFY(!w.isVisible() || w.isMinimized());

        // The reply has come and been handled: no box came meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
        if (which == SessionBox::SyncFailure)
            QTRY_VERIFY(w.act_data_sync->isEnabled()); // the run has ended
        QVERIFY(caught_up());
        QTRY_VERIFY_WITH_TIMEOUT(!MsgBox::waiting(), 10000);
        QVERIFY2(h.boxes.count() == 0, qPrintable(h.boxes.texts().join('|')));
        if (which == SessionBox::SyncFailure)
            QCOMPARE(w.notify_status_text->text(),
                     QStringLiteral("Data request error, synchronization stopped: ") + text);

        // The user brings the window back: the box comes over it, once it is on screen.
        bool on_screen_then = false;
        h.boxes.on_box(
            [&w, &on_screen_then](QMessageBox &) { on_screen_then = w.isVisible() && !w.isMinimized(); });
        h.boxes.answer(QMessageBox::No); // the empty archive's question, asked again as it shows
        if (away == Away::Tray)
            w.show_main_window();
        else
            w.showNormal();
        QTRY_VERIFY_WITH_TIMEOUT(h.boxes.texts().contains(text), 10000);
        QTRY_VERIFY(!MsgBox::waiting());
        QVERIFY(on_screen_then);
        QCOMPARE(h.boxes.texts().count(text), 1);
        for (const MsgBox::Shown &box : h.boxes.shown()) {
            if (box.text == text)
                QCOMPARE(box.parent, static_cast<QWidget *>(&w));
        }
    }

    // The version check fails while the user has a chooser's list open on 基金评级: its box waits
    // until the user has closed the list, then comes over the main window.
    void a_box_waits_for_an_open_chooser_list()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        const LocalServiceFixture::User user = service.add_signed_in_user();
        MainWindowHarness h;
        h.sign_in(user);
        h.boxes.answer(QMessageBox::No);
        h.window->show_main_window();
        QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
        QTRY_VERIFY(!MsgBox::waiting() && settled());
        MainWindow &w = *h.window;
        w.act_fund_rating->trigger();
        QWidget *page = w.tabs_view->currentWidget();
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
        h.boxes.clear();

        QComboBox *chooser = nullptr;
        for (QComboBox *combo : page->findChildren<QComboBox *>()) {
            if (combo->isVisible() && combo->isEnabled()) {
                chooser = combo;
                break;
            }
        }
        QVERIFY(chooser);
        QTest::mouseClick(chooser, Qt::LeftButton);
        QTRY_VERIFY(chooser->view()->isVisible());

        service->set_reply("/common/version", 500, "{}");
        w.act_check_update->trigger();
        QVERIFY(service.wait_for_requests(1, 5000, "/common/version"));
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
        QVERIFY(caught_up());
        QVERIFY(chooser->view()->isVisible());
        QVERIFY(MsgBox::waiting());
        QCOMPARE(h.boxes.count(), 0);

        QTest::keyClick(chooser->view(), Qt::Key_Escape);
        QTRY_VERIFY(!chooser->view()->isVisible());
        QTRY_COMPARE(h.boxes.texts(), QStringList{QStringLiteral(
                                          "Check version - data request failed:服务器内部错误（HTTP 500）")});
        QCOMPARE(h.boxes.shown().first().parent, static_cast<QWidget *>(&w));
        QTRY_VERIFY(!MsgBox::waiting());
    }
};

QTEST_MAIN(TestSessionBoxes)
#include "tst_session_boxes.moc"
