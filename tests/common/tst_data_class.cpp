/*
 * Checks the record types that hold fund and ledger rows as QVariant fields. A record is built
 * from a constructor, a list of values, a name map or a service reply in JSON, and can be read
 * back by position or by name. Plain rows pass through without conversion, so null, number and
 * text stay distinct and equality can tell them apart; the overview and holdings builders adjust a
 * few fields, chiefly the id. The builders give an empty result when the input cannot make a
 * record.
 */
#include "common/data_class.h"

#include <QTest>

#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

namespace {

// All 17 fields are filled, in declaration order, and none holds the text "changed" or a null. The
// equality test relies on that to see a difference after each single change.
FundNetValue sample_net_value()
{
    return FundNetValue(1, "000001", "华夏成长", "混合型", 1.234, 3.21, 1.2, 3.2, 0.034, 2.83, "4", "5",
                        "开放申购", "开放赎回", "0.15%", "2026-05-14", "2026-05-13");
}

} // namespace

class TestDataClass : public QObject
{
    Q_OBJECT

private slots:
    void fields_listed_in_declaration_order()
    {
        const FundNetValue v = sample_net_value();
        const auto fields = v.to_fields();
        QCOMPARE(fields.size(), 17);
        QCOMPARE(FundNetValue::field_names().size(), 17);
        // Names, values and pairs share one index; from_values depends on this order.
        for (qsizetype i = 0; i < fields.size(); ++i) {
            QCOMPARE(fields.at(i).first, FundNetValue::field_names().at(i));
            QCOMPARE(fields.at(i).second, v.values().at(i));
        }
        QCOMPARE(fields.first().first, QStringLiteral("id"));
        // Index 4 is the fifth constructor argument, 1.234.
        QCOMPARE(fields.at(4), std::make_pair(QStringLiteral("last_day_net_value"), QVariant(1.234)));
        QCOMPARE(fields.last().first, QStringLiteral("yesterday_date"));
        QCOMPARE(FundOverView::field_names().size(), 21);
        QCOMPARE(LedgerTransaction::field_names().size(), 15);
    }

    void builders_by_position_and_name_require_every_field()
    {
        const FundNetValue v = sample_net_value();
        QCOMPARE(FundNetValue::from_values(v.values()), v);
        // Leaving out the first value gives 16 instead of 17, and the list is refused rather than
        // shifted by one field.
        QVERIFY(!FundNetValue::from_values(v.values().mid(1)));

        QVariantMap map;
        for (const auto &[name, value] : v.to_fields())
            map.insert(name, value);
        // A key that names no field is ignored, while a missing field below refuses the whole map.
        map.insert("unknown_key", 5);
        QCOMPARE(FundNetValue::from_map(map), v);
        map.remove("unknown_key");
        map.remove("service_fee");
        QVERIFY(!FundNetValue::from_map(map));
    }

    void equality_covers_every_field_data()
    {
        // One row per field name, so a failure names the field that equality overlooks, and a
        // field added later is covered without a change here.
        QTest::addColumn<QString>("field");
        for (const QString &name : FundNetValue::field_names())
            QTest::newRow(qPrintable(name)) << name;
    }
    void equality_covers_every_field()
    {
        QFETCH(QString, field);
        const FundNetValue a = sample_net_value();
        FundNetValue b = sample_net_value();
        QVERIFY(a == b);
        // Text differs from every sample value, including the numeric ones, as numbers never equal
        // text.
        QVERIFY(b.set_field(field, QStringLiteral("changed")));
        QVERIFY(a != b);
        QCOMPARE(b.field(field), QVariant(QStringLiteral("changed")));
        b.set_field(field, QVariant());
        QVERIFY(a != b); // null differs from any value
    }

    void numbers_compare_by_value_but_never_equal_text()
    {
        FundNetValue a = sample_net_value();
        FundNetValue b = sample_net_value();
        a.id = 1;
        // An int 1 and a double 1.0 are equal although their types differ; the text "1" equals
        // neither.
        b.id = 1.0;
        QVERIFY(a == b);
        b.id = QStringLiteral("1");
        QVERIFY(a != b);
        a.fund_abbr = QVariant();
        b = a;
        // A QVariant holding a null QString is still a valid variant of type text, so it differs
        // from an empty QVariant.
        b.fund_abbr = QString();
        QVERIFY(a != b);
    }

