/*
 * Checks the fetch functions of services/fund_detail_info.h against replies installed on a local
 * service. Basic info has its own tests; the other calls are wrapped as named endpoints, which
 * lets one table of replies and one cancellation check run over them. The wrappers flatten records
 * into lists of texts through the texts_of overloads, so differing record types can be compared
 * alike. The remaining tests look at typed fields that flattening would hide: optional numbers,
 * refused fund codes, sort order and range limits. They share service_ and clear it before
 * installing replies of their own.
 */
#include "local_service_fixture.h"
#include "reply_cases.h"
#include "service_outcome.h"
#include "temp_home.h"

#include "services/fund_detail_info.h"

#include <QObject>
#include <QTest>

class TestFundDetailInfo : public QObject
{
    Q_OBJECT

private slots:
    void basic_info_data();
    void basic_info();
    void dropped_with_its_context();
    void every_call_dropped_with_its_context();
    void replies_data();
    void replies();
    void rows_not_objects_left_out_data();
    void rows_not_objects_left_out();
    void manager_facts_data();
    void manager_facts();
    void codes_sent_as_numbers_are_no_codes();
    void announcements_newest_first();
    void analysis_figures();

private:
    // Constructed before service_ and destroyed after it, because members follow their declaration
    // order.
    TempHome home_;
    LocalServiceFixture service_;
};

// An empty target in a row with ok set means that the text is not fixed: basic_info() then only
// asks that it is not empty.
void TestFundDetailInfo::basic_info_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("target"); // with ok
    QTest::addColumn<int>("stage");      // services::Stage without ok

    const int none = int(services::Stage::None);
    QTest::newRow("stand-in reply") << 0 << QByteArray() << true << QString() << none;
    // A null target is shown as "--", and the number 2.0 keeps its decimal as the text "2.0". The
    // members missing from this object do not make the call fail.
    QTest::newRow("null and missing members")
        << 200 << QByteArray(R"({"code":200,"data":{"投资目标":null,"投资策略":2.0}})") << true
        << QStringLiteral("--") << none;
    QTest::newRow("server error") << 500 << QByteArray(R"({"error":"boom"})") << false << QString()
                                  << int(services::Stage::Network);
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << false << QString()
                              << int(services::Stage::Body);
    QTest::newRow("code as text") << 200 << QByteArray(R"({"code":"200","data":{}})") << false << QString()
                                  << int(services::Stage::Envelope);
    // Basic info needs its data member: leaving it out fails at Payload, while a list in its place
    // gets as far as Records and fails there.
    QTest::newRow("no data") << 200 << QByteArray(R"({"code":200})") << false << QString()
                             << int(services::Stage::Payload);
    QTest::newRow("data a list") << 200 << QByteArray(R"({"code":200,"data":[]})") << false << QString()
                                 << int(services::Stage::Records);
}

void TestFundDetailInfo::basic_info()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    QFETCH(QString, target);
    QFETCH(int, stage);
    QVERIFY(service_.isValid());
    service_->clear();
    // Status 0 installs nothing, so the cleared service answers with its own reply.
    if (status != 0)
        service_->set_reply(QStringLiteral("/fund/fund_basic_info"), status, body);

    QObject context;
    ServiceOutcome<services::FundBasicInfo> outcome;
    services::fetch_fund_basic_info(QStringLiteral("000001"), &context, outcome.done(), outcome.failed());
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.answers, 1);
    // Ties success to the records being present; the branches below may then dereference records
    // or failure.
    QCOMPARE(bool(outcome.records), ok);
    if (ok) {
        if (!target.isEmpty())
            QCOMPARE(outcome.records->invest_target, target);
        else
            QVERIFY(!outcome.records->invest_target.isEmpty());
        // Among the successful rows only the one with an installed body has a known strategy, the
        // number 2.0.
        if (status != 0)
            QCOMPARE(outcome.records->invest_strategy, QStringLiteral("2.0"));
    } else {
        QCOMPARE(int(outcome.failure->stage), stage);
        QVERIFY(!outcome.failure->text.isEmpty());
    }
    // Stands after both branches, so the fund code sent is checked for failed replies as well.
    QCOMPARE(service_->last_request(QStringLiteral("/fund/fund_basic_info"))
                 .query.queryItemValue(QStringLiteral("fund_code")),
             QStringLiteral("000001"));
}

