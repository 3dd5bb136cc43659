#include "local_service_fixture.h"
#include "sample_data.h"
#include "service_outcome.h"
#include "test_database.h"

#include "client_idle.h"
#include "services/fund_history.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QRegularExpression>
#include <QTest>

namespace {

// Unit and cumulative histories of open funds share this path; the `indicator` query value tells
// them apart. The same constants set up a reply and look up the last request, so a path changed
// here changes both sides of a test.
const QString open_path = QStringLiteral("/fund/open_fund_history_net_value");
const QString exchange_path = QStringLiteral("/fund/exchange_fund_history_net_value");
const QString money_path = QStringLiteral("/fund/money_fund_history_earnings");
const QString index_path = QStringLiteral("/index/stock_zh_index_daily");
const QString open_code = QStringLiteral("000001");
const QString exchange_code = QStringLiteral("000050");
// The log line of a download that left out days it could not read.
const QRegularExpression
    LEFT_OUT_LINE(QStringLiteral("^净值历史中有 \\d+ 天的日期或净值无法读取, 已略过, 其余已保存\\.$"));

// Wraps raw JSON text as the payload of a successful envelope: rows("[]") gives
// {"code":200,"data":[]}. The text is not checked or quoted, so callers also pass "null" or an
// object to get a payload that is no list.
QByteArray rows(const char *list)
{
    // Starting from a QByteArray makes each + append bytes; with a bare literal first it would be
    // arithmetic on pointers.
    return QByteArray(R"({"code":200,"data":)") + list + '}';
}

// Finds the table by using the enumerator's value as an index, so the entries must stand in the
// order of HistoryKind's values, starting at 0. A kind added or moved there needs the same change
// here.
const QString &table_of(services::HistoryKind kind)
{
    static const QString tables[] = {QStringLiteral("open_fund_history_net_value"),
                                     QStringLiteral("open_fund_history_cumulative_net_value"),
                                     QStringLiteral("exchange_fund_history_net_value")};
    return tables[int(kind)];
}

// Puts `extra` behind the table name as it stands, so a filter has to bring its own WHERE. With
// the default empty text it counts the whole table.
int stored_count(const QString &table, const QString &extra = QString())
{
    return TestDatabase::scalar(QStringLiteral("SELECT COUNT(*) FROM %1 %2").arg(table, extra)).toInt();
}

} // namespace

// Qt Test runs a slot once for each row its `_data` partner defines, with init() before and
// cleanup() after each of these runs. The columns fetched in a slot must match the names and types
// declared in its partner.
class TestFundHistory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void history_download_data();
    void history_download();
    void optional_figures_data();
    void optional_figures();
    void history_write_fails();
    void unit_history_read_only();
    void request_content_type_data();
    void request_content_type();
    void money_fund_earnings_data();
    void money_fund_earnings();
    void index_daily_data();
    void index_daily();
    void dropped_with_its_context_data();
    void dropped_with_its_context();

private:
    // Answers `path` with `status` and `body`; the stand-in's own reply for status 0 (with values of
    // the wrong type when `wrong_types`).
    void set_reply(const QString &path, int status, const QByteArray &body, bool wrong_types = false);

    // Declared before the service, so that if the object is destroyed with both still set, the
    // service goes first, the same order cleanup() keeps.
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<LocalServiceFixture> service_;
};

// Gives each data row an empty starting point: a reply, fault or trigger set in one row cannot
// reach the next. Qt Test does not run the test function when a check fails here.
void TestFundHistory::init()
{
    db_ = std::make_unique<TestDatabase>();
    QVERIFY(db_->isValid());
    service_ = std::make_unique<LocalServiceFixture>(20);
    QVERIFY(service_->isValid());
}

// Takes things down in the reverse order of init(): the service first, then the database.
void TestFundHistory::cleanup()
{
    service_.reset();
    db_.reset();
}

void TestFundHistory::set_reply(const QString &path, int status, const QByteArray &body, bool wrong_types)
{
    if (status != 0)
        (*service_)->set_reply(path, status, body);
    if (wrong_types)
        (*service_)->set_wrong_types(path);
}

