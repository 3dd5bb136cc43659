/*
 * Tests the directory's fetch calls against a local service that sends chosen reply bodies. A
 * single table, calls(), describes each fetch by its path, payload shape, failure subject and a
 * start function, and the tests pick calls from it by index. A test sets the reply for a path,
 * starts the call and waits while the handlers fill an Answer through a reference, so the Answer
 * and the context object have to outlive the wait. What was collected is then compared as flags
 * and counts, or as one line of text that spells out every row. Later tests cover long filter
 * results, which arrive as a first part and a rest, and calls whose context goes away.
 */
#include "local_service_fixture.h"
#include "reply_cases.h"
#include "service_outcome.h"
#include "temp_home.h"

#include "services/directory.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using services::Stage;

// What a call of the directory answered, whatever its records (a result in two parts: both).
struct Answer : CallAnswers
{
    // These fields start as if nothing had come, so a shape that never sets one leaves it so: a
    // list of names has no has_result and no page_count.
    bool has_result = false;
    bool has_data = false;
    int rows = 0;
    int groups = 0;
    // Counted over the whole result, not over one part of it.
    int left_out = 0;
    std::optional<int> page_count;
    QStringList codes; // fund codes of the rows, as texts
    // Kept as handed over, one entry per call of the handler, for tests that look at how a result
    // was split.
    QList<services::RecordList> parts;
};

// The shape settles which replies make sense for a call and which failures it has to give.
// NewFunds differs in that its payload is a bare list under `data`, where the other shapes read
// `result`.
enum class Shape { Paged, Filter, Names, Choices, NewFunds };

struct Call
{
    // Begins the row tags of replies() and is the key for call_named(), so a new name has to be
    // given there too.
    const char *name;
    QString path;
    Shape shape;
    bool funds;      // a list of funds (elements that are no objects are counted as left out)
    QString subject; // of the failure texts
    // Sends the request and returns at once. The handlers it installs write to `answer` by
    // reference later on, so the caller keeps `answer` and `context` alive until the reply is in.
    std::function<void(QObject *context, Answer &answer)> start;
};

// Adds up one call's answers. A whole result or a first part sets the fields, a rest adds to them:
// 250 values with a number at place 120 give 100 rows and left_out 1 first, then 149 more rows,
// 249 in all.
void take_list(Answer &answer, const services::RecordList &list)
{
    ++answer.answers;
    answer.parts.append(list);
    // Only rows, groups and codes grow here. The flags, the page count and left_out already came
    // with the first part and describe the whole result, so taking them again from the rest could
    // spoil them.
    if (list.part == services::RecordList::Part::Rest) {
        answer.rows += int(list.rows.size());
        answer.groups += int(list.groups.size());
        for (const services::Record &row : list.rows)
            answer.codes.append(row.value("fund_code").text);
        return;
    }
    answer.has_result = list.has_result;
    answer.has_data = list.has_data;
    answer.rows = int(list.rows.size());
    answer.groups = int(list.groups.size());
    answer.left_out = list.left_out;
    answer.page_count = list.page_count;
    for (const services::Record &row : list.rows)
        answer.codes.append(row.value("fund_code").text);
}

// The handler holds a reference, not a copy, and may be called twice for one request, once for
// each part.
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

// Wraps a page fetch, which differs from the others of its shape only in the function called, so a
// plain function pointer is enough. It asks for page 1 with 20 rows; a body set by a test is sent
// whatever was asked.
Call paged(const char *name, const QString &path, bool funds, const QString &subject, Fetch fetch)
{
    return {name, path, Shape::Paged, funds, subject, [fetch](QObject *context, Answer &answer) {
                fetch(1, 20, context, list_done(answer), failed(answer));
            }};
}

// Filter fetches each take arguments of their own. The small function given as `start` fixes those
// and leaves one common form: context, done, failed.
template <class Start>
Call filter(const char *name, const QString &path, bool funds, const QString &subject, Start start)
{
    return {name, path, Shape::Filter, funds, subject, [start](QObject *context, Answer &answer) {
                start(context, list_done(answer), failed(answer));
            }};
}

// Built anew on each call and in the same order each time, which is why a data function can store
// an index in its column and the test can look the call up again with calls().at(). A call added
// here gets the rows of replies() and dropped_with_its_context() without further work.
QList<Call> calls()
{
    using services::Handler;
    using services::RecordList;
    // replies_data() compares a call's subject with this same text to know that its `data` is an
    // object of groups rather than a list, so the two have to change together.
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
                     // This result is no RecordList, so it is counted by hand; without the step on
                     // `answers` the call would look unanswered.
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
                     // Only the companies decide has_data. The types are counted as groups, so
                     // that the checks on rows + groups cover both lists; a list that is absent
                     // counts as 0.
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
    // With the wrong key the payload would read as missing, and the rows that expect a failure
    // would get an empty success instead.
    const QByteArray key = shape == Shape::NewFunds ? "data" : "result";
    return "{\"code\":200,\"message\":\"\",\"" + key + "\":" + payload + "}";
}

