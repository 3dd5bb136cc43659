/*
 * Makes up a catalogue of funds in which each attribute is computed from the fund's index. mix
 * turns an index and a salt into a fixed number, and choose and pick turn that into a table entry
 * or a value, so no fund is stored and repeated calls agree. The row functions assemble these
 * attributes into JSON, and bulk_body serialises a whole list once and keeps the bytes. Functions
 * that must agree on an attribute use the same salt, so salts, table order and table lengths are
 * all part of the data: changing one changes existing funds.
 */
#include "sample_data.h"

#include "sample_math.h"

#include <QDate>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>

using json = nlohmann::ordered_json;

using namespace sample_math;

namespace {

// A word of a name with its pinyin: lower-case syllables separated by blanks; a syllable of
// capitals or digits stands for itself.
struct Word
{
    const char *han;
    // Must be plain ASCII, since initials and full_pinyin read it byte by byte.
    const char *pinyin;
};

// Fictional fund companies.
constexpr Word companies[] = {
    {"青岚", "qing lan"},  {"远澄", "yuan cheng"}, {"鹤鸣", "he ming"},    {"星禾", "xing he"},
    {"云帆", "yun fan"},   {"澄海", "cheng hai"},  {"松岳", "song yue"},   {"沐川", "mu chuan"},
    {"锦程", "jin cheng"}, {"南屿", "nan yu"},     {"曦和", "xi he"},      {"瑞禾", "rui he"},
    {"安澜", "an lan"},    {"嘉树", "jia shu"},    {"长汀", "chang ting"}, {"枫桥", "feng qiao"},
    {"竹溪", "zhu xi"},    {"鹭洲", "lu zhou"},    {"朗峰", "lang feng"},  {"涵川", "han chuan"},
};

// The table length is the divisor in choose, so adding or moving an entry renames existing funds.
constexpr Word open_themes[] = {
    {"新能源", "xin neng yuan"},          {"消费升级", "xiao fei sheng ji"}, {"医药健康", "yi yao jian kang"},
    {"科技创新", "ke ji chuang xin"},     {"价值精选", "jia zhi jing xuan"}, {"稳健收益", "wen jian shou yi"},
    {"成长优选", "cheng zhang you xuan"}, {"高端制造", "gao duan zhi zao"},  {"红利", "hong li"},
    {"均衡配置", "jun heng pei zhi"},     {"数字经济", "shu zi jing ji"},    {"核心资产", "he xin zi chan"},
};

constexpr Word money_themes[] = {
    {"现金宝", "xian jin bao"},
    {"天天利", "tian tian li"},
    {"添利", "tian li"},
    {"日鑫", "ri xin"},
};

// These words name both the fund and, in overview_row, the index it tracks.
constexpr Word etf_themes[] = {
    {"沪深300", "hu shen 300"},    {"中证500", "zhong zheng 500"},    {"创业板", "chuang ye ban"},
    {"科创50", "ke chuang 50"},    {"半导体", "ban dao ti"},          {"证券", "zheng quan"},
    {"红利低波", "hong li di bo"}, {"新能源车", "xin neng yuan che"},
};

// Open-end fund types and the word the short name carries for them.
struct OpenType
{
    // Finer than the name: three mixed types share the same word and full_word.
    const char *type;
    Word word;
    const char *full_word; // in the full name
};

// One draw with salt 14 selects the whole row, which keeps type, short name and full name of a
// fund in line.
constexpr OpenType open_types[] = {
    {"股票型", {"股票", "gu piao"}, "股票型"},
    {"混合型-偏股", {"混合", "hun he"}, "混合型"},
    {"混合型-灵活", {"混合", "hun he"}, "混合型"},
    {"混合型-平衡", {"混合", "hun he"}, "混合型"},
    {"债券型-长债", {"债券", "zhai quan"}, "债券型"},
    {"债券型-混合债", {"债券", "zhai quan"}, "债券型"},
    {"指数型-股票", {"指数", "zhi shu"}, "指数型"},
    {"QDII-普通股票", {"QDII", "QDII"}, "QDII"},
    {"FOF-稳健型", {"FOF", "FOF"}, "FOF"},
};

constexpr Word surnames[] = {
    {"王", "wang"}, {"李", "li"},    {"张", "zhang"}, {"刘", "liu"}, {"陈", "chen"}, {"杨", "yang"},
    {"赵", "zhao"}, {"黄", "huang"}, {"周", "zhou"},  {"吴", "wu"},  {"徐", "xu"},   {"孙", "sun"},
};

constexpr Word given_names[] = {
    {"思远", "si yuan"}, {"若彤", "ruo tong"}, {"景行", "jing xing"}, {"书航", "shu hang"},
    {"安然", "an ran"},  {"子墨", "zi mo"},    {"嘉言", "jia yan"},   {"亦舟", "yi zhou"},
    {"清和", "qing he"}, {"明哲", "ming zhe"}, {"知微", "zhi wei"},   {"怀瑾", "huai jin"},
};

constexpr const char *custodians[] = {
    "华信银行股份有限公司", "东岳银行股份有限公司", "汇通银行股份有限公司",
    "民丰银行股份有限公司", "宁川银行股份有限公司",
};

template <typename T, std::size_t N> constexpr std::size_t count_of(const T (&)[N])
{
    return N;
}

// A fixed, well-mixed 32-bit value per fund and purpose.
quint32 mix(int index, quint32 salt)
{
    // The index is narrowed to quint32 first, so it widens without sign extension. All arithmetic
    // is unsigned and wraps by definition, giving the same result on every platform.
    quint64 z = quint64(quint32(index)) * 0x9E3779B97F4A7C15ull + quint64(salt) * 0xD1B54A32D192ED03ull;
    // The finishing steps of SplitMix64. Callers take remainders by small numbers, so neighbouring
    // indexes and salts must already be well scattered here.
    z ^= z >> 30;
    z *= 0xBF58476D1CE4E5B9ull;
    z ^= z >> 27;
    z *= 0x94D049BB133111EBull;
    z ^= z >> 31;
    return quint32(z);
}

// A value in [low, high] on a grid of 10^-decimals.
double pick(int index, quint32 salt, double low, double high, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    // The added 1 makes high reachable. For 0.55 to 3.8 with 4 decimals there are 32501 steps; a
    // remainder of 12345 gives 0.55 + 1.2345 = 1.7845. low must not exceed high, as the difference
    // is turned into an unsigned number.
    const quint64 steps = quint64(std::llround((high - low) * scale)) + 1;
    // The outer rounding removes the binary error left by the addition, so the value sits on the
    // grid.
    return std::round((low + double(mix(index, salt) % steps) / scale) * scale) / scale;
}

// Plain notation padded with zeros: 1.5 with 4 decimals becomes "1.5000".
QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

std::string s(const QString &text)
{
    return text.toStdString();
}

// "hu shen 300" becomes "HS300" and "xin neng yuan che" becomes "XNYC".
QString initials(const char *pinyin)
{
    // First letter of each lower-case syllable, upper-cased; other syllables whole.
    QString result;
    bool syllable_start = true;
    bool literal = false;
    for (const char *c = pinyin; *c; ++c) {
        if (*c == ' ') {
            syllable_start = true;
            continue;
        }
        if (syllable_start) {
            // The first character decides for the whole syllable; literal then stays set until the
            // next blank, so "QDII" is copied in full while the rest of "shen" is skipped.
            literal = !(*c >= 'a' && *c <= 'z');
            result += QLatin1Char(literal ? *c : char(*c - 'a' + 'A'));
            syllable_start = false;
        } else if (literal) {
            result += QLatin1Char(*c);
        }
    }
    return result;
}

// Drops the blanks and upper-cases the letters: "hu shen 300" becomes "HUSHEN300".
QString full_pinyin(const char *pinyin)
{
    QString result;
    for (const char *c = pinyin; *c; ++c) {
        if (*c != ' ')
            result += QLatin1Char((*c >= 'a' && *c <= 'z') ? char(*c - 'a' + 'A') : *c);
    }
    return result;
}

// The same table, index and salt give the same entry wherever they are asked for. N comes from the
// array type, so the remainder always lies inside the table.
template <typename T, std::size_t N> const T &choose(const T (&table)[N], int index, quint32 salt)
{
    return table[mix(index, salt) % N];
}

// The one place that draws the company, so short name, full name and management company match.
const Word &company_of(int index)
{
    return choose(companies, index, 11);
}

// The words of a fund's short name, in order.
QList<Word> short_name_words(int index)
{
    const Word &company = company_of(index);
    switch (SampleData::kind(index)) {
    case SampleData::Kind::MoneyMarket:
        // Money funds have indexes ending in 3, so index / 10 makes the share class alternate: 3
        // gives A, 13 gives B, 23 gives A.
        return {company,
                choose(money_themes, index, 12),
                {"货币", "huo bi"},
                (index / 10) % 2 ? Word{"B", "B"} : Word{"A", "A"}};
    case SampleData::Kind::ExchangeTraded:
        return {company, choose(etf_themes, index, 13), {"ETF", "ETF"}};
    case SampleData::Kind::OpenEnd:
        break;
    }
    const OpenType &type = choose(open_types, index, 14);
    // Salt 16 decides the share class; overview_row uses it again, so that C shares carry the
    // sales service fee.
    return {company, choose(open_themes, index, 15), type.word,
            mix(index, 16) % 2 ? Word{"C", "C"} : Word{"A", "A"}};
}

// A rating from 0 to 5, as text.
QString rating_text(int index, quint32 salt)
{
    return QString::number(mix(index, salt) % 6);
}

QString purchase_status(int index)
{
    // v runs from 0 to 19: 16 of 20 values mean open, 3 limited and 1 suspended.
    const quint32 v = mix(index, 40) % 20;
    return v < 16   ? QStringLiteral("开放申购")
           : v < 19 ? QStringLiteral("限大额")
                    : QStringLiteral("暂停申购");
}

QString redeem_status(int index)
{
    // Only a remainder of 0 suspends redemption, about one fund in 25.
    return mix(index, 41) % 25 ? QStringLiteral("开放赎回") : QStringLiteral("暂停赎回");
}

QString service_fee(int index)
{
    static const char *const fees[] = {"0.15%", "0.12%", "0.10%", "0.08%", "0.00%"};
    return QString::fromUtf8(choose(fees, index, 42));
}

QString chinese_date(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy年MM月dd日"));
}

QDate establishment(int index)
{
    // Offsets of 0 to 7399 days give dates from 2005-01-01 to 2025-04-05.
    return QDate(2005, 1, 1).addDays(qint64(mix(index, 20) % 7400));
}

// Open-end and exchange-traded net values: latest unit value, cumulative, the day-before pair.
struct NetValues
{
    // growth is the absolute change of the unit value, rate the same change in percent.
    double unit = 0, cumulative = 0, unit_before = 0, cumulative_before = 0, growth = 0, rate = 0;
};

// Draws the latest value and the rate, then works back to the day before, so the figures of a row
// fit together. A unit value of 2.0000 with a rate of 2.50 gives 1.9512 for the day before and a
// growth of 0.0488.
NetValues net_values(int index)
{
    NetValues v;
    v.unit = pick(index, 30, 0.55, 3.8, 4);
    // The added part is not negative, so the cumulative value is at least the unit value.
    v.cumulative = round_to(v.unit + pick(index, 31, 0.0, 2.5, 4), 4);
    v.rate = pick(index, 32, -3.5, 3.5, 2);
    // The rate is -3.5 or higher, so the divisor stays at 0.965 or above.
    v.unit_before = round_to(v.unit / (1.0 + v.rate / 100.0), 4);
    v.growth = round_to(v.unit - v.unit_before, 4);
    // Uses the same growth, so the gap between cumulative and unit value is equal on both days.
    v.cumulative_before = round_to(v.cumulative - v.growth, 4);
    return v;
}

} // namespace

