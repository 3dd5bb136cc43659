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
#include "components/delegated_table.h"
#include "components/msg_box.h"
#include "main_interface/feedback.h"
#include "options/option_config.h"
#include "services/change_sender.h"
#include "temp_home.h"
#include "typed_keys.h"
#include "user_ops/signup_widget.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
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
    void follow_data();
    void follow();
    void registration_data();
    void registration();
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

// The follow and the unfollow of a fund from the menu of its row on the open-end ranking.
void TestSessionChangesSweep::follow_data()
{
    QTest::addColumn<bool>("follow"); // else unfollow
    QTest::addColumn<Answer>("answer");
    for (const bool follow : {true, false}) {
        const QString route = follow ? QStringLiteral("POST /user/follow_fund")
                                     : QStringLiteral("DELETE /user/follow_fund/{code}");
        QTest::newRow(qPrintable(route + QStringLiteral(": stored"))) << follow << Answer::Stored;
        QTest::newRow(qPrintable(route + QStringLiteral(": refused"))) << follow << Answer::Refused;
        QTest::newRow(qPrintable(route + QStringLiteral(": cut after storing"))) << follow << Answer::Cut;
        QTest::newRow(qPrintable(route + QStringLiteral(": hung past the limit"))) << follow << Answer::Hung;
    }
}

void TestSessionChangesSweep::follow()
{
    QFETCH(bool, follow);
    QFETCH(Answer, answer);
    LocalServiceFixture service;
    QVERIFY(service.isValid());
    services::ChangeSender::set_unknown_after_ms(600);
    net::ServiceClient::set_default_timeout(1200);
    const auto restore = qScopeGuard([] {
        net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS);
        services::ChangeSender::set_unknown_after_ms(-1);
    });
    MainWindowHarness h;
    const auto user = service.add_signed_in_user();
    h.sign_in(user);
    const auto settled = [] {
        return net::ServiceClient::manager()->findChildren<QNetworkReply *>().isEmpty() && !MsgBox::waiting();
    };
    h.window->act_open_end_fund_rank->trigger();
    const auto table = [&h] { return h.window->tabs_view->currentWidget()->findChild<DelegatedTable *>(); };
    QTRY_VERIFY_WITH_TIMEOUT(table() && table()->topLevelItemCount() > 0 && settled(), 10000);
    const QString code = DelegatedTable::row_fund_code(table()->topLevelItem(0));
    const auto row = [&] {
        for (int i = 0; i < table()->topLevelItemCount(); ++i)
            if (DelegatedTable::row_fund_code(table()->topLevelItem(i)) == code)
                return table()->topLevelItem(i);
        return static_cast<QTreeWidgetItem *>(nullptr);
    };
    // The entry of the row's menu, as a right click on the row opens it.
    const auto choose_entry = [&] {
        QTreeWidgetItem *item = row();
        item->treeWidget()->setCurrentItem(item);
        std::unique_ptr<QMenu> menu(table()->build_context_menu(item));
        if (menu && !menu->actions().isEmpty())
            menu->actions().first()->trigger();
    };
    if (!follow) {
        choose_entry(); // followed first, answered normally
        QTRY_VERIFY_WITH_TIMEOUT(service->followed_codes(user.id).contains(code) && settled() && row() &&
                                     DelegatedTable::row_followed(row()),
                                 10000);
        h.boxes.clear();
        service->clear_requests();
    }
    const QString path =
        follow ? QStringLiteral("/user/follow_fund") : QStringLiteral("/user/follow_fund/") + code;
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
    choose_entry();
    // Not offered again while it is on its way.
    QVERIFY(DelegatedTable::is_pending(code));
    const bool said_stored = answer == Answer::Stored || answer == Answer::Cut;
    if (answer != Answer::Stored)
        QTRY_VERIFY_WITH_TIMEOUT(h.boxes.count() > 0, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!DelegatedTable::is_pending(code) || answer == Answer::Hung, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(settled() || answer == Answer::Hung, 10000);
    QTest::qWait(300); // a second box would follow the first

    const bool followed = service->followed_codes(user.id).contains(code);
    QCOMPARE(followed, follow == said_stored);
    QCOMPARE(service->request_count(path), 1);
    // The row shows what the service holds.
    if (answer != Answer::Hung)
        QTRY_VERIFY_WITH_TIMEOUT(row() && DelegatedTable::row_followed(row()) == followed, 10000);
    const QStringList texts = h.boxes.texts();
    switch (answer) {
    case Answer::Stored:
        QEXPECT_FAIL("", "a stored follow is told by no box: its row's star shows it", Continue);
        QCOMPARE(texts.size(), 1);
        break;
    case Answer::Refused:
        QVERIFY2(texts.size() == 1, qPrintable(texts.join(u'|')));
        if (follow)
            QEXPECT_FAIL("",
                         "a refused follow is told as \"添加关注基金失败.\", without the refusal's message",
                         Continue);
        QVERIFY2(texts.first().contains(QStringLiteral("测试拒绝")), qPrintable(texts.first()));
        break;
    case Answer::Cut:
    case Answer::Hung:
        QVERIFY2(texts.size() == 1, qPrintable(texts.join(u'|')));
        QVERIFY2(texts.first().contains(QStringLiteral("结果未知")), qPrintable(texts.first()));
        break;
    }
}

