/*
 * Runs data-driven Qt tests of the calls that fetch fund lists and REITs quotes, against a local
 * service whose replies are set for each row. A data function describes a reply and the outcome it
 * should give; its test sets the reply, makes the call, waits for one answer, then checks the
 * request that was sent and the page or failure that came back. The paged lists share one table of
 * endpoints, so the same reply cases run against each of them. Further tests cover the token on a
 * followed-only request, answers dropped with their context, and how a single JSON value is kept.
 * The service and the global token are shared by the tests and reset before each row.
 */
#include "local_service_fixture.h"
#include "quoted_json.h"
#include "service_outcome.h"
#include "temp_home.h"

#include "common/token_manager.h"
#include "services/fund_lists.h"

#include "common/data_class.h"

#include <QObject>
#include <QTest>

#include <nlohmann/json.hpp>

namespace {

using ListCall = QNetworkReply *(*)(const services::FundListRequest &, const services::FundListTexts &,
                                    QObject *, services::FundListHandler, services::FailureHandler);

// One paged list under test: the call to make, the path it must reach and what to expect of its
// query and rows. The two value names are separate because a record may rename a member: the
// net-value lists send last_day_unit_net_value and the record holds last_day_net_value.
struct Endpoint
{
    const char *name;
    ListCall call;
    const char *path;
    // Whether the request must carry fund_type. list() sets a type on each request and checks that
    // the parameter is sent exactly when this is true.
    bool by_type;
    const char *value_key;   // a figure's member in the service row
    const char *value_field; // the same figure's field in the record
};

// list_data() stores an index into this table in each row and list() looks it up again, so a new
// entry gets the whole set of reply cases without further code.
const Endpoint endpoints[] = {
    {"open rank", services::fetch_open_fund_rank, "/fund_rank/open_fund_rank_pagination", false, "past_week",
     "past_week"},
    {"open rank by type", services::fetch_open_fund_rank_by_type, "/fund_rank/open_fund_rank_by_type", true,
     "past_week", "past_week"},
    {"money rank", services::fetch_money_fund_rank, "/fund_rank/money_fund_rank_pagination", false,
     "past_month", "past_month"},
    {"exchange rank", services::fetch_exchange_fund_rank, "/fund_rank/exchanged_fund_rank_pagination", false,
     "past_week", "past_week"},
    {"open net value", services::fetch_open_fund_net_value, "/fund_net_value/open_fund_net_value_pagination",
     false, "last_day_unit_net_value", "last_day_net_value"},
    {"open net value by type", services::fetch_open_fund_net_value_by_type,
     "/fund_net_value/open_fund_net_value_by_type", true, "last_day_unit_net_value", "last_day_net_value"},
    {"money earnings", services::fetch_money_fund_earnings,
     "/fund_net_value/money_fund_real_time_earnings_pagination", false, "daily_increase", "daily_increase"},
    {"exchange net value", services::fetch_exchange_fund_net_value_by_type,
     "/fund_net_value/exchanged_fund_net_value_by_type", true, "last_day_unit_net_value",
     "last_day_net_value"},
};

// Short, distinct prefixes, so that a failure's whole text shows which one the call picked: "N."
// alone for a network failure, "P:" before a body or records message, "E:" before an envelope
// message.
services::FundListTexts texts()
{
    return {QStringLiteral("N."), QStringLiteral("S."), QStringLiteral("P:"), QStringLiteral("E:")};
}

// A list reply holding `rows`, with the page number when `page` > 0 and the page size 50 when
// `with_page_size`.
QByteArray list_reply(const QByteArray &rows, int page = 1, bool with_page_size = true)
{
    // The object opened here stays open, so that the page number can still be appended after the
    // rows; the first brace of the closing pair in the return ends it and the second ends the
    // envelope.
    QByteArray result = QByteArray(with_page_size ? "{\"page_size\":50," : "{") +
                        "\"page_count\":3,\"count\":150,\"data\":" + rows;
    // Zero leaves the member out altogether instead of sending 0, which lets a row test that the
    // page number is then empty.
    if (page > 0)
        result += ",\"page\":" + QByteArray::number(page);
    return "{\"code\":200,\"message\":\"\",\"result\":" + result + "}}";
}

// How a row prepares the service: StandIn sets nothing and takes the service's own reply,
// WrongTypes calls set_wrong_types() for the path, and Given sends the row's status and body. The
// first two leave those columns unread. Values travel through the int column "reply", hence the
// casts.
enum class Reply { StandIn, WrongTypes, Given };

} // namespace

