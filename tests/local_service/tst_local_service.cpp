/*
 * Exercises a local HTTP service over real network requests: its routes, its request log, its
 * injected faults, its stored users, funds and ledgers, and the notes it takes on requests that
 * differ from what a path expects. A test typically builds a LocalServiceFixture, prepares faults
 * or state, calls send() and checks both the Answer and what the service recorded. The fixture
 * itself is reached with a dot, while the arrow goes through to the running service. Faults and
 * notes last from one request to the next, so several tests clear them between steps or give a
 * fault a number of uses. Two tests start a child process, one for the command-line tool and one
 * to see the fixture fail a test.
 */
#include "local_service_fixture.h"
#include "quoted_json.h"
#include "reply_helpers.h"
#include "sample_data.h"
#include "service_state.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

// QCOMPARE cannot print JSON values; this compares them and shows the actual value on failure.
#define JCOMPARE(actual, expected)                                                                           \
    QVERIFY2(json(actual) == json(expected), ("actual: " + json(actual).dump()).c_str())

namespace {

// Holds copies of what the tests need from a reply, so that send() can delete the reply and its
// manager before returning.
struct Answer
{
    // False means that even the wait in send() ran out. A request ended by the transfer time-out
    // still counts as finished, with an error set.
    bool finished = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // Stays 0 when the connection ended before a status line came, which is how the dropped and
    // unanswered requests are recognised.
    int status = 0;
    QByteArray body;
    qint64 elapsed_ms = 0;

    // With exceptions turned off, a body that is not valid JSON gives a discarded value instead of
    // throwing. The test of a body cut in half relies on this through is_discarded().
    json parsed() const { return json::parse(body.constBegin(), body.constEnd(), nullptr, false); }
};

// Sends one request and waits for its end (or the transfer time-out).
Answer send(const QByteArray &method, const QString &url, const QByteArray &body = {},
            const QList<QPair<QByteArray, QByteArray>> &headers = {}, int timeout_ms = 5000)
{
    // A manager of its own gives each call its own connections, so a request sent here does not
    // queue behind requests hanging in another manager.
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    // When this time passes, Qt aborts the reply with OperationCanceledError, which
    // fault_no_answer expects.
    request.setTransferTimeout(timeout_ms);
    // The caller's headers go in first, so that the check below sees a Content-Type given by the
    // test and leaves it alone.
    for (const auto &header : headers)
        request.setRawHeader(header.first, header.second);
    // The JSON type is added for requests with a body. A request without one goes out with the
    // headers the test gave, which the tests of notes need in order to send no Content-Type at
    // all.
    if (!body.isEmpty() && !request.hasRawHeader("Content-Type"))
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json;charset=UTF-8");
    QElapsedTimer timer;
    timer.start();
    QNetworkReply *reply = manager.sendCustomRequest(request, method, body);
    Answer answer;
    // Waits two seconds longer than the transfer time-out, so that the time-out ends the reply
    // first: with 300 ms the wait lasts up to 2300 ms. The wait also runs the event loop, without
    // which the reply would make no progress.
    answer.finished = QTest::qWaitFor([reply] { return reply->isFinished(); }, timeout_ms + 2000);
    answer.elapsed_ms = timer.elapsed();
    answer.error = reply->error();
    // Without a status line the attribute is an invalid QVariant, and toInt() turns that into 0.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An aborted reply may already be closed. Reading a closed device gives a Qt warning and no
    // data, so the body is then left empty.
    if (reply->isOpen())
        answer.body = reply->readAll();
    delete reply;
    return answer;
}

QList<QPair<QByteArray, QByteArray>> bearer(const QString &token)
{
    return {{"Authorization", "Bearer " + token.toUtf8()}};
}

} // namespace

// Qt Test runs the private slots as test functions in the order of their declaration. A slot whose
// name ends in _data fills the table for the slot without that ending, which then runs once per
// row.
class TestLocalService : public QObject
{
    Q_OBJECT

private slots:
    // These tests send requests of their own making: the stand-in's notes fail none of them.
    void initTestCase() { LocalServiceFixture::set_notes_checked_by_default(false); }
    void records_every_request();
    void lists_every_route();
    void unknown_path_is_json_404();
    void fault_status_and_body();
    void fault_applies_given_times();
    void fault_delay();
    void late_store_answers_a_waiting_client();
    void fault_no_answer();
    void fault_drop();
    void faults_after_the_route();
    void no_answer_leaves_other_paths_answering();
    void held_answers_wait_until_let_go();
    void today_is_one_fixed_date();
    void wrong_types_rewrite_data();
    void wrong_types_rewrite();
    void wrong_types_fault();
    void row_edits_data();
    void row_edits();
    void row_edit_faults();
    void followed_funds_belong_to_the_token_user();
    void ledgers_refuse_other_users();
    void account_flow();
    void bulk_lists_and_overview();
    void histories_begin_without_daily_growth();
    void installer_variants_data();
    void installer_variants();
    void command_line_tool();
    void request_notes_data();
    void request_notes();
    void content_type_pins_data();
    void content_type_pins();
    // Has to be a slot so that the child process started by fixture_fails_on_notes can select it
    // by name. In an ordinary run it skips itself.
    void note_probe();
    void fixture_fails_on_notes();
};

// The listing names every path once with its method, the values of a prefix route's paths in
// braces; every prefix route names the paths it answers.
void TestLocalService::lists_every_route()
{
    LocalServiceFixture service;
    const QList<RouteTable::Listed> routes = service->routes();
    // Compares method and path together, so a path listed under another method does not count as
    // found.
    const auto listed = [&routes](const QByteArray &method, const QString &path) {
        return routes.contains(RouteTable::Listed{method, path});
    };
    QVERIFY(listed("GET", QStringLiteral("/common/version")));
    QVERIFY(listed("GET", QStringLiteral("/fund_ledger/{ledger}/holdings")));
    QVERIFY(listed("GET", QStringLiteral("/fund_ledger/{ledger}/holdings/profit-trend")));
    QVERIFY(listed("GET", QStringLiteral("/fund_ledger/user/{user}/yield-trend")));
    QVERIFY(listed("PUT", QStringLiteral("/fund_ledger/holdings/{holding}/group")));
    QVERIFY(listed("DELETE", QStringLiteral("/user/follow_fund/{code}")));
    QVERIFY(listed("POST", QStringLiteral("/user/follow_fund")));
    // Starting j after i compares each pair of entries once and no entry with itself. Two entries
    // are equal only if they repeat a route, and the message then names its path.
    for (int i = 0; i < routes.size(); ++i) {
        for (int j = i + 1; j < routes.size(); ++j)
            QVERIFY2(!(routes[i] == routes[j]), qPrintable(routes[i].path));
        // The braces must name a real part of the path, such as {ledger}. A general {tail} would
        // show that a prefix route was listed without the paths it answers.
        QVERIFY2(!routes[i].path.contains(QStringLiteral("{tail}")), qPrintable(routes[i].path));
    }
}

// Sends a request to a path with no route and checks that the log still holds its method, path,
// decoded query, headers and body.
void TestLocalService::records_every_request()
{
    LocalServiceFixture service;
    QVERIFY(service.isValid());
    // By the time the fixture is built, the environment variable already points to its address, so
    // code that reads the variable afterwards reaches this service.
    QCOMPARE(qgetenv("TAMREL_FUND_SERVICE_BASE_URL"), service.base_url().toUtf8());

    // The query value is encoded: %2B stands for a plus sign and %20 for a space, so query_value()
    // must give back "+ x". Leaving the plus undecoded or turning it into a space would fail
    // below.
    const Answer answer =
        send("POST", service.url("/anything/here?a=1&b=%2B%20x"), R"({"k":"v"})", {{"X-Test", "yes"}});
    QVERIFY(answer.finished);
    QCOMPARE(service->request_count(), 1);
    const ServiceRequest request = service->last_request();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QString("/anything/here"));
    QCOMPARE(request.query_value("a"), QString("1"));
    QCOMPARE(request.query_value("b"), QString("+ x"));
    // The header was sent as X-Test and is looked up as x-test, because header names do not depend
    // on case.
    QCOMPARE(request.header("x-test"), QByteArray("yes"));
    // The test gave no Content-Type; this is the one send() adds to a request with a body.
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json;charset=UTF-8"));
    QCOMPARE(request.body, QByteArray(R"({"k":"v"})"));

    service->clear_requests();
    QCOMPARE(service->request_count(), 0);
}

