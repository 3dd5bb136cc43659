// The market feeds against the stand-in service: each feed's reply cases (the stand-in's own
// reply, server error, not JSON, code as text, missing and empty data, data of another shape,
// wrong row types, a context gone first) and the records read from hand-made rows.
#include "client_idle.h"
#include "local_service_fixture.h"
#include "service_outcome.h"
#include "temp_home.h"

#include "services/market.h"

#include <QByteArrayList>
#include <QNetworkReply>
#include <QObject>
#include <QTest>

#include <functional>

namespace {

using services::Stage;

// What a feed answered, whatever its records: how many, or the failure's stage.
struct Answer
{
    // Stays false when the wait ends with no reply and in a run whose context was dropped, so a
    // test checks it before it reads the other fields.
    bool answered = false;
    bool ok = false;
    int count = 0;
    Stage stage = Stage::None;
    // Filled only for a failure; a call that gave records leaves it empty and its stage at None.
    QString text;
};

// Answers of calls whose context went first (there must be none).
int late_answers = 0;

// Makes one call and reduces its outcome to an Answer, so feeds with different record types fit
// one table. T is the list type a feed hands over; it needs a size(), which becomes the count.
template <class T>
Answer
run(const std::function<QNetworkReply *(QObject *, services::Handler<T>, services::FailureHandler)> &call,
    bool drop_context = false)
{
    Answer answer;
    if (drop_context) {
        // The context lives only in this block. Its handlers capture nothing and touch only the
        // namespace-level counter, so even a wrongly delivered reply would find valid memory and
        // be counted.
        auto context = std::make_unique<QObject>();
        call(
            context.get(), [](const T &) { ++late_answers; },
            [](const services::Failure &) { ++late_answers; });
        return answer; // the context goes here, before any reply
    }
    ServiceOutcome<T> outcome;
    // Declared after the outcome and so destroyed before it: the call's context ends while the
    // outcome that the handlers fill still exists.
    QObject context;
    call(&context, outcome.done(), outcome.failed());
    answer.answered = outcome.wait();
    // Records and failure are both optional. If neither was set, ok stays false and the stage
    // None, which matches no failure row of the tables.
    if (outcome.records) {
        answer.ok = true;
        answer.count = int(outcome.records->size());
    } else if (outcome.failure) {
        answer.stage = outcome.failure->stage;
        answer.text = outcome.failure->text;
    }
    return answer;
}

// One line of the feed table: where the request goes, which form its data takes, and how to send
// it without knowing the record type.
struct Feed
{
    // Names the test rows and also decides an expectation: reply_cases_data looks for "trade
    // dates", "minutes" and "day trend" by this text. Renaming one of them there would turn its
    // expected count from fewer rows into equally many.
    const char *name;
    QString path;
    // List means that data is an array of rows, Members that it is an object. The table of reply
    // cases uses this to build a body of the opposite form.
    enum Shape { List, Members } shape;
    bool fund_flow; // no status test; missing data is an empty list
    // The argument is drop_context of run(): true destroys the context at once and returns an
    // Answer that was not answered.
    std::function<Answer(bool)> send;
};

// Wraps a feed function that takes nothing but context and handlers. T is deduced from the
// function's own type, so the table needs no record type, and the pointer is captured by value
// because the returned function outlives this call.
template <class T>
std::function<Answer(bool)> sender(QNetworkReply *(*call)(QObject *, services::Handler<T>,
                                                          services::FailureHandler))
{
    return [call](bool drop) { return run<T>(call, drop); };
}

// The order is part of the contract. Test rows carry an index into this list, and
// boards_without_a_readable_row_data writes 6, 7, 8 and 9 as plain numbers for the two industry
// boards and the two fund flows. Add new feeds at the end or adjust those numbers.
const QList<Feed> &feeds()
{
    using services::BoardRow;
    using services::IndexQuote;
    using services::IntradayRow;
    // Built once on first use, so the references that the tests take from feeds() stay valid until
    // the program ends.
    static const QList<Feed> list{
        {"zh spot", QStringLiteral("/stock_index/stock_zh_index_spot_sina"), Feed::List, false,
         sender(services::fetch_zh_index_spot)},
        {"zh sina", QStringLiteral("/stock_index/a_stock_index_from_sina"), Feed::List, false,
         sender(services::fetch_zh_index_sina)},
        {"hk spot", QStringLiteral("/stock_index/stock_hk_index_spot_sina"), Feed::List, false,
         sender(services::fetch_hk_index_spot)},
        {"hk em", QStringLiteral("/stock_index/hk_stock_index_from_em"), Feed::Members, false,
         sender(services::fetch_hk_index_em)},
        {"usa spot", QStringLiteral("/stock_index/index_global_spot_em"), Feed::List, false,
         sender(services::fetch_usa_index_spot)},
        {"usa em", QStringLiteral("/stock_index/usa_stock_index_from_em"), Feed::Members, false,
         sender(services::fetch_usa_index_em)},
        {"industry summary", QStringLiteral("/stock_index/stock_board_industry_summary_ths"), Feed::List,
         false, sender(services::fetch_industry_board_summary)},
        {"industry names", QStringLiteral("/stock_index/stock_board_industry_name_em"), Feed::List, false,
         sender(services::fetch_industry_board_names)},
        {"industry flow", QStringLiteral("/stock_index/stock_fund_flow_industry"), Feed::List, true,
         sender(services::fetch_industry_fund_flow)},
        {"concept flow", QStringLiteral("/stock_index/stock_fund_flow_concept"), Feed::List, true,
         sender(services::fetch_concept_fund_flow)},
        {"news cx", QStringLiteral("/index/stock_news_main_cx"), Feed::List, false,
         sender(services::fetch_news_main_cx)},
        {"news em", QStringLiteral("/index/stock_news_em"), Feed::List, false,
         sender(services::fetch_news_em)},
        {"trade dates", QStringLiteral("/fund/trade_date"), Feed::List, false,
         sender(services::fetch_trade_dates)},
        {"minutes", QStringLiteral("/index/index_zh_a_hist_min_em"), Feed::List, false,
         [](bool drop) {
             // This feed takes four arguments before the context, which sender() cannot pass, so
             // an inner function fixes them. T must be written out here, since it cannot be
             // deduced from a lambda.
             return run<QList<IntradayRow>>(
                 [](QObject *context, services::Handler<QList<IntradayRow>> done,
                    services::FailureHandler failed) {
                     return services::fetch_index_minutes(
                         QStringLiteral("000001"), QStringLiteral("1"), QStringLiteral("2026-05-26 09:30:00"),
                         QStringLiteral("2026-05-26 15:30:00"), context, done, failed);
                 },
                 drop);
         }},
        {"day trend", QStringLiteral("/index/get_day_shang_zheng_trend"), Feed::List, false,
         [](bool drop) {
             // Same wrapping as for the minutes, with one fixed date.
             return run<QList<IntradayRow>>(
                 [](QObject *context, services::Handler<QList<IntradayRow>> done,
                    services::FailureHandler failed) {
                     return services::fetch_shanghai_day_trend(QStringLiteral("2026-05-26"), context, done,
                                                               failed);
                 },
                 drop);
         }},
    };
    return list;
}

} // namespace

