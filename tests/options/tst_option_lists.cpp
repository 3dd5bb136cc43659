// Cached lists: fund archive, latest values, rankings, ratings, fund kind and followed funds.

#include "options/followed_set.h"

#include "test_database.h"

#include <QTest>

namespace {

// Gathers the fund codes in record order, so one comparison with a list checks both which funds
// came back and how they are sorted.
QStringList codes_of(const auto &records)
{
    QStringList codes;
    for (const auto &record : records)
        codes << record.fund_code.toString();
    return codes;
}

// Builds the 13 values of one rating row. The positions matter: zs goes to index 6 and cx to index
// 8, the "2" between them is read back as fund_rating_jajx, and the 0 at index 4 is the star count
// that ratings() expects to find as empty text.
QVariantList rating_row(const QString &code, const QVariant &cx = "5", const QVariant &zs = "4")
{
    return {code, "abbr", "经理", "公司", 0, "3", zs, "2", cx, "0.15%", "混合型", "2024-01-01", QVariant()};
}

} // namespace

// Qt Test calls init() before and cleanup() after every test function, and for fund_kind() around
// every data row as well. Each run therefore starts on its own TestDatabase, which is why the
// tests can reuse codes such as 000001 and must insert all the rows they rely on.
class TestOptionLists : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void archive_batch_updates_in_place();
    void open_net_values();
    void money_fund_earnings();
    void exchange_traded_net_values();
    void rankings();
    void ratings();
    void fund_kind_data();
    void fund_kind();
    void followed_funds();

private:
    // Owned for the length of one test. The OptionConfig and FollowedSet calls take no handle to
    // it, so it has to exist before the first of them; the tests use it directly only to look at
    // raw stored values with SQL.
    std::unique_ptr<TestDatabase> db_;
};

// A failed check here makes Qt Test skip the test function, so no test runs on a database that did
// not open.
void TestOptionLists::init()
{
    db_ = std::make_unique<TestDatabase>();
    QVERIFY(db_->isValid());
}

// Tears down here and not at the end of the tests, because a failed QVERIFY or QCOMPARE returns
// from the test function at once, while cleanup() still runs.
void TestOptionLists::cleanup()
{
    db_.reset();
}

// Checks that a second batch updates stored funds by code, adds new ones and leaves the funds it
// does not mention, while the one-row insert never overwrites.
void TestOptionLists::archive_batch_updates_in_place()
{
    QVERIFY(OptionConfig::batch_insert_fund_archive({
        {"000001", "HXCZ", "华夏成长", "混合型", "huaxia"},
        {"000002", "OLD", "旧名", "债券型", "old"},
    }));
    // Kept for the comparison after the second batch: the same id shows that the stored row was
    // updated and not deleted and inserted anew.
    const qlonglong first_id = OptionConfig::query_fund_archive_by_code("000001")->id.toLongLong();

    // 000001 changes, 000003 is new (missing type), 000004 twice: the later row wins; 000002 is not sent.
    QVERIFY(OptionConfig::batch_insert_fund_archive({
        {"000001", "HXCZ2", "华夏成长二", "股票型", "huaxia2"},
        {"000003", "XJ", "新基", QVariant(), "xinji"},
        {"000004", "A", "先", "混合型", "a"},
        {"000004", "B", "后", "混合型", "b"},
    }));
    const auto changed = OptionConfig::query_fund_archive_by_code("000001");
    QVERIFY(changed);
    QCOMPARE(changed->id.toLongLong(), first_id);
    QCOMPARE(changed->fund_abbr.toString(), QStringLiteral("华夏成长二"));
    QCOMPARE(changed->fund_type.toString(), QStringLiteral("股票型"));
    const auto fresh = OptionConfig::query_fund_archive_by_code("000003");
    QVERIFY(fresh->id.toLongLong() != first_id);
    // The text comparison alone would not be enough, since a null value also converts to an empty
    // string. The batch stores a missing type as empty text, whereas insert_fund_archive() keeps
    // it null, as followed_funds() relies on.
    QVERIFY(!fresh->fund_type.isNull());
    QCOMPARE(fresh->fund_type.toString(), QString());
    QCOMPARE(OptionConfig::query_fund_archive_by_code("000004")->fund_abbr.toString(), QStringLiteral("后"));
    QVERIFY(OptionConfig::query_fund_archive_by_code("000002"));
    // Funds 000001 to 000004: the two rows for 000004 make one record, and 000002 from the first
    // batch is still there.
    QCOMPARE(OptionConfig::query_fund_archive_list().size(), 4);

    // the one-row insert leaves a stored fund alone
    QVERIFY(OptionConfig::insert_fund_archive("000001", "X", "改", "X", "x"));
    QCOMPARE(OptionConfig::query_fund_archive_by_code("000001")->fund_abbr.toString(),
             QStringLiteral("华夏成长二"));
    QVERIFY(!OptionConfig::query_fund_archive_by_code("999999"));
}

