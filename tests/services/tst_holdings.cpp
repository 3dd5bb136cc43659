#include "local_service_fixture.h"
#include "reply_cases.h"
#include "temp_home.h"

#include "services/holdings.h"

#include <QObject>
#include <QTest>

namespace {

// At namespace scope, so the lambdas in endpoints() can use it without a capture. It is sent as
// the fund asked for and expected back in each row's fund_code, which the hand-made replies do not
// carry.
const QString code = QStringLiteral("000001");

// The texts a list of records holds: every field that is a text. An object or list the reply
// sent is kept as a value of its own, never as its JSON text.
template <class T> QStringList texts_of(const QList<T> &records)
{
    // Not one entry per record: a record adds as many texts as it has text fields, so the length
    // of this list says nothing about the number of rows.
    QStringList texts;
    for (const T &record : records) {
        for (const auto &[name, value] : record.to_fields()) {
            // Numbers, nulls, objects and lists are skipped here. An object that had been
            // flattened to its JSON would be a QString, pass this test and be found by
            // wrong_types_keep_every_row.
            if (value.typeId() == QMetaType::QString)
                texts << value.toString();
        }
    }
    return texts;
}

// Success handler that hands texts_of to the shared outcome, so that a test can search the texts
// of the records as well as count them.
template <class T> services::Handler<QList<T>> showing(reply_cases::Outcome &outcome)
{
    return reply_cases::done<QList<T>>(outcome, [](const QList<T> &records) { return texts_of(records); });
}

// The keys are the link to the data tables: a row naming a key that is not here would get an empty
// Endpoint from QMap::value, with no call to run.
QMap<QString, reply_cases::Endpoint> endpoints()
{
    using namespace reply_cases;
    return {
        {QStringLiteral("stock"),
         {QStringLiteral("/fund/fund_portfolio_stock_hold"),
          [](QObject *context, Outcome &outcome) {
              services::fetch_stock_holdings(code, 2025, context, showing<FundStockHold>(outcome),
                                             failed(outcome));
          }}},
        {QStringLiteral("bond"),
         {QStringLiteral("/fund/fund_portfolio_bond_hold"),
          [](QObject *context, Outcome &outcome) {
              services::fetch_bond_holdings(code, 2025, context, showing<FundBondHold>(outcome),
                                            failed(outcome));
          }}},
        {QStringLiteral("industry"),
         {QStringLiteral("/fund/fund_portfolio_industry_allocation"),
          [](QObject *context, Outcome &outcome) {
              services::fetch_industry_holdings(code, 2025, context, showing<FundIndustryHold>(outcome),
                                                failed(outcome));
          }}},
        {QStringLiteral("assets"),
         {QStringLiteral("/fund/fund_individual_detail_hold"),
          [](QObject *context, Outcome &outcome) {
              // Unlike the other three, this read takes a quarter's end date as text in place of a
              // year.
              services::fetch_asset_allocation(code, QStringLiteral("2025-09-30"), context,
                                               showing<FundIndividualHold>(outcome), failed(outcome));
          }}},
    };
}

} // namespace

// The test functions share these members, so a reply set by one stays in the service until the
// next clear().
class TestHoldings : public QObject
{
    Q_OBJECT

private slots:
    void replies_data();
    void replies();
    void rows_read();
    void rows_not_objects_left_out();
    void wrong_types_keep_every_row_data();
    void wrong_types_keep_every_row();
    void dropped_with_its_context();

private:
    // Declared before the service, so it is built first and destroyed last.
    TempHome home_;
    LocalServiceFixture service_;
};