class TestFundLists : public QObject
{
    Q_OBJECT

private slots:
    // A failure here makes Qt Test skip the test functions, so none of them uses a service that
    // did not start.
    void initTestCase() { QVERIFY(service_.isValid()); }
    // Qt Test calls this before each data row, not just once per function. The token sits in a
    // singleton and would outlive the followed-only test, while list() requires that no
    // Authorization header is sent.
    void init()
    {
        service_->clear();
        TokenManager::instance().set_token(QString());
    }

    void list_data();
    void list();
    void followed_only_carries_the_token();
    void reits_data();
    void reits();
    void dropped_with_its_context();
    void value_as_a_row_keeps_it_data();
    void value_as_a_row_keeps_it();

private:
    // Members are constructed in the order declared and destroyed in reverse, so the home exists
    // before the service starts and until it is gone.
    TempHome home_;
    LocalServiceFixture service_{300};
};

void TestFundLists::list_data()
{
    QTest::addColumn<int>("endpoint");
    QTest::addColumn<int>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("stage");    // services::Stage of the failure; None: a page
    QTest::addColumn<QString>("text"); // the failure's whole text
    QTest::addColumn<int>("records");  // with a page: how many records (-2: all)
    QTest::addColumn<int>("received"); // -2: some

    const int none = int(services::Stage::None);
    const int records = int(services::Stage::Records);
    for (int e = 0; e < int(std::size(endpoints)); ++e) {
        const QByteArray value_key = endpoints[e].value_key;
        // Starts a row tagged like "open rank: no page size" and fills its first column with the
        // endpoint's index; the caller streams the other columns in their declared order. A bare
        // literal streamed into a row becomes a QString, so body cells need an explicit
        // QByteArray.
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(
                       QStringLiteral("%1: %2").arg(QLatin1String(endpoints[e].name), QLatin1String(name))))
                   << e;
        };
        row("stand-in page") << int(Reply::StandIn) << 0 << QByteArray() << none << "" << -2 << -2;
        row("wrong row types") << int(Reply::WrongTypes) << 0 << QByteArray() << none << "" << -2 << -2;
        row("server error") << int(Reply::Given) << 500 << q("{'error':'boom'}")
                            << int(services::Stage::Network) << "N." << 0 << 0;
        row("not JSON") << int(Reply::Given) << 200 << QByteArray("<html>") << int(services::Stage::Body)
                        << "P:返回内容不是有效的 JSON" << 0 << 0;
        row("code as text") << int(Reply::Given) << 200 << q("{'code':'200','result':{'data':[]}}")
                            << int(services::Stage::Envelope) << "E:返回的 code 类型不正确" << 0 << 0;
        // A missing result counts as an empty page, whereas in the next but one row a result of
        // the wrong shape is a failure.
        row("no result") << int(Reply::Given) << 200 << q("{'code':200,'message':''}") << none << "" << 0
                         << 0;
        row("empty list") << int(Reply::Given) << 200 << list_reply("[]") << none << "" << 0 << 0;
        row("result not paged") << int(Reply::Given) << 200 << q("{'code':200,'result':[1]}") << records
                                << "P:result 不是对象" << 0 << 0;
        // An element that is no object is left out; the rows around it are kept.
        row("row not an object") << int(Reply::Given) << 200
                                 << list_reply(q("[{'fund_code':'000001'},2,[],{'fund_code':'000004'},null]"))
                                 << none << "" << 2 << 5;
        // Codes that are too short or numeric do not cost a row its place. The last row also
        // carries this endpoint's figure, for "open net value"
        // {"fund_code":"000004","last_day_unit_net_value":2.0}, and the page argument 0 leaves the
        // page number out.
        row("unreadable codes kept")
            << int(Reply::Given) << 200
            << list_reply(
                   q("[{'fund_code':'000001'},{'fund_code':'12'},{'fund_code':3},{'fund_code':'000004','") +
                       value_key + q("':2.0}]"),
                   0)
            << none << "" << 4 << 4;
        row("no page size") << int(Reply::Given) << 200 << list_reply(q("[{'fund_code':'000001'}]"), 1, false)
                            << none << "" << 1 << 1;
    }
}

