#include "local_service_fixture.h"
#include "sample_data.h"
#include "service_state.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

namespace {

struct Answer
{
    bool finished = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    qint64 elapsed_ms = 0;

    json parsed() const { return json::parse(body.constBegin(), body.constEnd(), nullptr, false); }
};

// Sends one request and waits for its end (or the transfer time-out).
Answer send(const QByteArray &method, const QString &url, const QByteArray &body = {},
            const QList<QPair<QByteArray, QByteArray>> &headers = {}, int timeout_ms = 5000)
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(timeout_ms);
    for (const auto &header : headers)
        request.setRawHeader(header.first, header.second);
    if (!body.isEmpty() && !request.hasRawHeader("Content-Type"))
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json;charset=UTF-8");
    QElapsedTimer timer;
    timer.start();
    QNetworkReply *reply = manager.sendCustomRequest(request, method, body);
    Answer answer;
    answer.finished = QTest::qWaitFor([reply] { return reply->isFinished(); }, timeout_ms + 2000);
    answer.elapsed_ms = timer.elapsed();
    answer.error = reply->error();
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    delete reply;
    return answer;
}

[[maybe_unused]] QList<QPair<QByteArray, QByteArray>> bearer(const QString &token)
{
    return {{"Authorization", "Bearer " + token.toUtf8()}};
}

} // namespace

class TestLocalService : public QObject
{
    Q_OBJECT

private slots:
    void records_every_request();
    void unknown_path_is_json_404();
    void fault_status_and_body();
    void fault_applies_given_times();
    void fault_delay();
    void fault_no_answer();
    void fault_drop();
};

void TestLocalService::records_every_request()
{
    LocalServiceFixture service;
    QVERIFY(service.isValid());
    QCOMPARE(qgetenv("TAMREL_FUND_SERVICE_BASE_URL"), service.base_url().toUtf8());

    const Answer answer = send("POST", service.url("/anything/here?a=1&b=%2B%20x"), R"({"k":"v"})",
                               {{"X-Test", "yes"}});
    QVERIFY(answer.finished);
    QCOMPARE(service->request_count(), 1);
    const ServiceRequest request = service->last_request();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QString("/anything/here"));
    QCOMPARE(request.query_value("a"), QString("1"));
    QCOMPARE(request.query_value("b"), QString("+ x"));
    QCOMPARE(request.header("x-test"), QByteArray("yes"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json;charset=UTF-8"));
    QCOMPARE(request.body, QByteArray(R"({"k":"v"})"));

    service->clear_requests();
    QCOMPARE(service->request_count(), 0);
}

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
    QVERIFY2(answer.elapsed_ms >= 280, QByteArray::number(answer.elapsed_ms));
    // The request is recorded when it arrives, before the answer.
    QCOMPARE(service->request_count("/echo"), 1);
}

void TestLocalService::fault_no_answer()
{
    LocalServiceFixture service;
    service->set_no_answer("/echo");
    const Answer answer = send("GET", service.url("/echo"), {}, {}, 300);
    QVERIFY(answer.finished);
    QCOMPARE(answer.error, QNetworkReply::OperationCanceledError);  // the transfer time-out
    QCOMPARE(answer.status, 0);
    QCOMPARE(service->request_count("/echo"), 1);
}

void TestLocalService::fault_drop()
{
    LocalServiceFixture service;
    // Qt resends a request whose connection closed before any answer, so drop every time.
    service->set_drop("/echo");
    const Answer answer = send("GET", service.url("/echo"));
    QVERIFY(answer.finished);
    QCOMPARE(answer.error, QNetworkReply::RemoteHostClosedError);
    QCOMPARE(answer.status, 0);
    service->clear_faults();
    QCOMPARE(send("GET", service.url("/echo")).status, 404);
}

QTEST_GUILESS_MAIN(TestLocalService)
#include "tst_local_service.moc"
