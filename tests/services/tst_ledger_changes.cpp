#include "local_service_fixture.h"
#include "service_outcome.h"
#include "service_state.h"
#include "temp_home.h"

#include "client_idle.h"
#include "common/service_client.h"
#include "common/token_manager.h"
#include "services/change_sender.h"
#include "services/ledger_changes.h"

#include <QElapsedTimer>
#include <QObject>
#include <QScopeGuard>
#include <QTest>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

using services::ChangeHandlers;
using services::ChangeTexts;
using services::Stage;

namespace {

// What one change answered: done (with what it tells), unknown, or a Failure; and how often its end
// was heard after a time-out.
struct ChangeOutcome
{
    // Set by `done`. Of this, `unknown` and `failure`, a change is expected to set one.
    std::optional<services::Changed> changed;
    bool unknown = false;
    QString unknown_text;
    // True when the unknown outcome was told while the request was still running, in which case a
    // late end can follow.
    bool still_open = false;
    std::optional<services::Failure> failure;
    // Counts the calls of done, unknown and failed together, so a change that ends twice shows as
    // 2 even if both ends are of the same kind.
    int answers = 0;
    // `late` and `again` are counted apart from the answers: they follow an answer already given
    // and must not look like a second one.
    int late = 0;
    int again = 0;

    // The handlers capture `this`, so the outcome must stay where it is, neither moved nor
    // destroyed, for as long as the change can still call them.
    ChangeHandlers handlers()
    {
        ChangeHandlers handlers;
        handlers.done = [this](const services::Changed &value) {
            changed = value;
            ++answers;
        };
        handlers.unknown = [this](const services::Unknown &value) {
            unknown = true;
            unknown_text = value.text;
            still_open = value.still_open;
            ++answers;
        };
        handlers.failed = [this](const services::Failure &value) {
            failure = value;
            ++answers;
        };
        handlers.late = [this] { ++late; };
        handlers.again = [this] { ++again; };
        return handlers;
    }
    // Returns at the first answer. Its 5 s leave ample room for the 600 ms after which an
    // unanswered change is told as unknown. A caller who wants to exclude a second answer has to
    // wait for the idle client as well.
    bool wait(int timeout_ms = 5000)
    {
        return QTest::qWaitFor([this] { return answers > 0; }, timeout_ms);
    }
    // Whether the change told nothing once it no longer could (see CallAnswers::answered_nothing).
    bool answered_nothing(int timeout_ms = 10000) const
    {
        // Idle comes first: a count of 0 while a request is running would prove nothing. All three
        // counters are looked at, since a late end or a further look is an answer too.
        return QTest::qWaitFor([] { return client_idle(); }, timeout_ms) && answers == 0 && late == 0 &&
               again == 0;
    }
    // Names the end that was heard, in the words the `outcome` column uses; an empty text means
    // that none has been heard yet.
    QString kind() const
    {
        if (changed)
            return QStringLiteral("done");
        return unknown ? QStringLiteral("unknown") : failure ? QStringLiteral("failed") : QString();
    }
};

// Three prefixes that differ from one another, so the text of a failure shows which step reported
// it. The last member, for a body that is no object, is left empty here; not_object_text() sets
// it.
const ChangeTexts TEXTS{QStringLiteral("请求失败: "), QStringLiteral("解析失败: "),
                        QStringLiteral("修改失败: "), QString()};

using ChangeCall = std::function<QNetworkReply *(QObject *, ChangeHandlers)>;

// Every change, by the name of its call, with the fields the request table expects.
QHash<QString, ChangeCall> change_calls()
{
    // The bodies in requests_data() are written for exactly these values. A change here, or in the
    // fields below, needs the same change there.
    services::LedgerFields ledger{42, QStringLiteral("L"), QStringLiteral("D"),
                                  QStringLiteral("2026-05-20 10:00:00"),
                                  QStringLiteral("2026-05-20 10:00:00")};
    // Amounts of a trade are texts and go out as JSON strings: the shares "0.0" are sent as "0.0",
    // not as a number.
    services::TradeFields trade;
    trade.ledger_id = QStringLiteral("3");
    trade.fund_code = QStringLiteral("000001");
    trade.fund_name = QStringLiteral("青岚");
    trade.trade_type = QStringLiteral("申购");
    trade.trade_date = QStringLiteral("2026-05-20");
    trade.confirm_date = QStringLiteral("2026-05-21");
    trade.trade_amount = QStringLiteral("100");
    trade.trade_shares = QStringLiteral("0.0");
    trade.trade_net_value = QStringLiteral("1.5");
    trade.fee = QStringLiteral("0");
    trade.remark = QStringLiteral("r");
    // Same trade, but the fund's name goes under another key: the redemption's body has
    // `fund_name` where the purchase has `fund_abbr`.
    services::TradeFields redemption = trade;
    redemption.name_key = services::TradeFields::NameKey::FundName;
    // Unlike the trade, a dividend holds numbers. The 12.5, 0 and 1 are the amount, the shares and
    // the net value, sent as 12.5, 0.0 and 1.0.
    const services::DividendFields dividend{QStringLiteral("000001"),
                                            QStringLiteral("青岚"),
                                            QStringLiteral("2026-05-20"),
                                            QStringLiteral("cash"),
                                            12.5,
                                            0,
                                            1,
                                            QString()};
    // The source fund comes first, with 10 shares and an amount of -1.5, then the two dates, then
    // the target fund with its 2 shares, amount 3 and net value 1.5, and last the fee and the
    // remark. The negative amount is sent as it is.
    const services::ConversionFields conversion{QStringLiteral("000001"),
                                                QStringLiteral("A"),
                                                10,
                                                -1.5,
                                                1,
                                                QStringLiteral("2026-05-20"),
                                                QStringLiteral("2026-05-21"),
                                                QStringLiteral("000002"),
                                                QStringLiteral("B"),
                                                2,
                                                3,
                                                1.5,
                                                0.5,
                                                QString()};

    // The lambdas capture by value: the table is returned and used after the local fields are
    // gone. The ids 3, 5 and 9 in the calls appear again in the paths of the test tables.
    return QHash<QString, ChangeCall>{
        {"create_ledger",
         [=](QObject *c, ChangeHandlers h) { return services::create_ledger(ledger, TEXTS, c, h); }},
        {"create_ledger_text_user",
         [=](QObject *c, ChangeHandlers h) {
             // A captured value is const inside the lambda, hence the copy. With a text in
             // `user_id`, the body carries "u42" in place of the number 42.
             services::LedgerFields fields = ledger;
             fields.user_id = QStringLiteral("u42");
             return services::create_ledger(fields, TEXTS, c, h);
         }},
        {"update_ledger",
         [=](QObject *c, ChangeHandlers h) { return services::update_ledger(3, ledger, TEXTS, c, h); }},
        {"delete_ledger",
         [=](QObject *c, ChangeHandlers h) { return services::delete_ledger(3, TEXTS, c, h); }},
        {"add_purchase",
         [=](QObject *c, ChangeHandlers h) { return services::add_purchase(3, trade, TEXTS, c, h); }},
        {"add_redemption",
         [=](QObject *c, ChangeHandlers h) { return services::add_redemption(3, redemption, TEXTS, c, h); }},
        {"update_transaction",
         [=](QObject *c, ChangeHandlers h) { return services::update_transaction(9, trade, TEXTS, c, h); }},
        {"delete_transaction",
         [=](QObject *c, ChangeHandlers h) { return services::delete_transaction(9, TEXTS, c, h); }},
        {"add_dividend",
         [=](QObject *c, ChangeHandlers h) { return services::add_dividend(3, dividend, TEXTS, c, h); }},
        {"update_dividend",
         [=](QObject *c, ChangeHandlers h) { return services::update_dividend(9, dividend, TEXTS, c, h); }},
        {"add_conversion",
         [=](QObject *c, ChangeHandlers h) { return services::add_conversion(3, conversion, TEXTS, c, h); }},
        {"update_conversion",
         [=](QObject *c, ChangeHandlers h) {
             // The first id is the ledger's and the second the conversion's, which gives the path
             // "/fund_ledger/3/conversion/9".
             return services::update_conversion(3, 9, conversion, TEXTS, c, h);
         }},
        {"delete_holding",
         [=](QObject *c, ChangeHandlers h) { return services::delete_holding(9, TEXTS, c, h); }},
        {"create_holding_group",
         [=](QObject *c, ChangeHandlers h) {
             return services::create_holding_group(3, QStringLiteral("G"), TEXTS, c, h);
         }},
        {"rename_holding_group",
         [=](QObject *c, ChangeHandlers h) {
             return services::rename_holding_group(5, QStringLiteral("G"), TEXTS, c, h);
         }},
        {"dissolve_holding_group",
         [=](QObject *c, ChangeHandlers h) { return services::dissolve_holding_group(5, TEXTS, c, h); }},
        {"assign_holding_group",
         [=](QObject *c, ChangeHandlers h) { return services::assign_holding_group(9, 5, TEXTS, c, h); }},
        {"remove_holding_from_group",
         [=](QObject *c, ChangeHandlers h) { return services::remove_holding_from_group(9, TEXTS, c, h); }},
    };
}

} // namespace

