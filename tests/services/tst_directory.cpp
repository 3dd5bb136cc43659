#include "local_service_fixture.h"
#include "reply_cases.h"
#include "service_outcome.h"
#include "temp_home.h"

#include "services/directory.h"

#include <QObject>
#include <QTest>

#include <functional>

namespace {

using services::Stage;

// What a call of the directory answered, whatever its records.
struct Answer : CallAnswers
{
    bool has_result = false;
    bool has_data = false;
    int rows = 0;
    int groups = 0;
    int left_out = 0;
    std::optional<int> page_count;
    QStringList codes; // fund codes of the rows, as texts
};

enum class Shape { Paged, Filter, Names, Choices, NewFunds };

struct Call
{
    const char *name;
    QString path;
    Shape shape;
    bool funds;      // a list of funds (elements that are no objects are counted as left out)
    QString subject; // of the failure texts
    std::function<void(QObject *context, Answer &answer)> start;
};

void take_list(Answer &answer, const services::RecordList &list)
{
    ++answer.answers;
    answer.has_result = list.has_result;
    answer.has_data = list.has_data;
    answer.rows = int(list.rows.size());
    answer.groups = int(list.groups.size());
    answer.left_out = list.left_out;
    answer.page_count = list.page_count;
    for (const services::Record &row : list.rows)
        answer.codes.append(row.value("fund_code").text);
}

services::Handler<services::RecordList> list_done(Answer &answer)
{
    return [&answer](const services::RecordList &list) { take_list(answer, list); };
}

services::FailureHandler failed(Answer &answer)
{
    return answer.failed();
}

using Fetch = QNetworkReply *(*)(int, int, QObject *, services::Handler<services::RecordList>,
                                 services::FailureHandler);

Call paged(const char *name, const QString &path, bool funds, const QString &subject, Fetch fetch)
{
    return {name, path, Shape::Paged, funds, subject, [fetch](QObject *context, Answer &answer) {
                fetch(1, 20, context, list_done(answer), failed(answer));
            }};
}

template <class Start>
Call filter(const char *name, const QString &path, bool funds, const QString &subject, Start start)
{
    return {name, path, Shape::Filter, funds, subject, [start](QObject *context, Answer &answer) {
                start(context, list_done(answer), failed(answer));
            }};
}

QList<Call> calls()
{
    using services::Handler;
    using services::RecordList;
    const QString managers = QStringLiteral("基金经理");
    return {
        paged("company page", "/fund/fund_company_list_pagination", false, "基金公司",
              services::fetch_fund_company_page),
        filter("companies by letter", "/fund/filter_fund_company_by_letter", false, "基金公司名称",
               [](QObject *c, Handler<RecordList> d, services::FailureHandler f) {
                   services::fetch_fund_companies_by_letter("A", c, d, f);
               }),
        paged("manager page", "/fund/fund_manager_list_pagination", false, managers,
              services::fetch_fund_manager_page),
        filter("managers by company", "/fund/filter_fund_manager_by_company", false, managers,
               [](QObject *c, Handler<RecordList> d, services::FailureHandler f) {
                   services::fetch_fund_managers_by_company(QStringLiteral("甲基金"), c, d, f);
               }),
        filter("managers by letter", "/fund/filter_fund_manager_by_letter", false, managers,
               [](QObject *c, Handler<RecordList> d, services::FailureHandler f) {
                   services::fetch_fund_managers_by_letter("Z", c, d, f);
               }),
        filter("managers by name", "/fund/search_fund_manager_by_name", false, managers,
               [](QObject *c, Handler<RecordList> d, services::FailureHandler f) {
                   services::search_fund_managers_by_name("zs", "pinyin", c, d, f);
               }),
        {"manager companies", "/fund/fund_company_name_list_for_manager", Shape::Names, false,
         "基金经理对应公司",
         [](QObject *c, Answer &answer) {
             services::fetch_fund_company_names_for_manager(
                 c,
                 [&answer](const services::NameList &names) {
                     ++answer.answers;
                     answer.has_data = names.has_data;
                     answer.rows = int(names.names.size());
                 },
                 failed(answer));
         }},
        paged("dividend page", "/fund/fund_dividend_list_pagination", true, "基金分红",
              services::fetch_fund_dividend_page),
        filter("dividends by year", "/fund/fund_dividend_by_year", true, "基金分红",
               [](QObject *c, Handler<RecordList> d, services::FailureHandler f) {
                   services::fetch_fund_dividends_by_year("2025", c, d, f);
               }),
        paged("split page", "/fund/fund_split_list_pagination", true, "基金拆分",
              services::fetch_fund_split_page),
        filter("splits by year", "/fund/fund_split_by_year", true, "基金拆分",
               [](QObject *c, Handler<RecordList> d, services::FailureHandler f) {
                   services::fetch_fund_splits_by_year("2025", c, d, f);
               }),
        paged("dividend rank page", "/fund/fund_dividend_rank_pagination", true, "基金分红排行",
              services::fetch_fund_dividend_rank_page),
        paged("rating page", "/fund/fund_rating_all_pagination", true, "基金评级",
              services::fetch_fund_rating_page),
        filter("ratings by company and type", "/fund/fund_rating_by_company_and_type", true, "基金评级",
               [](QObject *c, Handler<RecordList> d, services::FailureHandler f) {
                   services::fetch_fund_ratings_by_company_and_type(QString(), QStringLiteral("股票型"), c, d,
                                                                    f);
               }),
        {"rating choices", "/fund/fund_company_and_type_for_rating", Shape::Choices, false, "基金公司及类型",
         [](QObject *c, Answer &answer) {
             services::fetch_fund_rating_choices(
                 c,
                 [&answer](const services::RatingChoices &choices) {
                     ++answer.answers;
                     answer.has_data = choices.companies.has_value();
                     answer.rows = int(choices.companies.value_or(QStringList()).size());
                     answer.groups = int(choices.types.value_or(QStringList()).size());
                 },
                 failed(answer));
         }},
        {"new funds", "/fund/fund_new_found_ths", Shape::NewFunds, false, "新发基金",
         [](QObject *c, Answer &answer) {
             services::fetch_new_funds(QStringLiteral("全部"), c, list_done(answer), failed(answer));
         }},
    };
}

// A reply body with `payload` under the call's payload key.
QByteArray with_payload(Shape shape, const QByteArray &payload)
{
    const QByteArray key = shape == Shape::NewFunds ? "data" : "result";
    return "{\"code\":200,\"message\":\"\",\"" + key + "\":" + payload + "}";
}

} // namespace

