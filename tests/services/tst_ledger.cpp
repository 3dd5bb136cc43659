// The ledger reads against the stand-in service: each call's table of replies.

#include "local_service_fixture.h"
#include "reply_cases.h"
#include "service_outcome.h"
#include "service_state.h"
#include "temp_home.h"

#include "common/token_manager.h"
#include "services/ledger.h"
#include "services/ledger_changes.h"
#include "services/ledger_trades.h"

#include <QObject>
#include <QStringList>
#include <QTest>

#include <functional>

#include <nlohmann/json.hpp>

// One signed-in user and one service serve the whole class. QtTest runs the slots in the order
// declared here, and that order matters: ledgers expects exactly the two ledgers of initTestCase,
// so it comes before statistics_data, which adds the held one. The wrong-types row of statistics
// expects three cards, so it comes before stock_portfolio, which adds a ledger for each of its
// rows. Clearing the service between rows does not remove ledgers.
class TestLedger : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void ledgers_data();
    void ledgers();
    void ledgers_dropped_with_their_context();
    void statistics_data();
    void statistics();
    void funds_data();
    void funds();
    void yield_trend_data();
    void yield_trend();
    void stock_portfolio_data();
    void stock_portfolio();
    void stock_figure_data();
    void stock_figure();
    void ledger_reads_data();
    void ledger_reads();
    void ledger_reads_dropped_with_their_context();
    void ledger_read_headers_data();
    void ledger_read_headers();

private:
    // The reads of one ledger's holdings and trades, by the name the table gives them.
    QMap<QString, reply_cases::Endpoint> ledger_reads_endpoints() const;

    // Runs the current row of a summary table (status, body, digest, stage, text) against `tail`
    // below the user's path: `call` sends, `digest` sums up the records ("*": any records).
    template <class T>
    void
    summary_case(const QString &tail,
                 const std::function<void(QObject *, services::Handler<T>, services::FailureHandler)> &call,
                 const std::function<QString(const T &)> &digest);

    // Members are built in this order, so the temporary home exists before the service starts and
    // outlives it.
    TempHome home_;
    LocalServiceFixture service_;
    // Filled by initTestCase. Its id is part of the summary paths and its token is what the
    // requests are expected to carry.
    LocalServiceFixture::User user_;
    void ensure_held_ledger();
    // 0 means not made yet, which ensure_held_ledger relies on; the ids the reads accept are above
    // 0.
    services::LedgerId held_ledger_ = 0; // a ledger holding "000001" with one purchase
};

namespace {

const QString LEDGERS = QStringLiteral("/fund_ledger/ledgers");
const QString LIST_PREFIX = QStringLiteral("加载账本失败: ");
// The reply check's words after the prefixes.
const QString SERVER_ERROR = QStringLiteral("服务器内部错误（HTTP 500）");
// reply_cases has constants with some of the same names. Where a function also opens that
// namespace, the bare name would be ambiguous, so ledger_reads_data writes them with reply_cases::
// in front.
const QString NOT_FOUND = QStringLiteral("请求的内容不存在（HTTP 404）");
const QString NOT_JSON = QStringLiteral("返回内容不是有效的 JSON");
const QString CODE_AS_TEXT = QStringLiteral("返回的 code 类型不正确");

// Keeps a figure that could not be read apart from a real 0 in a digest. QString::number writes up
// to six significant digits, so -2.91 stays "-2.91", but a figure of seven digits would turn into
// exponent form.
QString number_text(const std::optional<double> &value)
{
    return value ? QString::number(*value) : QStringLiteral("--");
}

// The same for counts: a count of 1.5 is no whole number, arrives without a value and shows as
// "--", while a missing count arrives as 0.
QString count_text(const std::optional<qint64> &count)
{
    return count ? QString::number(*count) : QStringLiteral("--");
}

// The columns of a summary table.
void summary_columns()
{
    // Rows stream their values in the order of these columns and with these types, so a change
    // here touches the four statistics, funds and trend functions that use them. Stages are cast
    // to int for that reason.
    QTest::addColumn<int>("status"); // 0: the stand-in's own answer; -1: its answer with wrong types
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("digest"); // of the records when they come; "*": any
    QTest::addColumn<int>("stage");      // services::Stage of the failure otherwise
    QTest::addColumn<QString>("text");   // the failure's whole text
}

// Puts `data` into the reply unquoted, so it has to be JSON already: api("[]") gives
// {"code":200,"data":[]}. Rows about a missing data member write the whole body themselves.
QByteArray api(const char *data)
{
    return QByteArray(R"({"code":200,"data":)") + data + '}';
}

} // namespace

// QtTest calls this before the first data function, so the tables can already use user_. The token
// has to be in the TokenManager before any read, since the reads take no token as an argument and
// the requests are checked for it.
void TestLedger::initTestCase()
{
    QVERIFY(service_.isValid());
    user_ = service_.add_signed_in_user();
    TokenManager::instance().set_token(user_.token);
    TokenManager::instance().set_user_id(user_.id);
    service_->with_state([this](ServiceState &state) {
        // The order counts: the first row of ledgers_data expects these names in this sequence.
        for (const char *name : {"家庭", "个人"})
            state.add_ledger(user_.id, nlohmann::ordered_json{{"ledger_name", name}, {"description", ""}});
    });
}

// TokenManager is one instance for the whole process, so the user's token would otherwise outlast
// the tests.
void TestLedger::cleanupTestCase()
{
    TokenManager::instance().set_token(QString());
}

