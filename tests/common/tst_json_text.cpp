/*
 * Checks the text that json_text gives for JSON, both for a value by itself and for a member
 * looked up by name in an object. The first form runs from a table: each row's source text goes
 * through nlohmann's parser and the resulting value is compared as text, so the rows depend on the
 * number type the parser picks as well as on the formatting. The rows share no state.
 */
#include "common/json_text.h"

#include <QTest>
#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

class TestJsonText : public QObject
{
    Q_OBJECT

private slots:
    void value_text_data()
    {
        QTest::addColumn<QString>("json_source");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text unchanged") << R"("1.50")"
                                        << "1.50";
        QTest::newRow("chinese text") << R"("华夏成长")"
                                      << "华夏成长";
        QTest::newRow("empty text") << R"("")"
                                    << "";
        // The parser stores 42 as an unsigned integer and -7 below as a signed one, so the two
        // rows reach json_text with different number types.
        QTest::newRow("integer") << "42"
                                 << "42";
        QTest::newRow("negative integer") << "-7"
                                          << "-7";
        // This is 2^64 - 1: going through a signed integer or a double on the way to text would
        // change its digits.
        QTest::newRow("big unsigned") << "18446744073709551615"
                                      << "18446744073709551615";
        QTest::newRow("whole float keeps .0") << "2.0"
                                              << "2.0";
        QTest::newRow("zero float") << "0.0"
                                    << "0.0";
        QTest::newRow("negative zero") << "-0.0"
                                       << "-0.0";
        QTest::newRow("shortest round trip") << "0.1"
                                             << "0.1";
        QTest::newRow("no binary noise") << "1.1"
                                         << "1.1";
        QTest::newRow("many digits") << "3.14159265358979"
                                     << "3.14159265358979";
        QTest::newRow("negative float") << "-12.5"
                                        << "-12.5";
        QTest::newRow("1e-4 still fixed") << "0.0001"
                                          << "0.0001";
        // Fixed notation stops below 1e-4, and the exponent is padded to two digits: 0.00001
        // becomes 1e-05.
        QTest::newRow("below 1e-4") << "0.00001"
                                    << "1e-05";
        QTest::newRow("below 1e-4 with digits") << "0.0000123"
                                                << "1.23e-05";
        // Doubles of this size are 2 apart, so this is the last one before 1e16, where the
        // exponent form starts.
        QTest::newRow("just below 1e16") << "9999999999999998.0"
                                         << "9999999999999998.0";
        QTest::newRow("1e16") << "1e16"
                              << "1e+16";
        QTest::newRow("large with digits") << "1.5e20"
                                           << "1.5e+20";
        QTest::newRow("tiny negative") << "-2.5e-7"
                                       << "-2.5e-07";
        QTest::newRow("exponent 3 digits") << "1e-100"
                                           << "1e-100";
        QTest::newRow("true") << "true"
                              << "True";
        QTest::newRow("false") << "false"
                               << "False";
        QTest::newRow("null") << "null"
                              << "None";
        // An object or a list is no figure and no text: it never shows as JSON.
        QTest::newRow("object") << R"({"value": 66.91})"
                                << "--";
        QTest::newRow("empty object") << "{}"
                                      << "--";
        QTest::newRow("list") << "[1, 2.0]"
                              << "--";
    }

    void value_text()
    {
        QFETCH(QString, json_source);
        QFETCH(QString, expected);
        // The parser expects UTF-8, which toStdString gives.
        const json value = json::parse(json_source.toStdString());
        QCOMPARE(json_text(value), expected);
    }

    void member_text()
    {
        const json object = json::parse(R"({"nav": 1.0, "name": null, "date": {"value": "2024-01-02"}})");
        QCOMPARE(json_text(object, "nav"), QStringLiteral("1.0"));
        QCOMPARE(json_text(object, "name"), QStringLiteral("None"));
        QCOMPARE(json_text(object, "date"), QStringLiteral("--"));
        QCOMPARE(json_text(object, "absent"), QStringLiteral("None"));
        // A holder that is no object reads like an object without the member.
        QCOMPARE(json_text(json::array(), "nav"), QStringLiteral("None"));
    }
};

QTEST_GUILESS_MAIN(TestJsonText)
#include "tst_json_text.moc"
