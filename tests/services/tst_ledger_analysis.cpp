// The reads of one ledger's analysis against the stand-in service: each call's table of replies.

#include "client_idle.h"
#include "local_service_fixture.h"
#include "service_outcome.h"
#include "service_state.h"
#include "temp_home.h"

#include "common/token_manager.h"
#include "services/ledger_analysis.h"

#include <QObject>
#include <QStringList>
#include <QTest>

#include <functional>

#include <nlohmann/json.hpp>

// Each read has a pair of slots: the `_data` slot fills a table, and Qt Test then runs the slot of
// the same name once per row. That slot gives run_case the end of the URL, a lambda that sends the
// read and a lambda that sums the records up as one line of text. Expected records can so be
// written as short strings inside the tables.
class TestLedgerAnalysis : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void holdings_data();
    void holdings();
    void group_profits_data();
    void group_profits();
    void profit_trend_data();
    void profit_trend();
    void market_value_trend_data();
    void market_value_trend();
    void daily_profit_data();
    void daily_profit();
    void dropped_with_their_context();

private:
    // Runs the current row (status, body, digest, stage, text) against `tail` below the ledger's
    // path: `call` sends, `sum_up` digests the records.
    template <class T>
    void run_case(const QString &tail,
                  const std::function<void(QObject *, services::Handler<T>, services::FailureHandler)> &call,
                  const std::function<QString(const T &)> &sum_up);

    // Members are built in this order and destroyed in reverse, so the home is there before the
    // service fixture starts and until it is gone.
    TempHome home_;
    LocalServiceFixture service_;
    LocalServiceFixture::User user_;
    // Set in initTestCase and then part of each request path; until then it is 0.
    services::LedgerId ledger_ = 0;
};