// A registration from the sign-up window's registration page: number and password typed twice.
void TestSessionChangesSweep::registration_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::newRow("POST /user/register: stored") << Answer::Stored;
    QTest::newRow("POST /user/register: refused") << Answer::Refused;
    QTest::newRow("POST /user/register: cut after storing") << Answer::Cut;
    QTest::newRow("POST /user/register: hung past the limit") << Answer::Hung;
}

void TestSessionChangesSweep::registration()
{
    QFETCH(Answer, answer);
    TempHome home;
    const QString folder = home.path() + QStringLiteral("/zodururoze/config");
    QVERIFY(QDir().mkpath(folder));
    OptionConfig config;
    QVERIFY(OptionConfig::init_db(folder + QStringLiteral("/config.db")));
    LocalServiceFixture service(10);
    QVERIFY(service.isValid());
    services::ChangeSender::set_unknown_after_ms(600);
    net::ServiceClient::set_default_timeout(1200);
    const auto restore = qScopeGuard([] {
        net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS);
        services::ChangeSender::set_unknown_after_ms(-1);
    });
    const QString path = QStringLiteral("/user/register");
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
    MsgBox::Recorder boxes;
    SignupWidget stack(nullptr, nullptr);
    stack.show();
    stack.setCurrentIndex(SignupWidget::RegistrationPage);
    QWidget *page = stack.currentWidget();
    const auto field = [page](const char *name) { return page->findChild<QLineEdit *>(QLatin1String(name)); };
    QVERIFY(type_into(field("edit_username"), QStringLiteral("13700000001")));
    QVERIFY(type_into(field("edit_password"), QStringLiteral("secret-7")));
    QVERIFY(type_into(field("edit_password_another"), QStringLiteral("secret-7")));
    auto *send = page->findChild<QPushButton *>(QStringLiteral("btn_reg"));
    QTest::mouseClick(send, Qt::LeftButton);
    // Not offered again while it is on its way.
    QVERIFY(!send->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(boxes.count() > 0, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!MsgBox::waiting(), 10000);
    QTest::qWait(300); // a second box would follow the first

    bool registered = false;
    service->with_state([&](ServiceState &state) {
        registered = state.user_by_name(QStringLiteral("13700000001")) != nullptr;
    });
    QCOMPARE(registered, answer == Answer::Stored || answer == Answer::Cut);
    QCOMPARE(service->request_count(path), 1);
    const QStringList texts = boxes.texts();
    QVERIFY2(texts.size() == 1, qPrintable(texts.join(u'|')));
    switch (answer) {
    case Answer::Stored:
        QCOMPARE(boxes.shown().first().icon, QMessageBox::Information);
        break;
    case Answer::Refused:
        QVERIFY2(texts.first().contains(QStringLiteral("测试拒绝")), qPrintable(texts.first()));
        break;
    case Answer::Cut:
    case Answer::Hung:
        QVERIFY2(texts.first().contains(QStringLiteral("unknown")), qPrintable(texts.first()));
        break;
    }
}

QTEST_MAIN(TestSessionChangesSweep)
#include "tst_session_changes_sweep.moc"
