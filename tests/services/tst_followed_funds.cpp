/*
 * Runs the calls that list, follow and unfollow funds against a local HTTP service and checks the
 * single outcome a caller gets. A data-driven test seeds the service's followed list, scripts a
 * reply or a fault for one path, makes the call, waits for its callback and compares outcome,
 * request and sometimes the list left behind with the row. The service and the signed-in user are
 * shared by the whole run, so the service is cleared before a row starts. The token, the base URL
 * in the environment and the two time-outs are process-wide: a test that changes one has to put it
 * back even when a check fails.
 */
#include "local_service_fixture.h"
#include "quoted_json.h"
#include "service_outcome.h"
#include "service_state.h"
#include "temp_home.h"

#include "client_idle.h"
#include "common/service_client.h"
#include "common/token_manager.h"
#include "service_fault.h"
#include "services/change_sender.h"
#include "services/followed_funds.h"

#include <QObject>
#include <QScopeGuard>
#include <QTest>
#include <optional>
#include <tuple>

namespace {

// These paths both script a reply and look up the request that came in. The unfollow path carries
// the fund code itself, so it matches requests for 000008 alone; a test that unfollows another
// fund needs its own path.
const QString list_path = QStringLiteral("/user/my_followed_funds");
const QString follow_path = QStringLiteral("/user/follow_fund");
const QString unfollow_path = QStringLiteral("/user/follow_fund/000008");

// The one-letter texts mark which stage produced a message, so an expected text proves the branch
// as well as the wording: a 500 reads "N:" plus the reason, a body that is no JSON reads "P:" plus
// the reason.
services::FollowedListTexts list_texts(bool whole = false)
{
    services::FollowedListTexts texts;
    // False skips entries without a usable code, counts them in `left_out`, and takes a count of 0
    // without `funds` as an empty list. True turns both cases into a failure at the Records stage.
    texts.whole = whole;
    texts.network = QStringLiteral("N:");
    // Ends in a full stop, not a colon, because nothing is appended: the 201 row expects exactly
    // "S.".
    texts.status = QStringLiteral("S.");
    texts.parse = QStringLiteral("P:");
    texts.envelope = QStringLiteral("E:");
    // Names the member whose words follow the envelope text: {'error':'no user'} gives "E:no
    // user".
    texts.detail_key = QStringLiteral("error");
    return texts;
}

// The texts of an unfollow, as the followed-funds page (`table` false) or a list table asks.
services::UnfollowTexts unfollow_texts(bool table)
{
    services::UnfollowTexts texts;
    texts.network = QStringLiteral("N:");
    texts.parse = QStringLiteral("P:");
    // Decides which problem is named when status and body are both bad. A 500 with an HTML body
    // reads "P:返回内容不是有效的 JSON" for a table, but "N:服务器内部错误（HTTP 500）" for the page.
    texts.body_before_status = table;
    // With 200, another success status is a failure; 0 sets no such demand. A 202 that names
    // 000008 therefore fails for a table and counts as Unfollowed for the page.
    texts.expected_status = table ? 200 : 0;
    texts.refused = QStringLiteral("R:");
    texts.detail_key = QStringLiteral("message");
    return texts;
}

} // namespace

// Qt Test runs the slots in the order declared here. A slot whose name ends in `_data` fills the
// table first, then its partner runs once for each row.
class TestFollowedFundsService : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the other slots. The token and user id set here go into global state,
    // which is why the tests can compare the bearer token of a request with `user_.token` and seed
    // the followed list under `user_.id`.
    void initTestCase()
    {
        QVERIFY(service_.isValid());
        user_ = service_.add_signed_in_user();
        TokenManager::instance().set_token(user_.token);
        TokenManager::instance().set_user_id(user_.id);
    }
    // Qt Test calls this before each data row, not just once per test. The request counts depend
    // on it: a "not sent" row expects 0 requests on a path that the two rows before it have
    // already used.
    void init() { service_->clear(); }

    void list_data();
    void list();
    void follow_data();
    void follow();
    void unfollow_data();
    void unfollow();
    void timed_out_data();
    void timed_out();
    void cut_after_sending_data();
    void cut_after_sending();
    void dropped_with_its_context();

