// Fund detail bundles and the fund overview cache.

#include "test_database.h"

#include <QTest>

namespace {

// Builds an overview whose fields can be told apart: every index from 1 to 20 first gets its own
// text, such as "o5" at index 5, so that a swapped column shows up when whole records are
// compared. The named indexes are then overwritten. from_values has to accept the 21 values,
// because its result is dereferenced at once.
FundOverView overview(const QString &code, const QString &abbr = QStringLiteral("概况名"))
{
    QVariantList values(21);
    values[0] = 0;
    for (int i = 1; i < 21; ++i)
        values[i] = QStringLiteral("o%1").arg(i);
    values[1] = code;
    values[2] = abbr;
    // This type differs on purpose from every archive type used in init(), so a bundle shows which
    // table its fund_type was taken from.
    values[4] = QStringLiteral("概况类型");
    values[6] = QStringLiteral("2010-01-01 / 10亿");
    values[11] = QStringLiteral("概况经理");
    return *FundOverView::from_values(values);
}

// The abbreviation differs from the archive name, which lets open_end_bundles() see that the
// bundled rating shows the archive's name. The value "5" occurs once, so reading it back
// identifies a single column.
QVariantList rating_row(const QString &code)
{
    return {code, "rating abbr", "经理", "公司", "2", "3", "4", "2", "5", "0.15%", "混合型", "", ""};
}

// 1.5 is read back as last_day_net_value, 7.1 as daily_growth_rate and "0.15%" as service_fee. The
// numbers are all different, so a shifted column cannot pass unnoticed.
QVariantList net_value_row(const QString &code)
{
    return {code, "nv abbr", 1.5,    2.5,     1.4,          2.4,         0.1,
            7.1,  "开放",    "开放", "0.15%", "2024-03-29", "2024-03-28"};
}

// The third value, "ETF", is not the archive's type for these funds, and "0.1" and "10.0" keep the
// growth value apart from the growth rate.
QVariantList etf_row(const QString &code)
{
    return {code,  "etf abbr", "ETF",  "1.1",  "2.1",        "1.0",       "2.0",
            "0.1", "10.0",     "1.11", "0.5%", "2024-03-29", "2024-03-28"};
}

// The date 2015-05-05 and the manager differ from those in overview(), because both tables have
// columns of these names and the money-market bundle must not mix them up.
QVariantList earnings_row(const QString &code)
{
    return {code,   "mm abbr",    0.45,       "1.80",  "1.0", 0.44,         "1.79",      "1.0",
            "0.01", "2015-05-05", "收益经理", "0.00%", "是",  "2024-03-29", "2024-03-28"};
}

} // namespace

// Checks which tables a detail bundle needs before it is filled, which table wins when two hold
// the same field, and how a single overview is stored and replaced. Every test starts from the
// rows written by init(), so changing a fund there can change the meaning of several tests.
class TestOptionDetail : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void open_end_bundles();
    void archive_and_overview_bundle();
    void open_fund_rank_bundle();
    void exchange_traded_bundles();
    void money_market_bundle();
    void overview_cache();

private:
    std::unique_ptr<TestDatabase> db_;
};