void TestFundHistory::history_download_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("status"); // 0: the stand-in's own history
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("wrong_types");
    QTest::addColumn<bool>("error_status"); // texts with their own text for an HTTP error status
    QTest::addColumn<int>("stage");         // services::Stage; None: rows answered
    QTest::addColumn<QString>("text");      // the whole failure text
    QTest::addColumn<int>("stored");        // rows stored; -1: those answered and not left out
    QTest::addColumn<int>("left_out");      // days left out; -1: some
    QTest::addColumn<int>("null_growth");   // stored rows without a daily growth; -1: not checked

    // The enums travel through the table as int and are cast back in history_download().
    const int unit = int(services::HistoryKind::OpenUnit);
    const int cumulative = int(services::HistoryKind::OpenCumulative);
    const int exchange = int(services::HistoryKind::Exchange);
    const int none = int(services::Stage::None);
    const int records = int(services::Stage::Records);
    const QByteArray no_body;

    QTest::newRow("stand-in unit") << unit << 0 << no_body << false << false << none << QString() << -1 << 0
                                   << 1;
    QTest::newRow("stand-in cumulative")
        << cumulative << 0 << no_body << false << false << none << QString() << -1 << 0 << -1;
    QTest::newRow("stand-in exchange-traded")
        << exchange << 0 << no_body << false << false << none << QString() << -1 << 0 << 1;
    QTest::newRow("server error") << unit << 500 << QByteArray("{}") << false << false
                                  << int(services::Stage::Network) << "查询基金净值请求失败." << 0 << 0 << -1;
    // Same reply as the row above; the text differs because `error_status` makes the test fill in
    // that field of HistoryTexts.
    QTest::newRow("server error, own text")
        << unit << 500 << QByteArray("{}") << false << true << int(services::Stage::Network)
        << "查询基金净值失败." << 0 << 0 << -1;
    // A 204 is no transfer error, so it fails at stage Status, while the 500 above fails at stage
    // Network.
    QTest::newRow("status 204") << unit << 204 << QByteArray() << false << false
                                << int(services::Stage::Status) << "查询基金净值失败." << 0 << 0 << -1;
    QTest::newRow("not JSON") << unit << 200 << QByteArray("<html>") << false << false
                              << int(services::Stage::Body) << "解析基金净值数据异常:返回内容不是有效的 JSON"
                              << 0 << 0 << -1;
    // The replacement hits the only "200" in the body and gives {"code":"200","data":[]}: a right
    // value in the wrong JSON type must still be refused.
    QTest::newRow("code as text") << unit << 200 << rows("[]").replace("200", "\"200\"") << false << false
                                  << int(services::Stage::Envelope)
                                  << "查询基金净值失败:返回的 code 类型不正确" << 0 << 0 << -1;
    // The `message` of the reply ends up behind the colon of the failure text.
    QTest::newRow("code 500") << unit << 200 << QByteArray(R"({"code":500,"message":"维护中"})") << false
                              << false << int(services::Stage::Envelope) << "查询基金净值失败:维护中" << 0
                              << 0 << -1;
    QTest::newRow("missing payload") << unit << 200 << QByteArray(R"({"code":200})") << false << false
                                     << int(services::Stage::Payload)
                                     << "解析基金净值数据异常:返回数据缺少字段 data" << 0 << 0 << -1;
    // A null payload counts as present: it fails at stage Records for not being a list, while the
    // missing key above fails at stage Payload.
    QTest::newRow("data null") << unit << 200 << rows("null") << false << false << records
                               << "解析基金净值数据异常:数据不是行的列表" << 0 << 0 << -1;
    // A row that is no object is left out like a day that cannot be read.
    QTest::newRow("row not an object")
        << cumulative << 200 << rows(R"([{"净值日期":"2024-01-02","累计净值":1},2])") << false << false
        << none << QString() << 1 << 1 << -1;
    QTest::newRow("data not a list") << unit << 200 << rows(R"({"净值日期":"2024-01-02"})") << false << false
                                     << records << "解析基金净值数据异常:数据不是行的列表" << 0 << 0 << -1;
    QTest::newRow("wrong row types") << unit << 0 << no_body << true << false << none << QString() << -1 << -1
                                     << -1;
    // No rows is an answer, not a failure: nothing is stored and nothing is left out.
    QTest::newRow("empty list") << exchange << 200 << rows("[]") << false << false << none << QString() << 0
                                << 0 << -1;
    // Growth is optional, so all four days are stored. Null, a missing key and empty text give
    // three NULLs, while the text "0.98" is read as a number.
    QTest::newRow("daily growth null, missing or empty")
        << unit << 200
        << rows(
               R"([{"净值日期":"2024-01-02","单位净值":1.0,"日增长率":null},{"净值日期":"2024-01-03","单位净值":1.01},)"
               R"({"净值日期":"2024-01-04","单位净值":1.02,"日增长率":""},{"净值日期":"2024-01-05","单位净值":1.03,"日增长率":"0.98"}])")
        << false << false << none << QString() << 4 << 0 << 3;
    QTest::newRow("numbers as text")
        << exchange << 200
        << rows(R"([{"净值日期":"2024-01-02","单位净值":"1.0100","累计净值":"2.5","日增长率":"0.5",)"
                R"("申购状态":"开放申购"}])")
        << false << false << none << QString() << 1 << 0 << 0;
    // The net value is required: of two days the one with a null value is left out, giving one
    // stored and one left out. The stored day carries no growth, hence one NULL.
    QTest::newRow("row without its value")
        << unit << 200
        << rows(R"([{"净值日期":"2024-01-02","单位净值":1.0},{"净值日期":"2024-01-03","单位净值":null}])")
        << false << false << none << QString() << 1 << 1 << 1;
    QTest::newRow("row with an impossible date")
        << cumulative << 200
        << rows(R"([{"净值日期":"2024-13-02","累计净值":1.0},{"净值日期":"2024-01-03","累计净值":1.1}])")
        << false << false << none << QString() << 1 << 1 << -1;
    // Text that is no number spoils only the growth: the day is stored with NULL and does not
    // count as left out.
    QTest::newRow("daily growth not a number")
        << unit << 200 << rows(R"([{"净值日期":"2024-01-02","单位净值":1.0,"日增长率":"n/a"}])") << false
        << false << none << QString() << 1 << 0 << 1;
    QTest::newRow("cumulative row needs no unit value")
        << cumulative << 200 << rows(R"([{"净值日期":"2024-01-02","累计净值":1.5}])") << false << false
        << none << QString() << 1 << 0 << -1;
    // An exchange-traded day needs both the unit and the cumulative value. With only the unit
    // value the single day is left out, which is still an answer with zero rows and not a failure.
    QTest::newRow("exchange-traded row without cumulative value")
        << exchange << 200 << rows(R"([{"净值日期":"2024-01-02","单位净值":1.5}])") << false << false << none
        << QString() << 0 << 1 << -1;
    // Of four days three are left out, for an object as value, a list as date and the text "abc"
    // as value. Only 2024-01-05 is stored, without a growth.
    QTest::newRow("value of the wrong kind and a day that is no day")
        << unit << 200
        << rows(
               R"([{"净值日期":"2024-01-02","单位净值":{"value":1}},{"净值日期":["2024-01-03"],"单位净值":1.1},)"
               R"({"净值日期":"2024-01-04","单位净值":"abc"},{"净值日期":"2024-01-05","单位净值":1.2}])")
        << false << false << none << QString() << 1 << 3 << 1;
}