// Finds the index that the `call` column wants. The names are compared as QByteArray, by content;
// comparing the two pointers would not do.
int call_named(const char *name)
{
    const QList<Call> all = calls();
    for (int i = 0; i < all.size(); ++i) {
        if (QByteArray(all.at(i).name) == name)
            return i;
    }
    // No such call. The index goes straight to calls().at(), which takes no negative one, so the
    // names used in the data functions have to match the table exactly.
    return -1;
}

// Writes a value so that its kind shows: the text "0.05" becomes "0.05"=0.05 with its quotes, the
// number 0.05 stays bare, and a text that holds no number has no equals sign.
QString value_text(const services::Value &value)
{
    switch (value.kind) {
    case services::Value::Kind::Absent:
        return QStringLiteral("absent");
    case services::Value::Kind::Null:
        return QStringLiteral("null");
    case services::Value::Kind::Text:
        // QString::number writes at most six significant digits and picks the short form, so "
        // 1E+05 " ends in =100000 and "1e-5" in =1e-05. Expected texts have to be written that
        // way.
        return QLatin1Char('"') + value.text + QLatin1Char('"') +
               (value.number ? QLatin1Char('=') + QString::number(*value.number) : QString());
    case services::Value::Kind::Other:
        // Its text is the display rule's, read from the same value as a tree's.
        return QStringLiteral("other");
    // The remaining kinds show their own text, without quotes: a true in the reply reads as True.
    default:
        return value.text;
    }
}

// Keeps the members in the order the record holds them, so a comparison also checks the place of a
// member that was named twice.
QString row_text(const services::Record &row)
{
    QStringList members;
    for (const auto &[name, value] : row.fields())
        members.append(QString::fromUtf8(name) + QLatin1Char(':') + value_text(value));
    return QLatin1Char('{') + members.join(QLatin1Char(' ')) + QLatin1Char('}');
}

// What a list holds, in a line: its flags and counts, then its rows (groups in brackets).
QString list_text(const services::RecordList &list)
{
    // Flags are written only when something is absent, so a plain list of rows shows nothing but
    // its rows, and an empty list inside a good result shows just "no data".
    QStringList parts;
    if (!list.has_result)
        parts.append(QStringLiteral("no result"));
    if (!list.has_data)
        parts.append(QStringLiteral("no data"));
    if (list.left_out > 0)
        parts.append(QStringLiteral("out %1").arg(list.left_out));
    // One of the three numbers is enough for the page part, and the others show as a dash: a page
    // of 1 alone gives "page 1/-/-". With none of them readable the whole part is left out.
    if (list.page || list.page_size || list.page_count) {
        auto number = [](const std::optional<long long> &n) {
            return n ? QString::number(*n) : QStringLiteral("-");
        };
        parts.append(QStringLiteral("page %1/%2/%3")
                         .arg(number(list.page), number(list.page_size), number(list.page_count)));
    }
    for (const services::Record &row : list.rows)
        parts.append(row_text(row));
    for (const QList<services::Record> &group : list.groups) {
        QStringList rows;
        for (const services::Record &row : group)
            rows.append(row_text(row));
        parts.append(QLatin1Char('[') + rows.join(QLatin1Char(' ')) + QLatin1Char(']'));
    }
    return parts.join(QLatin1Char(' '));
}

// Takes the key itself rather than a shape, for bodies that are written by hand for one call.
QByteArray enveloped(const QByteArray &key, const QByteArray &payload)
{
    return "{\"code\":200,\"message\":\"\",\"" + key + "\":" + payload + "}";
}

// `count` rows of funds ({"fund_code":"000007"}), or of groups ({"m7":[{"name":"7"}]}), the one at
// `odd` (when >= 0) a number rather than a row.
QByteArray long_data(int count, bool groups, int odd = -1)
{
    // Each row carries its own place, padded to six digits for funds, so a test can tell from the
    // rows alone whether one is lost, doubled or moved. The default `odd` of -1 equals no place,
    // so every value is then a proper row or group.
    QByteArrayList items;
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (groups)
            items.append("\"m" + n + "\":" + (i == odd ? n : "[{\"name\":\"" + n + "\"}]"));
        else
            items.append(
                i == odd ? n : "{\"fund_code\":\"" + QByteArray::number(i).rightJustified(6, '0') + "\"}");
    }
    // The form for funds ends in "]}", and rest_of_a_long_result_checked() cuts off exactly those
    // two characters to go on with the list. The form for groups ends otherwise and cannot be
    // extended so.
    const QByteArray joined = items.join(',');
    return groups ? "{\"data\":{" + joined + "}}" : "{\"data\":[" + joined + "]}";
}

} // namespace