// The cases split in two. A reply that is wrong as a whole fails with a stage and a text; a single
// row that cannot be used is left out and the read still succeeds with the rest.
void TestLedger::ledgers_data()
{
    QTest::addColumn<int>("status"); // 0: the stand-in's own answer; -1: its answer with wrong types
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("names"); // the records' "id name", when they come
    QTest::addColumn<int>("stage");         // services::Stage of the failure otherwise
    QTest::addColumn<QString>("text");

    const int none = int(services::Stage::None);
    const int records = int(services::Stage::Records);
    QTest::newRow("stand-in") << 0 << QByteArray() << QStringList{"家庭", "个人"} << none << QString();
    QTest::newRow("empty list") << 200 << QByteArray(R"({"code":200,"data":[]})") << QStringList() << none
                                << QString();
    // A missing data member is an empty list, while a null one, further down, is a failure with
    // its own text. The two must not be merged.
    QTest::newRow("no data") << 200 << QByteArray(R"({"code":200})") << QStringList() << none << QString();
    // 3000000001 is above 2147483647, the largest signed 32-bit value, so an id type of 32 bits
    // would break this row. The id sent as the text "7" reads as the number 7.
    QTest::newRow("ids as text and beyond 32 bits")
        << 200
        << QByteArray(
               R"({"code":200,"data":[{"id":"7","ledger_name":"A"},{"id":3000000001,"ledger_name":"B"}]})")
        << QStringList{"7 A", "3000000001 B"} << none << QString();
    // The text follows from the HTTP status; the "boom" of the body does not show up in it.
    QTest::newRow("server error") << 500 << QByteArray(R"({"error":"boom"})") << QStringList()
                                  << int(services::Stage::Network) << LIST_PREFIX + SERVER_ERROR;
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << QStringList() << int(services::Stage::Body)
                              << LIST_PREFIX + NOT_JSON;
    QTest::newRow("code as text") << 200 << QByteArray(R"({"code":"200","data":[]})") << QStringList()
                                  << int(services::Stage::Envelope) << LIST_PREFIX + CODE_AS_TEXT;
    // With a code other than 200 the service's own message follows the prefix.
    QTest::newRow("refused") << 200 << QByteArray(R"({"code":500,"message":"坏了"})") << QStringList()
                             << int(services::Stage::Envelope) << QStringLiteral("加载账本失败: 坏了");
    QTest::newRow("null data") << 200 << QByteArray(R"({"code":200,"data":null})") << QStringList() << records
                               << QStringLiteral("加载账本失败: 账本列表为空值");
    QTest::newRow("data an object") << 200 << QByteArray(R"({"code":200,"data":{}})") << QStringList()
                                    << records << QStringLiteral("加载账本失败: 账本列表格式错误");
    // A row without a usable id is left out; a name that is no text reads as its digits or "--":
    // every other ledger can still be chosen.
    QTest::newRow("rows that cannot be read")
        << 200
        << QByteArray(
               R"({"code":200,"data":[1,null,{"id":0,"ledger_name":"A"},{"id":"1.5","ledger_name":"B"},)"
               R"({"ledger_name":"C"},{"id":2,"ledger_name":5},{"id":3,"ledger_name":{}},{"id":4},)"
               R"({"id":"5","ledger_name":"E"}]})")
        << QStringList{"2 5", "3 --", "4 --", "5 E"} << none << QString();
    // The first ledger keeps its id 1, and its name 家庭 is sent as a number, its length 2, hence "1
    // 2". The second ledger's id is sent as something that is no number, so that row is left out.
    QTest::newRow("wrong types") << -1 << QByteArray() << QStringList{"1 2"} << none << QString();
}

// Sends one read per table row and compares either the list of names or the failure, never both:
// the expected stage decides which.
void TestLedger::ledgers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, names);
    QFETCH(int, stage);
    QFETCH(QString, text);
    // Drops what the row before has set, so that its reply cannot answer this one.
    service_->clear();
    if (status > 0)
        service_->set_reply(LEDGERS, status, body);
    else if (status < 0)
        service_->set_wrong_types(LEDGERS);

    QObject context;
    ServiceOutcome<QList<services::LedgerEntry>> outcome;
    services::fetch_ledgers(QString::number(user_.id), &context, outcome.done(), outcome.failed());
    QVERIFY(outcome.wait());
    // One call gives one answer; a read that ran both handlers, or one of them twice, would be
    // caught here.
    QCOMPARE(outcome.answers, 1);
    // This read names the user in the query, where the summary reads have the id in their path.
    QCOMPARE(service_->last_request(LEDGERS).query_value(QStringLiteral("user_id")),
             QString::number(user_.id));
    if (stage == int(services::Stage::None)) {
        // The failure's text becomes the message of the test, so an unexpected failure says what
        // went wrong.
        QVERIFY2(outcome.records, qPrintable(outcome.failure ? outcome.failure->text : QString()));
        QStringList got;
        for (const services::LedgerEntry &entry : *outcome.records) {
            // Rows with the id 0, "1.5" or none at all must not get here. Of the nine elements in
            // "rows that cannot be read", five drop out (those three, the 1 and the null) and four
            // are left.
            QVERIFY(entry.id > 0);
            got << (status == 0 ? entry.name : QString::number(entry.id) + QLatin1Char(' ') + entry.name);
        }
        QCOMPARE(got, names);
    } else {
        QVERIFY(outcome.failure);
        // The stage is compared as well as the text, since several stages share the same prefix.
        QCOMPARE(int(outcome.failure->stage), stage);
        QCOMPARE(outcome.failure->text, text);
    }
}

void TestLedger::ledgers_dropped_with_their_context()
{
    service_->clear();
    // The delay holds the answer back, so the request is still open when the context goes.
    service_->set_delay(LEDGERS, 200);
    ServiceOutcome<QList<services::LedgerEntry>> outcome;
    {
        // The inner block destroys the context right after sending. The outcome is declared
        // outside because its handlers refer to it and it is read afterwards.
        QObject context;
        services::fetch_ledgers(QString::number(user_.id), &context, outcome.done(), outcome.failed());
    }
    // Neither handler may run once the context is gone, even though the service still had an
    // answer to give.
    QVERIFY(outcome.answered_nothing());
}