// Qt maps status 404 to ContentNotFoundError. Later tests use this answer to tell that no fault is
// active any more on a path without a route.
void TestLocalService::unknown_path_is_json_404()
{
    LocalServiceFixture service;
    const Answer answer = send("GET", service.url("/no/such/path"));
    QCOMPARE(answer.status, 404);
    QCOMPARE(answer.error, QNetworkReply::ContentNotFoundError);
    QVERIFY(answer.parsed().is_object());
}

void TestLocalService::fault_status_and_body()
{
    LocalServiceFixture service;
    // The path has no route, so the answer comes from the fault alone. The body is compared as
    // bytes, so 1.0 must arrive as written and not as 1.
    service->set_reply("/echo", 201, R"({"made":1.0})");
    Answer answer = send("GET", service.url("/echo"));
    QCOMPARE(answer.status, 201);
    QCOMPARE(answer.body, QByteArray(R"({"made":1.0})"));

    // A fault also replaces a real route, and clearing it brings the route back.
    service->set_reply("/common/version", 503, "down");
    answer = send("GET", service.url("/common/version?app_name=zodururoze&platform=deb"));
    QCOMPARE(answer.status, 503);
    QCOMPARE(answer.body, QByteArray("down"));
    service->clear_fault("/common/version");
    answer = send("GET", service.url("/common/version?app_name=zodururoze&platform=deb"));
    QCOMPARE(answer.status, 200);
}

void TestLocalService::fault_applies_given_times()
{
    LocalServiceFixture service;
    // The last argument limits the fault to two requests. The third finds no fault and no route,
    // hence 404.
    service->set_reply("/echo", 500, "{}", 2);
    QCOMPARE(send("GET", service.url("/echo")).status, 500);
    QCOMPARE(send("GET", service.url("/echo")).status, 500);
    QCOMPARE(send("GET", service.url("/echo")).status, 404);
}

void TestLocalService::fault_delay()
{
    LocalServiceFixture service;
    ServiceFault fault;
    fault.status = 200;
    fault.body = "{}";
    fault.delay_ms = 300;
    service->set_fault("/echo", fault);
    const Answer answer = send("GET", service.url("/echo"));
    QCOMPARE(answer.status, 200);
    // The bound lies 20 ms under the delay of 300 ms, which leaves room for a timer that fires
    // slightly early.
    QVERIFY2(answer.elapsed_ms >= 280, QByteArray::number(answer.elapsed_ms));
    // The request is recorded when it arrives, before the answer.
    QCOMPARE(service->request_count("/echo"), 1);
}

// A change stored late whatever the client does (route_when_gone) is answered, once stored, to a
// client still waiting for it: on the connection it came on, on the service's own thread.
void TestLocalService::late_store_answers_a_waiting_client()
{
    // Written from another thread, a connection may take the answer or lose it: Qt says so.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("different thread|another thread")));
    LocalServiceFixture service;
    ServiceFault fault;
    fault.status = 200;
    fault.body = R"({"code":200,"data":"late"})";
    // Far below the 5000 ms that send() allows, so the client is still waiting when the answer is
    // ready.
    fault.delay_ms = 300;
    fault.route_after_delay = true;
    fault.route_when_gone = true;
    service->set_fault("/echo", fault);
    const Answer answer = send("POST", service.url("/echo"), R"({"k":1})");
    QVERIFY(answer.finished);
    QCOMPARE(answer.error, QNetworkReply::NoError);
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.body, QByteArray(R"({"code":200,"data":"late"})"));
    QCOMPARE(service->request_count("/echo"), 1);
}

void TestLocalService::fault_no_answer()
{
    LocalServiceFixture service;
    service->set_no_answer("/echo");
    // The short time-out keeps the test quick, since the request can only end by the client giving
    // up.
    const Answer answer = send("GET", service.url("/echo"), {}, {}, 300);
    QVERIFY(answer.finished);
    QCOMPARE(answer.error, QNetworkReply::OperationCanceledError); // the transfer time-out
    QCOMPARE(answer.status, 0);
    // The request is logged although it was left without an answer.
    QCOMPARE(service->request_count("/echo"), 1);
}