// Qt Test runs each slot once for every row of the slot of the same name with _data added. All of
// them share one service, so each test sets the reply for its path before it starts a call.
class TestDirectory : public QObject
{
    Q_OBJECT

private slots:
    void replies_data();
    void replies();
    void read_as_sent_data();
    void read_as_sent();
    void long_results_in_two_parts_data();
    void long_results_in_two_parts();
    void rest_read_when_asked();
    void rest_of_a_long_result_checked_data();
    void rest_of_a_long_result_checked();
    void dropped_with_its_context_data();
    void dropped_with_its_context();

private:
    // The answer of `c` once its path answers `body` (a result in two parts: both parts).
    Answer answer_of(const Call &c, const QByteArray &body);

    // Members are built in the order they are declared and destroyed in reverse, so the home is
    // there before the service starts and until it is gone.
    TempHome home_;
    LocalServiceFixture service_;
};

// QVERIFY leaves a function by a plain return, which a function with a result cannot do. A wait
// that ends with no answer is therefore left to the callers, who check that `answers` is above 0
// before they read the rest.
Answer TestDirectory::answer_of(const Call &c, const QByteArray &body)
{
    service_->set_reply(c.path, 200, body);
    QObject context;
    Answer answer;
    c.start(&context, answer);
    answer.wait();
    return answer;
}