// Follows open fund values from the typed storage of a batch to the sorted list, the type filter
// and the lookup by code. The list needs a matching rating row; the lookup does not.
void TestOptionLists::open_net_values()
{
    QVERIFY(OptionConfig::batch_insert_fund_archive({
        {"000001", "A", "甲", "混合型", "a"},
        {"000002", "B", "乙", "QDII-股票", "b"},
        {"000003", "C", "丙", "qdii债券", "c"},
        {"000004", "D", "丁", "股票型", "d"},
        {"000005", "E", "戊", "股票型", "e"},
        {"000006", "F", "己", "股票型", "f"},
    }));
    QVERIFY(OptionConfig::batch_insert_fund_rating_all({rating_row("000001"), rating_row("000002"),
                                                        rating_row("000003"), rating_row("000004"),
                                                        rating_row("000005")}));
    // Only the code and the growth rate at index 7 vary. The number 1.5 at index 10 becomes the
    // service fee text "1.5", and the missing last value becomes an empty yesterday_date.
    auto row = [](const QString &code, const QVariant &rate) {
        return QVariantList{code, "abbr",     1.5,        "1.6", 1.4,          1.5,       0.1,
                            rate, "开放申购", "开放赎回", 1.5,   "2024-03-29", QVariant()};
    };
    // The rates cover the sorting cases: a null, an empty text, a negative figure, and 9.8 beside
    // 10.2. Fund 000006 has a valid rate, so only its missing rating can keep it out of the list.
    QVERIFY(OptionConfig::batch_insert_fund_net_value({
        row("000001", 9.8),
        row("000002", QVariant()),
        row("000003", ""),
        row("000004", 10.2),
        row("000005", -0.3),
        row("000006", 1.0),
    }));

    // figures keep their type; text columns are converted
    QCOMPARE(
        db_->scalar("SELECT typeof(today_net_asset_value) FROM fund_net_value WHERE fund_code = '000001'"),
        QVariant("real"));
    QCOMPARE(db_->scalar(
                 "SELECT typeof(today_cumulative_net_value) FROM fund_net_value WHERE fund_code = '000001'"),
             QVariant("text"));
    // A null rate stays null and does not turn into 0 or empty text, which the sort order below
    // depends on.
    QCOMPARE(db_->scalar("SELECT typeof(daily_growth_rate) FROM fund_net_value WHERE fund_code = '000002'"),
             QVariant("null"));
    QCOMPARE(
        db_->scalar("SELECT service_fee || '|' || typeof(service_fee) FROM fund_net_value WHERE fund_code = "
                    "'000001'"),
        QVariant("1.5|text"));
    QCOMPARE(db_->scalar("SELECT yesterday_date FROM fund_net_value WHERE fund_code = '000001'"),
             QVariant(""));

    // null rate first, then largest first, the empty text last; 000006 has no rating row
    const auto list = OptionConfig::query_fund_net_value_list();
    // The rates in this order are null, 10.2, 9.8, -0.3 and the empty text. If the empty text
    // counted as 0, 000003 would come before 000005 with its -0.3.
    QCOMPARE(codes_of(list), QStringList({"000002", "000004", "000001", "000005", "000003"}));
    // List records carry the fund code as their id, not a row number.
    QCOMPARE(list.first().id, list.first().fund_code);
    QCOMPARE(list.first().fund_rating_cx.toString(), QStringLiteral("5"));
    QCOMPARE(list.first().fund_rating_zs.toString(), QStringLiteral("4"));
    QCOMPARE(list.at(1).fund_type.toString(), QStringLiteral("股票型"));

    // The filter ignores case: "QDII" finds both "QDII-股票" and "qdii债券", and the order of the full
    // list is kept.
    QCOMPARE(codes_of(OptionConfig::query_fund_net_value_by_type("QDII")), QStringList({"000002", "000003"}));
    // An empty type filters nothing, so the five rated funds all come back.
    QCOMPARE(OptionConfig::query_fund_net_value_by_type("").size(), 5);

    const auto lookup = OptionConfig::query_fund_net_value_by_code("000006");
    QCOMPARE(lookup.size(), 1);
    // Without a rating row the lookup still returns the fund and reports "0" for its ratings,
    // where the list would have dropped it.
    QCOMPARE(lookup.first().fund_rating_cx, QVariant("0"));
    QCOMPARE(lookup.first().fund_rating_zs, QVariant("0"));
    QCOMPARE(lookup.first().last_day_net_value.toDouble(), 1.5);
    QVERIFY(OptionConfig::query_fund_net_value_by_code("000007").isEmpty());

    // the one-row insert keeps the stored row; the delete empties the table
    QVERIFY(OptionConfig::insert_fund_net_value("000001", "x", 9, 9, 9, 9, 9, 9, "x", "x", "x", "x", "x"));
    QCOMPARE(
        db_->scalar("SELECT today_net_asset_value FROM fund_net_value WHERE fund_code = '000001'").toDouble(),
        1.5);
    QVERIFY(OptionConfig::delete_fund_net_value());
    QVERIFY(OptionConfig::query_fund_net_value_list().isEmpty());
}

