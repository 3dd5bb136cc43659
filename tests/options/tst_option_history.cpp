// Net-value and earnings histories: storing, whole-series and last-date reads, series by duration.

#include "test_database.h"

#include <QTest>

namespace {

// Keeps the order of the rows, so comparing its result checks the sorting of a series along with
// its days.
QStringList dates_of(const QList<FundHistoryNetValue> &rows)
{
    QStringList dates;
    for (const auto &row : rows)
        dates << row.net_value_date.toString();
    return dates;
}

} // namespace

// Follows histories from the batch writers to the reads. Each test starts on a database without
// history rows and inserts its own. Functions ending in _data supply the rows for the test of the
// same name: QtTest runs that test once per row and fetches the columns by name.
class TestOptionHistory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void duration_first_dates_data();
    void duration_first_dates();
    void store_skips_stored_days();
    void daily_growth_kept_as_given_data();
    void daily_growth_kept_as_given();
    void whole_series_oldest_first();
    void open_end_series_by_duration();
    void exchange_and_money_series_by_duration();
    void unreadable_latest_date_gives_empty_series();

private:
    std::unique_ptr<TestDatabase> db_;
};

// Unlike the detail tests, this inserts nothing, so the row counts in the tests are exact.
void TestOptionHistory::init()
{
    db_ = std::make_unique<TestDatabase>();
    QVERIFY(db_->isValid());
}

// Releases the database before the next test builds its own, so that two never exist side by side.
void TestOptionHistory::cleanup()
{
    db_.reset();
}

// Lists the first day of a period for a given latest day. Month steps keep the day number and fall
// back to the last day of a shorter month: 31 March less one month gives 29 February 2024, and
// less six months 30 September 2023.
void TestOptionHistory::duration_first_dates_data()
{
    QTest::addColumn<QDate>("latest");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QDate>("first");
    const QDate march31(2024, 3, 31);
    QTest::newRow("31 Mar, one month") << march31 << "one_month_ago" << QDate(2024, 2, 29);
    QTest::newRow("31 Mar, three months") << march31 << "three_month_ago" << QDate(2023, 12, 31);
    QTest::newRow("31 Mar, six months") << march31 << "six_month_ago" << QDate(2023, 9, 30);
    QTest::newRow("31 Mar, one year") << march31 << "one_year_ago" << QDate(2023, 3, 31);
    QTest::newRow("31 Mar, three years") << march31 << "three_year_ago" << QDate(2021, 3, 31);
    QTest::newRow("31 Mar, five years") << march31 << "five_year_ago" << QDate(2019, 3, 31);
    QTest::newRow("31 Mar, this year") << march31 << "this_year" << QDate(2024, 1, 1);
    // Keys are case-sensitive. An unknown key is treated like "this_year", so the result is 1
    // January 2024 and not 31 March 2023.
    QTest::newRow("31 Mar, unknown key") << march31 << "ONE_YEAR_AGO" << QDate(2024, 1, 1);
    const QDate feb29(2024, 2, 29);
    // The end of a month has no special meaning: 29 February less one month is 29 January, not 31
    // January.
    QTest::newRow("29 Feb, one month") << feb29 << "one_month_ago" << QDate(2024, 1, 29);
    QTest::newRow("29 Feb, three months") << feb29 << "three_month_ago" << QDate(2023, 11, 29);
    QTest::newRow("29 Feb, six months") << feb29 << "six_month_ago" << QDate(2023, 8, 29);
    // The year before has no 29 February, so the result is the 28th. The three-year and five-year
    // rows land in such years as well.
    QTest::newRow("29 Feb, one year") << feb29 << "one_year_ago" << QDate(2023, 2, 28);
    QTest::newRow("29 Feb, three years") << feb29 << "three_year_ago" << QDate(2021, 2, 28);
    QTest::newRow("29 Feb, five years") << feb29 << "five_year_ago" << QDate(2019, 2, 28);
    QTest::newRow("29 Feb, this year") << feb29 << "this_year" << QDate(2024, 1, 1);
    // The year is that of the latest stored day, not of the day on which the test runs.
    QTest::newRow("29 Dec 2023, this year") << QDate(2023, 12, 29) << "this_year" << QDate(2023, 1, 1);
}