private:
    // Members are built in this order and destroyed in reverse, so `home_` exists before
    // `service_` is built and until after it is gone.
    TempHome home_;
    LocalServiceFixture service_;
    LocalServiceFixture::User user_;
};

void TestFollowedFundsService::list_data()
{
    QTest::addColumn<int>("status"); // 0: the stand-in's own list, -1: its list with wrong types
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QString>("codes"); // with no failure: the codes listed, comma-separated
    QTest::addColumn<int>("left_out");
    QTest::addColumn<int>("stage"); // services::Stage of the failure; None: records
    QTest::addColumn<QString>("text");

    const int none = int(services::Stage::None);
    const int records = int(services::Stage::Records);
    // Of the four entries only the last has a usable code: the first is a bare number, the second
    // has a code of two digits, the third has its code as a number. That makes `left_out` 3. The
    // last is kept although its other fields are of no use.
    const QByteArray unreadable =
        q("{'count':4,'funds':[1,{'fund_code':'12'},{'fund_code':120022},"
          "{'fund_code':'000001','fund_abbr':2,'since_follow_return_rate':0,'followed_at':null}]}");
    QTest::newRow("stand-in list") << 0 << QByteArray() << false << "000008,000015" << 0 << none << "";
    // Which of the wrongly typed records can still be read is not fixed here, so `left_out` is -1
    // and list() checks a total instead. The "?" is never compared.
    QTest::newRow("wrong row types") << -1 << QByteArray() << false << "?" << -1 << none << "";
    QTest::newRow("unreadable entries left out") << 200 << unreadable << false << "000001" << 3 << none << "";
    // The message counts entries from 1, so the bare number at index 0 is reported as record 1.
    QTest::newRow("unreadable entry, whole list asked")
        << 200 << unreadable << true << "" << 0 << records << "P:第 1 条记录没有可读的基金代码";
    QTest::newRow("count 0 alone is empty") << 200 << q("{'count':0}") << false << "" << 0 << none << "";
    QTest::newRow("count 0 alone, whole list asked")
        << 200 << q("{'count':0}") << true << "" << 0 << records << "P:funds 不是列表";
    QTest::newRow("count 0 with funds")
        << 200 << q("{'count':0,'funds':[{'fund_code':'000001'}]}") << true << "000001" << 0 << none << "";
    // Once `funds` is a list, `count` has no say: as text here, missing in the next row and 0 in
    // the row above, the one fund is still listed.
    QTest::newRow("count as text") << 200 << q("{'count':'1','funds':[{'fund_code':'000001'}]}") << false
                                   << "000001" << 0 << none << "";
    QTest::newRow("count missing") << 200 << q("{'funds':[{'fund_code':'000001'}]}") << true << "000001" << 0
                                   << none << "";
    // A 500 fails at the Network stage with a reason added, while the 201 below, a success status
    // but not the expected one, fails at the Status stage.
    QTest::newRow("server error") << 500 << q("{'error':'boom'}") << false << "" << 0
                                  << int(services::Stage::Network) << "N:服务器内部错误（HTTP 500）";
    QTest::newRow("201") << 201 << q("{'count':0}") << false << "" << 0 << int(services::Stage::Status)
                         << "S.";
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << false << "" << 0 << int(services::Stage::Body)
                              << "P:返回内容不是有效的 JSON";
    // Status and JSON are both fine here; the `error` member alone turns the reply into a failure.
    QTest::newRow("error member") << 200 << q("{'error':'no user'}") << false << "" << 0
                                  << int(services::Stage::Envelope) << "E:no user";
    QTest::newRow("body a list") << 200 << q("[{'count':0}]") << false << "" << 0 << records
                                 << "P:返回内容不是对象";
    // Unlike a count of 0, a count of 1 without `funds` contradicts itself and fails even though
    // `whole` is false.
    QTest::newRow("funds missing") << 200 << q("{'count':1}") << false << "" << 0 << records
                                   << "P:funds 不是列表";
    QTest::newRow("funds not a list")
        << 200 << q("{'count':1,'funds':{}}") << false << "" << 0 << records << "P:funds 不是列表";
}