void TestFundLists::list()
{
    QFETCH(int, endpoint);
    QFETCH(int, reply);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, stage);
    QFETCH(QString, text);
    QFETCH(int, records);
    QFETCH(int, received);
    // From here on the row's numbers select the checks: received 4 and 5 each belong to one reply
    // case with checks of its own, so a new case with either count would run into them.
    const Endpoint &e = endpoints[endpoint];
    const QString path = QString::fromLatin1(e.path);
    if (reply == int(Reply::WrongTypes))
        service_->set_wrong_types(path);
    else if (reply == int(Reply::Given))
        service_->set_reply(path, status, body);

    services::FundListRequest request;
    // Only the by-type exchange list asks for ETF. The exchange ranking's path also contains
    // "exchanged", but it is not by type and its fund type must not reach the query.
    request.fund_type = e.by_type && path.contains(QLatin1String("exchanged")) ? QStringLiteral("ETF")
                                                                               : QStringLiteral("股票型");
    request.page = 1;
    request.page_size = 50;
    // Lives until the test returns, so the reply is not dropped during wait().
    QObject context;
    ServiceOutcome<services::FundListPage> outcome;
    e.call(request, texts(), &context, outcome.done(), outcome.failed());
    QVERIFY(outcome.wait());
    // One answer in total, whether through the success or the failure handler.
    QCOMPARE(outcome.answers, 1);

    // The request is checked before the outcome is split, so these checks hold for the failing
    // replies too.
    const ServiceRequest sent = service_->last_request(path);
    QCOMPARE(sent.query.hasQueryItem(QStringLiteral("fund_type")), e.by_type);
    QCOMPARE(sent.query.queryItemValue(QStringLiteral("only_show_followed")), QStringLiteral("false"));
    QCOMPARE(sent.query.queryItemValue(QStringLiteral("page_size")), QStringLiteral("50"));
    QVERIFY(!sent.has_header("Authorization"));

    if (stage != int(services::Stage::None)) {
        // QVERIFY returns from the test when it fails, which guards the dereferences below it; the
        // same goes for outcome.records further down.
        QVERIFY(outcome.failure);
        QCOMPARE(int(outcome.failure->stage), stage);
        QCOMPARE(outcome.failure->text, text);
        return;
    }
    QVERIFY(outcome.records);
    const services::FundListPage &page = *outcome.records;
    if (received >= 0)
        QCOMPARE(page.received, qsizetype(received));
    else
        QVERIFY(page.received > 3);
    // With a negative count each element received must have become a record, also when the service
    // sends wrong types.
    if (records >= 0)
        QCOMPARE(page.records.size(), qsizetype(records));
    else
        QCOMPARE(page.records.size(), page.received);
    // first() needs a record; the two checks above have already shown that there are more than
    // three.
    if (reply == int(Reply::StandIn)) {
        QCOMPARE(page.page, std::optional<int>(1));
        QVERIFY(page.page_count >= 1);
        QVERIFY(!page.records.first().value(e.value_field).is_null());
    }
    if (received == 4) { // every row in its place, its code as received; no page number
        QCOMPARE(page.page, std::nullopt);
        QCOMPARE(page.page_count, 3);
        QCOMPARE(page.count, 150);
        QCOMPARE(page.page_size, 50);
        QCOMPARE(page.records.at(1).value("fund_code").text, QStringLiteral("12"));
        QVERIFY(page.records.at(2).value("fund_code").is_number());
        const services::ListValue &value = page.records.at(3).value(e.value_field);
        QVERIFY(value.is_number());
        QCOMPARE(value.text, QStringLiteral("2.0")); // as received
        // The first row has no such member at all, yet a list record reads it as Null. A REITs
        // quote reads a missing member as Absent instead, as reits() checks.
        QVERIFY(page.records.at(0).value(e.value_field).kind == services::ListValue::Kind::Null);
    }
    // Five elements with three left out (2, [] and null) give two records, and these close up:
    // 000004 was the fourth element and is now at index 1.
    if (received == 5) {
        QCOMPARE(page.left_out, qsizetype(3));
        QCOMPARE(page.records.at(0).value("fund_code").text, QStringLiteral("000001"));
        QCOMPARE(page.records.at(1).value("fund_code").text, QStringLiteral("000004"));
        QCOMPARE(page.page_count, 3);
    } else {
        QCOMPARE(page.left_out, qsizetype(0));
    }
    // Found by the end of the tag, since its count of 1 says nothing special. Renaming the row in
    // list_data() would silently switch this check off.
    if (QTest::currentDataTag() && QByteArray(QTest::currentDataTag()).endsWith("no page size")) {
        // A ranking without a page size goes back to 100; a net-value list keeps the 50 it asked for.
        const bool ranking = path.startsWith(QLatin1String("/fund_rank/"));
        QCOMPARE(page.page_size, ranking ? 100 : 50);
    }
}

