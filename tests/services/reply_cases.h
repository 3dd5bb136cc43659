#pragma once

#include "client_idle.h"
#include "local_service_fixture.h"
#include "service_outcome.h"
#include "services/failure.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>
#include <optional>

// The usual reply cases of list endpoints as one table: each row names an endpoint, the reply the
// stand-in service gives (its own answer, a set reply, or its answer with wrong types) and what
// the call must answer (a number of records, or a Failure at a stage, quietly or with a text).
namespace reply_cases {

// What a call answered.
struct Outcome : CallAnswers
{
    int records = -1;
    QStringList shown; // the texts its records hold for showing, where the endpoint names them
};

template <class T> int count_of(const QList<T> &records)
{
    return int(records.size());
}
template <class T> int count_of(const std::optional<T> &record)
{
    return record ? 1 : 0;
}
template <class T> int count_of(const T &)
{
    return 1;
}

// The handlers of one call writing to `outcome`.
template <class T> services::Handler<T> done(Outcome &outcome)
{
    return [&outcome](const T &records) {
        outcome.records = count_of(records);
        ++outcome.answers;
    };
}
// The same, keeping the texts `texts(records)` gives: what the records would show.
template <class T, class Texts> services::Handler<T> done(Outcome &outcome, Texts texts)
{
    return [&outcome, texts](const T &records) {
        outcome.records = count_of(records);
        outcome.shown = texts(records);
        ++outcome.answers;
    };
}

// The JSON text of an object the wrong types put in a row ({"value": ...}).
inline const QString WRONG_TYPE_OBJECT = QStringLiteral("{\"value\"");

inline services::FailureHandler failed(Outcome &outcome)
{
    return outcome.failed();
}

// One endpoint under test: its path and how to call it.
struct Endpoint
{
    QString path;
    std::function<void(QObject *context, Outcome &outcome)> call;
};

constexpr int STAND_IN = 0;     // the stand-in service's own answer
constexpr int WRONG_TYPES = -1; // its answer with values of the wrong types
constexpr int ANY = -1;         // any number of records
constexpr int SUCCESS = -1;     // stage column: the call answers with records

inline void add_columns()
{
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("stage");    // services::Stage, or SUCCESS
    QTest::addColumn<int>("records");  // with SUCCESS: the number expected, or ANY
    QTest::addColumn<bool>("quiet");   // without SUCCESS: the failure has no text
    QTest::addColumn<QString>("text"); // without SUCCESS and quiet: the whole text
}

inline void add_success(const QString &endpoint, const char *name, int status, const QByteArray &body,
                        int records = ANY)
{
    QTest::newRow(qPrintable(endpoint + QStringLiteral(": ") + QLatin1String(name)))
        << endpoint << status << body << SUCCESS << records << false << QString();
}

inline void add_failure(const QString &endpoint, const char *name, int status, const QByteArray &body,
                        services::Stage stage, const QString &text = QString())
{
    QTest::newRow(qPrintable(endpoint + QStringLiteral(": ") + QLatin1String(name)))
        << endpoint << status << body << int(stage) << 0 << false << text;
}

inline void add_quiet(const QString &endpoint, const char *name, int status, const QByteArray &body,
                      services::Stage stage = services::Stage::Records)
{
    QTest::newRow(qPrintable(endpoint + QStringLiteral(": ") + QLatin1String(name)))
        << endpoint << status << body << int(stage) << 0 << true << QString();
}

// The reply check's own words after a call's prefix, for the faults of the rows.
inline const QString NOT_JSON = QStringLiteral("返回内容不是有效的 JSON");       // a body "<html>"
inline const QString CODE_NOT_NUMBER = QStringLiteral("返回的 code 类型不正确"); // `code` sent as "200"
inline const QString SERVER_ERROR = QStringLiteral("服务器内部错误（HTTP 500）");
inline const QString NOT_FOUND = QStringLiteral("请求的内容不存在（HTTP 404）");

// The whole failure texts of the shared cases.
struct CommonTexts
{
    QString server;       // a server error
    QString not_json;     // a body that is not JSON
    QString code_as_text; // `code` sent as "200"
};

// The texts of a call that puts none of its own words before the reply check's.
inline CommonTexts bare_texts()
{
    return {SERVER_ERROR, NOT_JSON, CODE_NOT_NUMBER};
}

// The cases every list endpoint shares: the stand-in's answer and its wrong types, a server error
// (failing at `server_stage`), a body that is not JSON, a code sent as text and an empty list.
inline void add_common(const QString &endpoint, services::Stage server_stage, const CommonTexts &texts = {})
{
    add_success(endpoint, "stand-in reply", STAND_IN, {});
    QTest::newRow(qPrintable(endpoint + QStringLiteral(": wrong types")))
        << endpoint << WRONG_TYPES << QByteArray() << int(services::Stage::None) << ANY << false << QString();
    add_failure(endpoint, "server error", 500, R"({"error":"boom"})", server_stage, texts.server);
    add_failure(endpoint, "not JSON", 200, "<html>", services::Stage::Body, texts.not_json);
    add_failure(endpoint, "code as text", 200, R"({"code":"200","data":[]})", services::Stage::Envelope,
                texts.code_as_text);
    add_success(endpoint, "empty list", 200, R"({"code":200,"data":[]})", 0);
}

// Runs the current row against `endpoints` (keyed by the endpoint column) on `service`.
inline void run(LocalServiceFixture &service, const QMap<QString, Endpoint> &endpoints)
{
    QFETCH(QString, endpoint);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, stage);
    QFETCH(int, records);
    QFETCH(bool, quiet);
    QFETCH(QString, text);
    QVERIFY(service.isValid());
    QVERIFY(endpoints.contains(endpoint));
    const Endpoint &under_test = endpoints.value(endpoint);
    service->clear();
    if (status == WRONG_TYPES)
        service->set_wrong_types(under_test.path);
    else if (status != STAND_IN)
        service->set_reply(under_test.path, status, body);

