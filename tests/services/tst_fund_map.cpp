// The fund map's company scales against the stand-in service: the reply cases and the records
// read from hand-made rows.
#include "local_service_fixture.h"
#include "service_outcome.h"
#include "temp_home.h"

#include "services/fund_map.h"

#include <QObject>
#include <QTest>

#include <optional>

namespace {

const QString PATH = QStringLiteral("/fund/fund_company_scale");

} // namespace

class TestFundMap : public QObject
{
    Q_OBJECT

private slots:
    void company_scale_data();
    void company_scale();
    void wrong_types_read_as_no_value();
    void fund_sizes_data();
    void fund_sizes();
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
    QTest::addColumn<int>("stage"); // -1: records
    QTest::addColumn<QString>("text");

    QTest::newRow("stand-in reply") << 0 << QByteArray() << -1 << QString();
    QTest::newRow("server error") << 500 << QByteArray(R"({"error":"boom"})") << int(services::Stage::Network)
                                  << QStringLiteral("查询基金公司规模请求失败.");
    QTest::newRow("no content") << 204 << QByteArray() << int(services::Stage::Status)
                                << QStringLiteral("查询基金公司失败.");
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << int(services::Stage::Body)
                              << QStringLiteral("解析基金公司规模数据异常:返回内容不是有效的 JSON");
    QTest::newRow("code as text") << 200 << QByteArray(R"({"code":"200","result":[]})")
                                  << int(services::Stage::Envelope)
                                  << QStringLiteral("查询基金公司规模失败:返回的 code 类型不正确");
    QTest::newRow("no result") << 200 << QByteArray(R"({"code":200})") << -1 << QString();
    QTest::newRow("null result") << 200 << QByteArray(R"({"code":200,"result":null})") << -1 << QString();
    // A result of the wrong kind cannot be read: never an empty map.
    QTest::newRow("result an object")
        << 200 << QByteArray(R"({"code":200,"result":{"company":"甲"}})") << int(services::Stage::Records)
        << QStringLiteral("解析基金公司规模数据异常:result 不是列表");
    QTest::newRow("result a text") << 200 << QByteArray(R"({"code":200,"result":"none"})")
                                   << int(services::Stage::Records)
                                   << QStringLiteral("解析基金公司规模数据异常:result 不是列表");
    QTest::newRow("empty list") << 200 << QByteArray(R"({"code":200,"result":[]})") << -1 << QString();
}

void TestFundMap::company_scale()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, stage);
    QFETCH(QString, text);
    QVERIFY(service_.isValid());
    service_->clear();
    if (status != 0)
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

// The stand-in's answer with values of the wrong types (the n-th member of the r-th row of each
// list changes by (r + n) % 4: kept, a number made an object and a text a number, a number made a
// text and a text a number, null) read against its own answer: a size of the wrong kind is no
// size, a name of the wrong kind its text, and every other value as sent.
void TestFundMap::wrong_types_read_as_no_value()
{
    auto fetch = [this](bool wrong_types) {
        service_->clear();
        if (wrong_types)
            service_->set_wrong_types(PATH);
        QObject context;
        ServiceOutcome<QList<services::CompanyScale>> outcome;
        services::fetch_fund_company_scale(&context, outcome.done(), outcome.failed());
        return outcome.wait() && outcome.records ? *outcome.records : QList<services::CompanyScale>();
    };
    const QList<services::CompanyScale> plain = fetch(false);
    const QList<services::CompanyScale> wrong = fetch(true);
    QVERIFY(plain.size() > 100);
    QCOMPARE(wrong.size(), plain.size());

    // The first four companies: `company` (member 0) and `company_size` (member 1).
    for (int c = 0; c < 4; ++c) {
        const services::CompanyScale &was = plain.at(c);
        const services::CompanyScale &is = wrong.at(c);
        QVERIFY(was.company && was.company_is_text && was.company_size);
        const QString length = QString::number(was.company->size());
        switch (c) {
        case 0: // company kept; company_size an object
            QCOMPARE(is.company, was.company);
            QVERIFY(is.company_is_text);
            QCOMPARE(is.company_size, std::optional<double>());
            break;
        case 1: // company a number (its length); company_size a text
            QCOMPARE(is.company, std::optional<QString>(length));
            QVERIFY(!is.company_is_text);
            QCOMPARE(is.company_size, was.company_size);
            break;
        case 2: // company a number; company_size null
            QCOMPARE(is.company, std::optional<QString>(length));
            QCOMPARE(is.company_size, std::optional<double>());
            break;
        case 3: // company null; company_size kept
            QCOMPARE(is.company, std::optional<QString>());
            QCOMPARE(is.company_size, was.company_size);
            break;
        }
        QVERIFY(is.record);
        QCOMPARE(is.funds.size(), was.funds.size());
    }
    // The funds of the first company: `name` (member 0) and `size` (member 1).
    const QList<services::FundScale> &was_funds = plain.at(0).funds;
    const QList<services::FundScale> &funds = wrong.at(0).funds;
    QVERIFY(was_funds.size() >= 8);
    for (int r = 0; r < 8; ++r) {
        const services::FundScale &was = was_funds.at(r);
        const services::FundScale &is = funds.at(r);
        QVERIFY(was.name);
        const std::optional<QString> length = QString::number(was.name->size());
        switch (r % 4) {
        case 0: // name kept; size an object
            QCOMPARE(is.name, was.name);
            QCOMPARE(is.size, std::optional<double>());
            break;
        case 1: // name a number; size a text
            QCOMPARE(is.name, length);
            QCOMPARE(is.size, was.size);
            break;
        case 2: // name a number; size null
            QCOMPARE(is.name, length);
            QCOMPARE(is.size, std::optional<double>());
            break;
        case 3: // name null; size kept
            QCOMPARE(is.name, std::optional<QString>());
            QCOMPARE(is.size, was.size);
            break;
        }
    }
}