void TestFollowedFundsService::list()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, whole);
    QFETCH(QString, codes);
    QFETCH(int, left_out);
    QFETCH(int, stage);
    QFETCH(QString, text);
    // Seeds two follows for the rows that let the service answer by itself. Rows with a scripted
    // body ignore them.
    service_->with_state([this](ServiceState &state) {
        state.followed(user_.id) = {{"000008", "2025-05-05 10:00:00"}, {"000015", "2025-06-06 11:00:00"}};
    });
    // A status of 0 scripts nothing, so the service answers from the list seeded above.
    if (status > 0)
        service_->set_reply(list_path, status, body);
    else if (status < 0)
        service_->set_wrong_types(list_path);

    // Has to live past the wait: dropped_with_its_context() shows that a call whose context is
    // destroyed gives no answer.
    QObject context;
    ServiceOutcome<services::FollowedFunds> outcome;
    services::fetch_followed_funds(list_texts(whole), &context, outcome.done(), outcome.failed());
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.answers, 1);
    QCOMPARE(service_->last_request(list_path).bearer_token(), user_.token);
    // Failure rows end inside this branch, so their `codes` and `left_out` are just fillers.
    if (stage != int(services::Stage::None)) {
        QVERIFY(outcome.failure);
        QCOMPARE(int(outcome.failure->stage), stage);
        QCOMPARE(outcome.failure->text, text);
        return;
    }
    QVERIFY(outcome.records);
    const services::FollowedFunds &list = *outcome.records;
    if (left_out < 0) { // wrong types: every record either read whole or left out
        // The 2 is the number of follows seeded above. Two read and none left out passes, and so
        // does one of each; a record that vanished without being counted does not.
        QCOMPARE(list.funds.size() + list.left_out, 2);
        return;
    }
    QStringList listed;
    for (const services::FollowedFund &fund : list.funds)
        listed.append(fund.fund_code);
    QCOMPARE(listed.join(u','), codes);
    QCOMPARE(list.left_out, left_out);
    // Picks out the "unreadable entries left out" row: other rows also list 000001, but with
    // nothing left out.
    if (status == 200 && codes == QLatin1String("000001") && left_out == 3) {
        const services::FollowedFund &fund = list.funds.first();
        QCOMPARE(fund.fund_abbr, QString());     // no text
        QVERIFY(!fund.since_follow_return_rate); // zero: absent
        QVERIFY(fund.followed_at.isNull());
        // The typed field is empty because the value was no text, yet `record` still holds what
        // the entry carried.
        QCOMPARE(fund.record.value("fund_abbr"), QVariant(QStringLiteral("2")));
        // A lookup of a missing key would give a null value too, so contains() is what shows that
        // the key was kept.
        QVERIFY(fund.record.contains("followed_at") && fund.record.value("followed_at").isNull());
    }
    if (status == 0) {
        QVERIFY(list.contains("000015"));
        // The first fund listed is the first one seeded, with its time passed on unchanged.
        QCOMPARE(list.funds.first().followed_at, QStringLiteral("2025-05-05 10:00:00"));
    }
}