// Runs before each test function and fills a new database. The funds differ in which tables lack
// them, and the tests rely on those gaps as much as on the rows.
void TestOptionDetail::init()
{
    db_ = std::make_unique<TestDatabase>();
    QVERIFY(db_->isValid());
    // 000001 has everything, 000002 no rating, 000003 no overview, 000004 only archive and overview
    QVERIFY(OptionConfig::batch_insert_fund_archive({
        {"000001", "JJY", "基金一", "混合型", "jijinyi"},
        {"000002", "JJE", "基金二", "股票型", "jijiner"},
        {"000003", "JJS", "基金三", "债券型", "jijinsan"},
        {"000004", "JJSI", "基金四", "债券型", "jijinsi"},
        {"510300", "HS", "沪深300ETF", "指数型", "hs"},
        {"510500", "ZZ", "中证500ETF", "指数型", "zz"},
        {"000009", "HB", "货币九", "货币型", "hb"},
    }));
    QVERIFY(OptionConfig::batch_insert_fund_net_value(
        {net_value_row("000001"), net_value_row("000002"), net_value_row("000003")}));
    // 510500 is left out here just as 000002 is: these two are the funds with net values but no
    // rating, one exchange-traded and one open-end.
    QVERIFY(OptionConfig::batch_insert_fund_rating_all(
        {rating_row("000001"), rating_row("000003"), rating_row("510300"), rating_row("000009")}));
    QVERIFY(
        OptionConfig::batch_insert_exchange_traded_fund_net_value({etf_row("510300"), etf_row("510500")}));
    QVERIFY(OptionConfig::batch_insert_money_fund_real_time_earnings({earnings_row("000009")}));
    // 000003 must stay out of this list, since it stands for the fund whose overview is missing
    // while its archive, net value and rating are present.
    for (const QString code : {"000001", "000002", "000004", "510300", "510500", "000009"})
        QVERIFY(OptionConfig::insert_fund_overview(overview(code)));
}

// Destroys the database before the next init(). Without this, the assignment there would construct
// the new TestDatabase while the old one was still alive.
void TestOptionDetail::cleanup()
{
    db_.reset();
}

// Compares the read that demands a rating with the one that does not, using 000001 (complete),
// 000002 (no rating) and 000003 (no overview). A missing required part empties the whole bundle;
// it is never returned half filled.
void TestOptionDetail::open_end_bundles()
{
    using B = FundDetailBundle;
    const auto rated = OptionConfig::query_open_fund_overview_detail("000001");
    // The comparison covers the order of the keys as well as their presence.
    QCOMPARE(rated.keys(),
             QStringList({B::ARCHIVE_INFO, B::NET_VALUE_INFO, B::OVERVIEW_INFO, B::RATING_INFO}));
    const auto value = rated.get<FundNetValue>(B::NET_VALUE_INFO);
    const auto rating = rated.get<FundRatingSummary>(B::RATING_INFO);
    const auto over = rated.get<FundOverView>(B::OVERVIEW_INFO);
    // The three results are tested before they are dereferenced below; QVERIFY leaves the function
    // when it fails.
    QVERIFY(value && rating && over);
    QCOMPARE(value->last_day_net_value.toDouble(), 1.5);
    QCOMPARE(value->daily_growth_rate.toDouble(), 7.1);
    // The net value record carries the ratings too, and they must agree with the separate rating
    // record of the same bundle.
    QCOMPARE(value->fund_rating_cx, rating->chenxing_securities);
    QCOMPARE(value->fund_rating_zs, rating->zhaoshang_securities);
    QCOMPARE(rating->id, QVariant(0));
    QCOMPARE(rating->fund_abbr.toString(), QStringLiteral("基金一"));
    // code, short name and type always come from the archive
    QCOMPARE(over->fund_abbr.toString(), QStringLiteral("基金一"));
    QCOMPARE(over->fund_type.toString(), QStringLiteral("混合型"));
    QCOMPARE(over->fund_manager.toString(), QStringLiteral("概况经理"));
    // fund_pinyin is the second value of the archive row, "JJY", not the last one, "jijinyi".
    QCOMPARE(rated.get<OpenFundArchive>(B::ARCHIVE_INFO)->fund_pinyin.toString(), QStringLiteral("JJY"));
    QVERIFY(!rated.get<FundOverView>(B::NET_VALUE_INFO)); // wrong type under a key gives nothing

    // without a rating row: the rated bundle is empty, the other one carries "0" ratings
    QVERIFY(OptionConfig::query_open_fund_overview_detail("000002").isEmpty());
    const auto plain = OptionConfig::query_open_fund_overview_detail_without_rating("000002");
    QCOMPARE(plain.keys(), QStringList({B::ARCHIVE_INFO, B::NET_VALUE_INFO, B::OVERVIEW_INFO}));
    QCOMPARE(plain.get<FundNetValue>(B::NET_VALUE_INFO)->fund_rating_cx, QVariant("0"));
    // 000001 does have a rating row, with values from "2" to "5". Reading "0" here therefore shows
    // that this query leaves the stored ratings alone even when they exist.
    const auto plain_rated = OptionConfig::query_open_fund_overview_detail_without_rating("000001");
    QCOMPARE(plain_rated.get<FundNetValue>(B::NET_VALUE_INFO)->fund_rating_zs, QVariant("0"));
    QVERIFY(!plain_rated.contains(B::RATING_INFO));

    // a missing overview empties both; so does an unknown or quoted code
    QVERIFY(OptionConfig::query_open_fund_overview_detail("000003").isEmpty());
    QVERIFY(OptionConfig::query_open_fund_overview_detail_without_rating("000003").isEmpty());
    // The code has to be matched as one value. If its quotes ended the SQL literal, the condition
    // '1'='1' would hold for every row and the bundle would not be empty.
    QVERIFY(OptionConfig::query_open_fund_overview_detail_without_rating("000001' OR '1'='1").isEmpty());
}

