#include "local_service_fixture.h"
#include "service_outcome.h"
#include "temp_home.h"

#include "services/fund_detail_info.h"

#include <QObject>
#include <QTest>

class TestFundDetailInfo : public QObject
{
    Q_OBJECT

private slots:
    void basic_info_data();
    void basic_info();
    void dropped_with_its_context();

private:
    TempHome home_;
    LocalServiceFixture service_;
};

void TestFundDetailInfo::basic_info_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("target");   // with ok
    QTest::addColumn<int>("stage");        // services::Stage without ok

    const int none = int(services::Stage::None);
    QTest::newRow("stand-in reply") << 0 << QByteArray() << true << QString() << none;
    QTest::newRow("null and missing members") << 200
                                              << QByteArray(R"({"code":200,"data":{"投资目标":null,"投资策略":2.0}})")
                                              << true << QStringLiteral("--") << none;
    QTest::newRow("server error") << 500 << QByteArray(R"({"error":"boom"})") << false << QString()
                                  << int(services::Stage::Network);
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << false << QString() << int(services::Stage::Body);
    QTest::newRow("code as text") << 200 << QByteArray(R"({"code":"200","data":{}})") << false << QString()
                                  << int(services::Stage::Envelope);
    QTest::newRow("no data") << 200 << QByteArray(R"({"code":200})") << false << QString()
                             << int(services::Stage::Payload);
    QTest::newRow("data a list") << 200 << QByteArray(R"({"code":200,"data":[]})") << false << QString()
                                 << int(services::Stage::Records);
}

void TestFundDetailInfo::basic_info()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    QFETCH(QString, target);
    QFETCH(int, stage);
    QVERIFY(service_.isValid());
    service_->clear();
    if (status != 0)
        service_->set_reply(QStringLiteral("/fund/fund_basic_info"), status, body);

    QObject context;
    ServiceOutcome<services::FundBasicInfo> outcome;
    services::fetch_fund_basic_info(QStringLiteral("000001"), &context, outcome.done(), outcome.failed());
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.answers, 1);
    QCOMPARE(bool(outcome.records), ok);
    if (ok) {
        if (!target.isEmpty())
            QCOMPARE(outcome.records->invest_target, target);
        else
            QVERIFY(!outcome.records->invest_target.isEmpty());
        if (status != 0)
            QCOMPARE(outcome.records->invest_strategy, QStringLiteral("2.0"));
    } else {
        QCOMPARE(int(outcome.failure->stage), stage);
        QVERIFY(!outcome.failure->text.isEmpty());
    }
    QCOMPARE(service_->last_request(QStringLiteral("/fund/fund_basic_info")).query.queryItemValue(QStringLiteral("fund_code")),
             QStringLiteral("000001"));
}

void TestFundDetailInfo::dropped_with_its_context()
{
    service_->clear();
    service_->set_delay(QStringLiteral("/fund/fund_basic_info"), 200);
    ServiceOutcome<services::FundBasicInfo> outcome;
    {
        QObject context;
        services::fetch_fund_basic_info(QStringLiteral("000001"), &context, outcome.done(), outcome.failed());
    }
    QVERIFY(!outcome.wait(600));
}

QTEST_MAIN(TestFundDetailInfo)
#include "tst_fund_detail_info.moc"