namespace {

// The stages as plain ints, because the `stage` column is an int: rows stream them in, and
// run_case compares them with `int(outcome.failure->stage)`.
const int NONE = int(services::Stage::None);
const int NETWORK = int(services::Stage::Network);
const int STATUS = int(services::Stage::Status);
const int BODY = int(services::Stage::Body);
const int ENVELOPE = int(services::Stage::Envelope);
const int RECORDS = int(services::Stage::Records);

// Call this first in a `_data` slot: a row can only be filled once its columns exist. The order
// here is the order in which rows stream their values, and the names are those run_case fetches.
void columns()
{
    QTest::addColumn<int>("status"); // 0: the stand-in's own answer; -1: its answer with wrong types
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("digest"); // of the records when they come; "*": any
    QTest::addColumn<int>("stage");      // services::Stage of the failure otherwise
    QTest::addColumn<QString>("text");   // the failure's whole text
}

// The reply check's words after the prefixes.
const QString SERVER_ERROR = QStringLiteral("服务器内部错误（HTTP 500）");
const QString EMPTY_BODY = QStringLiteral("返回内容为空");
const QString NOT_JSON = QStringLiteral("返回内容不是有效的 JSON");
const QString CODE_AS_TEXT = QStringLiteral("返回的 code 类型不正确");

// Wraps a piece of JSON as the data of a successful reply: `api("[]")` gives
// `{"code":200,"data":[]}`. The text goes in as it stands, so it must be valid JSON itself.
QByteArray api(const char *data)
{
    return QByteArray(R"({"code":200,"data":)") + data + '}';
}

// The rows every call has: the stand-in's answer and its wrong types, a server error, an HTTP
// status other than 200 (refused at the status step when `status_text` is given, else at the body),
// a body that is not JSON, a code as text, a refusal with its message, and no `data`.
void common_rows(const QString &network_prefix, const QString &status_text, const QString &parse_prefix,
                 const QString &envelope_prefix, const QString &wrong_types)
{
    // Status 0 makes run_case set no reply, and "*" skips the digest, so this row checks the
    // request and that records come, whatever they hold.
    QTest::newRow("stand-in") << 0 << QByteArray() << "*" << NONE << QString();
    // The stand-in's rows with values of the wrong kind: every row kept, each such value unread.
    QTest::newRow("wrong types") << -1 << QByteArray() << wrong_types << NONE << QString();
    // The failure belongs to the network step, and its text names the HTTP status; the "boom" of
    // the body is not part of it.
    QTest::newRow("server error") << 500 << QByteArray(R"({"error":"boom"})") << QString() << NETWORK
                                  << network_prefix + SERVER_ERROR;
    // Of the tables here, group_profits_data alone passes no status text. With one, a 204 ends at
    // the status step with that text as the whole message; without one, the empty body is what
    // fails, behind the parse prefix.
    if (status_text.isEmpty())
        QTest::newRow("status 204 not read")
            << 204 << QByteArray() << QString() << BODY << parse_prefix + EMPTY_BODY;
    else
        QTest::newRow("status 204") << 204 << QByteArray() << QString() << STATUS << status_text;
    // The HTTP status is 200, so the reply passes the network and status steps and fails on its
    // content.
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << QString() << BODY << parse_prefix + NOT_JSON;
    // The data is a proper list, which leaves the kind of `code` as the one reason to refuse: the
    // text "200" does not stand in for the number 200.
    QTest::newRow("code as text") << 200 << QByteArray(R"({"code":"200","data":[]})") << QString() << ENVELOPE
                                  << envelope_prefix + CODE_AS_TEXT;
    // HTTP 200 with a `code` of 500: the envelope decides, and the service's own message follows
    // the prefix.
    QTest::newRow("refused") << 200 << QByteArray(R"({"code":500,"message":"服务异常"})") << QString()
                             << ENVELOPE << envelope_prefix + QStringLiteral("服务异常");
    // Missing data and null data both count as success with no records. The empty digest is not
    // "*", so it is compared, and a single record would fail the row.
    QTest::newRow("no data") << 200 << QByteArray(R"({"code":200})") << QString() << NONE << QString();
    QTest::newRow("null data") << 200 << api("null") << QString() << NONE << QString();
}

// QString::number writes a double with up to six significant digits and no trailing zeros, so
// 12.30 reads "12.3" and -2.0 reads "-2". Digests in the tables have to be written that way.
QString number_or_x(const std::optional<double> &value)
{
    return value ? QString::number(*value) : QStringLiteral("x");
}

// A date that could not be read is an invalid QDate and shows as "-", so a point that lost its day
// still appears in the digest with its value.
QString day_text(const QDate &day)
{
    return day.isValid() ? day.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("-");
}

// "~" absent, "x" sent as no number, else the number.
QString figure_text(const services::LedgerFigure &figure)
{
    // `present` is asked first: a figure that was not sent has no number either, and would
    // otherwise look like one that could not be read.
    return figure.present ? number_or_x(figure.number) : QStringLiteral("~");
}

// The status text is a complete message and is compared as it stands; the other three are prefixes
// to which the reason is added.
const services::LedgerReadTexts holdings_texts{
    QStringLiteral("请求账本持仓数据失败: "), QStringLiteral("请求账本持仓数据失败."),
    QStringLiteral("解析账本持仓数据响应失败: "), QStringLiteral("响应持仓数据返回错误: ")};

// The texts of a page that reads no status.
const services::LedgerReadTexts no_status_texts{QStringLiteral("请求基金持仓数据失败: "), QString(),
                                                QStringLiteral("解析基金持仓数据响应失败: "),
                                                QStringLiteral("响应基金持仓数据返回错误: ")};

} // namespace

void TestLedgerAnalysis::initTestCase()
{
    QVERIFY(service_.isValid());
    user_ = service_.add_signed_in_user();
    // The reads take no token as a parameter; run_case later checks that the request carried this
    // one.
    TokenManager::instance().set_token(user_.token);
    TokenManager::instance().set_user_id(user_.id);
    service_->with_state([this](ServiceState &state) {
        ledger_ =
            state.add_ledger(user_.id, nlohmann::ordered_json{{"ledger_name", "分析"}, {"description", ""}})
                .id;
        // The holding comes first because add_transaction needs it. The figures fit together: 1000
        // paid at a net value of 1.0 gives 1000 shares.
        ServiceState::Holding *holding = state.holding_for_fund(user_.id, int(ledger_), "000001", "青岚");
        state.add_transaction(*holding, nlohmann::ordered_json{{"fund_code", "000001"},
                                                               {"trade_type", "申购"},
                                                               {"trade_date", "2026-05-01"},
                                                               {"trade_amount", 1000},
                                                               {"trade_shares", 1000},
                                                               {"trade_net_value", 1.0}});
    });
}

// TokenManager is one shared instance, so the token set in initTestCase is emptied again here.
void TestLedgerAnalysis::cleanupTestCase()
{
    TokenManager::instance().set_token(QString());
}

