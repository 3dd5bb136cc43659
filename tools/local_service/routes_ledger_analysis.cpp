/*
 * Turns the holdings and transactions kept in ServiceState into JSON replies, filling in what the
 * state does not hold with generated numbers. The registration function at the end supplies the
 * path patterns, a matcher over the path segments and a handler, and the handler picks one of
 * three builders by segment count and name. Trades are copied from stored records, while daily
 * profits and stock positions are derived from hashes of the fund code scaled by market value. The
 * same holdings therefore give the same reply on each request, and nothing is cached between
 * calls.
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

// Read-only views of a ledger that the holding detail dialog and the analysis widgets ask for:
// the trades of one fund, the daily profits of one holding and the stock look-through of the
// ledger. They extend the ledger routes: a GET below /fund_ledger/ that is none of these goes on
// to the ledger routes. The user comes from the bearer token; another user's ledger is refused.

namespace {

using User = ServiceState::User;

// Returns the first holding in this ledger with exactly this code, or nullptr, which the caller
// has to test before use.
ServiceState::Holding *holding_by_code(ServiceState &state, const User &user, int ledger_id,
                                       const QString &code)
{
    for (ServiceState::Holding *h : state.holdings_of(user.id, ledger_id)) {
        if (h->fund_code == code)
            return h;
    }
    return nullptr;
}

// GET /fund_ledger/<ledger>/transactions/fund/<code>: the trades of the fund, oldest first.
ServiceReply fund_transactions(ServiceState &state, const User &user, int ledger_id, const QString &code)
{
    // The records are copied into the list, so sorting it leaves the stored order alone. An
    // unknown fund gives an empty list here, not a 404 as in daily_profit.
    json list = json::array();
    for (ServiceState::Transaction *t : state.transactions_of(user.id, ledger_id)) {
        // A trade is matched through its holding, not through a code in its own record; one whose
        // holding is not found is left out.
        ServiceState::Holding *h = state.holding_of(user.id, t->holding_id);
        if (h && h->fund_code == code)
            list.push_back(*t->record);
    }
    // Dates are compared as text, which is chronological only when they are written year first
    // with fixed widths. The stable sort keeps trades of the same day in the order the state gave
    // them.
    std::stable_sort(list.begin(), list.end(), [](const json &a, const json &b) {
        return text_member(a, "trade_date") < text_member(b, "trade_date");
    });
    return api_reply(list);
}

// GET /fund_ledger/<ledger>/holdings/<code>/daily-profit: one profit per weekday over the last
// 400 days up to the sample's last day; every seventh value is sent as text, losses and gains mixed.
ServiceReply daily_profit(ServiceState &state, const User &user, int ledger_id, const QString &code)
{
    ServiceState::Holding *holding = holding_by_code(state, user, ledger_id, code);
    if (!holding)
        return refused(404, QStringLiteral("持仓不存在"));
    const ServiceState::HoldingFigures figures = state.figures_of(*holding);
    // The floor of 1000 keeps the series from being flat when the holding is worth little or
    // nothing.
    const double base = std::max(1000.0, figures.market_value);
    const QDate last = SampleData::last_day();
    json rows = json::array();
    int i = 0;
    for (QDate day = last.addDays(-400); day <= last; day = day.addDays(1)) {
        if (day.dayOfWeek() > 5)
            continue;
        // Code and date together seed the value, so a given day keeps its hash however far the
        // window moves.
        const quint32 h = hash_text(code + day.toString(Qt::ISODate), 17);
        // The remainder 0 to 400 becomes -195 to 205, so a day moves between -0.975 and +1.025
        // percent of base, rounded to two decimals. With base 1000 that is -9.75 to 10.25.
        const double profit = std::round(base * (double(h % 401) - 195.0) / 20000.0 * 100.0) / 100.0;
        json row = json::object();
        row["date"] = str(day.toString(Qt::ISODate));
        // The counter i advances on weekdays only, so weekends do not shift which rows are sent as
        // text.
        if (i % 7 == 3)
            row["daily_profit"] = str(QString::number(profit, 'f', 2));
        else
            row["daily_profit"] = profit;
        rows.push_back(std::move(row));
        ++i;
    }
    json data = json::object();
    data["fund_code"] = str(code);
    data["daily_profit"] = std::move(rows);
    return api_reply(data);
}

// GET /fund_ledger/<ledger>/holdings/stock-portfolio: the stocks held through the ledger's funds
// (each fund holds ten of a fixed list of fictional stocks), largest value first.
ServiceReply stock_portfolio(ServiceState &state, const User &user, int ledger_id)
{
    // The position in this list is the key of a stock: its code, price, industry and listing date
    // are all computed from it. Reordering the names would change those fields.
    static const QStringList names = {
        QStringLiteral("青岚科技"),   QStringLiteral("远帆电子"), QStringLiteral("澄湖银行"),
        QStringLiteral("栖霞医药"),   QStringLiteral("北辰能源"), QStringLiteral("南屿食品"),
        QStringLiteral("云岫汽车"),   QStringLiteral("松石建材"), QStringLiteral("明川保险"),
        QStringLiteral("曜石半导体"), QStringLiteral("青禾农业"), QStringLiteral("星澜通信"),
        QStringLiteral("岱宗证券"),   QStringLiteral("沧浪物流"), QStringLiteral("锦屏化工"),
        QStringLiteral("赤城有色"),   QStringLiteral("白鹭航空"), QStringLiteral("临川软件"),
        QStringLiteral("静安地产"),   QStringLiteral("玉衡传媒"), QStringLiteral("天枢机械"),
        QStringLiteral("鹤鸣酒业"),   QStringLiteral("长庚电力"), QStringLiteral("朝夕家电")};
    static const QStringList industries = {QStringLiteral("信息技术"), QStringLiteral("金融"),
                                           QStringLiteral("医药生物"), QStringLiteral("消费"),
                                           QStringLiteral("工业"),     QString()};
    // Running sum for one stock, with one entry in funds for each holding that contributes to it.
    struct Stock
    {
        double total = 0;
        json funds = json::array();
    };
    // Runs parallel to names: stocks[i] belongs to names[i].
    QList<Stock> stocks(names.size());
    double ledger_value = 0;
    for (ServiceState::Holding *h : state.holdings_of(user.id, ledger_id)) {
        const double value = state.figures_of(*h).market_value;
        if (value <= 0)
            continue;
        ledger_value += value;
        const quint32 seed = hash_text(h->fund_code, 5);
        for (int k = 0; k < 10; ++k) {
            // The step 7 shares no factor with the 24 names, so the ten picks of one fund are ten
            // different stocks. A name count divisible by 7 would make picks repeat.
            const int pick = int((seed + quint32(k) * 7u) % quint32(names.size()));
            // Weights fall from 9 percent to 3.6 percent and add up to 63 percent. A holding worth
            // 10000 puts 900 in its first stock, 360 in its last and 6300 in all; the rest is not
            // shown as stocks.
            const double hold = std::round(value * (0.09 - 0.006 * k) * 100.0) / 100.0;
            stocks[pick].total += hold;
            json fund = json::object();
            fund["fund_code"] = str(h->fund_code);
            fund["fund_abbr"] = str(h->fund_abbr);
            fund["hold_value"] = hold;
            stocks[pick].funds.push_back(std::move(fund));
        }
    }
    // Indices are sorted instead of the stocks themselves, because the fields below still need the
    // original position. Stocks that no fund picked are dropped.
    QList<int> order;
    for (int i = 0; i < names.size(); ++i) {
        if (stocks[i].total > 0)
            order.append(i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return stocks[a].total > stocks[b].total; });
    json list = json::array();
    for (int i : order) {
        json row = json::object();
        row["stock_name"] = str(names[i]);
        row["stock_code"] = str(QStringLiteral("%1").arg(600100 + i * 37, 6, 10, QLatin1Char('0')));
        row["total_value"] = std::round(stocks[i].total * 100.0) / 100.0;
        // Percent of the whole value of the counted holdings, to two decimals: 900 of 10000 gives
        // 9. Since only 63 percent is spread over stocks, the ratios do not add up to 100.
        row["ratio"] = ledger_value > 0 ? std::round(stocks[i].total / ledger_value * 10000.0) / 100.0 : 0.0;
        // The zero price is tested first and wins where both conditions hold, as for i = 4.
        // Otherwise i = 1 sends the text 9.87 and i = 2 the number 11.24.
        if (i % 5 == 4)
            row["current_price"] = 0;
        else if (i % 3 == 1)
            row["current_price"] = str(QString::number(8.5 + i * 1.37, 'f', 2));
        else
            row["current_price"] = 8.5 + i * 1.37;
        row["industry"] = str(industries[i % industries.size()]);
        // The stocks without a listing date are the ones that get the empty industry, as both
        // repeat every six. The day is at most 24 here, so the date exists in any month.
        row["listed_date"] =
            i % 6 == 5 ? json(nullptr)
                       : json(str(QDate(1998 + i % 20, 1 + i % 12, 1 + i % 27).toString(Qt::ISODate)));
        row["funds"] = stocks[i].funds;
        list.push_back(std::move(row));
    }
    json data = json::object();
    data["ledger_id"] = ledger_id;
    data["stocks"] = std::move(list);
    return api_reply(data);
}

} // namespace

void register_ledger_analysis_routes(RouteTable &table)
{
    add_ledger_get_routes(
        table,
        {QStringLiteral("{ledger}/transactions/fund/{code}"),
         QStringLiteral("{ledger}/holdings/{code}/daily-profit"),
         QStringLiteral("{ledger}/holdings/stock-portfolio")},
        [](const QStringList &s) {
            // The size is tested before any segment is read, which keeps the indexing in range.
            // Segment 0 is the ledger.
            return (s.size() == 4 && s[1] == QStringLiteral("transactions") &&
                    s[2] == QStringLiteral("fund")) ||
                   (s.size() == 4 && s[1] == QStringLiteral("holdings") &&
                    s[3] == QStringLiteral("daily-profit")) ||
                   (s.size() == 3 && s[1] == QStringLiteral("holdings") &&
                    s[2] == QStringLiteral("stock-portfolio"));
        },
        [](const ServiceRequest &, ServiceState &state, const User &user, int ledger_id,
           const QStringList &s) {
            // Relies on the matcher having accepted the path. Both four-segment routes reach this
            // point, so the transactions name has to be tested before the size decides between the
            // other two.
            if (s[1] == QStringLiteral("transactions"))
                return fund_transactions(state, user, ledger_id, s[3]);
            if (s.size() == 4)
                return daily_profit(state, user, ledger_id, s[2]);
            return stock_portfolio(state, user, ledger_id);
        });
}