// Runs one download and follows it through in order: the query sent, then either the failure with
// an empty table, or the answer against the stored rows. The request is checked before the outcome
// splits, so failing rows prove the query as well.
void TestFundHistory::history_download()
{
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, wrong_types);
    QFETCH(bool, error_status);
    QFETCH(int, stage);
    QFETCH(QString, text);
    QFETCH(int, stored);
    QFETCH(int, left_out);
    QFETCH(int, null_growth);
    // The expectation has to be in place before the download starts, since the warning is logged
    // while it runs. Qt Test fails the row if the announced message never comes, so this also
    // checks that left-out days are reported in the log.
    if (left_out > 0)
        QTest::ignoreMessage(QtWarningMsg, qPrintable(services::left_out_days_text(left_out)));
    else if (left_out < 0)
        QTest::ignoreMessage(QtWarningMsg, LEFT_OUT_LINE);
    const auto history_kind = services::HistoryKind(kind);
    const bool exchange = history_kind == services::HistoryKind::Exchange;
    const QString path = exchange ? exchange_path : open_path;
    set_reply(path, status, body, wrong_types);

    services::HistoryTexts texts = services::HistoryTexts::net_value();
    if (error_status)
        texts.error_status = QStringLiteral("查询基金净值失败.");
    // The callbacks are tied to this object's life, so it has to stay alive until the wait below
    // has ended.
    QObject context;
    ServiceOutcome<services::StoredHistory> outcome;
    services::download_fund_history(history_kind, exchange ? exchange_code : open_code, &context,
                                    outcome.done(), outcome.failed(), texts, QStringLiteral("20041231"),
                                    QStringLiteral("20260526"));
    QVERIFY(outcome.wait());
    // Success and failure are counted together, so a download that reports both, or one of them
    // twice, fails here.
    QCOMPARE(outcome.answers, 1);

    // Exchange-traded funds are asked by date range, open funds by indicator, which is the one
    // thing that separates a unit from a cumulative request on the shared path.
    const ServiceRequest request = (*service_)->last_request(path);
    if (exchange) {
        QCOMPARE(request.query_value(QStringLiteral("start_date")), QStringLiteral("20041231"));
        QCOMPARE(request.query_value(QStringLiteral("end_date")), QStringLiteral("20260526"));
    } else {
        QCOMPARE(request.query_value(QStringLiteral("indicator")),
                 history_kind == services::HistoryKind::OpenUnit ? QStringLiteral("单位净值走势")
                                                                 : QStringLiteral("累计净值走势"));
    }

    const QString table = table_of(history_kind);
    // A failure must name its stage and its full text, and must leave no rows behind.
    if (stage != int(services::Stage::None)) {
        QVERIFY(outcome.failure);
        QCOMPARE(int(outcome.failure->stage), stage);
        QCOMPARE(outcome.failure->text, text);
        QCOMPARE(stored_count(table), 0);
        return;
    }
    QVERIFY(outcome.records);
    const services::StoredHistory &history = *outcome.records;
    if (left_out >= 0)
        QCOMPARE(history.left_out, left_out);
    else
        QVERIFY(history.left_out > 0);
    QVERIFY(!history.write_failed);
    QVERIFY(history.stored());
    if (stored < 0) {
        // Every readable day is stored, those left out aside.
        QVERIFY(history.days.size() > 1);
        // `days` lists the left-out days too, so they are subtracted before comparing with the
        // table.
        QCOMPARE(stored_count(table), int(history.days.size()) - history.left_out);
        QVERIFY(stored_count(table) > 0);
        // A value that could not be read must not slip into the table as 0.
        QCOMPARE(stored_count(table, QStringLiteral("WHERE net_value = 0")), 0);
        // With wrong types the first day may itself have an unreadable date, so this is checked
        // for proper replies only.
        if (!wrong_types)
            QVERIFY(history.days.first().date.is_day());
    } else {
        QCOMPARE(stored_count(table), stored);
    }
    if (null_growth >= 0)
        QCOMPARE(stored_count(table, QStringLiteral("WHERE daily_growth_rate IS NULL")), null_growth);
    if (wrong_types) {
        // A figure of the wrong kind (an object) shows "--", never its JSON; so do the figures the
        // rows lack.
        QVERIFY(!history.days.isEmpty());
        // Counts the figures that arrived as objects. Without the check after the loop, a reply
        // holding none of them would pass with nothing tested.
        int objects = 0;
        for (const services::HistoryDay &day : history.days) {
            for (const services::HistoryFigure *figure :
                 {&day.date, &day.unit, &day.cumulative, &day.daily_growth, &day.purchase_state,
                  &day.redemption_state}) {
                QVERIFY2(!figure->shown().contains(QLatin1Char('{')), qPrintable(figure->shown()));
                if (figure->kind == services::HistoryFigure::Kind::Other) {
                    ++objects;
                    QCOMPARE(figure->shown(), QStringLiteral("--"));
                    QVERIFY(!figure->number);
                }
            }
        }
        QVERIFY(objects > 0);
    }
    // Picked by the row's tag, so renaming that row would silently switch these checks off. The
    // figure shows the text as sent, "1.0100" with its zeros, while its number is 1.01; the
    // redemption status the row lacks shows "--".
    if (QByteArray(QTest::currentDataTag()) == "numbers as text") {
        const services::HistoryDay &day = history.days.first();
        QCOMPARE(day.unit.shown(), QStringLiteral("1.0100"));
        QCOMPARE(day.unit.number, 1.01);
        QCOMPARE(day.redemption_state.shown(), QStringLiteral("--"));
        QCOMPARE(TestDatabase::scalar(QStringLiteral("SELECT purchase_status FROM %1").arg(table)).toString(),
                 QStringLiteral("开放申购"));
    }
}