void TestFundDetailInfo::dropped_with_its_context()
{
    service_->clear();
    // The delay keeps the reply pending until the inner block has ended and destroyed the context.
    // Without it the answer could come first and the test would prove nothing about dropping.
    service_->set_delay(QStringLiteral("/fund/fund_basic_info"), 200);
    ServiceOutcome<services::FundBasicInfo> outcome;
    {
        QObject context;
        services::fetch_fund_basic_info(QStringLiteral("000001"), &context, outcome.done(), outcome.failed());
    }
    QVERIFY(outcome.answered_nothing());
}

namespace {

// The fund code requested by the endpoint wrappers and by the later tests that call a service
// directly.
const QString code = QStringLiteral("000001");

// The texts each record holds for the pages to show.
QString text_of(const std::optional<QString> &text)
{
    // An absent text becomes an empty one, so a record keeps its number of entries. Tests that
    // must tell absent from empty compare the optionals themselves.
    return text.value_or(QString());
}
QStringList texts_of(const services::FundManagerProfile &profile)
{
    return {profile.avatar, profile.name, profile.resume};
}
QStringList texts_of(const services::FundManagerFacts &facts)
{
    return {facts.company, facts.total_assets, facts.best_returns};
}
QStringList texts_of(const services::ManagedFund &fund)
{
    // The ranks are appended without a fixed count. A fund without ranks gives two texts, which is
    // what the "managed" row of rows_not_objects_left_out_data() expects.
    return QStringList{fund.fund_code, fund.fund_abbr} + fund.ranks;
}
QStringList texts_of(const services::FundDividend &dividend)
{
    return {dividend.record_date, dividend.ex_dividend_date, text_of(dividend.dividend),
            dividend.payment_date};
}
QStringList texts_of(const services::FundSplit &split)
{
    return {split.fund_code, split.fund_abbr, split.split_conversion_date, split.split_type};
}
QStringList texts_of(const services::FundAnnouncement &announcement)
{
    return {text_of(announcement.title), text_of(announcement.date), text_of(announcement.report_id)};
}
QStringList texts_of(const services::FundRiskAnalysis &risk)
{
    // Only the period is shown; analysis_figures() checks the numbers of this record.
    return {text_of(risk.period)};
}
QStringList texts_of(const services::FundProfitProbability &profit)
{
    return {text_of(profit.holding_period), text_of(profit.average_income), text_of(profit.probability)};
}
QStringList texts_of(const services::FundAchievement &achievement)
{
    return {text_of(achievement.kind), achievement.period, text_of(achievement.peer_rank)};
}
// Joins the rows into one flat list, so two splits give eight texts and the borders between rows
// are lost. The overloads for single records must stay above this template: they are in the
// unnamed namespace while the records are in services, so argument-dependent lookup at
// instantiation would not find them.
template <class T> QStringList texts_of(const QList<T> &rows)
{
    QStringList texts;
    for (const T &row : rows)
        texts << texts_of(row);
    return texts;
}
// An answer without a record shows nothing. This is how manager facts with no row come out, since
// that call answers with an optional.
template <class T> QStringList texts_of(const std::optional<T> &row)
{
    return row ? texts_of(*row) : QStringList();
}

// The handler of a call that keeps what its records show.
template <class T> services::Handler<T> showing(reply_cases::Outcome &outcome)
{
    // Flattens the records inside the callback, so the outcome keeps plain texts and needs no
    // knowledge of T.
    return reply_cases::done<T>(outcome, [](const T &records) { return texts_of(records); });
}

// T is deduced from the handler in the function's signature, so a caller names only the path and
// the fetch function. A function with another parameter list does not fit and needs its own
// wrapper, as the announcements do.
template <class T>
reply_cases::Endpoint endpoint(const char *path,
                               QNetworkReply *(*fetch)(const QString &, QObject *, services::Handler<T>,
                                                       services::FailureHandler))
{
    // The function pointer is captured by value, because the lambda is stored in the Endpoint and
    // runs after this function has returned.
    return {QString::fromUtf8(path), [fetch](QObject *context, reply_cases::Outcome &outcome) {
                fetch(code, context, showing<T>(outcome), reply_cases::failed(outcome));
            }};
}

// The announcement call takes a category before the fund code and so cannot pass through
// endpoint(). The category is bound here, turning one function into a separate endpoint for each
// category and path.
reply_cases::Endpoint announcements(services::AnnouncementCategory category, const char *path)
{
    return {QString::fromUtf8(path), [category](QObject *context, reply_cases::Outcome &outcome) {
                services::fetch_fund_announcements(category, code, context,
                                                   showing<QList<services::FundAnnouncement>>(outcome),
                                                   reply_cases::failed(outcome));
            }};
}

// The keys are the names that the data rows use. QMap::value() gives a default-made Endpoint for
// an unknown name, so a renamed key must be changed in the rows too. A new entry is also picked up
// by the check for dropped calls.
QMap<QString, reply_cases::Endpoint> endpoints()
{
    using namespace services;
    return {
        {QStringLiteral("profile"), endpoint("/fund/fund_manager_basic_info", &fetch_fund_manager_profile)},
        {QStringLiteral("facts"), endpoint("/fund/get_fund_manager_by_fund_code", &fetch_fund_manager_facts)},
        {QStringLiteral("managed"),
         endpoint("/fund/get_fund_manager_current_funds_by_fund_code", &fetch_manager_current_funds)},
        {QStringLiteral("dividends"), endpoint("/fund/fund_dividend_by_fund_code", &fetch_fund_dividends)},
        {QStringLiteral("splits"), endpoint("/fund/fund_split_by_fund_code", &fetch_fund_splits)},
        {QStringLiteral("risk"), endpoint("/fund/fund_individual_analysis_xq_df", &fetch_fund_risk_analysis)},
        {QStringLiteral("profit"),
         endpoint("/fund/fund_individual_profit_probability_xq", &fetch_fund_profit_probability)},
        {QStringLiteral("achievements"),
         endpoint("/fund/fund_individual_achievement_xq", &fetch_fund_achievements)},
        {QStringLiteral("all announcements"),
         announcements(AnnouncementCategory::All, "/fund/fund_announcement_all")},
        {QStringLiteral("dividend announcements"),
         announcements(AnnouncementCategory::Dividend, "/fund/fund_announcement_dividend_em")},
        {QStringLiteral("reports"),
         announcements(AnnouncementCategory::Report, "/fund/fund_announcement_report_em")},
        {QStringLiteral("personnel"),
         announcements(AnnouncementCategory::Personnel, "/fund/fund_announcement_personnel_em_df")},
    };
}

} // namespace