template <class T>
void TestLedgerAnalysis::run_case(
    const QString &tail,
    const std::function<void(QObject *, services::Handler<T>, services::FailureHandler)> &call,
    const std::function<QString(const T &)> &sum_up)
{
    // QFETCH finds a value by its column name and type, so these five must match columns().
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, digest);
    QFETCH(int, stage);
    QFETCH(QString, text);
    // For a ledger with id 3 and the tail "/holdings" the path is "/fund_ledger/3/holdings". The
    // reply is set for this path, and the request is looked up by it afterwards.
    const QString path = QStringLiteral("/fund_ledger/%1%2").arg(ledger_).arg(tail);
    // Clear first and set up afterwards; the other way round, the row's own reply could be lost.
    service_->clear();
    if (status > 0)
        service_->set_reply(path, status, body);
    else if (status < 0)
        service_->set_wrong_types(path);

    QObject context;
    ServiceOutcome<T> outcome;
    call(&context, outcome.done(), outcome.failed());
    // The first wait ends at the first answer. Counting right then could miss a second one, which
    // is why the count comes after the client is idle.
    QVERIFY(outcome.wait());
    QTRY_VERIFY_WITH_TIMEOUT(client_idle(), 10000); // a second answer would have come by now
    QCOMPARE(outcome.answers, 1);
    // The request is checked before the outcome, so the method and the token are tested for the
    // rows that fail as well.
    const ServiceRequest request = service_->last_request(path);
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.bearer_token(), user_.token);
    // The profit statistics page reads its trends and daily profits as JSON requests; the analysis
    // widgets read the holdings and groups without a Content-Type.
    const bool page_read = tail.startsWith(QStringLiteral("/holdings/"));
    // The slash at the end of "/holdings/" matters: "/holdings/daily-profit" matches, while
    // "/holdings" and "/holding-groups" do not and must come without the header.
    QCOMPARE(request.has_header("Content-Type"), page_read);
    if (page_read)
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json;charset=UTF-8"));
    if (stage == NONE) {
        // If a failure came instead of records, its text is printed with the check. Below, `mid(0,
        // 8)` returns the whole list when it is shorter than eight, as with the single holding of
        // the wrong-types row.
        QVERIFY2(outcome.records, qPrintable(outcome.failure ? outcome.failure->text : QString()));
        // The stand-in's long series with wrong types: its first eight records show every change.
        if (digest != QStringLiteral("*"))
            QCOMPARE(sum_up(status < 0 ? outcome.records->mid(0, 8) : *outcome.records), digest);
        return;
    }
    // Stage and text are both compared, since the same reason could be reported from the wrong
    // step. The text is compared whole, prefix included.
    QVERIFY(outcome.failure);
    QCOMPARE(int(outcome.failure->stage), stage);
    QCOMPARE(outcome.failure->text, text);
}