// Qt Test pairs each slot with the slot of the same name ending in _data and runs it once per row.
// All slots share one service, so each of them clears it before setting up its own replies.
class TestMarket : public QObject
{
    Q_OBJECT

private slots:
    void reply_cases_data();
    void reply_cases();
    void dropped_with_its_context();
    void quotes_data();
    void quotes();
    void board_rows();
    void boards_without_a_readable_row_data();
    void boards_without_a_readable_row();
    void news_links();
    void trade_dates();
    void intraday_rows();

private:
    // Members are constructed in this order and destroyed in reverse, so the home exists before
    // the service starts and until after it is gone. Keep it first.
    TempHome home_;
    LocalServiceFixture service_;
};

// Crosses every feed with eight cases. The row carries the feed's index rather than the feed, as a
// column needs a type that QVariant can hold.
void TestMarket::reply_cases_data()
{
    QTest::addColumn<int>("feed");
    QTest::addColumn<int>("status"); // 0: the stand-in's own reply
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("wrong_types");
    QTest::addColumn<int>("stage"); // -1: records
    // With records: -1 any number above 0, -3 as many as the stand-in's own reply holds, -4 fewer.
    QTest::addColumn<int>("count");

    const int records = -1;
    for (int i = 0; i < feeds().size(); ++i) {
        const Feed &feed = feeds().at(i);
        // Returns a pointer because a plain lambda would return the row by value, and QTestData
        // cannot be copied. The name is formatted into the row, for example "hk em: not JSON".
        auto row = [&](const char *name) { return &QTest::addRow("%s: %s", feed.name, name); };
        const QByteArray other_shape =
            feed.shape == Feed::List ? R"({"code":200,"data":{"a":1}})" : R"({"code":200,"data":[1]})";
        *row("stand-in reply") << i << 0 << QByteArray() << false << records << -1;
        // A row of a dated feed whose date or main value cannot be read is left out; no other row
        // is lost over a value of the wrong type.
        const bool dated = QByteArrayList{"trade dates", "minutes", "day trend"}.contains(feed.name);
        *row("wrong row types") << i << 0 << QByteArray() << true << records << (dated ? -4 : -3);
        *row("server error") << i << 500 << QByteArray(R"({"error":"boom"})") << false << int(Stage::Network)
                             << 0;
        *row("not JSON") << i << 200 << QByteArray("<html>") << false << int(Stage::Body) << 0;
        *row("code as text") << i << 200 << QByteArray(R"({"code":"200","data":[]})") << false
                             << int(Stage::Envelope) << 0;
        *row("data of another shape") << i << 200 << other_shape << false << int(Stage::Records) << 0;
        // The same two bodies have opposite results: {"code":200} gives "industry flow" a success
        // with 0 records, but makes "zh spot" fail at Payload.
        if (feed.fund_flow) {
            *row("no data") << i << 200 << QByteArray(R"({"code":200})") << false << records << 0;
            *row("empty list") << i << 200 << QByteArray(R"({"code":200,"data":[]})") << false << records
                               << 0;
        } else {
            *row("no data") << i << 200 << QByteArray(R"({"code":200})") << false << int(Stage::Payload) << 0;
            *row("empty list") << i << 200 << QByteArray(R"({"code":200,"data":[]})") << false
                               << int(Stage::Payload) << 0;
        }
    }
}