// T cannot be deduced from the lambdas passed in, so callers name it. The digest function is
// called sum_up here because QFETCH declares a local named digest. A failed check returns from
// this function only, so a caller should do nothing after it.
template <class T>
void TestLedger::summary_case(
    const QString &tail,
    const std::function<void(QObject *, services::Handler<T>, services::FailureHandler)> &call,
    const std::function<QString(const T &)> &sum_up)
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, digest);
    QFETCH(int, stage);
    QFETCH(QString, text);
    // The reply and the check of the request use the same path: for a user with id 7 and the tail
    // /yield-trend it is /fund_ledger/user/7/yield-trend.
    const QString path = QStringLiteral("/fund_ledger/user/%1%2").arg(user_.id).arg(tail);
    service_->clear();
    if (status > 0)
        service_->set_reply(path, status, body);
    else if (status < 0)
        service_->set_wrong_types(path);
    QObject context;
    ServiceOutcome<T> outcome;
    // The caller's function knows which read to send and how to pass the user's id; what is
    // expected of the answer is the same for the three reads.
    call(&context, outcome.done(), outcome.failed());
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.answers, 1);
    // Checked before the branches, so the rows that expect a failure also prove that the token was
    // sent.
    QCOMPARE(service_->last_request(path).bearer_token(), user_.token);
    if (stage == int(services::Stage::None)) {
        QVERIFY2(outcome.records, qPrintable(outcome.failure ? outcome.failure->text : QString()));
        // "*" stands for records whose figures the table does not fix; that they came at all is
        // still required by the line above.
        if (digest != QStringLiteral("*"))
            QCOMPARE(sum_up(*outcome.records), digest);
    } else {
        QVERIFY(outcome.failure);
        QCOMPARE(int(outcome.failure->stage), stage);
        QCOMPARE(outcome.failure->text, text);
    }
}

void TestLedger::statistics_data()
{
    // This runs once, before the first row, and the ledger then stays for the whole table.
    ensure_held_ledger(); // a ledger with a holding: its card has figures whose kinds can be wrong
    summary_columns();
    const int none = int(services::Stage::None);
    const int records = int(services::Stage::Records);
    // One text for three cases: data, summary or ledgers of the wrong kind refuse the whole
    // answer, unlike a single bad card or figure.
    const QString refused = QStringLiteral("解析汇总统计信息失败: 数据格式不符");
    QTest::newRow("stand-in") << 0 << QByteArray() << "*" << none << QString();
    // Missing totals count as 0, and nothing follows the bar because there are no cards.
    QTest::newRow("no data") << 200 << QByteArray(R"({"code":200})") << "0 0 0 0 0 |" << none << QString();
    // The digest starts with the market value, which "x" leaves unread, then the profit 12.5 read
    // from text, then the null rate. Null and unreadable both show "--", while the two totals left
    // out show 0.
    QTest::newRow("totals as text, null, left out")
        << 200
        << api(R"({"summary":{"total_profit":"12.5","total_profit_rate":null,"total_market_value":"x"}})")
        << "-- 12.5 -- 0 0 |" << none << QString();
    // The 7 is no card and is left out. The last card has no name, so its part starts with the
    // slash; its null market value counts 0, its missing positive count is 0, and 1.5 is no count,
    // hence "--".
    QTest::newRow("cards")
        << 200
        << api(R"({"ledgers":[{"ledger_name":"甲","market_value":"5","positive_funds":"2"},7,)"
               R"({"market_value":null,"negative_funds":1.5}]})")
        << "0 0 0 0 0 | 甲/5/2/0 /0/0/--" << none << QString();
    QTest::newRow("data a list") << 200 << api("[]") << "" << records << refused;
    QTest::newRow("summary a list") << 200 << api(R"({"summary":[]})") << "" << records << refused;
    QTest::newRow("ledgers an object") << 200 << api(R"({"ledgers":{}})") << "" << records << refused;
    QTest::newRow("server error") << 404 << QByteArray("{}") << "" << int(services::Stage::Network)
                                  << QStringLiteral("统计请求失败: ") + NOT_FOUND;
    // A 204 gets through the network check but has no body to read, so it fails at a stage of its
    // own with a text without details.
    QTest::newRow("no content") << 204 << QByteArray() << "" << int(services::Stage::Status)
                                << QStringLiteral("统计请求失败.");
    QTest::newRow("not JSON") << 200 << QByteArray("{") << "" << int(services::Stage::Body)
                              << QStringLiteral("解析汇总统计信息失败: ") + NOT_JSON;
    QTest::newRow("code as text") << 200 << QByteArray(R"({"code":"200","data":{}})") << ""
                                  << int(services::Stage::Envelope)
                                  << QStringLiteral("请求汇总统计信息返回错误: ") + CODE_AS_TEXT;
    // The stand-in's answer with values of the wrong kind: every card kept, each value unread alone.
    QTest::newRow("wrong types") << -1 << QByteArray() << "970 -30 -3 -2.91 -0.3 | 2/0/0/0 2/0/0/-- /970/--/1"
                                 << none << QString();
}

// In the wrong-types row the totals are untouched: a purchase of 1000 now worth 970 gives -30,
// which is -3 percent. The cards do change: the first two names become 2, their length in
// characters, and the third becomes null and so empty. That third card belongs to the held ledger
// and still shows its 970.
void TestLedger::statistics()
{
    summary_case<services::LedgerStatistics>(
        QStringLiteral("/ledger/statistics"),
        [this](QObject *context, services::Handler<services::LedgerStatistics> done,
               services::FailureHandler failed) {
            services::fetch_ledger_statistics(QString::number(user_.id), context, done, failed);
        },
        [](const services::LedgerStatistics &statistics) {
            const services::LedgerTotals &t = statistics.summary;
            // The order of these five is the order of the expected texts in statistics_data; the
            // bar divides the totals from the cards.
            QStringList parts{
                number_text(t.total_market_value),          number_text(t.total_profit),
                number_text(t.total_profit_rate),           number_text(t.total_yesterday_profit),
                number_text(t.total_yesterday_profit_rate), QStringLiteral("|")};
            // A card is written as name/market value/positive/negative. The market value goes
            // through or_zero, so an unreadable one shows 0 and not "--", which only the counts
            // can show.
            for (const services::LedgerCard &card : statistics.ledgers)
                parts << QStringLiteral("%1/%2/%3/%4")
                             .arg(card.ledger_name)
                             .arg(card.market_value.or_zero())
                             .arg(count_text(card.positive_funds), count_text(card.negative_funds));
            return parts.join(QLatin1Char(' '));
        });
}

