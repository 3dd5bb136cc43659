#include "fund_ledger/dialogs/ledger_form.h"

#include <QTest>

#include <cmath>

class TestLedgerForm : public QObject
{
    Q_OBJECT

private slots:
    void confirm_date_data();
    void confirm_date();
    void two_decimals_data();
    void two_decimals();
    void hundredths_data();
    void hundredths();
    void number_value_data();
    void number_value();
    void missing_id_data();
    void missing_id();
    void record_date_data();
    void record_date();
    void exceeds_data();
    void exceeds();
};

// The expected date is the next weekday after the trade: Friday 22, Saturday 23 and Sunday 24 May
// all give Monday 25.
void TestLedgerForm::confirm_date_data()
{
    QTest::addColumn<QDate>("trade");
    QTest::addColumn<QDate>("confirm");
    QTest::newRow("Monday") << QDate(2026, 5, 18) << QDate(2026, 5, 19);
    QTest::newRow("Thursday") << QDate(2026, 5, 21) << QDate(2026, 5, 22);
    QTest::newRow("Friday") << QDate(2026, 5, 22) << QDate(2026, 5, 25);
    QTest::newRow("Saturday") << QDate(2026, 5, 23) << QDate(2026, 5, 25);
    QTest::newRow("Sunday") << QDate(2026, 5, 24) << QDate(2026, 5, 25);
    // Only weekends are skipped, not public holidays: Thursday 31 December gives Friday 1 January.
    QTest::newRow("31 December (Thursday)") << QDate(2026, 12, 31) << QDate(2027, 1, 1);
    QTest::newRow("31 December (Friday)") << QDate(2027, 12, 31) << QDate(2028, 1, 3);
}

void TestLedgerForm::confirm_date()
{
    QFETCH(QDate, trade);
    QFETCH(QDate, confirm);
    QCOMPARE(ledger_form::confirm_date_for(trade), confirm);
}

void TestLedgerForm::two_decimals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // 2.01 / 2 looks like a tie at 1.005, but the double lies just below it, so it rounds down to
    // 1.00.
    QTest::newRow("2.01/2") << 2.01 / 2 << "1.00";
    // 0.125 is exact in binary and so a true tie; it goes to the even digit, 0.12, not up to 0.13.
    QTest::newRow("0.25/2") << 0.25 / 2 << "0.12";
    QTest::newRow("118.45/2") << 118.45 / 2 << "59.23";
    QTest::newRow("-2.5") << -2.5 << "-2.50";
    // A small negative keeps its sign even when its digits round to zero.
    QTest::newRow("-0.004") << -0.004 << "-0.00";
    QTest::newRow("units 808.83") << (1000 - 1.5) / 1.2345 << "808.83";
}

void TestLedgerForm::two_decimals()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(ledger_form::two_decimals(value), text);
}

// Unlike two_decimals, this function works from the typed text and rounds ties up, so 0.005 gives
// 1 where a binary value just under the tie could give 0.
void TestLedgerForm::hundredths_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qlonglong>("hundredths"); // -1: not a number
    QTest::newRow("1234.565") << "1234.565" << 123457LL;
    QTest::newRow("1234.5") << "1234.5" << 123450LL;
    QTest::newRow("0.005") << "0.005" << 1LL;
    // Rounding happens once, from the full text. Going through 0.005 first would wrongly give 1.
    QTest::newRow("0.0049999") << "0.0049999" << 0LL;
    QTest::newRow(".5") << ".5" << 50LL;
    // The carry runs through all the digits: 99.995 becomes 100.00, that is 10000 hundredths.
    QTest::newRow("99.995") << "99.995" << 10000LL;
    QTest::newRow("empty") << "" << -1LL;
    QTest::newRow("point") << "." << -1LL;
    QTest::newRow("trailing point") << "5." << 500LL;
    QTest::newRow("sign") << "-1" << -1LL;
    QTest::newRow("exponent") << "1e3" << -1LL;
}

void TestLedgerForm::hundredths()
{
    QFETCH(QString, text);
    QFETCH(qlonglong, hundredths);
    const std::optional<qint64> value = ledger_form::hundredths_half_up(text);
    // -1 can stand for "no value" because signed text is refused, so an accepted amount is not
    // negative.
    QCOMPARE(value.value_or(-1), hundredths);
    // The text is compared as a number, so 123450 must read back as 1234.5, while the exact
    // spelling is not fixed here.
    if (value)
        QCOMPARE(ledger_form::hundredths_text(*value).toDouble(), *value / 100.0);
}

// The value column counts only in rows marked valid; the 0.0 in refused rows is a filler.
void TestLedgerForm::number_value_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("signed_value");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    QTest::newRow("whole") << "12" << false << true << 12.0;
    QTest::newRow("decimal with blanks") << " 1.25 " << false << true << 1.25;
    QTest::newRow("leading point") << ".5" << false << true << 0.5;
    QTest::newRow("minus refused") << "-3" << false << false << 0.0;
    QTest::newRow("minus taken when signed") << "-3.5" << true << true << -3.5;
    QTest::newRow("exponent") << "1e3" << false << false << 0.0;
    QTest::newRow("nan") << "nan" << true << false << 0.0;
    QTest::newRow("empty") << "" << false << false << 0.0;
    QTest::newRow("trailing point") << "12." << false << true << 12.0;
    QTest::newRow("trailing point, signed") << "-12." << true << true << -12.0;
    QTest::newRow("lone point") << "." << false << false << 0.0;
}