void TestHoldings::replies_data()
{
    using namespace reply_cases;
    using services::Stage;
    // QtTest needs the columns before the first row is added.
    add_columns();
    const QList<std::pair<QString, QString>> texts = {
        {QStringLiteral("stock"), QStringLiteral("查询远程基金持仓数据失败:")},
        {QStringLiteral("bond"), QStringLiteral("查询远程债券持仓数据失败:")},
        {QStringLiteral("industry"), QStringLiteral("查询远程行业配置数据失败:")},
        {QStringLiteral("assets"), QStringLiteral("查询远程资产配置数据失败:")},
    };
    // The wording depends on where the read fails: a failed request has one prefix for the four
    // endpoints, a body that is not JSON has none, and a bad code has the endpoint's own prefix.
    for (const auto &[endpoint, remote] : texts) {
        add_common(endpoint, Stage::Network,
                   {QStringLiteral("数据请求失败:") + SERVER_ERROR, NOT_JSON, remote + CODE_NOT_NUMBER});
        add_failure(endpoint, "failed code", 200, R"({"code":500,"message":"参数错误"})", Stage::Envelope,
                    remote + QStringLiteral("参数错误"));
        // Without a message in the reply, the prefix is followed by a fixed text for an unknown
        // error.
        add_failure(endpoint, "failed code without message", 200, R"({"code":500})", Stage::Envelope,
                    remote + QStringLiteral("未知错误"));
        add_success(endpoint, "no data", 200, R"({"code":200})", 0);
        add_quiet(endpoint, "data an object", 200, R"({"code":200,"data":{}})");
        // An element that is no object is left out, the rest kept.
        add_success(endpoint, "row no object", 200, R"({"code":200,"data":[1]})", 0);
        // Seven elements, two of them objects, so 2 records. The list holding an object is not
        // unpacked: it counts as no object.
        add_success(endpoint, "rows among no objects", 200,
                    R"({"code":200,"data":[1,{"序号":1},"x",null,[{}],{"序号":2},true]})", 2);
    }
    add_failure(QStringLiteral("stock"), "status text", 404, "{}", Stage::Network,
                QStringLiteral("数据请求失败:") + NOT_FOUND);
    // Nothing shown uses a row's serial number: a row whose number cannot be read is kept.
    add_success(QStringLiteral("stock"), "no serial", 200, R"({"code":200,"data":[{"股票名称":"a"}]})", 1);
    add_success(QStringLiteral("bond"), "second row without serial", 200,
                R"({"code":200,"data":[{"序号":1},{"债券名称":"b"}]})", 2);
    add_success(QStringLiteral("industry"), "serial not a number", 200,
                R"({"code":200,"data":[{"序号":"x"}]})", 1);
    // Three unusable serials, an object, a list and a number beyond the range of a double, and
    // still three rows.
    add_success(QStringLiteral("bond"), "serial an object", 200,
                R"({"code":200,"data":[{"序号":{"value":1}},{"序号":[2]},{"序号":1e999}]})", 3);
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
    // An empty optional means no answer yet, which an empty list could not tell from an answer
    // without rows.
    std::optional<QList<FundBondHold>> rows;
    services::fetch_bond_holdings(
        code, 2025, &context, [&rows](const QList<FundBondHold> &value) { rows = value; },
        [](const services::Failure &failure) { QFAIL(qPrintable(failure.text)); });
    QTRY_VERIFY(rows);
    QCOMPARE(rows->size(), 1);
    // The serial 2.7 reads as 2: the fraction is cut off, where rounding would give 3.
    QCOMPARE(rows->first().id.toLongLong(), 2);
    QCOMPARE(rows->first().fund_code.toString(), code);
    QCOMPARE(rows->first().bond_name.toString(), QStringLiteral("国债"));
    // A share sent as text stays that text; it is not turned into a number on the way.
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

// An element that is no object costs only itself: the rows around it keep their order and values.
void TestHoldings::rows_not_objects_left_out()
{
    QVERIFY(service_.isValid());
    service_->clear();
    service_->set_reply(QStringLiteral("/fund/fund_portfolio_stock_hold"), 200,
                        R"({"code":200,"data":[7,{"股票代码":"600000","股票名称":"甲"},"x",null,)"
                        R"([{"股票名称":"丙"}],{"股票代码":"000002","股票名称":"乙"}]})");
    QObject context;
    std::optional<QList<FundStockHold>> rows;
    services::fetch_stock_holdings(
        code, 2025, &context, [&rows](const QList<FundStockHold> &value) { rows = value; },
        [](const services::Failure &failure) { QFAIL(qPrintable(failure.text)); });
    QTRY_VERIFY(rows);
    // Six elements were sent. 7, "x", null and the list around 丙 drop out, which leaves the second
    // and the last element.
    QCOMPARE(rows->size(), 2);
    QCOMPARE(rows->at(0).stock_code.toString(), QStringLiteral("600000"));
    QCOMPARE(rows->at(0).stock_name.toString(), QStringLiteral("甲"));
    QCOMPARE(rows->at(1).stock_code.toString(), QStringLiteral("000002"));
    QCOMPARE(rows->at(1).stock_name.toString(), QStringLiteral("乙"));
    // Rows after a dropped element still get the code of the fund asked for.
    QCOMPARE(rows->at(1).fund_code.toString(), code);
}

void TestHoldings::wrong_types_keep_every_row_data()
{
    // The single column is a key of endpoints() and also names the row.
    QTest::addColumn<QString>("endpoint");
    for (const char *endpoint : {"stock", "bond", "industry", "assets"})
        QTest::newRow(endpoint) << QString::fromLatin1(endpoint);
}

// Values of the wrong types cost only themselves: the call answers with every row the stand-in
// sends, an object kept as a value (never as its JSON text).
void TestHoldings::wrong_types_keep_every_row()
{
    QFETCH(QString, endpoint);
    QVERIFY(service_.isValid());
    const reply_cases::Endpoint under_test = endpoints().value(endpoint);
    service_->clear();
    QObject context;
    reply_cases::Outcome sound;
    under_test.call(&context, sound);
    QVERIFY(sound.wait());
    QVERIFY(!sound.failure);
    // With one row or none, the comparison of the counts would show little.
    QVERIFY(sound.records > 1);

    service_->set_wrong_types(under_test.path);
    reply_cases::Outcome wrong;
    under_test.call(&context, wrong);
    QVERIFY(wrong.wait());
    // The condition around the text keeps an empty failure from being read when the call succeeds.
    QVERIFY2(!wrong.failure, wrong.failure ? qPrintable(wrong.failure->text) : "");
    QCOMPARE(wrong.records, sound.records);
    // Without any texts the loop below would pass without checking anything.
    QVERIFY(!wrong.shown.isEmpty());
    for (const QString &text : std::as_const(wrong.shown))
        QVERIFY2(!text.contains(reply_cases::WRONG_TYPE_OBJECT), qPrintable(text));
}

void TestHoldings::dropped_with_its_context()
{
    reply_cases::check_dropped_with_context(service_, endpoints());
}

// The class is declared in a source file, so its moc output has to be included after it.
QTEST_MAIN(TestHoldings)
#include "tst_holdings.moc"