// Money funds have two earnings columns that hold figures, at index 2 and 5 of the row; the other
// columns checked here hold text. The test covers how marks, zeros and missing values end up in
// each sort.
void TestOptionLists::money_fund_earnings()
{
    QVERIFY(OptionConfig::batch_insert_fund_archive({
        {"000001", "A", "甲货币A", "货币型", "a"},
        {"000002", "B", "乙货币", "货币型", "b"},
        {"000003", "C", "丙货币", "货币型", "c"},
    }));
    QVERIFY(OptionConfig::batch_insert_fund_rating_all({rating_row("000001"), rating_row("000002")}));
    // Builds 15 values. Index 7 is the text "---", index 8 the number 0 and index 9 a missing
    // value, which the joined query below reads back as "---||". In SQL a null in such a join
    // makes the whole result null, so that query also proves that none of the three is null.
    auto row = [](const QString &code, const QVariant &earnings, const QVariant &before,
                  const QVariant &yield) {
        return QVariantList{code, "abbr",     earnings, yield, "1.0000", before,       "1.7",       "---",
                            0,    QVariant(), "经理",   "",    "限大额", "2024-03-29", "2024-03-28"};
    };
    // Earnings are passed as a mark, as text and as a number. The 0 in the second row is a real
    // figure and must not be treated like "---".
    QVERIFY(OptionConfig::batch_insert_money_fund_real_time_earnings({
        row("000001", "---", 0.4512, "1.80"),
        row("000002", "0.4512", 0, "2.10"),
        row("000003", 0.5, 0.5, ""),
    }));
    // "---" is the service's mark of no figure: stored as no value, not as 0.
    QCOMPARE(db_->scalar("SELECT typeof(last_day_earnings_per_ten_thousand_units) FROM "
                         "money_fund_real_time_earnings WHERE fund_code = '000001'"),
             QVariant("null"));
    // Zero earnings stay the figure 0.0, unlike the zero in the text column daily_increase, which
    // becomes empty text.
    QCOMPARE(db_->scalar(
                 "SELECT last_day_before_earnings_per_ten_thousand_units FROM money_fund_real_time_earnings "
                 "WHERE fund_code = '000002'"),
             QVariant(0.0));
    QCOMPARE(db_->scalar(
                 "SELECT last_day_earnings_per_ten_thousand_units FROM money_fund_real_time_earnings WHERE "
                 "fund_code = '000002'"),
             QVariant(0.4512));
    // "---" outside the earnings columns is text; zero and missing text values are the empty text
    QCOMPARE(db_->scalar("SELECT last_day_before_net_asset_value || '|' || daily_increase || '|' || "
                         "establishment_date FROM money_fund_real_time_earnings WHERE fund_code = '000001'"),
             QVariant("---||"));

    const auto list = OptionConfig::query_money_fund_real_time_earnings_list();
    // 000003 is stored but has no rating row, so it is left out. 000002 leads with the higher
    // yield, 2.10 against 1.80, and is the only one of the two with stored earnings at index 2.
    QCOMPARE(codes_of(list), QStringList({"000002", "000001"}));
    QCOMPARE(list.first().fund_rating_cx.toString(), QStringLiteral("5"));
    QCOMPARE(list.first().fund_rating_jajx.toString(), QStringLiteral("2"));
    QCOMPARE(list.first().fund_manager.toString(), QStringLiteral("经理"));
    QCOMPARE(list.first().buy_all.toString(), QStringLiteral("限大额"));
    // The name comes from the archive; the earnings row itself says "abbr".
    QCOMPARE(list.first().fund_abbr.toString(), QStringLiteral("乙货币"));
    QVERIFY(OptionConfig::delete_money_fund_real_time_earnings());
    QVERIFY(OptionConfig::query_money_fund_real_time_earnings_list().isEmpty());
}