// The calls differ in how they treat the same faulty reply, so each block records the rules of its
// own endpoint. The last argument of add_success is 1 where one record is expected and 0 where the
// call succeeds with none.
void TestFundDetailInfo::replies_data()
{
    using namespace reply_cases;
    using services::Stage;
    // Has to come first: QTest needs the columns before a row can be added.
    add_columns();
    const QByteArray no_data = R"({"code":200})";
    const QByteArray object_data = R"({"code":200,"data":{}})";
    const QByteArray row_no_object = R"({"code":200,"data":[1]})";
    const QByteArray list_body = "[1]";

    // The manager's profile: one object.
    const QString profile = QStringLiteral("profile");
    add_success(profile, "stand-in reply", STAND_IN, {}, 1);
    add_failure(profile, "status", 404, "{}", Stage::Status, QStringLiteral("查询基金经理信息失败."));
    // The service's own message is appended to the call's prefix. Without a message the facts and
    // splits rows expect 未知错误 in that place.
    add_failure(profile, "failed code", 200, R"({"code":500,"message":"参数错误"})", Stage::Envelope,
                QStringLiteral("查询基金经理信息失败:参数错误"));
    add_failure(profile, "not JSON", 200, "<html>", Stage::Body, NOT_JSON);
    add_quiet(profile, "JSON list body", 200, list_body, Stage::Envelope);
    // Here a missing data member counts as data that is not an object and fails at Records; the
    // dividends report the same body at Payload.
    add_failure(profile, "no data", 200, no_data, Stage::Records, QStringLiteral("基金经理信息不是对象"));
    // An empty object is still one profile, so no single member is required.
    add_success(profile, "data an object", 200, object_data, 1);

    // The manager's facts: the first row of a list.
    const QString facts = QStringLiteral("facts");
    add_common(facts, Stage::Status,
               {QStringLiteral("查询基金经理信息失败."), NOT_JSON,
                QStringLiteral("查询基金经理信息失败:") + CODE_NOT_NUMBER});
    add_failure(facts, "failed code without message", 200, R"({"code":500})", Stage::Envelope,
                QStringLiteral("查询基金经理信息失败:未知错误"));
    add_quiet(facts, "JSON list body", 200, list_body, Stage::Envelope);
    // A missing list means that there is no manager to show: the call succeeds with an empty
    // optional.
    add_success(facts, "no data", 200, no_data, 0);
    add_quiet(facts, "data an object", 200, object_data);
    // Only the first row is read, so a first row that is no object cannot be skipped as the list
    // calls do. In the next case the stray 1 comes second and does no harm.
    add_quiet(facts, "row no object", 200, row_no_object);
    add_success(facts, "later rows left", 200, R"({"code":200,"data":[{"company":"c"},1]})", 1);

    // The manager's current funds.
    const QString managed = QStringLiteral("managed");
    add_common(managed, Stage::Network,
               {QStringLiteral("查询基金信息失败."), QStringLiteral("解析基金信息失败:") + NOT_JSON,
                QStringLiteral("查询基金信息失败:") + CODE_NOT_NUMBER});
    add_failure(managed, "status", 500, "{}", Stage::Network, QStringLiteral("查询基金信息失败."));
    // Unlike the facts and the splits, this call puts a prefix of its own, 解析基金信息失败, before the
    // parse error.
    add_failure(managed, "not JSON text", 200, "<html>", Stage::Body,
                QStringLiteral("解析基金信息失败:") + NOT_JSON);
    add_failure(managed, "failed code", 200, R"({"code":500,"message":"x"})", Stage::Envelope,
                QStringLiteral("查询基金信息失败:x"));
    add_quiet(managed, "JSON list body", 200, list_body, Stage::Envelope);
    add_success(managed, "no data", 200, no_data, 0);
    add_quiet(managed, "data an object", 200, object_data);
    // The only element is left out, and what remains is an empty list, which is a success.
    add_success(managed, "row no object", 200, row_no_object, 0);

    // Dividends: `data` is required.
    const QString dividends = QStringLiteral("dividends");
    add_common(dividends, Stage::Network, bare_texts());
    // Missing and null are kept apart: without the member the failure has a fixed text, while a
    // null member is expected through add_quiet, which is given none.
    add_failure(dividends, "no data", 200, no_data, Stage::Payload, QStringLiteral("返回数据缺少字段 data"));
    add_quiet(dividends, "data null", 200, R"({"code":200,"data":null})");
    add_quiet(dividends, "data an object", 200, object_data);
    add_success(dividends, "row no object", 200, row_no_object, 0);

    // Splits.
    const QString splits = QStringLiteral("splits");
    add_common(splits, Stage::Status,
               {QStringLiteral("查询基金拆分失败."), NOT_JSON,
                QStringLiteral("查询基金拆分失败:") + CODE_NOT_NUMBER});
    add_failure(splits, "status text", 404, "{}", Stage::Status, QStringLiteral("查询基金拆分失败."));
    add_failure(splits, "failed code", 200, R"({"code":500})", Stage::Envelope,
                QStringLiteral("查询基金拆分失败:未知错误"));
    // Splits may come without data and then read as an empty list, where the dividends fail.
    add_success(splits, "no data", 200, no_data, 0);
    add_quiet(splits, "data an object", 200, object_data);
    add_success(splits, "row no object", 200, row_no_object, 0);

    // The other lists: rows that are no objects are left out.
    for (const char *name : {"risk", "achievements", "all announcements", "dividend announcements", "reports",
                             "personnel", "profit"}) {
        // These names must match keys of endpoints(). They share one set of expectations,
        // including success when data is missing.
        const QString key = QString::fromUtf8(name);
        add_common(key, Stage::Network, bare_texts());
        add_success(key, "no data", 200, no_data, 0);
        add_quiet(key, "data an object", 200, object_data);
        // The 1 is left out, but {} is an object and counts as a record even with no members,
        // hence one record.
        add_success(key, "row no object", 200, R"({"code":200,"data":[1,{}]})", 1);
    }
}