// The expected texts are the digests built in funds(): ledgers are divided by a semicolon, and
// each holding ends with a space that belongs to the text.
void TestLedger::funds_data()
{
    summary_columns();
    const int none = int(services::Stage::None);
    const int records = int(services::Stage::Records);
    QTest::newRow("stand-in") << 0 << QByteArray() << "*" << none << QString();
    QTest::newRow("no data") << 200 << QByteArray(R"({"code":200})") << "" << none << QString();
    // The null and the empty object add no holding to 甲, and the 7 adds no ledger. The ledger
    // without a name shows "?", and 乙 without holdings still appears with nothing after the colon.
    QTest::newRow("rows") << 200
                          << api(R"([{"ledger_name":"甲","holdings":[{"fund_code":"000123","fund_abbr":"A",)"
                                 R"("market_value":"1.5","total_profit":"--"},null,{}]},7,)"
                                 R"({"holdings":[]},{"ledger_name":"乙"}])")
                          << "甲:000123 A 1.5 0/-- ;?:;乙:" << none << QString(); // "--" is no value
    // Every holding is kept; one with a value of the wrong kind is marked (!), never refused. A
    // code that is no text of six digits reads "--".
    QTest::newRow("code without zeros")
        << 200 << api(R"([{"ledger_name":"甲","holdings":[{"fund_code":"123","market_value":1}]}])")
        << "甲:-- ? 1 0/-- ! " << none << QString();
    // Four holdings. The first only lacks values and has no mark; the second and third have values
    // of the wrong kind and are marked. The "x" is no object, yet it is kept as a marked holding
    // with an empty code. A ledger name that is a list reads "--", unlike a missing one, which
    // shows "?".
    QTest::newRow("values of the wrong kind")
        << 200
        << api(R"([{"ledger_name":["甲"],"holdings":[{"fund_code":"000123"},)"
               R"({"fund_code":"000456","market_value":{},"last_day_date":true},)"
               R"({"fund_code":{"v":1},"fund_abbr":7,"id":"x"},"x"]}])")
        << "--:000123 ? -- 0/-- 000456 ? -- 0/-- ! -- 7 -- 0/-- !  ? -- 0/-- ! " << none << QString();
    // Refused as a whole, while a single ledger that is no object is merely skipped.
    QTest::newRow("data an object") << 200 << api("{}") << "" << records
                                    << QStringLiteral("解析所有账本基金数据失败: data 不是列表");
    // This read gives a fixed sentence for a failed request, without the HTTP status that the
    // other summary reads add.
    QTest::newRow("server error") << 500 << QByteArray("{}") << "" << int(services::Stage::Network)
                                  << QStringLiteral("查询所有账本基金列表失败。");
    QTest::newRow("not JSON") << 200 << QByteArray("[") << "" << int(services::Stage::Body)
                              << QStringLiteral("解析所有账本基金数据失败: ") + NOT_JSON;
    QTest::newRow("refused") << 200 << QByteArray(R"({"code":500})") << "" << int(services::Stage::Envelope)
                             << QStringLiteral("请求汇总账本基金数据返回错误: 未知错误");
}

void TestLedger::funds()
{
    summary_case<QList<services::LedgerHoldings>>(
        QStringLiteral("/ledgers-with-holdings"),
        [this](QObject *context, services::Handler<QList<services::LedgerHoldings>> done,
               services::FailureHandler failed) {
            services::fetch_ledgers_with_holdings(QString::number(user_.id), context, done, failed);
        },
        [](const QList<services::LedgerHoldings> &ledgers) {
            QStringList parts;
            for (const services::LedgerHoldings &ledger : ledgers) {
                // "?" marks a value that did not arrive at all. The name of the wrong kind already
                // comes as "--" from the read, so the two stay apart in the digest.
                QString part = ledger.ledger_name.value_or(QStringLiteral("?")) + QLatin1Char(':');
                // The sixth part adds " !" for a holding with an unreadable value and nothing
                // otherwise. The market value shows "--" when it has no number, while the total
                // profit falls back to 0.
                for (const services::LedgerHolding &h : ledger.holdings)
                    part += QStringLiteral("%1 %2 %3 %4/%5%6 ")
                                .arg(h.fund_code, h.fund_abbr.value_or(QStringLiteral("?")))
                                .arg(number_text(h.market_value.number))
                                .arg(h.total_profit.or_zero())
                                .arg(h.last_day_date.value_or(QStringLiteral("--")))
                                .arg(h.unreadable ? QStringLiteral(" !") : QString());
                parts << part;
            }
            return parts.join(QLatin1Char(';'));
        });
}

void TestLedger::yield_trend_data()
{
    ensure_held_ledger(); // a trend with points
    summary_columns();
    const int none = int(services::Stage::None);
    const int records = int(services::Stage::Records);
    QTest::newRow("stand-in") << 0 << QByteArray() << "*" << none << QString();
    QTest::newRow("no data") << 200 << QByteArray(R"({"code":200})") << "" << none << QString();
    // Six entries give four points. The one without a date and the 7 are left out; the date with
    // slashes is kept as an invalid date, shown "?". A missing rate counts 0, but the unreadable
    // "x" shows "--".
    QTest::newRow("entries")
        << 200
        << api(R"({"profit_trend":[{"date":"2024-03-02","profit_rate":"1.5"},{"profit_rate":9},)"
               R"({"date":"2024/03/01","profit_rate":1},{"date":"2024-03-03"},)"
               R"({"date":"2024-03-04","profit_rate":"x"},7]})")
        << "2024-03-02=1.5 ?=1 2024-03-03=0 2024-03-04=--" << none << QString();
    // Two different texts tell data of the wrong kind from a profit_trend of the wrong kind.
    QTest::newRow("data a list") << 200 << api("[]") << "" << records
                                 << QStringLiteral("解析汇总收益走势数据失败: 数据格式不符");
    QTest::newRow("trend an object") << 200 << api(R"({"profit_trend":{}})") << "" << records
                                     << QStringLiteral("解析汇总收益走势数据失败: profit_trend 不是列表");
    QTest::newRow("server error") << 404 << QByteArray("{}") << "" << int(services::Stage::Network)
                                  << QStringLiteral("请求汇总收益走势失败: ") + NOT_FOUND;
    QTest::newRow("not JSON") << 200 << QByteArray("[") << "" << int(services::Stage::Body)
                              << QStringLiteral("解析汇总收益走势数据失败: ") + NOT_JSON;
    QTest::newRow("refused") << 200 << QByteArray(R"({"code":500})") << "" << int(services::Stage::Envelope)
                             << QStringLiteral("响应收益走势数据返回错误: 未知错误");
    // The stand-in's trend with values of the wrong kind: an object reads "--", a null rate 0.
    QTest::newRow("wrong types") << -1 << QByteArray() << "2023-05-25=-- ?=0.26 ?=0 2023-05-31=-- ?=1.19 ?=0"
                                 << none << QString();
}