void TestFollowedFundsService::follow_data()
{
    QTest::addColumn<int>("status"); // 0: the stand-in's own answer
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("followed_first"); // the stand-in holds the follow already
    QTest::addColumn<int>("kind");            // FollowOutcome::Kind, or -1: a failure
    QTest::addColumn<QString>("text");        // the code confirmed, or the failure's text

    using Kind = services::FollowOutcome::Kind;
    QTest::newRow("stand-in follow") << 0 << QByteArray() << false << int(Kind::Followed) << "000008";
    QTest::newRow("stand-in already followed")
        << 0 << QByteArray() << true << int(Kind::AlreadyFollowed) << "";
    // A 201 that does not confirm 000008 is Unknown, not a failure, since the service may have
    // made the change. The rows with the code as a number 8 and with 000015 take the same path.
    QTest::newRow("201 not JSON") << 201 << QByteArray("<html>") << false << int(Kind::Unknown) << "";
    QTest::newRow("200 empty") << 200 << QByteArray() << false << int(Kind::Unknown) << "";
    QTest::newRow("201 code as number") << 201 << q("{'fund_code':8}") << false << int(Kind::Unknown) << "";
    QTest::newRow("201 another fund")
        << 201 << q("{'fund_code':'000015'}") << false << int(Kind::Unknown) << "";
    // A readable 200 is a failure even when it names the right fund, whereas the empty 200 above
    // leaves the outcome open.
    QTest::newRow("200 with code") << 200 << q("{'fund_code':'000008'}") << false << -1
                                   << "添加关注基金失败.";
    QTest::newRow("server error") << 500 << q("{'error':'boom'}") << false << -1 << "添加关注基金失败.";
    // An expired sign-in adds its own reason to the fixed text. The 500 above adds none, and
    // neither repeats the words the service sent.
    QTest::newRow("expired sign-in") << 401 << q("{'error':'unauthorized','message':'登录已失效'}") << false
                                     << -1 << "添加关注基金失败.登录已过期, 请重新登录（HTTP 401）";
    // The `error` member outweighs the 201. The prefix is a different one from the rows above, and
    // the `message` member follows it.
    QTest::newRow("error member") << 201 << q("{'error':'x','message':'稍后再试'}") << false << -1
                                  << "添加我关注的基金失败:稍后再试";
}

void TestFollowedFundsService::follow()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, followed_first);
    QFETCH(int, kind);
    QFETCH(QString, text);
    service_->with_state([&](ServiceState &state) {
        // Cleared first so that the list holds either nothing or just 000008. With 000008 in it
        // the service itself reports the fund as already followed; no reply is scripted for that.
        state.followed(user_.id).clear();
        if (followed_first)
            state.followed(user_.id).append(ServiceState::FollowedFund{"000008", "2025-05-05 10:00:00"});
    });
    if (status != 0)
        service_->set_reply(follow_path, status, body);

    QObject context;
    ServiceOutcome<services::FollowOutcome> outcome;
    services::follow_fund(QStringLiteral("000008"), &context, outcome.done(), outcome.failed(), {});
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.answers, 1);
    QCOMPARE(service_->last_request(follow_path).bearer_token(), user_.token);
    if (kind < 0) {
        QVERIFY(outcome.failure);
        QCOMPARE(outcome.failure->text, text);
        return;
    }
    QVERIFY(outcome.records);
    QCOMPARE(int(outcome.records->kind), kind);
    // Only a Followed outcome has a code to compare; the other kinds leave `text` empty in the
    // table.
    if (kind == int(services::FollowOutcome::Kind::Followed))
        QCOMPARE(outcome.records->fund_code, text);
}

