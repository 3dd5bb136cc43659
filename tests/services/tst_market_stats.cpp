/*
 * Checks five fund statistics calls against a local service, from one table of calls crossed with
 * one table of replies. Each call is described by its path, its expected failure texts and a
 * function that starts it, so a single test body serves them all. That body sets the fault, starts
 * the call, waits for its one answer and then compares either the failure or the rows. Replies
 * with wrong value types are followed by a second, sound request to compare row counts. A last
 * test destroys the caller's context early. The expected texts are built here from the subject, so
 * a change of wording in the service fails these tests.
 */
#include "local_service_fixture.h"
#include "reply_cases.h"
#include "service_outcome.h"
#include "temp_home.h"

#include "services/market_stats.h"

#include <QObject>
#include <QTest>

#include <functional>

namespace {

using services::Stage;
using services::StatsRows;

// Describes one call. The two helpers below fill it by position, so the order of the fields must
// match their return lists.
struct Call
{
    const char *name;
    QString path;
    // The member of the reply that holds the payload. body_with_rows reads it to decide how deep
    // the rows are nested.
    QString payload_key;
    // Failure texts: network, other status, body prefix, `code` prefix, rows that are no records.
    QString network;
    // Also serves as a marker: if it equals parse, replies_data treats the call as one that shows
    // a single text.
    QString status;
    QString parse;
    QString message;
    QString not_rows;
    // Takes the outcome by reference and connects its handlers, so the outcome must live until the
    // answer has come.
    std::function<void(QObject *context, ServiceOutcome<StatsRows> &outcome)> start;
};

// The texts of a report call about `subject`.
Call report(const char *name, const QString &path, const QString &subject,
            std::function<void(QObject *, ServiceOutcome<StatsRows> &)> start)
{
    // Used twice: alone as the prefix for an unreadable body, and with a reason added for rows
    // that are no list.
    const QString parse = QStringLiteral("解析") + subject + QStringLiteral("数据异常:");
    return {name,
            path,
            QStringLiteral("data"),
            QStringLiteral("查询") + subject + QStringLiteral("请求失败."),
            QStringLiteral("查询") + subject + QStringLiteral("失败."),
            parse,
            QStringLiteral("查询") + subject + QStringLiteral("失败:"),
            parse + QStringLiteral("data 不是记录列表"),
            std::move(start)};
}

// The texts of a call that shows one text for nearly every failure.
Call one_text(const char *name, const QString &path, const QString &subject,
              std::function<void(QObject *, ServiceOutcome<StatsRows> &)> start)
{
    // Only a bad code gets a text of its own, ending in a colon so that the reason can follow.
    // Repeating this text in status and parse is what marks the call as a one-text call.
    const QString failed = QStringLiteral("查询") + subject + QStringLiteral("失败.");
    return {name,
            path,
            QStringLiteral("data"),
            failed,
            failed,
            failed,
            QStringLiteral("查询") + subject + QStringLiteral("失败:"),
            failed,
            std::move(start)};
}

// Builds a new list on every call, so a reference into it is good only while the caller keeps the
// list. The heavily held stocks must stay last, because replies_data finds them with last().
QList<Call> calls()
{
    Call stocks = report("heavily held stocks", "/fund/fund_report_stock_cninfo", "基金重仓股",
                         [](QObject *c, ServiceOutcome<StatsRows> &o) {
                             services::fetch_fund_heavily_held_stocks("20251231", 1, c, o.done(), o.failed());
                         });
    stocks.payload_key = QStringLiteral("results");
    return {
        one_text("hold structure", "/fund/fund_hold_structure_em", "持有人结构",
                 [](QObject *c, ServiceOutcome<StatsRows> &o) {
                     services::fetch_fund_hold_structure(c, o.done(), o.failed());
                 }),
        one_text("scale change", "/fund/fund_scale_change_em", "规模变动",
                 [](QObject *c, ServiceOutcome<StatsRows> &o) {
                     services::fetch_fund_scale_change(c, o.done(), o.failed());
                 }),
        report("asset allocation", "/fund/fund_report_asset_allocation_cninfo", "基金资产配置",
               [](QObject *c, ServiceOutcome<StatsRows> &o) {
                   services::fetch_fund_asset_allocation(c, o.done(), o.failed());
               }),
        report("industry allocation", "/fund/fund_report_industry_allocation_cninfo", "基金行业配置",
               [](QObject *c, ServiceOutcome<StatsRows> &o) {
                   services::fetch_fund_industry_allocation("20251231", c, o.done(), o.failed());
               }),
        stocks,
    };
}

// A reply body whose rows are `rows` (for the stocks inside `results`, with `extra` members).
QByteArray body_with_rows(const Call &call, const QByteArray &rows, const QByteArray &extra = {})
{
    // For the stocks, rows [] with an extra page_count of "x" give
    // {"code":200,"results":{"data":[],"page_count":"x"}}.
    if (call.payload_key == QStringLiteral("results"))
        return R"({"code":200,"results":{"data":)" + rows + extra + "}}";
    // The rows are the payload itself here, which leaves no object for further members: extra is
    // ignored.
    return R"({"code":200,"data":)" + rows + "}";
}

} // namespace