// In the wrong-types row the values change in a cycle of four entries: the rate is an object
// ("--"), then the date is a number ("?") with the rate as text (0.26), then the date is again a
// number with a null rate (0). In the fourth entry the date is null and the point is left out, so
// the six points shown come from the first seven entries.
void TestLedger::yield_trend()
{
    summary_case<QList<services::YieldPoint>>(
        QStringLiteral("/yield-trend"),
        [this](QObject *context, services::Handler<QList<services::YieldPoint>> done,
               services::FailureHandler failed) {
            services::fetch_yield_trend(QString::number(user_.id), context, done, failed);
        },
        [](const QList<services::YieldPoint> &points) {
            QStringList parts; // the first six points (the stand-in's trend is long)
            // mid() returns what there is when the list has fewer than six points, so the short
            // hand-made trends pass through whole.
            for (const services::YieldPoint &point : points.mid(0, 6))
                parts << (point.date.isValid() ? point.date.toString(Qt::ISODate) : QStringLiteral("?")) +
                             QLatin1Char('=') + number_text(point.profit_rate);
            return parts.join(QLatin1Char(' '));
        });
}

// Failures come from the shape of the reply: data, stocks or funds of the wrong kind refuse
// everything. A single stock or fund that is no object is dropped, and a figure of the wrong kind
// costs only itself.
void TestLedger::stock_portfolio_data()
{
    QTest::addColumn<int>(
        "status"); // 0: the stand-in's answer for a ledger with holdings; -1: with wrong types
    QTest::addColumn<QByteArray>("body");
    // A value of exactly 1 has a further meaning: stock_portfolio() then also compares the stock
    // with 甲 and 12.5, so a new row expecting one stock has to send those values.
    QTest::addColumn<int>("stocks"); // -1: some
    QTest::addColumn<int>("stage");
    QTest::addColumn<QString>("text");

    const int none = int(services::Stage::None);
    const int records = int(services::Stage::Records);
    const QString parse = QStringLiteral("解析重仓股票数据响应失败: ");
    QTest::newRow("stand-in") << 0 << QByteArray() << -1 << none << QString();
    QTest::newRow("no data") << 200 << QByteArray(R"({"code":200})") << 0 << none << QString();
    QTest::newRow("no stocks") << 200 << QByteArray(R"({"code":200,"data":{}})") << 0 << none << QString();
    QTest::newRow("empty list") << 200 << QByteArray(R"({"code":200,"data":{"stocks":[]}})") << 0 << none
                                << QString();
    QTest::newRow("amounts as text, missing ones 0")
        << 200 << QByteArray(R"({"code":200,"data":{"stocks":[{"stock_name":"甲","total_value":"12.5"}]}})")
        << 1 << none << QString();
    QTest::newRow("server error") << 500 << QByteArray(R"({"message":"x"})") << 0
                                  << int(services::Stage::Network)
                                  << QStringLiteral("请求重仓股票数据失败: ") + SERVER_ERROR;
    QTest::newRow("not JSON") << 200 << QByteArray("{oops") << 0 << int(services::Stage::Body)
                              << parse + NOT_JSON;
    QTest::newRow("code as text") << 200 << QByteArray(R"({"code":"200"})") << 0
                                  << int(services::Stage::Envelope)
                                  << QStringLiteral("响应重仓股票数据返回错误: ") + CODE_AS_TEXT;
    QTest::newRow("data a list") << 200 << QByteArray(R"({"code":200,"data":[]})") << 0 << records
                                 << parse + QStringLiteral("data 不是对象");
    QTest::newRow("stocks an object") << 200 << QByteArray(R"({"code":200,"data":{"stocks":{}}})") << 0
                                      << records << parse + QStringLiteral("stocks 不是列表");
    // An entry that is no object is left out; the others are kept.
    QTest::newRow("stock not an object")
        << 200 << QByteArray(R"({"code":200,"data":{"stocks":[7,{"stock_name":"甲","total_value":"12.5"}]}})")
        << 1 << none << QString();
    // Here one stock's funds member spoils the whole answer, even though the list of stocks itself
    // is sound.
    QTest::newRow("funds an object") << 200 << QByteArray(R"({"code":200,"data":{"stocks":[{"funds":{}}]}})")
                                     << 0 << records << parse + QStringLiteral("funds 不是列表");
    // The fund entry 7 is dropped, but the stock that holds it still counts.
    QTest::newRow("fund not an object")
        << 200
        << QByteArray(
               R"({"code":200,"data":{"stocks":[{"stock_name":"甲","total_value":"12.5","funds":[7]}]}})")
        << 1 << none << QString();
    // Figures of the wrong kind cost only themselves (stock_figure).
    QTest::newRow("wrong types") << -1 << QByteArray() << -1 << none << QString();
}

// A stock's value and share and a fund's holding: a number or a numeric text reads; missing, null
// and a no-value text count 0; anything else does not read and costs only itself, the stock and its
// fund are listed.
void TestLedger::stock_figure_data()
{
    // The value is pasted into the body as it is, so a text needs its own quotes: "12.5" with
    // quotes is a text, 3 without them a number.
    QTest::addColumn<QByteArray>("value"); // JSON; empty: the members are missing
    QTest::addColumn<bool>("reads");
    QTest::addColumn<double>("number");
    QTest::newRow("number") << QByteArray("3") << true << 3.0;
    QTest::newRow("text") << QByteArray(R"("12.5")") << true << 12.5;
    QTest::newRow("missing") << QByteArray() << true << 0.0;
    QTest::newRow("null") << QByteArray("null") << true << 0.0;
    QTest::newRow("--") << QByteArray(R"("--")") << true << 0.0;
    QTest::newRow("empty text") << QByteArray(R"("")") << true << 0.0;
    QTest::newRow("word") << QByteArray(R"("x")") << false << 0.0;
    QTest::newRow("object") << QByteArray("{}") << false << 0.0;
    QTest::newRow("list") << QByteArray("[1]") << false << 0.0;
    QTest::newRow("flag") << QByteArray("true") << false << 0.0;
}