// Sets the row's fault, sends once and compares the outcome. Rows counted as -3 or -4 send a
// second time without the fault, so that the expected number comes from the service and not from
// the test.
void TestMarket::reply_cases()
{
    QFETCH(int, feed);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, wrong_types);
    QFETCH(int, stage);
    QFETCH(int, count);
    QVERIFY(service_.isValid());
    const Feed &under_test = feeds().at(feed);
    // Removes the reply set by the row before, which would otherwise still be served if this row
    // uses the same path.
    service_->clear();
    // Wrong types go first because those rows also carry status 0. With neither set, nothing is
    // installed and the service gives its own reply.
    if (wrong_types)
        service_->set_wrong_types(under_test.path);
    else if (status != 0)
        service_->set_reply(under_test.path, status, body);

    const Answer answer = under_test.send(false);
    QVERIFY(answer.answered);
    QCOMPARE(answer.ok, stage < 0);
    if (answer.ok) {
        if (count == -1) {
            QVERIFY(answer.count > 0);
        } else if (count == -3 || count == -4) {
            // Values of the wrong types cost only themselves.
            service_->clear();
            // The sound count must be above 0, or two empty lists would pass as equal and prove
            // nothing about lost rows.
            const Answer sound = under_test.send(false);
            QVERIFY(sound.ok);
            QVERIFY(sound.count > 0);
            if (count == -3)
                QCOMPARE(answer.count, sound.count);
            else
                QVERIFY(answer.count < sound.count);
        } else
            QCOMPARE(answer.count, count);
    } else {
        QCOMPARE(int(answer.stage), stage);
        // For Records and Payload failures the text is left unchecked here;
        // boards_without_a_readable_row compares the Payload text of the industry boards.
        if (answer.stage != Stage::Records && answer.stage != Stage::Payload)
            QVERIFY(!answer.text.isEmpty());
    }
    // Shows that the feed asked the path in the table. With another path the fault would not have
    // applied, and a case that expects records could pass by accident.
    QCOMPARE(service_->last_request(under_test.path).path, under_test.path);
}