// The expected date is wrapped in an optional, so a missing result fails the comparison instead of
// being dereferenced. The key "all" has no first day whatever the latest day is, and is checked
// again for each row.
void TestOptionHistory::duration_first_dates()
{
    QFETCH(QDate, latest);
    QFETCH(QString, duration);
    QFETCH(QDate, first);
    QCOMPARE(OptionConfig::duration_first_date(latest, duration), std::optional<QDate>(first));
    QVERIFY(!OptionConfig::duration_first_date(latest, QStringLiteral("all")));
}

// Covers what the writers do with days already stored, surplus values and empty values, and then
// the reads of the last stored date.
void TestOptionHistory::store_skips_stored_days()
{
    QVERIFY(OptionConfig::batch_insert_open_fund_history_net_value({
        {"000001", "2024-03-01", 1.01, 0.5},
        {"000001", "2024-03-04", 1.02, 0.99},
    }));
    // stored days keep their values; extra values of a row are ignored
    QVERIFY(OptionConfig::batch_insert_open_fund_history_net_value({
        {"000001", "2024-03-01", 9.99, 9.9, "extra"},
        {"000001", "2024-03-05", "1.03", ""},
    }));
    // Two days from the first batch and one new day from the second. The second batch returns true
    // although one of its rows is skipped.
    QCOMPARE(db_->scalar("SELECT COUNT(*) FROM open_fund_history_net_value").toInt(), 3);
    QCOMPARE(
        db_->scalar("SELECT net_value FROM open_fund_history_net_value WHERE net_value_date = '2024-03-01'"),
        QVariant(1.01));
    // In SQL, joining text with NULL gives NULL, so ifnull is needed to make the missing growth
    // visible. The empty text given for 2024-03-05 was stored as NULL.
    QCOMPARE(db_->scalar("SELECT net_value || '|' || ifnull(daily_growth_rate, 'NULL') "
                         "FROM open_fund_history_net_value WHERE net_value_date = '2024-03-05'"),
             QVariant("1.03|NULL"));
    // money-market values are text: the number zero becomes the empty text, "0.0000" stays
    QVERIFY(OptionConfig::batch_insert_money_fund_history_earnings({
        {"000009", "2024-03-01", 0, "0.0000", QVariant(), "开放赎回"},
    }));
    // Without ifnull, a NULL in any of the three columns would make the whole result NULL. Getting
    // "|0.0000|" thus proves that both the number 0 and the null purchase status were stored as
    // empty text.
    QCOMPARE(
        db_->scalar("SELECT earnings_per_ten_thousand_units || '|' || seven_day_annualized_yield || '|' || "
                    "purchase_status FROM money_fund_history_earnings"),
        QVariant("|0.0000|"));
    QCOMPARE(OptionConfig::query_open_fund_history_net_value_last_date("000001"),
             std::optional<QString>("2024-03-05"));
    // A fund without history gives no date at all, which callers can tell from a stored one.
    QVERIFY(!OptionConfig::query_open_fund_history_net_value_last_date("000002"));
    QCOMPARE(OptionConfig::query_money_fund_history_earnings_last_date("000009"),
             std::optional<QString>("2024-03-01"));
}

// Three kinds of missing growth (null, null text and empty text) must become NULL, while a real
// 0.0 stays a number. Text that is no number makes the writer fail.
void TestOptionHistory::daily_growth_kept_as_given_data()
{
    QTest::addColumn<QVariant>("growth");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QVariant>("expected"); // null: NULL
    QTest::newRow("null") << QVariant() << true << QVariant();
    QTest::newRow("null text") << QVariant(QString()) << true << QVariant();
    QTest::newRow("empty text") << QVariant(QStringLiteral("")) << true << QVariant();
    QTest::newRow("zero") << QVariant(0.0) << true << QVariant(0.0);
    QTest::newRow("number") << QVariant(1.25) << true << QVariant(1.25);
    QTest::newRow("numeric text") << QVariant(QStringLiteral("-0.3")) << true << QVariant(-0.3);
    QTest::newRow("other text") << QVariant(QStringLiteral("abc")) << false << QVariant();
}