// Covers changes first, then reads, each mostly as a table and the slot that runs it. The
// time-outs used here are static settings shared by the whole process, so a slot that alters one
// sets it back for those after it.
class TestLedgerChanges : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void judgement_data();
    void judgement();
    void late_reply_is_unknown_data();
    void late_reply_is_unknown();
    void heard_until_it_ends_data();
    void heard_until_it_ends();
    void cut_after_sending_is_unknown_data();
    void cut_after_sending_is_unknown();
    void looked_at_again_after_the_limit_data();
    void looked_at_again_after_the_limit();
    void not_object_text();
    void created_id_data();
    void created_id();
    void requests_data();
    void requests();
    void ledger_data();
    void ledger();
    void holding_groups_data();
    void holding_groups();
    void holding_group_data();
    void holding_group();
    void unreadable_figure_data();
    void unreadable_figure();
    void ungrouped_data();
    void ungrouped();
    void dropped_with_its_context();

private:
    TempHome home_;
    LocalServiceFixture service_;
    LocalServiceFixture::User user_;
    // The ledger created in initTestCase, used by the reads and by the two slots that build their
    // path from it. The calls in change_calls() use the fixed ids instead.
    int ledger_ = 0;
};

// Runs once. The token must be set before the first request, since requests() compares the
// Authorization header with it.
void TestLedgerChanges::initTestCase()
{
    QVERIFY(service_.isValid());
    user_ = service_.add_signed_in_user();
    TokenManager::instance().set_token(user_.token);
    TokenManager::instance().set_user_id(user_.id);
    service_->with_state([this](ServiceState &state) {
        ledger_ = state
                      .add_ledger(user_.id, nlohmann::ordered_json{{"ledger_name", "默认账本"},
                                                                   {"description", "备注"}})
                      .id;
    });
    // Shortens the wait after which an unanswered change is told as unknown. The delayed replies
    // of the tests below come after 900, 1200 and 2400 ms, all later than this; raising it means
    // raising them too.
    services::ChangeSender::set_unknown_after_ms(600);
}

// Gives the static time-out a value of 10 s again and empties the shared token.
void TestLedgerChanges::cleanupTestCase()
{
    services::ChangeSender::set_unknown_after_ms(10000);
    TokenManager::instance().set_token(QString());
}

// Qt Test runs this before each row. Many rows use the same path, and a check such as
// `request_count(path)` being 1 holds only if the requests of the row before are forgotten.
void TestLedgerChanges::init()
{
    service_->clear();
}

// How a change's reply is judged: done only when the reply says so; a 2xx that cannot be read is
// unknown; anything else failed, with the texts of the call.
void TestLedgerChanges::judgement_data()
{
    QTest::addColumn<int>("status"); // 0: no answer at all
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("stage");
    QTest::addColumn<QString>("text"); // the failure's whole text, or the text of an unknown outcome

    const int none = int(Stage::None);
    QTest::newRow("code 200") << 200 << QByteArray(R"({"code":200,"message":"ok"})") << "done" << none
                              << QString();
    // The number 200.0 is as good as 200, and any 2xx status will do. The data is a list here,
    // which does not stop the change from being done.
    QTest::newRow("code 200.0, 201 status")
        << 201 << QByteArray(R"({"code":200.0,"data":[1]})") << "done" << none << QString();
    // A 204 says success but has no `code` to confirm it, so the change may have been made:
    // unknown. The reads treat the same reply as a failure.
    QTest::newRow("empty 204") << 204 << QByteArray() << "unknown" << none << services::unknown_change_text();
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << "unknown" << none
                              << services::unknown_change_text();
    // The body is readable and has a message, yet outside 2xx it is the HTTP status that is
    // reported, as a network failure.
    QTest::newRow("server error") << 500 << QByteArray(R"({"code":500,"message":"boom"})") << "failed"
                                  << int(Stage::Network)
                                  << QStringLiteral("请求失败: 服务器内部错误（HTTP 500）");
    // The same body as in the "not JSON" row, with the opposite judgement: the 502 settles that
    // the change failed, so there is nothing left to doubt.
    QTest::newRow("not JSON outside 2xx") << 502 << QByteArray("<html>") << "failed" << int(Stage::Network)
                                          << QStringLiteral("请求失败: 网关错误（HTTP 502）");
    // This body can be read, it just does not say 200 as a number. That makes it a refusal rather
    // than an unknown outcome.
    QTest::newRow("code as text") << 200 << QByteArray(R"({"code":"200"})") << "failed"
                                  << int(Stage::Envelope)
                                  << QStringLiteral("修改失败: 返回的 code 类型不正确");
    QTest::newRow("refused") << 200 << QByteArray(R"({"code":400,"message":"名称重复"})") << "failed"
                             << int(Stage::Envelope) << QStringLiteral("修改失败: 名称重复");
    // Without a message from the service, a general text takes its place after the prefix.
    QTest::newRow("refused without message") << 200 << QByteArray(R"({"code":400})") << "failed"
                                             << int(Stage::Envelope) << QStringLiteral("修改失败: 未知错误");
    // A list is valid JSON but has no `code` and no message, so it ends like a refusal without a
    // message.
    QTest::newRow("a list") << 200 << QByteArray("[1]") << "failed" << int(Stage::Envelope)
                            << QStringLiteral("修改失败: 未知错误");
    // No answer before the time-out: the change may still be stored.
    QTest::newRow("no answer") << 0 << QByteArray() << "unknown" << none << services::timed_out_change_text();
    // Only a change that cannot have reached the service fails without a whole reply.
    QTest::newRow("not sent") << -1 << QByteArray() << "failed" << int(Stage::Network)
                              << QStringLiteral("请求失败: 无法连接服务器（连接被拒绝）");
    // The connection is dropped after the service ran the request, so the change may well be
    // stored, although the client saw no reply at all.
    QTest::newRow("dropped before the status line")
        << -2 << QByteArray() << "unknown" << none << services::cut_change_text();
    // The status line said 200, but half a body cannot confirm the change; neither done nor failed
    // would be right.
    QTest::newRow("200, then its body cut")
        << -3 << QByteArray() << "unknown" << none << services::cut_change_text();
}

