/*
 * Drives the event-based HttpClient: a call returns at once and its outcome comes later as a
 * finished or an error_occurred signal. Tests that send a request first connect an Outcome through
 * watch, then let the event loop run until the expected number of reports is in, and check that no
 * reply stays active. Client and service share this thread, so neither makes progress unless
 * events are processed. Where a test must show that something does not happen, it runs the queued
 * work or waits for due timers, then counts again.
 */
#include "common/http_client.h"

#include "event_turns.h"
#include "local_service_fixture.h"

#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

// Records what a client reports, in order.
struct Outcome
{
    QStringList events; // "finished:<body>" or "error:<text>"
    // A QPointer turns null when its reply is deleted, so a test can see the release without
    // touching a dead object.
    QList<QPointer<QNetworkReply>> replies;
};

// The client is both sender and context, so the connections end with it. The outcome is held as a
// plain pointer and must live as long as the client may report.
static void watch(HttpClient *client, Outcome *out)
{
    QObject::connect(client, &HttpClient::finished, client,
                     [out](const QByteArray &body, QNetworkReply *reply) {
                         out->events << QStringLiteral("finished:") + QString::fromUtf8(body);
                         out->replies << reply;
                     });
    QObject::connect(client, &HttpClient::error_occurred, client,
                     [out](const QString &error, QNetworkReply *reply) {
                         out->events << QStringLiteral("error:") + error;
                         out->replies << reply;
                     });
}

class TestHttpClient : public QObject
{
    Q_OBJECT

private slots:
    // The tests here send requests of their own making, to paths of their own: the stand-in's notes
    // fail none of them.
    void initTestCase() { LocalServiceFixture::set_notes_checked_by_default(false); }
    void success_then_reply_released()
    {
        LocalServiceFixture service;
        service->set_reply("/t/ok", 200, R"({"code":200,"data":[1]})");
        QObject owner;
        auto *client = new HttpClient(&owner);
        Outcome out;
        watch(client, &out);
        client->get(service.url("/t/ok"));
        // The reply counts as active as soon as get returns, before any event has run.
        QCOMPARE(client->active_reply_count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(out.events.size(), 1, 5000);
        QCOMPARE(out.events.first(), QStringLiteral(R"(finished:{"code":200,"data":[1]})"));
        QCOMPARE(client->active_reply_count(), 0);
        // The reply leaves the active count before its object is known to be gone; the deletion
        // may need further turns of the event loop, so it is awaited.
        QTRY_VERIFY_WITH_TIMEOUT(out.replies.first().isNull(), 10000);
    }

    void errors_data()
    {
        QTest::addColumn<int>("status");
        // The one event, whole; "%1" stands for the address asked for.
        QTest::addColumn<QString>("expected");
        // An empty body with a 2xx status still reports finished, with nothing after the colon.
        QTest::newRow("201 empty body is success") << 201 << "finished:";
        QTest::newRow("204 is success") << 204 << "finished:";
        QTest::newRow("400 is an error")
            << 400 << "error:Error transferring %1 - server replied: Bad Request";
        QTest::newRow("500 is an error")
            << 500 << "error:Error transferring %1 - server replied: Internal Server Error";
    }

    void errors()
    {
        QFETCH(int, status);
        QFETCH(QString, expected);
        LocalServiceFixture service;
        service->set_reply("/t/s", status, QByteArray());
        HttpClient client;
        Outcome out;
        watch(&client, &out);
        client.post(service.url("/t/s"), json{{"a", 1}});
        QTRY_COMPARE_WITH_TIMEOUT(out.events.size(), 1, 5000);
        // The address is known only once the service runs, so the data rows carry "%1" and it is
        // filled in here.
        QCOMPARE(out.events.first(), QString(expected).replace("%1", service.url("/t/s")));
        // Proves that no second report follows: no reply is left to make one, and what the first
        // queued has run.
        QCOMPARE(client.active_reply_count(), 0);
        QVERIFY(queued_work_done());
        QCOMPARE(out.events.size(), 1);
    }

    void network_error_on_closed_port()
    {
        // The probe takes a free port and gives it up at the end of the block, leaving a number on
        // which nothing listens, so the connection is refused.
        quint16 port = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        }
        HttpClient client;
        Outcome out;
        watch(&client, &out);
        client.delete_(QStringLiteral("http://127.0.0.1:%1/x").arg(port));
        QTRY_COMPARE_WITH_TIMEOUT(out.events.size(), 1, 5000);
        QCOMPARE(out.events.first(), QStringLiteral("error:Connection refused"));
        QCOMPARE(client.active_reply_count(), 0);
    }