// Sends the same growth value through three writers, since each has to follow the same rule for
// its own table.
void TestOptionHistory::daily_growth_kept_as_given()
{
    // A first day or a day after a suspension has no daily growth: stored as NULL, never as 0.
    QFETCH(QVariant, growth);
    QFETCH(bool, stored);
    QFETCH(QVariant, expected);
    // Pairs each table with its writer and a complete row. The growth sits at index 3 in the
    // open-end rows and at index 4 in the exchange row, which has both net values before it.
    const struct
    {
        const char *table;
        bool (*write)(const OptionConfig::DataList &);
        QVariantList row;
    } writers[] = {
        {"open_fund_history_net_value",
         &OptionConfig::batch_insert_open_fund_history_net_value,
         {"000001", "2024-03-01", 1.01, growth}},
        {"open_fund_history_cumulative_net_value",
         &OptionConfig::batch_insert_open_fund_history_cumulative_net_value,
         {"000001", "2024-03-01", 2.01, growth}},
        {"exchange_fund_history_net_value",
         &OptionConfig::batch_insert_exchange_fund_history_net_value,
         {"510300", "2024-03-01", 1.1, 2.1, growth, "场内交易", "场内交易"}},
    };
    for (const auto &writer : writers) {
        QCOMPARE(writer.write({writer.row}), stored);
        const QString table = QString::fromLatin1(writer.table);
        // A refused row must leave the table empty; an accepted one adds exactly one row.
        QCOMPARE(db_->scalar("SELECT COUNT(*) FROM " + table).toInt(), stored ? 1 : 0);
        if (!stored)
            continue;
        const QVariant value = db_->scalar("SELECT daily_growth_rate FROM " + table);
        QVERIFY2(value.isNull() == expected.isNull(), qPrintable(table));
        if (!expected.isNull())
            QCOMPARE(value.toDouble(), expected.toDouble());
    }
}

// Whole-series reads sort by date regardless of the order of insertion. For open-end funds the
// unit and cumulative tables are joined, so 2024-03-04, which only the unit series holds, drops
// out of both reads.
void TestOptionHistory::whole_series_oldest_first()
{
    // stored newest first, and the cumulative series lacks one day
    QVERIFY(OptionConfig::batch_insert_open_fund_history_net_value({
        {"000001", "2024-03-05", 1.03, 0.3},
        {"000001", "2024-03-04", 1.02, 0.2},
        {"000001", "2024-03-01", 1.01, 0.1},
    }));
    QVERIFY(OptionConfig::batch_insert_open_fund_history_cumulative_net_value({
        {"000001", "2024-03-05", 2.03, 0},
        {"000001", "2024-03-01", 2.01, 0},
    }));
    const auto unit = OptionConfig::query_open_fund_history_net_value("000001");
    QCOMPARE(dates_of(unit), QStringList({"2024-03-01", "2024-03-05"}));
    QCOMPARE(unit.last().net_value.toDouble(), 1.03);
    QCOMPARE(unit.last().cumulative_net_value.toDouble(), 2.03);
    const auto cumulative = OptionConfig::query_open_fund_history_cumulative_net_value("000001");
    QCOMPARE(dates_of(cumulative), dates_of(unit));
    // The two tables hold different growth for this day, 0.1 and 0. The check asks that both reads
    // report the same one.
    QCOMPARE(cumulative.first().daily_growth_rate, unit.first().daily_growth_rate);

    // The growth is given as text: "1.5" is read back as a number and the empty text as null.
    QVERIFY(OptionConfig::batch_insert_exchange_fund_history_net_value({
        {"510300", "2024-03-05", 1.3, 2.3, "1.5", "场内交易", "场内交易"},
        {"510300", "2024-03-01", 1.1, 2.1, "", "场内交易", QVariant()},
    }));
    const auto exchange = OptionConfig::query_exchange_fund_history_net_value("510300");
    QCOMPARE(exchange.size(), 2);
    QCOMPARE(exchange.first().net_value_date.toString(), QStringLiteral("2024-03-01"));
    QCOMPARE(exchange.first().net_value.toDouble(), 1.1); // from unit_net_value
    QVERIFY(exchange.first().daily_growth_rate.isNull());
    QCOMPARE(exchange.last().daily_growth_rate.toDouble(), 1.5);
    // toString() gives an empty text for a null as well, so this accepts either form of a missing
    // status.
    QCOMPARE(exchange.first().redeem_status.toString(), QString());

    QVERIFY(OptionConfig::batch_insert_money_fund_history_earnings({
        {"000009", "2024-03-05", "0.45", "1.80", "", ""},
        {"000009", "2024-03-01", "0.44", "1.79", "", ""},
    }));
    const auto money = OptionConfig::query_money_fund_history_earnings_value("000009");
    QCOMPARE(money.first().value_date.toString(), QStringLiteral("2024-03-01"));
    QCOMPARE(money.last().earnings_per_ten_thousand_units.toString(), QStringLiteral("0.45"));
    QVERIFY(OptionConfig::query_money_fund_history_earnings_value("000001").isEmpty());
}

