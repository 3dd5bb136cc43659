// The changes of the main window's own dialogs, sent from the menu as the user sends them, against
// the four answers of the change sweep (tst_ledger_changes_sweep: its table names each route and
// where it is walked): stored, refused with a message, stored and then cut, hung past the limit.
// The service holds the change at most once (once when it said so), one box tells the outcome,
// and the change is not offered again while it is on its way.

#include "../main_interface/main_window_harness.h"
#include "local_service_fixture.h"
#include "service_state.h"

#include "common/service_client.h"
#include "common/token_manager.h"
#include "components/msg_box.h"
#include "main_interface/feedback.h"
#include "services/change_sender.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

namespace {

enum class Answer { Stored, Refused, Cut, Hung };

const QByteArray REFUSAL = QByteArrayLiteral(R"({"code":400,"message":"测试拒绝"})");

} // namespace

Q_DECLARE_METATYPE(Answer)

class TestSessionChangesSweep : public QObject
{
    Q_OBJECT

private slots:
    void feedback_data();
    void feedback();
};

// "意见反馈" from the Help menu: a note typed and sent.
void TestSessionChangesSweep::feedback_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::newRow("POST /common/feedback: stored") << Answer::Stored;
    QTest::newRow("POST /common/feedback: refused") << Answer::Refused;
    QTest::newRow("POST /common/feedback: cut after storing") << Answer::Cut;
    QTest::newRow("POST /common/feedback: hung past the limit") << Answer::Hung;
}

void TestSessionChangesSweep::feedback()
{
    QFETCH(Answer, answer);
    LocalServiceFixture service;
    QVERIFY(service.isValid());
    const QString path = QStringLiteral("/common/feedback");
    // The one limit, shortened.
    services::ChangeSender::set_unknown_after_ms(600);
    net::ServiceClient::set_default_timeout(1200);
    const auto restore = qScopeGuard([] {
        net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS);
        services::ChangeSender::set_unknown_after_ms(-1);
    });
    switch (answer) {
    case Answer::Stored:
        break;
    case Answer::Refused:
        service->set_reply(path, 400, REFUSAL);
        break;
    case Answer::Cut:
        service->set_drop_after_route(path);
        break;
    case Answer::Hung:
        service->set_no_answer(path);
        break;
    }
    MainWindowHarness h;
    const auto user = service.add_signed_in_user();
    TokenManager::instance().set_user_id(user.id);
    TokenManager::instance().set_token(user.token);

    h.window->act_feedback->trigger();
    QPointer<FeedbackDialog> dialog = h.window->findChild<FeedbackDialog *>();
    QVERIFY(dialog);
    QTest::mouseClick(dialog->edit_content->viewport(), Qt::LeftButton);
    QTest::keyClicks(dialog->edit_content, QStringLiteral("The chart is slow"));
    QTest::mouseClick(dialog->btn_ok, Qt::LeftButton);
    // Not offered again while it is on its way.
    QVERIFY(!dialog || !dialog->btn_ok->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(h.boxes.count() > 0, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!MsgBox::waiting(), 10000);
    QTest::qWait(300); // a second box would follow the first

    int stored = 0;
    service->with_state([&](ServiceState &state) { stored = state.feedback.size(); });
    const bool said_stored = answer == Answer::Stored || answer == Answer::Cut;
    QCOMPARE(stored, said_stored ? 1 : 0);
    QCOMPARE(service->request_count(path), 1);
    const QStringList texts = h.boxes.texts();
    QVERIFY2(texts.size() == 1, qPrintable(texts.join(u'|')));
    switch (answer) {
    case Answer::Stored:
        QCOMPARE(h.boxes.shown().first().icon, QMessageBox::Information);
        break;
    case Answer::Refused:
        QEXPECT_FAIL("",
                     "a refused note is told by its status (\"the service answered with status 400\"), "
                     "not by the refusal's message",
                     Continue);
        QVERIFY2(texts.first().contains(QStringLiteral("测试拒绝")), qPrintable(texts.first()));
        break;
    case Answer::Cut:
    case Answer::Hung:
        QVERIFY2(texts.first().contains(QStringLiteral("outcome is unknown")), qPrintable(texts.first()));
        break;
    }
}

QTEST_MAIN(TestSessionChangesSweep)
#include "tst_session_changes_sweep.moc"