void TestFundHistory::optional_figures_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("fault"); // "drop", "null", or the JSON text put under the keys
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("row");           // the changed day (from 0); -1: every day
    QTest::addColumn<int>("left_out");      // days not stored
    QTest::addColumn<int>("null_growth");   // stored days without a daily growth; -1: every day
    QTest::addColumn<int>("null_purchase"); // stored days without a subscription status; -1: every day
    QTest::addColumn<int>("null_redeem");

    const int unit = int(services::HistoryKind::OpenUnit);
    const int exchange = int(services::HistoryKind::Exchange);
    // Used by the rows that damage the growth alone. Spoiling day 2 or 3 therefore gives two
    // NULLs: that day and the first one, for example `2 << 0 << 2`.
    const QStringList growth{"日增长率"};
    // The stand-in's first day has no daily growth.
    QTest::newRow("exchange-traded growth \"--\"") << exchange << "\"--\"" << growth << 2 << 0 << 2 << 0 << 0;
    QTest::newRow("exchange-traded growth a word")
        << exchange << "\"n/a\"" << growth << -1 << 0 << -1 << 0 << 0;
    QTest::newRow("exchange-traded growth an object") << exchange << "{}" << growth << 3 << 0 << 2 << 0 << 0;
    QTest::newRow("unit growth \"--\"") << unit << "\"--\"" << growth << 3 << 0 << 2 << 0 << 0;
    // Growth is untouched here, so one NULL remains from the first day, while both statuses are
    // NULL in every stored day.
    QTest::newRow("statuses missing")
        << exchange << "drop" << QStringList{"申购状态", "赎回状态"} << -1 << 0 << 1 << -1 << -1;
    QTest::newRow("status null") << exchange << "null" << QStringList{"申购状态"} << 1 << 0 << 1 << 1 << 0;
    QTest::newRow("status a list") << exchange << "[1]" << QStringList{"赎回状态"} << 1 << 0 << 1 << 0 << 1;
    // A day or a net value that cannot be read leaves that day out; the others are stored.
    QTest::newRow("unit value \"--\"")
        << exchange << "\"--\"" << QStringList{"单位净值"} << 2 << 1 << 1 << 0 << 0;
    // For open funds the test returns before the status checks, so the last two zeros are not
    // compared.
    QTest::newRow("day \"--\"") << unit << "\"--\"" << QStringList{"净值日期"} << 4 << 1 << 1 << 0 << 0;
}

// A daily growth that is no number and a missing status are stored as NULL (the growth shown "--");
// the history is stored whole.
void TestFundHistory::optional_figures()
{
    QFETCH(int, kind);
    QFETCH(QString, fault);
    QFETCH(QStringList, keys);
    QFETCH(int, row);
    QFETCH(int, left_out);
    if (left_out > 0)
        QTest::ignoreMessage(QtWarningMsg, qPrintable(services::left_out_days_text(left_out)));
    QFETCH(int, null_growth);
    QFETCH(int, null_purchase);
    QFETCH(int, null_redeem);
    const auto history_kind = services::HistoryKind(kind);
    const bool exchange = history_kind == services::HistoryKind::Exchange;
    const QString path = exchange ? exchange_path : open_path;
    if (fault == QLatin1String("drop")) {
        (*service_)->set_dropped_keys(path, keys, row);
    } else if (fault == QLatin1String("null")) {
        (*service_)->set_null_keys(path, keys, row);
    } else {
        QList<QPair<QString, QByteArray>> values;
        for (const QString &key : keys)
            values.append({key, fault.toUtf8()});
        (*service_)->set_row_values(path, values, row);
    }

    QObject context;
    ServiceOutcome<services::StoredHistory> outcome;
    services::download_fund_history(history_kind, exchange ? exchange_code : open_code, &context,
                                    outcome.done(), outcome.failed(), services::HistoryTexts::net_value(),
                                    QStringLiteral("20041231"), QStringLiteral("20260526"));
    QVERIFY(outcome.wait());
    QVERIFY(outcome.records);
    const services::StoredHistory &history = *outcome.records;
    // The data rows change days up to index 4, so this makes sure the changed day exists and that
    // others stand beside it.
    QVERIFY(history.days.size() > 5);
    QCOMPARE(history.left_out, left_out);
    const QString table = table_of(history_kind);
    // The base for each "every day" expectation below: a day that was left out has no row and so
    // cannot count as a NULL.
    const int days = int(history.days.size()) - left_out; // the days stored
    QCOMPARE(stored_count(table), days);
    QCOMPARE(stored_count(table, QStringLiteral("WHERE daily_growth_rate IS NULL")),
             null_growth < 0 ? days : null_growth);
    // Looks at the single changed day, found by its place in the reply, which the list of days has
    // to keep. The shown text and the stored NULL are checked together, since "--" is for display
    // and must not reach the column.
    if (row >= 0 && keys == QStringList{"日增长率"}) {
        const services::HistoryDay &day = history.days.at(row);
        QCOMPARE(day.daily_growth.shown(), QStringLiteral("--"));
        QVERIFY(TestDatabase::scalar(
                    QStringLiteral("SELECT daily_growth_rate FROM %1 WHERE net_value_date = '%2'")
                        .arg(table, day.date.text))
                    .isNull());
    }
    // Only the exchange-traded rows check the status columns.
    if (!exchange)
        return;
    QCOMPARE(stored_count(table, QStringLiteral("WHERE purchase_status IS NULL")),
             null_purchase < 0 ? days : null_purchase);
    QCOMPARE(stored_count(table, QStringLiteral("WHERE redeem_status IS NULL")),
             null_redeem < 0 ? days : null_redeem);
    // A status that is there is stored as sent.
    QCOMPARE(stored_count(table, QStringLiteral("WHERE purchase_status IN ('开放申购', '暂停申购')")),
             days - (null_purchase < 0 ? days : null_purchase));
}