void TestFundLists::followed_only_carries_the_token()
{
    const LocalServiceFixture::User user = service_.add_signed_in_user();
    TokenManager::instance().set_token(user.token);
    services::FundListRequest request;
    request.only_followed = true;
    QObject context;
    ServiceOutcome<services::FundListPage> outcome;
    services::fetch_open_fund_rank(request, texts(), &context, outcome.done(), outcome.failed());
    QVERIFY(outcome.wait());
    const ServiceRequest sent =
        service_->last_request(QStringLiteral("/fund_rank/open_fund_rank_pagination"));
    QCOMPARE(sent.bearer_token(), user.token);
    // Compares the whole query, so it fixes the parameter order, the absence of fund_type and the
    // defaults of a request that sets neither page nor size: page 1 and size 100.
    QCOMPARE(sent.query.toString(), QStringLiteral("only_show_followed=true&page=1&page_size=100"));
}

// Like list_data(), but the list sits in data at the top of the reply instead of inside result,
// and the failure texts are written out because this call takes no texts from its caller.
void TestFundLists::reits_data()
{
    QTest::addColumn<int>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("stage");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("records"); // -1: all
    QTest::addColumn<int>("received");

    const int none = int(services::Stage::None);
    const int records = int(services::Stage::Records);
    // The service's own reply must hold exactly 12 quotes, where the paged lists just ask for more
    // than three.
    QTest::newRow("stand-in quotes") << int(Reply::StandIn) << 0 << QByteArray() << none << "" << 12 << 12;
    QTest::newRow("wrong row types") << int(Reply::WrongTypes) << 0 << QByteArray() << none << "" << -1 << 12;
    QTest::newRow("server error") << int(Reply::Given) << 500 << q("{'error':'boom'}")
                                  << int(services::Stage::Network) << "查询REITs实时数据请求失败." << 0 << 0;
    QTest::newRow("not JSON") << int(Reply::Given) << 200 << QByteArray("<html>")
                              << int(services::Stage::Body) << "解析REITs实时数据异常:返回内容不是有效的 JSON"
                              << 0 << 0;
    QTest::newRow("code as text") << int(Reply::Given) << 200 << q("{'code':'200','data':[]}")
                                  << int(services::Stage::Envelope)
                                  << "查询REITs实时数据失败:返回的 code 类型不正确" << 0 << 0;
    QTest::newRow("no data") << int(Reply::Given) << 200 << q("{'code':200}") << none << "" << 0 << 0;
    QTest::newRow("empty list") << int(Reply::Given) << 200 << q("{'code':200,'data':[]}") << none << "" << 0
                                << 0;
    QTest::newRow("data not a list") << int(Reply::Given) << 200 << q("{'code':200,'data':{}}") << records
                                     << "解析REITs实时数据异常:data 不是列表" << 0 << 0;
    // Elements that are no objects are left out and counted; the quotes around them are kept.
    QTest::newRow("quotes not objects left out")
        << int(Reply::Given) << 200
        << q("{'code':200,'data':[{'代码':'180101'},[],1,{'代码':'180102'},null]}") << none << "" << 2 << 5;
    // The three quotes cover a null figure, a short code and a missing code; reits() picks out
    // this row by its count of 3.
    QTest::newRow("unreadable codes kept")
        << int(Reply::Given) << 200
        << q("{'code':200,'data':[{'代码':'180101','最新价':null},{'代码':'1801'},{'名称':'无代码'}]}")
        << none << "" << 3 << 3;
}

void TestFundLists::reits()
{
    QFETCH(int, reply);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, stage);
    QFETCH(QString, text);
    QFETCH(int, records);
    QFETCH(int, received);
    const QString path = QStringLiteral("/fund_net_value/reits_realtime_em");
    if (reply == int(Reply::WrongTypes))
        service_->set_wrong_types(path);
    else if (reply == int(Reply::Given))
        service_->set_reply(path, status, body);

    QObject context;
    ServiceOutcome<services::ReitsQuotes> outcome;
    services::fetch_reits_realtime(&context, outcome.done(), outcome.failed());
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.answers, 1);
    if (stage != int(services::Stage::None)) {
        QVERIFY(outcome.failure);
        QCOMPARE(int(outcome.failure->stage), stage);
        QCOMPARE(outcome.failure->text, text);
        return;
    }
    QVERIFY(outcome.records);
    // Compared exactly, so unlike records this column has no negative wildcard.
    QCOMPARE(outcome.records->received, qsizetype(received));
    if (records >= 0)
        QCOMPARE(outcome.records->records.size(), qsizetype(records));
    else
        QCOMPARE(outcome.records->records.size(), outcome.records->received);
    if (received == 3) { // a null figure is kept as null, a missing one as absent; every quote kept
        const services::ListRecord &quote = outcome.records->records.first();
        QVERIFY(quote.value("最新价").kind == services::ListValue::Kind::Null);
        QVERIFY(quote.value("昨收").kind == services::ListValue::Kind::Absent);
        QCOMPARE(outcome.records->records.at(1).value("代码").text, QStringLiteral("1801"));
        QVERIFY(outcome.records->records.at(2).value("代码").kind == services::ListValue::Kind::Absent);
    }
    if (received == 5) {
        QCOMPARE(outcome.records->left_out, qsizetype(3));
        QCOMPARE(outcome.records->records.at(0).value("代码").text, QStringLiteral("180101"));
        QCOMPARE(outcome.records->records.at(1).value("代码").text, QStringLiteral("180102"));
    } else {
        QCOMPARE(outcome.records->left_out, qsizetype(0));
    }
}