// The reads of a path held back wait, recorded, until they are let go; its other methods and
// other paths answer meanwhile, and after let_go() nothing is held any more.
void TestLocalService::held_answers_wait_until_let_go()
{
    LocalServiceFixture service;
    // The star at the end makes this a prefix pattern: it covers /echo but not /other.
    service->hold_answers(QStringLiteral("/ec*"));
    // The held request needs a manager used directly, because send() would block until the answer
    // came.
    QNetworkAccessManager manager;
    QNetworkReply *held = manager.get(QNetworkRequest(QUrl(service.url("/echo"))));
    // Waits until the service really holds the request. Otherwise the next two requests could be
    // answered before the held one arrived, and the test would prove nothing.
    QTRY_COMPARE(service->held_count(), 1);
    QCOMPARE(send("POST", service.url("/echo"), R"({"k":1})").status, 404);
    QCOMPARE(send("GET", service.url("/other")).status, 404);
    QVERIFY(!held->isFinished());
    // Uses the same pattern as hold_answers(), so the waiting request is released and later reads
    // of the path are no longer held.
    service->let_go(QStringLiteral("/ec*"));
    QTRY_VERIFY(held->isFinished());
    // The released request gets the answer it would have had at once, which for this path is the
    // plain 404.
    QCOMPARE(held->error(), QNetworkReply::ContentNotFoundError);
    QCOMPARE(held->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    delete held;
    QCOMPARE(service->held_count(), 0);
    QCOMPARE(send("GET", service.url("/echo")).status, 404);
    // Three requests reached this path: the held GET, the POST answered meanwhile and the GET
    // after the release. The one to /other is not counted.
    QCOMPARE(service->request_count("/echo"), 3);
}

void TestLocalService::fault_drop()
{
    LocalServiceFixture service;
    // Qt resends a request whose connection closed before any answer, so drop every time.
    service->set_drop("/echo");
    const Answer answer = send("GET", service.url("/echo"));
    QVERIFY(answer.finished);
    // The connection closes with no status line sent, so Qt reports the closed connection and the
    // status stays 0.
    QCOMPARE(answer.error, QNetworkReply::RemoteHostClosedError);
    QCOMPARE(answer.status, 0);
    service->clear_faults();
    QCOMPARE(send("GET", service.url("/echo")).status, 404);
}

// The route runs (the change is stored), then the connection closes before the status line, or after
// the status line, the headers and half of the body.
void TestLocalService::faults_after_the_route()
{
    LocalServiceFixture service;
    const int user = service->add_user("13800000001", "secret-1");
    const QString token = service->token_for(user);
    // Counts the stored feedback entries. The count is copied out of the callback, so no reference
    // to the service's state is kept after with_state() returns.
    const auto stored = [&] {
        int count = 0;
        service->with_state([&](ServiceState &state) { count = int(state.feedback.size()); });
        return count;
    };

    service->set_drop_after_route("/common/feedback");
    Answer dropped = send("POST", service.url("/common/feedback"), R"({"content":"a"})", bearer(token));
    QVERIFY(dropped.finished);
    QCOMPARE(dropped.status, 0);
    // Which network error Qt reports is left open here; what matters is that the client sees a
    // failure although the change was stored.
    QVERIFY(dropped.error != QNetworkReply::NoError);
    // Every request that came ran its route (the network layer may send a dropped one again).
    QVERIFY(service->request_count("/common/feedback") >= 1);
    // Comparing with the number of logged requests holds with or without a resend: if the network
    // layer sent the request twice, both numbers are 2.
    QCOMPARE(stored(), service->request_count("/common/feedback"));

    // Removes the first fault and empties the request log, so that the sum at the end counts the
    // second part's requests alone. The stored count is read after this call, so the sum does not
    // depend on whether clear() keeps the feedback.
    service->clear();
    const int before = stored();
    service->set_cut_after_half_body("/common/feedback");
    Answer cut = send("POST", service.url("/common/feedback"), R"({"content":"b"})", bearer(token));
    QVERIFY(cut.finished);
    // The status line and headers came through before the connection closed, so the client sees
    // 201 even though the body is incomplete.
    QCOMPARE(cut.status, 201);
    QVERIFY(cut.parsed().is_discarded()); // half of a JSON object
    QVERIFY(!cut.body.isEmpty());
    QVERIFY(service->request_count("/common/feedback") >= 1);
    QCOMPARE(stored(), before + service->request_count("/common/feedback"));
}

void TestLocalService::no_answer_leaves_other_paths_answering()
{
    LocalServiceFixture service;
    // A prefix hangs a whole family of paths; the same holds for one exact path.
    service->set_no_answer("/stock_index/*");
    // Kept apart from the manager inside send(), whose request would otherwise have to wait for
    // one of the connections blocked here.
    QNetworkAccessManager hung_manager;
    QList<QNetworkReply *> hung;
    // Four paths, each requested twice, make eight hanging requests.
    for (const char *path :
         {"/stock_index/stock_zh_index_spot_sina", "/stock_index/a_stock_index_from_sina",
          "/stock_index/stock_hk_index_spot_sina", "/stock_index/hk_stock_index_from_em"}) {
        for (int i = 0; i < 2; ++i)
            hung.append(hung_manager.get(QNetworkRequest(QUrl(service.url(path)))));
    }
    // Waits for six and not for all eight, because Qt opens at most six connections to one host at
    // a time. The other two stay queued in the client as long as the first six get no answer.
    QVERIFY(QTest::qWaitFor([&] { return service->request_count() >= 6; }, 5000));

    const Answer answer = send("GET", service.url("/fund/trade_date"));
    // Answered while every hung request is still open.
    QCOMPARE(answer.status, 200);
    for (QNetworkReply *reply : std::as_const(hung))
        QVERIFY(!reply->isFinished());
    // Deleting the replies ends the open requests while the manager and the service still exist.
    qDeleteAll(hung);
}

void TestLocalService::today_is_one_fixed_date()
{
    LocalServiceFixture service;
    // The static today() of the fixture and the date of the running service must agree, so that
    // tests can use either one.
    QCOMPARE(service->today(), LocalServiceFixture::today());
    int ledger = 0;
    const LocalServiceFixture::User user = service.add_signed_in_user();
    // The ledger is added to the state directly, for the signed-in user. Its id is copied out
    // because the request path below needs it.
    service->with_state([&](ServiceState &state) {
        ledger = state.add_ledger(user.id, json{{"ledger_name", "默认账本"}}).id;
    });
    // The newest daily profit and the trade dates both count from the service's today, whatever the
    // date of the run.
    const auto newest_profit_day = [&]() {
        // Asks as the ledger's owner and takes the last entry of daily_profit, which is the newest
        // day.
        const json body =
            send("GET", service.url(QStringLiteral("/fund_ledger/%1/holdings/daily-profit").arg(ledger)), {},
                 bearer(user.token))
                .parsed();
        return QString::fromStdString(body["data"]["daily_profit"].back()["date"].get<std::string>());
    };
    const auto trade_days = [&]() {
        const json body = send("GET", service.url("/fund/trade_date")).parsed();
        QStringList days;
        // Keeps the first ten characters, the yyyy-MM-dd part, so that a time after the date does
        // not matter to the comparison.
        for (const json &row : body["data"])
            days << QString::fromStdString(row["trade_date"].get<std::string>()).left(10);
        return days;
    };
    // The fixed date is 2026-05-26, a Tuesday, so the newest profit day is that very day.
    QCOMPARE(newest_profit_day(), QStringLiteral("2026-05-26"));
    QStringList days = trade_days();
    QCOMPARE(days.first(), QStringLiteral("2026-04-16")); // 40 days back, a Thursday
    QCOMPARE(days.last(), QStringLiteral("2026-05-26"));  // the newest past day again, as the service sends
    // This day lies 14 days after the fixed date: the list also holds days to come, even though
    // its last entry is the newest past day.
    QVERIFY(days.contains(QStringLiteral("2026-06-09")));

    // Another day, set by the test: a Sunday answers its Friday as the newest working day.
    service->set_today(QDate(2028, 3, 5));
    // 2028-03-05 is a Sunday, so the newest working day is two days earlier, on 2028-03-03. Both
    // helpers ask the service again and therefore see the new date.
    QCOMPARE(newest_profit_day(), QStringLiteral("2028-03-03"));
    days = trade_days();
    QCOMPARE(days.last(), QStringLiteral("2028-03-03"));
    // 2028 is a leap year, and its 29 February, a Tuesday, must appear among the trade dates.
    QVERIFY(days.contains(QStringLiteral("2028-02-29")));
}

void TestLocalService::wrong_types_rewrite_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("expected");
    // Member m of row r changes by (r + m) % 4: kept, other kind, number/text swapped, null.
    QTest::newRow("numbers")
        << q("{'code':200,'data':[{'a':1,'b':-0.04,'c':2.0,'d':5},{'a':1,'b':-0.04,'c':2.0,'d':5}]}")
        << q("{'code':200,'data':[{'a':1,'b':{'value':-0.04},'c':'2.0','d':null},"
             "{'a':{'value':1},'b':'-0.04','c':null,'d':5}]}");
    // All members are in row 0, so they change by 0, 1, 2 and 3. The code '000782' becomes the
    // number 782 and loses its leading zeros, '1.5' becomes 1.5, and the name becomes null.
    QTest::newRow("texts") << q("{'data':[{'x':'k','code':'000782','rate':'1.5','name':'基金A'}]}")
                           << q("{'data':[{'x':'k','code':782,'rate':1.5,'name':null}]}");
    // In row 0 the flag at position 1 becomes the text 'True' and the date at position 2 becomes a
    // number. Row 1 starts one step further, so its dash at position 0 takes change 1 and its flag
    // at position 1 takes change 2, which gives 0.
    QTest::newRow("dates, dashes and flags")
        << q("{'data':[{'x':0,'b':true,'a':'2024-01-05'},{'a':'-','b':false}]}")
        << q("{'data':[{'x':0,'b':'True','a':10},{'a':1,'b':0}]}");
    // A null is changed by its position too: kept at 0, wrapped in an object at 1 and turned into
    // an empty text at 2.
    QTest::newRow("nulls") << q("[{'a':null,'b':null,'c':null}]")
                           << q("[{'a':null,'b':{'value':null},'c':''}]");
    // The members page and count stand outside the rows and stay as they are. In row 0 the id is
    // kept and '000001' becomes 1; in row 1 the id is wrapped and '000010' becomes 10.
    QTest::newRow("paged rows, paging kept") << q("{'code':200,'result':{'page':1,'count':2,'data':[{'id':1,'"
                                                  "fund_code':'000001'},{'id':2,'fund_code':'000010'}]}}")
                                             << q("{'code':200,'result':{'page':1,'count':2,'data':[{'id':1,'"
                                                  "fund_code':1},{'id':{'value':2},'fund_code':10}]}}");
    // The member ranks stands at position 1 but stays an array, because it holds rows itself. Its
    // inner row is changed instead: r at position 0 is kept and '2' at position 1 becomes 2.
    QTest::newRow("rows inside rows") << q("{'data':[{'name':'a','ranks':[{'r':1,'s':'2'}]}]}")
                                      << q("{'data':[{'name':'a','ranks':[{'r':1,'s':2}]}]}");
    // When the payload is one object and not a list, it counts as row 0: a is kept, b is wrapped,
    // c becomes text and d becomes null. The envelope's code and message are left alone.
    QTest::newRow("payload object as the row")
        << q("{'code':200,'message':'ok','data':{'a':'1','b':2,'c':3,'d':4}}")
        << q("{'code':200,'message':'ok','data':{'a':'1','b':{'value':2},'c':'3','d':null}}");
    // A payload that is neither a list of rows nor an object has no members to change, so the body
    // comes back as it was.
    QTest::newRow("payload of no object") << q("{'code':200,'data':7}") << q("{'code':200,'data':7}");
    QTest::newRow("not json") << QByteArray("down") << QByteArray("down");
}