// A refused row takes the whole history with it: the second day's insert fails, and the first,
// which was acceptable, must not remain. The caller still gets an answer with both days, marked
// `write_failed`; `left_out` stays 0 because both could be read.
void TestFundHistory::history_write_fails()
{
    // The trigger refuses one date only, so the failure comes after a day that could have been
    // stored. Refusing every insert would not show whether a half-written history is taken back.
    QVERIFY(TestDatabase::exec(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON open_fund_history_net_value "
                       "WHEN NEW.net_value_date = '2024-01-03' BEGIN SELECT RAISE(ABORT, 'no'); END")));
    (*service_)->set_reply(
        open_path, 200,
        rows(R"([{"净值日期":"2024-01-02","单位净值":1.0},{"净值日期":"2024-01-03","单位净值":1.1}])"));
    QObject context;
    ServiceOutcome<services::StoredHistory> outcome;
    services::download_fund_history(services::HistoryKind::OpenUnit, open_code, &context, outcome.done(),
                                    outcome.failed());
    QVERIFY(outcome.wait());
    QVERIFY(outcome.records);
    QVERIFY(outcome.records->write_failed);
    QCOMPARE(outcome.records->left_out, 0);
    QCOMPARE(outcome.records->days.size(), 2);
    QCOMPARE(stored_count(table_of(services::HistoryKind::OpenUnit)), 0);
}

// Covers the look-up that returns the unit history without storing it, in three scopes: an answer,
// an HTTP error and a time-out. Each scope has its own context and outcome, so nothing carries
// over but the reply settings of the service.
void TestFundHistory::unit_history_read_only()
{
    // The look-up's own texts: the transfer failure with its reason, and a time-out of its own.
    services::HistoryTexts texts;
    texts.request_failed = QStringLiteral("API请求失败: ");
    // Appends the reason of a transfer failure to `request_failed`. With the prefix above, a 500
    // reads "API请求失败: 服务器内部错误（HTTP 500）".
    texts.request_detail = true;
    texts.rows = QStringLiteral("解析API响应失败: ");
    {
        QObject context;
        ServiceOutcome<QList<services::HistoryDay>> outcome;
        services::fetch_unit_net_value_history(open_code, &context, outcome.done(), outcome.failed(), texts);
        QVERIFY(outcome.wait());
        QVERIFY(outcome.records && outcome.records->size() > 1);
        QCOMPARE((*service_)->last_request(open_path).query_value(QStringLiteral("indicator")),
                 QStringLiteral("单位净值走势"));
        // The look-up has delivered its days, yet the table that download_fund_history() would
        // fill stays empty.
        QCOMPARE(stored_count(table_of(services::HistoryKind::OpenUnit)), 0);
    }
    {
        (*service_)->set_reply(open_path, 500, R"({"error":"boom"})");
        QObject context;
        ServiceOutcome<QList<services::HistoryDay>> outcome;
        services::fetch_unit_net_value_history(open_code, &context, outcome.done(), outcome.failed(), texts);
        QVERIFY(outcome.wait());
        // The reason is taken from the HTTP status; the "boom" in the reply's body does not appear
        // in the text.
        QCOMPARE(outcome.failure->stage, services::Stage::Network);
        QCOMPARE(outcome.failure->text, QStringLiteral("API请求失败: 服务器内部错误（HTTP 500）"));
    }
    {
        (*service_)->set_no_answer(open_path);
        QObject context;
        ServiceOutcome<QList<services::HistoryDay>> outcome;
        // The last argument is the look-up's own time-out. It is far below the 3000 allowed by the
        // wait, so the failure must come from the look-up giving up and not from the test running
        // out of patience.
        services::fetch_unit_net_value_history(open_code, &context, outcome.done(), outcome.failed(), texts,
                                               200);
        QVERIFY(outcome.wait(3000));
        QCOMPARE(outcome.failure->stage, services::Stage::Network);
        QCOMPARE(outcome.failure->text, QStringLiteral("API请求失败: 请求超时"));
    }
}

// Lists who asks for which Content-Type. The look-up rows, kind -1, must name a type: the test
// unwraps `asked` for them and has no default to fall back on.
void TestFundHistory::request_content_type_data()
{
    QTest::addColumn<int>("kind");         // services::HistoryKind; -1: the unit history look-up
    QTest::addColumn<int>("content_type"); // services::ContentType asked for; -1: the default
    QTest::addColumn<QByteArray>("sent");  // the Content-Type that goes out; empty: none

    const QByteArray json_utf8 = "application/json;charset=UTF-8";
    const int unit = int(services::HistoryKind::OpenUnit);
    const int cumulative = int(services::HistoryKind::OpenCumulative);
    const int exchange = int(services::HistoryKind::Exchange);
    const int json = int(services::ContentType::Json);
    const int none = int(services::ContentType::None);
    QTest::newRow("unit history") << unit << -1 << json_utf8;
    QTest::newRow("exchange-traded history") << exchange << -1 << json_utf8;
    // Defaults differ by kind: left unset, the unit and exchange-traded downloads send JSON, while
    // the cumulative one sends no Content-Type.
    QTest::newRow("cumulative history beside the index") << cumulative << -1 << QByteArray();
    QTest::newRow("cumulative history of the net-value tab") << cumulative << json << json_utf8;
    QTest::newRow("cumulative history asked without") << cumulative << none << QByteArray();
    QTest::newRow("unit look-up of the purchase form") << -1 << json << json_utf8;
    QTest::newRow("unit look-up of the redemption form") << -1 << none << QByteArray();
}