// Holds one flag and one finished body per bulk list. bulk_body uses the BulkList value as index
// without a check, so both arrays need a slot for each value.
struct SampleData::Cache
{
    std::array<std::once_flag, 5> once;
    std::array<QByteArray, 5> bodies;
};

// The count is clamped to 0 .. max_fund_count, so a negative one gives an empty catalogue. Bodies
// are not built here but on first use.
SampleData::SampleData(int fund_count)
    : fund_count_(std::clamp(fund_count, 0, max_fund_count)), cache_(std::make_unique<Cache>())
{
}

// Defined after Cache because unique_ptr needs the complete type to delete it.
SampleData::~SampleData() = default;

// Codes lie seven apart: index 0 is "000001", 1 is "000008" and 10 is "000071". index_of is the
// inverse and has to change with it.
QString SampleData::fund_code(int index)
{
    return QStringLiteral("%1").arg(index * 7 + 1, 6, 10, QLatin1Char('0'));
}

// Returns -1 for anything fund_code would not produce for this catalogue.
int SampleData::index_of(const QString &fund_code) const
{
    // The full width is required, so "8" does not pass for "000008".
    if (fund_code.size() != 6)
        return -1;
    bool ok = false;
    const int number = fund_code.toInt(&ok);
    // "000008" leaves 7 % 7 = 0 and is index 1; "000009" leaves 1 and belongs to no fund.
    if (!ok || number < 1 || (number - 1) % 7 != 0)
        return -1;
    // toInt also accepts a sign, so "+00008" gets this far with the number 8 and is refused here.
    for (QChar c : fund_code) {
        if (!c.isDigit())
            return -1;
    }
    const int index = (number - 1) / 7;
    return index < fund_count_ ? index : -1;
}

