/*
 * Turns a fund index into one row of the ranking and net-value lists, and builds a fixed list of
 * REIT quotes. Ranking rows are computed here from a salted hash, with codes, names and types
 * taken from SampleData; net-value rows start from a SampleData row, which is copied and extended
 * with ratings. Shared helpers decide whether a figure goes out as number, text, null or a blank
 * or nan text. Nothing is stored, so equal arguments give equal rows.
 */
#include "sample_fund_lists.h"

#include "sample_data.h"

#include <cmath>

namespace sample_fund_lists {

namespace {

using json = nlohmann::ordered_json;

// Hashes the pair with wrapping 64-bit arithmetic and returns the low 32 bits. The salt acts as a
// column number: a new column with an unused salt leaves the existing values alone, while changing
// a salt changes that column for the funds.
quint32 mix(int index, quint32 salt)
{
    quint64 z = quint64(quint32(index)) * 0x9E3779B97F4A7C15ull + quint64(salt) * 0xC2B2AE3D27D4EB4Full;
    z ^= z >> 31;
    z *= 0xBF58476D1CE4E5B9ull;
    z ^= z >> 29;
    return quint32(z);
}

// A return in percent with two decimals (a few whole values, so ties are common).
double percent(int index, quint32 salt, double low, double high)
{
    const quint32 m = mix(index, salt);
    // This value ignores low and high, so 2.0 also turns up in columns whose range excludes it,
    // such as 0 to 0.3.
    if (m % 17 == 0)
        return 2.0; // a whole value, and a tie across funds
    // The extra step makes both ends reachable: -5 to 5 gives 1001 steps, where remainder 0 is
    // -5.00 and 1000 is 5.00. Rounding comes first because a difference such as 0.8 - 0.1 is not
    // exact in binary and could lose a step when cut to an integer.
    const double steps = std::round((high - low) * 100.0) + 1.0;
    return std::round((low + double(m % quint32(steps)) / 100.0) * 100.0) / 100.0;
}

std::string s(const QString &text)
{
    return text.toStdString();
}

std::string fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals).toStdString();
}

// A return as the ranking service sends it: mostly text, sometimes a number, now and then "nan"
// (no history that long) or missing.
json rank_return(int index, quint32 salt, double low, double high)
{
    // The form is drawn with a shifted salt, so it is independent of the value that percent draws
    // with the plain one. The added 1000 keeps these salts clear of the small ones used for
    // columns.
    const quint32 m = mix(index, salt + 1000);
    if (m % 23 == 0)
        return "nan";
    if (m % 29 == 0)
        return json();
    const double value = percent(index, salt, low, high);
    if (m % 3 == 0)
        return value;
    return fixed(value, 2);
}

// Gives a blank text, null, a number or a numeric text. Form and value come from the same hash,
// and m % 6 is even exactly when m is, so numbers are 0, 2 or 4 and texts are 1, 3 or 5: m = 20
// gives the number 2, m = 15 the text "3".
json rating(int index, quint32 salt)
{
    const quint32 m = mix(index, salt);
    if (m % 7 == 0)
        return "";
    if (m % 11 == 0)
        return json();
    const int stars = int(m % 6);
    if (m % 2 == 0)
        return stars;
    return std::to_string(stars);
}

} // namespace

json open_rank_row(int index, const QString &rank_date)
{
    json row = json::object();
    // Ids count from 1 while fund indexes count from 0.
    row["id"] = index + 1;
    row["fund_code"] = s(SampleData::fund_code(index));
    row["fund_abbr"] = s(SampleData::fund_abbr(index));
    row["fund_type"] = s(SampleData::fund_type(index));
    row["rank_date"] = s(rank_date);
    const double unit = 0.5 + double(mix(index, 1) % 30000) / 10000.0;
    row["unit_net_value"] = fixed(unit, 4);
    // The cumulative value adds 0 to 1.9999 to the unit value, so it is never the smaller of the
    // two.
    row["unit_cumulative_net_value"] = fixed(unit + double(mix(index, 2) % 20000) / 10000.0, 4);
    // The daily growth comes as a number; a whole one keeps its ".0".
    const quint32 g = mix(index, 3);
    if (g % 31 == 0)
        row["daily_growth_rate"] = json();
    else if (g % 13 == 0)
        row["daily_growth_rate"] = 2; // an integer
    else
        row["daily_growth_rate"] = percent(index, 4, -3.0, 3.0);
    row["past_week"] = rank_return(index, 5, -5, 5);
    row["past_month"] = rank_return(index, 6, -10, 10);
    row["past_3_month"] = rank_return(index, 7, -15, 15);
    row["past_6_month"] = rank_return(index, 8, -20, 20);
    row["past_year"] = rank_return(index, 9, -30, 40);
    row["past_2_year"] = rank_return(index, 10, -40, 60);
    row["past_3_year"] = rank_return(index, 11, -50, 80);
    row["this_year"] = rank_return(index, 12, -20, 30);
    row["since_establishment"] = rank_return(index, 13, -60, 300);
    row["custom"] = rank_return(index, 14, -20, 20);
    // The percent sign belongs to the second branch only, so the missing value is a bare nan. Fees
    // run from 0.00% to 0.15%.
    row["service_fee"] =
        mix(index, 15) % 19 == 0 ? std::string("nan") : fixed(0.01 * (mix(index, 16) % 16), 2) + "%";
    return row;
}