// In this table even the net values are kept as text, so the test looks at the stored form, the
// sorting of number texts and the search by name.
void TestOptionLists::exchange_traded_net_values()
{
    QVERIFY(OptionConfig::batch_insert_fund_archive({
        {"510300", "A", "沪深300ETF", "指数型", "a"},
        {"510500", "B", "中证500etf联接", "指数型", "b"},
        {"160001", "C", "某LOF", "混合型", "c"},
    }));
    QVERIFY(OptionConfig::batch_insert_fund_rating_all(
        {rating_row("510300"), rating_row("510500"), rating_row("160001")}));
    // The third value, "ETF-场内", is the same for every fund. The type shown and the name search
    // must therefore take their text from the archive, or the checks below would fail.
    auto row = [](const QString &code, const QVariant &rate) {
        return QVariantList{code, "abbr", "ETF-场内", 1.234,  1.3,          0,         1.2,
                            0.01, rate,   1.235,      "0.1%", "2024-03-29", QVariant()};
    };
    // The rates are texts on purpose: compared as text "9.8" would come before "10.2", compared as
    // numbers it comes after.
    QVERIFY(OptionConfig::batch_insert_exchange_traded_fund_net_value(
        {row("510300", "9.8"), row("510500", "10.2"), row("160001", "")}));
    // 1.234 is stored as text, while the zero and the missing date both become empty text, which
    // leaves nothing between and after the last two separators.
    QCOMPARE(
        db_->scalar("SELECT last_day_net_value || '|' || typeof(last_day_net_value) || '|' || "
                    "last_day_before_net_value || '|' || yesterday_date FROM exchange_traded_fund_net_value "
                    "WHERE fund_code = '510300'"),
        QVariant("1.234|text||"));

    const auto all = OptionConfig::query_exchange_traded_fund_net_value_list();
    // Sorted by the numeric value of the rate, 10.2 before 9.8, with the empty rate last.
    QCOMPARE(codes_of(all), QStringList({"510500", "510300", "160001"}));
    QCOMPARE(all.first().fund_type.toString(), QStringLiteral("指数型"));
    QCOMPARE(all.first().daily_growth_rate.toString(), QStringLiteral("10.2"));
    QCOMPARE(all.first().daily_growth_value.toString(), QStringLiteral("0.01"));
    QCOMPARE(all.first().fund_rating_zs.toString(), QStringLiteral("4"));
    // A null search text means no filter, the same as leaving the argument out.
    QCOMPARE(codes_of(OptionConfig::query_exchange_traded_fund_net_value_list(QString())), codes_of(all));
    // The search looks in the archive name without regard to case: "沪深300ETF" and "中证500etf联接"
    // match, "某LOF" does not. A search in the row's own type text would have let 160001 in.
    QCOMPARE(codes_of(OptionConfig::query_exchange_traded_fund_net_value_list("ETF")),
             QStringList({"510500", "510300"}));
    // No name holds a quote character, so the search text matches nothing.
    QVERIFY(OptionConfig::query_exchange_traded_fund_net_value_list("'").isEmpty());
}