void TestFollowedFundsService::unfollow_data()
{
    QTest::addColumn<int>("status"); // 0: the stand-in's own answer
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("followed"); // the stand-in holds the follow
    QTest::addColumn<bool>("table");    // asked as a list table (else as the followed-funds page)
    QTest::addColumn<int>("kind");      // UnfollowOutcome::Kind, or -1: a failure
    // The code confirmed, the reason of an open outcome, or the failure's text.
    QTest::addColumn<QString>("text");

    using Kind = services::UnfollowOutcome::Kind;
    const QByteArray html = "<html><body>Not Found</body></html>";
    QTest::newRow("stand-in unfollow")
        << 0 << QByteArray() << true << false << int(Kind::Unfollowed) << "000008";
    QTest::newRow("stand-in not followed")
        << 0 << QByteArray() << false << true << int(Kind::NotFollowed) << "";
    // The reply decides, not the list: the service still holds the follow in this row. A 404 with
    // this JSON body means not followed, while a 404 with an HTML page is a failure.
    QTest::newRow("404 in English") << 404 << q("{'error':'not_found'}") << true << false
                                    << int(Kind::NotFollowed) << "";
    // A failure status reads with its reason, the body unread (the page) ...
    QTest::newRow("404 page") << 404 << html << true << false << -1 << "N:请求的内容不存在（HTTP 404）";
    QTest::newRow("500 page") << 500 << html << true << false << -1 << "N:服务器内部错误（HTTP 500）";
    QTest::newRow("500 empty") << 500 << QByteArray() << true << false << -1
                               << "N:服务器内部错误（HTTP 500）";
    // When the body can be read, the service's own message takes the place of the usual reason for
    // a 500, and the HTTP status is still added.
    QTest::newRow("500 service words") << 500 << q("{'error':'db','message':'数据库维护中'}") << true << true
                                       << -1 << "N:数据库维护中（HTTP 500）";
    // For a 401 the fixed sign-in reason wins over the message "x" in the body.
    QTest::newRow("401") << 401 << q("{'error':'unauthorized','message':'x'}") << true << false << -1
                         << "N:登录已过期, 请重新登录（HTTP 401）";
    // ... or, for a list table, its unreadable body first; an expired sign-in is named all the same.
    QTest::newRow("500 page, table") << 500 << html << true << true << -1 << "P:返回内容不是有效的 JSON";
    QTest::newRow("401 page, table") << 401 << html << true << true << -1
                                     << "N:登录已过期, 请重新登录（HTTP 401）";
    // An `error` member in a 200 is a refusal: the `refused` text followed by the value under
    // `detail_key`.
    QTest::newRow("error member") << 200 << q("{'error':'x','message':'稍后再试'}") << true << false << -1
                                  << "R:稍后再试";
    QTest::newRow("202, table") << 202 << q("{'fund_code':'000008'}") << true << true << -1
                                << "N:服务返回了意外的状态（HTTP 202）";
    QTest::newRow("202, page") << 202 << q("{'fund_code':'000008'}") << true << false << int(Kind::Unfollowed)
                               << "000008";
    // A 2xx reply that cannot be read leaves the outcome open.
    QTest::newRow("204") << 204 << QByteArray() << true << true << int(Kind::Unknown) << "返回内容为空";
    QTest::newRow("200 page") << 200 << html << true << false << int(Kind::Unknown)
                              << "返回内容不是有效的 JSON";
    QTest::newRow("200 list") << 200 << q("[1]") << true << false << int(Kind::Unknown) << "返回内容不是对象";
    QTest::newRow("no code") << 200 << q("{'ok':true}") << true << true << int(Kind::Unknown)
                             << "返回数据缺少基金代码";
    // A code of five digits is treated like a missing one, so it gets the same reason as the row
    // above.
    QTest::newRow("code cut short") << 200 << q("{'fund_code':'00008'}") << true << false
                                    << int(Kind::Unknown) << "返回数据缺少基金代码";
    // The reason names both codes, the one returned first and then the one asked for.
    QTest::newRow("another fund") << 200 << q("{'fund_code':'000015'}") << true << true << int(Kind::Unknown)
                                  << "返回的基金代码 000015 不是所取消关注的 000008";
}