// Each request carries the Content-Type its caller asks for; the stand-in notes any other one.
void TestFundHistory::request_content_type()
{
    QFETCH(int, kind);
    QFETCH(int, content_type);
    QFETCH(QByteArray, sent);
    const bool exchange = kind == int(services::HistoryKind::Exchange);
    const QString path = exchange ? exchange_path : open_path;
    // The open path serves two kinds of request, so the expectation there is bound to the
    // indicator as well. Kind -1, the look-up, falls into the unit branch because it asks for the
    // unit history.
    if (exchange)
        (*service_)->expect_content_type(path, sent);
    else
        (*service_)->expect_content_type(path, sent, QStringLiteral("indicator"),
                                         kind == int(services::HistoryKind::OpenCumulative)
                                             ? QStringLiteral("累计净值走势")
                                             : QStringLiteral("单位净值走势"));
    QObject context;
    // An empty optional leaves the choice to the download function, which is different from
    // ContentType::None, an explicit wish for no header.
    const auto asked = content_type < 0 ? std::nullopt : std::optional(services::ContentType(content_type));
    // The two calls deliver different record types, so each branch keeps its own outcome and only
    // this flag leaves it. The wait ends inside the branch, while that outcome still exists.
    bool answered = false;
    if (kind < 0) {
        ServiceOutcome<QList<services::HistoryDay>> outcome;
        services::fetch_unit_net_value_history(open_code, &context, outcome.done(), outcome.failed(),
                                               services::HistoryTexts::net_value(), -1, *asked);
        answered = outcome.wait() && outcome.records;
    } else {
        ServiceOutcome<services::StoredHistory> outcome;
        services::download_fund_history(services::HistoryKind(kind), exchange ? exchange_code : open_code,
                                        &context, outcome.done(), outcome.failed(),
                                        services::HistoryTexts::net_value(), QStringLiteral("20041231"),
                                        QStringLiteral("20260526"), asked);
        answered = outcome.wait() && outcome.records;
    }
    QVERIFY(answered);
    const ServiceRequest request = (*service_)->last_request(path);
    QCOMPARE(request.header("Content-Type"), sent);
    QCOMPARE((*service_)->notes(), QStringList());
}

// The envelope cases mirror the fund history, but not all stages do: data that is no list fails
// here at stage Payload, not Records.
void TestFundHistory::money_fund_earnings_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("wrong_types");
    QTest::addColumn<int>("stage");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stored"); // -1: more than one

    const int none = int(services::Stage::None);
    const int payload = int(services::Stage::Payload);
    QTest::newRow("stand-in reply") << 0 << QByteArray() << false << none << QString() << -1;
    QTest::newRow("server error") << 500 << QByteArray("{}") << false << int(services::Stage::Network)
                                  << "查询基金万份收益请求失败." << 0;
    QTest::newRow("status 204") << 204 << QByteArray() << false << int(services::Stage::Status)
                                << "查询基金万份收益失败." << 0;
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << false << int(services::Stage::Body)
                              << "解析基金万份收益数据异常:返回内容不是有效的 JSON" << 0;
    QTest::newRow("code as text") << 200 << QByteArray(R"({"code":"200","data":[]})") << false
                                  << int(services::Stage::Envelope)
                                  << "查询基金万份收益失败:返回的 code 类型不正确" << 0;
    // A list at the top level has neither code nor data, and gives the text for an unknown error
    // at stage Payload.
    QTest::newRow("JSON list") << 200 << QByteArray("[]") << false << payload
                               << "查询基金万份收益失败:未知错误" << 0;
    QTest::newRow("missing payload") << 200 << QByteArray(R"({"code":200})") << false << payload
                                     << "解析基金万份收益数据异常:返回数据缺少字段 data" << 0;
    QTest::newRow("data an object") << 200 << rows(R"({"净值日期":"2024-03-31"})") << false << payload
                                    << "解析基金万份收益数据异常:数据不是行的列表" << 0;
    // Elements that are no objects are left out; the days around them are stored.
    QTest::newRow("rows of numbers") << 200 << rows("[1,2]") << false << none << QString() << 0;
    // Seven elements, of which the two numbers' worth of noise, 1 and "x", and the null and the
    // empty list are dropped. The three objects are stored.
    QTest::newRow("days among numbers")
        << 200
        << rows(
               R"([1,{"净值日期":"2024-03-29","每万份收益":0.5},"x",null,{"净值日期":"2024-03-28","每万份收益":0.4},)"
               R"([],{"净值日期":"2024-03-27","每万份收益":0.3}])")
        << false << none << QString() << 3;
    QTest::newRow("wrong row types") << 0 << QByteArray() << true << none << QString() << -1;
    QTest::newRow("empty list") << 200 << rows("[]") << false << none << QString() << 0;
    // Four rows, two stored. The zero earnings and the null earnings both have a proper date and
    // are kept; the row without a date and the one with month 13 are not. Here the date decides,
    // not the figure.
    QTest::newRow("zero kept, rows without a date left out")
        << 200
        << rows(R"([{"净值日期":"2024-03-31","每万份收益":0,"7日年化收益率":0.0},{"每万份收益":1.2},)"
                R"({"净值日期":"2024-13-01","每万份收益":1.2},{"净值日期":"2024-03-30","每万份收益":null}])")
        << false << none << QString() << 2;
    // The day is kept although three of its figures are an object or a list, because its date can
    // be read.
    QTest::newRow("figures of the wrong kind")
        << 200
        << rows(R"([{"净值日期":"2024-03-31","每万份收益":{"value":0.5},"7日年化收益率":[1.8],)"
                R"("申购状态":"开放申购","赎回状态":{"value":"开放赎回"}}])")
        << false << none << QString() << 1;
}