class TestDirectory : public QObject
{
    Q_OBJECT

private slots:
    void replies_data();
    void replies();
    void dropped_with_its_context_data();
    void dropped_with_its_context();

private:
    TempHome home_;
    LocalServiceFixture service_;
};

void TestDirectory::replies_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("stage");    // services::Stage; None: records
    QTest::addColumn<QString>("text"); // the failure text begins with it

    const QList<Call> all = calls();
    for (int i = 0; i < all.size(); ++i) {
        const Call &call = all.at(i);
        const QString query = QStringLiteral("查询") + call.subject;
        const QString parse = (call.shape == Shape::Names || call.shape == Shape::Choices)
                                  ? QStringLiteral("解析") + call.subject + QStringLiteral("异常:")
                                  : QStringLiteral("解析") + call.subject + QStringLiteral("数据异常:");
        const QString network = call.shape == Shape::Choices ? QStringLiteral("查询公司及类型请求失败.")
                                                             : query + QStringLiteral("请求失败.");
        auto row = [&](const char *tag) { return &QTest::addRow("%s: %s", call.name, tag); };
        const int none = int(Stage::None);
        *row("stand-in reply") << i << QString() << 0 << QByteArray() << none << QString();
        *row("wrong row types") << i << QStringLiteral("wrong types") << 0 << QByteArray() << none
                                << QString();
        *row("server error") << i << QString() << 500 << QByteArray(R"({"error":"boom"})")
                             << int(Stage::Network) << network;
        *row("not JSON") << i << QString() << 200 << QByteArray("<html>") << int(Stage::Body)
                         << parse + reply_cases::NOT_JSON;
        *row("code as text") << i << QString() << 200 << QByteArray(R"({"code":"200","message":"no"})")
                             << int(Stage::Envelope)
                             << query + QStringLiteral("失败:") + reply_cases::CODE_NOT_NUMBER;
        *row("missing payload") << i << QString() << 200 << QByteArray(R"({"code":200,"message":""})") << none
                                << QString();
        const QByteArray empty = call.shape == Shape::NewFunds  ? QByteArray("[]")
                                 : call.shape == Shape::Choices ? QByteArray("{}")
                                                                : QByteArray(R"({"data":[]})");
        *row("empty list") << i << QString() << 200 << with_payload(call.shape, empty) << none << QString();
        if (call.shape == Shape::Paged)
            *row("result a list") << i << QString() << 200 << with_payload(call.shape, "[1]")
                                  << int(Stage::Records) << parse + QStringLiteral("result 不是对象");
        if (call.shape == Shape::NewFunds)
            *row("data an object") << i << QString() << 200 << with_payload(call.shape, R"({"a":1})")
                                   << int(Stage::Records)
                                   << QStringLiteral("解析新发基金数据异常:data 不是列表");
        if (call.funds)
            *row("rows without a fund code")
                << i << QString() << 200
                << with_payload(call.shape,
                                QByteArray(R"({"page":1,"data":[{"fund_code":"000001"},{"fund_code":1},)") +
                                    R"({"fund_code":"12"},3,{"fund_code":"000002"}]})")
                << none << QString();
    }
}

