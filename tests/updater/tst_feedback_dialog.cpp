#include "../main_interface/main_window_harness.h"
#include "client_idle.h"
#include "local_service_fixture.h"
#include "service_state.h"

#include "common/app_version.h"
#include "common/service_client.h"
#include "common/token_manager.h"
#include "components/msg_box.h"
#include "main_interface/feedback.h"
#include "services/change_sender.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

namespace {

const QString thanks =
    QStringLiteral("Thank you for your feedback. We will take your comments seriously and respond "
                   "accordingly. Thanks again!");
const QString unknown_timed_out =
    QStringLiteral("The request timed out and its outcome is unknown: the service may have received your "
                   "feedback. Please do not send it again.");
const QString unknown_cut =
    QStringLiteral("No whole reply came and the outcome is unknown: the service may have received your "
                   "feedback. Please do not send it again.");

void sign_in(const QVariant &user_id, const QString &token)
{
    TokenManager::instance().set_user_id(user_id);
    TokenManager::instance().set_token(token);
}

} // namespace

class TestFeedbackDialog : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { sign_in(QVariant(), QString()); }

    void body_bytes()
    {
        QCOMPARE(
            FeedbackDialog::feedback_body(7, QStringLiteral(" 138 "), QStringLiteral("Linux"),
                                          QStringLiteral("0.12.0"), QStringLiteral("zoduru-roze"),
                                          QStringLiteral(" 第一行\n\"二\" ")),
            QByteArray(
                "{\"app_name\":\"zoduru-roze\",\"content\":\" 第一行\\n\\\"二\\\" \",\"mobile\":\" 138 \","
                "\"platform\":\"Linux\",\"user_id\":7,\"version\":\"0.12.0\"}"));
    }

    void user_id_forms_data()
    {
        QTest::addColumn<QVariant>("user_id");
        QTest::addColumn<qlonglong>("number"); // -1: refused
        QTest::newRow("number") << QVariant(12) << qlonglong(12);
        QTest::newRow("digits") << QVariant(QStringLiteral("42")) << qlonglong(42);
        QTest::newRow("none") << QVariant() << qlonglong(-1);
        QTest::newRow("empty text") << QVariant(QString()) << qlonglong(-1);
        QTest::newRow("not a number") << QVariant(QStringLiteral("4x")) << qlonglong(-1);
        QTest::newRow("whole real") << QVariant(12.0) << qlonglong(12);
        QTest::newRow("fraction") << QVariant(12.5) << qlonglong(-1);
    }
    void user_id_forms()
    {
        QFETCH(QVariant, user_id);
        QFETCH(qlonglong, number);
        const auto result = FeedbackDialog::user_id_number(user_id);
        QCOMPARE(result.has_value(), number >= 0);
        if (result)
            QCOMPARE(*result, number);
    }

    void submit_is_accepted()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        const auto user = service.add_signed_in_user();
        sign_in(QString::number(user.id), user.token); // a user id kept as text goes as a number
        MsgBox::Recorder boxes;

        FeedbackDialog dialog;
        dialog.show();
        dialog.edit_mobile->setText(QStringLiteral(" 13800000001 "));
        dialog.edit_content->setHtml(QStringLiteral("<p><b>加粗</b>的意见</p><p>第二行</p>"));
        dialog.btn_ok->click();
        QVERIFY(!dialog.btn_ok->isEnabled()); // one press, one request
        QTRY_COMPARE_WITH_TIMEOUT(boxes.count(), 1, 5000);

        QCOMPARE(boxes.texts(), QStringList{thanks});
        QCOMPARE(boxes.titles(), QStringList{QStringLiteral("提示:")});
        QVERIFY(!dialog.isVisible());
        QCOMPARE(service->request_count(QStringLiteral("/common/feedback")), 1);
        const ServiceRequest request = service->last_request(QStringLiteral("/common/feedback"));
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.header("Authorization"), (QStringLiteral("Bearer ") + user.token).toUtf8());
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json;charset=UTF-8"));
        QCOMPARE(request.body,
                 QStringLiteral("{\"app_name\":\"zoduru-roze\",\"content\":\"加粗的意见\\n第二行\","
                                "\"mobile\":\" 13800000001 \",\"platform\":\"Linux\",\"user_id\":%1,"
                                "\"version\":\"%2\"}")
                     .arg(user.id)
                     .arg(QStringLiteral(TAMREL_VERSION_TEXT))
                     .toUtf8());
    }

    // 201 means the feedback is stored, whatever the body says: thanked, closed, sent once.
    void accepted_whatever_the_body_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not json") << QByteArray("created");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("error member") << QByteArray(R"({"error":"x"})");
    }
    void accepted_whatever_the_body()
    {
        QFETCH(QByteArray, body);
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        const auto user = service.add_signed_in_user();
        sign_in(user.id, user.token);
        service->set_reply(QStringLiteral("/common/feedback"), 201, body);
        MsgBox::Recorder boxes;
        FeedbackDialog dialog;
        dialog.show();
        dialog.edit_content->setPlainText(QStringLiteral("意见"));
        dialog.btn_ok->click();
        QTRY_COMPARE_WITH_TIMEOUT(boxes.count(), 1, 5000);
        QCOMPARE(boxes.texts(), QStringList{thanks});
        QVERIFY(!dialog.isVisible());
        QCOMPARE(service->request_count(QStringLiteral("/common/feedback")), 1);
    }

    void submit_fails_data()
    {
        QTest::addColumn<int>("status"); // 0: the stand-in's own answer; -1: nothing listens
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text"); // the whole text
        QTest::newRow("200 with error") << 200 << QByteArray("{\"error\":\"内容过长\"}")
                                        << QStringLiteral("Failed to submit feedback:内容过长");
        QTest::newRow("422 with error") << 422 << QByteArray("{\"error\":\"content is required\"}")
                                        << QStringLiteral("Failed to submit feedback:content is required");
        QTest::newRow("error without member")
            << 500 << QByteArray("{\"detail\":\"x\"}")
            << QStringLiteral("Failed to submit feedback:the service answered with status 500");
        // Only a note that cannot have reached the service fails without a reply.
        QTest::newRow("not sent") << -1 << QByteArray()
                                  << QStringLiteral("Failed to submit feedback:无法连接服务器（连接被拒绝）");
    }
    void submit_fails()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        const auto user = service.add_signed_in_user();
        sign_in(user.id, user.token);
        if (status > 0)
            service->set_reply(QStringLiteral("/common/feedback"), status, body);
        // Port 1 of the loopback address: nothing listens there.
        const QByteArray base = qgetenv("TAMREL_FUND_SERVICE_BASE_URL");
        const auto restore = qScopeGuard([base] { qputenv("TAMREL_FUND_SERVICE_BASE_URL", base); });
        if (status < 0)
            qputenv("TAMREL_FUND_SERVICE_BASE_URL", "http://127.0.0.1:1");
        MsgBox::Recorder boxes;

        FeedbackDialog dialog;
        dialog.show();
        dialog.edit_content->setPlainText(QStringLiteral("意见"));
        dialog.btn_ok->click();
        QTRY_COMPARE_WITH_TIMEOUT(boxes.count(), 1, 5000);
        QCOMPARE(boxes.titles(), QStringList{QStringLiteral("错误:")});
        QCOMPARE(boxes.texts().first(), text);
        // The dialog stays with its inputs, ready for another try.
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.btn_ok->isEnabled());
        QCOMPARE(dialog.edit_content->toPlainText(), QStringLiteral("意见"));
    }

    // A note whose connection is cut once it may have gone out (before the status line, or in the
    // middle of the body) may have been stored: it is said to be of unknown outcome and the dialog
    // closes, inviting no resend; the service holds it once.
    void cut_note_is_said_unknown_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("dropped") << 0;
        QTest::newRow("stored, then dropped") << 1;
        QTest::newRow("stored, half of its body") << 2;
    }
    void cut_note_is_said_unknown()
    {
        QFETCH(int, fault);
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        const auto user = service.add_signed_in_user();
        sign_in(user.id, user.token);
        const QString path = QStringLiteral("/common/feedback");
        if (fault == 0)
            service->set_drop(path);
        else if (fault == 1)
            service->set_drop_after_route(path);
        else
            service->set_cut_after_half_body(path);
        MsgBox::Recorder boxes;

        FeedbackDialog dialog;
        dialog.show();
        dialog.edit_content->setPlainText(QStringLiteral("意见"));
        dialog.btn_ok->click();
        QTRY_COMPARE_WITH_TIMEOUT(boxes.count(), 1, 5000);
        QCOMPARE(boxes.titles(), QStringList{QStringLiteral("提示:")});
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral(
                                    "No whole reply came and the outcome is unknown: the service may have "
                                    "received your feedback. Please do not send it again.")});
        QVERIFY(!dialog.isVisible());
        QCOMPARE(service->request_count(path), 1);
        int stored = 0;
        service->with_state([&](ServiceState &state) { stored = int(state.feedback.size()); });
        QCOMPARE(stored, fault == 0 ? 0 : 1);
    }

    void no_signed_in_user()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        MsgBox::Recorder boxes;
        FeedbackDialog dialog;
        dialog.edit_content->setPlainText(QStringLiteral("意见"));
        dialog.btn_ok->click();
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral(
                                    "Failed to submit feedback:please sign in before sending feedback")});
        // Proves that nothing is sent: with the client idle, a request made has been answered, and
        // so recorded.
        QTRY_VERIFY(client_idle());
        QCOMPARE(service->request_count(), 0);
        QVERIFY(dialog.btn_ok->isEnabled());
    }

    // Opened from the Help menu as the program opens it: the dialog is not modal, so the main window
    // stays usable while a note is under way. Returns the dialog; `modal` is set to a modal widget
    // found on the way (one that a modal run would have put up, ended so the test goes on).
    static FeedbackDialog *open_from_menu(MainWindow &window, bool &modal)
    {
        modal = false;
        bool looked = false;
        QTimer::singleShot(0, [&] {
            looked = true;
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                modal = true;
                dialog->done(QDialog::Rejected);
            }
        });
        window.act_feedback->trigger();
        if (!QTest::qWaitFor([&] { return looked; }, 5000))
            return nullptr;
        return window.findChild<FeedbackDialog *>();
    }

    // What became of a note is told as the dialog, opened from the Help menu, closes and is deleted:
    // the box is the main window's, so it is on screen after the dialog has gone. Stored (201), cut
    // once stored (told unknown), and hung past its time-out then answered within the change's total
    // limit (told unknown at the time-out, then stored as the answer comes): each box once, over the
    // main window, none lost, and the note stored once.
    void outcome_outlives_the_dialog_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("stored") << QStringLiteral("none") << QStringList{thanks};
        QTest::newRow("cut once stored") << QStringLiteral("cut") << QStringList{unknown_cut};
        QTest::newRow("answered after its time-out")
            << QStringLiteral("late") << QStringList{unknown_timed_out, thanks};
    }
    void outcome_outlives_the_dialog()
    {
        QFETCH(QString, fault);
        QFETCH(QStringList, texts);
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        const QString path = QStringLiteral("/common/feedback");
        const int timeout_ms = 2000;
        if (fault == QLatin1String("cut")) {
            service->set_drop_after_route(path);
        } else if (fault == QLatin1String("late")) {
            // Answered between the time-out and the change's total limit (twice the time-out).
            net::ServiceClient::set_default_timeout(timeout_ms);
            services::ChangeSender::set_unknown_after_ms(timeout_ms);
            service->set_delay(path, timeout_ms * 3 / 2);
        }
        const auto restore = qScopeGuard([] {
            net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS);
            services::ChangeSender::set_unknown_after_ms(-1);
        });
        MainWindowHarness h;
        const auto user = service.add_signed_in_user();
        sign_in(user.id, user.token);

        bool modal = true;
        QPointer<FeedbackDialog> dialog = open_from_menu(*h.window, modal);
        QVERIFY(dialog);
        QTest::keyClicks(dialog->edit_content, QStringLiteral("The chart is slow"));
        QTest::mouseClick(dialog->btn_ok, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog, 10000); // closed and deleted
        QTRY_COMPARE_WITH_TIMEOUT(h.boxes.texts(), texts, 15000);
        // The note's request has ended: nothing more is told, and nothing was lost on the way.
        QTRY_VERIFY_WITH_TIMEOUT(!h.window->findChild<QObject *>(QStringLiteral("feedback_watch")), 15000);
        QCOMPARE(h.boxes.texts(), texts);
        QCOMPARE(h.boxes.lost_texts(), QStringList());
        for (const MsgBox::Shown &box : h.boxes.shown()) {
            QCOMPARE(box.parent, static_cast<QWidget *>(h.window.get()));
            QCOMPARE(box.title, QStringLiteral("提示:"));
        }
        QCOMPARE(service->request_count(path), 1);
        QList<ServiceState::Feedback> stored;
        service->with_state([&](ServiceState &state) { stored = state.feedback; });
        QCOMPARE(stored.size(), 1);
        QVERIFY2(stored.first().body.contains(QStringLiteral("\"content\":\"The chart is slow\"")),
                 qPrintable(stored.first().body));
    }

    // A note without a reply by its time-out may have been stored: it is said so at the time-out
    // (not at the change's total limit), the dialog closes, inviting no resend; the note is still
    // heard, and its answer, which comes between the two limits, is told over the main window as it
    // comes, once. Meanwhile the dialog shows that it sends, and the main window is not blocked.
    void late_note_is_told_unknown_at_its_time_out()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        const int timeout_ms = 1000;
        service->set_delay(QStringLiteral("/common/feedback"), timeout_ms * 3 / 2);
        net::ServiceClient::set_default_timeout(timeout_ms);
        services::ChangeSender::set_unknown_after_ms(timeout_ms);
        const auto restore = qScopeGuard([] {
            net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS);
            services::ChangeSender::set_unknown_after_ms(-1);
        });
        MainWindowHarness h;
        const auto user = service.add_signed_in_user();
        sign_in(user.id, user.token);

        bool modal = true;
        QPointer<FeedbackDialog> dialog = open_from_menu(*h.window, modal);
        QVERIFY(!modal);
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::NonModal);
        dialog->edit_content->setPlainText(QStringLiteral("意见"));
        dialog->btn_ok->click();
        QVERIFY(!dialog->btn_ok->isEnabled()); // one press, one request
        QVERIFY(dialog->label_sending->isVisible());
        QVERIFY(service.wait_for_requests(1, 5000, QStringLiteral("/common/feedback")));
        // The rest of the program is usable: nothing modal holds it, and a page opens.
        QVERIFY(!QApplication::activeModalWidget());
        const int tabs = h.window->tabs_view->count();
        h.window->act_open_end_fund_rank->trigger();
        QCOMPARE(h.window->tabs_view->count(), tabs + 1);

        QTRY_COMPARE_WITH_TIMEOUT(h.boxes.count(), 1, 10000);
        QCOMPARE(h.boxes.titles(), QStringList{QStringLiteral("提示:")});
        QCOMPARE(h.boxes.texts(), QStringList{QStringLiteral(
                                      "The request timed out and its outcome is unknown: the service may "
                                      "have received your feedback. Please do not send it again.")});
        // Told while the note is still on the wire (its answer comes half a time-out later).
        QVERIFY(h.window->findChild<QObject *>(QStringLiteral("feedback_watch")));
        QTRY_VERIFY_WITH_TIMEOUT(!dialog, 5000); // closed and deleted
        // The answer comes and is heard: the service holds the note once, and it is told once.
        QTRY_VERIFY_WITH_TIMEOUT(!h.window->findChild<QObject *>(QStringLiteral("feedback_watch")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(h.boxes.count(), 2, 5000);
        QCOMPARE(h.boxes.texts().last(), thanks);
        QCOMPARE(h.boxes.shown().last().parent, static_cast<QWidget *>(h.window.get()));
        QCOMPARE(service->request_count(QStringLiteral("/common/feedback")), 1);
    }

    // A note told unknown at the one limit is pending until its answer: a new 意见反馈 dialog opened
    // meanwhile does not offer Submit (disabled, greyed by its own rule, a tip saying why), so the
    // service never holds the note twice; once the answer has come, Submit is offered again.
    void unknown_note_is_not_offered_again()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        const QString path = QStringLiteral("/common/feedback");
        net::ServiceClient::set_default_timeout(3000);
        services::ChangeSender::set_unknown_after_ms(500);
        const auto restore = qScopeGuard([] {
            net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS);
            services::ChangeSender::set_unknown_after_ms(-1);
        });
        service->set_delay(path, 2500); // answered after the one limit, within the total limit
        MainWindowHarness h;
        const auto user = service.add_signed_in_user();
        sign_in(user.id, user.token);

        bool modal = true;
        QPointer<FeedbackDialog> first = open_from_menu(*h.window, modal);
        QVERIFY(first);
        QTest::keyClicks(first->edit_content, QStringLiteral("first note"));
        QTest::mouseClick(first->btn_ok, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(h.boxes.count(), 1, 10000); // told unknown at the limit
        QTRY_VERIFY_WITH_TIMEOUT(!first, 5000);

        QPointer<FeedbackDialog> second = open_from_menu(*h.window, modal);
        QVERIFY(second);
        QTest::keyClicks(second->edit_content, QStringLiteral("second note"));
        QVERIFY(!second->btn_ok->isEnabled());
        QVERIFY(second->btn_ok->styleSheet().contains(QStringLiteral(":disabled")));
        QVERIFY(!second->btn_ok->toolTip().isEmpty());
        QTest::mouseClick(second->btn_ok, Qt::LeftButton);
        QTest::keyClick(second->btn_ok, Qt::Key_Space);

        // The first note's answer: told once, and Submit is offered again (without the tip).
        QTRY_COMPARE_WITH_TIMEOUT(h.boxes.count(), 2, 10000);
        QCOMPARE(h.boxes.texts().last(), thanks);
        QTRY_VERIFY_WITH_TIMEOUT(second->btn_ok->isEnabled(), 5000);
        QVERIFY(second->btn_ok->toolTip().isEmpty());
        QCOMPARE(service->request_count(path), 1);
        int stored = 0;
        service->with_state([&](ServiceState &state) { stored = int(state.feedback.size()); });
        QCOMPARE(stored, 1);
        second->close();
    }

    // A note cut once it may have gone out never has a known outcome: no dialog offers Submit
    // again while the sign-in that sent it lasts, whichever user signs in next; after a log out the
    // next sign-in (the same user included) may send a note.
    void cut_note_is_held_until_its_sign_in_ends_data()
    {
        QTest::addColumn<bool>("same_user");
        QTest::newRow("the same user signs in again") << true;
        QTest::newRow("another user signs in") << false;
    }
    void cut_note_is_held_until_its_sign_in_ends()
    {
        QFETCH(bool, same_user);
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        const QString path = QStringLiteral("/common/feedback");
        service->set_drop_after_route(path, 1);
        MainWindowHarness h;
        const auto user = service.add_signed_in_user();
        h.sign_in(user);

        bool modal = true;
        QPointer<FeedbackDialog> first = open_from_menu(*h.window, modal);
        QVERIFY(first);
        QTest::keyClicks(first->edit_content, QStringLiteral("first note"));
        QTest::mouseClick(first->btn_ok, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(h.boxes.count(), 1, 10000); // told unknown
        QTRY_VERIFY_WITH_TIMEOUT(!first && client_idle(), 10000);

        // The request has ended, its outcome still unknown: not offered.
        QPointer<FeedbackDialog> second = open_from_menu(*h.window, modal);
        QVERIFY(second);
        QTest::keyClicks(second->edit_content, QStringLiteral("first note"));
        QVERIFY(!second->btn_ok->isEnabled());
        QVERIFY(!second->btn_ok->toolTip().isEmpty());
        QTest::mouseClick(second->btn_ok, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(client_idle(), 10000);
        QCOMPARE(service->request_count(path), 1);

        h.window->act_log_out->trigger();
        QVERIFY(!second);
        LocalServiceFixture::User next = user;
        if (same_user)
            next.token = service->token_for(user.id); // a new sign-in, a new token
        else
            next = service.add_signed_in_user(QStringLiteral("13800000002"));
        h.sign_in(next);
        QPointer<FeedbackDialog> third = open_from_menu(*h.window, modal);
        QVERIFY(third);
        QTest::keyClicks(third->edit_content, QStringLiteral("second note"));
        QTRY_VERIFY_WITH_TIMEOUT(third->btn_ok->isEnabled(), 5000);
        QVERIFY(third->btn_ok->toolTip().isEmpty());
        QTest::mouseClick(third->btn_ok, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(service->request_count(path), 2, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(client_idle() && !MsgBox::waiting(), 10000);
        QCOMPARE(h.boxes.texts().last(), thanks);
    }

    // The dialog closes while its note is under way (Cancel, Escape or the close button), saying
    // that the note was sent; the note is heard on and its answer is told over the main window.
    void closable_while_sending_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << QStringLiteral("cancel");
        QTest::newRow("Escape") << QStringLiteral("escape");
        QTest::newRow("close button") << QStringLiteral("close");
    }
    void closable_while_sending()
    {
        QFETCH(QString, how);
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        service->set_delay(QStringLiteral("/common/feedback"), 500);
        MainWindowHarness h;
        const auto user = service.add_signed_in_user();
        sign_in(user.id, user.token);

        bool modal = true;
        QPointer<FeedbackDialog> dialog = open_from_menu(*h.window, modal);
        QVERIFY(!modal);
        QVERIFY(dialog);
        dialog->edit_content->setPlainText(QStringLiteral("意见"));
        dialog->btn_ok->click();
        QVERIFY(dialog->btn_cancel->isEnabled());
        if (how == QLatin1String("cancel"))
            dialog->btn_cancel->click();
        else if (how == QLatin1String("escape"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog, 5000); // closed and deleted at once
        QCOMPARE(h.boxes.texts(), QStringList{QStringLiteral(
                                      "Your feedback has been sent; closing the window does not withdraw "
                                      "it. Its outcome will be shown when it comes.")});
        QTRY_COMPARE_WITH_TIMEOUT(h.boxes.count(), 2, 10000);
        QCOMPARE(h.boxes.texts().last(), thanks);
        QCOMPARE(service->request_count(QStringLiteral("/common/feedback")), 1);
        int stored = 0;
        service->with_state([&](ServiceState &state) { stored = int(state.feedback.size()); });
        QCOMPARE(stored, 1);
    }

    void cancel_sends_nothing()
    {
        LocalServiceFixture service;
        FeedbackDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("User Feedback"));
        QCOMPARE(dialog.size(), QSize(640, 480));
        dialog.show();
        dialog.btn_cancel->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(service->request_count(), 0);
    }
};

QTEST_MAIN(TestFeedbackDialog)
#include "tst_feedback_dialog.moc"