// The shown column is the flat list made by texts_of, row after row. Elements that are no objects
// are mixed in before, between or after the good rows.
void TestFundDetailInfo::rows_not_objects_left_out_data()
{
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("managed") << "managed"
                             << QByteArray(R"([1,{"fund_code":"000002","fund_abbr":"甲"},"x",)"
                                           R"({"fund_code":"000003","fund_abbr":"乙"}])")
                             << QStringList{"000002", "甲", "000003", "乙"};
    // The dividend is sent as the number 0.1 and shown as the text "0.1". The last text comes from
    // dividend_payment_date, which fills payment_date.
    QTest::newRow("dividends") << "dividends"
                               << QByteArray(
                                      R"([1,{"record_date":"2025-01-02","ex_dividend_date":"2025-01-03",)"
                                      R"("dividend":0.1,"dividend_payment_date":"2025-01-06"},null])")
                               << QStringList{"2025-01-02", "2025-01-03", "0.1", "2025-01-06"};
    QTest::newRow("splits") << "splits"
                            << QByteArray(
                                   R"([[],{"fund_code":"000002","fund_abbr":"甲",)"
                                   R"("split_conversion_date":"2025-01-02","split_type":"拆分"},true])")
                            << QStringList{"000002", "甲", "2025-01-02", "拆分"};
    QTest::newRow("profit") << "profit"
                            << QByteArray(R"([1,{"持有时长":"满1年","平均收益":"5.1%","盈利概率":"80%"},)"
                                          R"("x",{"持有时长":"满2年","平均收益":"9%","盈利概率":"90%"}])")
                            << QStringList{"满1年", "5.1%", "80%", "满2年", "9%", "90%"};
}

