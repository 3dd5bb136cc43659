// The followed-funds refresh after sign-in: local rows follow the service's list; failures change nothing.
#include "main_window_harness.h"

#include "local_service_fixture.h"
#include "quoted_json.h"
#include "service_state.h"

#include "options/option_config.h"

#include "common/service_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlQuery>
#include <QTest>

#include <nlohmann/json.hpp>

namespace {

// JSON written with single quotes for readability.
} // namespace

class TestFollowedFunds : public QObject
{
    Q_OBJECT

    std::unique_ptr<LocalServiceFixture> service;
    std::unique_ptr<MainWindowHarness> h;
    LocalServiceFixture::User user;

    QMap<QString, QString> local_rows(const QVariant &user_id) const
    {
        QMap<QString, QString> rows;
        for (const QVariantMap &row : OptionConfig::query_my_fund_list(user_id))
            rows.insert(row.value("fund_code").toString(), row.value("add_date").toString());
        return rows;
    }

    void refresh_and_wait()
    {
        const int before = service->service().request_count("/user/my_followed_funds");
        h->window->update_my_followed_funds();
        QVERIFY(service->wait_for_requests(before + 1, 5000, "/user/my_followed_funds"));
        // Every reply is released once handled.
        QTRY_COMPARE(net::ServiceClient::manager()->findChildren<QNetworkReply *>().size(), 0);
    }

private slots:
    void init()
    {
        service = std::make_unique<LocalServiceFixture>();
        QVERIFY(service->isValid());
        h = std::make_unique<MainWindowHarness>();
        user = service->add_signed_in_user();
        h->window->set_userinfo(services::UserInfo::from_fields({{"access_token", user.token},
                                                                 {"token_type", "bearer"},
                                                                 {"user_id", user.id},
                                                                 {"username", user.username}}));
        // Stored before the refresh: one fund the service no longer lists, one it still lists,
        // and a row of another user.
        QVERIFY(OptionConfig::batch_insert_my_followed_funds({
            {QString::number(user.id), "000001", "2024-01-01 00:00:00"},
            {QString::number(user.id), "000011", "2024-02-02 00:00:00"},
            {"999", "000001", "2023-03-03 00:00:00"},
        }));
    }

    void cleanup()
    {
        h.reset();
        service.reset();
    }

    void local_rows_follow_the_service()
    {
        service->service().with_state([this](ServiceState &state) {
            state.followed(user.id) = {{"000011", "2025-05-05 10:00:00"},
                                       {"110022", "2025-06-06 11:00:00"},
                                       {"110022", "2025-06-06 11:00:00"}};
        });
        refresh_and_wait();
        QCOMPARE(h->boxes.count(), 0);
        const auto rows = local_rows(user.id);
        QCOMPARE(rows.keys(), (QStringList{"000011", "110022"}));
        QCOMPARE(rows.value("000011"), QStringLiteral("2024-02-02 00:00:00")); // stored date kept
        QCOMPARE(rows.value("110022"), QStringLiteral("2025-06-06 11:00:00"));
        QCOMPARE(local_rows(999).keys(), QStringList{"000001"});
        QCOMPARE(service->service().last_request("/user/my_followed_funds").bearer_token(), user.token);
    }

    void empty_list_removes_the_users_rows()
    {
        refresh_and_wait();
        QVERIFY(local_rows(user.id).isEmpty());
        QCOMPARE(local_rows(999).size(), 1);
    }

    // A record that cannot be read is left out; the others still bring the local rows in line.
    void unreadable_entries_are_left_out()
    {
        service->service().set_reply("/user/my_followed_funds", 200,
                                     q("{'count':4,'funds':[1,{'fund_code':'12'},{'fund_abbr':'x'},"
                                       "{'fund_code':'110022','followed_at':'2025-06-06 11:00:00'}]}"));
        refresh_and_wait();
        QCOMPARE(h->boxes.count(), 0);
        const auto rows = local_rows(user.id);
        QCOMPARE(rows.keys(), QStringList{"110022"});
        QCOMPARE(rows.value("110022"), QStringLiteral("2025-06-06 11:00:00"));
        QCOMPARE(local_rows(999).keys(), QStringList{"000001"});
    }

    void failed_insert_rolls_back_the_deletions()
    {
        // A row the database refuses: the whole reconciliation is undone.
        QSqlQuery trigger(OptionConfig::get_db());
        QVERIFY(trigger.exec(
            "CREATE TRIGGER refuse_bad BEFORE INSERT ON followed_fund WHEN NEW.fund_code = '999999' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        service->service().with_state([this](ServiceState &state) {
            state.followed(user.id) = {{"110022", "2025-06-06 11:00:00"}, {"999999", "2025-06-06 11:00:00"}};
        });
        const auto before = local_rows(user.id);
        refresh_and_wait();
        QCOMPARE(h->boxes.texts(), QStringList{"批量插入我关注的基金数据失败。"});
        QCOMPARE(local_rows(user.id), before); // the stale row was not removed either
    }

    void failures_change_nothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("expired token") << 401 << q("{'error':'unauthorized','message':'x'}")
                                       << "查询我的基金失败.登录已过期, 请重新登录（HTTP 401）";
        QTest::newRow("not json") << 200 << QByteArray("{oops") << "解析我的基金数据异常:";
        QTest::newRow("error member") << 200 << q("{'error':'e','message':'服务忙','funds':[]}")
                                      << "查询远程我关注的基金数据失败:服务忙";
        QTest::newRow("funds not a list") << 200 << q("{'funds':{}}") << "";
        QTest::newRow("entry not an object") << 200 << q("{'funds':[1]}") << "";
        QTest::newRow("body not an object") << 200 << q("[{'funds':[]}]") << "";
    }
    void failures_change_nothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        service->service().set_reply("/user/my_followed_funds", status, body);
        const auto before = local_rows(user.id);
        refresh_and_wait();
        if (message.isEmpty()) {
            QCOMPARE(h->boxes.count(), 0);
        } else {
            QCOMPARE(h->boxes.count(), 1);
            QVERIFY2(h->boxes.shown().first().text.startsWith(message),
                     qPrintable(h->boxes.shown().first().text));
        }
        QCOMPARE(local_rows(user.id), before);
        QCOMPARE(before.size(), 2);
    }
};

QTEST_MAIN(TestFollowedFunds)
#include "tst_followed_funds.moc"
