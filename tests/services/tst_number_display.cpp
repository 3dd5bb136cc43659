// The display forms of money, percentages and net values that every view takes: their rounding, the
// grouped amounts of the stock list, and what a figure that is no number reads.
#include "services/number_display.h"

#include <QTest>

#include <limits>

// Qt Test runs money() and percent_as_received() once for each row of the slot named the same with
// _data added. QFETCH finds a column by name, so the names and types must match those given to
// addColumn().
class TestNumberDisplay : public QObject
{
    Q_OBJECT

private slots:
    void money_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<QString>("text");
        QTest::newRow("two decimals") << 1000.0 << false << QStringLiteral("¥1000.00");
        QTest::newRow("minus after the sign") << -12.3 << false << QStringLiteral("¥-12.30");
        // Rounding to two decimals leaves no digit of the loss, yet the minus stays.
        QTest::newRow("a loss that rounds to zero") << -0.004 << false << QStringLiteral("¥-0.00");
        QTest::newRow("grouped") << 1234567.891 << true << QStringLiteral("¥1,234,567.89");
        // Grouping has to follow rounding: 999999.996 becomes 1000000.00, which needs a second
        // comma that the unrounded 999999 would not get.
        QTest::newRow("grouped, rounded into a new group")
            << 999999.996 << true << QStringLiteral("¥1,000,000.00");
        QTest::newRow("grouped, three digits") << 100.0 << true << QStringLiteral("¥100.00");
        QTest::newRow("grouped loss") << -1234.5 << true << QStringLiteral("¥-1,234.50");
        // Infinity and NaN read "--" with no currency sign before it, with grouping or without.
        QTest::newRow("past the largest double")
            << std::numeric_limits<double>::infinity() << false << QStringLiteral("--");
        QTest::newRow("no number, grouped")
            << std::numeric_limits<double>::quiet_NaN() << true << QStringLiteral("--");
    }
    void money()
    {
        QFETCH(double, value);
        QFETCH(bool, grouped);
        QFETCH(QString, text);
        QCOMPARE(
            services::money_text(value, grouped ? services::Grouping::Thousands : services::Grouping::None),
            text);
    }

    void percent_and_net_value()
    {
        QCOMPARE(services::percent_text(5.678), QStringLiteral("5.68%"));
        // The second argument is the number of decimals; without it there are two, as 5.678 gives
        // 5.68.
        QCOMPARE(services::percent_text(12.34, 1), QStringLiteral("12.3%"));
        QCOMPARE(services::percent_text(-std::numeric_limits<double>::infinity()), QStringLiteral("--"));
        // Net values take four decimals: 1.23456 rounds up to 1.2346 and 1.5 is padded with zeros.
        QCOMPARE(services::net_value_text(1.23456), QStringLiteral("1.2346"));
        QCOMPARE(services::net_value_text(1.5), QStringLiteral("1.5000"));
    }

    // A percentage as received keeps its digits; no value reads "--", never a lone "%".
    void percent_as_received_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("text");
        // The overload taking text does not round: the same figure passed as a double would read
        // 1.84%.
        QTest::newRow("digits kept") << QStringLiteral("1.8420") << QStringLiteral("1.8420%");
        QTest::newRow("negative") << QStringLiteral("-0.37") << QStringLiteral("-0.37%");
        QTest::newRow("empty") << QString() << QStringLiteral("--");
        QTest::newRow("blanks") << QStringLiteral("  ") << QStringLiteral("--");
        QTest::newRow("dashes") << QStringLiteral("--") << QStringLiteral("--");
        QTest::newRow("one dash") << QStringLiteral("-") << QStringLiteral("--");
    }
    void percent_as_received()
    {
        QFETCH(QString, shown);
        QFETCH(QString, text);
        QCOMPARE(services::percent_text(shown), text);
    }
};

QTEST_GUILESS_MAIN(TestNumberDisplay)
#include "tst_number_display.moc"