    void timeout_reports_one_error()
    {
        LocalServiceFixture service;
        service->set_no_answer("/t/hang");
        HttpClient client;
        client.set_timeout(150);
        Outcome out;
        watch(&client, &out);
        client.get(service.url("/t/hang"));
        QTRY_COMPARE_WITH_TIMEOUT(out.events.size(), 1, 3000);
        // Aborting a QNetworkReply makes it finish with a cancellation error of its own; the one
        // event must carry the time-out text instead.
        QCOMPARE(out.events, QStringList{QStringLiteral("error:Request timed out")});
        QCOMPARE(client.active_reply_count(), 0);
        // Also gives a late second report time to arrive before the events are counted again.
        QTRY_VERIFY_WITH_TIMEOUT(out.replies.first().isNull(), 10000);
        QCOMPARE(out.events.size(), 1); // the abort's cancellation is not reported again
    }

    void reply_in_time_ignores_timer()
    {
        LocalServiceFixture service;
        ServiceFault fault;
        fault.status = 200;
        fault.body = R"({"ok":1})";
        // The answer comes after 30 ms, a hundredth of the 3000 ms time-out, so the request's
        // timer is still running when the reply arrives.
        fault.delay_ms = 30;
        service->set_fault("/t/slow", fault);
        // The time-out leaves a loaded machine ample room to deliver the reply first.
        constexpr int timeout_ms = 3000;
        HttpClient client;
        client.set_timeout(timeout_ms);
        Outcome out;
        watch(&client, &out);
        // Started before the request, so the wait below covers the whole time-out. If 40 ms have
        // passed by then, it lasts 3000 + 50 - 40 = 3010 ms; were the time already over, the
        // maximum with 0 keeps it from going negative.
        QElapsedTimer since_request;
        since_request.start();
        client.get(service.url("/t/slow"));
        QTRY_COMPARE_WITH_TIMEOUT(out.events.size(), 1, timeout_ms);
        QCOMPARE(out.events.first(), QStringLiteral(R"(finished:{"ok":1})"));
        // Proves that the time-out, once due, finds nothing to do: wait only until it is due (a
        // timer due after it has fired, and what it queued has run).
        QVERIFY(timers_of_passed(int(std::max<qint64>(0, timeout_ms + 50 - since_request.elapsed()))));
        QCOMPARE(out.events.size(), 1);
    }

    void no_timeout_stays_pending()
    {
        LocalServiceFixture service;
        service->set_no_answer("/t/hang");
        HttpClient client;
        // Zero stands for no limit, not for a limit that is reached at once.
        client.set_timeout(0);
        Outcome out;
        watch(&client, &out);
        client.get(service.url("/t/hang"));
        // Without this the request might not have left yet, and the silence checked below would
        // prove little.
        QVERIFY(service.wait_for_requests(1, 5000, "/t/hang"));
        // Proves that nothing ends the request on its own: no limit of none (a zero-time timer) fires.
        QVERIFY(queued_work_done());
        QCOMPARE(out.events.size(), 0);
        // Still active, so the request is pending rather than dropped without a report.
        QCOMPARE(client.active_reply_count(), 1);
    }

    // build_request only builds the request, so the remote addresses here are never contacted. The
    // header goes to https and to loopback http, and is left off for plain http to another host.
    void authorization_only_to_safe_addresses()
    {
        HttpClient client;
        client.set_auth_token("tok");
        QCOMPARE(client.build_request("https://fund.example.com/a", {}).rawHeader("Authorization"),
                 QByteArray("Bearer tok"));
        QCOMPARE(client.build_request("http://127.0.0.1:1/a", {}).rawHeader("Authorization"),
                 QByteArray("Bearer tok"));
        QVERIFY(!client.build_request("http://fund.example.com/a", {}).hasRawHeader("Authorization"));
        // With an empty token the client adds no header of its own, so what follows tests one
        // handed in by the caller. It obeys the same rule: removed for plain http to a remote
        // host, kept for https.
        client.set_auth_token("");
        QVERIFY(!client.build_request("http://fund.example.com/a", {{"Authorization", "Bearer x"}})
                     .hasRawHeader("Authorization"));
        QCOMPARE(client.build_request("https://fund.example.com/a", {{"Authorization", "Bearer x"}})
                     .rawHeader("Authorization"),
                 QByteArray("Bearer x"));
    }