// This bundle needs two tables only, so 000004 is enough although it has neither net value nor
// rating. Both halves are required: 000003 fails for want of an overview, 777777 for want of an
// archive row.
void TestOptionDetail::archive_and_overview_bundle()
{
    using B = FundDetailBundle;
    const auto bundle = OptionConfig::query_fund_archive_and_overview("000004");
    QCOMPARE(bundle.keys(), QStringList({B::ARCHIVE_INFO, B::OVERVIEW_INFO}));
    QCOMPARE(bundle.get<FundOverView>(B::OVERVIEW_INFO)->establishment_date.toString(),
             QStringLiteral("2010-01-01 / 10亿"));
    QVERIFY(OptionConfig::query_fund_archive_and_overview("000003").isEmpty());
    // An overview can be stored for a code the archive does not know; only the joined read then
    // finds nothing.
    QVERIFY(OptionConfig::insert_fund_overview(overview("777777")));
    QVERIFY(OptionConfig::query_fund_archive_and_overview("777777").isEmpty());
}

// The rank and net value tables share field names such as daily_growth_rate and service_fee. The
// texts "rank rate" and "rank fee" show that each record in the bundle keeps the value of its own
// table.
void TestOptionDetail::open_fund_rank_bundle()
{
    using B = FundDetailBundle;
    QVariantList rank(17, QStringLiteral("r"));
    rank[0] = QStringLiteral("000001");
    rank[5] = QStringLiteral("rank rate");
    rank[16] = QStringLiteral("rank fee");
    QVERIFY(OptionConfig::batch_insert_open_fund_rank({rank}));
    const auto bundle = OptionConfig::query_open_fund_detail("000001");
    // This bundle uses BASIC_INFO where the overview bundles use ARCHIVE_INFO, and it has no
    // OVERVIEW_INFO.
    QCOMPARE(bundle.keys(), QStringList({B::BASIC_INFO, B::NET_VALUE_INFO, B::RANK_INFO, B::RATING_INFO}));
    QVERIFY(!bundle.contains(B::ARCHIVE_INFO));
    QCOMPARE(bundle.get<OpenFundRank>(B::RANK_INFO)->daily_growth_rate.toString(),
             QStringLiteral("rank rate"));
    QCOMPARE(bundle.get<OpenFundRank>(B::RANK_INFO)->service_fee.toString(), QStringLiteral("rank fee"));
    QCOMPARE(bundle.get<FundNetValue>(B::NET_VALUE_INFO)->daily_growth_rate.toDouble(), 7.1);
    QCOMPARE(bundle.get<FundNetValue>(B::NET_VALUE_INFO)->service_fee.toString(), QStringLiteral("0.15%"));
    // 000002 has a net value but neither a rank nor a rating.
    QVERIFY(OptionConfig::query_open_fund_detail("000002").isEmpty());
}

