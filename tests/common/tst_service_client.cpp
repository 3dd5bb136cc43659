#include "common/http_client.h"
#include "common/service_client.h"
#include "common/token_manager.h"

#include "local_service_fixture.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

class TestServiceClient : public QObject
{
    Q_OBJECT

    struct Outcome
    {
        int successes = 0;
        int failures = 0;
        net::ReplyResult last;
    };

    static net::Endpoint endpoint(const QByteArray &method, const QString &path)
    {
        net::Endpoint e;
        e.method = method;
        e.path = path;
        if (method == "POST" || method == "PUT")
            e.body = net::json_body(json{{"k", "v"}});
        e.check = net::ReplyCheck::api(QStringLiteral("P:"));
        return e;
    }

    static void start(const net::Endpoint &e, QObject *context, Outcome *out)
    {
        net::call(
            e, context,
            [out](const net::ReplyResult &r) {
                ++out->successes;
                out->last = r;
            },
            [out](const net::ReplyResult &r) {
                ++out->failures;
                out->last = r;
            });
    }

private slots:
    void cleanup() { net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS); }

    // One manager per thread, kept between requests and released when its thread ends.
    void one_manager_per_thread()
    {
        QNetworkAccessManager *here = net::ServiceClient::manager();
        QVERIFY(here);
        QCOMPARE(net::ServiceClient::manager(), here);

        QPointer<QNetworkAccessManager> there;
        QNetworkAccessManager *there_again = nullptr;
        QThread *thread = QThread::create([&]() {
            there = net::ServiceClient::manager();
            there_again = net::ServiceClient::manager();
        });
        thread->start();
        QVERIFY(thread->wait(5000));
        QVERIFY(there_again);
        QVERIFY(there_again != here);
        QVERIFY(there.isNull()); // gone with its thread
        delete thread;

        // Requests of this thread all go through its manager.
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        service->set_reply("/t/a", 200, R"({"code":200,"data":1})");
        Outcome out;
        QObject context;
        start(endpoint("GET", "/t/a"), &context, &out);
        start(endpoint("GET", "/t/a"), &context, &out);
        QTRY_COMPARE(out.successes, 2);
        QCOMPARE(here->findChildren<QNetworkReply *>().size() <= 2, true);
        QCOMPARE(net::ServiceClient::manager(), here);
    }

    // A context that goes first drops its reply unseen: neither handler runs and the transfer ends.
    void destroyed_context_drops_reply()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        service->set_no_answer("/t/slow");
        Outcome out;
        auto *context = new QObject;
        QPointer<QNetworkReply> reply;
        {
            net::Endpoint e = endpoint("GET", "/t/slow");
            reply = net::call(
                e, context, [&out](const net::ReplyResult &) { ++out.successes; },
                [&out](const net::ReplyResult &) { ++out.failures; });
        }
        QVERIFY(service.wait_for_requests(1, 5000, "/t/slow"));
        delete context;
        QTRY_VERIFY(reply.isNull());
        QCOMPARE(out.successes + out.failures, 0);
    }

    // A request that stays unanswered ends with the time-out, shown as a readable failure.
    void time_out()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        service->set_no_answer("/t/slow");
        net::ServiceClient::set_default_timeout(300);
        Outcome out;
        QObject context;
        start(endpoint("GET", "/t/slow"), &context, &out);
        QTRY_COMPARE_WITH_TIMEOUT(out.failures, 1, 5000);
        QCOMPARE(out.last.failed_at, net::Stage::Network);
        QCOMPARE(out.last.error, QStringLiteral("P:请求超时"));

        // An endpoint's own time-out wins over the default.
        net::ServiceClient::set_default_timeout(60000);
        net::Endpoint e = endpoint("GET", "/t/slow");
        e.timeout_ms = 200;
        start(e, &context, &out);
        QTRY_COMPARE_WITH_TIMEOUT(out.failures, 2, 5000);
        QCOMPARE(out.last.detail, QStringLiteral("请求超时"));
    }

    // A change reaches the service once, also when the connection closes before any reply or the
    // service never answers; the failure is shown once.
    void change_is_sent_once_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("drop"); // else: no answer until the time-out
        for (const char *method : {"POST", "PUT", "DELETE"}) {
            QTest::newRow(QByteArray(method).append(" dropped").constData()) << QByteArray(method) << true;
            QTest::newRow(QByteArray(method).append(" unanswered").constData())
                << QByteArray(method) << false;
        }
    }
    void change_is_sent_once()
    {
        QFETCH(QByteArray, method);
        QFETCH(bool, drop);
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        if (drop)
            service->set_drop("/t/change");
        else
            service->set_no_answer("/t/change");
        net::ServiceClient::set_default_timeout(400);
        Outcome out;
        QObject context;
        start(endpoint(method, "/t/change"), &context, &out);
        QTRY_COMPARE_WITH_TIMEOUT(out.failures, 1, 5000);
        QCOMPARE(out.last.failed_at, net::Stage::Network);
        QVERIFY2(!out.last.detail.isEmpty(), qPrintable(out.last.error));
        // Give a re-send the time it would need to arrive.
        QTest::qWait(300);
        QCOMPARE(service->request_count("/t/change"), 1);
        QCOMPARE(service->requests_to("/t/change").first().method, method);
        if (method != "DELETE")
            QCOMPARE(service->requests_to("/t/change").first().body, QByteArray(R"({"k":"v"})"));
        QCOMPARE(out.failures, 1);
        QCOMPARE(out.successes, 0);
    }

    // HttpClient shares the thread's manager and sends a change once as well.
    void http_client_change_is_sent_once()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        service->set_drop("/t/change");
        HttpClient client;
        QSignalSpy errors(&client, &HttpClient::error_occurred);
        QVERIFY(client.post(service.url("/t/change"), HttpBody(QStringLiteral("x"))));
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 5000);
        QTest::qWait(300);
        QCOMPARE(service->request_count("/t/change"), 1);
    }

    // A change that is answered goes through normally (body, headers, success).
    void change_answered()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        service->set_reply("/t/change", 200, R"({"code":200,"data":{"id":7}})");
        TokenManager::instance().set_token(QStringLiteral("tok-1"));
        Outcome out;
        QObject context;
        net::Endpoint e = endpoint("POST", "/t/change");
        e.auth = net::Auth::Token;
        start(e, &context, &out);
        QTRY_COMPARE(out.successes, 1);
        QCOMPARE(out.last.payload.dump(), std::string(R"({"id":7})"));
        const ServiceRequest got = service->last_request("/t/change");
        QCOMPARE(got.body, QByteArray(R"({"k":"v"})"));
        QCOMPARE(got.header("Authorization"), QByteArray("Bearer tok-1"));
        QCOMPARE(got.header("Content-Type"), QByteArray("application/json;charset=UTF-8"));
    }
};

QTEST_GUILESS_MAIN(TestServiceClient)
#include "tst_service_client.moc"