// Puts the same value into a stock's total_value and ratio and a fund's hold_value, so one table
// row covers the three figures in a single read.
void TestLedger::stock_figure()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, reads);
    QFETCH(double, number);
    // Gives `,"total_value":3` for the value 3 and nothing for an empty value, which leaves the
    // member out altogether. The leading comma means it can only follow another member.
    const auto figure = [&value](const char *key) {
        return value.isEmpty() ? QByteArray() : QByteArray(",\"") + key + "\":" + value;
    };
    const QByteArray body = R"({"code":200,"data":{"stocks":[{"stock_name":"甲")" + figure("total_value") +
                            figure("ratio") + R"(,"funds":[{"fund_code":"000001")" + figure("hold_value") +
                            "}]}]}}";
    // Only the id is needed here. The reply is set for this path, so what the ledger holds does
    // not matter.
    ensure_held_ledger();
    const services::LedgerId ledger = held_ledger_;
    const QString path = QStringLiteral("/fund_ledger/%1/holdings/stock-portfolio").arg(ledger);
    service_->set_reply(path, 200, body);
    QObject context;
    ServiceOutcome<QList<services::PortfolioStock>> outcome;
    services::fetch_stock_portfolio(ledger, &context, outcome.done(), outcome.failed());
    QVERIFY(outcome.wait());
    QVERIFY2(outcome.records, qPrintable(outcome.failure ? outcome.failure->text : QString()));
    QCOMPARE(outcome.records->size(), 1);
    const services::PortfolioStock &stock = outcome.records->first();
    // When the value does not read, the number column is ignored and no value is expected; an
    // expected 0.0 would hide the difference between unread and zero.
    const std::optional<double> expected = reads ? std::optional<double>(number) : std::nullopt;
    QCOMPARE(stock.stock_name, QStringLiteral("甲"));
    QCOMPARE(stock.total_value, expected);
    QCOMPARE(stock.ratio, expected);
    // The fund stays listed even when its figure cannot be read.
    QCOMPARE(stock.funds.size(), 1);
    QCOMPARE(stock.funds.first().fund_code, QStringLiteral("000001"));
    QCOMPARE(stock.funds.first().hold_value, expected);
}

void TestLedger::stock_portfolio()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, stocks);
    QFETCH(int, stage);
    QFETCH(QString, text);
    service_->clear();
    services::LedgerId ledger = 0;
    service_->with_state([&](ServiceState &state) {
        ledger =
            state.add_ledger(user_.id, nlohmann::ordered_json{{"ledger_name", "持仓"}, {"description", ""}})
                .id;
        ServiceState::Holding *holding = state.holding_for_fund(user_.id, int(ledger), "000001", "青岚");
        // The figures agree with each other: 1000 shares at 1.0 cost 1000.
        state.add_transaction(*holding, nlohmann::ordered_json{{"fund_code", "000001"},
                                                               {"trade_type", "申购"},
                                                               {"trade_date", "2026-05-01"},
                                                               {"trade_amount", 1000},
                                                               {"trade_shares", 1000},
                                                               {"trade_net_value", 1.0}});
    });
    const QString path = QStringLiteral("/fund_ledger/%1/holdings/stock-portfolio").arg(ledger);
    if (status > 0)
        service_->set_reply(path, status, body);
    else if (status < 0)
        service_->set_wrong_types(path);

    QObject context;
    ServiceOutcome<QList<services::PortfolioStock>> outcome;
    services::fetch_stock_portfolio(ledger, &context, outcome.done(), outcome.failed());
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.answers, 1);
    QCOMPARE(service_->last_request(path).bearer_token(), user_.token);
    if (stage == int(services::Stage::None)) {
        QVERIFY2(outcome.records, qPrintable(outcome.failure ? outcome.failure->text : QString()));
        if (stocks >= 0)
            QCOMPARE(outcome.records->size(), stocks);
        else
            QVERIFY(!outcome.records->isEmpty());
        if (stocks == 1) {
            QCOMPARE(outcome.records->first().stock_name, QStringLiteral("甲"));
            QCOMPARE(outcome.records->first().total_value, std::optional<double>(12.5));
            // A missing share counts 0, while the missing price and industry below stay without a
            // value: members left out are not all treated alike.
            QCOMPARE(outcome.records->first().ratio, std::optional<double>(0.0));
            QVERIFY(!outcome.records->first().current_price);
            QVERIFY(!outcome.records->first().industry);
        }
    } else {
        QVERIFY(outcome.failure);
        QCOMPARE(int(outcome.failure->stage), stage);
        QCOMPARE(outcome.failure->text, text);
    }
}

// Needs held_ledger_ to be set, which ledger_reads_data and ledger_read_headers_data see to; with
// 0 the paths would name no ledger. The map is built anew on each call because the id is only
// known at run time.
QMap<QString, reply_cases::Endpoint> TestLedger::ledger_reads_endpoints() const
{
    using reply_cases::Outcome;
    // Copied into a local so that the lambdas capture the id by value and do not depend on this
    // object.
    const services::LedgerId ledger = held_ledger_;
    const QString base = QStringLiteral("/fund_ledger/%1").arg(ledger);
    QMap<QString, reply_cases::Endpoint> endpoints;
    // The keys have to match the endpoint names in ledger_reads_data and ledger_read_headers_data,
    // which look them up here.
    endpoints[QStringLiteral("holdings")] = {
        base + QStringLiteral("/holdings"), [ledger](QObject *context, Outcome &outcome) {
            services::fetch_ledger_holdings(ledger, context,
                                            reply_cases::done<QList<services::LedgerHolding>>(outcome),
                                            reply_cases::failed(outcome));
        }};
    endpoints[QStringLiteral("groups")] = {
        base + QStringLiteral("/holding-groups"), [ledger](QObject *context, Outcome &outcome) {
            services::fetch_holding_group_view(ledger, context,
                                               reply_cases::done<QList<services::LedgerGroupView>>(outcome),
                                               reply_cases::failed(outcome));
        }};
    endpoints[QStringLiteral("fund trades")] = {
        base + QStringLiteral("/transactions/fund/000001"), [ledger](QObject *context, Outcome &outcome) {
            services::fetch_fund_transactions(ledger, QStringLiteral("000001"), context,
                                              reply_cases::done<QList<services::LedgerTransaction>>(outcome),
                                              reply_cases::failed(outcome));
        }};
    endpoints[QStringLiteral("trade page")] = {
        base + QStringLiteral("/transactions_pagination"), [ledger](QObject *context, Outcome &outcome) {
            // This read answers with a page and not a plain list, so the handler is written out
            // here.
            services::fetch_transaction_page(
                ledger, {{QStringLiteral("trade_type"), QStringLiteral("申购")}}, 1, 100, context,
                [&outcome](const services::TransactionPage &page) {
                    // The number of rows on the page is what the table compares, and the answer
                    // has to be counted by hand, as this handler does not come from done().
                    outcome.records = int(page.rows.size());
                    ++outcome.answers;
                },
                reply_cases::failed(outcome));
        }};
    endpoints[QStringLiteral("daily profit")] = {
        base + QStringLiteral("/holdings/000001/daily-profit"), [ledger](QObject *context, Outcome &outcome) {
            services::fetch_holding_daily_profit(
                ledger, QStringLiteral("000001"), context,
                reply_cases::done<QList<services::DailyProfitPoint>>(outcome), reply_cases::failed(outcome));
        }};
    return endpoints;
}