// A period ends at the latest day of the unit series and starts at the day given by
// duration_first_date(). The rows are chosen to lie just inside and just outside these limits, and
// the oldest is inserted last to test the sorting.
void TestOptionHistory::open_end_series_by_duration()
{
    QVERIFY(OptionConfig::batch_insert_open_fund_history_net_value({
        {"000001", "2024-02-28", 0.99, 0.1},
        {"000001", "2024-02-29", 1.00, 0.1},
        {"000001", "2024-03-15", 1.01, 0.1},
        {"000001", "2024-03-31", 1.02, 0.1},
        {"000001", "2023-12-29", 0.98, 0.1},
    }));
    QVERIFY(OptionConfig::batch_insert_open_fund_history_cumulative_net_value({
        {"000001", "2024-02-29", 2.00, 0.2},
        {"000001", "2024-03-31", 2.02, 0.2},
        {"000001", "2024-04-02", 2.03, 0.2}, // after the latest unit day
    }));

    // both ends inclusive; ascending dates; unit rows carry 0 as cumulative value
    const auto month =
        OptionConfig::query_open_fund_history_unit_net_value_by_duration("000001", "one_month_ago");
    // The latest day is 31 March, so the period starts on 29 February: that day is included and 28
    // February is not.
    QCOMPARE(dates_of(month), QStringList({"2024-02-29", "2024-03-15", "2024-03-31"}));
    QCOMPARE(month.first().cumulative_net_value.toDouble(), 0.0);
    QCOMPARE(
        dates_of(OptionConfig::query_open_fund_history_unit_net_value_by_duration("000001", "this_year")),
        QStringList({"2024-02-28", "2024-02-29", "2024-03-15", "2024-03-31"}));
    // Without a duration the whole series is returned, including 2023-12-29, which "this_year"
    // leaves out.
    QCOMPARE(OptionConfig::query_open_fund_history_unit_net_value_by_duration("000001").size(), 5);

    // the cumulative read is anchored on the unit series
    const auto cumulative =
        OptionConfig::query_open_fund_history_cumulative_net_value_by_duration("000001", "one_month_ago");
    // Measured from its own latest day, 2 April, the period would start on 2 March, losing 29
    // February and gaining 2 April. The result shows that 31 March, the latest unit day, sets both
    // ends.
    QCOMPARE(dates_of(cumulative), QStringList({"2024-02-29", "2024-03-31"}));
    QCOMPARE(cumulative.first().net_value.toDouble(), 0.0);
    QCOMPARE(cumulative.first().cumulative_net_value.toDouble(), 2.00);
    // With "all" there is no upper limit either, so 2 April is counted.
    QCOMPARE(OptionConfig::query_open_fund_history_cumulative_net_value_by_duration("000001", "all").size(),
             3);

    // the joined reads list the days both series hold
    const auto joined =
        OptionConfig::query_open_fund_history_net_value_by_duration("000001", "six_month_ago");
    // The period starts on 30 September 2023 and covers all five unit days, but only two of them
    // have a cumulative value. 2 April is missing because it has no unit value.
    QCOMPARE(dates_of(joined), QStringList({"2024-02-29", "2024-03-31"}));
    QCOMPARE(joined.last().net_value.toDouble(), 1.02);
    QCOMPARE(joined.last().cumulative_net_value.toDouble(), 2.02);
    const auto all = OptionConfig::query_open_fund_history_all_net_value_by_duration("000001", "all");
    QCOMPARE(dates_of(all), QStringList({"2024-02-29", "2024-03-31"}));
    QCOMPARE(all.first().id, QVariant(0));

    // no unit series: nothing, even with a cumulative series stored
    QVERIFY(OptionConfig::batch_insert_open_fund_history_cumulative_net_value(
        {{"000002", "2024-03-01", 2.0, 0}}));
    // Even "all", which sets no limits, first needs a latest unit day to be found.
    QVERIFY(
        OptionConfig::query_open_fund_history_cumulative_net_value_by_duration("000002", "all").isEmpty());
    QVERIFY(OptionConfig::query_open_fund_history_unit_net_value_by_duration("000001'", "all").isEmpty());
}