void TestLedgerForm::number_value()
{
    QFETCH(QString, text);
    QFETCH(bool, signed_value);
    QFETCH(bool, valid);
    QFETCH(double, value);
    const auto number = ledger_form::number_value(text, signed_value);
    QCOMPARE(bool(number), valid);
    // A QCOMPARE that fails returns from the slot, so when this line is reached with valid set,
    // number holds a value.
    if (valid)
        QCOMPARE(*number, value);
}

void TestLedgerForm::missing_id_data()
{
    QTest::addColumn<qlonglong>("ledger"); // -1: none
    QTest::addColumn<bool>("needs_record");
    QTest::addColumn<qlonglong>("record"); // -1: none
    QTest::addColumn<QString>("text");
    QTest::newRow("both") << 3LL << true << 7LL << "";
    QTest::newRow("no ledger") << -1LL << true << 7LL << "账本ID不能为空";
    // An id of 0 counts as missing, just like no id at all.
    QTest::newRow("ledger 0") << 0LL << false << -1LL << "账本ID不能为空";
    QTest::newRow("no record, not needed") << 3LL << false << -1LL << "";
    QTest::newRow("no record") << 3LL << true << -1LL << "交易记录ID不能为空";
    QTest::newRow("record 0") << 3LL << true << 0LL << "交易记录ID不能为空";
    // With both missing, only the ledger is reported, so the order of the two checks matters.
    QTest::newRow("neither: the ledger first") << -1LL << true << -1LL << "账本ID不能为空";
}

void TestLedgerForm::missing_id()
{
    QFETCH(qlonglong, ledger);
    QFETCH(bool, needs_record);
    QFETCH(qlonglong, record);
    QFETCH(QString, text);
    // Only negatives become nullopt; 0 is passed on as a real value so that missing_id itself must
    // reject it.
    auto id = [](qlonglong value) { return value < 0 ? std::nullopt : std::optional<qlonglong>(value); };
    QCOMPARE(ledger_form::missing_id(id(ledger), needs_record, id(record)), text);
}

// A stored trade date: four-digit year, month and day of one or two digits.
void TestLedgerForm::record_date_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date"); // invalid: refused
    QTest::newRow("two digits") << "2026-05-06" << QDate(2026, 5, 6);
    QTest::newRow("one digit") << "2026-5-6" << QDate(2026, 5, 6);
    QTest::newRow("mixed") << "2026-12-6" << QDate(2026, 12, 6);
    QTest::newRow("blanks around") << " 2026-5-06 " << QDate(2026, 5, 6);
    QTest::newRow("three-digit day") << "2026-05-006" << QDate();
    QTest::newRow("two-digit year") << "26-05-06" << QDate();
    // The shape is right but February has no 30th, so matching the pattern is not enough; the date
    // must exist.
    QTest::newRow("no such day") << "2026-2-30" << QDate();
    QTest::newRow("month 0") << "2026-0-6" << QDate();
    QTest::newRow("time part") << "2026-05-06 10:00:00" << QDate();
    QTest::newRow("slashes") << "2026/05/06" << QDate();
    // These are digits in Unicode, so a check that accepts any Unicode digit would let them
    // through; only ASCII digits may pass.
    QTest::newRow("full-width digits") << "２０２６-5-6" << QDate();
}

void TestLedgerForm::record_date()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QString error;
    const std::optional<QDate> read = ledger_form::record_date(text, &error);
    QCOMPARE(read.value_or(QDate()), date);
    // On success the error stays empty; on refusal it ends with the text exactly as it was passed
    // in.
    QCOMPARE(error,
             date.isValid() ? QString() : QStringLiteral("解析日期失败: 日期应为 yyyy-MM-dd 格式：") + text);
}

// Typed shares against the shares held, exactly: equal passes, anything above does not.
void TestLedgerForm::exceeds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("limit");
    QTest::addColumn<bool>("above");
    QTest::newRow("1.005 of 1.005") << "1.005" << 1.005 << false;
    // At two decimals 1000.004 would equal the limit, so the typed text must not be rounded before
    // the comparison.
    QTest::newRow("1000.004 of 1000") << "1000.004" << 1000.0 << true;
    QTest::newRow("1000 of 1000") << "1000" << 1000.0 << false;
    QTest::newRow("1000.00 of 1000") << "1000.00" << 1000.0 << false;
    QTest::newRow("leading zeros") << "0001.0050" << 1.005 << false;
    QTest::newRow("a digit beyond") << "1.0050000000000001" << 1.005 << true;
    QTest::newRow("below") << "1.0049" << 1.005 << false;
    QTest::newRow(".5 of 0.5") << ".5" << 0.5 << false;
    // 0.1 + 0.2 is stored as slightly more than 0.3, so 0.3 stays within it.
    QTest::newRow("0.3 of 0.1+0.2") << "0.3" << 0.1 + 0.2 << false;
    // Comparing character by character would put "9" above "10"; this row and the next need the
    // length of the whole part to count.
    QTest::newRow("9 of 10") << "9" << 10.0 << false;
    QTest::newRow("10 of 9.99") << "10" << 9.99 << true;
    QTest::newRow("anything of 0") << "0.001" << 0.0 << true;
    // Text that is not a number counts as above the limit, so a caller that refuses on true
    // refuses it too.
    QTest::newRow("not a number") << "." << 5.0 << true;
}

void TestLedgerForm::exceeds()
{
    QFETCH(QString, text);
    QFETCH(double, limit);
    QFETCH(bool, above);
    QCOMPARE(ledger_form::exceeds(text, limit), above);
}

// Nothing here needs a widget, so the guiless main creates a QCoreApplication and the test runs
// without a display.
QTEST_GUILESS_MAIN(TestLedgerForm)
#include "tst_ledger_form.moc"