// Sets the fault of the row, renames a group once and compares the end that is heard with the
// table. One change is enough here, since the tables below go through all of them.
void TestLedgerChanges::judgement()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, outcome);
    QFETCH(int, stage);
    QFETCH(QString, text);
    const QString path = QStringLiteral("/fund_ledger/holding-groups/5");
    const QByteArray base = qgetenv("TAMREL_FUND_SERVICE_BASE_URL");
    // A failed check returns from the slot at once. The guard puts the address back even then;
    // otherwise the rows after "not sent" would go to a port where nothing listens.
    const auto restore = qScopeGuard([base] { qputenv("TAMREL_FUND_SERVICE_BASE_URL", base); });
    // Values from 0 down to -3 stand for faults that have no HTTP status of their own; a positive
    // status is sent with the row's body.
    if (status == 0)
        service_->set_no_answer(path);
    else if (status == -1)
        qputenv("TAMREL_FUND_SERVICE_BASE_URL", "http://127.0.0.1:1"); // nothing listens there
    else if (status == -2)
        service_->set_drop_after_route(path);
    else if (status == -3)
        service_->set_cut_after_half_body(path);
    else
        service_->set_reply(path, status, body);

    QObject context;
    ChangeOutcome answer;
    // The group need not exist: the reply is either given by the row or prevented by the fault.
    services::rename_holding_group(5, QStringLiteral("新名称"), TEXTS, &context, answer.handlers());
    QVERIFY(answer.wait());
    QCOMPARE(answer.answers, 1);
    QCOMPARE(answer.kind(), outcome);
    // The stage is compared for failures alone; the rows of the other two outcomes carry `none`,
    // which is not looked at.
    if (answer.failure) {
        QCOMPARE(int(answer.failure->stage), stage);
        QCOMPARE(answer.failure->text, text);
    }
    // Checked in both directions: an unknown outcome has the row's text, and any other outcome
    // must have left the text empty.
    QCOMPARE(answer.unknown_text, answer.unknown ? text : QString());
    // Sent once, whatever came back (never where nothing listens): the answered request has ended;
    // the one left without an answer is still on the wire.
    if (status == 0)
        QVERIFY(service_.wait_for_requests(1, 10000, path));
    else
        QTRY_VERIFY_WITH_TIMEOUT(client_idle(), 10000);
    QCOMPARE(service_->request_count(path), status == -1 ? 0 : 1);
}

// Every change whose connection is cut once it went out (after the service ran it): before the
// status line, or after the status line and half of a 2xx body. Never a failure: an unknown outcome
// with the cut's text, sent once, with no late end (the request has ended).
void TestLedgerChanges::cut_after_sending_is_unknown_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("half_body");
    // The calls by the names of change_calls(), with the path each one uses. Some share a path and
    // differ in their method, such as updating and deleting ledger 3; the fault is set for the
    // path and reaches either.
    const QList<std::pair<const char *, const char *>> calls = {
        {"create_ledger", "/fund_ledger/ledger"},
        {"update_ledger", "/fund_ledger/ledger/3"},
        {"delete_ledger", "/fund_ledger/ledger/3"},
        {"add_purchase", "/fund_ledger/3/transactions"},
        {"add_redemption", "/fund_ledger/3/redemption"},
        {"update_transaction", "/fund_ledger/transactions/9"},
        {"delete_transaction", "/fund_ledger/transactions/9"},
        {"add_dividend", "/fund_ledger/3/dividend"},
        {"update_dividend", "/fund_ledger/transactions/9/dividend"},
        {"add_conversion", "/fund_ledger/3/conversion_v2"},
        {"update_conversion", "/fund_ledger/3/conversion/9"},
        {"delete_holding", "/fund_ledger/holdings/9"},
        {"create_holding_group", "/fund_ledger/3/holding-groups"},
        {"rename_holding_group", "/fund_ledger/holding-groups/5"},
        {"dissolve_holding_group", "/fund_ledger/holding-groups/5"},
        {"assign_holding_group", "/fund_ledger/holdings/9/group"},
        {"remove_holding_from_group", "/fund_ledger/holdings/9/group"},
    };
    // Two rows for each of the 17 calls, 34 in all: the connection dropped without a status line,
    // and cut in the middle of the body.
    for (const auto &[call, path] : calls) {
        QTest::addRow("%s, dropped", call) << QString::fromLatin1(call) << QString::fromLatin1(path) << false;
        QTest::addRow("%s, half of its body", call)
            << QString::fromLatin1(call) << QString::fromLatin1(path) << true;
    }
}

// Runs one change into a connection that breaks after the service acted, and expects a single
// unknown outcome.
void TestLedgerChanges::cut_after_sending_is_unknown()
{
    QFETCH(QString, call);
    QFETCH(QString, path);
    QFETCH(bool, half_body);
    // The stand-in's own answer, made 2xx for the half-body rows so its status line says success.
    if (half_body) {
        // The whole body would be a plain success with the id 77. Since just half of it arrives,
        // neither the 200 nor a readable beginning may turn the outcome into done.
        ServiceFault fault;
        fault.cut_after_half_body = true;
        fault.status = 200;
        fault.body = R"({"code":200,"message":"success","data":{"id":77}})";
        service_->set_fault(path, fault);
    } else {
        service_->set_drop_after_route(path);
    }
    QObject context;
    ChangeOutcome answer;
    // The call returns its network reply, and a null pointer would mean that no request was
    // started. The name must be in change_calls(): for an unknown one `value()` gives an empty
    // std::function, and calling that throws.
    QVERIFY(change_calls().value(call)(&context, answer.handlers()));
    QVERIFY(answer.wait());
    QTRY_VERIFY_WITH_TIMEOUT(client_idle(), 10000); // a second answer would have come by now
    QCOMPARE(answer.kind(), QStringLiteral("unknown"));
    QCOMPARE(answer.unknown_text, services::cut_change_text());
    // The request ended with the cut, so no late end can follow, which the count of 0 below
    // confirms.
    QVERIFY(!answer.still_open);
    QCOMPARE(answer.answers, 1);
    QCOMPARE(answer.late, 0);
    QCOMPARE(service_->request_count(path), 1);
}

// A change the transfer's limit cut is looked at once more, a while after the cut (the service may
// act late); one that ended otherwise is not.
void TestLedgerChanges::looked_at_again_after_the_limit_data()
{
    QTest::addColumn<int>("fault");    // 0: no answer; 1: answered late; 2: dropped
    QTest::addColumn<int>("limit_ms"); // the client's time-out: a change is cut at twice it
    QTest::addColumn<int>("again");
    // With a limit of 700 ms the transfer is cut at 1400 ms, well after the unknown outcome was
    // told at 600 ms. The look that follows the cut comes on top of that answer.
    QTest::newRow("cut by its limit, told before") << 0 << 700 << 1;
    QTest::newRow("cut by its limit, before the time-out") << 0 << 300 << 1;
    // The reply comes at 900 ms, after the time-out of 600 ms but long before the cut at 6000 ms.
    // The end is known by then, so no further look is needed.
    QTest::newRow("answered after the time-out") << 1 << 3000 << 0;
    // A dropped connection ends the request by itself, not through the limit, so no look follows.
    QTest::newRow("dropped") << 2 << 3000 << 0;
}