void TestLocalService::wrong_types_rewrite()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, expected);
    const QByteArray rewritten = reply_helpers::with_wrong_types(body);
    // Compares bytes, so the order of the members and the spelling of numbers such as 2.0 count as
    // well.
    QCOMPARE(rewritten, expected);
    // The same input must give the same output each time, because wrong_types_fault computes its
    // expected body with this function.
    QCOMPARE(reply_helpers::with_wrong_types(body), rewritten);
}

void TestLocalService::wrong_types_fault()
{
    LocalServiceFixture service;
    const QString path = "/fund_rank/open_fund_rank_pagination";
    const QString url = service.url(path + "?page=1&page_size=4");
    // The undisturbed answer is fetched before the fault is set. The comparisons below need the
    // route to give the same bytes for the same request each time.
    const QByteArray normal = send("GET", url).body;

    // The fault is set for the path without its query, and for one request.
    service->set_wrong_types(path, 1);
    const Answer answer = send("GET", url);
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.body, reply_helpers::with_wrong_types(normal));
    const json body = answer.parsed();
    JCOMPARE(body["code"], 200);
    JCOMPARE(body["result"]["page"], 1);
    const json rows = body["result"]["data"];
    // Four rows are requested so that the id, the first member, goes through each of the four
    // changes.
    QCOMPARE(rows.size(), 4u);
    const json sent = json::parse(normal.constBegin(), normal.constEnd())["result"]["data"];
    // In row 0 the text code becomes a number, so std::stoll is used for the expected value; it
    // drops leading zeros just as the rewrite does.
    JCOMPARE(rows[0]["fund_code"], std::stoll(sent[0]["fund_code"].get<std::string>()));
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    JCOMPARE(rows[1]["id"], (json{{"value", sent[1]["id"]}}));
    // Row 2 carries the id as text, with the same digits that dump() writes for the number.
    JCOMPARE(rows[2]["id"], sent[2]["id"].dump());
    QVERIFY(rows[3]["id"].is_null());

    // The fault was for one request: the route answers normally again.
    QCOMPARE(send("GET", url).body, normal);
}

// Each row gives a body, the keys to drop, the keys to set to null, at most one key with a new
// value, the index of the row to edit, and the body expected. An index of -1 means every row.
void TestLocalService::row_edits_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("drop");
    QTest::addColumn<QStringList>("nulls");
    // An empty key means that no value is set in this case; row_edits then passes an empty list.
    QTest::addColumn<QByteArray>("set_key");
    // The value is JSON text and not a plain string, so a text value needs its own quotes, as in
    // "--" with the quotes included.
    QTest::addColumn<QByteArray>("set_value");
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray rows = q("{'code':200,'data':[{'a':1,'b':'x'},{'a':2,'b':'y'}]}");
    QTest::newRow("key dropped from every row")
        << rows << QStringList{"b"} << QStringList{} << QByteArray() << QByteArray() << -1
        << q("{'code':200,'data':[{'a':1},{'a':2}]}");
    // Index 1 is the second row. The key zz does not occur there and is not added: setting null
    // changes keys that are present.
    QTest::newRow("null in one row") << rows << QStringList{} << QStringList{"a", "zz"} << QByteArray()
                                     << QByteArray() << 1
                                     << q("{'code':200,'data':[{'a':1,'b':'x'},{'a':null,'b':'y'}]}");
    QTest::newRow("text value set") << rows << QStringList{} << QStringList{} << QByteArray("a")
                                    << QByteArray(R"("--")") << 0
                                    << q("{'code':200,'data':[{'a':'--','b':'x'},{'a':2,'b':'y'}]}");
    // Unlike a null, a set value also adds a key that the row lacks, after the members already
    // there.
    QTest::newRow("object value added")
        << rows << QStringList{} << QStringList{} << QByteArray("c") << QByteArray("{}") << -1
        << q("{'code':200,'data':[{'a':1,'b':'x','c':{}},{'a':2,'b':'y','c':{}}]}");
    // A single payload object counts as a row here too: a is dropped, b becomes null and the
    // envelope's code stays.
    QTest::newRow("payload object as the row")
        << q("{'code':200,'data':{'a':'1','b':2}}") << QStringList{"a"} << QStringList{"b"} << QByteArray()
        << QByteArray() << -1 << q("{'code':200,'data':{'b':null}}");
    // The index runs on over the whole body and does not restart with each list. The row in
    // result.data is 0, so index 1 means the row in more, which loses its one key.
    QTest::newRow("paged rows counted over the body")
        << q("{'result':{'page':1,'data':[{'a':1}]},'more':[{'a':2}]}") << QStringList{"a"} << QStringList{}
        << QByteArray() << QByteArray() << 1 << q("{'result':{'page':1,'data':[{'a':1}]},'more':[{}]}");
    // Rows inside rows (ledgers with their holdings): the outer row changes after its inner rows,
    // which are counted after it.
    const QByteArray nested_rows =
        q("{'data':[{'id':1,'holdings':[{'c':'a'},{'c':'b'}]},{'id':2,'holdings':[{'c':'d'}]}]}");
    // The index -1 covers five rows: two outer ones and the three inner ones in their holdings. In
    // each outer row the new key comes after holdings.
    QTest::newRow("key added to every row of nested rows")
        << nested_rows << QStringList{} << QStringList{} << QByteArray("zz") << QByteArray("\"--\"") << -1
        << q("{'data':[{'id':1,'holdings':[{'c':'a','zz':'--'},{'c':'b','zz':'--'}],'zz':'--'},"
             "{'id':2,'holdings':[{'c':'d','zz':'--'}],'zz':'--'}]}");
    // The count takes an outer row first and then its inner rows: id 1 is 0, 'a' is 1, 'b' is 2,
    // id 2 is 3 and 'd' is 4. Index 2 therefore changes the row with 'b'.
    QTest::newRow("inner row counted after its outer row")
        << nested_rows << QStringList{} << QStringList{} << QByteArray("zz") << QByteArray("0") << 2
        << q("{'data':[{'id':1,'holdings':[{'c':'a'},{'c':'b','zz':0}]},{'id':2,'holdings':[{'c':'d'}]}]}");
    // Dropping holdings from the outer rows takes the inner rows with it, so the new key aa shows
    // up in the two outer rows alone.
    QTest::newRow("inner rows dropped with their outer member")
        << nested_rows << QStringList{"holdings", "c"} << QStringList{"id"} << QByteArray("aa")
        << QByteArray("[1]") << -1 << q("{'data':[{'id':null,'aa':[1]},{'id':null,'aa':[1]}]}");
    QTest::newRow("not json") << QByteArray("down") << QStringList{"a"} << QStringList{} << QByteArray()
                              << QByteArray() << -1 << QByteArray("down");
}

