/*
 * Answers history requests for one fund or for the index with generated rows instead of stored
 * ones. The fund handlers first turn the request into a fund index, then derive rows from it; both
 * net-value routes share fund_history, which walks the days forward because each value builds on
 * the one before. hash3 supplies the variation, and its third argument separates the uses, so
 * daily growth, trading status and dividend amounts do not follow each other. The index series
 * does not depend on a fund and is built once, then served as stored bytes.
 */
#include "routes.h"

#include "reply_helpers.h"
#include "route_table.h"
#include "sample_data.h"
#include "sample_math.h"
#include "service_state.h"

#include <QDate>

#include <cmath>

using namespace reply_helpers;
using namespace sample_math;

// The detail window's history routes: net-value histories (open-end by indicator, exchange-traded
// by date range), the CSI 300 daily series, dividends, dividend announcements and splits.
// Every value follows from the fund's index and the day, so replies are the same on every run.
// The histories run on weekdays from the fund's establishment to the last sample day; a few
// values come as numeric text, as the service sends them. The first day has no daily growth
// (null), as a real fund's first day has none.

namespace {

// Unsigned arithmetic wraps by definition, so equal arguments give equal results on every
// platform. Changing a constant here, or the third argument at a call, changes the generated
// values that depend on it.
quint32 hash3(quint32 a, quint32 b, quint32 c)
{
    quint64 z = quint64(a) * 0x9E3779B97F4A7C15ull + quint64(b) * 0xD1B54A32D192ED03ull +
                quint64(c) * 0x2545F4914F6CDD1Dull;
    z ^= z >> 30;
    z *= 0xBF58476D1CE4E5B9ull;
    z ^= z >> 27;
    z *= 0x94D049BB133111EBull;
    z ^= z >> 31;
    return quint32(z);
}

// growth is in percent, so 1.25 means 1.25 %, and it leaves out the drop caused by a payout.
// cumulative is unit plus everything paid so far.
struct HistoryDay
{
    QDate date;
    double unit = 1.0;
    double cumulative = 1.0;
    double growth = 0.0;
};

// One fund's whole daily history, oldest first.
QList<HistoryDay> fund_history(int index)
{
    QList<HistoryDay> days;
    // An unreadable establishment date gives an invalid day, the loop below never starts and the
    // history is empty.
    QDate day = QDate::fromString(SampleData::establishment_date(index), Qt::ISODate);
    const QDate end = SampleData::last_day();
    double unit = 1.0;
    double paid = 0.0;
    // Five of seven days are weekdays: 365 days reserve 260 + 8 entries. Multiplying before
    // dividing keeps the integer result from being cut to 0.
    days.reserve(int(day.daysTo(end) * 5 / 7) + 8);
    for (; day.isValid() && day <= end; day = day.addDays(1)) {
        if (day.dayOfWeek() > 5)
            continue;
        const quint32 h = hash3(quint32(index), quint32(day.toJulianDay()), 7);
        // Daily change of -1.50 % .. +1.58 %, slightly upward.
        const double growth = days.isEmpty() ? 0.0 : round_to((double(h % 309) - 150.0) / 100.0, 2);
        // The rounded value is the base for the next day, so a reader can recompute a row from the
        // previous one and its growth: 1.2000 at 1.25 % gives 1.2150. The floor keeps the value
        // above zero.
        unit = std::max(0.05, round_to(unit * (1.0 + growth / 100.0), 4));
        // A dividend on the first weekday of December moves unit and cumulative apart.
        if (day.month() == 12 && day.day() <= 3 && unit > 1.2 &&
            hash3(quint32(index), quint32(day.year()), 9) % 2) {
            // The same 0.05 moves from unit to paid, so cumulative stays level: 1.3000 becomes
            // 1.2500 + 0.0500.
            paid = round_to(paid + 0.05, 4);
            unit = round_to(unit - 0.05, 4);
        }
        days.append({day, unit, round_to(unit + paid, 4), growth});
    }
    return days;
}

// Every 97th value goes as numeric text.
json number_or_text(double value, int position, int decimals)
{
    // Hits positions 13, 110, 207 and so on. The fixed decimals keep trailing zeros, so 1.25 with
    // 4 decimals is sent as "1.2500".
    if (position % 97 == 13)
        return str(QString::number(value, 'f', decimals));
    return value;
}

// GET /fund/open_fund_history_net_value?fund_code=&indicator=单位净值走势|累计净值走势
ServiceReply open_fund_history(const ServiceRequest &request, ServiceState &state)
{
    QString error;
    const int index = fund_index(request, state, &error);
    if (index < 0)
        return api_reply(json::array(), 400, error);
    const QString indicator = request.query_value(QStringLiteral("indicator"));
    const bool unit = indicator == QStringLiteral("单位净值走势");
    if (!unit && indicator != QStringLiteral("累计净值走势"))
        return api_reply(json::array(), 400, QStringLiteral("不支持的指标: ") + indicator);
    const QList<HistoryDay> days = fund_history(index);
    json rows = json::array();
    for (int i = 0; i < days.size(); ++i) {
        const HistoryDay &d = days.at(i);
        json row = json::object();
        row["净值日期"] = str(d.date.toString(Qt::ISODate));
        if (unit) {
            row["单位净值"] = number_or_text(d.unit, i, 4);
            // i + 1 shifts the text cells by one row: row 12 has its growth as text, row 13 its
            // unit value, never both in one row.
            row["日增长率"] = i == 0 ? json(nullptr) : number_or_text(d.growth, i + 1, 2);
        } else {
            row["累计净值"] = number_or_text(d.cumulative, i, 4);
        }
        rows.push_back(std::move(row));
    }
    return api_reply(rows);
}

// GET /fund/exchange_fund_history_net_value?fund_code=&start_date=yyyyMMdd&end_date=yyyyMMdd
ServiceReply exchange_fund_history(const ServiceRequest &request, ServiceState &state)
{
    QString error;
    const int index = fund_index(request, state, &error);
    if (index < 0)
        return api_reply(json::array(), 400, error);
    const QDate start =
        QDate::fromString(request.query_value(QStringLiteral("start_date")), QStringLiteral("yyyyMMdd"));
    const QDate end =
        QDate::fromString(request.query_value(QStringLiteral("end_date")), QStringLiteral("yyyyMMdd"));
    if (!start.isValid() || !end.isValid())
        return api_reply(json::array(), 400, QStringLiteral("日期格式错误"));
    // The whole history is built even for a short range, since starting at start would restart the
    // value at 1.0.
    const QList<HistoryDay> days = fund_history(index);
    json rows = json::array();
    for (int i = 0; i < days.size(); ++i) {
        const HistoryDay &d = days.at(i);
        // Both ends are included, and a start after end gives an empty list. i still counts from
        // the fund's first day, so a given day looks the same whatever range is asked for.
        if (d.date < start || d.date > end)
            continue;
        const quint32 h = hash3(quint32(index), quint32(d.date.toJulianDay()), 11);
        json row = json::object();
        row["净值日期"] = str(d.date.toString(Qt::ISODate));
        row["单位净值"] = number_or_text(d.unit, i, 4);
        row["累计净值"] = number_or_text(d.cumulative, i + 1, 4);
        row["日增长率"] = i == 0 ? json(nullptr) : json(d.growth);
        // Purchases are suspended when h is a multiple of 50 and redemptions when it is a multiple
        // of 70, so a multiple of 350 suspends both.
        row["申购状态"] = h % 50 ? "开放申购" : "暂停申购";
        row["赎回状态"] = h % 70 ? "开放赎回" : "暂停赎回";
        rows.push_back(std::move(row));
    }
    return api_reply(rows);
}

// GET /index/stock_zh_index_daily?symbol=sh000300: weekdays from 2006 on, oldest first.
ServiceReply index_daily(const ServiceRequest &request, ServiceState &)
{
    const QString symbol = request.query_value(QStringLiteral("symbol"));
    if (symbol != QStringLiteral("sh000300"))
        return api_reply(json::array(), 404, QStringLiteral("未找到指数: ") + symbol);
    // Built and serialised on the first accepted request, then reused, so later requests skip the
    // walk over the years.
    static const QByteArray body = [] {
        json rows = json::array();
        double close = 1100.0;
        int i = 0;
        for (QDate day(2006, 1, 4); day <= SampleData::last_day(); day = day.addDays(1)) {
            if (day.dayOfWeek() > 5)
                continue;
            const quint32 h = hash3(300, quint32(day.toJulianDay()), 3);
            // h % 401 runs from 0 to 400, a daily change of -1.98 % to +2.02 %, with 500 as the
            // floor.
            close = std::max(500.0, round_to(close * (1.0 + (double(h % 401) - 198.0) / 10000.0), 3));
            json row = json::object();
            row["date"] = str(day.toString(Qt::ISODate) + QStringLiteral("T00:00:00.000"));
            row["close"] = number_or_text(close, i++, 3);
            rows.push_back(std::move(row));
        }
        json body_json = json::object();
        body_json["code"] = 200;
        body_json["message"] = "success";
        body_json["data"] = std::move(rows);
        return QByteArray::fromStdString(body_json.dump());
    }();
    // json_reply fills in the rest of the reply; its empty body is then replaced by the stored
    // bytes.
    ServiceReply reply = json_reply(200, json::object());
    reply.body = body;
    return reply;
}

// GET /fund/fund_dividend_by_fund_code?fund_code=: a few cash dividends, newest first; every
// third fund has none.
ServiceReply fund_dividends(const ServiceRequest &request, ServiceState &state)
{
    QString error;
    const int index = fund_index(request, state, &error);
    if (index < 0)
        return api_reply(json::array(), 400, error);
    json rows = json::array();
    if (index % 3 != 2) {
        const int count = 2 + int(hash3(quint32(index), 1, 21) % 4);
        for (int k = 0; k < count; ++k) {
            // The year drops by one with each k, which keeps the rows newest first although the
            // month cycles through 12, 10, 8: 2025-12-10, 2024-10-11, 2023-08-12, 2022-12-13.
            const QDate record(2025 - k, 12 - k % 3 * 2, 10 + k);
            json row = json::object();
            row["record_date"] = str(record.toString(Qt::ISODate));
            row["ex_dividend_date"] = str(record.addDays(1).toString(Qt::ISODate));
            // Amounts run from 0.0125 to 0.06 in steps of 0.0025, except the second, fixed at 0.1.
            row["dividend"] =
                k == 1 ? json(0.1)
                       : json(round_to(0.0125 + 0.0025 * (hash3(quint32(index), quint32(k), 22) % 20), 4));
            row["dividend_payment_date"] = str(record.addDays(3).toString(Qt::ISODate));
            rows.push_back(std::move(row));
        }
    }
    return api_reply(rows);
}

// GET /fund/fund_announcement_dividend_em?fund_code=: dividend announcements in no particular
// order, two of them at the same time.
ServiceReply fund_announcements(const ServiceRequest &request, ServiceState &state)
{
    QString error;
    const int index = fund_index(request, state, &error);
    if (index < 0)
        return api_reply(json::array(), 400, error);
    const QString abbr = SampleData::fund_abbr(index);
    const QStringList stamps = {
        QStringLiteral("2023-12-05T09:00:00.000"), QStringLiteral("2025-12-08T15:30:00.000"),
        QStringLiteral("2024-12-06T09:00:00.000"), QStringLiteral("2025-12-08T15:30:00.000"),
        QStringLiteral("2022-11-30T08:45:00.500"),
    };
    json rows = json::array();
    for (int k = 0; k < stamps.size(); ++k) {
        json row = json::object();
        row["公告标题"] = str(abbr + QStringLiteral("第%1次分红公告").arg(k + 1));
        row["公告日期"] = str(stamps.at(k));
        // k stays below 10, so index * 10 + k is unique even for the two equal stamps: index 12
        // with k = 3 gives AN2025120800000123.
        row["报告ID"] = str(QStringLiteral("AN%1%2")
                                .arg(stamps.at(k).left(10).remove(QLatin1Char('-')))
                                .arg(index * 10 + k, 8, 10, QLatin1Char('0')));
        rows.push_back(std::move(row));
    }
    return api_reply(rows);
}

// GET /fund/fund_split_by_fund_code?fund_code=: splits of every fourth fund (the conversion as a
// number or as text).
ServiceReply fund_splits(const ServiceRequest &request, ServiceState &state)
{
    QString error;
    const int index = fund_index(request, state, &error);
    if (index < 0)
        return api_reply(json::array(), 400, error);
    json rows = json::array();
    if (index % 4 == 0) {
        const QString code = SampleData::fund_code(index);
        const QString abbr = SampleData::fund_abbr(index);
        const struct
        {
            const char *date;
            const char *type;
            // Held as json so that one table can carry both numbers and text to the reply
            // unchanged.
            json conversion;
        } splits[] = {
            {"2024-06-14", "份额分拆", json(2)},
            {"2021-03-19", "份额折算", json("1.023456")},
            {"2018-09-07", "份额分拆", json(1.5)},
        };
        for (const auto &split : splits) {
            json row = json::object();
            row["fund_code"] = str(code);
            row["fund_abbr"] = str(abbr);
            row["split_conversion_date"] = split.date;
            row["split_type"] = split.type;
            row["split_conversion"] = split.conversion;
            rows.push_back(std::move(row));
        }
    }
    return api_reply(rows);
}

} // namespace

void register_fund_history_routes(RouteTable &table)
{
    table.add("GET", QStringLiteral("/fund/open_fund_history_net_value"), open_fund_history);
    table.add("GET", QStringLiteral("/fund/exchange_fund_history_net_value"), exchange_fund_history);
    table.add("GET", QStringLiteral("/index/stock_zh_index_daily"), index_daily);
    table.add("GET", QStringLiteral("/fund/fund_dividend_by_fund_code"), fund_dividends);
    table.add("GET", QStringLiteral("/fund/fund_announcement_dividend_em"), fund_announcements);
    table.add("GET", QStringLiteral("/fund/fund_split_by_fund_code"), fund_splits);
}