// The last digit of the index sets the kind: of ten consecutive funds one is a money fund, one is
// exchange-traded and eight are open-end.
SampleData::Kind SampleData::kind(int index)
{
    switch (index % 10) {
    case 3:
        return Kind::MoneyMarket;
    case 7:
        return Kind::ExchangeTraded;
    default:
        return Kind::OpenEnd;
    }
}

QString SampleData::fund_abbr(int index)
{
    QString text;
    for (const Word &word : short_name_words(index))
        text += QString::fromUtf8(word.han);
    return text;
}

// Built from the same words as fund_abbr, so the two match: 青岚天天利货币A gives "QLTTLHBA".
QString SampleData::fund_pinyin(int index)
{
    QString text;
    for (const Word &word : short_name_words(index))
        text += initials(word.pinyin);
    return text;
}

QString SampleData::fund_pinyin_full_name(int index)
{
    QString text;
    for (const Word &word : short_name_words(index))
        text += full_pinyin(word.pinyin);
    return text;
}

// Repeats the table and salt pairs of short_name_words (12, 13, 14 and 15), so a change there is
// needed here too. The share class is left out of the full name.
QString SampleData::fund_name(int index)
{
    const QString company = QString::fromUtf8(company_of(index).han);
    switch (kind(index)) {
    case Kind::MoneyMarket:
        return company + QString::fromUtf8(choose(money_themes, index, 12).han) +
               QStringLiteral("货币市场基金");
    case Kind::ExchangeTraded:
        return company + QString::fromUtf8(choose(etf_themes, index, 13).han) +
               QStringLiteral("交易型开放式指数证券投资基金");
    case Kind::OpenEnd:
        break;
    }
    return company + QString::fromUtf8(choose(open_themes, index, 15).han) +
           QString::fromUtf8(choose(open_types, index, 14).full_word) + QStringLiteral("证券投资基金");
}