void TestDirectory::replies_data()
{
    // The index stands for the call, since Call holds a function and is no type a test column
    // takes as it is.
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
        // Names and choices have a shorter text for a reply that cannot be read: 解析基金公司及类型异常: for
        // the rating choices, but 解析基金分红数据异常: for the dividend lists.
        const QString parse = (call.shape == Shape::Names || call.shape == Shape::Choices)
                                  ? QStringLiteral("解析") + call.subject + QStringLiteral("异常:")
                                  : QStringLiteral("解析") + call.subject + QStringLiteral("数据异常:");
        // The rating choices word this failure on their own, without the 基金 their subject begins
        // with; the other calls build it from the subject, as in 查询基金分红请求失败.
        const QString network = call.shape == Shape::Choices ? QStringLiteral("查询公司及类型请求失败.")
                                                             : query + QStringLiteral("请求失败.");
        // The tag reads like "split page: empty list", and replies() chooses its checks by how the
        // tag ends. A case renamed here but not there would still run, but only be checked for not
        // failing.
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
        // Calls on managers get an empty list here too, although their `data` is an object of
        // groups: an empty container of either kind is read as no data, not as a fault.
        const QByteArray empty = call.shape == Shape::NewFunds  ? QByteArray("[]")
                                 : call.shape == Shape::Choices ? QByteArray("{}")
                                                                : QByteArray(R"({"data":[]})");
        *row("empty list") << i << QString() << 200 << with_payload(call.shape, empty) << none << QString();
        // Only a page refuses a `result` that is a list. A filter takes the same thing as no data,
        // which read_as_sent_data() shows with "filter result a list".
        if (call.shape == Shape::Paged)
            *row("result a list") << i << QString() << 200 << with_payload(call.shape, "[1]")
                                  << int(Stage::Records) << parse + QStringLiteral("result 不是对象");
        if (call.shape == Shape::NewFunds)
            *row("data an object") << i << QString() << 200 << with_payload(call.shape, R"({"a":1})")
                                   << int(Stage::Records)
                                   << QStringLiteral("解析新发基金数据异常:data 不是列表");
        // A `data` of the wrong kind cannot be read: it is no empty list.
        if (call.shape == Shape::Paged || call.shape == Shape::Filter) {
            // Managers come as an object of groups, the others as a list, so each is sent the
            // other's container, and this one holds something. The text names the kind that was
            // wanted.
            const bool groups = call.subject == QStringLiteral("基金经理");
            const QString wrong =
                parse + (groups ? QStringLiteral("data 不是对象") : QStringLiteral("data 不是列表"));
            *row("data of the wrong kind")
                << i << QString() << 200
                << with_payload(call.shape, groups ? R"({"data":[{"name":"a"}]})" : R"({"data":{"a":1}})")
                << int(Stage::Records) << wrong;
            *row("data a text") << i << QString() << 200 << with_payload(call.shape, R"({"data":"x"})")
                                << int(Stage::Records) << wrong;
            *row("data an empty container of the other kind")
                << i << QString() << 200
                << with_payload(call.shape, groups ? R"({"data":[]})" : R"({"data":{}})") << none
                << QString();
        }
        // Five values, of which four are objects: the codes 1 and "12" are no proper fund codes
        // but their rows stay, and only the bare 3 is left out. The body names a page but no
        // page_count, so a paged call has to report the count as absent.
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
    // Has to come before the call starts, or the request could meet the reply of the row before.
    // Only whether `fault` is empty matters, not what it says.
    reply_cases::set_fault(service_, c.path, status, body, !fault.isEmpty());

    QObject context;
    Answer answer;
    c.start(&context, answer);
    QVERIFY(answer.wait());
    // Exactly one request, on the failing rows as well: a call that tried again by itself after
    // the 500 would be caught here.
    QCOMPARE(service_->request_count(c.path), 1);
    if (stage != int(Stage::None)) {
        reply_cases::check_failure(answer, stage, text);
        return;
    }
    // The message may be built even when the check passes, so it has to look whether there is a
    // failure before it takes the text.
    QVERIFY2(!answer.failure, qPrintable(answer.failure ? answer.failure->text : QString()));
    // The tag starts with the name of the call, which differs from row to row, so only its end can
    // be compared.
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    if (tag.endsWith(QStringLiteral("stand-in reply"))) {
        // A filter only has to succeed here, with rows or without. The other shapes have to bring
        // data, and a page a count above zero as well.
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
        // Asked of pages alone: has_result says little for a filter, which has it set even when
        // its `result` is a list, and names and choices do not report it.
        if (c.shape == Shape::Paged)
            QVERIFY(!answer.has_result);
    } else if (tag.endsWith(QStringLiteral("empty list"))) {
        // An empty list counts as no data, just as a missing payload does. For a page, has_result
        // is what tells the two apart: set here, not set there.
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

// Rows as the service sends them, read as a parsed tree reads them: numbers as texts, members
// named twice (the last value counts, in the first one's place), lists and objects inside rows,
// members of the wrong kind, and replies whose checks fail after the rows or that end too soon.
void TestDirectory::read_as_sent_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("read"); // the rows read, or the whole failure text

    // A page is used for most rows because it shows the most in one line: page numbers, left out
    // values and fund rows, all in one part.
    const int page = call_named("dividend page");
    auto result = [](const QByteArray &payload) { return enveloped("result", payload); };
    // Page numbers may come as a text, with blanks around it, or as 3.0, and all read as whole
    // numbers: 2/20/3. In a row the text keeps its quotes beside the number it holds, so 0.05 sent
    // as text and as a number stay distinct.
    QTest::newRow("numbers as texts")
        << page
        << result(R"({"page":"2","page_size":" 20 ","page_count":3.0,"data":[{"fund_code":"000001",)"
                  R"("dividend":"0.05"},{"fund_code":"000002","dividend":0.05}]})")
        << R"(page 2/20/3 {fund_code:"000001"=1 dividend:"0.05"=0.05} {fund_code:"000002"=2 dividend:0.05})";
    // The text is kept as sent, blanks included, while the number is read without them. A number
    // has to fill the whole text, so "12abc" is not 12, and "inf" is no number either.
    QTest::newRow("texts that hold a number or not")
        << page << result(R"({"data":[{"a":"-0.05","b":" 12 ","c":"1e3","d":"12abc","e":"--","f":"inf"}]})")
        << R"({a:"-0.05"=-0.05 b:" 12 "=12 c:"1e3"=1000 d:"12abc" e:"--" f:"inf"})";
    // Dates and times hold no number; signs and exponents where a number has them do.
    QTest::newRow("dates, times and signs")
        << page
        << result(R"({"data":[{"a":"2024-06-04","b":"10:30","c":"2024/06/04","d":"1e-5","e":"+5","f":"-.5",)"
                  R"("g":"1.-5","h":" 1E+05 ","i":"5-","j":"-","k":"1e5-3"}]})")
        << R"({a:"2024-06-04" b:"10:30" c:"2024/06/04" d:"1e-5"=1e-05 e:"+5"=5 f:"-.5"=-0.5 g:"1.-5" h:" 1E+05 "=100000 i:"5-" j:"-" k:"1e5-3"})";
    // The second `data` is empty and replaces the row already read, and the null replaces page 1,
    // so neither the row nor a page part is left.
    QTest::newRow("members named twice")
        << page << result(R"({"data":[{"fund_code":"000001"}],"page":1,"data":[],"page":null})") << "no data";
    // The second `a` takes the first one's place, before `b`, and no trace of the 1 remains. Three
    // values are left out: 5, "x" and the inner list, whose own object is not lifted out as a row.
    QTest::newRow("rows holding lists, objects and flags")
        << page
        << result(R"({"data":[{"fund_code":"000001","a":1,"b":{"x":[1,{"y":null}]},"a":"--","c":[],)"
                  R"("d":true},5,"x",[{"fund_code":"000002"}]]})")
        << R"(out 3 {fund_code:"000001"=1 a:"--" b:other c:other d:True})";
    QTest::newRow("members of the wrong kinds")
        << page << result(R"({"data":[],"page":[1],"page_count":{"n":2}})") << "no data";
    QTest::newRow("data of the wrong kind") << page << result(R"({"data":{"fund_code":"000001"},"page":1})")
                                            << QStringLiteral("解析基金分红数据异常:data 不是列表");
    // The wrong kind is judged only when the last `data` is known: alone it is a failure, as in
    // the row before, but here the list that follows makes the result good.
    QTest::newRow("data of the wrong kind, then a list")
        << page << result(R"({"data":{"fund_code":"000001"},"data":[{"fund_code":"000002"}]})")
        << R"({fund_code:"000002"=2})";
    QTest::newRow("result a text") << page << result(R"("abc")")
                                   << QStringLiteral("解析基金分红数据异常:result 不是对象");
    // The later, empty `result` wins and drops the row of the first. An object with no members
    // counts as no result at all, unlike one that holds an empty `data`.
    QTest::newRow("result twice")
        << page
        << QByteArray(R"({"code":200,"message":"","result":{"data":[{"fund_code":"000001"}]},"result":{}})")
        << "no result no data";
    // A reader that looked for the name `result` at any depth would find this row. Only a member
    // of the outermost object counts.
    QTest::newRow("result only inside another member")
        << page << QByteArray(R"({"code":200,"message":{"result":{"data":[{"fund_code":"000009"}]}}})")
        << "no result no data";
    // Members may come in any order, so rows read before the code is known must not be handed
    // over: the 500 turns the whole reply into a failure with the message's text.
    QTest::newRow("code after the result")
        << page << QByteArray(R"({"result":{"data":[{"fund_code":"000001"}]},"code":500,"message":"坏了"})")
        << QStringLiteral("查询基金分红失败:坏了");
    // The first row is complete, yet nothing of it is given out. A body that ends too soon fails
    // as a whole.
    QTest::newRow("cut short in the rows")
        << page
        << QByteArray(R"({"code":200,"message":"","result":{"data":[{"fund_code":"000001"},{"fund_co)")
        << QStringLiteral("解析基金分红数据异常:返回内容不是有效的 JSON");
    // The envelope has to be the outermost value. The code inside the list is not looked at, and
    // with no message to show the text falls back to 未知错误.
    QTest::newRow("body a list") << page << QByteArray(R"([{"code":200,"result":{}}])")
                                 << QStringLiteral("查询基金分红失败:未知错误");

    const int groups = call_named("managers by company");
    // Traced by name: `a` is replaced by its later list; `b` is dropped because its first value is
    // no object; `c` is empty and `d` is no list; `e` begins with an object, so it stays and only
    // loses the 2. Nothing of this is counted as left out.
    QTest::newRow("groups named twice")
        << groups
        << result(
               R"({"data":{"a":[{"name":"甲"},{"name":"乙"}],"b":[1,{"name":"丙"}],"c":[],"d":{"name":"丁"},)"
               R"("a":[{"name":"戊"}],"e":[{"name":"己"},2]}})")
        << R"([{name:"戊"}] [{name:"己"}])";
    // The later value counts even when it is no group, so `a` disappears rather than keeping its
    // first list.
    QTest::newRow("a group named again as no group")
        << groups << result(R"({"data":{"a":[{"name":"甲"}],"b":[{"name":"乙"}],"a":5}})")
        << R"([{name:"乙"}])";
    QTest::newRow("groups in a list") << groups << result(R"({"data":[{"name":"甲"}]})")
                                      << QStringLiteral("解析基金经理数据异常:data 不是对象");

    const int filter = call_named("dividends by year");
    // The object inside the list is not searched for rows, and there is no failure, where a page
    // would answer that `result` is no object.
    QTest::newRow("filter result a list")
        << filter << result(R"([{"data":[{"fund_code":"000001"}]}])") << "no data";
    QTest::newRow("rows that are no objects")
        << call_named("company page") << result(R"({"data":[1,{"name":"甲"}]})") << R"({name:"甲"})";

    const int new_funds = call_named("new funds");
    // The same rule of the last value for the payload key itself: the null replaces the list, and
    // the call succeeds without data.
    QTest::newRow("new funds twice")
        << new_funds << QByteArray(R"({"code":200,"message":"","data":[{"基金代码":"000001"}],"data":null})")
        << "no data";
    QTest::newRow("new funds a text")
        << new_funds << enveloped("data", R"("x")") << QStringLiteral("解析新发基金数据异常:data 不是列表");
}

void TestDirectory::read_as_sent()
{
    QFETCH(int, call);
    QFETCH(QByteArray, body);
    QFETCH(QString, read);
    QVERIFY(service_.isValid());
    const Answer answer = answer_of(calls().at(call), body);
    // Guards against a wait that ran out: with no answer there would be neither a failure nor a
    // part to look at.
    QVERIFY(answer.answers > 0);
    // The whole text is compared here, where replies() looks only at its beginning.
    if (answer.failure) {
        QCOMPARE(answer.failure->text, read);
        return;
    }
    // All these bodies are short, so they have to come in one piece. list_text() does not show
    // which part a list is, so a split would otherwise be noticed only by missing rows.
    QCOMPARE(answer.parts.size(), 1);
    QCOMPARE(list_text(answer.parts.first()), read);
}

// A filter result longer than a screenful comes in two parts, the first with the whole result's
// counts; together they hold every row in order. A page comes whole, however long.
void TestDirectory::long_results_in_two_parts_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("parts");
    QTest::addColumn<int>("rows"); // rows (groups) in all

    // The number at place 120 lies beyond the first 100 values, yet the first part already reports
    // it as left out and gives the total as 249. The rest then holds 249 - 100 = 149 rows.
    QTest::newRow("rows") << call_named("dividends by year") << long_data(250, false, 120)
                          << "first 100 of 249, out 1; rest 149" << 249;
    // The cut is made after 100 values, not after 100 rows. With the number at place 3, the first
    // part has 99 rows and the rest holds the single row of place 100.
    QTest::newRow("a row that is no object among the first")
        << call_named("dividends by year") << long_data(101, false, 3) << "first 99 of 100, out 1; rest 1"
        << 100;
    // The edge of the split: 100 values come whole, while the 101 of the row before come in two
    // parts.
    QTest::newRow("just a screenful")
        << call_named("dividends by year") << long_data(100, false) << "whole 100" << 100;
    // Groups are cut by the same 100. The member that is no group is missing from the total, but
    // is not counted as left out.
    QTest::newRow("groups") << call_named("managers by company") << long_data(250, true, 200)
                            << "first 100 of 249; rest 149" << 249;
    QTest::newRow("a page") << call_named("dividend page") << long_data(250, false) << "whole 250" << 250;
}

