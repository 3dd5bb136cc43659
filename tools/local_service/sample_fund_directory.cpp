/*
 * Builds JSON rows for fund companies, managers, dividends, splits and new funds from small
 * constant tables and arithmetic on a row number. Nothing is remembered between calls, so the
 * functions can be called in any order. Company names feed both the company rows and, through a
 * narrower index range, the managers; fund codes and names come from SampleData by fund index.
 * Certain remainders of the row number switch a field between number, text, null, blank and
 * absent, so a client reading the rows meets these mixed forms.
 */
#include "sample_fund_directory.h"

#include "sample_data.h"

#include <QDate>

namespace sample_fund_directory {

namespace {

// Pairs UTF-8 text with its Latin initials, one capital per character: 晓明 goes with XM. Names and
// letters are read from the same entry by separate functions, so both fields must be edited
// together.
struct Syllable
{
    const char *han;
    const char *letter;
};

// First characters with the capital of their reading; the digits and Latin names come apart.
const Syllable heads[] = {{"安", "A"}, {"博", "B"}, {"长", "C"}, {"大", "D"}, {"鄂", "E"}, {"富", "F"},
                          {"国", "G"}, {"华", "H"}, {"嘉", "J"}, {"凯", "K"}, {"联", "L"}, {"民", "M"},
                          {"南", "N"}, {"鹏", "P"}, {"前", "Q"}, {"融", "R"}, {"上", "S"}, {"泰", "T"},
                          {"万", "W"}, {"兴", "X"}, {"易", "Y"}, {"中", "Z"}};
// Company names depend on this count (22) twice, for the head and for the round, so adding a head
// renames most companies.
constexpr int head_count = int(sizeof(heads) / sizeof(heads[0]));

const char *tails[] = {"信", "银", "海", "源", "盛", "和", "达", "远", "丰", "成"};
constexpr int tail_count = int(sizeof(tails) / sizeof(tails[0]));

const Syllable surnames[] = {{"白", "B"}, {"陈", "C"}, {"邓", "D"}, {"冯", "F"}, {"高", "G"},
                             {"何", "H"}, {"金", "J"}, {"孔", "K"}, {"李", "L"}, {"马", "M"},
                             {"宁", "N"}, {"潘", "P"}, {"秦", "Q"}, {"任", "R"}, {"孙", "S"},
                             {"唐", "T"}, {"王", "W"}, {"徐", "X"}, {"杨", "Y"}, {"张", "Z"}};
constexpr int surname_count = int(sizeof(surnames) / sizeof(surnames[0]));
const Syllable given[] = {{"晓明", "XM"}, {"建国", "JG"}, {"丽", "L"},   {"一帆", "YF"}, {"涛", "T"},
                          {"静怡", "JY"}, {"子轩", "ZX"}, {"海", "H"},   {"若溪", "RX"}, {"志强", "ZQ"},
                          {"晨", "C"},    {"思远", "SY"}, {"博文", "BW"}};
constexpr int given_count = int(sizeof(given) / sizeof(given[0]));

std::string s(const QString &text)
{
    return text.toStdString();
}

QString date_text(const QDate &date)
{
    return date.toString(Qt::ISODate);
}

// Spreads an index over 0 to 8388607; the salt gives one index unrelated values for different
// fields. The arithmetic is unsigned so that it wraps instead of overflowing, and the mask keeps
// the result non-negative, so a remainder taken from it is too. Example: mix(0, 1) is 40503 >> 8 =
// 158.
int mix(int index, int salt)
{
    return int((unsigned(index) * 2654435761u + unsigned(salt) * 40503u) >> 8) & 0x7fffff;
}

} // namespace

int company_count()
{
    return 230;
}

// The special remainders are tested first and win over the tables. Names are not unique: indexes 7
// and 48 both give the A+B name, so a name cannot identify a company row.
QString company_name(int index)
{
    if (index % 37 == 5)
        return QStringLiteral("%1号资产管理有限公司").arg(index % 10);
    if (index % 41 == 7)
        return QStringLiteral("A+B基金管理有限公司");
    if (index % 43 == 9)
        return QStringLiteral("Harbor基金管理有限公司");
    const Syllable &head = heads[index % head_count];
    // The tail changes once per full pass over the heads: index 23 has head 1 and round 1, giving
    // 博银.
    const int round = index / head_count;
    // From round 10 the tails start again, so the round is added to keep names apart: index 0
    // gives 安信, index 220 gives 安信10.
    return QString::fromUtf8(head.han) + QString::fromUtf8(tails[round % tail_count]) +
           (round >= tail_count ? QStringLiteral("%1").arg(round) : QString()) +
           QStringLiteral("基金管理有限公司");
}

// Works from the finished name, because the special names ignore the head table. The table lookup
// at the end must use the same index expression as company_name.
QString company_letter(int index)
{
    const QString name = company_name(index);
    if (name.at(0).isDigit())
        return {};
    if (name.at(0).unicode() < 0x80)
        return name.left(1).toUpper();
    return QString::fromUtf8(heads[index % head_count].letter);
}

json company_row(int index)
{
    json row = json::object();
    row["name"] = s(company_name(index));
    // A blank text stands for an unknown date. Otherwise the day is up to 7999 days after the base
    // date: company 0 adds 158 days and gets 1998-08-06.
    row["establishment_date"] =
        index % 29 == 3
            ? std::string()
            : s(date_text(QDate(1998, 3, 1).addDays(mix(index, 1) % 8000)) + QStringLiteral(" 00:00:00"));
    const int scale_cents = mix(index, 2) % 900000;
    // The order matters: index 55 meets both tests and gets 0. The two whole forms are JSON
    // integers and the last is a floating-point number. Company 0 has 316 cents, and integer
    // division leaves 3.
    if (index % 17 == 4)
        row["manage_scale"] = 0;
    else if (index % 5 == 0)
        row["manage_scale"] = scale_cents / 100; // whole
    else
        row["manage_scale"] = scale_cents / 100.0;
    row["funds_num"] = 1 + mix(index, 3) % 300;
    if (index % 31 == 2)
        row["manager_num"] = nullptr;
    else
        row["manager_num"] = 1 + mix(index, 4) % 80;
    row["update_date"] = "2026-05-25";
    return row;
}

int manager_count()
{
    return 260;
}

// The 20 surnames and 13 given names make 260 pairs, and adding index / 20 to the given-name index
// makes the 260 managers use each pair once. Without it, surname and given name would advance in
// step. Index 20 gives surname 0 and given name (1 + 20) % 13 = 8, so 白若溪.
QString manager_name(int index)
{
    return QString::fromUtf8(surnames[index % surname_count].han) +
           QString::fromUtf8(given[(index / surname_count + index) % given_count].han);
}

QString manager_letter(int index)
{
    return QString::fromUtf8(surnames[index % surname_count].letter);
}

// Must pick the given name with the same expression as manager_name, or the initials stop matching
// the name; index 20 gives BRX.
QString manager_pinyin(int index)
{
    return manager_letter(index) +
           QString::fromUtf8(given[(index / surname_count + index) % given_count].letter);
}

QString manager_key(int index)
{
    return manager_name(index) + QStringLiteral("-%1").arg(30000 + index);
}

// Since 7 and 60 share no factor, 60 consecutive managers reach each of the first 60 companies
// once; manager 60 starts again at company 0.
QString manager_company(int index)
{
    return company_name((index * 7) % 60);
}

json manager_funds(int index)
{
    json funds = json::array();
    if (index % 12 == 11)
        return funds;
    const int count = 1 + mix(index, 5) % 3;
    for (int k = 0; k < count; ++k) {
        // Steps of three keep neighbouring managers on different funds until the remainder wraps:
        // manager 33 starts at fund 99 and goes on with 0 and 1.
        const int fund = (index * 3 + k) % 100;
        json row = json::object();
        // Apart from the fund code and name, the values depend on the manager alone, so they
        // repeat in all rows of one manager. The id is the number that ends manager_key.
        row["manager_id"] = s(QString::number(30000 + index));
        row["name"] = s(manager_name(index));
        if (index % 23 == 6)
            row["total_years_of_experience"] = nullptr;
        else
            row["total_years_of_experience"] = mix(index, 6) % 6000;
        row["current_total_assets"] = (mix(index, 7) % 50000) / 100.0;
        if (index % 5 == 3)
            row["best_returns"] = s(QString::number((mix(index, 8) % 40000) / 100.0 - 50.0));
        else
            row["best_returns"] = (mix(index, 8) % 40000) / 100.0 - 50.0;
        row["company"] = s(manager_company(index));
        row["fund_code"] = s(SampleData::fund_code(fund));
        row["fund_abbr"] = s(SampleData::fund_abbr(fund));
        funds.push_back(row);
    }
    return funds;
}

// Keeps the first appearance of each name. The 60 companies reached yield 58 names, because two of
// the special names occur twice among them.
json manager_company_names()
{
    json names = json::array();
    QStringList seen;
    for (int i = 0; i < manager_count(); ++i) {
        const QString name = manager_company(i);
        if (!seen.contains(name)) {
            seen.append(name);
            names.push_back(s(name));
        }
    }
    // A blank name closes the list, so a client has to handle an entry without text.
    names.push_back("");
    return names;
}

int dividend_rank_count()
{
    return 250;
}

json dividend_rank_row(int index)
{
    // Page 1 (of 100) repeats the code of its row 2 at row 6.
    const int fund = index == 6 ? 2 : index;
    json row = json::object();
    row["fund_code"] = s(SampleData::fund_code(fund));
    row["fund_abbr"] = s(SampleData::fund_abbr(fund));
    // Amounts fall with the index, except that row 6 gets 0.5 extra: 244 * 0.0137 + 0.5 = 3.8428,
    // above the 3.425 of row 0. The repeated fund thus has two different amounts, and the order is
    // broken there.
    const double dividends = (dividend_rank_count() - index) * 0.0137 + (index == 6 ? 0.5 : 0.0);
    if (index % 3 == 1)
        row["cumulative_dividends"] = s(QString::number(dividends, 'f', 5));
    else
        row["cumulative_dividends"] = dividends;
    row["cumulative_count"] = 1 + (dividend_rank_count() - index) / 10;
    row["establishment_date"] = s(SampleData::establishment_date(fund) + QStringLiteral("T00:00:00"));
    return row;
}

json dividend_rows()
{
    json rows = json::array();
    int n = 0;
    // The row number n runs on across the years while k restarts, so funds keep rotating and dates
    // restart each year. Years descend, but dates inside a year jump: k = 0, 1, 2 give 1 January,
    // 4 June and 7 November.
    for (int year = 2026; year >= 2020; --year) {
        const int count = 12 + (year * 13) % 49;
        for (int k = 0; k < count; ++k, ++n) {
            const int fund = (n * 7) % 100;
            // The day is at most 25, so it is valid in February too, and the payment three days
            // later stays in the same month.
            const QDate record = QDate(year, 1 + (k * 5) % 12, 1 + (k * 3) % 27);
            json row = json::object();
            // The key is left out rather than set to null; the row still carries the short name of
            // fund 19.
            if (n != 17)
                row["fund_code"] = s(SampleData::fund_code(fund));
            row["fund_abbr"] = s(SampleData::fund_abbr(fund));
            row["record_date"] = s(date_text(record));
            row["ex_dividend_date"] = s(date_text(record.addDays(1)));
            if (k % 4 == 1)
                row["dividend"] = s(QString::number(0.01 + (n % 90) * 0.0123, 'f', 4));
            else
                row["dividend"] = 0.01 + (n % 90) * 0.0123;
            row["dividend_payment_date"] = s(date_text(record.addDays(3)));
            rows.push_back(row);
        }
    }
    return rows;
}

json split_rows()
{
    json rows = json::array();
    int n = 0;
    for (int year = 2026; year >= 2020; --year) {
        const int count = 8 + (year * 7) % 33;
        for (int k = 0; k < count; ++k, ++n) {
            const int fund = (n * 11) % 100;
            json row = json::object();
            row["fund_code"] = s(SampleData::fund_code(fund));
            row["fund_abbr"] = s(SampleData::fund_abbr(fund));
            row["split_conversion_date"] = s(date_text(QDate(year, 1 + (k * 5) % 12, 1 + (k * 3) % 27)));
            row["split_type"] = k % 3 == 0 ? "份额分拆" : (k % 3 == 1 ? "份额折算" : "份额合并");
            // Three forms of the ratio: text from 0.90 to 1.09, the integer 2, and a
            // floating-point number. They cycle by five and the types by three, so the
            // combinations vary.
            if (k % 5 == 2)
                row["split_conversion"] = s(QString::number(0.9 + (n % 20) * 0.01, 'f', 2));
            else if (k % 5 == 4)
                row["split_conversion"] = 2;
            else
                row["split_conversion"] = 1.0 + (n % 30) * 0.0371;
            rows.push_back(row);
        }
    }
    return rows;
}

json new_fund_rows(const QString &symbol)
{
    const bool all = symbol == QStringLiteral("全部");
    const bool selling = symbol == QStringLiteral("发行中");
    const bool coming = symbol == QStringLiteral("将发行");
    json rows = json::array();
    if (!all && !selling && !coming)
        return rows;
    const QDate today(2026, 5, 25);
    // Skipped rows still use up their i, so a row is the same under its own kind as under 全部.
    // Funds repeat after 100 rows: i = 0 and i = 100 both show fund 0, first as coming, then as
    // selling.
    for (int i = 0; i < 140; ++i) {
        const bool is_selling = i % 3 != 0;
        if ((selling && !is_selling) || (coming && is_selling))
            continue;
        const int fund = (i * 13) % 100;
        // Selling funds started at most 19 days ago and run for 30, so they are still open on the
        // fixed day; coming ones start 3 to 15 days after it.
        const QDate start = is_selling ? today.addDays(-(i % 20)) : today.addDays(3 + i % 15);
        json row = json::object();
        row["基金代码"] = s(SampleData::fund_code(fund));
        row["基金名称"] = s(SampleData::fund_name(fund));
        row["投资类型"] = s(SampleData::fund_type(fund).section(QLatin1Char('-'), 0, 0));
        row["募集起始日"] = s(date_text(start) + QStringLiteral("T00:00:00.000"));
        row["募集终止日"] = s(date_text(start.addDays(30)) + QStringLiteral("T00:00:00.000"));
        row["管理人"] = s(SampleData::fund_company(fund));
        row["基金经理"] = s(SampleData::fund_manager(fund));
        if (i % 11 == 4)
            row["认购费率"] = nullptr;
        else
            row["认购费率"] = (i % 4 == 0) ? json(1.2) : json(s(QStringLiteral("0.%1").arg(i % 9 + 1)));
        row["最低认购"] = s(QStringLiteral("%1元").arg(i % 2 ? 10 : 1));
        row["基金类型"] = s(SampleData::fund_type(fund));
        row["投资风格"] = i % 7 == 3 ? json(nullptr) : json(i % 2 ? "成长型" : "价值型");
        rows.push_back(row);
    }
    return rows;
}

} // namespace sample_fund_directory