    void query_parameters()
    {
        // The joining sign depends on the address: "?" when it has no query yet, "&" when it has
        // one, as with "?c=2" below. With no parameters the address stays as it is, without a bare
        // "?".
        QCOMPARE(HttpClient::url_with_params("http://h/list", {{"a", "1"}, {"b", "x"}}),
                 QStringLiteral("http://h/list?a=1&b=x"));
        QCOMPARE(HttpClient::url_with_params("http://h/list?c=2", {{"a", "1"}}),
                 QStringLiteral("http://h/list?c=2&a=1"));
        QCOMPARE(HttpClient::url_with_params("http://h/list", {}), QStringLiteral("http://h/list"));

        LocalServiceFixture service;
        service->set_reply("/t/q", 200, "{}");
        HttpClient client;
        Outcome out;
        watch(&client, &out);
        // The value must arrive as one piece. Sent unencoded, its "&" would start a new parameter
        // and its "+" could be read as a space.
        client.get(service.url("/t/q?c=2"), {{"v", "a&b=c+d e"}, {"名", "值"}});
        QTRY_COMPARE_WITH_TIMEOUT(out.events.size(), 1, 5000);
        const ServiceRequest got = service->last_request("/t/q");
        QCOMPARE(got.query_value("c"), QStringLiteral("2"));
        QCOMPARE(got.query_value("v"), QStringLiteral("a&b=c+d e"));
        QCOMPARE(got.query_value("名"), QStringLiteral("值"));
    }

    void bodies_and_headers()
    {
        LocalServiceFixture service;
        service->set_reply("/t/b", 200, "{}");
        HttpClient client;
        Outcome out;
        watch(&client, &out);

        // The outcome is never cleared, so each request waits for the next total, from 1 up to 4,
        // before its copy at the service is read.
        QVERIFY(client.post(service.url("/t/b"), json{{"1", "x"}, {"b", 2.0}}));
        QTRY_COMPARE_WITH_TIMEOUT(out.events.size(), 1, 5000);
        ServiceRequest got = service->last_request("/t/b");
        QCOMPARE(got.method, QByteArray("POST"));
        // The ordered JSON type keeps the keys as inserted, and 2.0 is written with its decimal
        // rather than as 2.
        QCOMPARE(got.body, QByteArray(R"({"1":"x","b":2.0})"));
        QCOMPARE(got.header("Content-Type"), QByteArray("application/json;charset=UTF-8"));
        QVERIFY(!got.has_header("Authorization"));

        client.set_auth_token("tok");
        QVERIFY(client.put(service.url("/t/b"), QStringLiteral("文本")));
        QTRY_COMPARE_WITH_TIMEOUT(out.events.size(), 2, 5000);
        got = service->last_request("/t/b");
        QCOMPARE(got.method, QByteArray("PUT"));
        // Plain text goes out as its UTF-8 bytes, not quoted as a JSON string.
        QCOMPARE(got.body, QStringLiteral("文本").toUtf8());
        QCOMPARE(got.header("Authorization"), QByteArray("Bearer tok"));

        // No data: empty body; a header entry replaces the default Content-Type.
        QVERIFY(client.post(service.url("/t/b"), HttpBody(), {{"Content-Type", "text/plain"}}));
        QTRY_COMPARE_WITH_TIMEOUT(out.events.size(), 3, 5000);
        got = service->last_request("/t/b");
        QVERIFY(got.body.isEmpty());
        QCOMPARE(got.header("Content-Type"), QByteArray("text/plain"));

        // Clearing the token takes the header away from requests made after it; the same client
        // sent it with the PUT.
        client.set_auth_token("");
        client.delete_(service.url("/t/b"));
        QTRY_COMPARE_WITH_TIMEOUT(out.events.size(), 4, 5000);
        got = service->last_request("/t/b");
        QCOMPARE(got.method, QByteArray("DELETE"));
        QVERIFY(!got.has_header("Authorization"));
        QCOMPARE(got.header("Content-Type"), QByteArray("application/json;charset=UTF-8"));

        // A list is not a supported body: nothing leaves.
        const int before = service->request_count();
        QVERIFY(!client.post(service.url("/t/b"), json::array({1, 2})));
        // The reason is available as soon as post has returned false, without waiting for a
        // signal.
        QCOMPARE(client.last_error(), QStringLiteral("Unsupported data type: array"));
        QCOMPARE(client.active_reply_count(), 0);
        // Proves that no request reaches the service: none was made (no reply is active above), and
        // nothing queued makes one.
        QVERIFY(queued_work_done());
        QCOMPARE(client.active_reply_count(), 0);
        // Compared with the count taken just before, since the four earlier requests are included
        // in it.
        QCOMPARE(service->request_count(), before);
    }
};

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_http_client.moc"