// These two reads return the newest day first, the reverse of the open-end reads by duration. Code
// that draws or scans a series must not assume one order for all of them.
void TestOptionHistory::exchange_and_money_series_by_duration()
{
    QVERIFY(OptionConfig::batch_insert_exchange_fund_history_net_value({
        {"510300", "2024-01-15", 1.0, 2.0, 0.1, "", ""},
        {"510300", "2024-03-29", 1.2, 2.2, 0.1, "", ""},
        {"510300", "2024-03-01", 1.1, 2.1, 0.1, "", ""},
    }));
    QStringList dates;
    for (const auto &row :
         OptionConfig::query_exchange_fund_history_all_net_value_by_duration("510300", "one_month_ago"))
        dates << row.net_value_date.toString();
    // The latest day is 29 March, so the period starts on 29 February and 15 January falls
    // outside.
    QCOMPARE(dates, QStringList({"2024-03-29", "2024-03-01"}));
    QCOMPARE(OptionConfig::query_exchange_fund_history_all_net_value_by_duration("510300", "all").size(), 3);

    QVERIFY(OptionConfig::batch_insert_money_fund_history_earnings({
        {"000009", "2023-12-31", "0.40", "1.70", "", ""},
        {"000009", "2024-01-02", "0.41", "1.71", "", ""},
        {"000009", "2024-01-03", "0.42", "1.72", "", ""},
    }));
    // The list is reused and must be emptied first, or the exchange dates would still be in it.
    dates.clear();
    for (const auto &row : OptionConfig::query_money_fund_history_earnings_by_duration("000009", "this_year"))
        dates << row.value_date.toString();
    // The latest day is in 2024, so the period starts on 1 January and 2023-12-31 is excluded.
    QCOMPARE(dates, QStringList({"2024-01-03", "2024-01-02"}));
}

// Every period is counted from the latest date, so if that cannot be read as a date the result is
// empty, even for "all". The insert itself still reports success.
void TestOptionHistory::unreadable_latest_date_gives_empty_series()
{
    QVERIFY(OptionConfig::batch_insert_open_fund_history_net_value({{"000001", "not a date", 1.0, 0.1}}));
    QVERIFY(
        OptionConfig::query_open_fund_history_unit_net_value_by_duration("000001", "one_year_ago").isEmpty());
    QVERIFY(OptionConfig::query_open_fund_history_unit_net_value_by_duration("000001", "all").isEmpty());
    QVERIFY(OptionConfig::batch_insert_money_fund_history_earnings({{"000009", "", "0.4", "1.7", "", ""}}));
    QVERIFY(OptionConfig::query_money_fund_history_earnings_by_duration("000009", "all").isEmpty());
}

QTEST_GUILESS_MAIN(TestOptionHistory)
#include "tst_option_history.moc"