// Puts one of three faults on a rename and counts how often `again` is called after the request
// has ended.
void TestLedgerChanges::looked_at_again_after_the_limit()
{
    QFETCH(int, fault);
    QFETCH(int, limit_ms);
    QFETCH(int, again);
    const QString path = QStringLiteral("/fund_ledger/holding-groups/5");
    // The fields that stay unset leave the fault at no answer or at a drop; just the late answer
    // needs a status, a body and a delay.
    ServiceFault imposed;
    imposed.no_answer = fault == 0;
    imposed.drop = fault == 2;
    if (fault == 1) {
        imposed.status = 200;
        imposed.body = R"({"code":200})";
        imposed.delay_ms = 900;
    }
    service_->set_fault(path, imposed);
    // The limit and the wait before the further look are both static, so both go back through the
    // guard, also when a check fails halfway.
    const int client_timeout = net::ServiceClient::default_timeout();
    net::ServiceClient::set_default_timeout(limit_ms);
    // Short, so that the look comes within the test. The same 300 is passed to timers_of_passed()
    // below and has to change together with it.
    services::set_recheck_after_cut_ms(300);
    const auto restore = qScopeGuard([client_timeout] {
        net::ServiceClient::set_default_timeout(client_timeout);
        services::set_recheck_after_cut_ms(-1);
    });
    QObject context;
    ChangeOutcome answer;
    services::rename_holding_group(5, QStringLiteral("G"), TEXTS, &context, answer.handlers());
    QVERIFY(answer.wait());
    // Past the cut (or the late reply): the reply has ended; then past the look after it, which
    // comes on its own timer from the cut.
    QTRY_VERIFY_WITH_TIMEOUT(client_idle(), 10000);
    // Where one look is expected, this waits for it. Where none is expected, the condition holds
    // at once, and the next line gives an unwanted look the time to arrive.
    QTRY_COMPARE_WITH_TIMEOUT(answer.again >= again, true, 10000);
    QVERIFY(timers_of_passed(300));
    // Compared exactly, since the wait above is also content with more looks than expected.
    QCOMPARE(answer.again, again);
    QCOMPARE(answer.answers, 1);
    QCOMPARE(service_->request_count(path), 1);
}

// Every change answered with success only after its time-out: an unknown outcome with the time-out's
// text, never a failure; the request is still heard, its late reply is told once more (so the caller
// reloads again), and the change is not sent again.
void TestLedgerChanges::late_reply_is_unknown_data()
{
    // Two columns are enough, because the 17 changes are all held to the same result. The first
    // names the call in change_calls(), the second the path on which the late reply is set.
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("path");
    QTest::newRow("create ledger") << "create_ledger"
                                   << "/fund_ledger/ledger";
    QTest::newRow("update ledger") << "update_ledger"
                                   << "/fund_ledger/ledger/3";
    QTest::newRow("delete ledger") << "delete_ledger"
                                   << "/fund_ledger/ledger/3";
    QTest::newRow("purchase") << "add_purchase"
                              << "/fund_ledger/3/transactions";
    QTest::newRow("redemption") << "add_redemption"
                                << "/fund_ledger/3/redemption";
    QTest::newRow("update transaction") << "update_transaction"
                                        << "/fund_ledger/transactions/9";
    QTest::newRow("delete transaction") << "delete_transaction"
                                        << "/fund_ledger/transactions/9";
    QTest::newRow("dividend") << "add_dividend"
                              << "/fund_ledger/3/dividend";
    QTest::newRow("update dividend") << "update_dividend"
                                     << "/fund_ledger/transactions/9/dividend";
    QTest::newRow("conversion") << "add_conversion"
                                << "/fund_ledger/3/conversion_v2";
    QTest::newRow("update conversion") << "update_conversion"
                                       << "/fund_ledger/3/conversion/9";
    QTest::newRow("delete holding") << "delete_holding"
                                    << "/fund_ledger/holdings/9";
    QTest::newRow("create group") << "create_holding_group"
                                  << "/fund_ledger/3/holding-groups";
    QTest::newRow("rename group") << "rename_holding_group"
                                  << "/fund_ledger/holding-groups/5";
    QTest::newRow("dissolve group") << "dissolve_holding_group"
                                    << "/fund_ledger/holding-groups/5";
    QTest::newRow("assign group") << "assign_holding_group"
                                  << "/fund_ledger/holdings/9/group";
    QTest::newRow("leave group") << "remove_holding_from_group"
                                 << "/fund_ledger/holdings/9/group";
}

// Follows a change through both of its moments: the unknown outcome at the time-out, then the
// reply that arrives while the request is still being listened to.
void TestLedgerChanges::late_reply_is_unknown()
{
    QFETCH(QString, call);
    QFETCH(QString, path);
    // The ledger's time-out is 600 ms, the transfer's own limit 5 s; the reply comes at 2.4 s, late
    // enough that a loaded machine still tells the time-out first.
    const int client_timeout = net::ServiceClient::default_timeout();
    // Must stay well above the 2400 ms delay; otherwise the client would end the transfer itself
    // and no late reply could be heard.
    net::ServiceClient::set_default_timeout(5000);
    ServiceFault late;
    late.status = 200;
    late.body = R"({"code":200})";
    late.delay_ms = 2400;
    service_->set_fault(path, late);
    QObject context;
    ChangeOutcome answer;
    // The call is looked up by the name in the row, so that name has to match a key of
    // change_calls() exactly.
    QVERIFY(change_calls().value(call)(&context, answer.handlers()));
    QVERIFY(answer.wait());
    // Answered by the time-out, not by the late reply: the transfer is still open, nothing late yet.
    QCOMPARE(answer.answers, 1);
    QCOMPARE(answer.kind(), QStringLiteral("unknown"));
    QCOMPARE(answer.unknown_text, services::timed_out_change_text());
    QVERIFY(answer.still_open);
    QCOMPARE(answer.late, 0);
    // The reply is due at 2.4 s; the 10 s are the most this waits, not a fixed pause.
    QTRY_COMPARE_WITH_TIMEOUT(answer.late, 1, 10000);
    net::ServiceClient::set_default_timeout(client_timeout);
    QCOMPARE(answer.answers, 1);
    // The late reply says 200, yet it does not turn the outcome into done: it is told through
    // `late` alone, and the first answer stands.
    QVERIFY(!answer.failure && !answer.changed);
    QCOMPARE(service_->request_count(path), 1);
}

// After its time-out a change is heard until it ends, whatever it says, and only while its context
// lives; a transfer cut by its own limit before the ledger's time-out tells the unknown outcome once,
// with nothing after it.
void TestLedgerChanges::heard_until_it_ends_data()
{
    QTest::addColumn<int>("status"); // 0: no answer at all
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("limit_ms"); // the client's time-out: the transfer is cut at twice it
    QTest::addColumn<bool>("context_goes");
    QTest::addColumn<bool>("still_open");
    QTest::addColumn<int>("late");

    // The reply comes at 1200 ms: after the time-out of 600 ms and before the cut at 6000 ms. So
    // the change is first unknown, then heard once more.
    QTest::newRow("done") << 200 << QByteArray(R"({"code":200})") << 3000 << false << true << 1;
    // Even a refusal counts as a late end and not as a failure. The same holds for the server
    // error and the empty 204 below: what a late reply says no longer matters, only that it came.
    QTest::newRow("refused") << 200 << QByteArray(R"({"code":400,"message":"名称重复"})") << 3000 << false
                             << true << 1;
    QTest::newRow("server error") << 500 << QByteArray(R"({"code":500})") << 3000 << false << true << 1;
    QTest::newRow("unreadable") << 204 << QByteArray() << 3000 << false << true << 1;
    // Nothing is ever answered; the cut at 1400 ms ends the transfer and counts as its late end.
    QTest::newRow("cut by its limit") << 0 << QByteArray() << 700 << false << true << 1;
    // The unknown outcome is still told, because the context lives until then. The reply that
    // follows finds it gone and is not reported.
    QTest::newRow("context gone first") << 200 << QByteArray(R"({"code":200})") << 3000 << true << true << 0;
    QTest::newRow("limit before the time-out") << 0 << QByteArray() << 300 << false << false << 0;
}