// Checks that each position of a rank row reaches its own column, that the later of two rows for
// one fund wins, and that the three rank tables are independent of each other.
void TestOptionLists::rankings()
{
    QVERIFY(OptionConfig::batch_insert_fund_archive({
        {"000001", "A", "档案名", "混合型", "a"},
        {"000002", "B", "乙", "QDII", "b"},
    }));
    OptionConfig::DataList rows;
    QVariantList distinct;
    // Gives each position its own text, index 0 being "v1" and index 16 "v17", so a shifted or
    // swapped column shows up as a wrong value. Three positions are replaced just below.
    for (int i = 1; i <= 17; ++i)
        distinct << QStringLiteral("v%1").arg(i);
    distinct[0] = QStringLiteral("000001");
    distinct[1] = QStringLiteral("排行名");
    distinct[10] = QStringLiteral("5.5");
    // An earlier row for the same fund that differs only at index 11. Since past_2_year must later
    // read "v12", the last row of the batch has to win over "earlier".
    QVariantList first = distinct;
    first[11] = QStringLiteral("earlier");
    QVariantList other(17, QStringLiteral("1"));
    other[0] = QStringLiteral("000002");
    // A rank for a code that is not in the archive: it is accepted by the batch but does not
    // appear in the list.
    QVariantList orphan(17, QStringLiteral("1"));
    orphan[0] = QStringLiteral("000099");
    QVERIFY(OptionConfig::batch_insert_open_fund_rank({first, other, orphan, distinct}));
    // 000001 is already ranked, so this insert must succeed without effect; otherwise the checks
    // below would read "x".
    QVERIFY(OptionConfig::insert_open_fund_rank("000001", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x",
                                                "x", "x", "x", "x", "x", "x"));

    const auto list = OptionConfig::query_open_fund_rank_list();
    QCOMPARE(codes_of(list), QStringList({"000001", "000002"}));
    const OpenFundRank &rank = list.first();
    QCOMPARE(rank.id, rank.fund_code);
    // The archive name is shown in preference to "排行名" from the rank row.
    QCOMPARE(rank.fund_abbr.toString(), QStringLiteral("档案名"));
    QCOMPARE(rank.fund_type.toString(), QStringLiteral("混合型"));
    QCOMPARE(rank.rank_date.toString(), QStringLiteral("v3"));
    QCOMPARE(rank.daily_growth_rate.toString(), QStringLiteral("v6"));
    QCOMPARE(rank.past_2_year.toString(), QStringLiteral("v12"));
    QCOMPARE(rank.past_3_year.toString(), QStringLiteral("v13"));
    QCOMPARE(rank.custom.toString(), QStringLiteral("v16"));
    QCOMPARE(rank.service_fee.toString(), QStringLiteral("v17"));
    // The type filter ignores case here too: "qdii" finds the type "QDII".
    QCOMPARE(codes_of(OptionConfig::query_open_fund_rank_list("qdii")), QStringList({"000002"}));

    // Money ranks also have 17 values, with past_5_year at index 13, whereas exchange ranks have
    // 15 and end with establishment_date at index 14. The marked values prove both positions.
    QVariantList money(17, QStringLiteral("m"));
    money[0] = QStringLiteral("000002");
    money[13] = QStringLiteral("five years");
    QVERIFY(OptionConfig::batch_insert_money_fund_rank({money}));
    QVariantList exchange(15, QStringLiteral("e"));
    exchange[0] = QStringLiteral("000001");
    exchange[14] = QStringLiteral("2010-01-01");
    QVERIFY(OptionConfig::batch_insert_exchange_fund_rank({exchange}));
    QCOMPARE(OptionConfig::query_money_fund_rank_list().first().past_5_year.toString(),
             QStringLiteral("five years"));
    QCOMPARE(OptionConfig::query_exchange_fund_rank_list().first().establishment_date.toString(),
             QStringLiteral("2010-01-01"));

    QVERIFY(OptionConfig::delete_open_fund_rank());
    QVERIFY(OptionConfig::query_open_fund_rank_list().isEmpty());
    // Emptying the open fund ranks must leave the other two rank tables as they were.
    QCOMPARE(OptionConfig::query_money_fund_rank_list().size(), 1);
    QCOMPARE(OptionConfig::query_exchange_fund_rank_list().size(), 1);
}