// An element of a list that is no object costs only itself: the rows around it are kept, in order.
void TestFundDetailInfo::rows_not_objects_left_out()
{
    // The column shares its name with the endpoint() template, so inside this function the name
    // means the fetched string.
    QFETCH(QString, endpoint);
    QFETCH(QByteArray, data);
    QFETCH(QStringList, shown);
    QVERIFY(service_.isValid());
    const reply_cases::Endpoint under_test = endpoints().value(endpoint);
    service_->clear();
    // Only the list comes from the row; the envelope with code 200 is added here, so a failure can
    // come only from how the elements are read.
    service_->set_reply(under_test.path, 200, R"({"code":200,"data":)" + data + "}");
    QObject context;
    reply_cases::Outcome outcome;
    under_test.call(&context, outcome);
    QVERIFY(outcome.wait());
    // The condition in the message avoids dereferencing an empty failure when the call succeeded.
    QVERIFY2(!outcome.failure, outcome.failure ? qPrintable(outcome.failure->text) : "");
    // Comparing the whole list checks order and count together: a lost neighbour or a placeholder
    // for a skipped element would both show up.
    QCOMPARE(outcome.shown, shown);
}

void TestFundDetailInfo::every_call_dropped_with_its_context()
{
    // Covers the entries of endpoints() in one go. Basic info is not in that map and has
    // dropped_with_its_context() instead.
    reply_cases::check_dropped_with_context(service_, endpoints());
}

