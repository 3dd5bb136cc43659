/*
 * Answers four GET routes with generated portfolio reports for sample funds: stocks, bonds and
 * industries of a year, and the asset split at one quarter end. The three year routes share one
 * path: read_year_request turns the query into a fund index and a year, reported_quarters picks
 * the quarters, mix gives each a seed, and report_shares with rotated_rows builds the rows. The
 * asset split uses the same quarters and seeds for a single date. Figures come from fund, year and
 * quarter alone, so a repeated request gets the same rows as long as the sample data stays the
 * same.
 */
#include "routes.h"

#include "reply_helpers.h"
#include "route_table.h"
#include "sample_data.h"
#include "service_state.h"

#include <QDate>

using namespace reply_helpers;

namespace {

// The quarters of `year` with a report for fund `index` (1..4, in order).
QList<int> reported_quarters(int index, int year)
{
    QList<int> quarters;
    const int first_year = QDate::fromString(SampleData::establishment_date(index), Qt::ISODate).year();
    // A year before the fund's first gives an empty list. The handlers turn that into an empty
    // reply, not a failure.
    if (year < first_year)
        return quarters;
    const QDate today = SampleData::last_day();
    for (int q = 1; q <= 4; ++q) {
        // One month on from the first of the quarter's last month and one day back gives the
        // quarter end whatever the month's length: q = 2 goes 06-01, 07-01, 06-30. The comparison
        // is strict, so a quarter ending on last_day itself is not reported yet.
        if (QDate(year, q * 3, 1).addMonths(1).addDays(-1) < today)
            quarters.append(q);
    }
    return quarters;
}

QString quarter_end(int year, int quarter)
{
    // The date arithmetic has to match reported_quarters, because individual_detail_hold compares
    // a requested date with this text and then looks the quarter up in that list.
    return QDate(year, quarter * 3, 1).addMonths(1).addDays(-1).toString(Qt::ISODate);
}

// A deterministic mix of the fund, the year and the quarter.
int mix(int index, int year, int quarter)
{
    // The mask clears the sign bit, so a seed is never negative and the remainders taken from it
    // can serve as list positions. Index 2, year 2025, quarter 1 gives 15838 + 62775 + 17 = 78630,
    // the seed used in the examples below.
    return (index * 7919 + year * 31 + quarter * 17) & 0x7fffffff;
}

// The shares of one report, largest first: decreasing by about 0.6 with one tie (ranks 3 and 4),
// written with two decimals ("7.50").
QList<double> report_shares(int count, int seed, double top)
{
    QList<double> shares;
    for (int i = 0; i < count; ++i) {
        // Position 4 reuses rank 3, which makes the tie; position 5 goes on with rank 5, so the
        // step after the tie is about 1.2.
        const int rank = i == 4 ? 3 : i;
        // The last term takes off at most 0.04, too little to upset the 0.6 steps. With top 9.5
        // and seed 78630 the list starts 9.50, 8.89, 8.28, 7.67, 7.67, 6.50.
        const double value = top - 0.6 * rank - 0.01 * ((seed + rank) % 5);
        // The floor keeps long lists positive: with top 9.5, rank 16 would give 9.5 - 9.6, below
        // zero, and becomes 0.05. Several rows at the end may therefore share that value.
        shares.append(std::max(0.05, std::round(value * 100.0) / 100.0));
    }
    return shares;
}

QString two_decimals(double value)
{
    // Fixed notation keeps trailing zeros, so 7.5 becomes "7.50".
    return QString::number(value, 'f', 2);
}

// The reply's rows are not in share order: rotated by the seed, so the page has to order them.
template <typename MakeRow> json rotated_rows(int count, int seed, MakeRow make_row)
{
    json rows = json::array();
    // Each position from 0 to count - 1 comes up exactly once, starting at seed % count: with 18
    // rows and seed 78630 the first row is position 6 and the last is position 5. make_row gets
    // the share position, not the row's place in the reply, so number and share stay matched.
    for (int k = 0; k < count; ++k)
        rows.push_back(make_row((k + seed) % count));
    return rows;
}

const QStringList &company_names()
{
    // Built once at the first call and then shared. The list has 22 names, and stock_hold relies
    // on this being at least its largest count (20) and having no common factor with its step of
    // 5.
    static const QStringList names{
        QStringLiteral("青岚科技"), QStringLiteral("远帆电子"), QStringLiteral("临川医药"),
        QStringLiteral("北辰能源"), QStringLiteral("松岩材料"), QStringLiteral("澄湖银行"),
        QStringLiteral("星野汽车"), QStringLiteral("白桦食品"), QStringLiteral("云栖软件"),
        QStringLiteral("长汀化工"), QStringLiteral("鹿鸣传媒"), QStringLiteral("南屿物流"),
        QStringLiteral("岱山机械"), QStringLiteral("秋实农业"), QStringLiteral("景和证券"),
        QStringLiteral("海棠通信"), QStringLiteral("枫桥地产"), QStringLiteral("霁月光伏"),
        QStringLiteral("清溪环保"), QStringLiteral("沐阳家电"), QStringLiteral("朗峰半导体"),
        QStringLiteral("锦川保险")};
    return names;
}

const QStringList &industry_names()
{
    // The 16 names exceed the at most 15 industries of a report, so industry_allocation can take
    // neighbouring names without a repeat.
    static const QStringList names{QStringLiteral("制造业"),
                                   QStringLiteral("金融业"),
                                   QStringLiteral("信息传输、软件和信息技术服务业"),
                                   QStringLiteral("批发和零售业"),
                                   QStringLiteral("房地产业"),
                                   QStringLiteral("采矿业"),
                                   QStringLiteral("交通运输、仓储和邮政业"),
                                   QStringLiteral("建筑业"),
                                   QStringLiteral("农、林、牧、渔业"),
                                   QStringLiteral("卫生和社会工作"),
                                   QStringLiteral("文化、体育和娱乐业"),
                                   QStringLiteral("租赁和商务服务业"),
                                   QStringLiteral("电力、热力、燃气及水生产和供应业"),
                                   QStringLiteral("科学研究和技术服务业"),
                                   QStringLiteral("水利、环境和公共设施管理业"),
                                   QStringLiteral("教育")};
    return names;
}

// The fund and year of a holdings request, or the failure reply.
struct YearRequest
{
    // index and year may be used only while failure is empty; index stays -1 when the query is
    // incomplete or the fund is unknown.
    int index = -1;
    int year = 0;
    std::optional<ServiceReply> failure;
};

YearRequest read_year_request(const ServiceRequest &request, ServiceState &state)
{
    YearRequest parsed;
    const QString code = request.query_value(QStringLiteral("symbol"));
    const QString year_text = request.query_value(QStringLiteral("year"));
    bool ok = false;
    // A missing or non-numeric year leaves ok false, and the request is refused before the fund is
    // looked up. A bad year therefore gives 400 even when the code is unknown too.
    parsed.year = year_text.toInt(&ok);
    if (code.isEmpty() || !ok) {
        parsed.failure = api_reply(json::array(), 400, QStringLiteral("缺少参数: symbol 或 year"));
        return parsed;
    }
    parsed.index = state.data().index_of(code);
    if (parsed.index < 0)
        parsed.failure = api_reply(json::array(), 404, QStringLiteral("未找到基金: ") + code);
    return parsed;
}

// GET /fund/fund_portfolio_stock_hold?symbol=&year=: every stock report of the year (12 to 20
// stocks per quarter). Money-market funds hold no stocks.
ServiceReply stock_hold(const ServiceRequest &request, ServiceState &state)
{
    const YearRequest parsed = read_year_request(request, state);
    if (parsed.failure)
        return *parsed.failure;
    json data = json::array();
    if (SampleData::kind(parsed.index) != SampleData::Kind::MoneyMarket) {
        for (int quarter : reported_quarters(parsed.index, parsed.year)) {
            const int seed = mix(parsed.index, parsed.year, quarter);
            // Seed 78630 leaves 6 when divided by 9, so this quarter has 18 stocks.
            const int count = 12 + seed % 9;
            const QList<double> shares = report_shares(count, seed, 9.5);
            const QStringList &names = company_names();
            const QString season = QStringLiteral("%1年%2季度股票投资明细").arg(parsed.year).arg(quarter);
            for (const json &row : rotated_rows(count, seed, [&](int i) {
                     // Steps of 5 through 22 names do not meet the same name twice within 22
                     // steps, so a report has no duplicate stock. Seed 78630 starts at 11232 % 22
                     // = 12, then takes 17, then 0.
                     const int pick = (seed / 7 + i * 5) % names.size();
                     json row;
                     row["序号"] = i + 1;
                     // Neighbouring picks are 37 apart while the fund adds at most 12, so two
                     // picks of one fund never share a code: pick 12 for index 2 gives 600446.
                     row["股票代码"] = str(QStringLiteral("%1").arg(600000 + pick * 37 + parsed.index % 13, 6,
                                                                    10, QLatin1Char('0')));
                     row["股票名称"] = str(names.at(pick));
                     row["占净值比例"] = str(two_decimals(shares.at(i)));
                     row["持股数"] = str(two_decimals(50.0 + ((seed + i * 13) % 900)));
                     row["持仓市值"] = str(two_decimals(shares.at(i) * 1234.5));
                     row["季度"] = str(season);
                     return row;
                 }))
                data.push_back(row);
        }
    }
    return api_reply(data);
}

// GET /fund/fund_portfolio_bond_hold?symbol=&year=: every bond report of the year (11 to 16 bonds
// per quarter); "序号" comes as a number or as a text.
ServiceReply bond_hold(const ServiceRequest &request, ServiceState &state)
{
    const YearRequest parsed = read_year_request(request, state);
    if (parsed.failure)
        return *parsed.failure;
    json data = json::array();
    for (int quarter : reported_quarters(parsed.index, parsed.year)) {
        // The division gives bonds a different seed from the stocks of the same quarter: 78630
        // becomes 26210, and the count is 11 + 2 = 13.
        const int seed = mix(parsed.index, parsed.year, quarter) / 3;
        const int count = 11 + seed % 6;
        // Money-market funds are not skipped here as they are for stocks and industries; their
        // list just starts at a higher share.
        const double top = SampleData::kind(parsed.index) == SampleData::Kind::MoneyMarket ? 12.0 : 8.0;
        const QList<double> shares = report_shares(count, seed, top);
        const QString season = QStringLiteral("%1年%2季度债券投资明细").arg(parsed.year).arg(quarter);
        for (const json &row : rotated_rows(count, seed, [&](int i) {
                 json row;
                 if (i % 2 == 0)
                     row["序号"] = i + 1;
                 else
                     row["序号"] = std::to_string(i + 1);
                 // Two-digit year, then a number from 1 to 90. For 2025 and seed 26210 position 0
                 // gives 2500 + 21, so code 192521 and name "25国债21". Positions advance by 3 and
                 // reach at most 45, so the numbers do not repeat within a quarter.
                 const int serial = (parsed.year % 100) * 100 + (seed + i * 3) % 90 + 1;
                 row["债券代码"] = str(QStringLiteral("%1").arg(190000 + serial, 6, 10, QLatin1Char('0')));
                 row["债券名称"] = str(QStringLiteral("%1国债%2")
                                           .arg(parsed.year % 100)
                                           .arg((seed + i * 3) % 90 + 1, 2, 10, QLatin1Char('0')));
                 row["占净值比例"] = str(two_decimals(shares.at(i)));
                 row["持仓市值"] = str(two_decimals(shares.at(i) * 2345.6));
                 row["季度"] = str(season);
                 return row;
             }))
            data.push_back(row);
    }
    return api_reply(data);
}

// GET /fund/fund_portfolio_industry_allocation?symbol=&year=: every industry report of the year
// (12 to 15 industries per quarter-end date).
ServiceReply industry_allocation(const ServiceRequest &request, ServiceState &state)
{
    const YearRequest parsed = read_year_request(request, state);
    if (parsed.failure)
        return *parsed.failure;
    json data = json::array();
    if (SampleData::kind(parsed.index) != SampleData::Kind::MoneyMarket) {
        for (int quarter : reported_quarters(parsed.index, parsed.year)) {
            const int seed = mix(parsed.index, parsed.year, quarter) / 5;
            const QStringList &names = industry_names();
            const int count = 12 + seed % 4;
            const QList<double> shares = report_shares(count, seed, 30.0);
            const QString deadline = quarter_end(parsed.year, quarter);
            for (const json &row : rotated_rows(count, seed, [&](int i) {
                     json row;
                     // Every third row, starting with the second, sends its number as text, so a
                     // reader has to accept both forms.
                     if (i % 3 == 1)
                         row["序号"] = std::to_string(i + 1);
                     else
                         row["序号"] = i + 1;
                     row["行业类别"] = str(names.at((seed + i) % names.size()));
                     row["占净值比例"] = str(two_decimals(shares.at(i)));
                     row["市值"] = str(two_decimals(shares.at(i) * 4567.8));
                     row["截止时间"] = str(deadline);
                     return row;
                 }))
                data.push_back(row);
        }
    }
    return api_reply(data);
}

// GET /fund/fund_individual_detail_hold?symbol=&quarter=yyyy-MM-dd: the asset allocation at one
// quarter end ("仓位占比" as a number or a decimal text). Money-market funds report no stocks.
ServiceReply individual_detail_hold(const ServiceRequest &request, ServiceState &state)
{
    const QString code = request.query_value(QStringLiteral("symbol"));
    const QDate date = QDate::fromString(request.query_value(QStringLiteral("quarter")), Qt::ISODate);
    if (code.isEmpty() || !date.isValid())
        return api_reply(json::array(), 400, QStringLiteral("缺少参数: symbol 或 quarter"));
    const int index = state.data().index_of(code);
    if (index < 0)
        return api_reply(json::array(), 404, QStringLiteral("未找到基金: ") + code);

    json data = json::array();
    // Maps months 1 to 3 to quarter 1 and so on: month 4 gives 6 / 3 = 2, month 12 gives 14 / 3 =
    // 4.
    const int quarter = (date.month() + 2) / 3;
    const bool quarter_end_date = date.toString(Qt::ISODate) == quarter_end(date.year(), quarter);
    // A valid date that is no quarter end, such as 2025-03-30, or a quarter without a report gets
    // an empty list rather than a failure.
    if (!quarter_end_date || !reported_quarters(index, date.year()).contains(quarter))
        return api_reply(data);

    const int seed = mix(index, date.year(), quarter);
    const bool money = SampleData::kind(index) == SampleData::Kind::MoneyMarket;
    // Seed 78630 of a fund that is not money-market gives stock 55 + 0 + 1.5 = 56.5, bond 8 + 10 +
    // 0.5 = 18.5, cash 23.0 and other 2.0.
    const double stock = money ? 0.0 : 55.0 + seed % 30 + (seed % 7) * 0.25;
    const double bond = money ? 60.0 + seed % 25 : 8.0 + seed % 20 + 0.5;
    // Cash takes what is left after 2.0 is set aside (1.5 for money-market funds), but not less
    // than 1.0 when stock and bond are both high. In that case the rest can turn negative, which
    // is why it is cut off at 0 when its row is added.
    const double cash = money ? 100.0 - bond - 1.5 : std::max(1.0, 100.0 - stock - bond - 2.0);
    const double other = std::round((100.0 - stock - bond - cash) * 100.0) / 100.0;
    // Taking the value as json lets one helper add both forms: stock and cash go out as numbers,
    // bond and other as two-decimal texts.
    auto add = [&data](const char *name, const json &value) {
        json row;
        row["资产类型"] = name;
        row["仓位占比"] = value;
        data.push_back(row);
    };
    if (!money)
        add("股票", stock);
    add("债券", str(two_decimals(bond)));
    add("现金", cash);
    add("其他", str(two_decimals(std::max(0.0, other))));
    return api_reply(data);
}

} // namespace

void register_fund_holdings_routes(RouteTable &table)
{
    table.add("GET", QStringLiteral("/fund/fund_portfolio_stock_hold"), stock_hold);
    table.add("GET", QStringLiteral("/fund/fund_portfolio_bond_hold"), bond_hold);
    table.add("GET", QStringLiteral("/fund/fund_portfolio_industry_allocation"), industry_allocation);
    table.add("GET", QStringLiteral("/fund/fund_individual_detail_hold"), individual_detail_hold);
}