// A digest here reads: code, short name, type, market value, yesterday's profit, group, then "!"
// when the row is marked unreadable. The wrong-types row "-- - 7 970 ~ -!" is one holding with an
// unread code, no short name, a type sent as the number 7, a value of 970, no profit and no group.
void TestLedgerAnalysis::holdings_data()
{
    columns();
    const QString parse = holdings_texts.parse_prefix;
    common_rows(holdings_texts.network_prefix, holdings_texts.status_text, parse,
                holdings_texts.envelope_prefix, QStringLiteral("-- - 7 970 ~ -!"));
    // An empty list is a success without records, like null data; an object in place of the list,
    // in the next row, fails the whole read.
    QTest::newRow("empty list") << 200 << api("[]") << QString() << NONE << QString();
    QTest::newRow("data an object") << 200 << api("{}") << QString() << RECORDS
                                    << parse + QStringLiteral("data 不是列表");
    // "!" ends the digest of a row with a value of the wrong kind.
    QTest::newRow("entry not an object: kept, unreadable")
        << 200 << api("[{},5]") << QStringLiteral(" - - ~ ~ -!") << NONE << QString();
    // A group that is a text and a group whose name is a number both read as no group and mark the
    // row. A null group is simply no group, so the third row has no "!".
    QTest::newRow("group or its name of the wrong kind")
        << 200
        << api(R"([{"fund_code":"000001","group":"稳健"},{"fund_code":"000002","group":{"group_name":3}},
                          {"fund_code":"000003","group":null}])")
        << QStringLiteral("000001 - - ~ ~ --!|000002 - - ~ ~ --!|000003 - - ~ ~ -") << NONE << QString();
    // A no-value text is an absent figure, not one that cannot be read.
    QTest::newRow("no-value texts absent")
        << 200 << api(R"([{"fund_code":"000004","market_value":"--","yesterday_profit":""}])")
        << QStringLiteral("000004 - - ~ ~ -") << NONE << QString();
    // A fund code that is no text of six digits reads "--" and marks the row.
    QTest::newRow("codes that are no six-digit text")
        << 200 << api(R"([{"fund_code":19865},{"fund_code":"19865"},{"fund_code":"--"},{"fund_code":""}])")
        << QStringLiteral("-- - - ~ ~ -!|-- - - ~ ~ -!|-- - - ~ ~ -!| - - ~ ~ -") << NONE << QString();
    // The null and the `{}` leave no row. The first holding has a number sent as text (2.5) and a
    // null profit, which is absent ("~"). The second has the code 7, read as "--", the short name
    // 5, kept as its digits, and the value "x", which is no number. The third has no code, so its
    // digest starts with a blank; " 1.5" is read in spite of its blank, while "nan" is not a
    // number.
    QTest::newRow("null and empty entries out, figures as sent")
        << 200 << api(R"([null, {},
                   {"fund_code":"000001","fund_abbr":"A","market_value":"2.5","yesterday_profit":null,
                    "fund_type":"混合型-偏股","group":{"id":3,"group_name":"稳健"}},
                   {"fund_code":7,"fund_abbr":5,"market_value":"x","yesterday_profit":-1,"group":{}},
                   {"market_value":" 1.5","yesterday_profit":"nan","group":{"group_name":null}}])")
        << QStringLiteral("000001 A 混合型-偏股 2.5 ~ 稳健|-- 5 - x -1 -!| - - 1.5 x -!") << NONE
        << QString();
    // The same endpoint for a page that reads no HTTP status.
    QTest::newRow("status not read: 204")
        << 204 << QByteArray() << QString() << BODY << no_status_texts.parse_prefix + EMPTY_BODY;
    // With the status unread, a 201 is as good as a 200 and its records are taken.
    QTest::newRow("status not read: 201 with rows")
        << 201 << api(R"([{"fund_code":"000002","market_value":1}])") << QStringLiteral("000002 - - 1 ~ -")
        << NONE << QString();
    // Reading no status does not let a server error through: a 500 still ends at the network step,
    // with this page's own prefix.
    QTest::newRow("status not read: server error")
        << 500 << QByteArray(R"({"error":"boom"})") << QString() << NETWORK
        << no_status_texts.network_prefix + SERVER_ERROR;
}

// The texts are chosen by the row's name. Renaming a row so that it gains or loses the start
// "status not read" changes the texts it is called with, and its expected message then no longer
// fits.
void TestLedgerAnalysis::holdings()
{
    // The rows named "status not read" call with the texts of a page that reads no status.
    const bool reads_status =
        !QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("status not read"));
    const services::LedgerReadTexts texts = reads_status ? holdings_texts : no_status_texts;
    run_case<QList<services::AnalysisHolding>>(
        QStringLiteral("/holdings"),
        [this, texts](QObject *context, services::Handler<QList<services::AnalysisHolding>> done,
                      services::FailureHandler failed) {
            services::fetch_ledger_holdings(ledger_, texts, context, std::move(done), std::move(failed));
        },
        [](const QList<services::AnalysisHolding> &holdings) {
            // The code is a plain string and prints as it is, even when empty; the optional texts
            // print "-" when they hold nothing. Holdings are joined by "|", so the number and the
            // order of the records are tested too.
            QStringList rows;
            for (const services::AnalysisHolding &h : holdings)
                rows << QStringList{h.fund_code,
                                    h.fund_abbr.value_or(QStringLiteral("-")),
                                    h.fund_type.value_or(QStringLiteral("-")),
                                    figure_text(h.market_value),
                                    figure_text(h.yesterday_profit),
                                    h.group_name.value_or(QStringLiteral("-"))}
                                .join(QLatin1Char(' ')) +
                            (h.unreadable ? QStringLiteral("!") : QString());
            return rows.join(QLatin1Char('|'));
        });
}

