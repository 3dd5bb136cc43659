/*
 * Checks how services::fetch_fund_overview turns one HTTP reply into either a FundOverView or a
 * failure with a stage and text. A data row describes the reply, the test installs it on the local
 * service, starts the fetch and waits on a ServiceOutcome that supplies both callbacks. The tests
 * share service_, so they clear it before setting up their own fault or delay. The last test
 * covers cancellation: a context destroyed before the reply must silence both callbacks.
 */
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
    void members_left_out_or_numbers_data();
    void members_left_out_or_numbers();
    void dropped_with_its_context();

private:
    // Declared before service_, so it is constructed first and destroyed last; the order of these
    // two members matters.
    TempHome home_;
    LocalServiceFixture service_;
};

// A failure text is compared whole, so rewording a message in the service means changing its row
// here. Stages travel as int columns and are cast back only for comparison.
void TestFundArchive::overview_data()
{
    QTest::addColumn<int>("status"); // 0: the stand-in's overview, -1: with wrong types
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("stage"); // services::Stage of the failure; None: an overview
    QTest::addColumn<QString>("text");

    const int records = int(services::Stage::Records);
    // The empty text is filler in rows with Stage::None, because overview() returns before it
    // compares texts.
    QTest::newRow("stand-in overview") << 0 << QByteArray() << int(services::Stage::None) << "";
    // Numbers and nulls in place of the texts: the overview is still read.
    QTest::newRow("wrong types") << -1 << QByteArray() << int(services::Stage::None) << "";
    QTest::newRow("server error") << 500 << q("{'error':'boom'}") << int(services::Stage::Network)
                                  << "查询基金档案响应失败: 服务器内部错误（HTTP 500）";
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << int(services::Stage::Body)
                              << "查询基金档案异常: 返回内容不是有效的 JSON";
    // The code must be a JSON number: the string "200" fails at the envelope, although its digits
    // are those of success.
    QTest::newRow("code as text") << 200 << q("{'code':'200','message':'ok','data':[]}")
                                  << int(services::Stage::Envelope)
                                  << "查询基金档案失败:返回的 code 类型不正确";
    // A missing data member is a Payload failure, while an empty list under data, two rows below,
    // is a Records failure.
    QTest::newRow("no data") << 200 << q("{'code':200,'message':'ok'}") << int(services::Stage::Payload)
                             << "查询基金档案异常: 返回数据缺少字段 data";
    QTest::newRow("body a list") << 200 << q("[1]") << records << "查询基金档案异常: 返回内容不是对象";
    QTest::newRow("empty data") << 200 << q("{'code':200,'message':'ok','data':[]}") << records
                                << "查询基金档案异常: data 不是非空列表";
    QTest::newRow("element no object")
        << 200 << q("{'code':200,'data':[1]}") << records << "查询基金档案异常: data 的首项不是对象";
    // The test asks for 000008 and this row answers with 000015, so the record is refused and the
    // text names the returned code.
    QTest::newRow("another fund") << 200 << q("{'code':200,'data':[{'基金代码':'000015','基金简称':'x'}]}")
                                  << records << "查询基金档案异常: 返回的基金代码与请求不符：000015";
}

void TestFundArchive::overview()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, stage);
    QFETCH(QString, text);
    QVERIFY(service_.isValid());
    // One service object serves the rows in turn, and a row with status 0 installs nothing, so a
    // reply left from the row before would be used instead.
    service_->clear();
    const QString path = QStringLiteral("/fund/fund_overview");
    if (status > 0)
        service_->set_reply(path, status, body);
    else if (status < 0)
        service_->set_wrong_types(path);

    // Must stay alive until wait() returns, since destroying the context drops the call.
    QObject context;
    ServiceOutcome<FundOverView> outcome;
    services::fetch_fund_overview(QStringLiteral("000008"), &context, outcome.done(), outcome.failed());
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.answers, 1);
    // Checked ahead of the branch on stage, so the fund code sent is verified for failing rows
    // too.
    QCOMPARE(service_->last_request(path).query.queryItemValue(QStringLiteral("fund_code")),
             QStringLiteral("000008"));
    if (stage == int(services::Stage::None)) {
        QVERIFY(outcome.records);
        QCOMPARE(outcome.records->fund_code.toString(), QStringLiteral("000008"));
        return;
    }
    QVERIFY(outcome.failure);
    QCOMPARE(int(outcome.failure->stage), stage);
    QCOMPARE(outcome.failure->text, text);
}