void TestMarket::dropped_with_its_context()
{
    service_->clear();
    // The counter is shared by the whole program, so it starts from zero here.
    late_answers = 0;
    for (const Feed &feed : feeds()) {
        // Holds the replies back so that the requests are still open when their contexts go.
        service_->set_delay(feed.path, 100);
        // The returned Answer is ignored: with a dropped context it is empty by construction. Only
        // the counter can show a late call.
        feed.send(true);
    }
    // Every reply has ended (were one only silenced, it would be awaited until its answer).
    QTRY_VERIFY_WITH_TIMEOUT(client_idle(), 10000);
    // Checked only after the client is idle; before that, zero would merely mean that no reply had
    // come yet.
    QCOMPARE(late_answers, 0);
}

// Each body yields exactly one quote, whatever else it holds. An invalid QVariant stands for a
// figure that must be absent, which is different from 0.
void TestMarket::quotes_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("members");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("price");   // invalid: absent
    QTest::addColumn<QVariant>("percent"); // invalid: absent

    QTest::newRow("route 1 numbers")
        << QByteArray(R"({"code":200,"data":[{"名称":"上证指数","最新价":3000.5,"涨跌幅":1}]})") << false
        << QStringLiteral("上证指数") << QVariant(3000.5) << QVariant(1.0);
    // The bare 7 is no row and is skipped. The text "9000.25" reads as a number, while "-" leaves
    // the percentage absent.
    QTest::newRow("route 1 texts and a dash")
        << QByteArray(R"({"code":200,"data":[7,{"名称":"深证成指","最新价":"9000.25","涨跌幅":"-"}]})")
        << false << QStringLiteral("深证成指") << QVariant(9000.25) << QVariant();
    // A name that is no text becomes "--" and the row is kept, with the null price and the
    // percentage that is not there both absent.
    QTest::newRow("route 1 name of another type")
        << QByteArray(R"({"code":200,"data":[{"名称":5,"最新价":null}]})") << false << QStringLiteral("--")
        << QVariant() << QVariant();
    // Here the member's key is the quote's name, and the figures have English keys.
    QTest::newRow("route 2 members")
        << QByteArray(R"({"code":200,"data":{"恒生指数":{"price":"-","change_percent":"0.5"}}})") << true
        << QStringLiteral("恒生指数") << QVariant() << QVariant(0.5);
}

void TestMarket::quotes()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, members);
    QFETCH(QString, name);
    QFETCH(QVariant, price);
    QFETCH(QVariant, percent);
    service_->clear();
    // The path must belong to the feed called below, or the body would be set for a request that
    // is not made.
    const QString path = members ? QStringLiteral("/stock_index/hk_stock_index_from_em")
                                 : QStringLiteral("/stock_index/stock_zh_index_spot_sina");
    service_->set_reply(path, 200, body);
    QObject context;
    ServiceOutcome<QList<services::IndexQuote>> outcome;
    if (members)
        services::fetch_hk_index_em(&context, outcome.done(), outcome.failed());
    else
        services::fetch_zh_index_spot(&context, outcome.done(), outcome.failed());
    QVERIFY(outcome.wait());
    QVERIFY(outcome.records);
    QCOMPARE(outcome.records->size(), 1);
    const services::IndexQuote &quote = outcome.records->first();
    QCOMPARE(quote.name, name);
    // Presence is compared first, so the optional is dereferenced only where a value is both
    // expected and there.
    QCOMPARE(quote.price.has_value(), price.isValid());
    if (price.isValid())
        QCOMPARE(*quote.price, price.toDouble());
    QCOMPARE(quote.percent.has_value(), percent.isValid());
    if (percent.isValid())
        QCOMPARE(*quote.percent, percent.toDouble());
    // No body gives an amount of change, so it must stay absent and not be worked out from the
    // others, such as 3000.5 and 1 percent.
    QVERIFY(!quote.change);
}