class TestMarketStats : public QObject
{
    Q_OBJECT

private slots:
    void replies_data();
    void replies();
    void dropped_with_its_context_data();
    void dropped_with_its_context();

private:
    // Declared before the service, so it is set up earlier and removed later.
    TempHome home_;
    LocalServiceFixture service_;
};

void TestMarketStats::replies_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<bool>("wrong_types");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("stage");    // services::Stage; None: rows
    QTest::addColumn<QString>("text"); // the failure text begins with it
    QTest::addColumn<int>("rows");     // -1: some
    QTest::addColumn<int>("left_out"); // elements that are no objects

    // Kept in a variable because the loop and the stocks rows below hold references into it.
    const QList<Call> all = calls();
    for (int i = 0; i < all.size(); ++i) {
        const Call &call = all.at(i);
        // Decides the expected stage as well as the text. For a reply with status 500, "hold
        // structure" must fail at Status, but "asset allocation" at Network with its own request
        // text.
        const bool one = call.parse == call.status; // one text for nearly every failure
        auto row = [&](const char *tag) { return &QTest::addRow("%s: %s", call.name, tag); };
        const int none = int(Stage::None);
        *row("stand-in reply") << i << false << 0 << QByteArray() << none << QString() << -1 << 0;
        *row("wrong row types") << i << true << 0 << QByteArray() << none << QString() << -1 << 0;
        *row("server error") << i << false << 500 << QByteArray(R"({"code":500,"message":"boom"})")
                             << int(one ? Stage::Status : Stage::Network)
                             << (one ? call.status : call.network) << 0 << 0;
        *row("not JSON") << i << false << 200 << QByteArray("<html>") << int(Stage::Body)
                         << (one ? call.parse : call.parse + reply_cases::NOT_JSON) << 0 << 0;
        *row("code as text") << i << false << 200 << QByteArray(R"({"code":"200","message":"no"})")
                             << int(Stage::Envelope) << call.message + reply_cases::CODE_NOT_NUMBER << 0 << 0;
        *row("code other than 200") << i << false << 200 << QByteArray(R"({"code":500,"message":"no"})")
                                    << int(Stage::Envelope) << call.message + QStringLiteral("no") << 0 << 0;
        *row("missing payload") << i << false << 200 << QByteArray(R"({"code":200})") << none << QString()
                                << 0 << 0;
        *row("empty list") << i << false << 200 << body_with_rows(call, "[]") << none << QString() << 0 << 0;
        *row("data not a list") << i << false << 200 << body_with_rows(call, R"({"a":1})")
                                << int(Stage::Records) << call.not_rows << 0 << 0;
        // Elements that are no objects are left out and counted; the rows around them are kept.
        *row("rows among no objects")
            << i << false << 200 << body_with_rows(call, R"([2,{"a":1},"x",null,{"a":"x"},[]])") << none
            << QString() << 2 << 4;
        *row("two rows") << i << false << 200 << body_with_rows(call, R"([{"a":1},{"a":"x"}])") << none
                         << QString() << 2 << 0;
    }
    // Only this call has an object around its rows, so only it can fail on the form of that object
    // or on its page count.
    const Call &stocks = all.last();
    QTest::newRow("heavily held stocks: results a list")
        << int(all.size() - 1) << false << 200 << QByteArray(R"({"code":200,"results":[1]})")
        << int(Stage::Records) << stocks.parse + QStringLiteral("results 不是对象") << 0 << 0;
    QTest::newRow("heavily held stocks: page count a text")
        << int(all.size() - 1) << false << 200
        << body_with_rows(stocks, R"([{"a":1}])", R"(,"page_count":"x")") << int(Stage::Records)
        << stocks.parse + QStringLiteral("page_count 不是整数") << 0 << 0;
}

