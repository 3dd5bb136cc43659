// The followed-funds refresh after sign-in: local rows follow the service's list; failures change nothing.
#include "main_window_harness.h"

#include "local_service_fixture.h"
#include "quoted_json.h"
#include "service_state.h"

#include "options/followed_set.h"
#include "options/option_config.h"

#include "common/service_client.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlQuery>
#include <QTest>

#include <nlohmann/json.hpp>

namespace {

// JSON written with single quotes for readability.
} // namespace

// Each test starts from the same two local rows of the signed-in user plus one of user 999. It
// sets what the service will answer, runs one refresh, then compares the local rows and the boxes
// shown with what that answer should cause.
class TestFollowedFunds : public QObject
{
    Q_OBJECT

    std::unique_ptr<LocalServiceFixture> service;
    std::unique_ptr<MainWindowHarness> h;
    LocalServiceFixture::User user;

    // The result is keyed by fund code, so its keys come out sorted and a code stored twice would
    // show once, with the later date read. Tests can therefore compare keys() with a sorted list
    // directly.
    QMap<QString, QString> local_rows(const QVariant &user_id) const
    {
        QMap<QString, QString> rows;
        for (const QVariantMap &row : OptionConfig::query_my_fund_list(user_id))
            rows.insert(row.value("fund_code").toString(), row.value("add_date").toString());
        return rows;
    }

    // Every stored row: user, fund code and date.
    static QStringList all_rows()
    {
        // Unlike local_rows this reads the table itself, across users and without merging
        // duplicates, so a row stored under the wrong user or stored twice shows up as a
        // difference.
        QStringList rows;
        QSqlQuery query(OptionConfig::get_db());
        query.exec("SELECT user_id, fund_code, add_date FROM followed_fund ORDER BY user_id, fund_code");
        while (query.next())
            rows.append(
                QStringList{query.value(0).toString(), query.value(1).toString(), query.value(2).toString()}
                    .join(u'|'));
        return rows;
    }

    // Runs one refresh to its end: the request has reached the service and its reply has been
    // handled and released. A failed check in here leaves only this helper, so the calling test
    // still runs on to its own checks.
    void refresh_and_wait()
    {
        // Counted before the refresh starts, so the wait below is for this refresh's request and
        // not met by an earlier one.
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
        // The sign-in comes before the rows are added, and no refresh has run yet when a test body
        // starts, so each test decides what the first answer is.
        h->sign_in(user);
        // Stored before the refresh: one fund the service no longer lists, one it still lists,
        // and a row of another user.
        QVERIFY(FollowedSet::add_rows({
            {QString::number(user.id), "000001", "2024-01-01 00:00:00"},
            {QString::number(user.id), "000011", "2024-02-02 00:00:00"},
            {"999", "000001", "2023-03-03 00:00:00"},
        }));
    }

    void cleanup()
    {
        // The window goes first, while the service it talks to still exists.
        h.reset();
        service.reset();
    }