// Both replies are held back by a delay, so the context is destroyed at the end of the inner block
// while they are pending, and neither handler may run after that. The outcomes are declared
// outside the block because they are read once it has ended.
void TestFundLists::dropped_with_its_context()
{
    service_->set_delay(QStringLiteral("/fund_rank/open_fund_rank_pagination"), 200);
    service_->set_delay(QStringLiteral("/fund_net_value/reits_realtime_em"), 200);
    ServiceOutcome<services::FundListPage> list;
    ServiceOutcome<services::ReitsQuotes> quotes;
    {
        QObject context;
        services::fetch_open_fund_rank({}, texts(), &context, list.done(), list.failed());
        services::fetch_reits_realtime(&context, quotes.done(), quotes.failed());
    }
    QVERIFY(list.answered_nothing());
    QCOMPARE(quotes.answers, 0);
}

// A value keeps its text once: what a row keeps of it (stored(), the record's map()) is the value
// as the service sent it, of its own type, as the other records read a JSON value.
void TestFundLists::value_as_a_row_keeps_it_data()
{
    // The raw JSON text, so a string includes its own quotes. The expected text is empty for both
    // "" and null, so that column alone does not tell them apart.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("text");
    QTest::newRow("text") << QByteArray(R"("青岚混合")") << QStringLiteral("青岚混合");
    QTest::newRow("empty text") << QByteArray(R"("")") << QString();
    QTest::newRow("integer") << QByteArray("42") << QStringLiteral("42");
    QTest::newRow("negative integer") << QByteArray("-7") << QStringLiteral("-7");
    // This is 2^64 - 1, above the signed 64-bit maximum of 9223372036854775807, so reading it as
    // signed would change the digits.
    QTest::newRow("beyond a signed integer")
        << QByteArray("18446744073709551615") << QStringLiteral("18446744073709551615");
    QTest::newRow("decimal") << QByteArray("2.0") << QStringLiteral("2.0");
    // The text is capitalised, unlike the JSON literal; lists and objects have no text of their
    // own and show "--".
    QTest::newRow("true") << QByteArray("true") << QStringLiteral("True");
    QTest::newRow("list") << QByteArray("[1,\"a\"]") << QStringLiteral("--");
    QTest::newRow("object") << QByteArray(R"({"a":1})") << QStringLiteral("--");
    QTest::newRow("null") << QByteArray("null") << QString();
}

void TestFundLists::value_as_a_row_keeps_it()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, text);
    const services::ListValue value = services::ListValue::from_json(json);
    // The expected value comes from the conversion the other records use, so the two cannot drift
    // apart unnoticed. parse() throws on malformed input, so each row must hold valid JSON.
    const QVariant expected = record_value_from_json(nlohmann::ordered_json::parse(json.toStdString()));
    QCOMPARE(value.stored(), expected);
    // QVariant can call values of different numeric types equal, such as the integer 2 and the
    // double 2.0, so the type needs its own comparison.
    QCOMPARE(value.stored().metaType(), expected.metaType());
    QCOMPARE(value.text, text);
    services::ListRecord record;
    // A field's key is held as bytes, while map() must return it as a QString key with the stored
    // value.
    record.fields.append({QByteArrayLiteral("fund_abbr"), value});
    QCOMPARE(record.map(), QVariantMap({{QStringLiteral("fund_abbr"), expected}}));
}

// Supplies main(). The .moc include after it is needed because the Q_OBJECT class is defined in
// this source and not in a header.
QTEST_MAIN(TestFundLists)
#include "tst_fund_lists.moc"