// A digest here is the group's name, a colon, then cost/profit for each holding. The wrong-types
// row ":0/-30!" is a group whose name was not read, with one holding whose cost counts as 0 while
// its profit of -30 is kept.
void TestLedgerAnalysis::group_profits_data()
{
    columns();
    const QString parse = QStringLiteral("解析分组排名数据响应失败: ");
    common_rows(QStringLiteral("请求分组排名数据失败: "), QString(), parse,
                QStringLiteral("响应分组排名数据返回错误: "), QStringLiteral(":0/-30!"));
    QTest::newRow("empty list") << 200 << api("[]") << QString() << NONE << QString();
    // The group of the ungrouped holdings stays in this read. Cost "200" is read from text, the
    // null profit and the empty holding give 0 without a mark, the name 5 reads as empty, and null
    // holdings give a group with none.
    QTest::newRow("groups as sent, ungrouped kept")
        << 200 << api(R"([{"group_name":"未分组","holdings":[{"total_cost":"200","total_profit":null},{}]},
                   {"group_name":5},{"group_name":"空","holdings":null}])")
        << QStringLiteral("未分组:200/0,0/0|:|空:") << NONE << QString();
    QTest::newRow("data an object") << 200 << api("{}") << QString() << RECORDS
                                    << parse + QStringLiteral("data 不是列表");
    // An entry that is no group object is dropped, unlike a holding that is no object, which stays
    // in its group as "0/0!".
    QTest::newRow("group not an object")
        << 200 << api(R"([1,{"group_name":"x"}])") << QStringLiteral("x:") << NONE << QString();
    // One group with a wrong container fails the whole read, so no partial list of groups is
    // returned.
    QTest::newRow("holdings an object") << 200 << api(R"([{"group_name":"x","holdings":{}}])") << QString()
                                        << RECORDS << parse + QStringLiteral("holdings 不是列表");
    // A figure that cannot be read (or an entry that is no object) adds nothing to its own sum and
    // marks its holding (!); a no-value text is an absent figure.
    QTest::newRow("cost no number") << 200 << api(R"([{"group_name":"x","holdings":[{"total_cost":"inf"}]}])")
                                    << QStringLiteral("x:0/0!") << NONE << QString();
    QTest::newRow("holding not an object") << 200 << api(R"([{"group_name":"","holdings":[5]}])")
                                           << QStringLiteral(":0/0!") << NONE << QString();
    // The first holding has no cost but a profit of 5 and stays unmarked. The second keeps its
    // cost of 100 although its profit is an object, which adds 0 and marks it. Hence "0/5,100/0!".
    QTest::newRow("each figure on its own")
        << 200 << api(R"([{"group_name":"x","holdings":[{"total_cost":"--","total_profit":"5"},
                   {"total_cost":"100","total_profit":{"v":1}}]}])")
        << QStringLiteral("x:0/5,100/0!") << NONE << QString();
}

// Sends the groups read for each row. Its path is outside "/holdings/", so run_case expects no
// Content-Type here.
void TestLedgerAnalysis::group_profits()
{
    run_case<QList<services::GroupProfit>>(
        QStringLiteral("/holding-groups"),
        [this](QObject *context, services::Handler<QList<services::GroupProfit>> done,
               services::FailureHandler failed) {
            services::fetch_group_profits(ledger_, context, std::move(done), std::move(failed));
        },
        [](const QList<services::GroupProfit> &groups) {
            QStringList rows;
            for (const services::GroupProfit &group : groups) {
                // Collected afresh for each group: "," joins the holdings of a group and "|" joins
                // the groups, which shows under which group a holding was read.
                QStringList holdings;
                // Both figures are plain numbers here, so one that was not sent and one that could
                // not be read both print 0; the "!" tells them apart.
                for (const services::CostAndProfit &h : group.holdings)
                    holdings << QString::number(h.total_cost) + QLatin1Char('/') +
                                    QString::number(h.total_profit) +
                                    (h.unreadable ? QStringLiteral("!") : QString());
                rows << group.group_name + QLatin1Char(':') + holdings.join(QLatin1Char(','));
            }
            return rows.join(QLatin1Char('|'));
        });
}