// Repeats the rated and unrated cases for exchange-traded funds: 510300 has a rating, 510500 has
// none.
void TestOptionDetail::exchange_traded_bundles()
{
    using B = FundDetailBundle;
    const auto rated = OptionConfig::query_exchange_fund_overview_detail("510300");
    QCOMPARE(rated.keys(),
             QStringList({B::ARCHIVE_INFO, B::NET_VALUE_INFO, B::OVERVIEW_INFO, B::RATING_INFO}));
    const auto value = rated.get<ExchangeTradedFundNetValue>(B::NET_VALUE_INFO);
    QVERIFY(value);
    QCOMPARE(value->daily_growth_value.toString(), QStringLiteral("0.1"));
    QCOMPARE(value->daily_growth_rate.toString(), QStringLiteral("10.0"));
    QCOMPARE(value->last_day_before_cumulative_net_value.toString(), QStringLiteral("2.0"));
    // The type comes from the archive; the net value row itself says "ETF".
    QCOMPARE(value->fund_type.toString(), QStringLiteral("指数型"));
    QCOMPARE(value->fund_rating_cx.toString(), QStringLiteral("5"));

    QVERIFY(OptionConfig::query_exchange_fund_overview_detail("510500").isEmpty());
    const auto plain = OptionConfig::query_exchange_fund_overview_detail_without_rating("510500");
    QCOMPARE(plain.size(), 3);
    QCOMPARE(plain.get<ExchangeTradedFundNetValue>(B::NET_VALUE_INFO)->fund_rating_cx, QVariant("0"));
    // 000001 has an archive row and an overview, but its net value is in the open-end table, so
    // the exchange-traded read stays empty.
    QVERIFY(OptionConfig::query_exchange_fund_overview_detail_without_rating("000001").isEmpty());
}

// Here rank and rating are optional, while earnings and overview are required. The steps build on
// each other: the rank is added, then all ratings are deleted, and last the overview, so their
// order matters.
void TestOptionDetail::money_market_bundle()
{
    using B = FundDetailBundle;
    const QStringList keys = {B::ARCHIVE_INFO, B::NET_VALUE_INFO, B::RANK_INFO, B::OVERVIEW_INFO,
                              B::RATING_INFO};

    // The ranking table is empty: the header still gets archive, earnings and overview.
    const auto without_rank = OptionConfig::query_money_fund_overview_detail("000009");
    QCOMPARE(without_rank.keys(), keys);
    const auto empty_rank = without_rank.get<MoneyFundRank>(B::RANK_INFO);
    // The rank record exists even without a rank row: its own fields are null, and its name is
    // filled in from the archive.
    QVERIFY(empty_rank);
    QVERIFY(empty_rank->annualized_yield_14_days.isNull());
    QCOMPARE(empty_rank->fund_abbr.toString(), QStringLiteral("货币九"));
    const auto earnings = without_rank.get<MoneyFundRealTimeEarnings>(B::NET_VALUE_INFO);
    QCOMPARE(earnings->last_day_earnings_per_ten_thousand_units.toDouble(), 0.45);
    QCOMPARE(earnings->fund_rating_jajx.toString(), QStringLiteral("2"));
    // two columns of one name: each record takes its own table's
    QCOMPARE(earnings->establishment_date.toString(), QStringLiteral("2015-05-05"));
    QCOMPARE(earnings->fund_manager.toString(), QStringLiteral("收益经理"));
    const auto over = without_rank.get<FundOverView>(B::OVERVIEW_INFO);
    QCOMPARE(over->establishment_date.toString(), QStringLiteral("2010-01-01 / 10亿"));
    QCOMPARE(over->fund_manager.toString(), QStringLiteral("概况经理"));

    QVariantList rank(17, QStringLiteral("r"));
    rank[0] = QStringLiteral("000009");
    rank[5] = QStringLiteral("2.05");
    rank[16] = QStringLiteral("rank fee");
    QVERIFY(OptionConfig::batch_insert_money_fund_rank({rank}));
    const auto with_rank = OptionConfig::query_money_fund_overview_detail("000009");
    QCOMPARE(with_rank.get<MoneyFundRank>(B::RANK_INFO)->annualized_yield_14_days.toString(),
             QStringLiteral("2.05"));
    // The fee in the rank record is the earnings row's "0.00%", although the rank row was stored
    // with "rank fee".
    QCOMPARE(with_rank.get<MoneyFundRank>(B::RANK_INFO)->service_fee.toString(), QStringLiteral("0.00%"));
    QCOMPARE(with_rank.get<FundRatingSummary>(B::RATING_INFO)->id, QVariant(0));

    // without a rating row the ratings are empty, the rest stays
    QVERIFY(OptionConfig::delete_fund_rating_all());
    const auto unrated = OptionConfig::query_money_fund_overview_detail("000009");
    QCOMPARE(unrated.keys(), keys);
    // Missing ratings are null here, unlike the text "0" that the open-end and exchange-traded
    // reads without rating deliver.
    QVERIFY(unrated.get<MoneyFundRealTimeEarnings>(B::NET_VALUE_INFO)->fund_rating_cx.isNull());

    // an open-end fund, or a money fund without its overview, gets nothing
    QVERIFY(OptionConfig::query_money_fund_overview_detail("000001").isEmpty());
    // The ratings are already gone at this point, but the check above showed that this alone does
    // not empty the bundle; the missing overview does.
    QVERIFY(db_->exec("DELETE FROM fund_overview WHERE fund_code = '000009'"));
    QVERIFY(OptionConfig::query_money_fund_overview_detail("000009").isEmpty());
}