// Runs a rename past its time-out, destroys the context in between where the row asks for it, and
// counts what is heard after the first answer.
void TestLedgerChanges::heard_until_it_ends()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, limit_ms);
    QFETCH(bool, context_goes);
    QFETCH(bool, still_open);
    QFETCH(int, late);
    const QString path = QStringLiteral("/fund_ledger/holding-groups/5");
    ServiceFault fault;
    fault.status = status;
    fault.body = body;
    fault.no_answer = status == 0;
    // 1200 ms leaves time, after the outcome at 600 ms, for the context to go before the reply
    // comes. A row without an answer needs no delay.
    fault.delay_ms = status == 0 ? 0 : 1200;
    service_->set_fault(path, fault);
    const int client_timeout = net::ServiceClient::default_timeout();
    net::ServiceClient::set_default_timeout(limit_ms);
    // On the heap, so that it can be destroyed in the middle of the slot while the request goes
    // on.
    auto context = std::make_unique<QObject>();
    ChangeOutcome answer;
    services::rename_holding_group(5, QStringLiteral("G"), TEXTS, context.get(), answer.handlers());
    QVERIFY(answer.wait());
    QCOMPARE(answer.kind(), QStringLiteral("unknown"));
    // A transfer ended by its own limit has the time-out's text as well. The text for a cut is
    // kept for connections that broke, as in cut_after_sending_is_unknown().
    QCOMPARE(answer.unknown_text, services::timed_out_change_text());
    QCOMPARE(answer.still_open, still_open);
    if (context_goes)
        context.reset();
    // Past the late reply or the cut: the reply has ended, and what its end queued has run.
    const bool ended = QTest::qWaitFor([] { return client_idle(); }, 10000);
    // The result of the wait is kept and verified one line later, so that the limit is already set
    // back if that check ends the slot.
    net::ServiceClient::set_default_timeout(client_timeout);
    QVERIFY(ended);
    QCOMPARE(answer.late, late);
    QCOMPARE(answer.answers, 1);
    QCOMPARE(service_->request_count(path), 1);
}

// A readable body that is no object can be given a text of its own.
void TestLedgerChanges::not_object_text()
{
    // Uses the conversion call, whose fields stay at their defaults below: the reply is fixed, so
    // what is sent has no influence on it.
    const QString path = QStringLiteral("/fund_ledger/%1/conversion_v2").arg(ledger_);
    service_->set_reply(path, 200, "[1,2]");
    // TEXTS is const and shared by the other slots, so the extra text goes into a copy.
    ChangeTexts texts = TEXTS;
    texts.not_object = QStringLiteral("应答不是JSON对象");
    QObject context;
    ChangeOutcome answer;
    services::add_conversion(ledger_, services::ConversionFields{}, texts, &context, answer.handlers());
    QVERIFY(answer.wait());
    QVERIFY(answer.failure);
    // The text stands alone, without the prefix of a refused change. In judgement() the same kind
    // of body, with no such text given, ends with the general one.
    QCOMPARE(answer.failure->text, QStringLiteral("应答不是JSON对象"));

    // The counterpart: a refusal that is an object keeps its prefix and message, although the
    // special text is still set. A fresh outcome is used, as the first one already holds a
    // failure.
    service_->set_reply(path, 200, R"({"code":400,"message":"份额不足"})");
    ChangeOutcome refused;
    services::add_conversion(ledger_, services::ConversionFields{}, texts, &context, refused.handlers());
    QVERIFY(refused.wait());
    QCOMPARE(refused.failure->text, QStringLiteral("修改失败: 份额不足"));
}

// The id of a created record, when the reply gives one.
void TestLedgerChanges::created_id_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<qint64>("id"); // 0: none
    QTest::newRow("stand-in") << QByteArray() << qint64(-1);
    QTest::newRow("number") << QByteArray(R"({"code":200,"data":{"id":7}})") << qint64(7);
    // An id sent as text is read as a number, here "8" as 8.
    QTest::newRow("text") << QByteArray(R"({"code":200,"data":{"id":"8"}})") << qint64(8);
    // An id of 0 counts as none, but the change is still done. The two rows below expect the same
    // for missing data and for data that is a list.
    QTest::newRow("zero") << QByteArray(R"({"code":200,"data":{"id":0}})") << qint64(0);
    QTest::newRow("no data") << QByteArray(R"({"code":200})") << qint64(0);
    QTest::newRow("data a list") << QByteArray(R"({"code":200,"data":[7]})") << qint64(0);
}

// Creates a group and looks at the id that comes with `done`. `changed` must be set in all rows: a
// reply without an id is still a success.
void TestLedgerChanges::created_id()
{
    QFETCH(QByteArray, body);
    QFETCH(qint64, id);
    const QString path = QStringLiteral("/fund_ledger/%1/holding-groups").arg(ledger_);
    if (!body.isEmpty())
        service_->set_reply(path, 200, body);
    QObject context;
    ChangeOutcome answer;
    services::create_holding_group(ledger_, QStringLiteral("稳健"), TEXTS, &context, answer.handlers());
    QVERIFY(answer.wait());
    QVERIFY(answer.changed);
    // The column has no way to say "no id" except 0, which becomes an empty optional here; 7
    // becomes an optional holding 7.
    if (id < 0)
        QVERIFY(answer.changed->id && *answer.changed->id > 0);
    else
        QCOMPARE(answer.changed->id, id ? std::optional<qint64>(id) : std::nullopt);
}

// What each change sends: its method, path, Content-Type and body.
void TestLedgerChanges::requests_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("content_type");
    QTest::addColumn<QByteArray>("body");

    // Ledger and group changes announce the charset, trades, dividends and conversions send plain
    // "application/json", and deleting a transaction or a holding sends no Content-Type.
    const QByteArray json_utf8 = "application/json;charset=UTF-8";
    const QByteArray trade =
        R"({"ledger_id":"3","fund_code":"000001","fund_abbr":"青岚","trade_type":"申购","trade_date":"2026-05-20",)"
        R"("confirm_date":"2026-05-21","trade_amount":"100","trade_shares":"0.0","trade_net_value":"1.5","fee":"0",)"
        R"("remark":"r"})";
    // Derived from the trade by replacing the one key, so the two bodies cannot drift apart in
    // anything else.
    QByteArray redemption = trade;
    redemption.replace("fund_abbr", "fund_name");
    // Numbers that are whole in the fields go out with a decimal: the shares given as 0 are 0.0,
    // and the net value 1 is 1.0.
    const QByteArray dividend =
        R"({"fund_code":"000001","fund_abbr":"青岚","trade_date":"2026-05-20","dividend_type":"cash",)"
        R"("dividend_amount":12.5,"dividend_shares":0.0,"trade_net_value":1.0,"remark":""})";
    const QByteArray conversion =
        R"({"source_fund_code":"000001","source_fund_abbr":"A","convert_shares":10.0,"convert_amount":-1.5,)"
        R"("source_net_value":1.0,"trade_date":"2026-05-20","confirm_date":"2026-05-21","target_fund_code":"000002",)"
        R"("target_fund_abbr":"B","target_shares":2.0,"target_amount":3.0,"target_net_value":1.5,"fee":0.5,)"
        R"("remark":""})";
    QTest::newRow("create ledger")
        << "create_ledger" << QByteArray("POST") << "/fund_ledger/ledger" << json_utf8
        << QByteArray(R"({"user_id":42,"ledger_name":"L","description":"D",)"
                      R"("created_date":"2026-05-20 10:00:00","updated_date":"2026-05-20 10:00:00"})");
    // The same ledger with the user's id as text: "u42" in quotes stands where the row above has
    // the number 42.
    QTest::newRow("create ledger, text id")
        << "create_ledger_text_user" << QByteArray("POST") << "/fund_ledger/ledger" << json_utf8
        << QByteArray(R"({"user_id":"u42","ledger_name":"L","description":"D",)"
                      R"("created_date":"2026-05-20 10:00:00","updated_date":"2026-05-20 10:00:00"})");
    // An update sends neither the user nor the creation date, although the fields passed to it
    // hold both.
    QTest::newRow("update ledger")
        << "update_ledger" << QByteArray("PUT") << "/fund_ledger/ledger/3" << json_utf8
        << QByteArray(R"({"ledger_name":"L","description":"D","updated_date":"2026-05-20 10:00:00"})");
    // No body, yet the Content-Type is still sent. The same goes for dissolving a group and for
    // taking a holding out of one.
    QTest::newRow("delete ledger") << "delete_ledger" << QByteArray("DELETE") << "/fund_ledger/ledger/3"
                                   << json_utf8 << QByteArray();
    QTest::newRow("purchase") << "add_purchase" << QByteArray("POST") << "/fund_ledger/3/transactions"
                              << QByteArray("application/json") << trade;
    QTest::newRow("redemption") << "add_redemption" << QByteArray("POST") << "/fund_ledger/3/redemption"
                                << QByteArray("application/json") << redemption;
    QTest::newRow("update transaction")
        << "update_transaction" << QByteArray("PUT") << "/fund_ledger/transactions/9"
        << QByteArray("application/json") << trade;
    // An empty expected type stands for a request without the header, and the body is empty too.
    QTest::newRow("delete transaction") << "delete_transaction" << QByteArray("DELETE")
                                        << "/fund_ledger/transactions/9" << QByteArray() << QByteArray();
    QTest::newRow("dividend") << "add_dividend" << QByteArray("POST") << "/fund_ledger/3/dividend"
                              << QByteArray("application/json") << dividend;
    QTest::newRow("update dividend") << "update_dividend" << QByteArray("PUT")
                                     << "/fund_ledger/transactions/9/dividend"
                                     << QByteArray("application/json") << dividend;
    QTest::newRow("conversion") << "add_conversion" << QByteArray("POST") << "/fund_ledger/3/conversion_v2"
                                << QByteArray("application/json") << conversion;
    QTest::newRow("update conversion")
        << "update_conversion" << QByteArray("PUT") << "/fund_ledger/3/conversion/9"
        << QByteArray("application/json") << conversion;
    QTest::newRow("delete holding") << "delete_holding" << QByteArray("DELETE") << "/fund_ledger/holdings/9"
                                    << QByteArray() << QByteArray();
    QTest::newRow("create group") << "create_holding_group" << QByteArray("POST")
                                  << "/fund_ledger/3/holding-groups" << json_utf8
                                  << QByteArray(R"({"group_name":"G"})");
    QTest::newRow("rename group") << "rename_holding_group" << QByteArray("PUT")
                                  << "/fund_ledger/holding-groups/5" << json_utf8
                                  << QByteArray(R"({"group_name":"G"})");
    QTest::newRow("dissolve group") << "dissolve_holding_group" << QByteArray("DELETE")
                                    << "/fund_ledger/holding-groups/5" << json_utf8 << QByteArray();
    // The group's id goes out as a number, and the holding's id, 9, is in the path alone.
    QTest::newRow("assign group") << "assign_holding_group" << QByteArray("PUT")
                                  << "/fund_ledger/holdings/9/group" << json_utf8
                                  << QByteArray(R"({"group_id":5})");
    QTest::newRow("leave group") << "remove_holding_from_group" << QByteArray("DELETE")
                                 << "/fund_ledger/holdings/9/group" << json_utf8 << QByteArray();
}

