/*
 * Builds the paged transaction list and three dated series for a whole ledger. The handler
 * registered at the end selects the builder from path segments that the matcher has already
 * accepted. The value and daily profit series scale with the summed market value of the holdings,
 * while the profit rate series depends on the ledger id and the dates alone. Hashes use a
 * different second argument for each series, so the rate and the daily profit do not follow each
 * other.
 */
#include "routes.h"

#include "reply_helpers.h"
#include "route_table.h"
#include "sample_data.h"
#include "sample_math.h"
#include "service_state.h"

#include <QDate>
#include <QStringList>

#include <algorithm>
#include <cmath>

using namespace reply_helpers;
using namespace sample_math;

// The ledger statistics of the profit page and the transaction list of the ledger page:
// GET /fund_ledger/<ledger>/transactions_pagination (filters fund_code, trade_type; page,
// page_size), /holdings/profit-trend, /holdings/market-value-trend and /holdings/daily-profit.
// Trends and daily profits are deterministic series worked from the ledger's holdings; a few
// values arrive as texts, as the service sends either. Every route takes the user from the token
// and refuses another user's ledger.

namespace {

using User = ServiceState::User;

// The weekdays of the three years up to the sample data's last day.
QList<QDate> trading_days()
{
    // Oldest first, with both ends included when they are weekdays. Public holidays are not left
    // out.
    QList<QDate> days;
    const QDate last = SampleData::last_day();
    for (QDate day = last.addYears(-3); day <= last; day = day.addDays(1)) {
        if (day.dayOfWeek() <= 5)
            days.append(day);
    }
    return days;
}

// Filters first and cuts the page afterwards, so count and page_count describe the filtered rows
// and not the whole ledger.
ServiceReply transactions_page(const ServiceRequest &request, ServiceState &state, const User &user,
                               int ledger_id)
{
    const QString fund_code = request.query_value(QStringLiteral("fund_code"));
    const QString trade_type = request.query_value(QStringLiteral("trade_type"));
    bool ok = false;
    int page = request.query_value(QStringLiteral("page")).toInt(&ok);
    // A missing, non-numeric or non-positive page falls back to the first one, and a bad page_size
    // to 100, instead of refusing the request.
    if (!ok || page < 1)
        page = 1;
    int page_size = request.query_value(QStringLiteral("page_size")).toInt(&ok);
    if (!ok || page_size < 1)
        page_size = 100;
    page_size = std::min(page_size, 500);
    json rows = json::array();
    // Newest first: the list shows the latest transactions at the top.
    QList<ServiceState::Transaction *> all = state.transactions_of(user.id, ledger_id);
    // No dates are compared here: the result is newest first only as far as transactions_of lists
    // the oldest first.
    std::reverse(all.begin(), all.end());
    for (ServiceState::Transaction *t : all) {
        // An empty filter lets all rows through; when both are given, a row must match both
        // exactly. The code is read from the record itself.
        if (!fund_code.isEmpty() && text_member(*t->record, "fund_code") != fund_code)
            continue;
        if (!trade_type.isEmpty() && text_member(*t->record, "trade_type") != trade_type)
            continue;
        rows.push_back(*t->record);
    }
    const int count = int(rows.size());
    // Rounds up, and an empty result still counts as one page. With 250 rows and a page_size of
    // 100 there are 3 pages; page 3 covers indices 200 to 249, and page 4 starts at 300 and comes
    // back with empty data.
    const int page_count = std::max(1, (count + page_size - 1) / page_size);
    json data = json::array();
    for (int i = (page - 1) * page_size; i < std::min(count, page * page_size); ++i)
        data.push_back(rows[size_t(i)]);
    json result = json::object();
    result["page"] = page;
    result["page_size"] = page_size;
    // Even pages send page_count as text, odd ones as a number, so a client has to read both.
    result["page_count"] = page % 2 == 0 ? json(str(QString::number(page_count))) : json(page_count);
    result["count"] = count;
    result["data"] = std::move(data);
    json body = json::object();
    body["code"] = 200;
    body["message"] = "success";
    body["result"] = std::move(result);
    return json_reply(200, body);
}

// The ledger's market value and cost now, the base of the generated series.
std::pair<double, double> ledger_size(ServiceState &state, const User &user, int ledger_id)
{
    // A ledger without holdings gives zero for both sums; the callers here use only the first and
    // raise it to at least 1000.
    double value = 0;
    double cost = 0;
    for (ServiceState::Holding *h : state.holdings_of(user.id, ledger_id)) {
        const ServiceState::HoldingFigures f = state.figures_of(*h);
        value += f.market_value;
        cost += f.total_cost;
    }
    return {value, cost};
}

// A running sum of small daily steps, so each rate builds on the day before it. Holdings play no
// part, and an empty ledger gets a full series too.
ServiceReply profit_trend(ServiceState &state, const User &user, int ledger_id)
{
    const QList<QDate> days = trading_days();
    json rows = json::array();
    double rate = 0;
    for (int i = 0; i < days.size(); ++i) {
        const quint32 h = hash_text(QString::number(ledger_id) + days[i].toString(Qt::ISODate), 3);
        // The remainder 0 to 200 becomes a step of -0.98 to 1.02, a slight upward lean. The
        // rounded rate is carried on, so a remainder of 148 after a rate of 1.2 gives 1.7.
        // Changing the start of the window changes all later rates, since the sum starts from 0
        // there.
        rate = round2(rate + (double(h % 201) - 98.0) / 100.0);
        json row = json::object();
        row["date"] = str(days[i].toString(Qt::ISODate));
        row["profit_rate"] = i % 9 == 4 ? json(str(QString::number(rate, 'f', 2))) : json(rate);
        rows.push_back(std::move(row));
    }
    Q_UNUSED(state);
    Q_UNUSED(user);
    json data = json::object();
    data["profit_trend"] = std::move(rows);
    return api_reply(data);
}

// Works backwards from the present value: the series is shaped as fractions of now, so buying or
// selling rescales the past as well.
ServiceReply market_value_trend(ServiceState &state, const User &user, int ledger_id)
{
    const double now = std::max(1000.0, ledger_size(state, user, ledger_id).first);
    const QList<QDate> days = trading_days();
    json rows = json::array();
    for (int i = 0; i < days.size(); ++i) {
        // A sine of up to 8 percent either way rides on a line rising from -30 percent to almost
        // 0. With now at 10000 the first day is 7000. The last day is not pinned to now, as the
        // sine can leave it several percent off. The sum stays above -0.38, so values remain
        // positive.
        const double wave = std::sin(i / 40.0) * 0.08 + double(i - days.size()) / days.size() * 0.3;
        const double value = round2(now * (1.0 + wave));
        json row = json::object();
        row["date"] = str(days[i].toString(Qt::ISODate));
        // Some rows carry the total under market_value only (total_market_value 0).
        row["total_market_value"] = i % 11 == 5 ? 0.0 : value;
        row["market_value"] = value;
        rows.push_back(std::move(row));
    }
    json data = json::object();
    data["market_value_trend"] = std::move(rows);
    return api_reply(data);
}

ServiceReply daily_profit(ServiceState &state, const User &user, int ledger_id)
{
    const double base = std::max(1000.0, ledger_size(state, user, ledger_id).first);
    // The window ends at the later of the two dates, so it can reach past the last day of the
    // other two series, which stop at the sample's end.
    const QDate last = std::max(SampleData::last_day(), state.today());
    json rows = json::array();
    int i = 0;
    for (QDate day = last.addYears(-3); day <= last; day = day.addDays(1)) {
        if (day.dayOfWeek() > 5)
            continue;
        const quint32 h = hash_text(QString::number(ledger_id) + day.toString(Qt::ISODate), 11);
        // Hashes divisible by 13 give a day without profit or loss. Otherwise the result lies
        // between -0.975 and +1.025 percent of base: with base 10000, a remainder of 295 gives 50.
        const double profit = h % 13 == 0 ? 0.0 : round2(base * (double(h % 401) - 195.0) / 20000.0);
        json row = json::object();
        row["date"] = str(day.toString(Qt::ISODate));
        row["day_profit"] = i % 7 == 3 ? json(str(QString::number(profit, 'f', 2))) : json(profit);
        rows.push_back(std::move(row));
        ++i;
    }
    json data = json::object();
    data["daily_profit"] = std::move(rows);
    return api_reply(data);
}

} // namespace