QString SampleData::fund_type(int index)
{
    switch (kind(index)) {
    case Kind::MoneyMarket:
        return QStringLiteral("货币型-普通货币");
    case Kind::ExchangeTraded:
        return QStringLiteral("指数型-股票");
    case Kind::OpenEnd:
        break;
    }
    return QString::fromUtf8(choose(open_types, index, 14).type);
}

QString SampleData::fund_company(int index)
{
    return QString::fromUtf8(company_of(index).han) + QStringLiteral("基金管理有限公司");
}

QString SampleData::fund_manager(int index)
{
    QString text = QString::fromUtf8(choose(surnames, index, 21).han) +
                   QString::fromUtf8(choose(given_names, index, 22).han);
    // About one fund in four gets a second manager, drawn with salts of its own.
    if (mix(index, 23) % 4 == 0) {
        text += QStringLiteral("、") + QString::fromUtf8(choose(surnames, index, 24).han) +
                QString::fromUtf8(choose(given_names, index, 25).han);
    }
    return text;
}

QString SampleData::establishment_date(int index)
{
    return establishment(index).toString(Qt::ISODate);
}

// json is nlohmann's ordered_json here, so keys appear in the reply in the order they are
// assigned. This holds for all rows below.
json SampleData::archive_row(int index)
{
    json row = json::object();
    row["fund_code"] = s(fund_code(index));
    row["fund_pinyin"] = s(fund_pinyin(index));
    row["fund_abbr"] = s(fund_abbr(index));
    row["fund_type"] = s(fund_type(index));
    row["fund_pinyin_full_name"] = s(fund_pinyin_full_name(index));
    return row;
}