void TestLedgerChanges::requests()
{
    QFETCH(QString, call);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, content_type);
    QFETCH(QByteArray, body);

    const QHash<QString, ChangeCall> calls = change_calls();
    // Fails the row for a misspelled name here, before an empty function would be called.
    QVERIFY(calls.contains(call));
    service_->set_reply(path, 200, R"({"code":200})");
    QObject context;
    ChangeOutcome answer;
    QVERIFY(calls.value(call)(&context, answer.handlers()));
    QVERIFY(answer.wait());
    QCOMPARE(answer.kind(), QStringLiteral("done"));
    const ServiceRequest request = service_->last_request(path);
    QCOMPARE(request.method, method);
    QCOMPARE(request.header("Content-Type"), content_type);
    QCOMPARE(request.body, body);
    // The user's token must go with each change; it comes from the TokenManager, as no call takes
    // it as a parameter.
    QCOMPARE(request.header("Authorization"), ("Bearer " + user_.token).toUtf8());
}

// The ledger the edit dialog shows.
void TestLedgerChanges::ledger_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // "ledger", "nothing", "=name|remark" for the fields read, or the failure's whole text
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("stage");

    const int none = int(Stage::None);
    QTest::newRow("stand-in") << 0 << QByteArray() << "ledger" << none;
    // Null, an empty object and no data at all are successes that bring no ledger; they are not
    // failures.
    QTest::newRow("null data") << 200 << QByteArray(R"({"code":200,"data":null})") << "nothing" << none;
    QTest::newRow("empty data") << 200 << QByteArray(R"({"code":200,"data":{}})") << "nothing" << none;
    QTest::newRow("no data") << 200 << QByteArray(R"({"code":200})") << "nothing" << none;
    // What cannot be read opens its field empty (never refusing the form); a number reads as its
    // digits.
    QTest::newRow("no remark") << 200 << QByteArray(R"({"code":200,"data":{"ledger_name":"L"}})") << "=L|"
                               << none;
    // A null remark opens as empty, the same as one that was not sent.
    QTest::newRow("null remark") << 200
                                 << QByteArray(
                                        R"({"code":200,"data":{"ledger_name":"L","description":null}})")
                                 << "=L|" << none;
    // The number 1 as a name is shown as "1" rather than dropped.
    QTest::newRow("name a number") << 200
                                   << QByteArray(R"({"code":200,"data":{"ledger_name":1,"description":"d"}})")
                                   << "=1|d" << none;
    // An object and a list have no text to show, so both fields are empty. The ledger still counts
    // as read, which is why the expected text is "=|" and not "nothing".
    QTest::newRow("wrong kinds") << 200
                                 << QByteArray(R"({"code":200,"data":{"ledger_name":{},"description":[1]}})")
                                 << "=|" << none;
    // A list is refused even when empty, while an empty object, above, means that there is no
    // ledger.
    QTest::newRow("data a list") << 200 << QByteArray(R"({"code":200,"data":[]})")
                                 << "加载账本数据失败: 账本数据缺少名称或备注" << int(Stage::Records);
    // This read has one prefix for all its steps, so the stage is what tells a network failure
    // from a bad body or envelope.
    QTest::newRow("server error") << 500 << QByteArray(R"({"code":500})")
                                  << "加载账本数据失败: 服务器内部错误（HTTP 500）" << int(Stage::Network);
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << "加载账本数据失败: 返回内容不是有效的 JSON"
                              << int(Stage::Body);
    QTest::newRow("code as text") << 200 << QByteArray(R"({"code":"200","data":{}})")
                                  << "加载账本数据失败: 返回的 code 类型不正确" << int(Stage::Envelope);
}

// Reads the ledger and takes the meaning of `outcome` from its form: a fixed word, a text starting
// with "=", or else the message of a failure.
void TestLedgerChanges::ledger()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, outcome);
    QFETCH(int, stage);
    const QString path = QStringLiteral("/fund_ledger/ledger/%1").arg(ledger_);
    if (status != 0)
        service_->set_reply(path, status, body);
    QObject context;
    ServiceOutcome<std::optional<services::LedgerInfo>> answer;
    services::fetch_ledger(ledger_, &context, answer.done(), answer.failed());
    QVERIFY(answer.wait());
    QCOMPARE(answer.answers, 1);
    if (outcome == QLatin1String("ledger")) {
        // An optional inside an optional: the outer one is set when the read succeeded, the inner
        // one when there was a ledger. Both must be checked before the fields are used.
        QVERIFY(answer.records && *answer.records);
        QCOMPARE((*answer.records)->ledger_name, QStringLiteral("默认账本"));
        QCOMPARE((*answer.records)->description, QStringLiteral("备注"));
    } else if (outcome == QLatin1String("nothing")) {
        // Success with nothing inside: the outer optional is set and the inner one is empty.
        QVERIFY(answer.records && !*answer.records);
    } else if (outcome.startsWith(QLatin1Char('='))) {
        QVERIFY(answer.records && *answer.records);
        // `mid(1)` takes off the "=" that marks the row; the rest is name and remark joined by
        // "|".
        QCOMPARE((*answer.records)->ledger_name + QLatin1Char('|') + (*answer.records)->description,
                 outcome.mid(1));
    } else {
        QVERIFY(answer.failure);
        QCOMPARE(int(answer.failure->stage), stage);
        QCOMPARE(answer.failure->text, outcome);
    }
}