// A new route needs its pattern, its matcher condition and its handler branch together, because
// the last branch takes whatever the earlier ones leave.
void register_ledger_stats_routes(RouteTable &table)
{
    add_ledger_get_routes(
        table,
        {QStringLiteral("{ledger}/transactions_pagination"), QStringLiteral("{ledger}/holdings/profit-trend"),
         QStringLiteral("{ledger}/holdings/market-value-trend"),
         QStringLiteral("{ledger}/holdings/daily-profit")},
        [](const QStringList &s) {
            // The exact segment counts keep the ledger-wide holdings/daily-profit apart from the
            // four-segment path that names a fund.
            const bool paged = s.size() == 2 && s[1] == QStringLiteral("transactions_pagination");
            const bool stats =
                s.size() == 3 && s[1] == QStringLiteral("holdings") &&
                (s[2] == QStringLiteral("profit-trend") || s[2] == QStringLiteral("market-value-trend") ||
                 s[2] == QStringLiteral("daily-profit"));
            return paged || stats;
        },
        [](const ServiceRequest &request, ServiceState &state, const User &user, int ledger_id,
           const QStringList &s) {
            // Only the paged list has two segments, so s[2] exists from here on.
            if (s.size() == 2)
                return transactions_page(request, state, user, ledger_id);
            if (s[2] == QStringLiteral("profit-trend"))
                return profit_trend(state, user, ledger_id);
            if (s[2] == QStringLiteral("market-value-trend"))
                return market_value_trend(state, user, ledger_id);
            return daily_profit(state, user, ledger_id);
        });
}
