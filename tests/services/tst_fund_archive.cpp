#include "local_service_fixture.h"
#include "quoted_json.h"
#include "service_outcome.h"
#include "temp_home.h"

#include "services/fund_archive.h"

#include <QObject>
#include <QTest>

class TestFundArchive : public QObject
{
    Q_OBJECT

private slots:
    void overview_data();
    void overview();
    void dropped_with_its_context();

private:
    TempHome home_;
    LocalServiceFixture service_;
};

void TestFundArchive::overview_data()
{
    QTest::addColumn<int>("status"); // 0: the stand-in's overview, -1: with wrong types
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("stage"); // services::Stage of the failure; None: an overview
    QTest::addColumn<QString>("text");

    const int records = int(services::Stage::Records);
    QTest::newRow("stand-in overview") << 0 << QByteArray() << int(services::Stage::None) << "";
    QTest::newRow("wrong types") << -1 << QByteArray() << records << "查询基金档案异常: ";
    QTest::newRow("server error") << 500 << q("{'error':'boom'}") << int(services::Stage::Network)
                                  << "查询基金档案响应失败: ";
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << int(services::Stage::Body)
                              << "查询基金档案异常: ";
    QTest::newRow("code as text") << 200 << q("{'code':'200','message':'ok','data':[]}")
                                  << int(services::Stage::Envelope)
                                  << "查询基金档案失败:返回的 code 类型不正确";
    QTest::newRow("no data") << 200 << q("{'code':200,'message':'ok'}") << int(services::Stage::Payload)
                             << "查询基金档案异常: ";
    QTest::newRow("body a list") << 200 << q("[1]") << records << "查询基金档案异常: 返回内容不是对象";
    QTest::newRow("empty data") << 200 << q("{'code':200,'message':'ok','data':[]}") << records
                                << "查询基金档案异常: data 不是非空列表";
    QTest::newRow("element no object")
        << 200 << q("{'code':200,'data':[1]}") << records << "查询基金档案异常: data 的首项不是对象";
    QTest::newRow("another fund") << 200 << q("{'code':200,'data':[{'基金代码':'000015','基金简称':'x'}]}")
                                  << records << "查询基金档案异常: 返回的基金代码与请求不符: 000015";
}

void TestFundArchive::overview()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, stage);
    QFETCH(QString, text);
    QVERIFY(service_.isValid());
    service_->clear();
    const QString path = QStringLiteral("/fund/fund_overview");
    if (status > 0)
        service_->set_reply(path, status, body);
    else if (status < 0)
        service_->set_wrong_types(path);

    QObject context;
    ServiceOutcome<FundOverView> outcome;
    services::fetch_fund_overview(QStringLiteral("000008"), &context, outcome.done(), outcome.failed());
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.answers, 1);
    QCOMPARE(service_->last_request(path).query.queryItemValue(QStringLiteral("fund_code")),
             QStringLiteral("000008"));
    if (stage == int(services::Stage::None)) {
        QVERIFY(outcome.records);
        QCOMPARE(outcome.records->fund_code.toString(), QStringLiteral("000008"));
        return;
    }
    QVERIFY(outcome.failure);
    QCOMPARE(int(outcome.failure->stage), stage);
    QVERIFY2(outcome.failure->text.startsWith(text), qPrintable(outcome.failure->text));
}

void TestFundArchive::dropped_with_its_context()
{
    service_->clear();
    service_->set_delay(QStringLiteral("/fund/fund_overview"), 200);
    ServiceOutcome<FundOverView> outcome;
    {
        QObject context;
        services::fetch_fund_overview(QStringLiteral("000008"), &context, outcome.done(), outcome.failed());
    }
    QVERIFY(!outcome.wait(600));
}

QTEST_MAIN(TestFundArchive)
#include "tst_fund_archive.moc"