void TestDirectory::long_results_in_two_parts()
{
    QFETCH(int, call);
    QFETCH(QByteArray, payload);
    QFETCH(QString, parts);
    QFETCH(int, rows);
    QVERIFY(service_.isValid());
    const Answer answer = answer_of(calls().at(call), enveloped("result", payload));
    QVERIFY(answer.answers > 0);
    QVERIFY(!answer.failure);
    QStringList told;
    QStringList read; // the first member of each row (group), in order
    for (const services::RecordList &part : std::as_const(answer.parts)) {
        // A list holds rows or groups and the other is empty, so the sum serves for both.
        const qsizetype count = part.rows.size() + part.groups.size();
        switch (part.part) {
        case services::RecordList::Part::Whole:
            told.append(QStringLiteral("whole %1").arg(count));
            break;
        case services::RecordList::Part::First:
            // Only a first part tells the total and what was left out, since both speak of the
            // whole result.
            told.append(QStringLiteral("first %1 of %2").arg(count).arg(part.total) +
                        (part.left_out > 0 ? QStringLiteral(", out %1").arg(part.left_out) : QString()));
            break;
        case services::RecordList::Part::Rest:
            told.append(QStringLiteral("rest %1").arg(count));
            break;
        }
        for (const services::Record &row : part.rows)
            read.append(row.fields().first().second.text);
        // Taking the first record relies on no group being empty; a member with an empty list is
        // not handed over as a group.
        for (const QList<services::Record> &group : part.groups)
            read.append(group.first().fields().first().second.text);
    }
    QCOMPARE(told.join(QStringLiteral("; ")), parts);
    QCOMPARE(read.size(), rows);
    // Strictly rising numbers rule out a row given twice or out of order, above all where the two
    // parts meet. A gap is allowed, as the value at `odd` leaves one; the count above catches any
    // other loss.
    for (int i = 1; i < read.size(); ++i)
        QVERIFY2(read.at(i - 1).toInt() < read.at(i).toInt(), qPrintable(read.at(i)));
}