void TestLocalService::row_edits()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, drop);
    QFETCH(QStringList, nulls);
    QFETCH(QByteArray, set_key);
    QFETCH(QByteArray, set_value);
    QFETCH(int, row);
    QFETCH(QByteArray, expected);
    QList<QPair<QString, QByteArray>> values;
    // An empty key leaves the list empty, so the helper is asked to set nothing.
    if (!set_key.isEmpty())
        values.append({QString::fromUtf8(set_key), set_value});
    QCOMPARE(reply_helpers::with_row_edits(body, drop, nulls, values, row), expected);
}

// Runs the same edits as faults on a live route. Each fault is given one use, so the next step
// starts from an undisturbed route without any clearing.
void TestLocalService::row_edit_faults()
{
    LocalServiceFixture service;
    const QString path = "/fund_rank/open_fund_rank_pagination";
    const QString url = service.url(path + "?page=1&page_size=3");
    const json normal = send("GET", url).parsed();
    QVERIFY(normal["result"]["data"][0].contains("fund_code"));

    // The last two arguments are the row index and the number of requests: the first row, once.
    // Row 1 must keep its code.
    service->set_dropped_keys(path, {"fund_code"}, 0, 1);
    json rows = send("GET", url).parsed()["result"]["data"];
    QVERIFY(!rows[0].contains("fund_code"));
    JCOMPARE(rows[1]["fund_code"], normal["result"]["data"][1]["fund_code"]);

    // The index -1 applies the null to all rows of the page.
    service->set_null_keys(path, {"fund_code"}, -1, 1);
    rows = send("GET", url).parsed()["result"]["data"];
    for (const json &row : rows)
        QVERIFY(row["fund_code"].is_null());

    // The value is read as JSON, so "[1]" arrives as an array holding the number 1 and not as
    // text. Index 2 is the last of the three rows.
    service->set_row_values(path, {{"fund_code", "[1]"}}, 2, 1);
    rows = send("GET", url).parsed()["result"]["data"];
    JCOMPARE(rows[2]["fund_code"], json::array({1}));
    // The three faults are used up by now, so the route must again give the answer fetched at the
    // start.
    JCOMPARE(send("GET", url).parsed(), normal);
}

void TestLocalService::followed_funds_belong_to_the_token_user()
{
    LocalServiceFixture service;
    const auto alice = service.add_signed_in_user("13800000001", "a");
    const auto bob = service.add_signed_in_user("13800000002", "b");
    const QString code = SampleData::fund_code(5);

    Answer answer = send("POST", service.url("/user/follow_fund"),
                         R"({"fund_code":")" + code.toUtf8() + "\"}", bearer(alice.token));
    QCOMPARE(answer.status, 201);
    JCOMPARE(answer.parsed()["fund_code"], code.toStdString());
    // The time of following carries an explicit UTC offset.
    QVERIFY(answer.parsed()["followed_at"].get<std::string>().ends_with("+00:00"));
    // Following twice is refused with an error body.
    answer = send("POST", service.url("/user/follow_fund"), R"({"fund_code":")" + code.toUtf8() + "\"}",
                  bearer(alice.token));
    QCOMPARE(answer.status, 400);
    QVERIFY(answer.parsed().contains("error"));

    answer = send("GET", service.url("/user/my_followed_funds"), {}, bearer(alice.token));
    QCOMPARE(answer.status, 200);
    json list = answer.parsed();
    JCOMPARE(list["count"], 1);
    JCOMPARE(list["funds"][0]["fund_abbr"], SampleData::fund_abbr(5).toStdString());
    // The rate must come as a floating number even if its value is whole, since JSON text such as
    // 1 would be parsed as an integer.
    QVERIFY(list["funds"][0]["since_follow_return_rate"].is_number_float());

    // Bob sees none of Alice's funds and cannot unfollow them; a user id in the query changes nothing.
    answer = send("GET", service.url("/user/my_followed_funds?user_id=" + QString::number(alice.id)), {},
                  bearer(bob.token));
    JCOMPARE(answer.parsed()["count"], 0);
    // To Bob the code is not in his list, hence 404. The next check makes sure that his attempt
    // left Alice's list as it was.
    QCOMPARE(send("DELETE", service.url("/user/follow_fund/" + code), {}, bearer(bob.token)).status, 404);
    QCOMPARE(service->followed_codes(alice.id), QStringList{code});

    // Without a valid token: 401 with an error body.
    for (const auto &headers : {QList<QPair<QByteArray, QByteArray>>{}, bearer("forged")}) {
        answer = send("GET", service.url("/user/my_followed_funds"), {}, headers);
        QCOMPARE(answer.status, 401);
        QVERIFY(answer.parsed().contains("error"));
    }

    answer = send("DELETE", service.url("/user/follow_fund/" + code), {}, bearer(alice.token));
    QCOMPARE(answer.status, 200);
    JCOMPARE(answer.parsed()["fund_code"], code.toStdString());
    QVERIFY(service->followed_codes(alice.id).isEmpty());
}

void TestLocalService::ledgers_refuse_other_users()
{
    LocalServiceFixture service;
    // Works on the state directly, without HTTP. A failing QVERIFY in here marks the test as
    // failed, but its return leaves only the lambda and not the test function.
    service->with_state([](ServiceState &state) {
        const int alice = state.add_user("13800000001", "a");
        const int bob = state.add_user("13800000002", "b");
        const int ledger = state.add_ledger(alice, json{{"ledger_name", "默认账本"}}).id;
        QVERIFY(state.ledger_of(alice, ledger));
        QVERIFY(!state.ledger_of(bob, ledger));
        // The refused removal has to come before the owner's own, which then succeeds and so shows
        // that the ledger was still there.
        QVERIFY(!state.remove_ledger(bob, ledger));
        QCOMPARE(state.ledgers_of(bob).size(), 0);
        QVERIFY(state.remove_ledger(alice, ledger));
    });
}