// In the wrong-types digest the first and the fifth of the eight points keep their dates and the
// others show "-". Their rates remain all the same, so date and rate are read independently.
void TestLedgerAnalysis::profit_trend_data()
{
    columns();
    common_rows(QStringLiteral("请求账本收益走势失败: "), QStringLiteral("请求账本收益走势失败."),
                QStringLiteral("解析账本收益走势数据响应失败: "),
                QStringLiteral("响应账本收益走势数据返回错误: "),
                QStringLiteral("2023-05-25 x|- -0.76|- 0|- -0.8|2023-05-31 -0.93|- -0.59|- 0|- -0.5"));
    // A list where the object is expected gives no points and no failure, unlike the holdings
    // read, which refuses data of the wrong kind.
    QTest::newRow("data a list: no point") << 200 << api("[1]") << QString() << NONE << QString();
    // Seven digits of output follow six entries in order: "3" is read from text, the date "bad"
    // shows "-" but keeps its rate of 1, a null rate counts as 0, the entry 5 stays as an undated
    // 0, and the rate "x" has no number.
    QTest::newRow("rates as sent")
        << 200
        << api(R"({"profit_trend":[{"date":"2026-01-02","profit_rate":-2},{"date":"2026-01-05","profit_rate":"3"},
                   {"date":"bad","profit_rate":1},{"profit_rate":null},5,{"date":"2026-01-06","profit_rate":"x"}]})")
        << QStringLiteral("2026-01-02 -2|2026-01-05 3|- 1|- 0|- 0|2026-01-06 x") << NONE << QString();
}

// Points are joined in the order they were returned, so the digest also fails if the read reorders
// them.
void TestLedgerAnalysis::profit_trend()
{
    run_case<QList<services::YieldPoint>>(
        QStringLiteral("/holdings/profit-trend"),
        [this](QObject *context, services::Handler<QList<services::YieldPoint>> done,
               services::FailureHandler failed) {
            services::fetch_profit_trend(ledger_, context, std::move(done), std::move(failed));
        },
        [](const QList<services::YieldPoint> &points) {
            QStringList rows;
            for (const services::YieldPoint &p : points)
                rows << day_text(p.date) + QLatin1Char(' ') + number_or_x(p.profit_rate);
            return rows.join(QLatin1Char('|'));
        });
}

// The wrong-types digest covers the first eight points; the sixth has a value that reads 0, and
// the dates of six of them are not read.
void TestLedgerAnalysis::market_value_trend_data()
{
    columns();
    common_rows(
        QStringLiteral("请求账本资产走势失败: "), QStringLiteral("请求账本资产走势失败."),
        QStringLiteral("解析账本资产走势响应失败: "), QStringLiteral("响应资产走势数据返回错误: "),
        QStringLiteral("2023-05-25 700|- 702.38|- 704.76|- 707.14|2023-05-31 709.52|- 0|- 714.25|- 716.61"));
    // `total_market_value` is used when it holds something other than 0; at 0 or unreadable,
    // `market_value` takes its place. So 0 with "200" gives 200, and "x" with 3 gives 3. With
    // neither sent the value is 0. It is "x" when what was sent leaves no number: an object
    // without a fallback, the fallback "y", or 0 with a list as fallback.
    QTest::newRow("values with their fallback")
        << 200 << api(R"([{"date":"2026-01-02","total_market_value":100},
                   {"date":"2026-01-05","total_market_value":0,"market_value":"200"},
                   {"date":"2026-01-06","total_market_value":"x","market_value":3},{"date":"2026-01-07"},
                   {"date":"2026-01-08","total_market_value":{"v":1}},{"date":"2026-01-09","market_value":"y"},
                   {"date":"2026-01-12","total_market_value":0,"market_value":[2]}])")
        << QStringLiteral("2026-01-02 100|2026-01-05 200|2026-01-06 3|2026-01-07 0|2026-01-08 x|2026-01-09 x|"
                          "2026-01-12 x")
        << NONE << QString();
    // The points may come directly as the data, as in the row above, or inside an object under
    // this key.
    QTest::newRow("under market_value_trend")
        << 200 << api(R"({"market_value_trend":[{"date":"2026-01-02","market_value":5}]})")
        << QStringLiteral("2026-01-02 5") << NONE << QString();
    // An object lacking that key gives no points rather than a failure.
    QTest::newRow("an object without the list")
        << 200 << api(R"({"other":[]})") << QString() << NONE << QString();
}

void TestLedgerAnalysis::market_value_trend()
{
    run_case<QList<services::MarketValuePoint>>(
        QStringLiteral("/holdings/market-value-trend"),
        [this](QObject *context, services::Handler<QList<services::MarketValuePoint>> done,
               services::FailureHandler failed) {
            services::fetch_market_value_trend(ledger_, context, std::move(done), std::move(failed));
        },
        [](const QList<services::MarketValuePoint> &points) {
            QStringList rows;
            for (const services::MarketValuePoint &p : points)
                rows << day_text(p.date) + QLatin1Char(' ') + number_or_x(p.market_value);
            return rows.join(QLatin1Char('|'));
        });
}