void TestFollowedFundsService::unfollow()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, followed);
    QFETCH(bool, table);
    QFETCH(int, kind);
    QFETCH(QString, text);
    service_->with_state([this, followed](ServiceState &state) {
        state.followed(user_.id).clear();
        if (followed)
            state.followed(user_.id).append(ServiceState::FollowedFund{"000008", "2025-05-05 10:00:00"});
    });
    if (status != 0)
        service_->set_reply(unfollow_path, status, body);

    QObject context;
    ServiceOutcome<services::UnfollowOutcome> outcome;
    services::unfollow_fund(QStringLiteral("000008"), unfollow_texts(table), &context, outcome.done(),
                            outcome.failed(), {});
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.answers, 1);
    const ServiceRequest request = service_->last_request(unfollow_path);
    // The fund is named by the path, so the method is what tells this request apart as an
    // unfollow.
    QCOMPARE(request.method, QByteArray("DELETE"));
    QCOMPARE(request.bearer_token(), user_.token);
    if (kind < 0) {
        QVERIFY(outcome.failure);
        QCOMPARE(outcome.failure->text, text);
        return;
    }
    // If a failure came instead of an outcome, its text is printed with the failed check.
    QVERIFY2(outcome.records, outcome.failure ? qPrintable(outcome.failure->text) : "");
    QCOMPARE(int(outcome.records->kind), kind);
    if (kind == int(services::UnfollowOutcome::Kind::Unfollowed))
        QCOMPARE(outcome.records->fund_code, text);
    if (kind == int(services::UnfollowOutcome::Kind::Unknown))
        QCOMPARE(outcome.records->reason, text);
}

// A follow or an unfollow whose connection is cut once it may have gone out (the service made the
// change, then closed the connection before the status line, or after half of the body) is Cut,
// never a failure; only one that cannot have reached the service fails. Sent once.
void TestFollowedFundsService::cut_after_sending_data()
{
    QTest::addColumn<bool>("follow");
    QTest::addColumn<bool>("table");
    QTest::addColumn<int>("fault");    // 0: dropped after the change; 1: half of its body; 2: not sent
    QTest::addColumn<QString>("text"); // the failure's text (fault 2)
    // Three kinds of caller times three faults makes nine rows. The flag `table` has no effect on
    // a follow.
    for (const auto &[name, follow, table] :
         {std::tuple{"follow", true, false}, std::tuple{"table unfollow", false, true},
          std::tuple{"page unfollow", false, false}}) {
        QTest::addRow("%s, dropped", name) << follow << table << 0 << QString();
        QTest::addRow("%s, half of its body", name) << follow << table << 1 << QString();
        // A refused connection cannot have changed anything, so it may be called a failure. A
        // follow reports just its fixed text, an unfollow adds the reason.
        QTest::addRow("%s, not sent", name) << follow << table << 2
                                            << (follow ? QStringLiteral("添加关注基金失败.")
                                                       : QStringLiteral("N:无法连接服务器（连接被拒绝）"));
    }
}