// A first part whose handler puts its rest off: the rest is read only when asked for, once, and
// goes to the same handler.
void TestDirectory::rest_read_when_asked()
{
    QVERIFY(service_.isValid());
    service_->set_reply(QStringLiteral("/fund/fund_dividend_by_year"), 200,
                        enveloped("result", long_data(250, false)));
    QObject context;
    QList<services::RecordList> parts;
    // Shared, so that the rest stays usable after the handler has returned and its list is gone.
    std::shared_ptr<services::RestOfResult> rest;
    bool failed = false;
    services::fetch_fund_dividends_by_year(
        QStringLiteral("2024"), &context,
        [&](const services::RecordList &list) {
            parts.append(list);
            // The same handler also gets the second part, which must not put anything off or
            // replace `rest`.
            if (list.part == services::RecordList::Part::First && list.rest) {
                // Has to be said while the handler runs. Without it the rest is read right after
                // the handler returns, as happens for the handlers of the other tests.
                list.rest->later();
                rest = list.rest;
            }
        },
        [&](const services::Failure &) { failed = true; });
    // The reply's handler has returned once the first part is in: a rest read at once would be in
    // too by then.
    QTRY_COMPARE(parts.size(), 1);
    QVERIFY(!failed);
    QCOMPARE(int(parts.at(0).part), int(services::RecordList::Part::First));
    QCOMPARE(parts.at(0).rows.size(), services::FIRST_ROWS);
    QVERIFY(rest);
    // Gives a read that was merely queued the chance to run. The count has to stay at 1 after it.
    QCoreApplication::processEvents();
    QCOMPARE(parts.size(), 1);

    // Hands over the second part before it returns, which is why no wait follows.
    rest->read();
    QCOMPARE(parts.size(), 2);
    QCOMPARE(int(parts.at(1).part), int(services::RecordList::Part::Rest));
    QCOMPARE(parts.at(1).rows.size(), 250 - services::FIRST_ROWS);
    // Places count from 0, so the rest begins at place 100: no row is lost or repeated at the cut.
    QCOMPARE(parts.at(1).rows.first().value("fund_code").text, QStringLiteral("000100"));
    // A second call does nothing: no further part comes, and no failure.
    rest->read();
    QCOMPARE(parts.size(), 2);
    QVERIFY(!failed);
}