// Net values go out as JSON numbers, while exchange_traded_net_value_row writes the same figures
// as text.
json SampleData::open_fund_net_value_row(int index)
{
    const NetValues v = net_values(index);
    json row = json::object();
    row["fund_code"] = s(fund_code(index));
    row["fund_abbr"] = s(fund_abbr(index));
    row["last_day_unit_net_value"] = v.unit;
    row["last_day_cumulative_net_value"] = v.cumulative;
    row["last_day_before_unit_net_value"] = v.unit_before;
    row["last_day_before_cumulative_net_value"] = v.cumulative_before;
    row["daily_growth_value"] = v.growth;
    row["daily_growth_rate"] = v.rate;
    row["purchase_status"] = s(purchase_status(index));
    row["redeem_status"] = s(redeem_status(index));
    row["service_fee"] = s(service_fee(index));
    row["last_day_date"] = s(last_day_date());
    row["last_day_before_date"] = s(last_day_before_date());
    return row;
}

json SampleData::money_fund_earnings_row(int index)
{
    json row = json::object();
    row["fund_code"] = s(fund_code(index));
    row["fund_abbr"] = s(fund_abbr(index));
    // A few funds have not published yet: the service marks the value "---".
    const bool unpublished = mix(index, 50) % 40 == 0;
    const double earnings = pick(index, 51, 0.25, 0.95, 4);
    const double earnings_before = pick(index, 52, 0.25, 0.95, 4);
    // An if is used because the text and the number have no common type for a conditional
    // expression.
    if (unpublished)
        row["last_day_earnings_per_ten_thousand_units"] = "---";
    else
        row["last_day_earnings_per_ten_thousand_units"] = earnings;
    // Earnings are per 10000 units and day, so the yearly percentage is earnings * 365 / 10000 *
    // 100, that is earnings * 3.65: 0.5 gives "1.8250". It is simple interest on the one day's
    // figure.
    row["last_day_seven_day_annualized_yield"] = unpublished ? "---" : s(fixed(earnings * 3.65, 4));
    row["last_day_net_asset_value"] = "1.0000";
    row["last_day_before_earnings_per_ten_thousand_units"] = earnings_before;
    row["last_day_before_seven_day_annualized_yield"] = s(fixed(earnings_before * 3.65, 4));
    row["last_day_before_net_asset_value"] = "1.0000";
    // One day's earnings as a percentage of 10000 units: 0.5 gives "0.0050%".
    row["daily_growth_rate"] = unpublished ? "---" : s(fixed(earnings / 100.0, 4) + u'%');
    row["establishment_date"] = s(establishment_date(index));
    row["fund_manager"] = s(fund_manager(index));
    row["service_fee"] = "0.00%";
    row["buy_all"] = mix(index, 53) % 5 ? "可购全部" : "限大额";
    row["last_day_date"] = s(last_day_date());
    row["last_day_before_date"] = s(last_day_before_date());
    return row;
}

