/*
 * Serves three GET views of one user's ledgers from a single prefix. on_get finds the user,
 * compares the first segment of the path tail with that user's id and picks the view from the
 * rest. ledger_statistics does the summing for two of the views: the statistics reply sends its
 * rows and summary, while the yield trend takes only the total profit rate and hands it to
 * yield_trend as the end point of the curve. Sums stay unrounded until they are written into JSON.
 */
#include "routes.h"

#include "reply_helpers.h"
#include "route_table.h"
#include "sample_data.h"
#include "sample_math.h"
#include "service_state.h"

#include <QDate>
#include <QStringList>

#include <cmath>

using namespace reply_helpers;
using namespace sample_math;

// The account-wide views of the ledger book: statistics over every ledger of the user, every
// ledger with its holdings, and the account's daily yield rate. Paths name the user
// (/fund_ledger/user/<user_id>/...), but the user is taken from the bearer token only: a path
// naming another user is refused.

namespace {

// Returns one row per ledger and overwrites summary with the account totals. A user without
// ledgers gets an empty array and a summary of zeros, so callers can read the summary keys without
// checking.
json ledger_statistics(ServiceState &state, int user_id, json &summary)
{
    json ledgers = json::array();
    double market = 0;
    double profit = 0;
    double cost = 0;
    double yesterday = 0;
    for (ServiceState::Ledger *ledger : state.ledgers_of(user_id)) {
        double l_market = 0;
        double l_profit = 0;
        double l_cost = 0;
        double l_yesterday = 0;
        int positive = 0;
        int negative = 0;
        for (ServiceState::Holding *holding : state.holdings_of(user_id, ledger->id)) {
            const ServiceState::HoldingFigures f = state.figures_of(*holding);
            l_market += f.market_value;
            l_profit += f.total_profit;
            l_cost += f.total_cost;
            l_yesterday += f.yesterday_profit;
            // A holding with no gain or loss yesterday counts on neither side, so the two counters
            // may add up to less than the number of holdings.
            if (f.yesterday_profit > 0)
                ++positive;
            else if (f.yesterday_profit < 0)
                ++negative;
        }
        json row = json::object();
        row["ledger_id"] = ledger->id;
        row["ledger_name"] = ledger->record->value("ledger_name", std::string());
        row["market_value"] = round2(l_market);
        row["total_profit"] = round2(l_profit);
        // The rate is measured against cost; a ledger with no cost reports 0.0 instead of dividing
        // by zero. Profit 50 on cost 400 gives 12.5.
        row["profit_rate"] = l_cost > 0 ? round2(l_profit / l_cost * 100.0) : 0.0;
        row["yesterday_profit"] = round2(l_yesterday);
        // Yesterday's rate is measured against the value before yesterday's profit: market 1020
        // with a profit of 20 gives a base of 1000 and a rate of 2.0.
        const double base = l_market - l_yesterday;
        row["yesterday_profit_rate"] = base > 0 ? round2(l_yesterday / base * 100.0) : 0.0;
        row["positive_funds"] = positive;
        row["negative_funds"] = negative;
        ledgers.push_back(std::move(row));
        // The raw ledger sums are added here, not the rounded row values, so rounding errors do
        // not pile up in the totals.
        market += l_market;
        profit += l_profit;
        cost += l_cost;
        yesterday += l_yesterday;
    }
    summary = json::object();
    summary["total_market_value"] = round2(market);
    summary["total_profit"] = round2(profit);
    // Computed from the totals, which weights ledgers by cost. Profit 10 on cost 100 and profit 0
    // on cost 300 give 2.5, not the average of 10 and 0.
    summary["total_profit_rate"] = cost > 0 ? round2(profit / cost * 100.0) : 0.0;
    summary["total_yesterday_profit"] = round2(yesterday);
    const double base = market - yesterday;
    summary["total_yesterday_profit_rate"] = base > 0 ? round2(yesterday / base * 100.0) : 0.0;
    return ledgers;
}

// About three years of weekdays up to the last net-value day, ending at the account's rate.
json yield_trend(double final_rate, bool has_holdings)
{
    json trend = json::array();
    // An account without holdings gets an empty series rather than a flat line.
    if (!has_holdings)
        return trend;
    const QDate last = SampleData::last_day();
    QList<QDate> days;
    for (QDate day = last.addYears(-3); day <= last; day = day.addDays(1)) {
        // Qt counts Monday as 1 and Sunday as 7, so this drops weekends only; public holidays stay
        // in.
        if (day.dayOfWeek() <= 5)
            days.append(day);
    }
    const int n = int(days.size());
    for (int i = 0; i < n; ++i) {
        // Runs from 0 on the first day to 1 on the last. The n > 1 test avoids 0 / 0 for a single
        // day and treats that day as the end point.
        const double progress = n > 1 ? double(i) / (n - 1) : 1.0;
        // The wave adds at most 3.3 points of up and down. It is forced to zero on the last day so
        // that the curve ends exactly at final_rate and agrees with the rate in the statistics
        // view.
        const double wave = i == n - 1 ? 0.0 : 2.5 * std::sin(i / 23.0) + 0.8 * std::sin(i / 5.0);
        json point = json::object();
        point["date"] = str(days[i].toString(QStringLiteral("yyyy-MM-dd")));
        point["profit_rate"] = round2(final_rate * progress + wave);
        trend.push_back(std::move(point));
    }
    return trend;
}

ServiceReply on_get(const ServiceRequest &request, ServiceState &state)
{
    const ServiceState::User *user = state.user_from_request(request);
    if (!user)
        return not_signed_in();
    const QStringList s = request.tail.split(QLatin1Char('/'));
    // Compared as text, so for user 7 a path starting with "07" is refused as well.
    if (s.value(0) != QString::number(user->id))
        return refused(403, QStringLiteral("无权查看其他用户的账本"));
    // For the tail "7/ledger/statistics" this gives "ledger/statistics". The whole remainder must
    // match, so an extra segment or a trailing slash ends in the 404 below.
    const QString view = s.mid(1).join(QLatin1Char('/'));
    if (view == QStringLiteral("ledger/statistics")) {
        json summary;
        json ledgers = ledger_statistics(state, user->id, summary);
        json data = json::object();
        data["summary"] = std::move(summary);
        data["ledgers"] = std::move(ledgers);
        return api_reply(data);
    }
    if (view == QStringLiteral("ledgers-with-holdings")) {
        json list = json::array();
        // A ledger without holdings still gets a row, with an empty holdings array.
        for (ServiceState::Ledger *ledger : state.ledgers_of(user->id)) {
            json row = json::object();
            row["ledger_id"] = ledger->id;
            row["ledger_name"] = ledger->record->value("ledger_name", std::string());
            json holdings = json::array();
            for (ServiceState::Holding *holding : state.holdings_of(user->id, ledger->id))
                holdings.push_back(state.holding_json(*holding));
            row["holdings"] = std::move(holdings);
            list.push_back(std::move(row));
        }
        return api_reply(list);
    }
    if (view == QStringLiteral("yield-trend")) {
        json summary;
        // Called for the summary alone; the returned rows are dropped.
        ledger_statistics(state, user->id, summary);
        // Needed besides the rate, because a rate of 0 can also come from holdings that made no
        // profit.
        bool has_holdings = false;
        for (ServiceState::Ledger *ledger : state.ledgers_of(user->id))
            has_holdings = has_holdings || !state.holdings_of(user->id, ledger->id).isEmpty();
        json data = json::object();
        data["profit_trend"] = yield_trend(summary["total_profit_rate"].get<double>(), has_holdings);
        return api_reply(data);
    }
    return refused(404, QStringLiteral("接口不存在"));
}

} // namespace

void register_ledger_view_routes(RouteTable &table)
{
    // The braces hold the same three tails that on_get compares against; a new view needs an entry
    // in both places.
    table.add_prefix("GET", QStringLiteral("/fund_ledger/user/"), on_get,
                     {QStringLiteral("{user}/ledger/statistics"),
                      QStringLiteral("{user}/ledgers-with-holdings"), QStringLiteral("{user}/yield-trend")});
}