    void set_field_by_unknown_name_changes_nothing()
    {
        FundNetValue v = sample_net_value();
        QVERIFY(!v.set_field("no_such_field", 1));
        QCOMPARE(v, sample_net_value());
        // An unknown name reads as an invalid variant, the same as a field that is null; only
        // set_field's result tells them apart.
        QVERIFY(!v.field("no_such_field").isValid());
    }

    void service_row_values_pass_through_unchanged()
    {
        const json row = json::parse(R"({
            "id": 7, "fund_code": "000001", "fund_abbr": null, "fund_type": "混合型",
            "last_day_unit_net_value": "1.2340", "last_day_cumulative_net_value": 2,
            "last_day_before_unit_net_value": 2.0, "daily_growth_rate": -0.5,
            "chenxing_securities": 4, "zhaoshang_securities": "3",
            "purchase_status": "开放申购", "last_day_date": "2026-05-14", "extra": [1, 2]
        })");
        // Several keys differ from the field they fill: last_day_unit_net_value goes to
        // last_day_net_value, purchase_status to subscription_status, last_day_date to today_date.
        // Unlike from_map, absent keys are accepted.
        const auto v = FundNetValue::from_json(row);
        QVERIFY(v);
        QCOMPARE(v->id, QVariant(qlonglong(7)));
        QVERIFY(!v->fund_abbr.isValid());                                    // null stays null
        QCOMPARE(v->last_day_net_value, QVariant(QStringLiteral("1.2340"))); // numeric text stays text
        // The spelling in the JSON decides the type: 2 arrives as an integer, while 2.0 below
        // arrives as a double.
        QCOMPARE(v->last_day_cumulative_net_value.typeId(), QMetaType::LongLong);
        QCOMPARE(v->last_day_before_net_value.typeId(), QMetaType::Double); // 2.0 stays floating
        QCOMPARE(v->fund_rating_cx, QVariant(qlonglong(4))); // number in a text field stays a number
        QCOMPARE(v->subscription_status, QVariant(QStringLiteral("开放申购")));
        QCOMPARE(v->today_date, QVariant(QStringLiteral("2026-05-14")));
        QVERIFY(!v->yesterday_date.isValid()); // missing key gives null
        QVERIFY(!v->service_fee.isValid());

        json without_extra = row;
        without_extra.erase("extra");
        QCOMPARE(FundNetValue::from_json(without_extra), v);

