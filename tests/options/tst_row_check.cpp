// The row check of downloaded lists: which fund codes and which number texts a row may hold, for
// short ASCII texts (read in place) and for other texts alike.
#include "options/row_check.h"

#include <QTest>

#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;
// Lets json be a column type in the data tables and be read by QFETCH; it has to come before those
// uses.
Q_DECLARE_METATYPE(json)

class TestRowCheck : public QObject
{
    Q_OBJECT

private slots:
    // Numbers may have spaces around them and a percent sign after them. Empty and blank texts and
    // one or three dashes pass as having no value; everything else must be a finite number in
    // plain digits.
    void number_texts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("decimal") << "1.25" << true;
        QTest::newRow("spaces around") << " 1.5 \t" << true;
        QTest::newRow("percent") << "-0.8%" << true;
        QTest::newRow("exponent") << "1e5" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("blank") << "   " << true;
        QTest::newRow("no-value marks") << "---" << true;
        QTest::newRow("one dash") << "-" << true;
        QTest::newRow("four dashes") << "----" << false;
        QTest::newRow("word") << "abc" << false;
        QTest::newRow("nan") << "nan" << false;
        QTest::newRow("inf") << "inf" << false;
        QTest::newRow("two points") << "1.2.3" << false;
        QTest::newRow("trailing letter") << "12a" << false;
        // Well formed, but beyond the range of a double, so it is refused like "inf".
        QTest::newRow("too large") << "1e999" << false;
        QTest::newRow("ideographic space") << QStringLiteral("\u30001.2") << true;
        QTest::newRow("no-break space") << QStringLiteral("1.2\u00a0") << true;
        // Wide spaces are tolerated around a number, but wide digits are not accepted as digits.
        QTest::newRow("full-width digits") << QStringLiteral("\uff11\uff12") << false;
        QTest::newRow("long number") << QString(80, QLatin1Char('1')) << true;
        QTest::newRow("long junk") << QString(79, QLatin1Char('1')) + QLatin1Char('x') << false;
        // The octal escape ends after three digits, so the text is "1", a NUL and "2". The
        // explicit length of 3 keeps the part after the NUL.
        QTest::newRow("nul inside") << QString::fromUtf8("1\0002", 3) << false;
        QTest::newRow("leading zeros") << "007" << true;
        QTest::newRow("negative integer") << "-12" << true;
        QTest::newRow("negative decimal") << "-0.0001" << true;
        QTest::newRow("point at the end") << "12." << true;
        QTest::newRow("point first") << ".5" << true;
        QTest::newRow("plus sign") << "+1.5" << true;
        QTest::newRow("minus inside") << "1-2" << false;
        QTest::newRow("two minus signs") << "--1" << false;
        QTest::newRow("minus and point") << "-." << false;
        // Length alone is no reason to refuse a number: 64 nines still fit a double, while the 400
        // nines below overflow it.
        QTest::newRow("64 digits") << QString(64, QLatin1Char('9')) << true;
        QTest::newRow("400 digits") << QString(400, QLatin1Char('9')) << false;
        // Exactly 64 characters, counting the "0." in front.
        QTest::newRow("long fraction") << QStringLiteral("0.") + QString(62, QLatin1Char('3')) << true;
    }

    // Wraps the text in a one-column row and checks that an error message is set exactly when the
    // row is refused.
    void number_texts()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        const RowCheck::Columns columns{{"v", RowCheck::Kind::Number}};
        const json row = {{"v", text.toStdString()}};
        QString error;
        QCOMPARE(RowCheck::check(row, columns, &error), accepted);
        QCOMPARE(error.isEmpty(), accepted);
    }

    void fund_codes_data()
    {
        QTest::addColumn<json>("code");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("six digits") << json("000123") << true;
        QTest::newRow("five digits") << json("00012") << false;
        QTest::newRow("seven digits") << json("0001234") << false;
        // The three bytes are one full-width zero in UTF-8, which makes six characters but not six
        // ASCII digits. The literal is split so that the hex escape does not run on into "00123".
        QTest::newRow("full-width digit") << json("\xef\xbc\x90"
                                                  "00123")
                                          << false;
        QTest::newRow("letter") << json("00012a") << false;
        QTest::newRow("number") << json(123) << false;
        // A null is refused for a fund code although a Value column accepts it.
        QTest::newRow("null") << json() << false;
    }

    void fund_codes()
    {
        QFETCH(json, code);
        QFETCH(bool, accepted);
        const RowCheck::Columns columns{{"fund_code", RowCheck::Kind::FundCode}};
        // The error argument may be left out when only the verdict matters.
        QCOMPARE(RowCheck::check(json{{"fund_code", code}}, columns), accepted);
    }

    // Where a text or a figure is stored, any text, number or flag is kept as its column keeps it;
    // only an object or a list has no value to store.
    void values_data()
    {
        QTest::addColumn<json>("value");
        QTest::addColumn<QString>("error"); // empty: accepted
        QTest::newRow("word") << json("免费") << "";
        QTest::newRow("number") << json(1.5) << "";
        QTest::newRow("integer") << json(20260526) << "";
        QTest::newRow("flag") << json(true) << "";
        QTest::newRow("null") << json() << "";
        QTest::newRow("empty text") << json("") << "";
        // The message names the column, what was expected, the JSON type found and the value
        // itself as JSON.
        QTest::newRow("object") << json{{"value", 1}} << "字段 v 应为文本或数值, 实为 object {\"value\":1}";
        QTest::newRow("list") << json::array({1}) << "字段 v 应为文本或数值, 实为 array [1]";
    }

    // Compares the whole message, so an accepted value must also leave the reason empty.
    void values()
    {
        QFETCH(json, value);
        QFETCH(QString, error);
        const RowCheck::Columns columns{{"v", RowCheck::Kind::Value}};
        QString reason;
        QCOMPARE(RowCheck::check(json{{"v", value}}, columns, &reason), error.isEmpty());
        QCOMPARE(reason, error);
    }

    // A row may lack any key but its fund code: the row is stored with null there.
    void missing_keys_data()
    {
        QTest::addColumn<QString>("dropped");
        QTest::addColumn<QString>("error"); // empty: accepted
        QTest::newRow("text") << "fund_abbr"
                              << "";
        QTest::newRow("number") << "unit"
                                << "";
        // A comma separates several keys to drop; missing_keys() splits the text and erases each
        // one.
        QTest::newRow("every key but the code") << "fund_abbr,unit"
                                                << "";
        QTest::newRow("fund code") << "fund_code"
                                   << "缺少字段 fund_code";
    }

    void missing_keys()
    {
        QFETCH(QString, dropped);
        QFETCH(QString, error);
        const RowCheck::Columns columns{{"fund_code", RowCheck::Kind::FundCode},
                                        {"fund_abbr", RowCheck::Kind::Value},
                                        {"unit", RowCheck::Kind::Number}};
        // Starts from a row that passes, so the dropped keys are the only cause of a refusal.
        json row = {{"fund_code", "000123"}, {"fund_abbr", "甲"}, {"unit", 1.5}};
        for (const QString &key : dropped.split(QLatin1Char(',')))
            row.erase(key.toStdString());
        QString reason;
        QCOMPARE(RowCheck::check(row, columns, &reason), error.isEmpty());
        QCOMPARE(reason, error);
    }

    // The first element of a fund overview: only its code must be there and readable; any other
    // member may hold anything (what cannot be stored is stored as null by the reader).
    void fund_overview_members_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<json>("value"); // discarded: the key is removed
        QTest::addColumn<QString>("error");
        // A discarded value stands for removing the member, which keeps that case apart from a
        // member that is present but null.
        const json removed(json::value_t::discarded);
        QTest::newRow("member missing") << "份额规模" << removed << "";
        QTest::newRow("member null") << "跟踪标的" << json() << "";
        QTest::newRow("number") << "净资产规模" << json(120.5) << "";
        QTest::newRow("true") << "成立来分红" << json(true) << "";
        QTest::newRow("object") << "基金经理人" << json{{"name", "萧楠"}} << "";
        QTest::newRow("list") << "基金托管人" << json::array({"x"}) << "";
        QTest::newRow("code missing") << "基金代码" << removed << "缺少字段 基金代码";
        // The code must be text that begins with six digits, so the number 110022 is refused
        // although its digits are right, while "110022.OF" passes.
        QTest::newRow("code a number")
            << "基金代码" << json(110022) << "字段 基金代码 应为以六位数字开头的文本, 实为 number 110022";
        // The message ends in "null null" because the type name is followed by the value, and both
        // read the same.
        QTest::newRow("code null") << "基金代码" << json()
                                   << "字段 基金代码 应为以六位数字开头的文本, 实为 null null";
    }

    // Builds a complete element, then removes or replaces the one member named by the data row, so
    // the verdict depends on that member alone.
    void fund_overview_members()
    {
        QFETCH(QString, key);
        QFETCH(json, value);
        QFETCH(QString, error);
        json element = {{"基金代码", "110022.OF"},
                        {"基金简称", "易方达消费行业"},
                        {"基金全称", "易方达消费"},
                        {"基金类型", "股票型"},
                        {"发行日期", "2010年07月26日"}};
        for (const char *member :
             {"成立日期/规模", "净资产规模", "份额规模", "基金管理人", "基金托管人", "基金经理人",
              "成立来分红", "管理费率", "托管费率", "销售服务费率", "最高认购费率", "最高申购费率",
              "最高赎回费率", "业绩比较基准", "跟踪标的"})
            element[member] = "x";
        // Storing the discarded value would leave the key in place, so the key has to be erased.
        if (value.is_discarded())
            element.erase(key.toStdString());
        else
            element[key.toStdString()] = value;
        QString reason;
        QCOMPARE(RowCheck::check_fund_overview(element, &reason), error.isEmpty());
        QCOMPARE(reason, error);
    }
};

QTEST_GUILESS_MAIN(TestRowCheck)
#include "tst_row_check.moc"