json SampleData::exchange_traded_net_value_row(int index)
{
    const NetValues v = net_values(index);
    // The market price lies within 0.8 percent of the unit value before it is rounded to three
    // decimals.
    const double price = round_to(v.unit * (1.0 + pick(index, 60, -0.8, 0.8, 2) / 100.0), 3);
    json row = json::object();
    row["fund_code"] = s(fund_code(index));
    row["fund_abbr"] = s(fund_abbr(index));
    row["fund_type"] = s(fund_type(index));
    row["last_day_unit_net_value"] = s(fixed(v.unit, 4));
    row["last_day_cumulative_net_value"] = s(fixed(v.cumulative, 4));
    row["last_day_before_unit_net_value"] = s(fixed(v.unit_before, 4));
    row["last_day_before_cumulative_net_value"] = s(fixed(v.cumulative_before, 4));
    row["daily_growth_value"] = s(fixed(v.growth, 4));
    row["daily_growth_rate"] = s(fixed(v.rate, 2) + u'%');
    row["market_price"] = s(fixed(price, 3));
    // Computed from the rounded price, so it fits the figures shown: unit 0.5500 with an offset of
    // 0.30 gives price 0.552 and "0.36%". A positive value means the price is above the net value.
    row["discount_rate"] = s(fixed((price - v.unit) / v.unit * 100.0, 2) + u'%');
    row["last_day_date"] = s(last_day_date());
    row["last_day_before_date"] = s(last_day_before_date());
    return row;
}

json SampleData::rating_row(int index)
{
    const QString ratings[] = {rating_text(index, 70), rating_text(index, 71), rating_text(index, 72),
                               rating_text(index, 73)};
    // Counts how many of the four ratings are "5", so it ranges from 0 to 4.
    int five_stars = 0;
    for (const QString &rating : ratings)
        five_stars += rating == QLatin1String("5") ? 1 : 0;
    json row = json::object();
    row["fund_code"] = s(fund_code(index));
    row["fund_abbr"] = s(fund_abbr(index));
    row["fund_manager"] = s(fund_manager(index));
    row["fund_company"] = s(fund_company(index));
    row["five_star_rating"] = s(QString::number(five_stars));
    row["shanghai_securities"] = s(ratings[0]);
    row["zhaoshang_securities"] = s(ratings[1]);
    row["jianjinxing_securities"] = s(ratings[2]);
    row["chenxing_securities"] = s(ratings[3]);
    // Money funds show no service fee, as in money_fund_earnings_row.
    row["service_fee"] = s(kind(index) == Kind::MoneyMarket ? QStringLiteral("0.00%") : service_fee(index));
    row["fund_type"] = s(fund_type(index));
    row["create_time"] = "2026-05-25 20:00:00";
    row["update_time"] = "2026-05-25 20:00:00";
    return row;
}