// Follows one account through registration, sign-in by password, sign-in by SMS code and a
// password reset. The order matters, as each step uses what the earlier ones left in the service.
void TestLocalService::account_flow()
{
    LocalServiceFixture service;
    const QByteArray credentials = R"({"username":"13900000000","password":"p w"})";
    // The same credentials are refused before the registration and accepted after it, so the 401
    // is due to the account not existing yet.
    QCOMPARE(send("POST", service.url("/user/login"), credentials).status, 401);
    QCOMPARE(send("POST", service.url("/user/register"), credentials).status, 201);
    Answer answer = send("POST", service.url("/user/register"), credentials);
    QCOMPARE(answer.status, 400);
    QVERIFY(answer.parsed()["error"].is_string());

    answer = send("POST", service.url("/user/login"), credentials);
    QCOMPARE(answer.status, 200);
    const json info = answer.parsed();
    JCOMPARE(info["username"], "13900000000");
    JCOMPARE(info["token_type"], "bearer");
    QVERIFY(info["user_id"].is_number_integer());
    const QString token = QString::fromStdString(info["access_token"].get<std::string>());
    // Shows that the token handed out by the login is accepted by a route that demands one.
    QCOMPARE(send("GET", service.url("/user/my_followed_funds"), {}, bearer(token)).status, 200);

    // SMS sign-in: a wrong code is refused in the envelope; the issued one works once.
    QCOMPARE(send("POST", service.url("/sms_code/"), R"({"mobile":"13900000000"})").status, 200);
    QCOMPARE(send("POST", service.url("/sms_code/"), R"({"mobile":""})").status, 400);
    // The code is read from the service, since no real message is sent.
    const QString code = service->last_sms_code("13900000000");
    QCOMPARE(code.size(), 6);
    answer = send("POST", service.url("/mobile_login/"), R"({"mobile":"13900000000","sms_code":"000000"})");
    // These SMS routes answer with a code that is text, "0" for success and "1" for refusal,
    // unlike the numeric 200 of the fund lists. The refused attempt does not use up the issued
    // code, as the next sign-in succeeds.
    JCOMPARE(answer.parsed()["code"], "1");
    const QByteArray sms_login = R"({"mobile":"13900000000","sms_code":")" + code.toUtf8() + "\"}";
    answer = send("POST", service.url("/mobile_login/"), sms_login);
    JCOMPARE(answer.parsed()["code"], "0");
    // The mobile number is the same as the registered username, so both ways of signing in must
    // lead to the same account.
    JCOMPARE(answer.parsed()["result"]["user_id"], info["user_id"]);
    // Sends the very same request again: the code was used up by the first sign-in.
    JCOMPARE(send("POST", service.url("/mobile_login/"), sms_login).parsed()["code"], "1");

    // Password reset with a form body; '+' and "%2B" decode as a form does.
    send("POST", service.url("/sms_code/"), R"({"mobile":"13900000000"})");
    // A fresh code is read because the first one is spent. In a form body a plus stands for a
    // space and %2B for a plus, so new+pw%2B sets the password "new pw+".
    const QByteArray form = "mobile=13900000000&sms_code=" + service->last_sms_code("13900000000").toUtf8() +
                            "&new_password=new+pw%2B";
    // The Content-Type is given here, which keeps send() from labelling the form as JSON.
    answer = send("PUT", service.url("/mobile_update_pwd/"), form,
                  {{"Content-Type", "application/x-www-form-urlencoded"}});
    QCOMPARE(answer.status, 200);
    JCOMPARE(answer.parsed()["code"], "0");
    // The old password must stop working, not merely be joined by the new one.
    QCOMPARE(send("POST", service.url("/user/login"), credentials).status, 401);
    QCOMPARE(
        send("POST", service.url("/user/login"), R"({"username":"13900000000","password":"new pw+"})").status,
        200);
}

void TestLocalService::bulk_lists_and_overview()
{
    // The argument sets the number of funds, which the sizes below must match.
    LocalServiceFixture service(40);
    Answer answer = send("GET", service.url("/fund/fund_archive_list"));
    QCOMPARE(answer.status, 200);
    json body = answer.parsed();
    JCOMPARE(body["code"], 200);
    QCOMPARE(body["data"]["funds"].size(), 40u);
    // The json type of these tests keeps members in the order they were sent, so the comparison
    // below checks the order of the keys as well as their names.
    json first = body["data"]["funds"][0];
    std::vector<std::string> keys;
    for (auto it = first.begin(); it != first.end(); ++it)
        keys.push_back(it.key());
    QCOMPARE(keys, (std::vector<std::string>{"fund_code", "fund_pinyin", "fund_abbr", "fund_type",
                                             "fund_pinyin_full_name"}));

    // Each value list holds the funds of its kind only; the three kinds cover every fund once.
    size_t total = 0;
    for (const char *path : {"/fund/open_fund_net_value_list", "/fund/money_fund_real_time_earnings_list",
                             "/fund/exchange_traded_fund_net_value_list"}) {
        body = send("GET", service.url(path)).parsed();
        JCOMPARE(body["code"], 200);
        total += body["data"]["funds"].size();
    }
    // The sum of the three lists equals the number of funds, so a fund missing from its list, or
    // one listed twice, would change it.
    QCOMPARE(total, 40u);
    QCOMPARE(send("GET", service.url("/fund/fund_rating_all")).parsed()["data"]["funds"].size(), 40u);

    // Whole floating values keep their ".0" on the wire.
    const QByteArray open_list = send("GET", service.url("/fund/open_fund_net_value_list")).body;
    body = json::parse(open_list.constBegin(), open_list.constEnd());
    // The parser makes 1.0 a floating number but 1 an integer, so this check fails if the ".0" is
    // lost in writing.
    QVERIFY(body["data"]["funds"][0]["last_day_unit_net_value"].is_number_float());

    answer = send("GET", service.url("/fund/fund_overview?fund_code=" + SampleData::fund_code(3)));
    body = answer.parsed();
    JCOMPARE(body["code"], 200);
    JCOMPARE(body["data"][0]["基金代码"], SampleData::fund_code(3).toStdString());
    QVERIFY(QString::fromStdString(body["data"][0]["基金类型"].get<std::string>()).contains("货币"));
    // The unknown fund is reported in the envelope's code; the HTTP status is not looked at here.
    JCOMPARE(send("GET", service.url("/fund/fund_overview?fund_code=999999")).parsed()["code"], 404);
}

void TestLocalService::histories_begin_without_daily_growth()
{
    LocalServiceFixture service(20);
    // QUrlQuery with FullyEncoded turns the Chinese indicator into percent escapes, so the address
    // holds plain ASCII.
    QUrlQuery open_query;
    open_query.addQueryItem(QStringLiteral("fund_code"), SampleData::fund_code(0));
    open_query.addQueryItem(QStringLiteral("indicator"), QStringLiteral("单位净值走势"));
    QUrlQuery exchange_query;
    exchange_query.addQueryItem(QStringLiteral("fund_code"), QStringLiteral("000050"));
    // The dates are written as yyyyMMdd, and the range is wide enough for the history to start
    // with the fund's first day.
    exchange_query.addQueryItem(QStringLiteral("start_date"), QStringLiteral("19900101"));
    exchange_query.addQueryItem(QStringLiteral("end_date"), QStringLiteral("20991231"));
    for (const QString &url :
         {service.url("/fund/open_fund_history_net_value?" + open_query.toString(QUrl::FullyEncoded)),
          service.url("/fund/exchange_fund_history_net_value?" +
                      exchange_query.toString(QUrl::FullyEncoded))}) {
        const json body = send("GET", url).parsed();
        JCOMPARE(body["code"], 200);
        QVERIFY(body["data"].size() > 100);
        // The fund's first day carries no daily growth; the next days do.
        QVERIFY(body["data"][0].contains("日增长率"));
        // The key's presence is checked before this line, because operator[] on a const JSON
        // object requires the key to exist. It also tells a null that was sent from a member left
        // out.
        QVERIFY(body["data"][0]["日增长率"].is_null());
        QVERIFY(!body["data"][1]["日增长率"].is_null());
    }
}

// Each row gives the address, the status expected, whether the whole body arrives and whether a
// Content-Length is sent. The size in the query sets the length of the body.
void TestLocalService::installer_variants_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<bool>("has_length");
    QTest::newRow("normal") << "/download/installer.exe?size=3000" << 200 << true << true;
    QTest::newRow("no length") << "/download/installer_no_length.exe?size=3000" << 200 << true << false;
    QTest::newRow("error status") << "/download/installer_error.exe" << 500 << true << true;
    QTest::newRow("truncated") << "/download/installer_truncated.exe?size=3000" << 200 << false << true;
}

void TestLocalService::installer_variants()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(bool, complete);
    QFETCH(bool, has_length);
    LocalServiceFixture service;
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(service.url(path))));
    // A truncated download also ends as finished, with an error, so this wait covers all the rows.
    QVERIFY(QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    QCOMPARE(reply->hasRawHeader("Content-Length"), has_length);
    const QByteArray body = reply->readAll();
    // The error row takes neither this branch nor the next; for it the status and the length
    // header are the whole check.
    if (status == 200 && complete) {
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(body.size(), 3000);
        // Windows executables begin with the two letters MZ, so the body looks like one from its
        // start.
        QVERIFY(body.startsWith("MZ"));
    }
    if (!complete) {
        QCOMPARE(reply->error(), QNetworkReply::RemoteHostClosedError);
        // The header still announces the full 3000 bytes. That is how the client can tell that the
        // connection closed too early.
        QCOMPARE(reply->header(QNetworkRequest::ContentLengthHeader).toInt(), 3000);
    }
    delete reply;
}