// The first part of a long filter result is handed over once the whole body has passed its checks:
// whatever the values after the first screenful hold, the first part counts them as the whole
// reading does, and a body the parser refuses there is refused whole, with the text of its fault.
void TestDirectory::rest_of_a_long_result_checked_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<QByteArray>("tail");  // values after 120 rows of funds, each led by a comma
    QTest::addColumn<QByteArray>("after"); // what follows the list in `result`
    QTest::addColumn<QString>("parts");    // as long_results_in_two_parts tells them, or the failure

    const int dividends = call_named("dividends by year");
    const QString invalid = QStringLiteral("解析基金分红数据异常:返回内容不是有效的 JSON");
    // The envelope, `result` and the list make three levels, so 61 brackets reach 64, which is
    // still read. The row that adds one more pair reaches 65 and is refused.
    const QByteArray deep = QByteArray(61, '[') + QByteArray(61, ']');
    // Six values follow the 120 rows: the first and the empty object are rows, while 7, "x", the
    // list and null are left out. That makes 122 rows in all, 100 + 22.
    QTest::newRow("every kind of value")
        << dividends
        << QByteArray(R"(,{"a":[1,-0.5,0,-0,true,false,null,{"b":"\u4e2d\ud83d\ude00\"\\\/\b\f\n\r\t 中"}],)"
                      R"("fund_code":"000900"},7,"x",[1,{}],null,{})")
        << QByteArray() << "first 100 of 122, out 4; rest 22";
    // Blanks, tabs and line ends around commas, colons and brackets must not change the count: one
    // more row, and the 5 left out.
    QTest::newRow("blanks between values")
        << dividends << QByteArray(" ,\n\t{ \"fund_code\" : \"000900\" ,\r\n\"a\":[ ] } , 5 \n")
        << QByteArray() << "first 100 of 121, out 1; rest 21";
    QTest::newRow("numbers with an exponent") << dividends << QByteArray(R"(,{"a":1.5e3,"b":-2E-2},3e2)")
                                              << QByteArray() << "first 100 of 121, out 1; rest 21";
    // Such a number reads as a value of the wrong kind (an empty object), the rest as sent.
    QTest::newRow("a number past the range of a double")
        << dividends << QByteArray(",-1e400") << QByteArray() << "first 100 of 121; rest 21";
    QTest::newRow("a number of 400 digits")
        << dividends << "," + QByteArray(400, '9') << QByteArray() << "first 100 of 121; rest 21";
    QTest::newRow("such a number in a row")
        << dividends << QByteArray(R"(,{"a":1e400})") << QByteArray() << "first 100 of 121; rest 21";
    // The nested lists are one value that is no object, so they are passed over and counted: the
    // total stays at 120.
    QTest::newRow("nested as deep as the bound")
        << dividends << "," + deep << QByteArray() << "first 100 of 120, out 1; rest 20";
    QTest::newRow("nested deeper than the bound") << dividends << ",[" + deep + "]" << QByteArray()
                                                  << QStringLiteral("解析基金分红数据异常:返回内容嵌套过深");
    QTest::newRow("a control character in a text")
        << dividends << QByteArray(",{\"a\":\"x\x01y\"}") << QByteArray() << invalid;
    // These two bytes are an overlong form, which UTF-8 forbids. The fault has a text of its own,
    // apart from the one for broken JSON.
    QTest::newRow("bytes that are no UTF-8")
        << dividends << QByteArray(",{\"a\":\"\xC0\xAF\"}") << QByteArray()
        << QStringLiteral("解析基金分红数据异常:返回内容不是有效的 UTF-8 文本");
    QTest::newRow("a surrogate alone")
        << dividends << QByteArray(R"(,{"a":"\udc00"})") << QByteArray() << invalid;
    // The first half of a pair has to be followed at once by an escaped second half; here a plain
    // x follows.
    QTest::newRow("a surrogate without its second half")
        << dividends << QByteArray(R"(,{"a":"\ud83dx"})") << QByteArray() << invalid;
    QTest::newRow("an unknown escape")
        << dividends << QByteArray(R"(,{"a":"\x"})") << QByteArray() << invalid;
    QTest::newRow("a leading zero") << dividends << QByteArray(R"(,{"a":01})") << QByteArray() << invalid;
    QTest::newRow("a word cut short") << dividends << QByteArray(",nul") << QByteArray() << invalid;
    QTest::newRow("a comma before the bracket") << dividends << QByteArray(",{},") << QByteArray() << invalid;
    QTest::newRow("a member without a value")
        << dividends << QByteArray(R"(,{"a":})") << QByteArray() << invalid;
    // The list itself is good and the fault comes only in the member behind it, so checking the
    // list alone would not be enough before the first part is handed over.
    QTest::newRow("a fault after the list")
        << dividends << QByteArray(",{}") << QByteArray(R"(,"page":[})") << invalid;
    // A list of companies passes over what is no object without counting it.
    QTest::newRow("companies") << call_named("companies by letter") << QByteArray(R"(,1,{"a":"甲"},[])")
                               << QByteArray() << "first 100 of 121; rest 21";
}

