#include "sample_market_stats.h"

#include "sample_data.h"
#include "sample_math.h"

#include <QDate>

#include <cmath>

namespace sample_market_stats {

using namespace sample_math;

namespace {

// Quarter ends from 2017 up to the service's "now", newest first.
QList<QDate> report_dates()
{
    QList<QDate> dates;
    for (int year = 2017; year <= SampleData::last_day().year(); ++year) {
        for (int month = 3; month <= 12; month += 3) {
            const QDate end = QDate(year, month, 1).addMonths(1).addDays(-1);
            if (end <= SampleData::last_day())
                dates.prepend(end);
        }
    }
    return dates;
}

int mix(int a, int b)
{
    return (a * 7919 + b * 104729) & 0x7fffffff;
}

const char *const stock_names[] = {"贵州茅台", "宁德时代", "招商银行", "中国平安", "美的集团",
                                   "五粮液",   "隆基绿能", "立讯精密", "迈瑞医疗", "恒瑞医药",
                                   "紫金矿业", "比亚迪",   "长江电力", "海康威视", "药明康德",
                                   "伊利股份", "万华化学", "东方财富", "中国中免", "泸州老窖"};

struct Industry
{
    const char *code;
    const char *name;
};

const Industry industries[] = {
    {"A", "农、林、牧、渔业"},
    {"B", "采矿业"},
    {"C", "制造业"},
    {"D", "电力、热力、燃气及水生产和供应业"},
    {"E", "建筑业"},
    {"F", "批发和零售业"},
    {"G", "交通运输、仓储和邮政业"},
    {"H", "住宿和餐饮业"},
    {"I", "信息传输、软件和信息技术服务业"},
    {"J", "金融业"},
    {"K", "房地产业"},
    {"L", "租赁和商务服务业"},
    {"M", "科学研究和技术服务业"},
    {"N", "水利、环境和公共设施管理业"},
    {"O", "居民服务、修理和其他服务业"},
    {"P", "教育"},
    {"Q", "卫生和社会工作"},
    {"R", "文化、体育和娱乐业"},
    {"S", "综合"},
};

} // namespace

QString empty_report_date()
{
    return QStringLiteral("20200630");
}

namespace {
bool is_published(const QString &date);
}

json asset_allocation_rows()
{
    json rows = json::array();
    int i = 0;
    for (const QDate &date : report_dates()) {
        json row = json::object();
        row["报告期"] = (date.toString(Qt::ISODate) + QStringLiteral(" 00:00:00")).toStdString();
        row["基金覆盖家数"] = 9000 + 120 * (30 - i) + mix(i, 1) % 50;
        // A whole share sent as 12.0 once, a share as text once, a missing cash share once.
        if (i == 2)
            row["股票权益类占净资产比例"] = 12.0;
        else if (i == 4)
            row["股票权益类占净资产比例"] = "45.37";
        else
            row["股票权益类占净资产比例"] = round2(15.0 + (mix(i, 2) % 1500) / 100.0);
        row["债券固定收益类占净资产比例"] = round2(40.0 + (mix(i, 3) % 2000) / 100.0);
        if (i != 3)
            row["现金货币类占净资产比例"] = round2(5.0 + (mix(i, 4) % 900) / 100.0);
        row["基金市场净资产规模"] = round2(180000.0 + 2500.0 * (30 - i) + (mix(i, 5) % 1000) / 10.0);
        rows.push_back(row);
        ++i;
    }
    return rows;
}

json hold_structure_rows()
{
    json rows = json::array();
    int i = 0;
    for (const QDate &date : report_dates()) {
        if (date.month() != 6 && date.month() != 12)
            continue; // holders are disclosed twice a year
        json row = json::object();
        row["截止日期"] = date.toString(Qt::ISODate).toStdString() + (i % 2 ? " 00:00:00" : "");
        row["基金家数"] = 8000 + 200 * (20 - i);
        const double institutions = round2(40.0 + (mix(i, 7) % 1500) / 100.0);
        const double insiders = i == 1 ? 0.0 : round2((mix(i, 8) % 30) / 100.0 + 0.05);
        row["机构持有比列"] = i == 0 ? 12.0 : institutions;
        row["个人持有比列"] = round2(100.0 - institutions - insiders);
        if (i != 1)
            row["内部持有比列"] = insiders;
        row["总份额"] = round2(150000.0 + 6000.0 * (20 - i) + (mix(i, 9) % 100) / 10.0);
        rows.push_back(row);
        ++i;
    }
    return rows;
}

json scale_change_rows()
{
    json rows = json::array();
    int i = 0;
    for (const QDate &date : report_dates()) {
        json row = json::object();
        row["截止日期"] = date.toString(Qt::ISODate).toStdString();
        row["基金家数"] = 6000 + 180 * (35 - i);
        row["期间申购"] = round2(20000.0 + (mix(i, 11) % 800000) / 100.0);
        row["期间赎回"] = round2(18000.0 + (mix(i, 12) % 800000) / 100.0);
        row["期末总份额"] = i == 1 ? json(3.0 * 100000) : json(round2(150000.0 + 5000.0 * (35 - i)));
        if (i != 2)
            row["期末净资产"] = i == 0 ? 12.5 : round2(170000.0 + 5600.0 * (35 - i));
        rows.push_back(row);
        ++i;
    }
    return rows;
}

bool is_report_date(const QString &date)
{
    const QDate parsed = QDate::fromString(date, QStringLiteral("yyyyMMdd"));
    return parsed.isValid() && parsed.year() >= 2017 && parsed.month() % 3 == 0 &&
           parsed == QDate(parsed.year(), parsed.month(), 1).addMonths(1).addDays(-1);
}

namespace {
// Whether the statistics of a report date are out (a quarter end up to the service's "now").
bool is_published(const QString &date)
{
    return is_report_date(date) && date != empty_report_date() &&
           QDate::fromString(date, QStringLiteral("yyyyMMdd")) <= SampleData::last_day();
}
} // namespace

json heavily_held_stock_rows(const QString &date)
{
    json rows = json::array();
    if (!is_published(date))
        return rows;
    const QDate day = QDate::fromString(date, QStringLiteral("yyyyMMdd"));
    const int seed = day.year() * 4 + day.month() / 3;
    const int count = 230 + seed % 40; // three pages of 100
    const std::string period = day.toString(Qt::ISODate).toStdString() + " 00:00:00";
    for (int i = 0; i < count; ++i) {
        json row = json::object();
        row["股票代码"] =
            QStringLiteral("%1").arg(600000 + (mix(i, seed) % 4000), 6, 10, QLatin1Char('0')).toStdString();
        row["股票简称"] = stock_names[i % 20] + (i < 20 ? std::string() : std::to_string(i / 20));
        row["报告期"] = period;
        // Decreasing coverage with ties every few rows.
        row["基金覆盖家数"] = std::max(1, 2000 - 7 * (i / 2));
        row["持股总数"] = 50000000LL - 150000LL * i;
        if (i % 37 == 5)
            row["持股总市值"] = nullptr;
        else
            row["持股总市值"] = round2(3000000.0 - 9000.0 * i + (mix(i, seed + 1) % 100) / 10.0);
        rows.push_back(row);
    }
    return rows;
}

json industry_allocation_rows(const QString &date)
{
    json rows = json::array();
    if (!is_published(date))
        return rows;
    const QDate day = QDate::fromString(date, QStringLiteral("yyyyMMdd"));
    const int seed = day.year() * 4 + day.month() / 3;
    const std::string period = day.toString(Qt::ISODate).toStdString() + " 00:00:00";
    int i = 0;
    for (const Industry &industry : industries) {
        json row = json::object();
        row["行业编码"] = industry.code;
        row["证监会行业名称"] = industry.name;
        row["报告期"] = period;
        row["基金覆盖家数"] = 300 + mix(i, seed) % 4000;
        row["行业规模"] = i == 5 ? json(12.0) : json(round2(50.0 + (mix(i, seed + 2) % 2000000) / 100.0));
        if (i != 7)
            row["占净资产比例"] = i == 8 ? json(1.5) : json(round2((mix(i, seed + 3) % 3000) / 100.0));
        if (i == 9)
            row["占净资产比例"] = 1.5; // a tie with the row before
        rows.push_back(row);
        ++i;
    }
    return rows;
}

json company_scale_rows(const SampleData &data)
{
    // Company names: the archive's companies first (their funds keep their archive names), then
    // made-up ones; a few begin with a Latin letter or a digit.
    static const char *const first[] = {"华", "博", "汇", "中", "长", "广", "富", "东", "信", "银",
                                        "国", "平", "兴", "天", "金", "建", "鹏", "融", "创", "安"};
    static const char *const second[] = {"泰", "远", "丰", "盛", "达"};
    static const char *const latin[] = {"A股先锋", "Z字资本", "5G未来", "e时代", "K线"};
    QStringList names;
    for (int i = 0; i < data.fund_count() && names.size() < 20; ++i) {
        const QString name = SampleData::fund_company(i);
        if (!names.contains(name))
            names.append(name);
    }
    for (int a = 0; a < 20 && names.size() < 195; ++a)
        for (int b = 0; b < 5 && names.size() < 195; ++b)
            for (int c = 0; c < 2 && names.size() < 195; ++c)
                names.append(QString::fromUtf8(first[a]) + QString::fromUtf8(second[b]) +
                             (c ? QStringLiteral("资本") : QStringLiteral("基金管理有限公司")));
    for (const char *name : latin)
        names.append(QString::fromUtf8(name) + QStringLiteral("基金管理有限公司"));

    const int company_count = static_cast<int>(names.size());
    QList<json> funds(company_count, json::array());
    for (int i = 0; i < data.fund_count(); ++i) {
        // Half of the funds stay with their archive company, the rest spread over all companies,
        // the first companies getting the most.
        int company = -1;
        if (i % 2 == 0)
            company = static_cast<int>(names.indexOf(SampleData::fund_company(i)));
        if (company < 0) {
            const int r = mix(i, 31) % 10000;
            company = static_cast<int>((static_cast<long long>(r) * r / 10000) * company_count / 10000);
        }
        json fund = json::object();
        fund["name"] = SampleData::fund_abbr(i).toStdString();
        const double size =
            round2(std::pow((mix(i, 37) % 1000) / 1000.0, 3) * 600.0 + (mix(i, 41) % 100) / 400.0);
        if (i % 997 == 11)
            fund["size"] = QString::number(size, 'f', 2).toStdString(); // a number sent as text
        else
            fund["size"] = size;
        funds[company].push_back(fund);
    }

    json rows = json::array();
    for (int c = 0; c < company_count; ++c) {
        json row = json::object();
        double sum = 0.0;
        for (const json &fund : funds[c])
            sum += fund["size"].is_number() ? fund["size"].get<double>()
                                            : std::stod(fund["size"].get<std::string>());
        if (c == 7) {
            // A row without a company name.
        } else {
            row["company"] = names.at(c).toStdString();
        }
        if (c == 9)
            row["company_size"] = QString::number(round2(sum * 1.05), 'f', 2).toStdString(); // as text
        else if (c != 12)
            row["company_size"] = round2(sum * (1.0 + (mix(c, 43) % 20) / 100.0));
        row["funds"] = funds[c];
        rows.push_back(row);
    }
    // A second row under the name of the first company (a duplicate name).
    json duplicate = json::object();
    duplicate["company"] = names.first().toStdString();
    duplicate["company_size"] = 12.5;
    duplicate["funds"] = json::array({json{{"name", "同名公司示例基金A"}, {"size", 7.5}},
                                      json{{"name", "同名公司示例基金C"}, {"size", 5.0}}});
    rows.push_back(duplicate);
    return rows;
}

} // namespace sample_market_stats