void TestFundDetailInfo::replies()
{
    // The rows come from replies_data(), and their names are resolved in the map passed here.
    reply_cases::run(service_, endpoints());
}

// Each row is the single object of the data list. Missing days are allowed and give no value, but
// days that are present and unreadable refuse the whole answer. The best return is more lenient:
// its text is kept even when no number can be read from it.
void TestFundDetailInfo::manager_facts_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qlonglong>("days"); // -1: none
    QTest::addColumn<QString>("best");
    QTest::addColumn<double>("best_value"); // NaN: none
    const double none = qQNaN();
    QTest::newRow("number") << QByteArray(R"({"total_years_of_experience":400,"best_returns":2.5})") << true
                            << 400LL << "2.5" << 2.5;
    QTest::newRow("text days") << QByteArray(R"({"total_years_of_experience":"1000","best_returns":"-3.52"})")
                               << true << 1000LL << "-3.52" << -3.52;
    // A JSON number is cut toward zero, so 1000.9 gives 1000 days. The missing best return is
    // shown as "None".
    QTest::newRow("fraction cut") << QByteArray(R"({"total_years_of_experience":1000.9})") << true << 1000LL
                                  << "None" << none;
    // A best return that cannot be read has no value, never 0.
    QTest::newRow("days missing") << QByteArray(R"({"best_returns":"x"})") << true << -1LL << "x" << none;
    // A value of the wrong kind reads "--", unlike a missing one, which reads "None".
    QTest::newRow("best return an object")
        << QByteArray(R"({"best_returns":{"v":1}})") << true << -1LL << "--" << none;
    QTest::newRow("days not a number")
        << QByteArray(R"({"total_years_of_experience":"abc"})") << false << 0LL << QString() << none;
    // The same figure that is cut when sent as a number is refused as text: only whole-number text
    // is read as days.
    QTest::newRow("days a fraction text")
        << QByteArray(R"({"total_years_of_experience":"1000.9"})") << false << 0LL << QString() << none;
    // Beyond the whole range the days are no number either.
    QTest::newRow("days far beyond the range")
        << QByteArray(R"({"total_years_of_experience":1e300})") << false << 0LL << QString() << none;
    // The largest qlonglong is 9223372036854775807, so this value is just too big for it, though
    // it would still fit an unsigned 64-bit integer.
    QTest::newRow("days just beyond the range")
        << QByteArray(R"({"total_years_of_experience":9300000000000000000})") << false << 0LL << QString()
        << none;
    QTest::newRow("days far below the range")
        << QByteArray(R"({"total_years_of_experience":-1e19})") << false << 0LL << QString() << none;
}

