// A follow from a list page whose outcome the reply leaves open, on the open-end ranking as the main
// window opens it: the service's followed funds decide, the local list follows them and the page
// shows the result; a refusal because the fund is followed already marks it followed.
#include "main_interface/main_window.h"

#include "common/service_client.h"
#include "components/delegated_table.h"
#include "components/simple_message_box.h"
#include "options/option_config.h"

#include "local_service_fixture.h"
#include "quoted_json.h"
#include "service_state.h"
#include "temp_home.h"

#include <QAction>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTabWidget>
#include <QtTest>

#include <nlohmann/json.hpp>

namespace {

const QString rank_path = QStringLiteral("/fund_rank/open_fund_rank_pagination");
const QString follow_path = QStringLiteral("/user/follow_fund");
const QString list_path = QStringLiteral("/user/my_followed_funds");

} // namespace

class TestFollowOutcome : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> home;
    std::unique_ptr<LocalServiceFixture> service;
    std::unique_ptr<MsgBox::Recorder> boxes;
    std::unique_ptr<MainWindow> window;
    LocalServiceFixture::User user;

    DelegatedTable *table() const
    {
        return window->tabs_view->currentWidget()->findChild<DelegatedTable *>();
    }

    QTreeWidgetItem *row_of(const QString &code) const
    {
        for (int i = 0; i < table()->topLevelItemCount(); ++i) {
            if (DelegatedTable::row_fund_code(table()->topLevelItem(i)) == code)
                return table()->topLevelItem(i);
        }
        return nullptr;
    }

    QStringList local_codes() const
    {
        QStringList codes;
        for (const QVariantMap &row : OptionConfig::query_my_fund_list(user.id))
            codes.append(row.value("fund_code").toString());
        return codes;
    }

    // Every request sent has been answered and its reply handled.
    static bool settled() { return net::ServiceClient::manager()->findChildren<QNetworkReply *>().isEmpty(); }

private slots:
    void init()
    {
        home = std::make_unique<TempHome>();
        service = std::make_unique<LocalServiceFixture>();
        QVERIFY(service->isValid());
        boxes = std::make_unique<MsgBox::Recorder>();
        MainWindow::set_start_window_factory([](MainWindow *) { return new QWidget(); });
        window = std::make_unique<MainWindow>();
        user = service->add_signed_in_user();
        window->set_userinfo(services::UserInfo::from_fields({{"access_token", user.token},
                                                              {"token_type", "bearer"},
                                                              {"user_id", user.id},
                                                              {"username", user.username}}));
        window->act_open_end_fund_rank->trigger();
        QVERIFY(service->wait_for_requests(1, 5000, rank_path));
        QTRY_VERIFY(table() && table()->topLevelItemCount() > 0 && settled());
    }

    void cleanup()
    {
        window.reset();
        MainWindow::set_start_window_factory({});
        boxes.reset();
        service.reset();
        home.reset();
    }

    void follow_outcome_data()
    {
        QTest::addColumn<bool>("stored"); // the service holds the follow when the reply comes
        QTest::addColumn<int>("status");  // 0: the service's own reply
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("list_fails");
        QTest::addColumn<bool>("followed"); // the row shows the fund followed afterwards
        QTest::addColumn<QString>("box");   // the box shown, as its text begins

        QTest::newRow("201 not json, stored") << true << 201 << QByteArray("<html>") << false << true << "";
        QTest::newRow("201 not json, not stored")
            << false << 201 << QByteArray("<html>") << false << false << "添加关注基金失败.";
        QTest::newRow("200 empty, stored") << true << 200 << QByteArray() << false << true << "";
        QTest::newRow("201 without code, stored")
            << true << 201 << q("{'followed_at':'2025-01-02T03:04:05.6+00:00'}") << false << true << "";
        QTest::newRow("201 code as number, stored")
            << true << 201 << q("{'fund_code':8}") << false << true << "";
        QTest::newRow("already followed") << true << 0 << QByteArray() << false << true << "";
        QTest::newRow("list fails") << true << 201 << QByteArray("<html>") << true << false
                                    << "添加关注基金结果未知:";
    }

    void follow_outcome()
    {
        QFETCH(bool, stored);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, list_fails);
        QFETCH(bool, followed);
        QFETCH(QString, box);

        const QString code = DelegatedTable::row_fund_code(table()->topLevelItem(0));
        QVERIFY(!DelegatedTable::row_followed(table()->topLevelItem(0)));
        if (stored) {
            service->service().with_state([&](ServiceState &state) {
                state.followed(user.id) = {{code, "2025-05-05T10:00:00.000000+00:00"}};
            });
        }
        if (status != 0)
            service->service().set_reply(follow_path, status, body);
        if (list_fails)
            service->service().set_reply(list_path, 500, q("{'error':'boom'}"));
        const int loads = service->service().request_count(rank_path);

        table()->setCurrentItem(table()->topLevelItem(0));
        table()->_on_action_add_followed();
        QVERIFY(service->wait_for_requests(1, 5000, follow_path));
        QTRY_VERIFY(!table()->is_pending(code) && settled());

        QCOMPARE(boxes->count(), box.isEmpty() ? 0 : 1);
        if (!box.isEmpty())
            QVERIFY2(boxes->texts().first().startsWith(box), qPrintable(boxes->texts().first()));
        QCOMPARE(local_codes(), followed ? QStringList{code} : QStringList());
        // The page reloads whenever the service's answer is known, and its row shows it.
        QCOMPARE(service->service().request_count(rank_path), list_fails ? loads : loads + 1);
        QTRY_VERIFY(row_of(code));
        QCOMPARE(DelegatedTable::row_followed(row_of(code)), followed);

        // With TAMREL_SHOT_DIR set, a picture of the page after the outcome.
        if (const QString dir = qEnvironmentVariable("TAMREL_SHOT_DIR"); !dir.isEmpty()) {
            window->resize(1100, 400);
            window->grab().save(dir + "/follow_" + QString(QTest::currentDataTag()).replace(' ', '_') +
                                ".png");
        }
    }
};

QTEST_MAIN(TestFollowOutcome)
#include "tst_follow_outcome.moc"