void TestDirectory::rest_of_a_long_result_checked()
{
    QFETCH(int, call);
    QFETCH(QByteArray, tail);
    QFETCH(QByteArray, after);
    QFETCH(QString, parts);
    QVERIFY(service_.isValid());
    QByteArray payload = long_data(120, false);
    // Opens the list again so that the tail joins it. With a tail of ",{}" and nothing after, the
    // payload becomes the 120 rows, then {}, then "]}" once more.
    payload.chop(2); // "]}"
    const Answer answer =
        answer_of(calls().at(call), enveloped("result", payload + tail + "]" + after + "}"));
    QVERIFY(answer.answers > 0);
    if (answer.failure) {
        QCOMPARE(answer.failure->text, parts);
        // A refused body must not have given out its first part before the fault was found.
        QVERIFY(answer.parts.isEmpty());
        return;
    }
    QStringList told;
    for (const services::RecordList &part : std::as_const(answer.parts)) {
        // Counts rows only, as the bodies of this test are lists and hold no groups.
        if (part.part == services::RecordList::Part::First)
            told.append(QStringLiteral("first %1 of %2").arg(part.rows.size()).arg(part.total) +
                        (part.left_out > 0 ? QStringLiteral(", out %1").arg(part.left_out) : QString()));
        else
            told.append(QStringLiteral("%1 %2")
                            .arg(part.part == services::RecordList::Part::Rest ? "rest" : "whole")
                            .arg(part.rows.size()));
    }
    QCOMPARE(told.join(QStringLiteral("; ")), parts);
}

void TestDirectory::dropped_with_its_context_data()
{
    QTest::addColumn<int>("call");
    const QList<Call> all = calls();
    // Every call is covered, whatever its shape, since each installs handlers of its own that have
    // to be dropped with the context.
    for (int i = 0; i < all.size(); ++i)
        QTest::newRow(all.at(i).name) << i;
}

void TestDirectory::dropped_with_its_context()
{
    QFETCH(int, call);
    const Call c = calls().at(call);
    // Answer is named because the start functions write into that type, which the shared check
    // cannot work out from the path.
    reply_cases::check_dropped<Answer>(service_, c.path, c.start);
}

// The class is declared in a source file, so the code moc makes for Q_OBJECT has to be included
// after it, here at the end.
QTEST_MAIN(TestDirectory)
#include "tst_directory.moc"