// Dates and profits suffer independently in the wrong-types digest: the first point keeps its date
// and loses its profit, the second loses its date and keeps 1.15.
void TestLedgerAnalysis::daily_profit_data()
{
    columns();
    common_rows(
        QStringLiteral("请求账本基金每日收益数据失败: "), QStringLiteral("请求账本基金每日收益数据失败."),
        QStringLiteral("解析基金每日收益数据响应失败: "), QStringLiteral("响应基金每日收益返回错误: "),
        QStringLiteral("2023-05-26 x|- 1.15|- 0|- -3|2023-06-01 x|- -8.25|- 0|- 7.7"));
    // A date must have its two-digit month and day: "2026-5-8" shows "-", yet its profit of 9 is
    // kept. A missing profit counts as 0, while the text "x" and the object cannot be read and
    // show "x".
    QTest::newRow("days as sent, only exact dates")
        << 200
        << api(R"({"daily_profit":[{"date":"2026-05-04","day_profit":12.3},{"date":"2026-5-8","day_profit":9},
                   {"date":"2026-05-05","day_profit":"-5"},{"date":"2026-05-06","day_profit":"x"},
                   {"date":"2026-05-07"},{"date":"2026-05-08","day_profit":{"v":1}}]})")
        << QStringLiteral("2026-05-04 12.3|- 9|2026-05-05 -5|2026-05-06 x|2026-05-07 0|2026-05-08 x") << NONE
        << QString();
}

// Sums the days up as date and profit, the same form as the two trends, so the three tables read
// alike.
void TestLedgerAnalysis::daily_profit()
{
    run_case<QList<services::DailyProfit>>(
        QStringLiteral("/holdings/daily-profit"),
        [this](QObject *context, services::Handler<QList<services::DailyProfit>> done,
               services::FailureHandler failed) {
            services::fetch_daily_profit(ledger_, context, std::move(done), std::move(failed));
        },
        [](const QList<services::DailyProfit> &days) {
            QStringList rows;
            for (const services::DailyProfit &d : days)
                rows << day_text(d.date) + QLatin1Char(' ') + number_or_x(d.day_profit);
            return rows.join(QLatin1Char('|'));
        });
}

// Checks that a read whose context is destroyed answers neither with records nor with a failure.
void TestLedgerAnalysis::dropped_with_their_context()
{
    service_->clear();
    const QString base = QStringLiteral("/fund_ledger/%1").arg(ledger_);
    // The delay keeps the five replies back while the block below ends; an immediate reply could
    // arrive before the context is gone.
    for (const char *tail : {"/holdings", "/holding-groups", "/holdings/profit-trend",
                             "/holdings/market-value-trend", "/holdings/daily-profit"})
        service_->set_delay(base + QLatin1String(tail), 200);
    // Declared outside the block because the handlers hold a reference to it, and it is read after
    // the context is gone.
    int answers = 0;
    auto failed = [&answers](const services::Failure &) { ++answers; };
    {
        // This object dies at the end of the block, without an event loop having run in between,
        // so none of the five reads can have been answered by then.
        QObject context;
        services::fetch_ledger_holdings(
            ledger_, holdings_texts, &context, [&answers](const auto &) { ++answers; }, failed);
        services::fetch_group_profits(
            ledger_, &context, [&answers](const auto &) { ++answers; }, failed);
        services::fetch_profit_trend(
            ledger_, &context, [&answers](const auto &) { ++answers; }, failed);
        services::fetch_market_value_trend(
            ledger_, &context, [&answers](const auto &) { ++answers; }, failed);
        services::fetch_daily_profit(
            ledger_, &context, [&answers](const auto &) { ++answers; }, failed);
    }
    // Every reply has ended (were one only silenced, it would be awaited until its answer).
    QTRY_VERIFY_WITH_TIMEOUT(client_idle(), 10000);
    // This is meaningful only after the wait above: before the requests have ended, 0 could simply
    // mean that nothing has arrived yet.
    QCOMPARE(answers, 0);
}

// The test class is declared in a .cpp file, so its moc output has to be included below for the
// Q_OBJECT code to be built.
QTEST_MAIN(TestLedgerAnalysis)
#include "tst_ledger_analysis.moc"