// Ratings are read by code alone, without an archive row. Of two rows for one fund in a batch the
// later one is kept, so the value is "5" and only one record exists.
void TestOptionLists::ratings()
{
    QVERIFY(
        OptionConfig::batch_insert_fund_rating_all({rating_row("000001", "3"), rating_row("000001", "5")}));
    const auto ratings = OptionConfig::query_fund_rating_by_fund_code("000001");
    QCOMPARE(ratings.size(), 1);
    QCOMPARE(ratings.first().chenxing_securities.toString(), QStringLiteral("5"));
    QCOMPARE(ratings.first().five_star_rating.toString(), QString()); // the count 0 is stored as empty text
    QVERIFY(OptionConfig::query_fund_rating_by_fund_code("000002").isEmpty());
    QVERIFY(OptionConfig::delete_fund_rating_all());
    QVERIFY(OptionConfig::query_fund_rating_by_fund_code("000001").isEmpty());
}

// Each row names the value tables that hold the fund, its archive type, and two expected answers.
// The category and the classification are decided separately and may disagree, which the mixed
// rows show.
void TestOptionLists::fund_kind_data()
{
    QTest::addColumn<bool>("in_open");
    QTest::addColumn<bool>("in_exchange");
    QTest::addColumn<bool>("in_money");
    QTest::addColumn<QString>("archive_type");
    QTest::addColumn<QString>("category");
    QTest::addColumn<FundPrimaryClassification>("classification");
    using F = FundPrimaryClassification;
    QTest::newRow("open") << true << false << false << "混合型"
                          << "open_fund" << F::OpenEndFund;
    QTest::newRow("exchange") << false << true << false << "指数型"
                              << "exchange_fund" << F::ExchangeTradedFund;
    QTest::newRow("money") << false << false << true << "货币型"
                           << "money_fund" << F::MoneyMarketFund;
    // The open fund table decides the category, but the money table wins for the classification.
    // The type "混合型" shows that the table, not the type text, makes it a money fund.
    QTest::newRow("open and money") << true << false << true << "混合型"
                                    << "open_fund" << F::MoneyMarketFund;
    // Same split as above: the category follows the open fund table and the classification the
    // exchange table.
    QTest::newRow("open and exchange") << true << true << false << "指数型"
                                       << "open_fund" << F::ExchangeTradedFund;
    // With no value row at all, the type text "货币型A" is enough for the classification, while the
    // category stays unknown.
    QTest::newRow("money type only") << false << false << false << "货币型A"
                                     << "unknow_fund" << F::MoneyMarketFund;
    QTest::newRow("nowhere") << false << false << false << "混合型"
                             << "unknow_fund" << F::UnknownFund;
}

// Puts the fund into the tables chosen by the data row, then asks for both answers. The open and
// exchange rows simply repeat the code in all 13 positions, as only their presence counts.
void TestOptionLists::fund_kind()
{
    QFETCH(bool, in_open);
    QFETCH(bool, in_exchange);
    QFETCH(bool, in_money);
    QFETCH(QString, archive_type);
    QFETCH(QString, category);
    QFETCH(FundPrimaryClassification, classification);
    const QString code = QStringLiteral("000001");
    QVERIFY(OptionConfig::batch_insert_fund_archive({{code, "P", "某基金", archive_type, "p"}}));
    if (in_open)
        QVERIFY(OptionConfig::batch_insert_fund_net_value({QVariantList(13, code)}));
    if (in_exchange)
        QVERIFY(OptionConfig::batch_insert_exchange_traded_fund_net_value({QVariantList(13, code)}));
    if (in_money) {
        // The earnings columns at index 2 and 5 take figures, so they get 0.1 in place of the
        // code.
        QVariantList row(15, code);
        row[2] = row[5] = 0.1;
        QVERIFY(OptionConfig::batch_insert_money_fund_real_time_earnings({row}));
    }
    const auto type = OptionConfig::query_fund_primary_type(code);
    // Must hold before the result is read: a code without an archive row yields nothing, as the
    // last checks show.
    QVERIFY(type);
    QCOMPARE(type->value("fund_cate").toString(), category);
    QCOMPARE(type->value("fund_abbr").toString(), QStringLiteral("某基金"));
    QCOMPARE(OptionConfig::query_fund_primary_classification(code), classification);
    // a code outside the archive is unknown whatever the value tables hold
    QVERIFY(OptionConfig::batch_insert_fund_net_value({QVariantList(13, QStringLiteral("999999"))}));
    QVERIFY(!OptionConfig::query_fund_primary_type("999999"));
    QCOMPARE(OptionConfig::query_fund_primary_classification("999999"),
             FundPrimaryClassification::UnknownFund);
}