void TestLocalService::command_line_tool()
{
    QTemporaryDir dir;
    const QString port_file = dir.filePath("port");
    QProcess process;
    // Port 0 lets the system choose a free port, so parallel runs do not collide. The tool writes
    // the chosen number to the port file.
    process.start(QCoreApplication::applicationDirPath() + "/local_service",
                  {"--port", "0", "--port-file", port_file, "--funds", "30"});
    if (!process.waitForStarted(3000))
        QSKIP("the local_service executable is not built next to the tests");
    // A new QFileInfo is made at each look, because an existing one may keep the size it read
    // before. An empty file is not enough: the number must have been written.
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(port_file).size() > 0; }, 5000));
    QFile file(port_file);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const int port = file.readAll().trimmed().toInt();
    QVERIFY(port > 0);
    // Numbers follow the --funds count, and SMS codes go to stdout.
    const Answer archive = send("GET", QString("http://127.0.0.1:%1/fund/fund_archive_list").arg(port));
    QCOMPARE(archive.parsed()["data"]["funds"].size(), 30u);
    QCOMPARE(send("POST", QString("http://127.0.0.1:%1/sms_code/").arg(port), R"({"mobile":"13700000000"})")
                 .status,
             200);
    QVERIFY(QTest::qWaitFor([&] { return process.readAllStandardOutput().contains("13700000000"); }, 3000) ||
            process.readAllStandardOutput().contains("13700000000"));
    // Stops the tool and waits for its end, so that the QProcess object is not destroyed while its
    // process still runs.
    process.kill();
    process.waitForFinished(3000);
}

// Runs the tests with a QCoreApplication and no GUI, which is enough for the event loop that
// networking and processes need.
QTEST_GUILESS_MAIN(TestLocalService)
// The stand-in notes a request whose method, query items, Content-Type or Authorization differ
// from what its path expects; a request as the client sends it is noted nowhere.
void TestLocalService::request_notes_data()
{
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("address"); // path and query
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<QString>("note"); // whole; empty for none

    const QPair<QByteArray, QByteArray> json_utf8{"Content-Type", "application/json;charset=UTF-8"};
    const QPair<QByteArray, QByteArray> json_plain{"Content-Type", "application/json"};
    const QPair<QByteArray, QByteArray> token{"Authorization", "Bearer abc"};
    // The indicator is percent-encoded by hand because the address is passed on as text. The two
    // histories share a path and differ in this query item alone.
    const QString unit = QStringLiteral("/fund/open_fund_history_net_value?fund_code=000001&indicator=") +
                         QString::fromUtf8(QUrl::toPercentEncoding(QStringLiteral("单位净值走势")));
    const QString cumulative =
        QStringLiteral("/fund/open_fund_history_net_value?fund_code=000001&indicator=") +
        QString::fromUtf8(QUrl::toPercentEncoding(QStringLiteral("累计净值走势")));
    const QString expected_json = QStringLiteral("expected \"application/json;charset=UTF-8\"");

    QTest::newRow("archive without headers")
        << QByteArray("GET") << "/fund/fund_overview?fund_code=000001" << Headers{} << QString();
    // This path accepts a request with the JSON header as well as without any, so neither this row
    // nor the one before leads to a note.
    QTest::newRow("archive with Content-Type")
        << QByteArray("GET") << "/fund/fund_overview?fund_code=000001" << Headers{json_utf8} << QString();
    QTest::newRow("followed funds") << QByteArray("GET") << "/user/my_followed_funds"
                                    << Headers{json_utf8, token} << QString();
    QTest::newRow("unit history") << QByteArray("GET") << unit << Headers{json_utf8} << QString();
    QTest::newRow("cumulative history") << QByteArray("GET") << cumulative << Headers{} << QString();
    // For this POST the type is expected without a charset; the row "entry form with charset"
    // shows the other spelling being noted.
    QTest::newRow("purchase") << QByteArray("POST") << "/fund_ledger/3/transactions"
                              << Headers{json_plain, token} << QString();
    // With only_show_followed=true the answer depends on the user, so a token is expected. The row
    // "token missing, followed only" sends the same kind of request without one.
    QTest::newRow("followed-only list")
        << QByteArray("GET")
        << "/fund_rank/open_fund_rank_pagination?only_show_followed=true&page=1&"
           "page_size=100"
        << Headers{json_utf8, token} << QString();

    QTest::newRow("wrong Content-Type")
        << QByteArray("GET") << "/fund/fund_basic_info?fund_code=000001"
        << Headers{{"Content-Type", "text/plain"}}
        << "GET /fund/fund_basic_info: Content-Type \"text/plain\", " + expected_json;
    QTest::newRow("Content-Type missing")
        << QByteArray("GET") << "/fund_ledger/3/holdings/profit-trend" << Headers{token}
        << "GET /fund_ledger/3/holdings/profit-trend: Content-Type none, " + expected_json;
    QTest::newRow("cumulative history with Content-Type")
        << QByteArray("GET") << cumulative << Headers{json_utf8} << QString();
    QTest::newRow("Content-Type where none goes")
        << QByteArray("GET") << "/stock_index/stock_fund_flow_industry?symbol=x" << Headers{json_utf8}
        << "GET /stock_index/stock_fund_flow_industry: Content-Type \"application/json;charset=UTF-8\", "
           "expected none";
    QTest::newRow("entry form with charset")
        << QByteArray("POST") << "/fund_ledger/3/transactions" << Headers{json_utf8, token}
        << "POST /fund_ledger/3/transactions: Content-Type \"application/json;charset=UTF-8\", expected "
           "\"application/json\"";
    QTest::newRow("parameter missing")
        << QByteArray("GET") << "/fund_rank/open_fund_rank_pagination?only_show_followed=false&page=1"
        << Headers{json_utf8} << "GET /fund_rank/open_fund_rank_pagination: query item \"page_size\" missing";
    QTest::newRow("parameter not expected")
        << QByteArray("GET") << "/fund/trade_date?day=1" << Headers{json_utf8}
        << "GET /fund/trade_date: query item \"day\" not expected";
    QTest::newRow("wrong method") << QByteArray("POST") << "/fund/fund_overview?fund_code=000001"
                                  << Headers{json_utf8}
                                  << "POST /fund/fund_overview: method not expected, expected GET";
    QTest::newRow("token missing") << QByteArray("GET") << "/fund_ledger/ledgers?user_id=1"
                                   << Headers{json_utf8} << "GET /fund_ledger/ledgers: Authorization missing";
    QTest::newRow("token missing, followed only")
        << QByteArray("GET")
        << "/fund_rank/money_fund_rank_pagination?only_show_followed=true&page=1&page_size=100"
        << Headers{json_utf8} << "GET /fund_rank/money_fund_rank_pagination: Authorization missing";
    QTest::newRow("token not expected")
        << QByteArray("GET") << "/fund/fund_company_scale" << Headers{json_utf8, token}
        << "GET /fund/fund_company_scale: Authorization not expected";
    // Several differences of one request are joined by a semicolon into a single note, so the list
    // still holds one entry.
    QTest::newRow("several differences")
        << QByteArray("DELETE") << "/fund_ledger/transactions/7" << Headers{json_utf8}
        << "DELETE /fund_ledger/transactions/7: Content-Type \"application/json;charset=UTF-8\", expected "
           "none; "
           "Authorization missing";
    QTest::newRow("unknown path") << QByteArray("GET") << "/no/such/path" << Headers{}
                                  << "GET /no/such/path: no expectation for this path";
}

