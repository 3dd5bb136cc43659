/*
 * Computes the replies of the detail tabs instead of storing them. Each handler resolves the fund
 * with fund_index and answers 400 with an empty array or object when the index is negative.
 * Otherwise most figures come from mix(index, salt): a remainder sets the range and round_to the
 * digits. No random source or clock is involved and nothing is kept between requests, so a changed
 * salt or modulus is what changes the figures.
 */
#include "routes.h"

#include "reply_helpers.h"
#include "route_table.h"
#include "sample_data.h"
#include "sample_math.h"
#include "service_state.h"

#include <QDate>

#include <cmath>

// The information tabs of the fund detail windows: analysis, profit probability, performance,
// basic information, managers, announcements, and the money-market earnings history. Every value
// follows from the fund's index; some figures come as numbers and some as texts, as the service
// sends either.

using namespace reply_helpers;
using namespace sample_math;

namespace {

// Spreads neighbouring indexes and salts over a wide range, repeatably: mix(1, 2) is 7919 + 209458
// = 217377. The mask clears the sign bit, so remainders of the result are never negative. The sum
// is a signed int and must stay below 2^31; index 19,999 with salt 3006 reaches about 473 million.
int mix(int index, int salt)
{
    return (index * 7919 + salt * 104729) & 0x7fffffff;
}

// GET /fund/fund_individual_analysis_xq_df: the risk rows of 近1年, 近3年 and 近5年; funds younger
// than five years (every fifth) lack the 5-year row. Ranks come as numbers or integer texts.
ServiceReply analysis(const ServiceRequest &request, ServiceState &state)
{
    QString error;
    const int index = fund_index(request, state, &error);
    if (index < 0)
        return api_reply(json::array(), 400, error);
    json rows = json::array();
    const int years[] = {1, 3, 5};
    for (int k = 0; k < 3; ++k) {
        // k == 2 is the 5-year row, so indexes 0, 5 and 10 get two rows.
        if (k == 2 && index % 5 == 0)
            continue;
        // One seed feeds the whole row, and different moduli keep the figures from moving
        // together. Index 1 with k = 0 has seed 7919: income 20 + 79 = 99, volatility 8 + 4.19 =
        // 12.19, drawdown -24.19.
        const int seed = mix(index, k);
        json row = json::object();
        row["周期"] = str(QStringLiteral("近%1年").arg(years[k]));
        // Runs from 20 to 99. The 3-year row sends it as text and the others as a number.
        const int income = 20 + seed % 80;
        if (k == 1)
            row["较同类风险收益比"] = str(QString::number(income));
        else
            row["较同类风险收益比"] = income;
        row["较同类抗风险波动"] = 10 + (seed / 7) % 90;
        row["年化波动率"] = round_to(8.0 + (seed % 1500) / 100.0, 2);
        // Runs from -0.50 to 2.49. The text form keeps two decimals, so 0.5 is sent as "0.50".
        if (k == 2)
            row["年化夏普比率"] = str(QString::number(round_to(-0.5 + (seed % 300) / 100.0, 2), 'f', 2));
        else
            row["年化夏普比率"] = round_to(-0.5 + (seed % 300) / 100.0, 2);
        // Negated after rounding, so it lies between -5.00 and -34.99.
        row["最大回撤"] = -round_to(5.0 + (seed % 3000) / 100.0, 2);
        rows.push_back(std::move(row));
    }
    return api_reply(rows);
}

// GET /fund/fund_individual_profit_probability_xq: holding periods with their average return and
// profit probability; two periods tie for the highest probability (the earlier is named).
ServiceReply profit_probability(const ServiceRequest &request, ServiceState &state)
{
    QString error;
    const int index = fund_index(request, state, &error);
    if (index < 0)
        return api_reply(json::array(), 400, error);
    const QStringList periods = {QStringLiteral("满6个月"), QStringLiteral("满1年"), QStringLiteral("满2年"),
                                 QStringLiteral("满3年"), QStringLiteral("满5年")};
    // Runs from 55 to 84, which puts the probabilities between 48.5 and 88.25.
    const int base = 55 + mix(index, 9) % 30;
    // The third and fourth entries are the same expression and are not rounded later, so the tie
    // is exact.
    const double probabilities[] = {base - 6.5, base - 2.0, base + 4.25, base + 4.25, base + 1.5};
    const double returns[] = {-1.35, 2.8, 6.4, 11.92, 18.0};
    json rows = json::array();
    for (int k = 0; k < periods.size(); ++k) {
        json row = json::object();
        row["持有时长"] = str(periods.at(k));
        // The fund adds 0 to 0.6, so the first period stays negative for each fund, from -1.35 to
        // -0.75.
        row["平均收益"] = round_to(returns[k] + (index % 7) * 0.1, 2);
        row["盈利概率"] = std::min(100.0, probabilities[k]);
        rows.push_back(std::move(row));
    }
    return api_reply(rows);
}

// GET /fund/fund_individual_achievement_xq: yearly rows from the establishment year (at most
// eight) and period rows; one zero return, ranks as "12/345" texts, one rank missing.
ServiceReply achievement(const ServiceRequest &request, ServiceState &state)
{
    QString error;
    const int index = fund_index(request, state, &error);
    if (index < 0)
        return api_reply(json::array(), 400, error);
    json rows = json::array();
    // Years before 2018 are raised to 2018. A fund set up in 2021 gets five yearly rows, 2025 down
    // to 2021; one set up after 2025 gets none and keeps only the period rows.
    const int first_year =
        std::max(QDate::fromString(SampleData::establishment_date(index), Qt::ISODate).year(), 2018);
    for (int year = 2025; year >= first_year; --year) {
        // The year itself is the salt, so a year's figures do not depend on how many rows the fund
        // has.
        const int seed = mix(index, year);
        json row = json::object();
        row["业绩类型"] = "年度业绩";
        row["周期"] = str(QStringLiteral("%1年度").arg(year));
        // The zero appears only for funds whose rows reach back to 2022. Other years run from -25
        // to 34.99.
        row["本产品区间收益"] = year == 2022 ? 0.0 : round_to(-25.0 + (seed % 6000) / 100.0, 4);
        row["本产品最大回撒"] = -round_to(3.0 + (seed % 2500) / 100.0, 4);
        // The earliest year lacks the member altogether instead of holding an empty text.
        // Elsewhere the rank is at most 900 and the count at least 900, so a rank never exceeds
        // its count.
        if (year != first_year)
            row["周期收益同类排名"] = str(QStringLiteral("%1/%2").arg(1 + seed % 900).arg(900 + index % 300));
        rows.push_back(std::move(row));
    }
    const QStringList periods = {QStringLiteral("近1月"), QStringLiteral("近3月"), QStringLiteral("近6月"),
                                 QStringLiteral("近1年"), QStringLiteral("近3年"), QStringLiteral("今年来")};
    for (int k = 0; k < periods.size(); ++k) {
        // Salts 100 to 105 stay clear of the years used as salts above, so period rows do not
        // reuse a yearly seed.
        const int seed = mix(index, 100 + k);
        json row = json::object();
        row["业绩类型"] = "阶段业绩";
        row["周期"] = str(periods.at(k));
        row["本产品区间收益"] = round_to(-8.0 + (seed % 2400) / 100.0, 4);
        row["本产品最大回撒"] = -round_to(1.0 + (seed % 1500) / 100.0, 4);
        row["周期收益同类排名"] = str(QStringLiteral("%1/%2").arg(1 + seed % 1200).arg(1200 + index % 200));
        rows.push_back(std::move(row));
    }
    return api_reply(rows);
}

// GET /fund/fund_basic_info: the objective, strategy and benchmark texts.
ServiceReply basic_info(const ServiceRequest &request, ServiceState &state)
{
    QString error;
    const int index = fund_index(request, state, &error);
    // data is an object on success, so the refusal sends an empty object where the row-based
    // handlers send an empty array.
    if (index < 0)
        return api_reply(json::object(), 400, error);
    json data = json::object();
    data["基金代码"] = str(SampleData::fund_code(index));
    data["投资目标"] = str(QStringLiteral("在严格控制风险的前提下，力求获得超越业绩比较基准的投资回报。"));
    data["投资策略"] = str(QStringLiteral("本基金以%1为主线，自上而下配置大类资产，自下而上精选个股；\n"
                                          "债券部分以久期管理为核心，兼顾流动性与信用风险。")
                               .arg(SampleData::fund_type(index)));
    // Both weights use the same remainder and so add up to 100: index 10 gives 70% and 30%. The
    // '%' after each placeholder stays in the text.
    data["业绩比较基准"] = str(QStringLiteral("沪深300指数收益率×%1%+中债综合指数收益率×%2%")
                                   .arg(60 + index % 30)
                                   .arg(40 - index % 30));
    return api_reply(data);
}

// Returns the k-th of the names joined by "、", or the first when there are fewer. split() yields
// at least one part even for an empty text, so first() is valid.
QString manager_name(int index, int k)
{
    const QStringList names = SampleData::fund_manager(index).split(QStringLiteral("、"));
    return names.value(k, names.first());
}

// GET /fund/fund_manager_basic_info: the current manager's profile, with a photo on this service.
ServiceReply manager_profile(const ServiceRequest &request, ServiceState &state)
{
    QString error;
    const int index = fund_index(request, state, &error);
    if (index < 0)
        return api_reply(json::object(), 400, error);
    const QString host = QString::fromUtf8(request.header("Host"));
    json data = json::object();
    // The Host header makes the address one the client already reaches. Photo names repeat every
    // 50 funds, so indexes 3 and 53 share one.
    data["avatar"] = str(QStringLiteral("http://%1/images/manager_%2.png").arg(host).arg(index % 50));
    data["name"] = str(manager_name(index, 0));
    data["resume"] =
        str(manager_name(index, 0) +
            QStringLiteral("先生/女士，硕士研究生，%1年起从事证券研究工作，历任研究员、基金经理助理，"
                           "现任%2基金经理。")
                .arg(2008 + index % 10)
                .arg(SampleData::fund_company(index)));
    return api_reply(data);
}

// GET /fund/get_fund_manager_by_fund_code: one or two manager records (the first is shown); the
// tenure in days as a number or as text.
ServiceReply managers(const ServiceRequest &request, ServiceState &state)
{
    QString error;
    const int index = fund_index(request, state, &error);
    if (index < 0)
        return api_reply(json::array(), 400, error);
    json rows = json::array();
    // Two is the upper limit, however many names the text holds.
    const int count = SampleData::fund_manager(index).contains(QStringLiteral("、")) ? 2 : 1;
    for (int k = 0; k < count; ++k) {
        const int seed = mix(index, 40 + k);
        json row = json::object();
        row["name"] = str(manager_name(index, k));
        // The first manager of every ninth fund has exactly 730 days; the others have 200 to 4199.
        const int days = k == 0 && index % 9 == 0 ? 730 : 200 + seed % 4000;
        // Even indexes send a number and odd ones a text. The value is in days although the key
        // speaks of years.
        if (index % 2 == 0)
            row["total_years_of_experience"] = days;
        else
            row["total_years_of_experience"] = str(QString::number(days));
        row["company"] = str(SampleData::fund_company(index));
        row["current_total_assets"] = round_to(5.0 + (seed % 90000) / 100.0, 2);
        // Indexes 1, 5, 9 and so on send a text that is always a loss, -20.00 to -5.01. The rest
        // send a number from -10.00 to 189.99.
        if (index % 4 == 1)
            row["best_returns"] = str(QString::number(round_to(-20.0 + (seed % 1500) / 100.0, 2), 'f', 2));
        else
            row["best_returns"] = round_to(-10.0 + (seed % 20000) / 100.0, 2);
        rows.push_back(std::move(row));
    }
    return api_reply(rows);
}

// GET /fund/get_fund_manager_current_funds_by_fund_code: the funds the manager runs now, the
// asked fund first; one entry has no ranks.
ServiceReply manager_funds(const ServiceRequest &request, ServiceState &state)
{
    QString error;
    const int index = fund_index(request, state, &error);
    if (index < 0)
        return api_reply(json::array(), 400, error);
    json rows = json::array();
    const int total = state.data().fund_count();
    for (int k = 0; k < 6; ++k) {
        // k = 0 gives the asked fund, and the remainder wraps past the end: index 19,995 of 20,000
        // is followed by 6, 17 and 28. The six differ whenever there are more than 55 funds. total
        // is not zero here, since an index was found.
        const int other = (index + k * 11) % total;
        // Seeded by the listed fund and its position, so one fund can show different ranks in the
        // lists of two others.
        const int seed = mix(other, 60 + k);
        json row = json::object();
        row["fund_code"] = str(SampleData::fund_code(other));
        row["fund_abbr"] = str(SampleData::fund_abbr(other));
        // The fifth entry has no "ranks" member at all. Where present, it is an array holding one
        // object, with the two-year figure as text.
        if (k != 4) {
            json rank = json::object();
            rank["past_3_month"] = round_to(-5.0 + (seed % 1500) / 100.0, 2);
            rank["past_6_month"] = round_to(-8.0 + (seed % 2000) / 100.0, 2);
            rank["past_year"] = round_to(-12.0 + (seed % 3500) / 100.0, 2);
            rank["past_2_year"] = str(QString::number(round_to(-20.0 + (seed % 5000) / 100.0, 2), 'f', 2));
            rank["this_year"] = round_to(-6.0 + (seed % 1800) / 100.0, 2);
            row["ranks"] = json::array({rank});
        }
        rows.push_back(std::move(row));
    }
    return api_reply(rows);
}

// The announcements of one category: `count` rows over several years, dates in the "T" form or
// plain, two rows on one day, in no particular order.
json announcement_rows(int index, const QString &category, int count, int salt)
{
    json rows = json::array();
    // A fixed day instead of today's date, so the dates do not move with the clock.
    const QDate last(2026, 5, 20);
    const QString abbr = SampleData::fund_abbr(index);
    for (int k = 0; k < count; ++k) {
        const int seed = mix(index, salt + k);
        // Row 1 takes its day from mix(index, salt), which is row 0's seed, so these two always
        // share a day. Days lie 0 to 1499 before the last one.
        const QDate day = k == 1 ? last.addDays(-(mix(index, salt) % 1500)) : last.addDays(-(seed % 1500));
        const QString date = k % 3 == 0 ? day.toString(Qt::ISODate)
                                        : day.toString(Qt::ISODate) + QStringLiteral("T00:00:00.000");
        json row = json::object();
        row["公告标题"] = str(abbr + category + QStringLiteral("(%1)").arg(k + 1));
        row["公告日期"] = str(date);
        // The day, then a number padded to eight digits: index 12, salt 300 and k = 5 give 1200 +
        // 305, written "00001505".
        row["报告ID"] = str(QStringLiteral("AN%1%2")
                                .arg(day.toString(QStringLiteral("yyyyMMdd")))
                                .arg(index * 100 + salt + k, 8, 10, QLatin1Char('0')));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Common body of the three announcement routes, which differ only in category text, row count and
// salt.
ServiceReply announcements(const ServiceRequest &request, ServiceState &state, const QString &category,
                           int count, int salt)
{
    QString error;
    const int index = fund_index(request, state, &error);
    if (index < 0)
        return api_reply(json::array(), 400, error);
    return api_reply(announcement_rows(index, category, count, salt));
}

// GET /fund/money_fund_history_earnings: about 3,000 daily rows, newest first, for a
// money-market fund. One day earns "0.0000", one has "---" earnings, one an empty yield; values
// come as texts, every tenth as numbers.
ServiceReply money_history(const ServiceRequest &request, ServiceState &state)
{
    QString error;
    const int index = fund_index(request, state, &error);
    if (index < 0)
        return api_reply(json::array(), 400, error);
    json rows = json::array();
    const QDate last = SampleData::last_day();
    const int days = 3000;
    for (int k = 0; k < days; ++k) {
        const QDate day = last.addDays(-k);
        // A slow wave of about 283 days, shifted by the fund's index. With the small daily part
        // added, earnings stay between 0.33 and 0.62 and the yield between 1.0 and 2.4.
        const double wave = std::sin((k + index) / 45.0);
        const double earnings = round_to(0.45 + 0.12 * wave + (mix(index, k) % 100) / 2000.0, 4);
        const double yield = round_to(1.6 + 0.6 * wave + (mix(index, k + 7) % 100) / 500.0, 4);
        json row = json::object();
        row["净值日期"] = str(day.toString(Qt::ISODate));
        // The special rows are tested before the general forms. Rows 3, 13, 23 and so on send both
        // figures as numbers; row 12 below loses only its yield and keeps its earnings.
        if (k == 5)
            row["每万份收益"] = "0.0000";
        else if (k == 9)
            row["每万份收益"] = "---";
        else if (k % 10 == 3)
            row["每万份收益"] = earnings;
        else
            row["每万份收益"] = str(QString::number(earnings, 'f', 4));
        if (k == 12)
            row["7日年化收益率"] = "";
        else if (k % 10 == 3)
            row["7日年化收益率"] = yield;
        else
            row["7日年化收益率"] = str(QString::number(yield, 'f', 4));
        // Purchases are suspended on rows 7, 207, 407 and so on, 15 of the 3000.
        row["申购状态"] = k % 200 == 7 ? "暂停申购" : "开放申购";
        row["赎回状态"] = "开放赎回";
        rows.push_back(std::move(row));
    }
    return api_reply(rows);
}

} // namespace

void register_fund_detail_page_routes(RouteTable &table)
{
    table.add("GET", QStringLiteral("/fund/fund_individual_analysis_xq_df"), analysis);
    table.add("GET", QStringLiteral("/fund/fund_individual_profit_probability_xq"), profit_probability);
    table.add("GET", QStringLiteral("/fund/fund_individual_achievement_xq"), achievement);
    table.add("GET", QStringLiteral("/fund/fund_basic_info"), basic_info);
    table.add("GET", QStringLiteral("/fund/fund_manager_basic_info"), manager_profile);
    table.add("GET", QStringLiteral("/fund/get_fund_manager_by_fund_code"), managers);
    table.add("GET", QStringLiteral("/fund/get_fund_manager_current_funds_by_fund_code"), manager_funds);
    // Rows use the salts from the given one to salt + count - 1, here 0 to 119, then 300 to 323
    // and 600 to 605 below. A new category needs a range of its own, or its dates repeat
    // another's.
    table.add("GET", QStringLiteral("/fund/fund_announcement_all"),
              [](const ServiceRequest &request, ServiceState &state) {
                  return announcements(request, state, QStringLiteral("公告"), 120, 0);
              });
    table.add("GET", QStringLiteral("/fund/fund_announcement_report_em"),
              [](const ServiceRequest &request, ServiceState &state) {
                  return announcements(request, state, QStringLiteral("定期报告"), 24, 300);
              });
    table.add("GET", QStringLiteral("/fund/fund_announcement_personnel_em_df"),
              [](const ServiceRequest &request, ServiceState &state) {
                  return announcements(request, state, QStringLiteral("基金经理变更公告"), 6, 600);
              });
    table.add("GET", QStringLiteral("/fund/money_fund_history_earnings"), money_history);
}
