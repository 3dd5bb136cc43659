#include "local_service_fixture.h"
#include "reply_cases.h"
#include "temp_home.h"

#include "services/holdings.h"

#include <QObject>
#include <QTest>

namespace {

const QString code = QStringLiteral("000001");

QMap<QString, reply_cases::Endpoint> endpoints()
{
    using namespace reply_cases;
    return {
        {QStringLiteral("stock"),
         {QStringLiteral("/fund/fund_portfolio_stock_hold"),
          [](QObject *context, Outcome &outcome) {
              services::fetch_stock_holdings(code, 2025, context, done<QList<FundStockHold>>(outcome),
                                             failed(outcome));
          }}},
        {QStringLiteral("bond"),
         {QStringLiteral("/fund/fund_portfolio_bond_hold"),
          [](QObject *context, Outcome &outcome) {
              services::fetch_bond_holdings(code, 2025, context, done<QList<FundBondHold>>(outcome),
                                            failed(outcome));
          }}},
        {QStringLiteral("industry"),
         {QStringLiteral("/fund/fund_portfolio_industry_allocation"),
          [](QObject *context, Outcome &outcome) {
              services::fetch_industry_holdings(code, 2025, context, done<QList<FundIndustryHold>>(outcome),
                                                failed(outcome));
          }}},
        {QStringLiteral("assets"),
         {QStringLiteral("/fund/fund_individual_detail_hold"),
          [](QObject *context, Outcome &outcome) {
              services::fetch_asset_allocation(code, QStringLiteral("2025-09-30"), context,
                                               done<QList<FundIndividualHold>>(outcome), failed(outcome));
          }}},
    };
}

} // namespace

class TestHoldings : public QObject
{
    Q_OBJECT

private slots:
    void replies_data();
    void replies();
    void rows_read();
    void dropped_with_its_context();

private:
    TempHome home_;
    LocalServiceFixture service_;
};

void TestHoldings::replies_data()
{
    using namespace reply_cases;
    using services::Stage;
    add_columns();
    const QList<std::pair<QString, QString>> texts = {
        {QStringLiteral("stock"), QStringLiteral("查询远程基金持仓数据失败:")},
        {QStringLiteral("bond"), QStringLiteral("查询远程债券持仓数据失败:")},
        {QStringLiteral("industry"), QStringLiteral("查询远程行业配置数据失败:")},
        {QStringLiteral("assets"), QStringLiteral("查询远程资产配置数据失败:")},
    };
    for (const auto &[endpoint, remote] : texts) {
        add_common(endpoint, Stage::Network,
                   {QStringLiteral("数据请求失败:") + SERVER_ERROR, NOT_JSON, remote + CODE_NOT_NUMBER});
        add_failure(endpoint, "failed code", 200, R"({"code":500,"message":"参数错误"})", Stage::Envelope,
                    remote + QStringLiteral("参数错误"));
        add_failure(endpoint, "failed code without message", 200, R"({"code":500})", Stage::Envelope,
                    remote + QStringLiteral("未知错误"));
        add_success(endpoint, "no data", 200, R"({"code":200})", 0);
        add_quiet(endpoint, "data an object", 200, R"({"code":200,"data":{}})");
        add_quiet(endpoint, "row no object", 200, R"({"code":200,"data":[1]})");
    }
    add_failure(QStringLiteral("stock"), "status text", 404, "{}", Stage::Network,
                QStringLiteral("数据请求失败:") + NOT_FOUND);
    // A stock row needs no serial number; a bond or industry row refuses the reply without one.
    add_success(QStringLiteral("stock"), "no serial", 200, R"({"code":200,"data":[{"股票名称":"a"}]})", 1);
    add_failure(QStringLiteral("bond"), "second row without serial", 200,
                R"({"code":200,"data":[{"序号":1},{"债券名称":"b"}]})", Stage::Records,
                QStringLiteral("查询远程债券持仓数据失败:第2条记录的序号缺失"));
    add_failure(QStringLiteral("industry"), "serial not a number", 200,
                R"({"code":200,"data":[{"序号":"x"}]})", Stage::Records,
                QStringLiteral("查询远程行业配置数据失败:第1条记录的序号无法读取"));
    add_success(QStringLiteral("industry"), "serial as text", 200, R"({"code":200,"data":[{"序号":"3"}]})",
                1);
}

void TestHoldings::replies()
{
    reply_cases::run(service_, endpoints());
}

void TestHoldings::rows_read()
{
    QVERIFY(service_.isValid());
    service_->clear();
    service_->set_reply(
        QStringLiteral("/fund/fund_portfolio_bond_hold"), 200,
        R"({"code":200,"data":[{"序号":2.7,"债券代码":"019","债券名称":"国债","占净值比例":"3.5",)"
        R"("持仓市值":12,"季度":"2025年3季度债券投资明细"}]})");
    QObject context;
    std::optional<QList<FundBondHold>> rows;
    services::fetch_bond_holdings(
        code, 2025, &context, [&rows](const QList<FundBondHold> &value) { rows = value; },
        [](const services::Failure &failure) { QFAIL(qPrintable(failure.text)); });
    QTRY_VERIFY(rows);
    QCOMPARE(rows->size(), 1);
    QCOMPARE(rows->first().id.toLongLong(), 2);
    QCOMPARE(rows->first().fund_code.toString(), code);
    QCOMPARE(rows->first().bond_name.toString(), QStringLiteral("国债"));
    QCOMPARE(rows->first().proportion_of_net_value.toString(), QStringLiteral("3.5"));
    const ServiceRequest request = service_->last_request(QStringLiteral("/fund/fund_portfolio_bond_hold"));
    QCOMPARE(request.query.queryItemValue(QStringLiteral("symbol")), code);
    QCOMPARE(request.query.queryItemValue(QStringLiteral("year")), QStringLiteral("2025"));

    std::optional<QList<FundIndividualHold>> assets;
    services::fetch_asset_allocation(
        code, QStringLiteral("2025-06-30"), &context,
        [&assets](const QList<FundIndividualHold> &value) { assets = value; },
        [](const services::Failure &failure) { QFAIL(qPrintable(failure.text)); });
    QTRY_VERIFY(assets);
    QVERIFY(!assets->isEmpty());
    QCOMPARE(assets->first().quarter.toString(), QStringLiteral("2025-06-30"));
    QCOMPARE(service_->last_request(QStringLiteral("/fund/fund_individual_detail_hold"))
                 .query.queryItemValue(QStringLiteral("quarter")),
             QStringLiteral("2025-06-30"));
}

void TestHoldings::dropped_with_its_context()
{
    reply_cases::check_dropped_with_context(service_, endpoints());
}

QTEST_MAIN(TestHoldings)
#include "tst_holdings.moc"
