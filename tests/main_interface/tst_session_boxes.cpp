// The boxes of a sign-in (UserSession::box) as the user meets them: one that waits for its turn
// behind a box still up comes only while its sign-in lasts, never over the next user's window.
#include "main_window_harness.h"

#include "common/service_client.h"

#include "local_service_fixture.h"
#include "service_fault.h"

#include <QAction>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

namespace {

const QString followed_list_path = QStringLiteral("/user/my_followed_funds");
const QString empty_question = QStringLiteral("本地数据库为空，请确认是否立即同步数据？");

// Every request sent has been answered and its reply handled.
bool settled()
{
    return net::ServiceClient::manager()->findChildren<QNetworkReply *>().isEmpty();
}

} // namespace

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
};

QTEST_MAIN(TestSessionBoxes)
#include "tst_session_boxes.moc"
