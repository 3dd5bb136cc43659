// The version check against the stand-in service: the reply cases, the reading of the build
// number and the request's query.
#include "local_service_fixture.h"
#include "service_outcome.h"
#include "temp_home.h"

#include "services/updates.h"

#include <QObject>
#include <QTest>

#include <limits>

namespace {

// The one path under which the reply is set, the request is looked up and the built URL is
// checked.
const QString PATH = QStringLiteral("/common/version");

} // namespace

// The rows of version_data() drive version(), which sets the reply, fetches, waits for the outcome
// and then inspects the request that was recorded. Both members are shared by every row and slot,
// so a slot clears the service before it sets anything on it.
class TestUpdates : public QObject
{
    Q_OBJECT

private slots:
    void version_data();
    void version();
    void dropped_with_its_context();
    void release_note_lines();

private:
    // Declared before service_, so it is constructed first and destroyed last.
    TempHome home_;
    LocalServiceFixture service_;
};

void TestUpdates::version_data()
{
    QTest::addColumn<int>("status"); // 0: the stand-in's own reply
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("stage"); // -1: a version
    QTest::addColumn<qlonglong>("internal_num");
    QTest::addColumn<QString>("note"); // the release notes read, or the failure's whole text

    // version() takes a negative stage for success; a failure row holds its Stage cast to int.
    const int ok = -1;
    // An internal_num of -1 stands for no fixed number: version() then asks only that the number
    // be above zero.
    QTest::newRow("stand-in reply") << 0 << QByteArray() << ok << qlonglong(-1) << QString();
    // The ASCII semicolon and the full-width one both become line breaks.
    QTest::newRow("number and notes")
        << 200
        << QByteArray(
               R"({"internal_num":7,"version":"1.2","release_note":"a;b；c","package_url":"https://x"})")
        << ok << qlonglong(7) << QStringLiteral("a\nb\nc");
    QTest::newRow("number as text") << 200 << QByteArray(R"({"internal_num":"12"})") << ok << qlonglong(12)
                                    << QString();
    // The fraction is dropped, not rounded: 12.9 gives 12, not 13.
    QTest::newRow("fraction cut") << 200 << QByteArray(R"({"internal_num":12.9})") << ok << qlonglong(12)
                                  << QString();
    // 18446744073709551615 is 2^64 - 1, too large for a signed 64-bit number, so the result stops
    // at 9223372036854775807.
    QTest::newRow("beyond the range") << 200 << QByteArray(R"({"internal_num":18446744073709551615})") << ok
                                      << qlonglong(std::numeric_limits<long long>::max()) << QString();
    // A missing number is no failure and reads 0, while text that is no number fails in the next
    // row. A release note that is not text counts as absent.
    QTest::newRow("absent number") << 200 << QByteArray(R"({"release_note":7})") << ok << qlonglong(0)
                                   << QString();
    // Failures at the Records stage show their text without the caller's prefix; those at the Body
    // and Network stages begin with it.
    QTest::newRow("bad number") << 200 << QByteArray(R"({"internal_num":"abc"})")
                                << int(services::Stage::Records) << qlonglong(0)
                                << QStringLiteral("the version information cannot be read");
    QTest::newRow("a list") << 200 << QByteArray("[1,2]") << int(services::Stage::Records) << qlonglong(0)
                            << QStringLiteral("the version information cannot be read");
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << int(services::Stage::Body) << qlonglong(0)
                              << QStringLiteral("前缀:返回内容不是有效的 JSON");
    // An HTTP error status is reported as a Network failure worded from the status; the "boom" of
    // the body does not appear.
    QTest::newRow("server error") << 500 << QByteArray(R"({"error":"boom"})") << int(services::Stage::Network)
                                  << qlonglong(0) << QStringLiteral("前缀:服务器内部错误（HTTP 500）");
    QTest::newRow("not found") << 404 << QByteArray("<html>") << int(services::Stage::Network) << qlonglong(0)
                               << QStringLiteral("前缀:请求的内容不存在（HTTP 404）");
}

void TestUpdates::version()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, stage);
    QFETCH(qlonglong, internal_num);
    QFETCH(QString, note);
    QVERIFY(service_.isValid());
    service_->clear();
    if (status != 0)
        service_->set_reply(PATH, status, body);

    QObject context;
    ServiceOutcome<services::VersionInfo> outcome;
    services::fetch_version(QStringLiteral("deb"), QStringLiteral("前缀:"), &context, outcome.done(),
                            outcome.failed());
    QVERIFY(outcome.wait());
    // Exactly one callback may run, once, whether it brings a version or a failure.
    QCOMPARE(outcome.answers, 1);
    QCOMPARE(bool(outcome.records), stage < 0);
    if (stage < 0) {
        if (internal_num >= 0)
            QCOMPARE(outcome.records->internal_num, internal_num);
        else
            QVERIFY(outcome.records->internal_num > 0);
        if (!note.isEmpty())
            QCOMPARE(outcome.records->release_note.value_or(QString()), note);
        if (status != 0 && note.isEmpty())
            QVERIFY(!outcome.records->release_note);
    } else {
        QCOMPARE(int(outcome.failure->stage), stage);
        QCOMPARE(outcome.failure->text, note);
    }
    // Checked for failure rows too, since the request goes out the same way whatever comes back.
    const ServiceRequest request = service_->last_request(PATH);
    QCOMPARE(request.query_value("app_name"), QStringLiteral("zodururoze"));
    QCOMPARE(request.query_value("platform"), QStringLiteral("deb"));
    QVERIFY(!request.has_header("Authorization"));
    QCOMPARE(services::version_request_url(QStringLiteral("deb")).path(), PATH);
}

void TestUpdates::dropped_with_its_context()
{
    service_->clear();
    // The delay holds the answer back until the context below has been destroyed, so neither
    // callback may run.
    service_->set_delay(PATH, 200);
    ServiceOutcome<services::VersionInfo> outcome;
    {
        QObject context;
        services::fetch_version(QStringLiteral("deb"), QString(), &context, outcome.done(), outcome.failed());
    }
    QVERIFY(outcome.answered_nothing());
}

void TestUpdates::release_note_lines()
{
    // A separator at the end is converted like the others, so the text ends in a line break.
    QCOMPARE(services::release_note_lines(QStringLiteral("a;b；c;")), QStringLiteral("a\nb\nc\n"));
}

QTEST_MAIN(TestUpdates)
#include "tst_updates.moc"