void TestFundMap::fund_sizes_data()
{
    QTest::addColumn<QByteArray>("size"); // the member as sent; empty: missing
    QTest::addColumn<std::optional<double>>("expected");
    const std::optional<double> none;
    QTest::newRow("number") << QByteArray("2") << std::optional<double>(2.0);
    QTest::newRow("fraction") << QByteArray("0.001") << std::optional<double>(0.001);
    QTest::newRow("text holding a number") << QByteArray(R"("2.5")") << std::optional<double>(2.5);
    QTest::newRow("missing") << QByteArray() << none;
    QTest::newRow("null") << QByteArray("null") << none;
    QTest::newRow("zero") << QByteArray("0") << none;
    QTest::newRow("zero as text") << QByteArray(R"("0")") << none;
    QTest::newRow("negative") << QByteArray("-3") << none;
    QTest::newRow("word") << QByteArray(R"("abc")") << none;
    QTest::newRow("empty text") << QByteArray(R"("")") << none;
    QTest::newRow("object") << QByteArray(R"({"value":1})") << none;
    QTest::newRow("list") << QByteArray("[1]") << none;
    QTest::newRow("true") << QByteArray("true") << none;
}

// A fund's size: a positive number, or nothing (never 0 or a floor).
void TestFundMap::fund_sizes()
{
    QFETCH(QByteArray, size);
    QFETCH(std::optional<double>, expected);
    const QByteArray member = size.isEmpty() ? QByteArray() : QByteArray(R"(,"size":)") + size;
    service_->clear();
    service_->set_reply(PATH, 200,
                        R"({"code":200,"result":[{"company":"甲","funds":[{"name":"a")" + member +
                            R"(},{"name":"b","size":1}]}]})");
    QObject context;
    ServiceOutcome<QList<services::CompanyScale>> outcome;
    services::fetch_fund_company_scale(&context, outcome.done(), outcome.failed());
    QVERIFY(outcome.wait());
    QVERIFY(outcome.records);
    QCOMPARE(outcome.records->size(), 1);
    const QList<services::FundScale> &funds = outcome.records->first().funds;
    QCOMPARE(funds.size(), 2);
    QCOMPARE(funds[0].name, std::optional<QString>(QStringLiteral("a")));
    QCOMPARE(funds[0].size, expected);
    QCOMPARE(funds[1].size, std::optional<double>(1.0));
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
    QCOMPARE(rows[0].company_size, std::optional<double>(12.5));
    QCOMPARE(rows[0].funds.size(), 3);
    QCOMPARE(rows[0].funds[0].size, std::optional<double>(2.0));
    QCOMPARE(rows[0].funds[1].name, std::optional<QString>(QStringLiteral("3")));
    QCOMPARE(rows[0].funds[1].size, std::optional<double>());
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
    QVERIFY(outcome.answered_nothing());
}

QTEST_MAIN(TestFundMap)
#include "tst_fund_map.moc"