        // Only a JSON object can be a row; an array or a bare text gives no record.
        QVERIFY(!FundNetValue::from_json(json::array()));
        QVERIFY(!FundNetValue::from_json(json("text")));
    }

    void overview_reply_cuts_code_and_zeroes_id()
    {
        const json element = json::parse(R"({"id": 55, "基金代码": "000001（前端）", "基金简称": "华夏成长",
                                             "发行日期": "2001年11月28日", "成立日期/规模": "2001年12月18日 / 32.37亿份"})");
        const auto v = FundOverView::from_overview_reply(element);
        QVERIFY(v);
        // The id of 55 in the reply is not taken over; the record gets 0.
        QCOMPARE(v->id, QVariant(0));
        // The code loses its bracketed suffix: "000001（前端）" becomes "000001". The other texts,
        // such as the date with the fund's size, are kept whole.
        QCOMPARE(v->fund_code, QVariant(QStringLiteral("000001")));
        QCOMPARE(v->fund_abbr, QVariant(QStringLiteral("华夏成长")));
        QCOMPARE(v->establishment_date, QVariant(QStringLiteral("2001年12月18日 / 32.37亿份")));
        QVERIFY(!v->tracked_target.isValid());

        const auto no_code = FundOverView::from_overview_reply(json::parse(R"({"基金简称": "x"})"));
        QVERIFY(no_code);
        // Without a code the record is still built, and the field is null rather than an empty
        // text.
        QVERIFY(!no_code->fund_code.isValid());
        QVERIFY(!FundOverView::from_overview_reply(json(nullptr)));
    }

    void holdings_rows()
    {
        const json stock =
            json::parse(R"({"序号": 3, "股票代码": "600519", "股票名称": "贵州茅台", "持股数": 12.5})");
        const auto s = FundStockHold::from_reply_row(stock, "000001");
        QVERIFY(s);
        // A stock row ignores its serial number 3 and gets 0, whereas bond and industry rows below
        // take theirs as the id.
        QCOMPARE(s->id, QVariant(0));
        QCOMPARE(s->fund_code, QVariant(QStringLiteral("000001")));
        QCOMPARE(s->number_of_shares_held, QVariant(12.5));
        QVERIFY(!s->season.isValid());

        const auto b =
            FundBondHold::from_reply_row(json::parse(R"({"序号": "12", "债券代码": "019666"})"), "000001");
        QVERIFY(b);
        // The serial came as the text "12" and is stored as an integer.
        QCOMPARE(b->id, QVariant(qlonglong(12)));
        QCOMPARE(b->bond_code, QVariant(QStringLiteral("019666")));
        // Nothing shown uses the serial number: a row whose number cannot be read is kept without it.
        for (const char *serial : {R"({"序号": "a1"})", R"({"序号": "2.5"})", R"({"序号": {}})", "{}"}) {
            const auto kept = FundBondHold::from_reply_row(json::parse(serial), "000001");
            QVERIFY(kept);
            QVERIFY(!kept->id.isValid());
        }
        // A fractional number is cut to its whole part.
        for (const auto &[serial, id] : {std::pair{2.5, 2LL}, std::pair{-3.7, -3LL}}) {
            // The cut goes toward zero: 2.5 gives 2 and -3.7 gives -3, where rounding down would
            // give -4. The same 2.5 sent as text is not read at all, as the loop above shows.
            const auto cut = FundBondHold::from_reply_row(json{{"序号", serial}}, "000001");
            QVERIFY(cut);
            QCOMPARE(cut->id, QVariant(qlonglong(id)));
        }
        // 18446744073709551615 is the largest unsigned 64-bit number, about twice what qlonglong
        // can hold, and 1e300 is far beyond both. Such numbers leave the id null instead of
        // wrapping to a wrong one.
        for (const char *serial : {R"({"序号": 1e300})", R"({"序号": 18446744073709551615})"}) {
            const auto beyond = FundBondHold::from_reply_row(json::parse(serial), "000001");
            QVERIFY(beyond);
            QVERIFY(!beyond->id.isValid());
        }
        const auto unnumbered =
            FundIndustryHold::from_reply_row(json::parse(R"({"行业类别": "制造业"})"), "000001");
        QVERIFY(unnumbered);
        QVERIFY(!unnumbered->id.isValid());
        const auto i =
            FundIndustryHold::from_reply_row(json::parse(R"({"序号": 2.0, "行业类别": "制造业"})"), "1");
        QVERIFY(i);
        QCOMPARE(i->id, QVariant(qlonglong(2)));

        // The row has no quarter of its own, so the caller passes it in, as it does the fund code.
        // The percentage stays text, sign included.
        const auto a = FundIndividualHold::from_reply_row(
            json::parse(R"({"资产类型": "股票", "仓位占比": "91.2%"})"), "000001", "2026年1季度");
        QVERIFY(a);
        QCOMPARE(a->quarter, QVariant(QStringLiteral("2026年1季度")));
        QCOMPARE(a->asset_percent, QVariant(QStringLiteral("91.2%")));
    }

    void ledger_records_keep_what_they_are_given()
    {
        const LedgerHolding h(1, 2, "000001", "华夏成长", "混合型", 100.0, 120.0, 1.2, 1.3, 130.0, 10.0,
                              0.083, "2026-01-05", "2026-05-01", "sold");
        QCOMPARE(h.status, QVariant(QStringLiteral("sold")));
        const LedgerAutoInvest plan(1, 2, "000001", "华夏成长", 500.0, "monthly", 31, "2026-01-01",
                                    QVariant(), "active", 0, 0.0, "2026-01-01");
        QCOMPARE(plan.invest_day, QVariant(31));
        QCOMPARE(plan.frequency, QVariant(QStringLiteral("monthly")));
        QVERIFY(!plan.end_date.isValid());
        // The plan is rebuilt although its end_date is null: from_values needs an entry for each
        // field, not a non-null one.
        QCOMPARE(LedgerAutoInvest::from_values(plan.values()), plan);
    }
};

QTEST_GUILESS_MAIN(TestDataClass)
#include "tst_data_class.moc"