json money_rank_row(int index, const QString &rank_date)
{
    json row = json::object();
    row["id"] = index + 1;
    row["fund_code"] = s(SampleData::fund_code(index));
    row["fund_abbr"] = s(SampleData::fund_abbr(index));
    row["rank_date"] = s(rank_date);
    // The yields below are multiples of this one figure, so they agree with each other: earnings
    // of 0.5 give 1.825, 1.800 and 1.775. They are still filled in when the earnings field itself
    // is nan.
    const double earnings = 0.25 + double(mix(index, 20) % 7000) / 10000.0;
    row["earnings_per_ten_thousand_units"] =
        mix(index, 21) % 37 == 0 ? std::string("nan") : fixed(earnings, 4);
    row["annualized_yield_7_days"] = fixed(earnings * 3.65, 3);
    row["annualized_yield_14_days"] =
        mix(index, 22) % 41 == 0 ? std::string("nan") : fixed(earnings * 3.6, 3);
    row["annualized_yield_28_days"] = fixed(earnings * 3.55, 3);
    row["past_month"] = rank_return(index, 23, 0, 0.3);
    row["past_3_month"] = rank_return(index, 24, 0.1, 0.8);
    row["past_6_month"] = rank_return(index, 25, 0.4, 1.5);
    row["past_year"] = rank_return(index, 26, 1, 3);
    row["past_2_year"] = rank_return(index, 27, 2, 5);
    row["past_3_year"] = rank_return(index, 28, 3, 8);
    row["past_5_year"] = rank_return(index, 29, 5, 14);
    row["this_year"] = rank_return(index, 30, 0.5, 2);
    row["since_establishment"] = rank_return(index, 31, 2, 40);
    row["service_fee"] = "0.00%";
    return row;
}

json exchange_rank_row(int index, const QString &rank_date)
{
    json row = json::object();
    row["id"] = index + 1;
    row["fund_code"] = s(SampleData::fund_code(index));
    // The suffix must be built as in exchange_net_value_row, or one fund would have different
    // names in the two lists.
    row["fund_abbr"] = s(SampleData::fund_abbr(index) + (is_etf(index) ? QStringLiteral("ETF") : QString()));
    row["fund_type"] = s(SampleData::fund_type(index));
    row["rank_date"] = s(rank_date);
    const double unit = 0.6 + double(mix(index, 40) % 40000) / 10000.0;
    row["unit_net_value"] = fixed(unit, 4);
    row["unit_cumulative_net_value"] = fixed(unit + double(mix(index, 41) % 10000) / 10000.0, 4);
    row["past_week"] = rank_return(index, 42, -5, 5);
    row["past_month"] = rank_return(index, 43, -10, 10);
    row["past_3_month"] = rank_return(index, 44, -15, 15);
    row["past_6_month"] = rank_return(index, 45, -20, 20);
    row["past_year"] = rank_return(index, 46, -30, 40);
    // This column has one more form than its neighbours, a blank text, chosen before rank_return
    // is asked.
    row["past_2_year"] = mix(index, 47) % 9 == 0 ? json("") : rank_return(index, 47, -40, 60);
    row["past_3_year"] = rank_return(index, 48, -50, 80);
    row["this_year"] = rank_return(index, 49, -20, 30);
    row["since_establishment"] = rank_return(index, 50, -60, 300);
    row["establishment_date"] = s(SampleData::establishment_date(index));
    return row;
}

// Sets the leading keys first because ordered_json writes keys in the order they were inserted;
// the type is added here.
json open_net_value_row(int index)
{
    json row = SampleData::open_fund_net_value_row(index);
    json out = json::object();
    out["id"] = index + 1;
    out["fund_code"] = row["fund_code"];
    out["fund_abbr"] = row["fund_abbr"];
    out["fund_type"] = s(SampleData::fund_type(index));
    // Copies the remaining keys in their own order. The contains test keeps the values set above
    // from being overwritten by the source row.
    for (auto it = row.begin(); it != row.end(); ++it)
        if (!out.contains(it.key()))
            out[it.key()] = it.value();
    out["chenxing_securities"] = rating(index, 60);
    out["zhaoshang_securities"] = rating(index, 61);
    // A fund that has not published today: no growth (zero) and no net value of the day.
    if (mix(index, 62) % 25 == 0) {
        // Only these three keys are replaced, after the copy so that they win; the other net
        // values of the row stay. The growth value is an integer zero and the rate a
        // floating-point one.
        out["daily_growth_value"] = 0;
        out["daily_growth_rate"] = 0.0;
        out["last_day_unit_net_value"] = json();
    }
    return out;
}

