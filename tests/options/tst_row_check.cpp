// The row check of downloaded lists: which fund codes and which number texts a row may hold, for
// short ASCII texts (read in place) and for other texts alike.
#include "options/row_check.h"

#include <QTest>

#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;
Q_DECLARE_METATYPE(json)

class TestRowCheck : public QObject
{
    Q_OBJECT

private slots:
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
        QTest::newRow("too large") << "1e999" << false;
        QTest::newRow("ideographic space") << QStringLiteral("\u30001.2") << true;
        QTest::newRow("no-break space") << QStringLiteral("1.2\u00a0") << true;
        QTest::newRow("full-width digits") << QStringLiteral("\uff11\uff12") << false;
        QTest::newRow("long number") << QString(80, QLatin1Char('1')) << true;
        QTest::newRow("long junk") << QString(79, QLatin1Char('1')) + QLatin1Char('x') << false;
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
        QTest::newRow("64 digits") << QString(64, QLatin1Char('9')) << true;
        QTest::newRow("400 digits") << QString(400, QLatin1Char('9')) << false;
        QTest::newRow("long fraction") << QStringLiteral("0.") + QString(62, QLatin1Char('3')) << true;
    }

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
        QTest::newRow("full-width digit") << json("\xef\xbc\x90"
                                                  "00123")
                                          << false;
        QTest::newRow("letter") << json("00012a") << false;
        QTest::newRow("number") << json(123) << false;
        QTest::newRow("null") << json() << false;
    }

    void fund_codes()
    {
        QFETCH(json, code);
        QFETCH(bool, accepted);
        const RowCheck::Columns columns{{"fund_code", RowCheck::Kind::FundCode}};
        QCOMPARE(RowCheck::check(json{{"fund_code", code}}, columns), accepted);
    }
};

QTEST_GUILESS_MAIN(TestRowCheck)
#include "tst_row_check.moc"