void TestLocalService::request_notes()
{
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    QFETCH(QByteArray, method);
    QFETCH(QString, address);
    // The alias is needed because the macro would split the written-out type at the comma inside
    // its angle brackets.
    QFETCH(Headers, headers);
    QFETCH(QString, note);

    LocalServiceFixture service;
    // Checks that the request ended and not its status, since some rows are refused, for example
    // for want of a token.
    QVERIFY(send(method, service.url(address), {}, headers).finished);
    QCOMPARE(service->request_count(), 1);
    // An empty note in the table means that the list must be empty, not that it holds an empty
    // text.
    QCOMPARE(service->notes(), note.isEmpty() ? QStringList() : QStringList{note});
    QCOMPARE(service.take_notes(), service->notes());
}

void TestLocalService::content_type_pins_data()
{
    QTest::addColumn<QString>("pin_path");
    QTest::addColumn<QByteArray>("pin_type");
    QTest::addColumn<QString>("pin_indicator"); // the pin holds only for this indicator; empty: any
    QTest::addColumn<QString>("address");       // path and query
    QTest::addColumn<QByteArray>("content_type");
    QTest::addColumn<QString>("note");     // whole; empty for none
    QTest::addColumn<QString>("unpinned"); // the note once the pins are cleared

    const QByteArray json_utf8 = "application/json;charset=UTF-8";
    const QString history = QStringLiteral("/fund/open_fund_history_net_value");
    const QString unit = history + QStringLiteral("?fund_code=000001&indicator=") +
                         QString::fromUtf8(QUrl::toPercentEncoding(QStringLiteral("单位净值走势")));
    const QString cumulative = history + QStringLiteral("?fund_code=000001&indicator=") +
                               QString::fromUtf8(QUrl::toPercentEncoding(QStringLiteral("累计净值走势")));
    const QString overview = QStringLiteral("/fund/fund_overview?fund_code=000001");
    // A note caused by a pin ends in these words, which tells it apart from one caused by the
    // path's own expectation.
    const QString as_json =
        QStringLiteral(", expected \"application/json;charset=UTF-8\" from the caller under test");
    const QString as_none = QStringLiteral(", expected none from the caller under test");

    // An empty type in the pin means that the request must carry no Content-Type, and an empty
    // type for the request means that none is sent.
    QTest::newRow("overview without header, as pinned") << "/fund/fund_overview" << QByteArray() << QString()
                                                        << overview << QByteArray() << QString() << QString();
    // The pin makes this path stricter. Without it both forms pass, so the note disappears in the
    // second half of the test.
    QTest::newRow("overview with the other caller's header")
        << "/fund/fund_overview" << QByteArray() << QString() << overview << json_utf8
        << "GET /fund/fund_overview: Content-Type \"application/json;charset=UTF-8\"" + as_none << QString();
    QTest::newRow("overview without the pinned header")
        << "/fund/fund_overview" << json_utf8 << QString() << overview << QByteArray()
        << "GET /fund/fund_overview: Content-Type none" + as_json << QString();
    QTest::newRow("cumulative history pinned, as sent")
        << history << json_utf8 << "累计净值走势" << cumulative << json_utf8 << QString() << QString();
    QTest::newRow("cumulative history pinned, without")
        << history << json_utf8 << "累计净值走势" << cumulative << QByteArray()
        << "GET /fund/open_fund_history_net_value: Content-Type none" + as_json << QString();
    // The pin asks for no header but holds for the cumulative indicator. This request asks for the
    // unit history, so the path's own expectation applies and accepts the JSON type.
    QTest::newRow("pin of the other indicator leaves the table's choice")
        << history << QByteArray() << "累计净值走势" << unit << json_utf8 << QString() << QString();
    // The star stands for the ledger number in the middle of the path. The request carries no
    // token, so that part of the note remains after the pin is gone, while the part on the
    // Content-Type goes away.
    QTest::newRow("pin by pattern")
        << "/fund_ledger/*/holdings" << QByteArray() << QString() << "/fund_ledger/3/holdings" << json_utf8
        << "GET /fund_ledger/3/holdings: Content-Type \"application/json;charset=UTF-8\"" + as_none +
               "; Authorization missing"
        << "GET /fund_ledger/3/holdings: Authorization missing";
}

// A test pins the header of the caller it runs on a path that several callers share: the other
// callers' header is then noted.
void TestLocalService::content_type_pins()
{
    QFETCH(QString, pin_path);
    QFETCH(QByteArray, pin_type);
    QFETCH(QString, pin_indicator);
    QFETCH(QString, address);
    QFETCH(QByteArray, content_type);
    QFETCH(QString, note);
    QFETCH(QString, unpinned);

    LocalServiceFixture service;
    QList<QPair<QByteArray, QByteArray>> headers;
    // The GET has no body, so send() adds no type of its own and an empty value really means no
    // header.
    if (!content_type.isEmpty())
        headers.append({"Content-Type", content_type});
    // Without an indicator the name of the query item is left empty too, and the pin then holds
    // whatever the query is.
    service->expect_content_type(
        pin_path, pin_type, pin_indicator.isEmpty() ? QString() : QStringLiteral("indicator"), pin_indicator);
    QVERIFY(send("GET", service.url(address), {}, headers).finished);
    QCOMPARE(service->notes(), note.isEmpty() ? QStringList() : QStringList{note});

    // Without the pins, the path's table holds again.
    service->clear_notes();
    // The notes were cleared just before and the pins go now, both ahead of the second request, so
    // that the list afterwards holds what the path's own expectation says about that request
    // alone.
    service->clear_expected_content_types();
    QVERIFY(send("GET", service.url(address), {}, headers).finished);
    QCOMPARE(service->notes(), unpinned.isEmpty() ? QStringList() : QStringList{unpinned});
    service.take_notes();
}

// Run only inside fixture_fails_on_notes: a request the client would never send, with the check on.
void TestLocalService::note_probe()
{
    // The variable is set by fixture_fails_on_notes for its child process. Without this skip, an
    // ordinary run would report the intended failure as a real one.
    if (!qEnvironmentVariableIsSet("TAMREL_NOTE_PROBE"))
        QSKIP("run by fixture_fails_on_notes");
    LocalServiceFixture service;
    // Turns the check on for this one fixture, against the default that initTestCase() switched
    // off.
    service.set_notes_checked(true);
    // The request itself finishes, so this check passes and the failure has to come from the
    // fixture's handling of the note.
    QVERIFY(send("GET", service.url("/fund/fund_company_scale")).finished);
}

// A noted request fails the test function that is running, with the note as its text.
void TestLocalService::fixture_fails_on_notes()
{
    QProcess probe;
    // Starts from the current environment, so that the child still finds what it needs to run, and
    // adds the one variable that lets the probe go ahead.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TAMREL_NOTE_PROBE"), QStringLiteral("1"));
    probe.setProcessEnvironment(environment);
    // Starts this same executable with the name of one test function. A failure then belongs to
    // the child and can be examined here without failing this run.
    probe.start(QCoreApplication::applicationFilePath(), {QStringLiteral("note_probe")});
    QVERIFY(probe.waitForFinished(30000));
    // Qt Test uses the number of failed tests as the exit code, so 1 means that the probe failed
    // and nothing else did.
    QCOMPARE(probe.exitCode(), 1);
    QString fail_line;
    // Picks the failure line out of the test output. The exact comparison below then shows that
    // the text of the note itself is reported as the reason.
    for (const QString &line : QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("FAIL!")))
            fail_line = line;
    }
    QCOMPARE(fail_line,
             QStringLiteral("FAIL!  : TestLocalService::note_probe() request differs from what its "
                            "path expects: GET /fund/fund_company_scale: Content-Type none, expected "
                            "\"application/json;charset=UTF-8\""));
}

#include "tst_local_service.moc"