json money_earnings_row(int index)
{
    json row = SampleData::money_fund_earnings_row(index);
    json out = json::object();
    out["id"] = index + 1;
    // Unlike open_net_value_row, this copy has no contains test, so a key already set would take
    // the value of the source row.
    for (auto it = row.begin(); it != row.end(); ++it)
        out[it.key()] = it.value();
    if (out.contains("daily_growth_rate")) {
        out["daily_increase"] = out["daily_growth_rate"];
        out.erase("daily_growth_rate");
    }
    out["chenxing_securities"] = rating(index, 63);
    out["jianjinxing_securities"] = rating(index, 64);
    return out;
}

json exchange_net_value_row(int index)
{
    json row = SampleData::exchange_traded_net_value_row(index);
    json out = json::object();
    out["id"] = index + 1;
    for (auto it = row.begin(); it != row.end(); ++it)
        out[it.key()] = it.value();
    // Replaces the copied name; assigning to an existing key keeps its place in the row.
    out["fund_abbr"] = s(SampleData::fund_abbr(index) + (is_etf(index) ? QStringLiteral("ETF") : QString()));
    out["chenxing_securities"] = rating(index, 65);
    out["zhaoshang_securities"] = rating(index, 66);
    return out;
}

// Drawn from the hash, so about two in three indexes qualify. Both exchange row functions ask
// here, which keeps the suffix consistent; the fund's kind is not checked, so the answer matters
// only for exchange-traded funds.
bool is_etf(int index)
{
    return mix(index, 70) % 3 != 0;
}

json reits_quotes()
{
    static const char *const names[] = {"青岚产业园REIT",   "远山高速公路REIT",     "澄江仓储物流REIT",
                                        "北辰清洁能源REIT", "南屿保障房REIT",       "东湖水务REIT",
                                        "西岭数据中心REIT", "中和消费基础设施REIT", "临川生态环保REIT",
                                        "云杉新能源REIT",   "海棠园区REIT",         "白鹭港口REIT"};
    json list = json::array();
    int i = 0;
    for (const char *name : names) {
        json row = json::object();
        row["序号"] = i + 1;
        // The number part runs from 100 to 177, so codes stay six digits long: i = 0 gives 180100,
        // i = 1 gives 508107.
        row["代码"] = (i % 2 ? "508" : "180") + fixed(100 + i * 7, 0);
        row["名称"] = name;
        const double close = double(2000 + mix(i, 80) % 6000) / 1000.0;
        // One quote did not trade today: every figure is zero.
        const bool idle = i == 5;
        // The remainder becomes a signed int before 300 is subtracted, giving -3.00 to 2.99
        // percent.
        const double change_pct = idle ? 0.0 : (double(int(mix(i, 81) % 600)) - 300.0) / 100.0;
        // The latest price is rounded to three decimals first and the change is taken from the
        // rounded price, so the two agree: 2.500 at -1.25 percent gives 2.469 and -0.031.
        const double latest = std::round(close * (1 + change_pct / 100.0) * 1000.0) / 1000.0;
        row["最新价"] = idle ? 0.0 : latest;
        row["涨跌额"] = idle ? 0.0 : std::round((latest - close) * 1000.0) / 1000.0;
        // The change in percent arrives now as a number, now as text.
        if (i % 4 == 1)
            row["涨跌幅"] = fixed(change_pct, 2);
        else
            row["涨跌幅"] = change_pct;
        // The idle quote has zero volume and turnover, but its open, high, low and previous close
        // below still derive from the close. The added 0.5 gives other turnovers a fraction.
        row["成交量"] = idle ? 0 : int(mix(i, 82) % 5000000);
        row["成交额"] = idle ? 0.0 : double(mix(i, 83) % 400000000) + 0.5;
        row["开盘价"] = close;
        // The margins are added outside the larger and smaller of close and latest, so the high
        // and low enclose both.
        row["最高价"] = std::round((std::max(close, latest) + 0.012) * 1000.0) / 1000.0;
        row["最低价"] = std::round((std::min(close, latest) - 0.011) * 1000.0) / 1000.0;
        row["昨收"] = close;
        list.push_back(row);
        ++i;
    }
    return list;
}

} // namespace sample_fund_lists