// Follows funds for users 7 and 8, then reads the plain list, the detailed list and the effect of
// a removal.
void TestOptionLists::followed_funds()
{
    QVERIFY(OptionConfig::batch_insert_fund_archive({
        {"000001", "A", "甲", "混合型", "a"},
        {"000002", "B", "乙货币", "货币型", "b"},
    }));
    // The batch would store empty text for the missing type. The null is needed below, where it
    // makes an empty type filter skip this fund.
    QVERIFY(OptionConfig::insert_fund_archive("000003", "C", "丙", QVariant(), "c")); // type stays null
    QVERIFY(FollowedSet::add(7, "000001", "2024-03-01 10:00:00"));
    QVERIFY(FollowedSet::add(7, "000001", "2024-03-05 10:00:00"));
    // the batch passes the id as text; the stored pair is recognised and keeps its first follow time
    QVERIFY(FollowedSet::add_rows({
        {7, "000001", "2024-03-09 10:00:00"},
        {"7", "000002", "2024-03-02 10:00:00"},
        {7, "000003", QVariant()},
        {7, "000404", "2024-03-03 10:00:00"},
        {8, "000001", "2024-03-04 10:00:00"},
    }));
    const auto mine = OptionConfig::query_my_fund_list("7");
    QStringList codes;
    for (const QVariantMap &row : mine)
        codes << row.value("fund_code").toString();
    // Latest follow time first and a missing time last: 3 March, 2 March, 1 March, none. Had a
    // repeated add moved 000001 to 5 or 9 March, it would lead the list. 000404 is listed although
    // the archive does not know it.
    QCOMPARE(codes, QStringList({"000404", "000002", "000001", "000003"}));
    QCOMPARE(mine.at(2).value("add_date").toString(), QStringLiteral("2024-03-01 10:00:00"));
    QCOMPARE(mine.at(3).value("add_date").toString(), QString());
    // The user id may be given as a number or as text, with the same result.
    QCOMPARE(OptionConfig::query_my_fund_list(7).size(), 4);

    // Joins code and category into one text such as "000001:open_fund", so one comparison covers
    // the selection, the order and the category.
    auto detail_codes = [](const QString &type) {
        QStringList result;
        for (const QVariantMap &row : OptionConfig::query_my_fund_list_detail("7", type))
            result << row.value("fund_code").toString() + QLatin1Char(':') +
                          row.value("fund_cate").toString();
        return result;
    };
    // "全部" turns the type filter off, so even the null type of 000003 passes. 000404 is missing
    // because the detailed list needs an archive row.
    QCOMPARE(detail_codes("全部"),
             QStringList({"000002:unknow_fund", "000001:unknow_fund", "000003:unknow_fund"}));
    QCOMPARE(detail_codes("货币"), QStringList({"000002:unknow_fund"}));
    // Unlike "全部", an empty type still acts as a filter: it matches every type text but not a
    // null, so 000003 drops out.
    QCOMPARE(detail_codes(""), QStringList({"000002:unknow_fund", "000001:unknow_fund"}));
    // The category is worked out from the value tables when the list is read, so a value row added
    // after the follow changes it from unknow_fund to open_fund.
    QVERIFY(OptionConfig::batch_insert_fund_net_value({QVariantList(13, QStringLiteral("000001"))}));
    QCOMPARE(detail_codes("混合"), QStringList({"000001:open_fund"}));

    QVERIFY(FollowedSet::remove(7, "000001"));
    // Removing a fund the user does not follow counts as success and changes nothing, so three of
    // the four remain.
    QVERIFY(FollowedSet::remove(7, "555555"));
    QCOMPARE(OptionConfig::query_my_fund_list("7").size(), 3);
    // User 8 also follows 000001 and must keep it when user 7 drops it.
    QCOMPARE(OptionConfig::query_my_fund_list("8").size(), 1);
    QVERIFY(OptionConfig::query_my_fund_list("9").isEmpty());
}

// The tests need no windows, so a core application is enough. The moc file is included after the
// class because a Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestOptionLists)
#include "tst_option_lists.moc"
