#include "common/blocking_http_client.h"
#include "common/json_limits.h"

#include "local_service_fixture.h"
#include "temp_home.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <atomic>
#include <thread>

// Runs a blocking call on its own thread while this thread serves the stand-in service.
template <class F> static BlockingResponse run_blocking(F call)
{
    // Written by the worker and read here only after join, which orders the two accesses; the
    // atomic flag serves to end the loop.
    BlockingResponse response;
    std::atomic_bool done{false};
    std::thread worker([&]() {
        response = call();
        // Set after the response is stored, so the loop cannot end on a half-made result.
        done = true;
    });
    // After 20 seconds events are no longer served, but join below still waits for the call to
    // return, so the client's own time-out has to end it.
    QDeadlineTimer deadline(20000);
    // processEvents returns at once when nothing is pending, so this polls both the service's
    // events and the flag.
    while (!done.load() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The worker holds references to this function's locals, so it must have ended before they go
    // out of scope.
    worker.join();
    return response;
}

// Whether libcurl is mapped into this process.
static bool curl_mapped()
{
    // The kernel lists each mapped file here by path, and the leading slash in the searched text
    // ties the match to the start of a file or directory name. A file that cannot be opened counts
    // as not mapped.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libcurl");
}

class TestBlockingHttpClient : public QObject
{
    Q_OBJECT

private slots:
    // The tests here send requests of their own making, to paths of their own: the stand-in's notes
    // fail none of them.
    void initTestCase() { LocalServiceFixture::set_notes_checked_by_default(false); }

    // libcurl is mapped only once a call needs it: a process that makes none never loads it.
    void library_loaded_on_first_use()
    {
#ifdef Q_OS_WIN
        QSKIP("libcurl is linked on Windows");
#endif
        // Checked before the fixture and the client exist, so the later mapping can only come from
        // what this test does.
        QVERIFY(!curl_mapped());
        LocalServiceFixture service;
        service->set_reply("/t/ok", 200, "{}");
        BlockingHttpClient client;
        const BlockingResponse r = run_blocking([&]() { return client.get(service.url("/t/ok")); });
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(curl_mapped());
    }

    // A library that cannot be loaded fails every call with a text that says so; nothing is sent.
    void library_missing_fails_clearly()
    {
#ifdef Q_OS_WIN
        QSKIP("libcurl is linked on Windows");
#endif
        LocalServiceFixture service;
        service->set_reply("/t/ok", 200, "{}");
        // A static setting, so it reaches every client. It takes effect even though the test
        // before has already loaded the real library.
        BlockingHttpClient::set_library_file(QStringLiteral("libcurl-absent.so.4"));
        BlockingHttpClient client;
        // Called directly, without run_blocking: the call fails before a request is made, so no
        // events have to be served.
        const BlockingResponse r = client.get(service.url("/t/ok"));
        // Put back before the first check, because a failing QVERIFY or QCOMPARE returns from the
        // slot at once and would leave the absent name to the tests that follow.
        BlockingHttpClient::set_library_file(QString::fromLatin1(BlockingHttpClient::default_library_file));
        QVERIFY(!r.ok);
        QCOMPARE(r.status, 0L);
        // The file name stands twice: in brackets from the client's own text, then again at the
        // start of the dynamic loader's message.
        QCOMPARE(r.error,
                 QStringLiteral("libcurl cannot be loaded (libcurl-absent.so.4): libcurl-absent.so.4: "
                                "cannot open shared object file: No such file or directory"));
        QCOMPARE(service->request_count("/t/ok"), 0);
        // The usual library serves the next call.
        const BlockingResponse again = run_blocking([&]() { return client.get(service.url("/t/ok")); });
        QVERIFY2(again.ok, qPrintable(again.error));
    }

    // One client makes all the calls in turn. The short time-out is set last, so the earlier calls
    // run with the default one.
    void calls_and_status()
    {
        LocalServiceFixture service;
        service->set_reply("/t/ok", 200, R"({"code":"0"})");
        BlockingHttpClient client;
        client.set_headers({{"Authorization", "Bearer abc"}});
        BlockingResponse r = run_blocking([&]() { return client.get(service.url("/t/ok")); });
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.body, QByteArray(R"({"code":"0"})"));
        QCOMPARE(service->last_request("/t/ok").header("Authorization"), QByteArray("Bearer abc"));

        r = run_blocking([&]() {
            return client.post_form(service.url("/t/ok"), {{"mobile", "138 0000+1"}, {"code", "a&b"}});
        });
        QVERIFY(r.ok);
        ServiceRequest got = service->last_request("/t/ok");
        QCOMPARE(got.method, QByteArray("POST"));
        // A space becomes %20 rather than "+", a real "+" becomes %2B, and the "&" inside a value
        // becomes %26 so that it does not read as the start of another field. The pairs keep their
        // given order.
        QCOMPARE(got.body, QByteArray("mobile=138%200000%2B1&code=a%26b"));
        QCOMPARE(got.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));

        r = run_blocking([&]() { return client.post_json(service.url("/t/ok"), R"({"a":1})"); });
        QVERIFY(r.ok);
        QCOMPARE(service->last_request("/t/ok").body, QByteArray(R"({"a":1})"));
        QCOMPARE(service->last_request("/t/ok").header("Content-Type"), QByteArray("application/json"));

        service->set_reply("/t/bad", 500, R"({"error":"x"})");
        r = run_blocking([&]() { return client.get(service.url("/t/bad")); });
        QVERIFY(!r.ok);
        QCOMPARE(r.status, 500L);
        // The error names the status alone, although the service also sent a JSON body.
        QCOMPARE(r.error, QStringLiteral("HTTP 500"));

        client.set_timeout(200);
        service->set_no_answer("/t/hang");
        r = run_blocking([&]() { return client.get(service.url("/t/hang")); });
        QVERIFY(!r.ok);
        // Only the failure and the presence of a text are checked, not its wording.
        QVERIFY(!r.error.isEmpty());
    }

    // A call's body beyond the size bound is refused whole, whether its length is announced (refused
    // at the headers) or not (stopped as it passes the bound); one at the bound is read whole.
    void body_kept_within_bound_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("ok");
        // 1 << 20 is 1048576 bytes and must match the bound that body_kept_within_bound sets. The
        // rows with 1048576 and 1048577 bytes pin the limit as inclusive.
        const int bound = 1 << 20;
        QTest::newRow("announced, beyond the bound") << "/download/installer.exe" << 8 * bound << false;
        QTest::newRow("not announced, beyond the bound")
            << "/download/installer_no_length.exe" << 8 * bound << false;
        QTest::newRow("not announced, one byte beyond")
            << "/download/installer_no_length.exe" << bound + 1 << false;
        QTest::newRow("announced, at the bound") << "/download/installer.exe" << bound << true;
        QTest::newRow("not announced, at the bound") << "/download/installer_no_length.exe" << bound << true;
    }
    void body_kept_within_bound()
    {
        QFETCH(QString, path);
        QFETCH(int, size);
        QFETCH(bool, ok);
        LocalServiceFixture service;
        json_limits::set_body_bound(1 << 20);
        // Runs on every way out of the slot, including the early return of a failed check, so the
        // small bound does not reach later tests.
        const auto restore = qScopeGuard([] { json_limits::set_body_bound(0); });
        BlockingHttpClient client;
        const BlockingResponse r = run_blocking(
            [&]() { return client.get(service.url(path + QStringLiteral("?size=%1").arg(size))); });
        // A refused body still carries the status 200, so callers have to look at ok, not at the
        // status.
        QCOMPARE(r.status, 200L);
        QCOMPARE(r.ok, ok);
        QCOMPARE(r.error, ok ? QString() : QStringLiteral("返回内容过大"));
        // A refused call hands over nothing, not even the part read before the bound was passed.
        QCOMPARE(r.body.size(), ok ? size : 0);
    }

    void refuses_other_addresses()
    {
        // https is accepted for a remote host and plain http for the loopback address; plain http
        // to a remote host and the file scheme are not.
        QVERIFY(BlockingHttpClient::is_allowed_url("https://fund.example.com/x"));
        QVERIFY(BlockingHttpClient::is_allowed_url("http://127.0.0.1:9/x"));
        QVERIFY(!BlockingHttpClient::is_allowed_url("http://fund.example.com/x"));
        QVERIFY(!BlockingHttpClient::is_allowed_url("file:///etc/passwd"));
        BlockingHttpClient client;
        const BlockingResponse r = client.get("ftp://example.com/x");
        QVERIFY(!r.ok && !r.error.isEmpty());
    }

    void download_with_progress_and_cancel()
    {
        TempHome home;
        LocalServiceFixture service;
        BlockingHttpClient client;
        const QString target = home.path() + "/installer.exe";
        qint64 last_received = 0, last_total = 0;
        // The progress callback writes plain locals while the worker runs; they are read only
        // after run_blocking has joined it.
        BlockingResponse r = run_blocking([&]() {
            return client.download(service.url("/download/installer.exe?size=200000"), target,
                                   [&](qint64 received, qint64 total) {
                                       last_received = received;
                                       last_total = total;
                                   });
        });
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(QFile(target).size(), 200000);
        // The last progress report has to be the complete one, 200000 of 200000, not some earlier
        // chunk.
        QCOMPARE(last_received, 200000);
        QCOMPARE(last_total, 200000);

        // A cancelled download leaves no file behind.
        std::atomic_bool cancel{true};
        // The flag is already true when the call starts, so the outcome does not depend on timing.
        // The target still holds the 200000 bytes of the first download, so its absence afterwards
        // shows that the older file is gone too.
        r = run_blocking(
            [&]() { return client.download(service.url("/download/installer.exe"), target, {}, &cancel); });
        QVERIFY(r.cancelled);
        QVERIFY(!QFile::exists(target));

        // An error status fails and leaves no file.
        r = run_blocking(
            [&]() { return client.download(service.url("/download/installer_error.exe"), target); });
        QVERIFY(!r.ok);
        QCOMPARE(r.status, 500L);
        QVERIFY(!QFile::exists(target));
    }

    // The redirect points to plain http on the loopback address, which is_allowed_url accepts as a
    // first address; as a redirect target it is still refused.
    void download_follows_no_plain_http_redirect()
    {
        TempHome home;
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        // Leads back to this same server, so a followed redirect would raise served to 2.
        const QByteArray location = "http://127.0.0.1:" + QByteArray::number(server.serverPort()) + "/other";
        int served = 0;
        connect(&server, &QTcpServer::newConnection, &server, [&]() {
            QTcpSocket *socket = server.nextPendingConnection();
            // The socket is captured by value because the outer lambda's local is gone by the time
            // data arrives.
            connect(socket, &QTcpSocket::readyRead, socket, [&, socket]() {
                socket->readAll();
                ++served;
                // A zero length and the closed connection make the answer complete, so the client
                // has nothing more to wait for.
                socket->write("HTTP/1.1 302 Found\r\nLocation: " + location +
                              "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
            });
        });
        BlockingHttpClient client;
        const QString target = home.path() + "/f.bin";
        const QString start = QStringLiteral("http://127.0.0.1:%1/start").arg(server.serverPort());
        const BlockingResponse r = run_blocking([&]() { return client.download(start, target); });
        QVERIFY(!r.ok);
        QCOMPARE(served, 1); // the redirect to http was not followed
        QVERIFY(!QFile::exists(target));
    }
};

// Needs no GUI, but does need the QCoreApplication this macro creates, since run_blocking
// processes events.
QTEST_GUILESS_MAIN(TestBlockingHttpClient)
#include "tst_blocking_http_client.moc"