void TestMarketStats::replies()
{
    QFETCH(int, call);
    QFETCH(bool, wrong_types);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, stage);
    QFETCH(QString, text);
    QFETCH(int, rows);
    QFETCH(int, left_out);
    QVERIFY(service_.isValid());
    // A copy, since the list returned by calls() is gone at the end of this statement.
    const Call c = calls().at(call);
    reply_cases::set_fault(service_, c.path, status, body, wrong_types);

    QObject context;
    ServiceOutcome<StatsRows> outcome;
    c.start(&context, outcome);
    QVERIFY(outcome.wait());
    // Exactly one handler may run, and only once. A call that reported both rows and a failure
    // would give 2.
    QCOMPARE(outcome.answers, 1);
    if (stage != int(Stage::None)) {
        reply_cases::check_failure(outcome, stage, text);
        return;
    }
    QVERIFY2(outcome.records, qPrintable(outcome.failure ? outcome.failure->text : QString()));
    if (rows < 0) {
        QVERIFY(outcome.records->has_data);
        QVERIFY(!outcome.records->rows.isEmpty());
    } else {
        // A payload that is not there and an empty list look the same to the caller: a success
        // without data and with no rows.
        QCOMPARE(outcome.records->has_data, rows > 0);
        QCOMPARE(outcome.records->rows.size(), rows);
    }
    // In [2,{"a":1},"x",null,{"a":"x"},[]] the elements 2, "x", null and [] are no objects, which
    // makes 4 left out and 2 rows.
    QCOMPARE(outcome.records->left_out, left_out);
    if (wrong_types) {
        // Values of the wrong types cost only themselves: every row of the stand-in's own answer is
        // there, an object kept as a value of its own (its text "--", never its JSON).
        reply_cases::set_fault(service_, c.path, 0, {}, false);
        // A fresh outcome, so that the answer count and the records of the first call stay as they
        // were for the comparison.
        ServiceOutcome<StatsRows> sound;
        c.start(&context, sound);
        QVERIFY(sound.wait());
        QVERIFY(sound.records);
        QCOMPARE(outcome.records->rows.size(), sound.records->rows.size());
        int objects = 0;
        for (const services::Record &row : outcome.records->rows) {
            for (const auto &[name, value] : row.fields()) {
                QVERIFY2(!value.text.contains(reply_cases::WRONG_TYPE_OBJECT), qPrintable(value.text));
                if (value.kind == services::Value::Kind::Other) {
                    QCOMPARE(value.text, QStringLiteral("--"));
                    QVERIFY(!value.number);
                    ++objects;
                }
            }
        }
        // Without this the checks in the loop could pass without having met a single object among
        // the values.
        QVERIFY(objects > 0);
    }
    // Two rows occur only with the hand-made bodies, whose rows are {"a":1} and {"a":"x"}. A new
    // table row that expects 2 must hold the same values, or this block fails.
    if (rows == 2) {
        const services::Value &first = outcome.records->rows.at(0).value("a");
        QCOMPARE(first.kind, services::Value::Kind::Integer);
        QCOMPARE(first.text, QStringLiteral("1"));
        QCOMPARE(outcome.records->rows.at(1).value("a").text, QStringLiteral("x"));
        // Asking for a field that the row lacks gives a value marked as not present.
        QVERIFY(!outcome.records->rows.at(1).value("b").present());
    }
}

void TestMarketStats::dropped_with_its_context_data()
{
    QTest::addColumn<int>("call");
    const QList<Call> all = calls();
    for (int i = 0; i < all.size(); ++i)
        QTest::newRow(all.at(i).name) << i;
}

// The check needs only the path and the start function. The outcome type is named explicitly
// because it does not appear among the arguments as such.
void TestMarketStats::dropped_with_its_context()
{
    QFETCH(int, call);
    const Call c = calls().at(call);
    reply_cases::check_dropped<ServiceOutcome<StatsRows>>(service_, c.path, c.start);
}

QTEST_MAIN(TestMarketStats)
#include "tst_market_stats.moc"