void TestFundDetailInfo::manager_facts()
{
    QFETCH(QByteArray, row);
    QFETCH(bool, ok);
    QFETCH(qlonglong, days);
    QFETCH(QString, best);
    QFETCH(double, best_value);
    service_->clear();
    service_->set_reply(QStringLiteral("/fund/get_fund_manager_by_fund_code"), 200,
                        R"({"code":200,"data":[)" + row + "]}");
    QObject context;
    ServiceOutcome<std::optional<services::FundManagerFacts>> outcome;
    services::fetch_fund_manager_facts(code, &context, outcome.done(), outcome.failed());
    QVERIFY(outcome.wait());
    // There are two layers of optional: the outer one says that the call succeeded, the inner one
    // that there was a row. Both must be set before the facts are read, hence the second check and
    // the double dereference further down.
    QCOMPARE(bool(outcome.records), ok);
    if (!ok) {
        QCOMPARE(outcome.failure->text, QString());
        return;
    }
    QVERIFY(*outcome.records);
    const services::FundManagerFacts &facts = **outcome.records;
    // -1 stands for no value, so a row with a real -1 day could not be told from one without days.
    QCOMPARE(facts.experience_days.value_or(-1), days);
    QCOMPARE(facts.best_returns, best);
    // NaN never equals itself, so absence is tested with qIsNaN and the value is compared only
    // when there is one.
    QCOMPARE(bool(facts.best_returns_value), !qIsNaN(best_value));
    if (facts.best_returns_value)
        QCOMPARE(*facts.best_returns_value, best_value);
}

// A fund code sent as a number has lost its leading zeros: it reads "--", never as a code.
void TestFundDetailInfo::codes_sent_as_numbers_are_no_codes()
{
    // Two calls read fund codes, and both must refuse numbers. As a number, 000106 would arrive as
    // 106, and the lost zeros cannot be told from the value alone.
    service_->clear();
    service_->set_reply(QStringLiteral("/fund/get_fund_manager_current_funds_by_fund_code"), 200,
                        R"({"code":200,"data":[{"fund_code":20063,"fund_abbr":"甲"},{"fund_code":"000106",)"
                        R"("fund_abbr":"乙"},{"fund_code":106.0,"fund_abbr":"丙"},{"fund_abbr":"丁"}]})");
    service_->set_reply(
        QStringLiteral("/fund/fund_split_by_fund_code"), 200,
        R"({"code":200,"data":[{"fund_code":1941,"fund_abbr":"甲"},{"fund_code":"001941"}]})");
    // Both calls are started before either is waited for, and they share this context, which has
    // to outlive the two waits.
    QObject context;
    ServiceOutcome<QList<services::ManagedFund>> managed;
    services::fetch_manager_current_funds(code, &context, managed.done(), managed.failed());
    ServiceOutcome<QList<services::FundSplit>> splits;
    services::fetch_fund_splits(code, &context, splits.done(), splits.failed());
    QVERIFY(managed.wait());
    QVERIFY(splits.wait());
    QVERIFY(managed.records);
    QStringList codes;
    for (const services::ManagedFund &fund : *managed.records)
        codes << fund.fund_code;
    // The third row sends 106.0 and is refused like the integer in the first; the fourth has no
    // code at all and reads "None". The extra parentheses keep the commas of the braced list from
    // splitting the macro's arguments.
    QCOMPARE(codes, (QStringList{"--", "000106", "--", "None"}));
    QVERIFY(splits.records);
    // The list is reused, so the codes of the managed funds must go before the splits are
    // gathered.
    codes.clear();
    for (const services::FundSplit &split : *splits.records)
        codes << split.fund_code;
    QCOMPARE(codes, (QStringList{"--", "001941"}));
}