// The answer is only a bool, so what was stored has to be read back from the table. Three data
// rows get closer checks, chosen by tag or by their expected count.
void TestFundHistory::money_fund_earnings()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, wrong_types);
    QFETCH(int, stage);
    QFETCH(QString, text);
    QFETCH(int, stored);
    set_reply(money_path, status, body, wrong_types);
    const QString code = SampleData::fund_code(3);

    QObject context;
    ServiceOutcome<bool> outcome;
    services::download_money_fund_earnings(code, &context, outcome.done(), outcome.failed());
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.answers, 1);
    QCOMPARE((*service_)->last_request(money_path).query_value(QStringLiteral("fund_code")), code);
    const int count = stored_count(QStringLiteral("money_fund_history_earnings"));
    if (stage != int(services::Stage::None)) {
        QCOMPARE(int(outcome.failure->stage), stage);
        QCOMPARE(outcome.failure->text, text);
        QCOMPARE(count, 0);
        return;
    }
    // The expected value is wrapped because QCOMPARE wants both sides of the same type; an outcome
    // without records fails here too.
    QCOMPARE(outcome.records, std::optional<bool>(true));
    if (stored < 0)
        QVERIFY(count > 1);
    else
        QCOMPARE(count, stored);
    // In SQL, joining with NULL gives NULL for the whole expression. The expected "||开放申购|"
    // therefore also proves that the three unusable figures are stored as empty text and not as
    // NULL.
    if (QByteArray(QTest::currentDataTag()) == "figures of the wrong kind") {
        // Stored as the figures a row lacks are: empty, never as their JSON.
        QCOMPARE(
            TestDatabase::scalar(
                QStringLiteral("SELECT earnings_per_ten_thousand_units || '|' || seven_day_annualized_yield "
                               "|| '|' || purchase_status || '|' || redeem_status FROM "
                               "money_fund_history_earnings"))
                .toString(),
            QStringLiteral("||开放申购|"));
    }
    // Only "days among numbers" expects three rows. The reply runs from the newest day to the
    // oldest; sorted by date the earnings read 0.3, 0.4, 0.5, so each figure has stayed with its
    // own day.
    if (stored == 3) {
        QCOMPARE(
            TestDatabase::scalar(
                QStringLiteral("SELECT group_concat(earnings_per_ten_thousand_units, '|') FROM "
                               "(SELECT earnings_per_ten_thousand_units FROM money_fund_history_earnings "
                               "ORDER BY value_date)"))
                .toString(),
            QStringLiteral("0.3|0.4|0.5"));
    }
    // Only the row with the zero expects two. Zero is a real figure and must come back as "0",
    // while the null of the day before comes back as empty text.
    if (stored == 2) {
        QCOMPARE(TestDatabase::scalar(
                     QStringLiteral("SELECT earnings_per_ten_thousand_units FROM "
                                    "money_fund_history_earnings WHERE value_date = '2024-03-31'"))
                     .toString(),
                 QStringLiteral("0"));
        QCOMPARE(TestDatabase::scalar(
                     QStringLiteral("SELECT earnings_per_ten_thousand_units FROM "
                                    "money_fund_history_earnings WHERE value_date = '2024-03-30'"))
                     .toString(),
                 QString());
    }
}

// Unlike the fund history, a missing `data` key and a `data` that is no list end alike here: stage
// Records with the same text.
void TestFundHistory::index_daily_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("wrong_types");
    QTest::addColumn<int>("stage");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("days"); // -1: more than one

    const int none = int(services::Stage::None);
    const int records = int(services::Stage::Records);
    const QString not_list = QStringLiteral("查询沪深300指数失败:data 不是列表");
    QTest::newRow("stand-in reply") << 0 << QByteArray() << false << none << QString() << -1;
    QTest::newRow("server error") << 500 << QByteArray("{}") << false << int(services::Stage::Network)
                                  << "查询沪深300指数失败。" << 0;
    QTest::newRow("status 204") << 204 << QByteArray() << false << int(services::Stage::Status)
                                << "查询沪深300指数失败。" << 0;
    QTest::newRow("not JSON") << 200 << QByteArray("{x") << false << int(services::Stage::Body)
                              << "查询沪深300指数失败:返回内容不是有效的 JSON" << 0;
    QTest::newRow("code as text") << 200 << QByteArray(R"({"code":"200","data":[]})") << false
                                  << int(services::Stage::Envelope)
                                  << "查询沪深300指数失败:返回的 code 类型不正确" << 0;
    QTest::newRow("missing payload") << 200 << QByteArray(R"({"code":200})") << false << records << not_list
                                     << 0;
    QTest::newRow("data an object") << 200 << rows(R"({"date":"2024-01-02"})") << false << records << not_list
                                    << 0;
    // A row that is no object is left out; the others are kept.
    QTest::newRow("rows not objects") << 200 << rows("[1,2]") << false << none << QString() << 0;
    QTest::newRow("a day among rows not objects")
        << 200 << rows(R"([1,{"date":"2024-01-02","close":3.5}])") << false << none << QString() << 1;
    QTest::newRow("wrong row types") << 0 << QByteArray() << true << none << QString() << -1;
    QTest::newRow("empty list") << 200 << rows("[]") << false << none << QString() << 0;
    // All three days are kept. The close sent as text is read as a number, a missing or null close
    // stays unset, and the numeric date 20240104 leaves the date empty without dropping the day.
    QTest::newRow("close as text, missing or null")
        << 200
        << rows(R"([{"date":"2024-01-02T00:00:00.000","close":"3150.5"},{"date":"2024-01-03"},)"
                R"({"date":20240104,"close":null}])")
        << false << none << QString() << 3;
}