// Reads one industry flow row with a number as text, a plain number and a null, next to an element
// that is no row.
void TestMarket::board_rows()
{
    service_->clear();
    service_->set_reply(
        QStringLiteral("/stock_index/stock_fund_flow_industry"), 200,
        R"({"code":200,"data":[{"行业":"银行","流入资金":"12.5","净额":-3,"行业-涨跌幅":null},"x"]})");
    QObject context;
    ServiceOutcome<QList<services::BoardRow>> outcome;
    services::fetch_industry_fund_flow(&context, outcome.done(), outcome.failed());
    QVERIFY(outcome.wait());
    QVERIFY(outcome.records);
    QCOMPARE(outcome.records->size(), 1);
    const services::BoardRow &row = outcome.records->first();
    QCOMPARE(row.name, QStringLiteral("银行"));
    // The fallback 0 differs from the expected figure, so an absent value fails here as well.
    QCOMPARE(row.value.value_or(0), 12.5);
    QCOMPARE(row.change.value_or(0), -3.0);
    // The net amount -3 fills two fields: the change and the key for sorting.
    QCOMPARE(row.sort_key.value_or(0), -3.0);
    QVERIFY(!row.percent);
    // The feed takes no symbol from its caller, so this checks the fixed one that it adds to the
    // query itself.
    QCOMPARE(service_->last_request(QStringLiteral("/stock_index/stock_fund_flow_industry"))
                 .query.queryItemValue(QStringLiteral("symbol")),
             QStringLiteral("即时"));
}

// Gives both industry boards rows with unreadable changes. One readable change is enough to keep
// the whole list: with {} for the first board and "1.5" for the second, the count is 2, not 1.
void TestMarket::boards_without_a_readable_row_data()
{
    QTest::addColumn<int>("feed");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("stage"); // -1: records
    QTest::addColumn<int>("count");

    const int records = -1;
    const int payload = int(Stage::Payload);
    for (int feed : {6, 7}) {
        // The two boards name their rows under different keys. The bodies are written with NAME,
        // and the right key is put in afterwards.
        const QByteArray name = feed == 6 ? "板块" : "板块名称";
        auto row = [&](const char *what) { return &QTest::addRow("%s: %s", feeds().at(feed).name, what); };
        auto body = [&](const QByteArray &rows) {
            QByteArray text = R"({"code":200,"data":[)" + rows + "]}";
            // Replaces every NAME in the body, so the word must not occur in a test value.
            return text.replace("NAME", name);
        };
        *row("changes of the wrong kind")
            << feed << body(R"({"NAME":"甲","涨跌幅":{"v":1}},{"NAME":"乙","涨跌幅":[2]})") << payload << 0;
        *row("changes as words") << feed << body(R"({"NAME":"甲","涨跌幅":"涨"},{"NAME":"乙","涨跌幅":""})")
                                 << payload << 0;
        *row("no changes") << feed << body(R"({"NAME":"甲"},{"NAME":"乙","涨跌幅":null})") << payload << 0;
        *row("rows that are no records") << feed << body(R"(1,"x",[2])") << payload << 0;
        *row("one readable change") << feed
                                    << body(R"({"NAME":"甲","涨跌幅":{}},{"NAME":"乙","涨跌幅":"1.5"})")
                                    << records << 2;
    }
    // The fund flows answer such rows as they are: the pages rank only readable figures.
    QTest::newRow("industry flow: net amounts of the wrong kind")
        << 8 << QByteArray(R"({"code":200,"data":[{"行业":"甲","净额":{}},{"行业":"乙","净额":"涨"}]})")
        << records << 2;
    // Elements that are no objects are dropped, and the empty list that remains is still a success
    // for a fund flow. The same kind of body makes an industry board fail.
    QTest::newRow("concept flow: rows that are no records")
        << 9 << QByteArray(R"({"code":200,"data":[1,"x"]})") << records << 0;
}

// An industry board none of whose rows has a readable change is a board without rows: it fails at
// the payload with the text of an empty one.
void TestMarket::boards_without_a_readable_row()
{
    QFETCH(int, feed);
    QFETCH(QByteArray, body);
    QFETCH(int, stage);
    QFETCH(int, count);
    const Feed &under_test = feeds().at(feed);
    service_->clear();
    service_->set_reply(under_test.path, 200, body);
    const Answer answer = under_test.send(false);
    QVERIFY(answer.answered);
    QCOMPARE(answer.ok, stage < 0);
    if (answer.ok) {
        QCOMPARE(answer.count, count);
    } else {
        QCOMPARE(int(answer.stage), stage);
        // The exact text is compared, so a board with unreadable rows cannot be told from an empty
        // one by its message.
        QCOMPARE(answer.text, QStringLiteral("数据为空"));
    }
}