void TestDirectory::replies()
{
    QFETCH(int, call);
    QFETCH(QString, fault);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, stage);
    QFETCH(QString, text);
    QVERIFY(service_.isValid());
    const Call c = calls().at(call);
    reply_cases::set_fault(service_, c.path, status, body, !fault.isEmpty());

    QObject context;
    Answer answer;
    c.start(&context, answer);
    QVERIFY(answer.wait());
    QCOMPARE(service_->request_count(c.path), 1);
    if (stage != int(Stage::None)) {
        reply_cases::check_failure(answer, stage, text);
        return;
    }
    QVERIFY2(!answer.failure, qPrintable(answer.failure ? answer.failure->text : QString()));
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    if (tag.endsWith(QStringLiteral("stand-in reply"))) {
        if (c.shape != Shape::Filter)
            QVERIFY(answer.has_data);
        if (c.shape == Shape::Paged)
            QVERIFY(answer.page_count.value_or(0) > 0);
    } else if (tag.endsWith(QStringLiteral("wrong row types"))) {
        // Wrong values are kept for the page to show as it shows them, a fund code that cannot be
        // read too: every row stays an object, so nothing is left out.
        QCOMPARE(answer.left_out, 0);
    } else if (tag.endsWith(QStringLiteral("missing payload"))) {
        QVERIFY(!answer.has_data);
        QCOMPARE(answer.rows + answer.groups, 0);
        if (c.shape == Shape::Paged)
            QVERIFY(!answer.has_result);
    } else if (tag.endsWith(QStringLiteral("empty list"))) {
        QVERIFY(!answer.has_data);
        QCOMPARE(answer.rows + answer.groups, 0);
        if (c.shape == Shape::Paged)
            QVERIFY(answer.has_result);
    } else if (tag.endsWith(QStringLiteral("rows without a fund code"))) {
        QVERIFY(answer.has_data);
        // Every object is a row, whatever its code; only the element that is no object is left out.
        QCOMPARE(answer.codes, (QStringList{"000001", "1", "12", "000002"}));
        QCOMPARE(answer.left_out, 1);
        if (c.shape == Shape::Paged)
            QCOMPARE(answer.page_count, std::nullopt);
    }
}

void TestDirectory::dropped_with_its_context_data()
{
    QTest::addColumn<int>("call");
    const QList<Call> all = calls();
    for (int i = 0; i < all.size(); ++i)
        QTest::newRow(all.at(i).name) << i;
}

void TestDirectory::dropped_with_its_context()
{
    QFETCH(int, call);
    const Call c = calls().at(call);
    reply_cases::check_dropped<Answer>(service_, c.path, c.start);
}

QTEST_MAIN(TestDirectory)
#include "tst_directory.moc"