void TestLedger::ledger_reads_data()
{
    using namespace reply_cases;
    using services::Stage;
    ensure_held_ledger();
    add_columns();
    // The three texts belong to a failed request, a body that is not JSON and a code that is no
    // number, in that order. Each endpoint has its own prefix for each of them.
    add_common(QStringLiteral("holdings"), Stage::Network,
               {QStringLiteral("请求持仓列表数据失败: ") + reply_cases::SERVER_ERROR,
                // The page closes the bracket.
                QStringLiteral("解析持仓列表数据异常:(") + reply_cases::NOT_JSON,
                QStringLiteral("持仓列表接口返回错误: ") + reply_cases::CODE_NOT_NUMBER});
    add_common(QStringLiteral("groups"), Stage::Network,
               {QStringLiteral("查询持仓分组请求失败: ") + reply_cases::SERVER_ERROR,
                QStringLiteral("解析基金持仓分组失败:") + reply_cases::NOT_JSON,
                QStringLiteral("查询持仓分组请求返回失败: ") + reply_cases::CODE_NOT_NUMBER});
    add_common(QStringLiteral("fund trades"), Stage::Network,
               {QStringLiteral("请求交易记录失败: ") + reply_cases::SERVER_ERROR,
                QStringLiteral("解析交易记录响应失败: ") + reply_cases::NOT_JSON,
                QStringLiteral("响应交易记录返回错误: ") + reply_cases::CODE_NOT_NUMBER});

    const QString holdings = QStringLiteral("holdings");
    add_success(holdings, "no data", 200, R"({"code":200})", 0);
    // Three records for three entries: here the null and the empty object keep their places,
    // whereas the read of all ledgers with their holdings leaves them out.
    add_success(holdings, "null and empty entries kept in place", 200,
                R"({"code":200,"data":[{"fund_code":"000001","market_value":"1.5"},null,{}]})", 3);
    add_failure(holdings, "no content", 204, "", Stage::Status, QStringLiteral("请求持仓列表数据失败."));
    add_failure(holdings, "data an object", 200, R"({"code":200,"data":{}})", Stage::Records,
                QStringLiteral("解析持仓列表数据异常:(data 不是列表)"));
    add_success(holdings, "code without zeros kept", 200, R"({"code":200,"data":[{"fund_code":"1"}]})", 1);
    // An object as market value, an entry that is no object and a list as fund code: each still
    // counts as a holding.
    add_success(holdings, "values of the wrong kind kept", 200,
                R"({"code":200,"data":[{"fund_code":"000001","market_value":{"v":1}},7,{"fund_code":[1]}]})",
                3);
    add_failure(holdings, "refused", 200, R"({"code":500,"message":"m"})", Stage::Envelope,
                QStringLiteral("持仓列表接口返回错误: m"));

    const QString groups = QStringLiteral("groups");
    // The 7 counts as a group too, so three entries give 3.
    add_success(groups, "ungrouped kept", 200,
                R"({"code":200,"data":[{"group_name":"未分组","holdings":[]},{"group_name":"稳健"},7]})", 3);
    add_failure(groups, "data an object", 200, R"({"code":200,"data":{}})", Stage::Records,
                QStringLiteral("解析基金持仓分组失败:data 不是列表"));
    // The count is of groups, not of holdings, so this expects 1 although the group has two
    // entries.
    add_success(groups, "holding not a row kept", 200,
                R"({"code":200,"data":[{"group_name":"组","holdings":[{"fund_code":"000001"},7]}]})", 1);
    add_failure(groups, "no content", 204, "", Stage::Status, QStringLiteral("查询持仓分组请求失败."));

    const QString trades = QStringLiteral("fund trades");
    // An unreadable amount, a null and an empty object: trades are not dropped for their content,
    // so 3.
    add_success(trades, "every entry kept", 200,
                R"({"code":200,"data":[{"id":1,"trade_amount":"x"},null,{}]})", 3);
    add_failure(trades, "data an object", 200, R"({"code":200,"data":{}})", Stage::Records,
                QStringLiteral("解析交易记录响应失败: data 不是列表"));
    add_failure(trades, "refused", 200, R"({"code":500})", Stage::Envelope,
                QStringLiteral("响应交易记录返回错误: 未知错误"));

    // The rows of a page lie in result.data and not in data, so the bodies of this endpoint differ
    // from those above and its common cases are written out.
    const QString page = QStringLiteral("trade page");
    add_success(page, "stand-in reply", STAND_IN, {});
    QTest::newRow("trade page: wrong types")
        << page << WRONG_TYPES << QByteArray() << int(Stage::None) << ANY << false << QString();
    add_failure(page, "server error", 500, R"({"error":"boom"})", Stage::Network,
                QStringLiteral("交易记录查询请求失败: ") + reply_cases::SERVER_ERROR);
    add_failure(page, "not JSON", 200, "<html>", Stage::Body,
                QStringLiteral("解析交易记录响应失败: ") + reply_cases::NOT_JSON);
    add_failure(page, "code as text", 200, R"({"code":"200","result":{}})", Stage::Envelope,
                QStringLiteral("查询交易记录请求返回错误: ") + reply_cases::CODE_NOT_NUMBER);
    add_success(page, "no result", 200, R"({"code":200})", 0);
    // An empty result is a page without rows.
    add_success(page, "empty result", 200, R"({"code":200,"result":{}})", 0);
    // As soon as the result has members, page_count is required: leaving it out fails the read,
    // and the text names the field.
    add_failure(page, "no page count", 200, R"({"code":200,"result":{"page":1,"data":[]}})", Stage::Records,
                QStringLiteral("解析交易记录响应失败: result 缺少字段 page_count"));
    // One trade without shares and one with shares that are no number; both are kept.
    add_success(
        page, "shares not a number kept", 200,
        R"({"code":200,"result":{"page":1,"page_count":1,"data":[{"id":3},{"id":4,"trade_shares":"abc"}]}})",
        2);
    add_success(page, "amount null kept", 200,
                R"({"code":200,"result":{"page":1,"page_count":1,"data":[{"trade_amount":null}]}})", 1);
    // The second entry is the number 7, and it counts as a row as well.
    add_success(
        page, "fee null, amount as text", 200,
        R"({"code":200,"result":{"page":1,"page_count":1,"data":[{"trade_amount":"5","fee":null},7]}})", 2);

    const QString profit = QStringLiteral("daily profit");
    add_success(profit, "stand-in reply", STAND_IN, {});
    QTest::newRow("daily profit: wrong types")
        << profit << WRONG_TYPES << QByteArray() << int(Stage::None) << ANY << false << QString();
    add_failure(profit, "server error", 500, R"({"error":"boom"})", Stage::Network,
                QStringLiteral("请求每日收益数据失败: ") + reply_cases::SERVER_ERROR);
    add_failure(profit, "not JSON", 200, "<html>", Stage::Body,
                QStringLiteral("解析每日收益数据响应失败: ") + reply_cases::NOT_JSON);
    add_failure(profit, "code as text", 200, R"({"code":"200","data":{}})", Stage::Envelope,
                QStringLiteral("响应每日收益数据返回错误: ") + reply_cases::CODE_NOT_NUMBER);
    add_success(profit, "no data", 200, R"({"code":200})", 0);
    // A daily_profit of the wrong kind is read as no entries. The yield trend treats the same
    // mistake in profit_trend as a failure.
    add_success(profit, "list not a list", 200, R"({"code":200,"data":{"daily_profit":{}}})", 0);
    // The entry with the date "x" and the 7 are kept beside the good one, so 3.
    add_success(
        profit, "entries", 200,
        R"({"code":200,"data":{"daily_profit":[{"date":"2026-05-01","daily_profit":"1.5"},{"date":"x"},7]}})",
        3);
    // Only the outer kind is refused: data has to be an object here, where the reads of holdings,
    // groups and trades want a list.
    add_failure(profit, "data a list", 200, R"({"code":200,"data":[]})", Stage::Records,
                QStringLiteral("解析每日收益数据响应失败: data 不是对象"));
}