// Covers the three states of a link: a readable one, one of the wrong type and none at all.
void TestMarket::news_links()
{
    service_->clear();
    service_->set_reply(QStringLiteral("/index/stock_news_em"), 200,
                        R"({"code":200,"data":[{"新闻标题":"甲","新闻链接":"https://example.com/a"},)"
                        R"({"新闻标题":"乙","url":7},"丙"]})");
    QObject context;
    ServiceOutcome<QList<services::NewsItem>> outcome;
    services::fetch_news_em(&context, outcome.done(), outcome.failed());
    QVERIFY(outcome.wait());
    QVERIFY(outcome.records);
    // Unlike the quotes and boards, the news keeps an element that is no object: the bare text
    // counts as the third item.
    QCOMPARE(outcome.records->size(), 3);
    QCOMPARE(outcome.records->at(0).text, QStringLiteral("甲"));
    QCOMPARE(outcome.records->at(0).link.value_or(QString()), QStringLiteral("https://example.com/a"));
    // The key is there but holds the number 7, so the link is present and empty. The third item,
    // which has no key, has no link at all.
    QCOMPARE(outcome.records->at(1).link, std::optional<QString>(QString()));
    QCOMPARE(outcome.records->at(2).text, QString());
    QVERIFY(!outcome.records->at(2).link);
}

// Five rows go in and two come out, in the order of the reply.
void TestMarket::trade_dates()
{
    service_->clear();
    service_->set_reply(
        QStringLiteral("/fund/trade_date"), 200,
        R"({"code":200,"data":[{"trade_date":"2026-05-25"},{"trade_date":"2026-05-26T10:15:00.5"},)"
        R"({"trade_date":"2026-02-30"},{"trade_date":20260527},{}]})");
    QObject context;
    ServiceOutcome<QList<QDateTime>> outcome;
    services::fetch_trade_dates(&context, outcome.done(), outcome.failed());
    QVERIFY(outcome.wait());
    QVERIFY(outcome.records);
    // A date alone reads as midnight, and the fraction .5 becomes 500 milliseconds. The 30th of
    // February, a date given as a number and a row without a date are left out.
    QCOMPARE(*outcome.records, QList<QDateTime>({QDateTime(QDate(2026, 5, 25), QTime(0, 0)),
                                                 QDateTime(QDate(2026, 5, 26), QTime(10, 15, 0, 500))}));
}

// Four elements go in. The bare 3 and the row whose time is "bad" are dropped, which leaves two
// rows.
void TestMarket::intraday_rows()
{
    service_->clear();
    service_->set_reply(
        QStringLiteral("/index/get_day_shang_zheng_trend"), 200,
        R"({"code":200,"data":[3,{"price_date":"2026-05-26","price_time":"09:31:00","price":"10.5"},)"
        R"({"price_date":"2026-05-26","price_time":"bad","price":1,"volume":1},)"
        R"({"price_date":"2026-05-26","price_time":"09:32:00","price":null,"volume":"7"}]})");
    QObject context;
    ServiceOutcome<QList<services::IntradayRow>> outcome;
    services::fetch_shanghai_day_trend(QStringLiteral("2026-05-26"), &context, outcome.done(),
                                       outcome.failed());
    QVERIFY(outcome.wait());
    QVERIFY(outcome.records);
    QCOMPARE(outcome.records->size(), 2);
    const services::IntradayRow &first = outcome.records->at(0);
    // The index is the element's place in the reply, counted before anything is dropped. The kept
    // rows therefore have 1 and 3, not 0 and 1.
    QCOMPARE(first.index, 1);
    QCOMPARE(first.time, QTime(9, 31));
    QCOMPARE(first.price.value_or(0), 10.5);
    // The fallback -1 tells a volume that was set to 0 from one that is absent.
    QCOMPARE(first.volume.value_or(-1), 0.0); // a missing volume reads 0
    const services::IntradayRow &second = outcome.records->at(1);
    QCOMPARE(second.index, 3);
    // A null price does not cost the row: its time can be read and its volume "7" is kept.
    QVERIFY(!second.price);
    QCOMPARE(second.volume.value_or(0), 7.0);
    QCOMPARE(service_->last_request(QStringLiteral("/index/get_day_shang_zheng_trend"))
                 .query.queryItemValue(QStringLiteral("date")),
             QStringLiteral("2026-05-26"));
}

// Supplies main() with a Qt application object. The class is defined in a .cpp file, so its moc
// output has to be included after it.
QTEST_MAIN(TestMarket)
#include "tst_market.moc"