json SampleData::overview_row(int index)
{
    const QDate established = establishment(index);
    const Kind fund_kind = kind(index);
    const double launch_size = pick(index, 80, 2.0, 80.0, 2);
    const double asset_size = pick(index, 81, 0.5, 260.0, 2);
    // Shares follow from assets divided by a value per share of 0.8 to 2.5: 100.00 at 1.25 gives
    // 80.00. That value is drawn separately and is not the unit value of net_values.
    const double share_size = round_to(asset_size / pick(index, 82, 0.8, 2.5, 2), 2);
    const int dividends = int(mix(index, 83) % 12);
    json row = json::object();
    row["基金代码"] = s(fund_code(index));
    row["基金简称"] = s(fund_abbr(index));
    row["基金全称"] = s(fund_name(index));
    row["基金类型"] = s(fund_type(index));
    row["发行日期"] = s(chinese_date(established.addDays(-21)));
    row["成立日期/规模"] =
        s(chinese_date(established) + QStringLiteral(" / ") + fixed(launch_size, 2) + QStringLiteral("亿份"));
    row["净资产规模"] = s(fixed(asset_size, 2) + QStringLiteral("亿元（截止至：2026年03月31日）"));
    row["份额规模"] = s(fixed(share_size, 2) + QStringLiteral("亿份（截止至：2026年03月31日）"));
    row["基金管理人"] = s(fund_company(index));
    row["基金托管人"] = choose(custodians, index, 84);
    row["基金经理人"] = s(fund_manager(index));
    // The total is the amount per payout times the number of payouts: 0.05 with 4 payouts gives
    // 0.20.
    row["成立来分红"] = dividends == 0 ? std::string("每份累计0.00元（0次）")
                                       : s(QStringLiteral("每份累计%1元（%2次）")
                                               .arg(fixed(pick(index, 85, 0.01, 0.12, 2) * dividends, 2))
                                               .arg(dividends));
    switch (fund_kind) {
    case Kind::MoneyMarket:
        row["管理费率"] = "0.15%（每年）";
        row["托管费率"] = "0.05%（每年）";
        row["销售服务费率"] = "0.25%（每年）";
        row["最高认购费率"] = "0.00%（前端）";
        row["最高申购费率"] = "0.00%（前端）";
        row["最高赎回费率"] = "0.00%（前端）";
        row["业绩比较基准"] = "七天通知存款利率（税后）";
        row["跟踪标的"] = "该基金无跟踪标的";
        break;
    // The braces are needed because a switch may not jump past the initialisation of theme to a
    // later case.
    case Kind::ExchangeTraded: {
        const QString theme = QString::fromUtf8(choose(etf_themes, index, 13).han);
        row["管理费率"] = "0.50%（每年）";
        row["托管费率"] = "0.10%（每年）";
        row["销售服务费率"] = "---（每年）";
        row["最高认购费率"] = "0.80%（前端）";
        row["最高申购费率"] = "---（前端）";
        row["最高赎回费率"] = "---（前端）";
        row["业绩比较基准"] = s(theme + QStringLiteral("指数收益率"));
        row["跟踪标的"] = s(theme + QStringLiteral("指数"));
        break;
    }
    case Kind::OpenEnd:
        row["管理费率"] = s(fixed(pick(index, 86, 0.3, 1.5, 1), 2) + QStringLiteral("%（每年）"));
        row["托管费率"] = s(fixed(pick(index, 87, 0.05, 0.25, 2), 2) + QStringLiteral("%（每年）"));
        // Same draw as the share class in short_name_words: C shares get 0.40%, A shares 0.00%.
        row["销售服务费率"] = mix(index, 16) % 2 ? "0.40%（每年）" : "0.00%（每年）";
        row["最高认购费率"] = "1.20%（前端）";
        row["最高申购费率"] = "1.50%（前端）";
        row["最高赎回费率"] = "1.50%（前端）";
        row["业绩比较基准"] = "中证800指数收益率×80%+中债综合指数收益率×20%";
        row["跟踪标的"] = "该基金无跟踪标的";
        break;
    }
    return row;
}

// The returned reference points into the cache and stays valid as long as this object lives, since
// a slot is not written again once filled.
const QByteArray &SampleData::bulk_body(BulkList list) const
{
    const auto slot = std::size_t(list);
    // Concurrent first callers of a list wait for a single build, while other lists have flags of
    // their own and can be built meanwhile. If the build throws, the flag stays unset and the next
    // call tries again.
    std::call_once(cache_->once[slot], [this, list, slot] {
        json funds = json::array();
        // Rows come in index order and therefore in ascending code order. With 100 funds the
        // open-end list has 80 rows, the money and exchange-traded lists 10 each, and the archive
        // and rating lists 100.
        for (int index = 0; index < fund_count_; ++index) {
            switch (list) {
            case BulkList::FundArchive:
                funds.push_back(archive_row(index));
                break;
            case BulkList::OpenFundNetValue:
                if (kind(index) == Kind::OpenEnd)
                    funds.push_back(open_fund_net_value_row(index));
                break;
            case BulkList::MoneyFundRealTimeEarnings:
                if (kind(index) == Kind::MoneyMarket)
                    funds.push_back(money_fund_earnings_row(index));
                break;
            case BulkList::ExchangeTradedFundNetValue:
                if (kind(index) == Kind::ExchangeTraded)
                    funds.push_back(exchange_traded_net_value_row(index));
                break;
            case BulkList::FundRatingAll:
                funds.push_back(rating_row(index));
                break;
            }
        }
        json body = json::object();
        body["code"] = 200;
        body["message"] = "success";
        body["data"] = json::object({{"funds", std::move(funds)}});
        // Stored as serialised bytes, so later calls neither build rows nor format JSON.
        cache_->bodies[slot] = QByteArray::fromStdString(body.dump());
    });
    return cache_->bodies[slot];
}