void TestFundDetailInfo::announcements_newest_first()
{
    service_->clear();
    // The newest date is in the middle, so neither the given order nor its reverse is sorted
    // newest first. The first and last rows share a date, which tests that equal dates keep their
    // order.
    const QByteArray body = R"({"code":200,"data":[{"公告标题":"a","公告日期":"2024-01-02","报告ID":"A"},)"
                            R"({"公告标题":3,"公告日期":"2025-05-06","报告ID":17},)"
                            R"({"公告日期":"2024-01-02","报告ID":1.5}]})";
    // Both paths serve the same body, so a difference in order can only come from the category.
    for (const char *path : {"/fund/fund_announcement_all", "/fund/fund_announcement_report_em"})
        service_->set_reply(QString::fromUtf8(path), 200, body);
    QObject context;
    ServiceOutcome<QList<services::FundAnnouncement>> all;
    ServiceOutcome<QList<services::FundAnnouncement>> reports;
    services::fetch_fund_announcements(services::AnnouncementCategory::All, code, &context, all.done(),
                                       all.failed());
    services::fetch_fund_announcements(services::AnnouncementCategory::Report, code, &context, reports.done(),
                                       reports.failed());
    QVERIFY(all.wait());
    QVERIFY(reports.wait());
    QVERIFY(all.records && reports.records);
    // All in the service's order; the other categories newest first, equal dates kept in order.
    QVERIFY(all.records->at(0).date == QStringLiteral("2024-01-02"));
    // The sorted order is the row of 2025-05-06, then "a", then the untitled row, which followed
    // "a" in the reply.
    QVERIFY(reports.records->at(0).date == QStringLiteral("2025-05-06"));
    QVERIFY(reports.records->at(1).title == QStringLiteral("a"));
    QVERIFY(reports.records->at(2).title == std::nullopt);
    // A title only as text, a report id as text or integer.
    QVERIFY(reports.records->at(0).title == std::nullopt);
    QVERIFY(reports.records->at(0).report_id == QStringLiteral("17"));
    QVERIFY(reports.records->at(1).report_id == QStringLiteral("A"));
    // The integer 17 became the text "17", but 1.5 is not an integer and gives no id.
    QVERIFY(reports.records->at(2).report_id == std::nullopt);
}

// The first row mixes numbers and texts to pin down how each figure is read; the second holds
// ranks too large to store.
void TestFundDetailInfo::analysis_figures()
{
    service_->clear();
    service_->set_reply(
        QStringLiteral("/fund/fund_individual_analysis_xq_df"), 200,
        R"({"code":200,"data":[{"周期":"近1年","较同类风险收益比":85.9,"较同类抗风险波动":"62",)"
        R"("年化波动率":0,"年化夏普比率":"0","最大回撤":""},)"
        R"({"周期":"近3年","较同类风险收益比":1e300,"较同类抗风险波动":-1e300}]})");
    QObject context;
    ServiceOutcome<QList<services::FundRiskAnalysis>> outcome;
    services::fetch_fund_risk_analysis(code, &context, outcome.done(), outcome.failed());
    QVERIFY(outcome.wait());
    QVERIFY(outcome.records);
    // A reference into the outcome's list, valid only while outcome and its records are left
    // unchanged.
    const services::FundRiskAnalysis &row = outcome.records->first();
    QVERIFY(row.period == QStringLiteral("近1年"));
    // The rank 85.9 is cut to 85, not rounded to 86; the text "62" below is read as a number.
    QVERIFY(row.risk_income_rank == 85LL);
    QVERIFY(row.risk_fluctuation_rank == 62LL);
    QVERIFY(row.volatility == std::nullopt); // the number 0 is no figure
    QVERIFY(row.sharpe_ratio == 0.0);        // the text "0" is one
    QVERIFY(row.max_drawdown == std::nullopt);
    // Ranks beyond the whole range are none.
    QCOMPARE(outcome.records->size(), 2);
    // A rank out of range costs only itself and the row is kept, whereas days out of range in the
    // manager's facts refuse the whole answer.
    QVERIFY(outcome.records->at(1).risk_income_rank == std::nullopt);
    QVERIFY(outcome.records->at(1).risk_fluctuation_rank == std::nullopt);
}

// Supplies main() with the application object that the event loop and the network calls depend on.
// The moc output included after it is needed because the Q_OBJECT class is defined in this source
// file.
QTEST_MAIN(TestFundDetailInfo)
#include "tst_fund_detail_info.moc"
