#include "common/http_client.h"
#include "common/json_limits.h"
#include "common/service_client.h"
#include "common/token_manager.h"

#include "client_idle.h"
#include "local_service_fixture.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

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

    static QNetworkReply *start(const net::Endpoint &e, QObject *context, Outcome *out)
    {
        return net::call(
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
    // The tests here send requests of their own making, to paths of their own: the stand-in's notes
    // fail none of them.
    void initTestCase() { LocalServiceFixture::set_notes_checked_by_default(false); }
    void cleanup()
    {
        net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS);
        net::ServiceClient::set_read_floor(0, 0);
        net::ServiceClient::set_extra_manager_idle_ms(0);
        json_limits::set_body_bound(0);
    }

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

    // A page that follows its reply's signals itself (a progress bar, say) hears nothing from the
    // reply once its own destructor has run: the abort that ends the transfer reaches no slot of a
    // half-destroyed page.
    void destroyed_context_hears_no_more_of_its_reply()
    {
        struct Page : QObject
        {
            explicit Page(bool *torn_down) : torn_down_(torn_down) {}
            ~Page() override { *torn_down_ = true; }
            bool *torn_down_;
        };
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        service->set_no_answer("/t/slow");
        bool torn_down = false;
        int heard_after_teardown = 0;
        auto *page = new Page(&torn_down);
        QPointer<QNetworkReply> reply = net::call(
            endpoint("GET", "/t/slow"), page, [](const net::ReplyResult &) {},
            [](const net::ReplyResult &) {});
        const auto heard = [&torn_down, &heard_after_teardown] {
            if (torn_down)
                ++heard_after_teardown;
        };
        QObject::connect(reply, &QNetworkReply::finished, page, heard);
        QObject::connect(reply, &QNetworkReply::errorOccurred, page, heard);
        QObject::connect(reply, &QNetworkReply::downloadProgress, page, heard);
        QVERIFY(service.wait_for_requests(1, 5000, "/t/slow"));
        delete page;
        QTRY_VERIFY(reply.isNull());
        QCOMPARE(heard_after_teardown, 0);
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

    // A reply that keeps coming never lets the idle limit run out. A read is cut only when it delivers
    // less than the floor rate over the floor's window (a slow link that keeps delivering is never
    // cut, however long the body takes); a change is cut at its total limit (twice its time-out),
    // however fast it comes. A cut is a time-out, and the handler runs once.
    void slow_reply_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("rate"); // bytes a second; the floor is 500 B/s over 2 s
        QTest::addColumn<bool>("cut");
        // The whole body (9000 bytes) takes 6 s at 1500 B/s: six time-outs. The rates stand well
        // apart from the floor, so a service thread slowed by a loaded machine does not cross it.
        QTest::newRow("read above the floor") << QByteArray("GET") << 1500 << false;
        QTest::newRow("read below the floor") << QByteArray("GET") << 200 << true;
        QTest::newRow("POST above the floor") << QByteArray("POST") << 1500 << true;
        QTest::newRow("DELETE above the floor") << QByteArray("DELETE") << 1500 << true;
    }
    void slow_reply()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, rate);
        QFETCH(bool, cut);
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        ServiceFault paced;
        paced.status = 200;
        paced.body = QByteArray("{\"code\":200,\"data\":\"") + QByteArray(9000 - 22, 'x') + "\"}";
        paced.pace_bytes_per_second = rate;
        service->set_fault("/t/paced", paced);
        net::ServiceClient::set_default_timeout(1000);
        net::ServiceClient::set_read_floor(500, 2000);
        QCOMPARE(net::ServiceClient::total_limit(method, 1000), method == "GET" ? 0 : 2000);
        Outcome out;
        bool timed_out = false;
        QObject context;
        QNetworkReply *reply = nullptr;
        QElapsedTimer clock;
        clock.start();
        reply = net::call(
            endpoint(method, "/t/paced"), &context,
            [&out](const net::ReplyResult &r) {
                ++out.successes;
                out.last = r;
            },
            [&](const net::ReplyResult &r) {
                ++out.failures;
                out.last = r;
                timed_out = net::timed_out(reply);
            });
        QTRY_COMPARE_WITH_TIMEOUT(out.successes + out.failures, 1, 15000);
        if (cut) {
            QCOMPARE(out.failures, 1);
            QVERIFY(timed_out);
            QCOMPARE(out.last.failed_at, net::Stage::Network);
            QCOMPARE(out.last.error, QStringLiteral("P:请求超时"));
            QVERIFY2(service->body_bytes_sent("/t/paced") < paced.body.size(),
                     QByteArray::number(service->body_bytes_sent("/t/paced")));
        } else {
            QVERIFY2(out.successes == 1, qPrintable(out.last.error));
            QCOMPARE(out.last.raw, paced.body);
            QVERIFY2(clock.elapsed() > 4 * 1000, QByteArray::number(clock.elapsed()));
        }
        QTRY_VERIFY(client_idle()); // a second answer or a re-send would have come by now
        QCOMPARE(out.successes + out.failures, 1);
        QCOMPARE(service->request_count("/t/paced"), 1);
    }

    // A change is heard until its total limit (twice its time-out), idle or not: an answer that comes
    // after its time-out is read as its answer. A read that stays idle for its time-out is cut.
    void late_answer_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("heard");
        QTest::newRow("GET") << QByteArray("GET") << false;
        QTest::newRow("POST") << QByteArray("POST") << true;
        QTest::newRow("PUT") << QByteArray("PUT") << true;
        QTest::newRow("DELETE") << QByteArray("DELETE") << true;
    }
    void late_answer()
    {
        QFETCH(QByteArray, method);
        QFETCH(bool, heard);
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        ServiceFault late;
        late.status = 200;
        late.body = R"({"code":200,"data":{"id":7}})";
        late.delay_ms = 3000;
        service->set_fault("/t/late", late);
        net::ServiceClient::set_default_timeout(2000);
        Outcome out;
        QObject context;
        QNetworkReply *reply = start(endpoint(method, "/t/late"), &context, &out);
        bool timed_out = false;
        connect(reply, &QNetworkReply::finished, this, [&]() { timed_out = net::timed_out(reply); });
        QTRY_COMPARE_WITH_TIMEOUT(out.successes + out.failures, 1, 15000);
        if (heard) {
            QVERIFY2(out.successes == 1, qPrintable(out.last.error));
            QCOMPARE(out.last.payload.dump(), std::string(R"({"id":7})"));
            QVERIFY(!timed_out);
        } else {
            QCOMPARE(out.failures, 1);
            QCOMPARE(out.last.error, QStringLiteral("P:请求超时"));
            QVERIFY(timed_out);
        }
        QCOMPARE(service->request_count("/t/late"), 1);
    }

    // A reply body past the bound is not read to its end: the transfer stops there and the call
    // fails with the refusal of a body that large, as the check gives it for a whole body.
    void body_past_the_bound_stops_the_transfer_data()
    {
        QTest::addColumn<qsizetype>("bound"); // 0: the program's own
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<int>("trickle_ms"); // 0: sent at once
        // The whole body would take some 20 s to come.
        QTest::newRow("small bound, slow endless body") << qsizetype(4096) << qsizetype(2048 * 1024) << 10;
        QTest::newRow("program's bound") << qsizetype(0) << json_limits::MAX_BODY_BYTES + 1024 << 0;
    }
    void body_past_the_bound_stops_the_transfer()
    {
        QFETCH(qsizetype, bound);
        QFETCH(qsizetype, size);
        QFETCH(int, trickle_ms);
        json_limits::set_body_bound(bound);
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        ServiceFault big;
        big.status = 200;
        big.body = QByteArray("{\"code\":200,\"data\":\"") + QByteArray(size, 'x') + "\"}";
        big.trickle_ms = trickle_ms;
        big.trickle_bytes = 2048;
        service->set_fault("/t/big", big);
        Outcome out;
        QObject context;
        start(endpoint("GET", "/t/big"), &context, &out);
        QTRY_COMPARE_WITH_TIMEOUT(out.successes + out.failures, 1, 5000);
        QCOMPARE(out.failures, 1);
        QCOMPARE(out.last.failed_at, net::Stage::Body);
        QCOMPARE(out.last.error, QStringLiteral("P:返回内容过大"));
        // Refused by its size alone: nothing of the body is kept for the check.
        QVERIFY2(out.last.raw.isEmpty(), QByteArray::number(out.last.raw.size()));

        // A reply sent on its own (not through a call) stops at the headers that announce such a body,
        // and says why.
        QNetworkReply *reply = net::ServiceClient::send("GET", endpoint("GET", "/t/big").request());
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(5000));
        QVERIFY(net::too_large(reply));
        QCOMPARE(net::network_detail(reply, QByteArray()), QStringLiteral("返回内容过大"));
        delete reply;
    }

    // However busy the calling thread is, the client takes little past the bound: a transfer whose
    // headers announce a body past it is refused at them, before any of its body reaches the reply,
    // and one without a length stops within a few read-aheads of it, however long the calling thread
    // stays busy (here a second and a half), of a body of 96 times the bound. The outcome is the refusal of a
    // body that large, as ever. What is counted is what the reply itself held or reported receiving, not what
    // the service wrote (which the system's socket buffers also hold).
    void transfer_stops_near_the_bound_data()
    {
        QTest::addColumn<bool>("through_call"); // else ServiceClient::send
        QTest::addColumn<bool>("announced");
        QTest::addColumn<QByteArray>("method");
        QTest::newRow("call, length announced") << true << true << QByteArray("GET");
        QTest::newRow("call, no length") << true << false << QByteArray("GET");
        QTest::newRow("send, length announced") << false << true << QByteArray("GET");
        QTest::newRow("send, no length") << false << false << QByteArray("GET");
        // A request with a body is handed to the network thread later than one without.
        QTest::newRow("call of a change, length announced") << true << true << QByteArray("POST");
        QTest::newRow("call of a change, no length") << true << false << QByteArray("POST");
        QTest::newRow("send of a change, no length") << false << false << QByteArray("PUT");
    }
    void transfer_stops_near_the_bound()
    {
        QFETCH(bool, through_call);
        QFETCH(bool, announced);
        QFETCH(QByteArray, method);
        const qsizetype bound = 1024 * 1024;
        json_limits::set_body_bound(bound);
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        ServiceFault big;
        big.stream_bytes = qint64(96) * 1024 * 1024;
        big.no_length = !announced;
        service->set_fault("/t/big", big);
        Outcome out;
        QObject context;
        const net::Endpoint big_endpoint = endpoint(method, "/t/big");
        QNetworkReply *reply =
            through_call ? start(big_endpoint, &context, &out)
                         : net::ServiceClient::send(method, big_endpoint.request(), big_endpoint.body);
        // The most of the body the reply held at once or said it had received.
        qint64 took = 0;
        connect(reply, &QNetworkReply::readyRead, this,
                [&took, reply]() { took = std::max(took, reply->bytesAvailable()); });
        connect(reply, &QNetworkReply::downloadProgress, this,
                [&took](qint64 received, qint64) { took = std::max(took, received); });
        QVERIFY(service.wait_for_requests(1, 5000, "/t/big"));
        QThread::msleep(1500);
        if (through_call) {
            QTRY_COMPARE_WITH_TIMEOUT(out.successes + out.failures, 1, 5000);
            QCOMPARE(out.failures, 1);
            QCOMPARE(out.last.failed_at, net::Stage::Body);
            QCOMPARE(out.last.error, QStringLiteral("P:返回内容过大"));
            QVERIFY2(out.last.raw.isEmpty(), QByteArray::number(out.last.raw.size()));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 5000);
            QVERIFY(net::too_large(reply));
            QCOMPARE(net::network_detail(reply, QByteArray()), QStringLiteral("返回内容过大"));
            delete reply;
        }
        // Refused at its headers: nothing of the body reached the reply. Stopped as it passed the
        // bound: the reply took the bound and what the network thread reads ahead (within the bound
        // and a buffer for a reply of send(), a buffer for a call), a few times more while the calling
        // thread was slow to see it (on a loaded machine the network thread has been seen to pass
        // four times its limit before the stop reached it), and never the body's 96 times the bound.
        if (announced)
            QCOMPARE(took, qint64(0));
        else
            QVERIFY2(took <= 8 * (bound + net::ServiceClient::READ_BUFFER_BYTES), QByteArray::number(took));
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
        // A re-send goes out before the call ends; with the client idle it has been answered.
        QTRY_VERIFY(client_idle());
        QCOMPARE(service->request_count("/t/change"), 1);
        QCOMPARE(service->requests_to("/t/change").first().method, method);
        if (method != "DELETE")
            QCOMPARE(service->requests_to("/t/change").first().body, QByteArray(R"({"k":"v"})"));
        QCOMPARE(out.failures, 1);
        QCOMPARE(out.successes, 0);
    }

    // A context sends every request as it is made, more at once than a manager has connections to
    // the service, and another context is answered while they hang; abort_calls() ends every one
    // still open, each handler seeing the cancellation, and nothing more reaches the service.
    void context_sends_every_request_at_once()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        service->set_no_answer("/t/hung");
        service->set_reply("/t/a", 200, R"({"code":200,"data":1})");
        net::ServiceClient::set_default_timeout(0);
        const int count = net::ServiceClient::CONNECTIONS_PER_HOST + 2;
        QObject page;
        Outcome hung;
        QList<QPointer<QNetworkReply>> replies;
        for (int i = 0; i < count; ++i)
            replies.append(start(endpoint("GET", "/t/hung"), &page, &hung));
        QVERIFY(service.wait_for_requests(count, 10000, "/t/hung"));

        QObject other_page;
        Outcome other;
        start(endpoint("GET", "/t/a"), &other_page, &other);
        QTRY_COMPARE_WITH_TIMEOUT(other.successes, 1, 10000);
        QCOMPARE(hung.successes + hung.failures, 0);

        // One call aborted on its own ends at once, its handler seeing the cancellation.
        replies.last()->abort();
        QCOMPARE(hung.failures, 1);
        QCOMPARE(hung.last.detail, QStringLiteral("请求已取消"));
        // Everything else the context asked ends at once.
        QCOMPARE(net::abort_calls(&page), count - 1);
        QCOMPARE(hung.failures, count);
        QCOMPARE(hung.last.detail, QStringLiteral("请求已取消"));
        QTRY_VERIFY(client_idle()); // a re-send would have been answered by now
        QCOMPARE(service->request_count("/t/hung"), count);
        QCOMPARE(hung.successes, 0);
        QTRY_VERIFY(std::all_of(replies.cbegin(), replies.cend(), [](const auto &r) { return r.isNull(); }));
    }

    // A page's own requests are not held up by its requests that hang: with two changes still heard
    // after their callers were told of the time-out, the reload the page asks next reaches the
    // service at once and is answered, and so are the page's other independent requests.
    void own_requests_pass_hung_ones()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        service->set_no_answer("/t/change");
        service->set_reply("/t/list", 200, R"({"code":200,"data":[1]})");
        QObject page;
        Outcome changes;
        int told = 0;
        for (int i = 0; i < 2; ++i) {
            QNetworkReply *change = net::call(
                endpoint("DELETE", "/t/change"), &page,
                [&changes](const net::ReplyResult &) { ++changes.successes; },
                [&changes](const net::ReplyResult &) { ++changes.failures; });
            net::when_overdue(change, 100, &page, [&told]() { ++told; });
        }
        QTRY_COMPARE_WITH_TIMEOUT(told, 2, 5000);
        QCOMPARE(service->request_count("/t/change"), 2);

        Outcome reload;
        for (int i = 0; i < 2; ++i)
            start(endpoint("GET", "/t/list"), &page, &reload);
        QTRY_COMPARE_WITH_TIMEOUT(reload.successes, 2, 5000);
        QCOMPARE(service->request_count("/t/list"), 2);
        QCOMPARE(changes.successes + changes.failures, 0); // still heard
    }

    // A request never waits behind others, so its time-out never runs while it waits: with more
    // requests of its context hung than a manager has connections to the service, a request with a
    // time-out shorter than theirs goes out at once and is answered; the hung ones end at their own.
    void time_out_counts_on_the_wire()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        service->set_no_answer("/t/hung");
        ServiceFault answer;
        answer.status = 200;
        answer.body = R"({"code":200,"data":1})";
        answer.delay_ms = 300;
        service->set_fault("/t/a", answer);
        const int count = net::ServiceClient::CONNECTIONS_PER_HOST + 2;
        QObject page;
        Outcome hung;
        for (int i = 0; i < count; ++i) {
            net::Endpoint e = endpoint("GET", "/t/hung");
            e.timeout_ms = 3000;
            start(e, &page, &hung);
        }
        QVERIFY(service.wait_for_requests(count, 10000, "/t/hung"));

        Outcome answered;
        net::Endpoint e = endpoint("GET", "/t/a");
        e.timeout_ms = 2000;
        start(e, &page, &answered);
        QTRY_COMPARE_WITH_TIMEOUT(answered.successes + answered.failures, 1, 10000);
        QVERIFY2(answered.successes == 1, qPrintable(answered.last.error));
        QCOMPARE(service->request_count("/t/a"), 1);
        QTRY_COMPARE_WITH_TIMEOUT(hung.failures, count, 10000);
        QCOMPARE(hung.last.detail, QStringLiteral("请求超时"));
    }

    // Whatever one page holds hung (here three child widgets with four requests each, twice the
    // connections a manager keeps to one host), another page's request and a new feed of the same
    // page reach the service at once.
    void hung_page_delays_no_other_data()
    {
        QTest::addColumn<QString>("other"); // where the request that must pass comes from
        QTest::newRow("another page") << QStringLiteral("page");
        QTest::newRow("a new feed of the page") << QStringLiteral("feed");
    }
    void hung_page_delays_no_other()
    {
        QFETCH(QString, other);
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        service->set_no_answer("/t/hung");
        service->set_reply("/t/a", 200, R"({"code":200,"data":1})");
        // Held hung for good: what passes, passes while they hang.
        net::ServiceClient::set_default_timeout(0);
        const int per_feed = 4;
        QWidget page;
        Outcome hung;
        for (int feed = 0; feed < 3; ++feed) {
            auto *child = new QWidget(&page);
            for (int i = 0; i < per_feed; ++i)
                start(endpoint("GET", "/t/hung"), child, &hung);
        }
        QVERIFY(service.wait_for_requests(3 * per_feed, 10000, "/t/hung"));

        Outcome passed;
        QWidget other_page;
        start(endpoint("GET", "/t/a"), other == QLatin1String("page") ? &other_page : new QWidget(&page),
              &passed);
        QVERIFY(service.wait_for_requests(1, 10000, "/t/a"));
        QTRY_COMPARE_WITH_TIMEOUT(passed.successes, 1, 10000);
        QCOMPARE(hung.successes + hung.failures, 0);
    }

    // A page closed while its requests hang, then opened again: the aborted requests hold no
    // connection, so every request of the new page goes out as it is made, more of them at once
    // than a manager has connections, while the new ones are still open (they hang too). Also while
    // the aborted replies are not yet deleted.
    void requests_after_aborted_ones_go_out_at_once_data()
    {
        QTest::addColumn<bool>("kept"); // the aborted replies are still alive when the new ones go
        QTest::newRow("page closed") << false;
        QTest::newRow("aborted replies not yet deleted") << true;
    }
    void requests_after_aborted_ones_go_out_at_once()
    {
        QFETCH(bool, kept);
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        service->set_no_answer("/t/hung");
        service->set_no_answer("/t/again");
        net::ServiceClient::set_default_timeout(0);
        const int hung_count = net::ServiceClient::CONNECTIONS_PER_HOST + 3;
        auto page = std::make_unique<QWidget>();
        Outcome hung;
        std::vector<std::unique_ptr<QNetworkReply>> raw;
        for (int i = 0; i < hung_count; ++i) {
            if (kept)
                raw.emplace_back(
                    net::ServiceClient::send("GET", endpoint("GET", "/t/hung").request(), {}, 0));
            else
                start(endpoint("GET", "/t/hung"), page.get(), &hung);
        }
        QVERIFY(service.wait_for_requests(hung_count, 10000, "/t/hung"));

        // Closed as the main window closes a page (its calls are aborted), or aborted by hand and kept.
        if (kept) {
            for (const std::unique_ptr<QNetworkReply> &reply : raw)
                reply->abort();
        } else {
            page.reset();
        }

        const int again_count = 14;
        QWidget reopened;
        Outcome again;
        for (int i = 0; i < again_count; ++i)
            start(endpoint("GET", "/t/again"), &reopened, &again);
        // Every one of them while all are still open: none waited for another to end.
        QVERIFY(service.wait_for_requests(again_count, 10000, "/t/again"));
        QCOMPARE(again.successes + again.failures, 0);
        QCOMPARE(service->request_count("/t/again"), again_count);
        QCOMPARE(service->request_count("/t/hung"), hung_count);
    }

    // A manager beyond the thread's first goes once it has carried nothing for its idle time, counted
    // from the last time it became idle (not the first), and it leaves the pool before it goes: a
    // call made as it is being deleted goes out on another manager and is answered.
    void extra_manager_leaves_the_pool_before_it_goes()
    {
        const int idle_ms = 400;
        net::ServiceClient::set_extra_manager_idle_ms(idle_ms);
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        service->set_no_answer("/t/hung");
        service->set_reply("/t/a", 200, R"({"code":200,"data":1})");
        ServiceFault late;
        late.status = 200;
        late.body = R"({"code":200,"data":2})";
        late.delay_ms = 300;
        service->set_fault("/t/late", late);
        // Every connection of the first manager to the service, held.
        QNetworkAccessManager *first = net::ServiceClient::manager();
        std::vector<std::unique_ptr<QNetworkReply>> held;
        for (int i = 0; i < net::ServiceClient::CONNECTIONS_PER_HOST; ++i) {
            held.emplace_back(net::ServiceClient::send("GET", endpoint("GET", "/t/hung").request(), {}, 0));
            QCOMPARE(held.back()->manager(), first);
        }
        QVERIFY(service.wait_for_requests(net::ServiceClient::CONNECTIONS_PER_HOST, 5000, "/t/hung"));

        // The next request goes out on a further manager; the moment it ends, that manager carries a
        // second one, answered later. Each is deleted once it has ended, as its owner does; the
        // manager is unused from the moment the second is gone.
        QPointer<QNetworkReply> probe = net::ServiceClient::send("GET", endpoint("GET", "/t/a").request());
        QPointer<QNetworkAccessManager> extra = probe->manager();
        QVERIFY(extra && extra != first);
        QNetworkAccessManager *again_on = nullptr;
        QElapsedTimer clock;
        qint64 idle_at = -1;
        qint64 gone_at = -1;
        connect(probe, &QNetworkReply::finished, this, [&]() {
            QNetworkReply *again = net::ServiceClient::send("GET", endpoint("GET", "/t/late").request());
            again_on = again->manager();
            connect(again, &QNetworkReply::finished, again, &QObject::deleteLater);
            connect(again, &QObject::destroyed, this, [&]() { idle_at = clock.elapsed(); });
            probe->deleteLater();
        });
        connect(extra, &QObject::destroyed, this, [&]() { gone_at = clock.elapsed(); });

        // A call made while the manager is being deleted.
        struct AtDeletion : QObject
        {
            std::function<void()> made;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::DeferredDelete && made)
                    std::exchange(made, {})();
                return false;
            }
        } at_deletion;
        Outcome out;
        QObject context;
        at_deletion.made = [&]() { start(endpoint("GET", "/t/a"), &context, &out); };
        extra->installEventFilter(&at_deletion);

        clock.start();
        QTRY_VERIFY_WITH_TIMEOUT(idle_at >= 0, 5000);
        QCOMPARE(again_on, extra.data());
        QTRY_VERIFY_WITH_TIMEOUT(extra.isNull(), 10000);
        // Timers may fire up to 5 % early.
        QVERIFY2(gone_at - idle_at >= idle_ms * 9 / 10,
                 qPrintable(QStringLiteral("idle at %1 ms, gone at %2 ms").arg(idle_at).arg(gone_at)));
        QTRY_COMPARE_WITH_TIMEOUT(out.successes + out.failures, 1, 10000);
        QVERIFY2(out.successes == 1, qPrintable(out.last.error));

        for (const std::unique_ptr<QNetworkReply> &reply : held)
            reply->abort();
    }

    // A further manager is never deleted while a reply of it is alive, ended or not: deleting it
    // would delete the reply, whose finished() handler may still be on the stack, waiting for the
    // user in a box (a nested event loop). Past the idle time the manager stays; once the reply is
    // gone it goes.
    void extra_manager_stays_while_its_reply_lives_data()
    {
        QTest::addColumn<bool>("nested"); // the reply's handler waits in a nested loop; else held
        QTest::newRow("handler waits in a nested loop") << true;
        QTest::newRow("ended reply held") << false;
    }
    void extra_manager_stays_while_its_reply_lives()
    {
        QFETCH(bool, nested);
        const int idle_ms = 100;
        net::ServiceClient::set_extra_manager_idle_ms(idle_ms);
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        service->set_no_answer("/t/hung");
        service->set_reply("/t/a", 200, R"({"code":200,"data":1})");
        QNetworkAccessManager *first = net::ServiceClient::manager();
        std::vector<std::unique_ptr<QNetworkReply>> held;
        for (int i = 0; i < net::ServiceClient::CONNECTIONS_PER_HOST; ++i)
            held.emplace_back(net::ServiceClient::send("GET", endpoint("GET", "/t/hung").request(), {}, 0));
        QVERIFY(service.wait_for_requests(net::ServiceClient::CONNECTIONS_PER_HOST, 5000, "/t/hung"));
        const auto release_held = qScopeGuard([&held]() {
            for (const std::unique_ptr<QNetworkReply> &reply : held)
                reply->abort();
        });

        QPointer<QNetworkAccessManager> extra;
        bool stayed = false;
        std::unique_ptr<QNetworkReply> kept;
        if (nested) {
            // A call cut at its time-out; its failure handler waits as a box does, past the idle time
            // (long past it: the old pool let the manager go idle_ms after the reply ended).
            net::Endpoint e = endpoint("GET", "/t/hung");
            e.timeout_ms = 200;
            QObject context;
            bool handled = false;
            net::call(e, &context, {}, [&](const net::ReplyResult &) {
                QEventLoop box;
                QTimer::singleShot(idle_ms * 10, &box, &QEventLoop::quit);
                box.exec();
                stayed = !extra.isNull();
                handled = true;
            });
            // The call went out on a further manager: a reply sent next lands on the same one.
            QPointer<QNetworkReply> probe =
                net::ServiceClient::send("GET", endpoint("GET", "/t/a").request());
            extra = probe->manager();
            QVERIFY(extra && extra != first);
            connect(probe, &QNetworkReply::finished, probe, &QObject::deleteLater);
            QTRY_VERIFY_WITH_TIMEOUT(handled, 10000);
        } else {
            kept.reset(net::ServiceClient::send("GET", endpoint("GET", "/t/a").request()));
            extra = kept->manager();
            QVERIFY(extra && extra != first);
            QTRY_VERIFY_WITH_TIMEOUT(kept->isFinished(), 5000);
            // Well past the idle time the manager would go after: nothing but its time can tell.
            QVERIFY(timers_of_passed(idle_ms * 10));
            stayed = !extra.isNull();
            QVERIFY(stayed);
            QCOMPARE(kept->error(), QNetworkReply::NoError);
            kept.reset();
        }
        QVERIFY(stayed);
        // Gone once its last reply is.
        QTRY_VERIFY_WITH_TIMEOUT(extra.isNull(), 10000);
    }

    // A call told it is overdue goes on: the note comes once, after the given time on the wire (also
    // beside more hung calls of its context than a manager has connections), and the reply still
    // reaches its handler; a call answered in time hears no note.
    void overdue_call_goes_on_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("overdue_ms"); // when the note is due
        QTest::addColumn<int>("delay_ms");   // when the service answers: far from the note either way
        QTest::addColumn<int>("hung");       // calls of the same context sent first, never answered
        QTest::addColumn<int>("notes");
        const int many = net::ServiceClient::CONNECTIONS_PER_HOST + 2;
        QTest::newRow("GET late") << QByteArray("GET") << 250 << 2500 << 0 << 1;
        QTest::newRow("POST late") << QByteArray("POST") << 250 << 2500 << 0 << 1;
        QTest::newRow("DELETE late") << QByteArray("DELETE") << 250 << 2500 << 0 << 1;
        QTest::newRow("POST late, beside hung ones") << QByteArray("POST") << 250 << 2500 << many << 1;
        QTest::newRow("POST in time") << QByteArray("POST") << 3000 << 0 << 0 << 0;
    }
    void overdue_call_goes_on()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, overdue_ms);
        QFETCH(int, delay_ms);
        QFETCH(int, hung);
        QFETCH(int, notes);
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        service->set_no_answer("/t/hung");
        ServiceFault late;
        late.status = 200;
        late.body = R"({"code":200,"data":1})";
        late.delay_ms = delay_ms;
        service->set_fault("/t/late", late);
        net::ServiceClient::set_default_timeout(10000);
        QObject context;
        Outcome held;
        for (int i = 0; i < hung; ++i)
            start(endpoint("GET", "/t/hung"), &context, &held);
        Outcome out;
        int noted = 0;
        qint64 noted_at = -1;
        QElapsedTimer clock;
        clock.start();
        QNetworkReply *reply = net::call(
            endpoint(method, "/t/late"), &context, [&out](const net::ReplyResult &) { ++out.successes; },
            [&out](const net::ReplyResult &r) {
                ++out.failures;
                out.last = r;
            });
        net::when_overdue(reply, overdue_ms, &context, [&]() {
            ++noted;
            noted_at = clock.elapsed();
            QCOMPARE(out.successes + out.failures, 0);
        });
        QTRY_COMPARE_WITH_TIMEOUT(out.successes + out.failures, 1, 20000);
        QVERIFY2(out.successes == 1, qPrintable(out.last.error));
        QCOMPARE(noted, notes);
        // Never before its time (timers may fire up to 5 % early).
        if (notes > 0)
            QVERIFY2(noted_at >= overdue_ms * 9 / 10, QByteArray::number(noted_at));
        // Past the time it is overdue at, measured from now: a note still armed would have come.
        QVERIFY(timers_of_passed(overdue_ms));
        QCOMPARE(noted, notes);
        QCOMPARE(service->request_count("/t/late"), 1);
    }

    // A late reply that comes in parts, stalling between them for longer than the note's time: the
    // note is told once, and the reply is still heard whole.
    void overdue_note_told_once()
    {
        const int overdue_ms = 200;
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QByteArray body = R"({"code":200,"data":1})";
        QPointer<QTcpSocket> peer;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            peer = server.nextPendingConnection();
            // Headers and half the body after one stall, the rest after another.
            QTimer::singleShot(3 * overdue_ms, peer, [&] {
                peer->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                            QByteArray::number(body.size()) + "\r\n\r\n" + body.left(5));
                QTimer::singleShot(3 * overdue_ms, peer, [&] { peer->write(body.mid(5)); });
            });
        });
        const QByteArray saved = qgetenv("TAMREL_FUND_SERVICE_BASE_URL");
        qputenv("TAMREL_FUND_SERVICE_BASE_URL",
                QByteArray("http://127.0.0.1:") + QByteArray::number(server.serverPort()));
        net::ServiceClient::set_default_timeout(5000);
        QObject context;
        Outcome out;
        int noted = 0;
        QNetworkReply *reply = net::call(
            endpoint("POST", "/t/parts"), &context, [&out](const net::ReplyResult &) { ++out.successes; },
            [&out](const net::ReplyResult &r) {
                ++out.failures;
                out.last = r;
            });
        net::when_overdue(reply, overdue_ms, &context, [&noted]() { ++noted; });
        QTRY_COMPARE_WITH_TIMEOUT(out.successes + out.failures, 1, 5000);
        qputenv("TAMREL_FUND_SERVICE_BASE_URL", saved);
        QVERIFY2(out.successes == 1, qPrintable(out.last.error));
        QCOMPARE(noted, 1);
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
        QTRY_VERIFY(client_idle()); // a re-send would have been answered by now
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

QTEST_MAIN(TestServiceClient)
#include "tst_service_client.moc"