    // Covers the three outcomes in one refresh: 000001 is no longer listed and goes, 000011 is in
    // both and stays, 110022 is new and is added. The service names 110022 twice, which must
    // neither fail the insert nor raise a box.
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
        // User 999 also has 000001, the very code removed for the signed-in user, so this shows
        // that the deletion is limited to one user.
        QCOMPARE(local_rows(999).keys(), QStringList{"000001"});
        QCOMPARE(service->service().last_request("/user/my_followed_funds").bearer_token(), user.token);
    }

    // The service is given no followed funds for this user, so a readable but empty list counts as
    // a real answer and removes both local rows.
    void empty_list_removes_the_users_rows()
    {
        refresh_and_wait();
        QVERIFY(local_rows(user.id).isEmpty());
        QCOMPARE(local_rows(999).size(), 1);
    }

    // `funds` decides: `count` is not needed, and a count of 0 does not empty a list that names funds.
    void the_list_decides_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("count missing") << q("{'funds':[{'fund_code':'110022','followed_at':'2025-06-06'}]}");
        QTest::newRow("count 0") << q(
            "{'count':0,'funds':[{'fund_code':'110022','followed_at':'2025-06-06'}]}");
        QTest::newRow("count as text")
            << q("{'count':'many','funds':[{'fund_code':'110022','followed_at':'2025-06-06'}]}");
    }
    void the_list_decides()
    {
        QFETCH(QByteArray, body);
        service->service().set_reply("/user/my_followed_funds", 200, body);
        refresh_and_wait();
        QCOMPARE(h->boxes.count(), 0);
        // Comparing the whole map checks that both old rows went and that the date was stored as
        // sent, here a bare day without a time.
        QCOMPARE(local_rows(user.id), (QMap<QString, QString>{{"110022", "2025-06-06"}}));
        QCOMPARE(local_rows(999).keys(), QStringList{"000001"});
    }

    // A record that cannot be read ends the refresh: no row is removed or added, nothing is shown.
    void unreadable_entry_changes_nothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        // A readable record goes ahead of the bad one in each row below, so a refresh that stored
        // records as it read them would leave 110022 behind and be caught.
        const QByteArray good = "{'fund_code':'110022','followed_at':'2025-06-06 11:00:00'}";
        QTest::newRow("not an object") << q("{'count':2,'funds':[" + good + ",1]}");
        QTest::newRow("code cut short") << q("{'count':2,'funds':[" + good + ",{'fund_code':'12'}]}");
        QTest::newRow("code as number") << q("{'count':2,'funds':[" + good + ",{'fund_code':120022}]}");
        QTest::newRow("no code") << q("{'count':2,'funds':[" + good + ",{'fund_abbr':'x'}]}");
    }
    void unreadable_entry_changes_nothing()
    {
        QFETCH(QByteArray, body);
        service->service().set_reply("/user/my_followed_funds", 200, body);
        const auto before = local_rows(user.id);
        refresh_and_wait();
        QCOMPARE(h->boxes.count(), 0);
        QCOMPARE(local_rows(user.id), before);
        // Guards the comparison above: two empty maps would also be equal.
        QCOMPARE(before.size(), 2);
    }

    // A reply belongs to the sign-in that asked for it: one that arrives after a log-out, or once
    // another user has signed in, is dropped and stored under nobody.
    void late_reply_is_dropped_data()
    {
        QTest::addColumn<bool>("other_user_signs_in");
        QTest::addColumn<int>("status");
        QTest::newRow("after log-out") << false << 200;
        QTest::newRow("another user") << true << 200;
        QTest::newRow("failure after log-out") << false << 500;
    }
    void late_reply_is_dropped()
    {
        QFETCH(bool, other_user_signs_in);
        QFETCH(int, status);
        service->service().with_state([this](ServiceState &state) {
            state.followed(user.id) = {{"110022", "2025-06-06 11:00:00"}};
        });
        // With status 200 the answer comes from the state set above; otherwise this fixed failure
        // replaces it, and even its box must not appear after the log-out.
        if (status != 200)
            service->service().set_reply("/user/my_followed_funds", status, q("{'error':'boom'}"));
        // The delay keeps the reply back long enough for the log-out, and the second sign-in, to
        // happen while the request is still open.
        service->service().set_delay("/user/my_followed_funds", 300);
        const auto rows_before = all_rows();
        h->window->update_my_followed_funds();
        QVERIFY(service->wait_for_requests(1, 5000, "/user/my_followed_funds"));
        const int start_windows = h->start_windows;
        h->window->act_log_out->trigger();
        QCOMPARE(h->start_windows, start_windows + 1);
        LocalServiceFixture::User other;
        if (other_user_signs_in) {
            other = service->add_signed_in_user(QStringLiteral("13900000002"), QStringLiteral("secret-2"));
            h->sign_in(other);
        }
        // Only once no reply is left can the checks below tell a dropped reply from one that has
        // not arrived yet.
        QTRY_COMPARE(net::ServiceClient::manager()->findChildren<QNetworkReply *>().size(), 0);
        QCOMPARE(h->boxes.count(), 0);
        QCOMPARE(all_rows(), rows_before);
    }

    void failed_insert_rolls_back_the_deletions()
    {
        // A row the database refuses: the whole reconciliation is undone.
        QSqlQuery trigger(OptionConfig::get_db());
        // ABORT undoes just the refused insert and leaves an open transaction as it was. The
        // removed rows and the added 110022 are therefore undone only if the refresh rolls back as
        // a whole.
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

    // An empty message means that no box is expected. The list is left alone either way.
    void failures_change_nothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("expired token") << 401 << q("{'error':'unauthorized','message':'x'}")
                                       << "查询我的基金失败.登录已过期, 请重新登录（HTTP 401）";
        QTest::newRow("not json") << 200 << QByteArray("{oops")
                                  << "解析我的基金数据异常:返回内容不是有效的 JSON";
        // The error member wins over the list beside it. Were the empty list followed, both local
        // rows would be removed.
        QTest::newRow("error member") << 200 << q("{'error':'e','message':'服务忙','funds':[]}")
                                      << "查询远程我关注的基金数据失败:服务忙";
        QTest::newRow("funds not a list") << 200 << q("{'funds':{}}") << "";
        // A missing list is not an empty one, even with a count of 0, so nothing is removed.
        QTest::newRow("funds missing") << 200 << q("{'count':0}") << "";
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
            QCOMPARE(h->boxes.texts(), QStringList{message});
        }
        QCOMPARE(local_rows(user.id), before);
        QCOMPARE(before.size(), 2);
    }

    // The local database cannot be opened: the refresh stores nothing and shows no box; the log
    // tells why.
    void unopenable_database_shows_nothing()
    {
        service->service().with_state([this](ServiceState &state) {
            state.followed(user.id) = {{"110022", "2025-06-06 11:00:00"}};
        });
        // The folder does not exist and SQLite does not create folders, so opening fails. The
        // service lists a fund, so there is something the refresh would otherwise store.
        QVERIFY(!OptionConfig::init_db(QDir::homePath() + QStringLiteral("/no such folder/config.db")));
        // This must be set before the refresh. It also makes the test fail if the warning is never
        // logged.
        QTest::ignoreMessage(QtWarningMsg,
                             "Followed funds refresh: the local database cannot be opened, nothing stored");
        refresh_and_wait();
        QCOMPARE(h->boxes.texts(), QStringList());
        QVERIFY(OptionConfig::query_my_fund_list(user.id).isEmpty());
    }
};

// Supplies main with an application object, then runs the private slots as tests, with init and
// cleanup around each one and around each data row.
QTEST_MAIN(TestFollowedFunds)
#include "tst_followed_funds.moc"