// Made on first use and not in initTestCase, so that the ledgers test still finds only its two
// ledgers. Calling it again changes nothing, which lets each data function or test that needs the
// ledger ask for it.
void TestLedger::ensure_held_ledger()
{
    if (held_ledger_ != 0)
        return;
    service_->with_state([this](ServiceState &state) {
        held_ledger_ =
            state.add_ledger(user_.id, nlohmann::ordered_json{{"ledger_name", "持有"}, {"description", ""}})
                .id;
        // The pointer belongs to the state and is used only inside this call.
        ServiceState::Holding *holding =
            state.holding_for_fund(user_.id, int(held_ledger_), "000001", "青岚");
        // One purchase of 1000 shares at 1.0. The statistics table relies on these amounts: its
        // -30 and -3 are measured against this 1000.
        state.add_transaction(*holding, nlohmann::ordered_json{{"fund_code", "000001"},
                                                               {"trade_type", "申购"},
                                                               {"trade_date", "2026-05-01"},
                                                               {"trade_amount", 1000},
                                                               {"trade_shares", 1000},
                                                               {"trade_net_value", 1.0}});
    });
}

// The headers of the ledger pages' reads: the holdings page reads its group view and the record
// list its pages as JSON requests; the holding detail reads a fund's daily profits without a
// Content-Type. Each carries the user's token.
void TestLedger::ledger_read_headers_data()
{
    // The paths contain the ledger's id, so it has to exist before the rows look up their
    // endpoints.
    ensure_held_ledger();
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QByteArray>("content_type"); // empty: none
    QTest::newRow("groups") << QStringLiteral("groups") << QByteArray("application/json;charset=UTF-8");
    QTest::newRow("trade page") << QStringLiteral("trade page")
                                << QByteArray("application/json;charset=UTF-8");
    QTest::newRow("daily profit") << QStringLiteral("daily profit") << QByteArray();
}

void TestLedger::ledger_read_headers()
{
    QFETCH(QString, endpoint);
    QFETCH(QByteArray, content_type);
    // Looked up after the data function has made the ledger, so the path here is the one the call
    // will really use.
    const reply_cases::Endpoint under_test = ledger_reads_endpoints().value(endpoint);
    // Cleared first, so the last request on this path is the one sent below.
    service_->clear();
    QObject context;
    reply_cases::Outcome outcome;
    under_test.call(&context, outcome);
    QVERIFY(outcome.wait());
    const ServiceRequest request = service_->last_request(under_test.path);
    QCOMPARE(request.method, QByteArray("GET"));
    // Checked apart from the value, because a header sent empty and one not sent could both
    // compare equal to an empty text.
    QCOMPARE(request.has_header("Content-Type"), !content_type.isEmpty());
    QCOMPARE(request.header("Content-Type"), content_type);
    QCOMPARE(request.bearer_token(), user_.token);
}

void TestLedger::ledger_reads()
{
    // The table names the endpoint of each row; the map supplies the path to prepare and the read
    // to send.
    reply_cases::run(service_, ledger_reads_endpoints());
}

void TestLedger::ledger_reads_dropped_with_their_context()
{
    reply_cases::check_dropped_with_context(service_, ledger_reads_endpoints());
}

// Q_OBJECT is used in a source file here, so the moc output is included below the class.
QTEST_MAIN(TestLedger)
#include "tst_ledger.moc"