// The ledger's groups, without the one of the ungrouped holdings.
void TestLedgerChanges::holding_groups_data()
{
    QTest::addColumn<int>("status"); // 0: the stand-in's own answer
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("names"); // the groups' names joined by "|", or the failure's text
    QTest::addColumn<bool>("ok");

    // The name is that of the group which holding_groups() makes sure the ledger has.
    QTest::newRow("stand-in") << 0 << QByteArray() << "稳健" << true;
    QTest::newRow("null data") << 200 << QByteArray(R"({"code":200,"data":null})") << "" << true;
    QTest::newRow("empty list") << 200 << QByteArray(R"({"code":200,"data":[]})") << "" << true;
    // This group is left out by its name, and its `holdings` of 5 does no harm, although holdings
    // that are no list fail the read in a row below.
    QTest::newRow("ungrouped left out, even when odd")
        << 200
        << QByteArray(
               R"({"code":200,"data":[{"group_name":"未分组","holdings":5},{"id":2,"group_name":"A"}]})")
        << "A" << true;
    // The name list shows just that such figures do not stop the read; holding_groups() looks at
    // the figures themselves under this row's name.
    QTest::newRow("figures as text and null")
        << 200
        << QByteArray(
               R"({"code":200,"data":[{"id":2,"group_name":"A","holdings":[{"market_value":"1.5","total_cost":null}]}]})")
        << "A" << true;
    QTest::newRow("data an object") << 200 << QByteArray(R"({"code":200,"data":{}})")
                                    << "加载分组失败: data 不是列表" << false;
    // An entry that is no object is left out alone; a name of the wrong kind reads "--".
    QTest::newRow("group no object, name of the wrong kind")
        << 200
        << QByteArray(R"({"code":200,"data":[1,{"id":2,"group_name":{"a":1}},{"id":3,"group_name":7}]})")
        << "--|7" << true;
    // One group with holdings of the wrong kind fails the whole list, unlike a group entry that is
    // no object, which is merely left out.
    QTest::newRow("holdings no list") << 200 << QByteArray(R"({"code":200,"data":[{"holdings":{}}]})")
                                      << "加载分组失败: holdings 不是列表" << false;
    // The text "x" is dropped from the holdings, while the object beside it stays, with "--" for a
    // short name that is a list.
    QTest::newRow("holding no object")
        << 200
        << QByteArray(R"({"code":200,"data":[{"group_name":"A","holdings":["x",{"id":5,"fund_abbr":[1]}]}]})")
        << "A" << true;
    // The HTTP status is 200 and the reply has no message, so the general text follows the prefix.
    QTest::newRow("code 500") << 200 << QByteArray(R"({"code":500})") << "加载分组失败: 未知错误" << false;
    QTest::newRow("server error") << 500 << QByteArray("x") << "加载分组失败: 服务器内部错误（HTTP 500）"
                                  << false;
}

// Compares the names in the order returned, or the failure's text. A few rows have further checks,
// found by their names; renaming such a row would silently skip them.
void TestLedgerChanges::holding_groups()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, names);
    QFETCH(bool, ok);
    const QString path = QStringLiteral("/fund_ledger/%1/holding-groups").arg(ledger_);
    if (status != 0) {
        service_->set_reply(path, status, body);
    } else {
        // Adds the group only when there is none: created_id() may have left one of the same name,
        // and a second would make the result "稳健|稳健".
        service_->with_state([this](ServiceState &state) {
            if (state.groups_of(user_.id, ledger_).isEmpty())
                state.add_group(ledger_, QStringLiteral("稳健"));
        });
    }
    QObject context;
    ServiceOutcome<QList<services::HoldingGroup>> answer;
    services::fetch_holding_groups(ledger_, &context, answer.done(), answer.failed());
    QVERIFY(answer.wait());
    // Checked before the records or the failure are used, since one of the two optionals is empty.
    QCOMPARE(bool(answer.records), ok);
    if (ok) {
        QStringList found;
        for (const services::HoldingGroup &group : *answer.records)
            found << group.group_name.value_or(QString());
        QCOMPARE(found.join(QLatin1Char('|')), names);
        if (QByteArray(QTest::currentDataTag()) == "figures as text and null") {
            const services::GroupHolding &holding = answer.records->first().holdings.first();
            // The value sent as the text "1.5" is read as a number, and the null cost is an empty
            // optional rather than 0.
            QCOMPARE(holding.market_value, std::optional<double>(1.5));
            QCOMPARE(holding.total_cost, std::nullopt);
            QCOMPARE(answer.records->first().id, std::optional<qint64>(2));
        }
        if (QByteArray(QTest::currentDataTag()) == "holding no object") {
            // Two entries were sent, but the one that is no object is gone.
            QCOMPARE(answer.records->first().holdings.size(), 1);
            QCOMPARE(answer.records->first().holdings.first().fund_abbr, QStringLiteral("--"));
        }
        // The name {"a":1} cannot be read and is marked, whereas the number 7 reads as "7" and is
        // not. The entry 1 in front of them was dropped, so these two are the first and the last.
        if (QByteArray(QTest::currentDataTag()).startsWith("group no object"))
            QVERIFY(answer.records->first().name_unreadable && !answer.records->last().name_unreadable);
    } else {
        QCOMPARE(answer.failure->text, names);
    }
}

// One group: its name (when the member is there) and its holdings with their ids.
void TestLedgerChanges::holding_group_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("name"); // "-": no name member
    QTest::addColumn<QString>("ids");  // the holdings' ids joined by ",", "-" for none; or the failure text

    // An id of 0 counts as none, so the first holding takes its `holding_id`, 7. The second has a
    // usable id, "8", which goes before the 9. A null and an empty holding have no id, which gives
    // "7,8,-,-".
    QTest::newRow("ids") << QByteArray(
                                R"({"code":200,"data":{"group_name":"G","holdings":[)"
                                R"({"id":0,"holding_id":7},{"id":"8","holding_id":9},{"id":null},{}]}})")
                         << "G"
                         << "7,8,-,-";
    // Null data gives a group with neither name nor holdings, not a failure.
    QTest::newRow("null data") << QByteArray(R"({"code":200,"data":null})") << "-"
                               << "";
    // The member is there but null, so the name is an empty text; "-" is kept for a name that was
    // not sent.
    QTest::newRow("null name") << QByteArray(R"({"code":200,"data":{"group_name":null}})") << ""
                               << "";
    // The last column holds the failure's text here, and the name column is not looked at.
    QTest::newRow("data a list") << QByteArray(R"({"code":200,"data":[]})") << ""
                                 << "加载分组详情失败: data 不是对象";
    QTest::newRow("holdings no list") << QByteArray(R"({"code":200,"data":{"holdings":"x"}})") << ""
                                      << "加载分组详情失败: holdings 不是列表";
}

// A group figure that does not read (a no-value text before the day's net value is out, a word, an
// object, a list, a flag) is absent: the group list and the group still load, the holding stays and
// its other figures count.
void TestLedgerChanges::unreadable_figure_data()
{
    // Each value is a piece of JSON, put into the reply as it stands; texts therefore bring their
    // own quotes.
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("--") << QByteArray(R"("--")");
    QTest::newRow("-") << QByteArray(R"("-")");
    QTest::newRow("empty") << QByteArray(R"("")");
    QTest::newRow("blanks") << QByteArray(R"("  ")");
    QTest::newRow("word") << QByteArray(R"("abc")");
    // Not read as 1.2: a number followed by anything else is no figure.
    QTest::newRow("percent") << QByteArray(R"("1.2%")");
    QTest::newRow("object") << QByteArray("{}");
    QTest::newRow("list") << QByteArray("[1]");
    // A flag is not taken for 1 either.
    QTest::newRow("flag") << QByteArray("true");
}