// The series is handed to the caller and checked directly; no table is looked at.
void TestFundHistory::index_daily()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, wrong_types);
    QFETCH(int, stage);
    QFETCH(QString, text);
    QFETCH(int, days);
    set_reply(index_path, status, body, wrong_types);

    QObject context;
    ServiceOutcome<QList<services::IndexDay>> outcome;
    services::fetch_index_daily(QStringLiteral("sh000300"), &context, outcome.done(), outcome.failed());
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.answers, 1);
    QCOMPARE((*service_)->last_request(index_path).query_value(QStringLiteral("symbol")),
             QStringLiteral("sh000300"));
    if (stage != int(services::Stage::None)) {
        QCOMPARE(int(outcome.failure->stage), stage);
        QCOMPARE(outcome.failure->text, text);
        return;
    }
    const QList<services::IndexDay> &series = *outcome.records;
    if (days < 0) {
        QVERIFY(series.size() > 1);
        // With wrong types even the first day may lack a usable date or close, so only the number
        // of days is checked then.
        if (!wrong_types) {
            QVERIFY(!series.first().date.isEmpty());
            QVERIFY(series.first().close);
        }
        return;
    }
    QCOMPARE(series.size(), days);
    // Only the row with the three closes expects this count. The date keeps its time part exactly
    // as sent.
    if (days == 3) {
        QCOMPARE(series[0].date, QStringLiteral("2024-01-02T00:00:00.000"));
        QCOMPARE(series[0].close, 3150.5);
        QVERIFY(!series[1].close);
        QVERIFY(series[2].date.isEmpty());
        QVERIFY(!series[2].close);
    }
}

// The open path comes twice: once with the context gone before the reply arrives, once with the
// reply in and its body still being read.
void TestFundHistory::dropped_with_its_context_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("while_read"); // gone once the reply is in, while its body is read
    QTest::newRow("history") << open_path << false;
    QTest::newRow("history, while its body is read") << open_path << true;
    QTest::newRow("money-market earnings") << money_path << false;
    QTest::newRow("index") << index_path << false;
}

// Starts a request, destroys its context midway and then waits for the client to settle. Neither
// callback may run and nothing may be stored.
void TestFundHistory::dropped_with_its_context()
{
    QFETCH(QString, path);
    QFETCH(bool, while_read);
    if (while_read) {
        // A long history, whose reading outlasts a turn of the event loop.
        QByteArray days = "[";
        // The comma goes before each day but the first, which keeps the list valid JSON. A body
        // that failed to parse would never reach the reading this row wants to interrupt.
        for (int i = 0; i < 20000; ++i)
            days += QByteArray(i ? "," : "") + R"({"净值日期":"2024-01-02","单位净值":1.01,"日增长率":0.5})";
        (*service_)->set_reply(path, 200, rows((days + "]").constData()));
    } else {
        (*service_)->set_delay(path, 200);
    }
    // Lives outside the block because the callbacks hold it by reference: one that ran after the
    // context was gone must still find a valid counter to raise.
    int answers = 0;
    {
        // Leaving this block destroys the context, which is the event under test.
        QObject context;
        const auto failed = [&answers](const services::Failure &) { ++answers; };
        if (path == open_path)
            services::download_fund_history(
                services::HistoryKind::OpenUnit, open_code, &context,
                [&answers](const services::StoredHistory &) { ++answers; }, failed);
        else if (path == money_path)
            services::download_money_fund_earnings(
                SampleData::fund_code(3), &context, [&answers](bool) { ++answers; }, failed);
        else
            services::fetch_index_daily(
                QStringLiteral("sh000300"), &context,
                [&answers](const QList<services::IndexDay> &) { ++answers; }, failed);
        // The request must have reached the service before the context goes; otherwise the row
        // could pass without anything having been under way.
        QVERIFY(service_->wait_for_requests(1, 5000, path));
        if (while_read) {
            const QString reading = QStringLiteral("history_read");
            QElapsedTimer waited;
            waited.start();
            // Turns the event loop in short slices and stops as soon as the reading's child object
            // appears under the context, so that the block ends while the body is still being
            // read.
            while (!context.findChild<QObject *>(reading) && waited.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // Fails the row if the reading was never seen, since dropping the context at some
            // other moment would prove nothing about it.
            QVERIFY(context.findChild<QObject *>(reading));
        }
    }
    // Every reply has ended and what their ends queued has run (a read on the worker ends too:
    // its context is gone).
    QTRY_VERIFY_WITH_TIMEOUT(client_idle(), 10000);
    // Success and failure raise the same counter, so zero means the caller heard nothing at all.
    QCOMPARE(answers, 0);
    QCOMPARE(stored_count(table_of(services::HistoryKind::OpenUnit)), 0);
    QCOMPARE(stored_count(QStringLiteral("money_fund_history_earnings")), 0);
}

// Supplies main() with the application object and event loop that the requests need. The moc file
// is included after it because the Q_OBJECT class is declared in a source file and not in a
// header.
QTEST_MAIN(TestFundHistory)
#include "tst_fund_history.moc"