// Covers the overview table by itself: a lookup without a row, a full round trip, replacement, and
// a store that fails.
void TestOptionDetail::overview_cache()
{
    QVERIFY(!OptionConfig::query_open_fund_overview("000003"));
    const auto stored = OptionConfig::query_open_fund_overview("000001");
    QVERIFY(stored);
    // overview() passes id 0, so a positive id shows that the store assigns its own. It is copied
    // into the expected record so that the remaining fields can be compared as a whole.
    QVERIFY(stored->id.toLongLong() > 0);
    FundOverView expected = overview("000001");
    expected.id = stored->id;
    QCOMPARE(*stored, expected);

    // a second store replaces the first; a field without a value stays without one, an empty text stays empty
    FundOverView second = overview("000001", QStringLiteral("新名"));
    second.tracked_target = QVariant();
    second.fund_hosting = QStringLiteral("");
    QVERIFY(OptionConfig::insert_fund_overview(second));
    QCOMPARE(db_->scalar("SELECT COUNT(*) FROM fund_overview WHERE fund_code = '000001'").toInt(), 1);
    const auto replaced = OptionConfig::query_open_fund_overview("000001");
    QCOMPARE(replaced->fund_abbr.toString(), QStringLiteral("新名"));
    QVERIFY(replaced->tracked_target.isNull());
    // A null QString and an empty one compare equal, so the text comparison below could not tell
    // them apart; this check does.
    QVERIFY(!replaced->fund_hosting.isNull());
    QCOMPARE(replaced->fund_hosting.toString(), QString());

    // a failed store leaves the stored overview
    FundOverView broken = overview("000001", QStringLiteral("坏"));
    // The store refuses an overview without a fund code. Reading "新名" afterwards shows that the
    // earlier row was neither removed nor altered.
    broken.fund_code = QVariant();
    QVERIFY(!OptionConfig::insert_fund_overview(broken));
    QCOMPARE(OptionConfig::query_open_fund_overview("000001")->fund_abbr.toString(), QStringLiteral("新名"));
    QVERIFY(!OptionConfig::query_open_fund_overview("000001'"));
}

// Runs the tests on a QCoreApplication, without a GUI. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestOptionDetail)
#include "tst_option_detail.moc"