void TestFollowedFundsService::cut_after_sending()
{
    QFETCH(bool, follow);
    QFETCH(bool, table);
    QFETCH(int, fault);
    QFETCH(QString, text);
    // Starts from the opposite of the wanted result, an empty list for a follow and 000008 for an
    // unfollow, so that a change made by the service shows in the list.
    service_->with_state([this, follow](ServiceState &state) {
        state.followed(user_.id).clear();
        if (!follow)
            state.followed(user_.id).append(ServiceState::FollowedFund{"000008", "2025-05-05 10:00:00"});
    });
    const QString path = follow ? follow_path : unfollow_path;
    const QByteArray base = qgetenv("TAMREL_FUND_SERVICE_BASE_URL");
    // Set up before the address is changed. A failed check returns from the function at once, and
    // without this guard the tests after it would go on calling the dead address.
    const auto restore = qScopeGuard([base] { qputenv("TAMREL_FUND_SERVICE_BASE_URL", base); });
    if (fault == 0)
        service_->set_drop_after_route(path);
    else if (fault == 1)
        service_->set_cut_after_half_body(path);
    else
        qputenv("TAMREL_FUND_SERVICE_BASE_URL", "http://127.0.0.1:1"); // nothing listens there

    QObject context;
    int kind = -1;
    std::optional<services::Failure> failure;
    // Both callbacks add to the same counter, so an outcome followed by a failure shows up as 2.
    int answers = 0;
    if (follow) {
        services::follow_fund(
            QStringLiteral("000008"), &context,
            [&](const services::FollowOutcome &outcome) {
                kind = int(outcome.kind);
                ++answers;
            },
            [&](const services::Failure &value) {
                failure = value;
                ++answers;
            },
            {});
    } else {
        services::unfollow_fund(
            QStringLiteral("000008"), unfollow_texts(table), &context,
            [&](const services::UnfollowOutcome &outcome) {
                kind = int(outcome.kind);
                ++answers;
            },
            [&](const services::Failure &value) {
                failure = value;
                ++answers;
            },
            {});
    }
    QTRY_COMPARE(answers, 1);
    QTRY_VERIFY_WITH_TIMEOUT(client_idle(), 10000); // a second answer would have come by now
    QCOMPARE(answers, 1);
    const QStringList codes = service_->followed_codes(user_.id);
    // Nothing reached the service: no request was counted, and the list is still as it was seeded.
    if (fault == 2) {
        QVERIFY(failure);
        QCOMPARE(failure->text, text);
        QCOMPARE(service_->request_count(path), 0);
        QCOMPARE(codes, follow ? QStringList() : QStringList{QStringLiteral("000008")});
        return;
    }
    QVERIFY2(!failure, failure ? qPrintable(failure->text) : "");
    QCOMPARE(kind,
             follow ? int(services::FollowOutcome::Kind::Cut) : int(services::UnfollowOutcome::Kind::Cut));
    // The connection was cut after the change, so a second request here would mean that the call
    // had been repeated.
    QCOMPARE(service_->request_count(path), 1);
    // The service made the change once.
    QCOMPARE(codes, follow ? QStringList{QStringLiteral("000008")} : QStringList());
}

void TestFollowedFundsService::timed_out_data()
{
    QTest::addColumn<bool>("follow");
    QTest::addColumn<bool>("table"); // an unfollow asked as a list table (else as the followed-funds page)
    QTest::addColumn<int>("told");   // the change's time-out (ms); -1: the usual one
    QTest::addColumn<int>("delay");  // the reply comes this late (ms), after the time-out; 0: never
    // The service makes the change only when it answers (else at once, only the answer waits).
    QTest::addColumn<bool>("slow");
    QTest::addColumn<bool>("still_open"); // the request is heard after the time-out, `late` follows

    // The limit of every transfer is 800 ms here.
    QTest::newRow("follow at the limit, no answer") << true << false << -1 << 0 << false << false;
    // The change times out at 200 ms, but the transfer goes on to 800 ms. In the rows with a delay
    // the reply comes at 600 ms, between the two, so these numbers have to keep that order.
    QTest::newRow("follow, no answer") << true << false << 200 << 0 << false << true;
    QTest::newRow("follow, late answer") << true << false << 200 << 600 << false << true;
    QTest::newRow("table unfollow, no answer") << false << true << 200 << 0 << false << true;
    QTest::newRow("page unfollow, late answer") << false << false << 200 << 600 << false << true;
    QTest::newRow("table unfollow, slow service") << false << true << 200 << 600 << true << true;
    QTest::newRow("page unfollow, slow service") << false << false << 200 << 600 << true << true;
}