    QObject context;
    Outcome outcome;
    under_test.call(&context, outcome);
    QVERIFY(outcome.wait());
    QTRY_VERIFY_WITH_TIMEOUT(client_idle(), 10000); // a second answer would have come by now
    QCOMPARE(outcome.answers, 1);
    QCOMPARE(service->request_count(under_test.path), 1);
    if (status == WRONG_TYPES) {
        // Records or a Failure, once, without a crash; the records show no object as its JSON
        // (a text or figure of the wrong kind reads "--").
        for (const QString &text : std::as_const(outcome.shown))
            QVERIFY2(!text.contains(WRONG_TYPE_OBJECT), qPrintable(text));
        return;
    }
    if (stage == SUCCESS) {
        QVERIFY2(!outcome.failure, outcome.failure ? qPrintable(outcome.failure->text) : "");
        if (records != ANY)
            QCOMPARE(outcome.records, records);
        return;
    }
    QVERIFY(outcome.failure);
    QCOMPARE(int(outcome.failure->stage), stage);
    if (quiet) {
        QCOMPARE(outcome.failure->text, QString());
    } else {
        QVERIFY(!text.isEmpty()); // every failure row gives its whole text
        QCOMPARE(outcome.failure->text, text);
    }
}

// Gives `path` the fault of a reply case: a set reply (`status` > 0), or the stand-in's own answer
// with values of the wrong types.
inline void set_fault(LocalServiceFixture &service, const QString &path, int status, const QByteArray &body,
                      bool wrong_types)
{
    service->clear();
    if (status > 0)
        service->set_reply(path, status, body);
    if (wrong_types)
        service->set_wrong_types(path);
}

// The call failed at `stage` with the whole text `text`.
inline void check_failure(const CallAnswers &answer, int stage, const QString &text)
{
    QVERIFY(answer.failure);
    QCOMPARE(int(answer.failure->stage), stage);
    QCOMPARE(answer.failure->text, text);
}

// A call started with `start(context, answer)` answers nothing when its context goes before the
// reply (delayed on `path`).
template <class Answer, class Start>
void check_dropped(LocalServiceFixture &service, const QString &path, const Start &start)
{
    service->clear();
    service->set_delay(path, 200);
    Answer answer;
    {
        QObject context;
        start(&context, answer);
    }
    QVERIFY(answer.answered_nothing());
}

// Every endpoint's answer is dropped when its context goes before the reply.
inline void check_dropped_with_context(LocalServiceFixture &service, const QMap<QString, Endpoint> &endpoints)
{
    service->clear();
    QList<Outcome> outcomes(endpoints.size());
    {
        QObject context;
        qsizetype i = 0;
        for (const Endpoint &endpoint : endpoints) {
            service->set_delay(endpoint.path, 2000);
            endpoint.call(&context, outcomes[i++]);
        }
        // They have reached the service, which holds its answers back: the context goes first.
        QVERIFY(service.wait_for_requests(int(endpoints.size()), 10000));
    }
    // Every reply has ended (were one only silenced, it would be awaited until its answer).
    QTRY_VERIFY_WITH_TIMEOUT(client_idle(), 10000);
    for (const Outcome &outcome : outcomes)
        QCOMPARE(outcome.answers, 0);
}

} // namespace reply_cases