// The service leaves members out, sends them null, as numbers, or as objects or lists: the overview
// is read with those fields empty or holding the number's text. Only the code identifies it: without
// a readable code it is refused.
void TestFundArchive::members_left_out_or_numbers_data()
{
    QTest::addColumn<QString>("fault"); // "drop", "null" or "set"
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QByteArray>("value");     // the JSON text that "set" puts under the keys
    QTest::addColumn<QStringList>("fields");   // the fields of the keys
    QTest::addColumn<QStringList>("expected"); // their values, "<null>" for none
    QTest::addColumn<QString>("failure");      // the whole failure text; empty: read

    // Keys and fields pair by position: 份额规模 is read into market_share_size and 跟踪标的 into
    // tracked_target.
    const QStringList keys{"份额规模", "跟踪标的"};
    const QStringList fields{"market_share_size", "tracked_target"};
    const QStringList nulls{"<null>", "<null>"};
    QTest::newRow("members missing") << "drop" << keys << QByteArray() << fields << nulls << "";
    QTest::newRow("members null") << "null" << keys << QByteArray() << fields << nulls << "";
    // Of the members dropped here only two are sampled as fields. 基金全称 is among the keys, which
    // lifts the check on fund_name.
    QTest::newRow("every member but the code missing")
        << "drop"
        << QStringList{"基金简称",     "基金全称",     "基金类型",     "发行日期",     "成立日期/规模",
                       "净资产规模",   "份额规模",     "基金管理人",   "基金托管人",   "基金经理人",
                       "成立来分红",   "管理费率",     "托管费率",     "销售服务费率", "最高认购费率",
                       "最高申购费率", "最高赎回费率", "业绩比较基准", "跟踪标的"}
        << QByteArray() << QStringList{"fund_abbr", "tracked_target"} << nulls << "";
    QTest::newRow("decimal") << "set" << QStringList{"净资产规模"} << QByteArray("120.5")
                             << QStringList{"asset_size"} << QStringList{"120.5"} << "";
    // A zero is a value, not an absence: the number 0 must arrive as the text "0".
    QTest::newRow("whole number") << "set" << QStringList{"成立来分红"} << QByteArray("0")
                                  << QStringList{"distribute_since_establishment"} << QStringList{"0"} << "";
    QTest::newRow("object") << "set" << QStringList{"基金经理人"} << QByteArray(R"({"name":"x"})")
                            << QStringList{"fund_manager"} << QStringList{"<null>"} << "";
    QTest::newRow("list") << "set" << QStringList{"基金托管人", "跟踪标的"} << QByteArray("[1]")
                          << QStringList{"fund_hosting", "tracked_target"} << nulls << "";
    // Fields and expected values stay empty, since the test returns after checking the failure.
    QTest::newRow("code missing") << "drop" << QStringList{"基金代码"} << QByteArray() << QStringList()
                                  << QStringList() << "查询基金档案异常: 缺少基金代码";
    QTest::newRow("code null") << "null" << QStringList{"基金代码"} << QByteArray() << QStringList()
                               << QStringList() << "查询基金档案异常: 缺少基金代码";
}

void TestFundArchive::members_left_out_or_numbers()
{
    QFETCH(QString, fault);
    QFETCH(QStringList, keys);
    QFETCH(QByteArray, value);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, expected);
    QFETCH(QString, failure);
    QVERIFY(service_.isValid());
    service_->clear();
    const QString path = QStringLiteral("/fund/fund_overview");
    if (fault == QLatin1String("drop")) {
        service_->set_dropped_keys(path, keys);
    } else if (fault == QLatin1String("null")) {
        service_->set_null_keys(path, keys);
    } else {
        // Gives the same JSON text to each key: the "list" row puts [1] under both 基金托管人 and 跟踪标的.
        QList<QPair<QString, QByteArray>> values;
        for (const QString &key : keys)
            values.append({key, value});
        service_->set_row_values(path, values);
    }

    QObject context;
    ServiceOutcome<FundOverView> outcome;
    services::fetch_fund_overview(QStringLiteral("000008"), &context, outcome.done(), outcome.failed());
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.answers, 1);
    if (!failure.isEmpty()) {
        QVERIFY(outcome.failure);
        QCOMPARE(int(outcome.failure->stage), int(services::Stage::Records));
        QCOMPARE(outcome.failure->text, failure);
        return;
    }
    QVERIFY(outcome.records);
    const FundOverView &overview = *outcome.records;
    QCOMPARE(overview.fund_code, QVariant(QStringLiteral("000008")));
    // A fault in other members must not cost the full name; it may be null only when 基金全称 is
    // itself among the faulted keys.
    QVERIFY(!overview.fund_name.isNull() || keys.contains(QStringLiteral("基金全称")));
    // Rebuilds the expected column from the record. The "<null>" marker keeps an absent value
    // apart from an empty text, which toString() alone would not.
    QStringList got;
    for (const QString &field : fields) {
        const QVariant v = overview.field(field);
        // Every field holds text or nothing.
        QVERIFY(v.isNull() || v.typeId() == QMetaType::QString);
        got << (v.isNull() ? QStringLiteral("<null>") : v.toString());
    }
    QCOMPARE(got, expected);
}

// The reply is held back by the delay, and the context dies at the end of the inner block while
// the call is still pending. The outcome is declared outside that block, so it outlives the
// context and can be asked whether anything arrived.
void TestFundArchive::dropped_with_its_context()
{
    service_->clear();
    service_->set_delay(QStringLiteral("/fund/fund_overview"), 200);
    ServiceOutcome<FundOverView> outcome;
    {
        QObject context;
        services::fetch_fund_overview(QStringLiteral("000008"), &context, outcome.done(), outcome.failed());
    }
    QVERIFY(outcome.answered_nothing());
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the definition.
QTEST_MAIN(TestFundArchive)
#include "tst_fund_archive.moc"