// A change that gets no reply before its time-out was under way: its outcome is open, never a
// failure. Where the transfer's own limit is still ahead, the request is still heard: when it ends
// (answered, or cut at the limit) `late` runs once, and a service that answers then has made the
// change; the reply is not taken as a second answer, and nothing is sent again.
void TestFollowedFundsService::timed_out()
{
    QFETCH(bool, follow);
    QFETCH(bool, table);
    QFETCH(int, told);
    QFETCH(int, delay);
    QFETCH(bool, slow);
    QFETCH(bool, still_open);
    service_->with_state([this, follow](ServiceState &state) {
        state.followed(user_.id).clear();
        if (!follow)
            state.followed(user_.id).append(ServiceState::FollowedFund{"000008", "2025-05-05 10:00:00"});
    });
    const QString path = follow ? follow_path : unfollow_path;
    ServiceFault fault;
    fault.delay_ms = delay;
    fault.route_after_delay = slow;
    // A delay of 0 in the table stands for no reply at all, not for an immediate one.
    fault.no_answer = delay == 0;
    service_->set_fault(path, fault);
    // Both settings are static and have to be in force before the call below is made.
    services::ChangeSender::set_unknown_after_ms(told);
    net::ServiceClient::set_default_timeout(800);

    QObject context;
    ServiceOutcome<services::FollowOutcome> followed;
    ServiceOutcome<services::UnfollowOutcome> unfollowed;
    DoneOutcome late;
    if (follow)
        services::follow_fund(QStringLiteral("000008"), &context, followed.done(), followed.failed(),
                              late.done());
    else
        services::unfollow_fund(QStringLiteral("000008"), unfollow_texts(table), &context, unfollowed.done(),
                                unfollowed.failed(), late.done());
    // The two outcome types differ, so the cast to their common base lets the checks below serve
    // follow and unfollow alike.
    CallAnswers &answers = follow ? static_cast<CallAnswers &>(followed) : unfollowed;
    const bool answered = answers.wait();
    // Waits for `late` only where the row expects it; elsewhere the wait could not succeed.
    const bool ended = answered && (!still_open || late.wait());
    // Every reply has ended and what their ends queued has run: a second answer would have come.
    const bool idle = QTest::qWaitFor([] { return client_idle(); }, 10000);
    // Put back before the first QVERIFY, which would leave the function on failure and hand the
    // short limits to later tests. For the same reason the waits above store their results instead
    // of checking them on the spot.
    services::ChangeSender::set_unknown_after_ms(-1);
    net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS);
    QVERIFY(answered);
    QVERIFY(ended);
    QVERIFY(idle);

    QCOMPARE(answers.answers, 1);
    QVERIFY(!answers.failure);
    if (follow) {
        QCOMPARE(int(followed.records->kind), int(services::FollowOutcome::Kind::TimedOut));
        QCOMPARE(followed.records->still_open, still_open);
    } else {
        QCOMPARE(int(unfollowed.records->kind), int(services::UnfollowOutcome::Kind::TimedOut));
        QCOMPARE(unfollowed.records->still_open, still_open);
    }
    // Read after the client went idle, so a second run of `late` would be counted as well.
    QCOMPARE(late.answers, still_open ? 1 : 0);
    QCOMPARE(service_->request_count(path), 1);
    // Checked only where the service does answer. By then the list has turned over: a follow that
    // began empty now holds the fund, and an unfollow that began with 000008 holds nothing.
    if (delay > 0) {
        bool holds = false;
        service_->with_state([&](ServiceState &state) { holds = !state.followed(user_.id).isEmpty(); });
        QCOMPARE(holds, follow);
    }
}

void TestFollowedFundsService::dropped_with_its_context()
{
    // The delays keep both replies outstanding when the block below ends, so the context is
    // destroyed while the calls are under way.
    service_->set_delay(list_path, 200);
    service_->set_delay(follow_path, 200);
    // Declared outside the block so that the outcomes outlive the context and can be read after it
    // is gone.
    ServiceOutcome<services::FollowedFunds> list;
    ServiceOutcome<services::FollowOutcome> follow;
    {
        QObject context;
        services::fetch_followed_funds(list_texts(), &context, list.done(), list.failed());
        services::follow_fund(QStringLiteral("000008"), &context, follow.done(), follow.failed(), {});
    }
    QVERIFY(list.answered_nothing());
    QCOMPARE(follow.answers, 0);
}

// Supplies main(). The class uses Q_OBJECT inside a .cpp file, so the moc output has to be
// included after it, or its meta-object would be missing at link time.
QTEST_MAIN(TestFollowedFundsService)
#include "tst_followed_funds.moc"