// Sends the same group through the list and through the single read, so the two cannot treat a bad
// figure differently without a row failing.
void TestLedgerChanges::unreadable_figure()
{
    QFETCH(QByteArray, value);
    // The tested value goes in as yesterday's profit, between good figures on both sides, which
    // shows whether reading goes on after it.
    const QByteArray group = R"({"id":2,"group_name":"A","holdings":[{"id":7,"market_value":"1.5",)"
                             R"("yesterday_profit":)" +
                             value + R"(,"total_cost":2,"total_profit":-1}]})";
    // Shared by both reads. A failed QCOMPARE returns from the lambda only, but the failure is
    // still recorded for the row.
    const auto check = [](const services::HoldingGroup &read) {
        QCOMPARE(read.group_name, std::optional<QString>(QStringLiteral("A")));
        QCOMPARE(read.holdings.size(), 1);
        const services::GroupHolding &holding = read.holdings.first();
        QCOMPARE(holding.id, std::optional<qint64>(7));
        // An empty optional, not 0: a profit that is unknown must not look like a day without
        // change.
        QCOMPARE(holding.yesterday_profit, std::nullopt);
        QCOMPARE(holding.market_value, std::optional<double>(1.5));
        QCOMPARE(holding.total_cost, std::optional<double>(2));
        QCOMPARE(holding.total_profit, std::optional<double>(-1));
    };
    service_->set_reply(QStringLiteral("/fund_ledger/%1/holding-groups").arg(ledger_), 200,
                        R"({"code":200,"data":[)" + group + "]}");
    // The single read asks for group 2, the id the group has in the list as well.
    service_->set_reply(QStringLiteral("/fund_ledger/holding-groups/2"), 200,
                        R"({"code":200,"data":)" + group + "}");
    QObject context;
    ServiceOutcome<QList<services::HoldingGroup>> groups;
    services::fetch_holding_groups(ledger_, &context, groups.done(), groups.failed());
    ServiceOutcome<services::HoldingGroup> one;
    services::fetch_holding_group(2, &context, one.done(), one.failed());
    QVERIFY(groups.wait() && one.wait());
    QVERIFY2(groups.records, qPrintable(groups.failure ? groups.failure->text : QString()));
    QCOMPARE(groups.records->size(), 1);
    check(groups.records->first());
    QVERIFY2(one.records, qPrintable(one.failure ? one.failure->text : QString()));
    check(*one.records);
}

// Reads group 5 from the row's body and compares its name and the ids of its holdings.
void TestLedgerChanges::holding_group()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, name);
    QFETCH(QString, ids);
    service_->set_reply(QStringLiteral("/fund_ledger/holding-groups/5"), 200, body);
    QObject context;
    ServiceOutcome<services::HoldingGroup> answer;
    services::fetch_holding_group(5, &context, answer.done(), answer.failed());
    QVERIFY(answer.wait());
    // Failures are recognised by how their message begins; ids are digits, commas and dashes and
    // cannot be mistaken for it.
    if (ids.startsWith(QStringLiteral("加载"))) {
        QVERIFY(answer.failure);
        QCOMPARE(answer.failure->text, ids);
        // The replies here are well formed up to their data, so any failure must come from the
        // step that reads the records.
        QCOMPARE(answer.failure->stage, Stage::Records);
        return;
    }
    QVERIFY(answer.records);
    QCOMPARE(answer.records->group_name.value_or(QStringLiteral("-")), name);
    QStringList found;
    // One "-" is written for each holding without an id, so such holdings are counted and not
    // skipped.
    for (const services::GroupHolding &holding : answer.records->holdings)
        found << (holding.id ? QString::number(*holding.id) : QStringLiteral("-"));
    QCOMPARE(found.join(QLatin1Char(',')), ids);
}

// The holdings without a group: only `id` names them; their figures are not read.
void TestLedgerChanges::ungrouped_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("rows"); // "code:id" joined by "|", or the failure's text

    QTest::newRow("stand-in") << 0 << QByteArray() << "000001:*";
    // Unlike the single group, this read does not fall back on `holding_id`: with an id of 0 and a
    // `holding_id` of 4 the holding has none. The code 2 is read as "2", a list as an empty text,
    // and the unreadable value of the first holding does not matter.
    QTest::newRow("ids") << 200
                         << QByteArray(
                                R"({"code":200,"data":[{"id":3,"fund_code":"000001","market_value":"--"},)"
                                R"({"id":0,"holding_id":4,"fund_code":2},{"fund_code":["x"]}]})")
                         << "000001:3|2:-|:-";
    QTest::newRow("null data") << 200 << QByteArray(R"({"code":200,"data":null})") << "";
    QTest::newRow("data an object") << 200 << QByteArray(R"({"code":200,"data":{}})")
                                    << "前缀: data 不是列表";
    // The number and the null are dropped, and the holding after them is still read.
    QTest::newRow("row no object left out")
        << 200 << QByteArray(R"({"code":200,"data":[1,null,{"id":3,"fund_code":"000001"}]})") << "000001:3";
    // The caller chooses the prefix for this read, and ungrouped() passes the one expected here.
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << "前缀: 返回内容不是有效的 JSON";
}

// Compares the ungrouped holdings as "code:id", in the order they are returned, or the text of the
// failure.
void TestLedgerChanges::ungrouped()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, rows);
    const QString path = QStringLiteral("/fund_ledger/%1/holdings/ungrouped").arg(ledger_);
    if (status != 0) {
        service_->set_reply(path, status, body);
    } else {
        service_->with_state([this](ServiceState &state) {
            state.holding_for_fund(user_.id, ledger_, QStringLiteral("000001"), QStringLiteral("青岚"));
        });
    }
    QObject context;
    ServiceOutcome<QList<services::GroupHolding>> answer;
    services::fetch_ungrouped_holdings(ledger_, QStringLiteral("前缀: "), &context, answer.done(),
                                       answer.failed());
    QVERIFY(answer.wait());
    // Rows that expect a failure are recognised by the prefix passed above, so changing that
    // prefix means changing both.
    if (rows.startsWith(QStringLiteral("前缀"))) {
        QVERIFY(answer.failure);
        QCOMPARE(answer.failure->text, rows);
        return;
    }
    QVERIFY(answer.records);
    QStringList found;
    for (const services::GroupHolding &holding : *answer.records)
        found << holding.fund_code + QLatin1Char(':') +
                     (holding.id ? (status == 0 ? QStringLiteral("*") : QString::number(*holding.id))
                                 : QStringLiteral("-"));
    QCOMPARE(found.join(QLatin1Char('|')), rows);
}

// A change and a read side by side: neither may be answered once the context they were given is
// destroyed.
void TestLedgerChanges::dropped_with_its_context()
{
    const QString path = QStringLiteral("/fund_ledger/holding-groups/5");
    // Both requests use this path, with different methods, so one delay keeps both replies back
    // until the context is gone.
    service_->set_delay(path, 200);
    // The outcomes stand outside the block, because their handlers point at them and must stay
    // valid until the requests have ended.
    ChangeOutcome change;
    ServiceOutcome<services::HoldingGroup> read;
    {
        QObject context;
        services::rename_holding_group(5, QStringLiteral("G"), TEXTS, &context, change.handlers());
        services::fetch_holding_group(5, &context, read.done(), read.failed());
    }
    // This waits for the client to be idle, which covers the read too; the count in the next line
    // proves something only after it.
    QVERIFY(change.answered_nothing());
    QCOMPARE(read.answers, 0);
}

// The class with Q_OBJECT is in this .cpp file, so its moc output is included here.
QTEST_MAIN(TestLedgerChanges)
#include "tst_ledger_changes.moc"
