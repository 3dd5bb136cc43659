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
};

void TestLedgerForm::confirm_date_data()
{
    QTest::addColumn<QDate>("trade");
    QTest::addColumn<QDate>("confirm");
    QTest::newRow("Monday") << QDate(2026, 5, 18) << QDate(2026, 5, 19);
    QTest::newRow("Thursday") << QDate(2026, 5, 21) << QDate(2026, 5, 22);
    QTest::newRow("Friday") << QDate(2026, 5, 22) << QDate(2026, 5, 25);
    QTest::newRow("Saturday") << QDate(2026, 5, 23) << QDate(2026, 5, 25);
    QTest::newRow("Sunday") << QDate(2026, 5, 24) << QDate(2026, 5, 25);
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
    QTest::newRow("2.01/2") << 2.01 / 2 << "1.00";
    QTest::newRow("0.25/2") << 0.25 / 2 << "0.12";
    QTest::newRow("118.45/2") << 118.45 / 2 << "59.23";
    QTest::newRow("-2.5") << -2.5 << "-2.50";
    QTest::newRow("-0.004") << -0.004 << "-0.00";
    QTest::newRow("units 808.83") << (1000 - 1.5) / 1.2345 << "808.83";
}

void TestLedgerForm::two_decimals()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(ledger_form::two_decimals(value), text);
}

void TestLedgerForm::hundredths_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qlonglong>("hundredths"); // -1: not a number
    QTest::newRow("1234.565") << "1234.565" << 123457LL;
    QTest::newRow("1234.5") << "1234.5" << 123450LL;
    QTest::newRow("0.005") << "0.005" << 1LL;
    QTest::newRow("0.0049999") << "0.0049999" << 0LL;
    QTest::newRow(".5") << ".5" << 50LL;
    QTest::newRow("99.995") << "99.995" << 10000LL;
    QTest::newRow("empty") << "" << -1LL;
    QTest::newRow("point") << "." << -1LL;
    QTest::newRow("trailing point") << "5." << -1LL;
    QTest::newRow("sign") << "-1" << -1LL;
    QTest::newRow("exponent") << "1e3" << -1LL;
}

void TestLedgerForm::hundredths()
{
    QFETCH(QString, text);
    QFETCH(qlonglong, hundredths);
    const std::optional<qint64> value = ledger_form::hundredths_half_up(text);
    QCOMPARE(value.value_or(-1), hundredths);
    if (value)
        QCOMPARE(ledger_form::hundredths_text(*value).toDouble(), *value / 100.0);
}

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
    QTest::newRow("trailing point") << "12." << false << false << 0.0;
}

void TestLedgerForm::number_value()
{
    QFETCH(QString, text);
    QFETCH(bool, signed_value);
    QFETCH(bool, valid);
    QFETCH(double, value);
    const auto number = ledger_form::number_value(text, signed_value);
    QCOMPARE(bool(number), valid);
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
    QTest::newRow("ledger 0") << 0LL << false << -1LL << "账本ID不能为空";
    QTest::newRow("no record, not needed") << 3LL << false << -1LL << "";
    QTest::newRow("no record") << 3LL << true << -1LL << "交易记录ID不能为空";
    QTest::newRow("record 0") << 3LL << true << 0LL << "交易记录ID不能为空";
    QTest::newRow("neither: the ledger first") << -1LL << true << -1LL << "账本ID不能为空";
}

void TestLedgerForm::missing_id()
{
    QFETCH(qlonglong, ledger);
    QFETCH(bool, needs_record);
    QFETCH(qlonglong, record);
    QFETCH(QString, text);
    auto id = [](qlonglong value) { return value < 0 ? std::nullopt : std::optional<qlonglong>(value); };
    QCOMPARE(ledger_form::missing_id(id(ledger), needs_record, id(record)), text);
}

QTEST_GUILESS_MAIN(TestLedgerForm)
#include "tst_ledger_form.moc"
