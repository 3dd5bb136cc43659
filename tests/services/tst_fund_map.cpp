// The fund map's company scales against the stand-in service: the reply cases and the records
// read from hand-made rows.
#include "local_service_fixture.h"
#include "service_outcome.h"
#include "temp_home.h"

#include "services/fund_map.h"

#include <QObject>
#include <QTest>

namespace {

const QString PATH = QStringLiteral("/fund/fund_company_scale");

} // namespace

class TestFundMap : public QObject
{
    Q_OBJECT

private slots:
    void company_scale_data();
    void company_scale();
    void rows();
    void dropped_with_its_context();

private:
    TempHome home_;
    LocalServiceFixture service_;
};

void TestFundMap::company_scale_data()
{
    QTest::addColumn<int>("status"); // 0: the stand-in's own reply
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("wrong_types");
    QTest::addColumn<int>("stage"); // -1: records
    QTest::addColumn<QString>("text");

    QTest::newRow("stand-in reply") << 0 << QByteArray() << false << -1 << QString();
    QTest::newRow("wrong row types") << 0 << QByteArray() << true << -1 << QString();
    QTest::newRow("server error") << 500 << QByteArray(R"({"error":"boom"})") << false
                                  << int(services::Stage::Network)
                                  << QStringLiteral("查询基金公司规模请求失败.");
    QTest::newRow("no content") << 204 << QByteArray() << false << int(services::Stage::Status)
                                << QStringLiteral("查询基金公司失败.");
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << false << int(services::Stage::Body)
                              << QStringLiteral("解析基金公司规模数据异常:返回内容不是有效的 JSON");
    QTest::newRow("code as text") << 200 << QByteArray(R"({"code":"200","result":[]})") << false
                                  << int(services::Stage::Envelope)
                                  << QStringLiteral("查询基金公司规模失败:返回的 code 类型不正确");
    QTest::newRow("no result") << 200 << QByteArray(R"({"code":200})") << false << -1 << QString();
    QTest::newRow("result not a list")
        << 200 << QByteArray(R"({"code":200,"result":{}})") << false << -1 << QString();
    QTest::newRow("empty list") << 200 << QByteArray(R"({"code":200,"result":[]})") << false << -1
                                << QString();
}

void TestFundMap::company_scale()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, wrong_types);
    QFETCH(int, stage);
    QFETCH(QString, text);
    QVERIFY(service_.isValid());
    service_->clear();
    if (wrong_types)
        service_->set_wrong_types(PATH);
    else if (status != 0)
        service_->set_reply(PATH, status, body);

    QObject context;
    ServiceOutcome<QList<services::CompanyScale>> outcome;
    services::fetch_fund_company_scale(&context, outcome.done(), outcome.failed());
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.answers, 1);
    QCOMPARE(bool(outcome.records), stage < 0);
    if (stage < 0) {
        // The stand-in's companies, or none for an empty or missing list.
        QCOMPARE(outcome.records->isEmpty(), status != 0);
    } else {
        QCOMPARE(int(outcome.failure->stage), stage);
        QCOMPARE(outcome.failure->text, text);
    }
}

void TestFundMap::rows()
{
    service_->clear();
    service_->set_reply(
        PATH, 200,
        R"({"code":200,"result":[{"company":"甲","company_size":"12.5","funds":)"
        R"([{"name":"a","size":"2"},{"name":3,"size":"abc"},7]},{"company":5,"funds":"none"},1,)"
        R"({"company":{"value":"乙"},"funds":[{"name":["b"],"size":1}]}]})");
    QObject context;
    ServiceOutcome<QList<services::CompanyScale>> outcome;
    services::fetch_fund_company_scale(&context, outcome.done(), outcome.failed());
    QVERIFY(outcome.wait());
    QVERIFY(outcome.records);
    const QList<services::CompanyScale> &rows = *outcome.records;
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0].company, std::optional<QString>(QStringLiteral("甲")));
    QVERIFY(rows[0].company_is_text);
    QCOMPARE(rows[0].company_size.value_or(0), 12.5);
    QCOMPARE(rows[0].funds.size(), 3);
    QCOMPARE(rows[0].funds[0].size, 2.0);
    QCOMPARE(rows[0].funds[1].name, std::optional<QString>(QStringLiteral("3")));
    QCOMPARE(rows[0].funds[1].size, 0.0);
    QVERIFY(!rows[0].funds[2].record);
    QVERIFY(!rows[0].funds[2].name);
    QCOMPARE(rows[1].company, std::optional<QString>(QStringLiteral("5")));
    QVERIFY(!rows[1].company_is_text);
    QVERIFY(rows[1].funds.isEmpty());
    QVERIFY(!rows[2].record);
    QVERIFY(!rows[2].company);
    // A name of the wrong kind (an object or a list) reads "--", never its JSON.
    QCOMPARE(rows[3].company, std::optional<QString>(QStringLiteral("--")));
    QVERIFY(!rows[3].company_is_text);
    QCOMPARE(rows[3].funds[0].name, std::optional<QString>(QStringLiteral("--")));
}

void TestFundMap::dropped_with_its_context()
{
    service_->clear();
    service_->set_delay(PATH, 200);
    ServiceOutcome<QList<services::CompanyScale>> outcome;
    {
        QObject context;
        services::fetch_fund_company_scale(&context, outcome.done(), outcome.failed());
    }
    QVERIFY(!outcome.wait(600));
}

QTEST_MAIN(TestFundMap)
#include "tst_fund_map.moc"
