/*
 * Compares a request with a table of expected calls and puts each difference into words.
 * request_note narrows the table down to one row, first by path, then by method, then by an
 * optional condition on a query item, and differences checks the query names, the Content-Type and
 * the Authorization header against that row. A pin passed by the caller replaces the row's content
 * types for the paths it matches. An empty note means the request fits; request bodies are not
 * looked at. The table is built once and shared, and pointers into it are held while a note is
 * made.
 */
#include "request_expectations.h"

#include <QPair>
#include <QSet>

namespace {

// Content types are compared byte for byte: "application/json; charset=utf-8" equals neither of
// the two JSON values, because of its space and its lower case.
const QByteArray json_utf8 = "application/json;charset=UTF-8";
const QByteArray json_plain = "application/json";
const QByteArray form = "application/x-www-form-urlencoded";
// Listed among a row's types, this allows a request whose Content-Type is empty. Null and empty
// byte arrays compare equal in Qt, so either form counts.
const QByteArray none;

using Items = QStringList;
using Types = QList<QByteArray>;

// Makes a row without a condition; wrap it in when to add one. Each required item must be in the
// query, optional ones may be, and any other name is reported, so a row with no items allows no
// query at all. In the path, "*" stands for one segment and a final "**" for one or more.
RequestExpectation row(const char *method, const char *path, const Items &required, const Types &types,
                       ExpectedAuth auth = ExpectedAuth::None, const Items &optional = {})
{
    RequestExpectation expectation;
    expectation.method = method;
    expectation.path = QString::fromUtf8(path);
    expectation.required_items = required;
    expectation.optional_items = optional;
    expectation.content_types = types;
    expectation.auth = auth;
    return expectation;
}

// Works on its own copy and sets only the condition. The item must also be among the row's
// required or optional items, or differences would report the very item that selected the row as
// not expected. With this, two rows can share path and method and still ask for different things.
RequestExpectation when(RequestExpectation expectation, const char *item, const QString &value)
{
    expectation.when_item = QString::fromUtf8(item);
    expectation.when_value = value;
    return expectation;
}

// A fund list page: the followed-only switch, the page and its size (and the kind, for lists by
// kind); the token goes with the followed-only view.
RequestExpectation list_page(const char *path, bool by_kind = false)
{
    Items items{QStringLiteral("only_show_followed"), QStringLiteral("page"), QStringLiteral("page_size")};
    // The place in the list affects only the order in which missing items are reported.
    if (by_kind)
        items.prepend(QStringLiteral("fund_type"));
    // Whether a token is due is settled for each request in differences, from the value of
    // only_show_followed.
    return row("GET", path, items, {json_utf8}, ExpectedAuth::WhenOnlyFollowed);
}

// One entry for each path and method, or several when a condition tells them apart. Specific and
// general patterns may stand in any order, since match_score ranks them. Order counts only between
// equals: request_note takes the first fitting row of a method, and lists the methods of a path as
// they come here. A new call needs a row here, or request_note reports its path as having no
// expectation.
QList<RequestExpectation> build_table()
{
    const auto token = ExpectedAuth::Token;
    // Item lists that several rows share; row copies them into each expectation.
    const Items code{QStringLiteral("fund_code")};
    const Items paged{QStringLiteral("page"), QStringLiteral("page_size")};
    const Items symbol{QStringLiteral("symbol")};
    const Items symbol_year{QStringLiteral("symbol"), QStringLiteral("year")};
    QList<RequestExpectation> table{
        // Accounts. The SMS code goes out as JSON with charset from the SMS sign-in and as plain
        // "application/json" from the password reset, whose change is a form.
        row("POST", "/user/login", {}, {json_utf8}),
        row("POST", "/user/register", {}, {json_utf8}),
        row("POST", "/sms_code/", {}, {json_utf8, json_plain}),
        row("POST", "/mobile_login/", {}, {json_utf8}),
        row("PUT", "/mobile_update_pwd/", {}, {form}),
        row("GET", "/common/version", {QStringLiteral("app_name"), QStringLiteral("platform")}, {json_utf8}),
        row("POST", "/common/feedback", {}, {json_utf8}, token),

        // Followed funds.
        row("GET", "/user/my_followed_funds", {}, {json_utf8}, token),
        row("POST", "/user/follow_fund", {}, {json_utf8}, token),
        row("DELETE", "/user/follow_fund/*", {}, {json_utf8}, token),

        // A fund's archive: the main window and the lists fetch it with no header, the ledger
        // holdings page with the Content-Type.
        row("GET", "/fund/fund_overview", code, {none, json_utf8}),

        // The lists of the synchronisation.
        row("GET", "/fund/fund_archive_list", {}, {json_utf8}),
        row("GET", "/fund/open_fund_net_value_list", {}, {json_utf8}),
        row("GET", "/fund/money_fund_real_time_earnings_list", {}, {json_utf8}),
        row("GET", "/fund/exchange_traded_fund_net_value_list", {}, {json_utf8}),
        row("GET", "/fund/fund_rating_all", {}, {json_utf8}),

        // Net-value histories. The unit history carries the Content-Type from the trend tabs, the
        // holding detail and the purchase form, none from the redemption and conversion look-ups; the
        // cumulative history carries it from the net-value tab, none from the fund-versus-index chart
        // and the holding detail.
        when(row("GET", "/fund/open_fund_history_net_value",
                 {QStringLiteral("fund_code"), QStringLiteral("indicator")}, {json_utf8, none}),
             "indicator", QStringLiteral("单位净值走势")),
        when(row("GET", "/fund/open_fund_history_net_value",
                 {QStringLiteral("fund_code"), QStringLiteral("indicator")}, {none, json_utf8}),
             "indicator", QStringLiteral("累计净值走势")),
        row("GET", "/fund/exchange_fund_history_net_value",
            {QStringLiteral("fund_code"), QStringLiteral("start_date"), QStringLiteral("end_date")},
            {json_utf8}),
        row("GET", "/fund/money_fund_history_earnings", code, {json_utf8}),
        row("GET", "/index/stock_zh_index_daily", symbol, {json_utf8}),

        // One fund's pages.
        row("GET", "/fund/fund_basic_info", code, {json_utf8}),
        row("GET", "/fund/fund_manager_basic_info", code, {json_utf8}),
        row("GET", "/fund/get_fund_manager_by_fund_code", code, {json_utf8}),
        row("GET", "/fund/get_fund_manager_current_funds_by_fund_code", code, {json_utf8}),
        row("GET", "/fund/fund_dividend_by_fund_code", code, {json_utf8}),
        row("GET", "/fund/fund_split_by_fund_code", code, {json_utf8}),
        row("GET", "/fund/fund_announcement_all", code, {json_utf8}),
        row("GET", "/fund/fund_announcement_dividend_em", code, {json_utf8}),
        row("GET", "/fund/fund_announcement_report_em", code, {json_utf8}),
        row("GET", "/fund/fund_announcement_personnel_em_df", code, {json_utf8}),
        row("GET", "/fund/fund_individual_analysis_xq_df", code, {json_utf8}),
        row("GET", "/fund/fund_individual_profit_probability_xq", code, {json_utf8}),
        row("GET", "/fund/fund_individual_achievement_xq", code, {json_utf8}),
        row("GET", "/fund/fund_portfolio_stock_hold", symbol_year, {json_utf8}),
        row("GET", "/fund/fund_portfolio_bond_hold", symbol_year, {json_utf8}),
        row("GET", "/fund/fund_portfolio_industry_allocation", symbol_year, {json_utf8}),
        row("GET", "/fund/fund_individual_detail_hold", {QStringLiteral("symbol"), QStringLiteral("quarter")},
            {json_utf8}),

        // Rankings and net-value lists.
        list_page("/fund_rank/open_fund_rank_pagination"),
        list_page("/fund_rank/open_fund_rank_by_type", true),
        list_page("/fund_rank/money_fund_rank_pagination"),
        list_page("/fund_rank/exchanged_fund_rank_pagination"),
        list_page("/fund_net_value/open_fund_net_value_pagination"),
        list_page("/fund_net_value/open_fund_net_value_by_type", true),
        list_page("/fund_net_value/money_fund_real_time_earnings_pagination"),
        list_page("/fund_net_value/exchanged_fund_net_value_by_type", true),
        row("GET", "/fund_net_value/reits_realtime_em", {}, {json_utf8}),

        // Market data; the two fund-flow feeds go out without any header.
        row("GET", "/stock_index/stock_zh_index_spot_sina", {}, {json_utf8}),
        row("GET", "/stock_index/a_stock_index_from_sina", {}, {json_utf8}),
        row("GET", "/stock_index/stock_hk_index_spot_sina", {}, {json_utf8}),
        row("GET", "/stock_index/hk_stock_index_from_em", {}, {json_utf8}),
        row("GET", "/stock_index/index_global_spot_em", {}, {json_utf8}),
        row("GET", "/stock_index/usa_stock_index_from_em", {}, {json_utf8}),
        row("GET", "/stock_index/stock_board_industry_summary_ths", {}, {json_utf8}),
        row("GET", "/stock_index/stock_board_industry_name_em", {}, {json_utf8}),
        row("GET", "/stock_index/stock_fund_flow_industry", symbol, {none}),
        row("GET", "/stock_index/stock_fund_flow_concept", symbol, {none}),
        row("GET", "/index/stock_news_main_cx", {}, {json_utf8}),
        row("GET", "/index/stock_news_em", {}, {json_utf8}),
        row("GET", "/fund/trade_date", {}, {json_utf8}),
        row("GET", "/index/index_zh_a_hist_min_em",
            {QStringLiteral("symbol"), QStringLiteral("period"), QStringLiteral("start_date"),
             QStringLiteral("end_date")},
            {json_utf8}),
        row("GET", "/index/get_day_shang_zheng_trend", {QStringLiteral("date")}, {json_utf8}),

        // Fund companies, managers, ratings, dividends, splits and new funds.
        row("GET", "/fund/fund_company_list_pagination", paged, {json_utf8}),
        row("GET", "/fund/filter_fund_company_by_letter", {QStringLiteral("letter")}, {json_utf8}),
        row("GET", "/fund/fund_manager_list_pagination", paged, {json_utf8}),
        row("GET", "/fund/filter_fund_manager_by_letter", {QStringLiteral("letter")}, {json_utf8}),
        row("GET", "/fund/fund_company_name_list_for_manager", {}, {json_utf8}),
        row("GET", "/fund/filter_fund_manager_by_company", {QStringLiteral("company")}, {json_utf8}),
        row("GET", "/fund/search_fund_manager_by_name", {QStringLiteral("company"), QStringLiteral("flag")},
            {json_utf8}),
        row("GET", "/fund/fund_rating_all_pagination", paged, {json_utf8}),
        row("GET", "/fund/fund_rating_by_company_and_type",
            {QStringLiteral("fund_company"), QStringLiteral("fund_type")}, {json_utf8}),
        row("GET", "/fund/fund_company_and_type_for_rating", {}, {json_utf8}),
        row("GET", "/fund/fund_dividend_rank_pagination", paged, {json_utf8}),
        row("GET", "/fund/fund_dividend_list_pagination", paged, {json_utf8}),
        row("GET", "/fund/fund_dividend_by_year", {QStringLiteral("year")}, {json_utf8}),
        row("GET", "/fund/fund_split_list_pagination", paged, {json_utf8}),
        row("GET", "/fund/fund_split_by_year", {QStringLiteral("year")}, {json_utf8}),
        row("GET", "/fund/fund_new_found_ths", symbol, {json_utf8}),

        // Market statistics and the fund map.
        row("GET", "/fund/fund_report_asset_allocation_cninfo", {}, {json_utf8}),
        row("GET", "/fund/fund_report_stock_cninfo", {QStringLiteral("date"), QStringLiteral("page")},
            {json_utf8}),
        row("GET", "/fund/fund_hold_structure_em", {}, {json_utf8}),
        row("GET", "/fund/fund_report_industry_allocation_cninfo", {QStringLiteral("date")}, {json_utf8}),
        row("GET", "/fund/fund_scale_change_em", {}, {json_utf8}),
        row("GET", "/fund/fund_company_scale", {}, {json_utf8}),

        // Files: pictures load without any header, the installer with its own User-Agent only (its
        // address is the one the version reply names, which may ask the stand-in for a size).
        row("GET", "/images/**", {}, {none}),
        row("GET", "/download/**", {}, {none}, ExpectedAuth::None, {QStringLiteral("size")}),

        // Ledgers, their summary and the ledger form.
        row("GET", "/fund_ledger/ledgers", {QStringLiteral("user_id")}, {json_utf8}, token),
        row("POST", "/fund_ledger/ledger", {}, {json_utf8}, token),
        row("GET", "/fund_ledger/ledger/*", {}, {json_utf8}, token),
        row("PUT", "/fund_ledger/ledger/*", {}, {json_utf8}, token),
        row("DELETE", "/fund_ledger/ledger/*", {}, {json_utf8}, token),
        row("GET", "/fund_ledger/user/*/ledger/statistics", {}, {json_utf8}, token),
        row("GET", "/fund_ledger/user/*/yield-trend", {}, {json_utf8}, token),
        row("GET", "/fund_ledger/user/*/ledgers-with-holdings", {}, {json_utf8}, token),

        // A ledger's holdings and groups: the pages read them with the Content-Type, the holding
        // detail and the analysis widgets without.
        row("GET", "/fund_ledger/*/holdings", {}, {json_utf8, none}, token),
        row("GET", "/fund_ledger/*/holding-groups", {}, {json_utf8, none}, token),
        row("GET", "/fund_ledger/*/transactions/fund/*", {}, {json_utf8, none}, token),
        row("GET", "/fund_ledger/*/holdings/stock-portfolio", {}, {none}, token),
        row("GET", "/fund_ledger/*/holdings/*/daily-profit", {}, {none}, token),
        row("GET", "/fund_ledger/*/holdings/profit-trend", {}, {json_utf8}, token),
        row("GET", "/fund_ledger/*/holdings/market-value-trend", {}, {json_utf8}, token),
        row("GET", "/fund_ledger/*/holdings/daily-profit", {}, {json_utf8}, token),
        row("GET", "/fund_ledger/*/transactions_pagination", paged, {json_utf8}, token,
            {QStringLiteral("fund_code"), QStringLiteral("trade_type")}),

        // Trades: the entry forms send "application/json"; deletions carry no Content-Type.
        row("POST", "/fund_ledger/*/transactions", {}, {json_plain}, token),
        row("PUT", "/fund_ledger/transactions/*", {}, {json_plain}, token),
        row("DELETE", "/fund_ledger/transactions/*", {}, {none}, token),
        row("POST", "/fund_ledger/*/redemption", {}, {json_plain}, token),
        row("POST", "/fund_ledger/*/dividend", {}, {json_plain}, token),
        row("PUT", "/fund_ledger/transactions/*/dividend", {}, {json_plain}, token),
        row("POST", "/fund_ledger/*/conversion_v2", {}, {json_plain}, token),
        row("PUT", "/fund_ledger/*/conversion/*", {}, {json_plain}, token),
        row("DELETE", "/fund_ledger/holdings/*", {}, {none}, token),

        // Holding groups, from the group dialogs.
        row("POST", "/fund_ledger/*/holding-groups", {}, {json_utf8}, token),
        row("GET", "/fund_ledger/holding-groups/*", {}, {json_utf8}, token),
        row("PUT", "/fund_ledger/holding-groups/*", {}, {json_utf8}, token),
        row("DELETE", "/fund_ledger/holding-groups/*", {}, {json_utf8}, token),
        row("GET", "/fund_ledger/*/holdings/ungrouped", {}, {json_utf8}, token),
        row("PUT", "/fund_ledger/holdings/*/group", {}, {json_utf8}, token),
        row("DELETE", "/fund_ledger/holdings/*/group", {}, {json_utf8}, token),
    };
    return table;
}

// How many segments of `path` the pattern names literally, or -1 when it does not match.
int match_score(const QString &pattern, const QString &path)
{
    const QStringList want = pattern.split(QLatin1Char('/'));
    const QStringList have = path.split(QLatin1Char('/'));
    int score = 0;
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (want[i] == QLatin1String("**") && i == want.size() - 1)
            return have.size() > i && !have[i].isEmpty() ? score : -1;
        // The path ran out before the pattern; this test also guards the have[i] below.
        if (i >= have.size())
            return -1;
        if (want[i] == QLatin1String("*")) {
            if (have[i].isEmpty())
                return -1;
        } else if (want[i] == have[i]) {
            ++score;
        } else {
            return -1;
        }
    }
    // Every pattern segment fitted, but a longer path, such as "/user/login/x" against
    // "/user/login", is still no match.
    return want.size() == have.size() ? score : -1;
}

// The quotes set a real header value apart from the bare word none, which stands for an empty one.
QString shown(const QByteArray &content_type)
{
    return content_type.isEmpty() ? QStringLiteral("none")
                                  : QLatin1Char('"') + QString::fromUtf8(content_type) + QLatin1Char('"');
}

// Gathers all differences instead of stopping at the first, in a fixed order: query, Content-Type,
// Authorization. pin may be null, and then the row's own list of types holds.
QStringList differences(const RequestExpectation &expected, const ServiceRequest &request,
                        const ContentTypePin *pin)
{
    QStringList found;
    QSet<QString> seen;
    for (const QString &item : expected.required_items) {
        // Only the name has to be there; an item with an empty value passes.
        if (!request.query.hasQueryItem(item))
            found << QStringLiteral("query item \"%1\" missing").arg(item);
    }
    // Decoded, so that a percent-encoded name is compared in the plain form the table uses.
    for (const auto &[name, value] : request.query.queryItems(QUrl::FullyDecoded)) {
        Q_UNUSED(value);
        // queryItems returns a repeated item each time it occurs. With this set an unexpected name
        // is reported once, and "page=1&page=2" is not reported at all where page is expected.
        if (seen.contains(name))
            continue;
        seen.insert(name);
        if (!expected.required_items.contains(name) && !expected.optional_items.contains(name))
            found << QStringLiteral("query item \"%1\" not expected").arg(name);
    }

    const QByteArray content_type = request.header("Content-Type");
    // A pin is stricter than the row: where the row allows no header or the JSON type, a pin for
    // one of them makes the other a difference. An empty pinned type asks for no Content-Type.
    if (pin) {
        // Both texts go into one arg call, which fills the places in a single pass, so a "%2"
        // inside the header's value is not taken for a place to fill.
        if (content_type != pin->content_type)
            found << QStringLiteral("Content-Type %1, expected %2 from the caller under test")
                         .arg(shown(content_type), shown(pin->content_type));
    } else if (!expected.content_types.contains(content_type)) {
        QStringList allowed;
        for (const QByteArray &type : expected.content_types)
            allowed << shown(type);
        // Names every type the row allows, for example: Content-Type "text/plain", expected
        // "application/json;charset=UTF-8" or none.
        found << QStringLiteral("Content-Type %1, expected %2")
                     .arg(shown(content_type), allowed.join(QStringLiteral(" or ")));
    }

    bool token_expected = expected.auth == ExpectedAuth::Token;
    // Only the exact text "true" asks for a token; with any other value, or without the item, an
    // Authorization header is itself a difference.
    if (expected.auth == ExpectedAuth::WhenOnlyFollowed)
        token_expected = request.query_value(QStringLiteral("only_show_followed")) == QLatin1String("true");
    const bool has_authorization = request.has_header("Authorization");
    // Tests that a token is there, not whether it is the right one. The two wordings tell a header
    // without a usable bearer token from a header that was not sent.
    if (token_expected && request.bearer_token().isEmpty())
        found << (has_authorization ? QStringLiteral("Authorization without a bearer token")
                                    : QStringLiteral("Authorization missing"));
    else if (!token_expected && has_authorization)
        found << QStringLiteral("Authorization not expected");
    return found;
}

} // namespace

// The reference and the addresses of its rows stay good until the program ends, which request_note
// relies on when it collects pointers.
const QList<RequestExpectation> &request_expectations()
{
    // Built on the first call, not at start-up, so the content types above are normally
    // constructed by then. A call from another file's static initialiser could come too early. C++
    // makes this initialisation safe between threads, and the list is const afterwards.
    static const QList<RequestExpectation> table = build_table();
    return table;
}

// Returns an empty text when the request fits, else one line that begins with method and path. A
// request without a difference in Content-Type, query or token on GET "/fund/trade_date" gives
// nothing; without its Content-Type it gives: GET /fund/trade_date: Content-Type none, expected
// "application/json;charset=UTF-8".
QString request_note(const ServiceRequest &request, const QList<ContentTypePin> &pins)
{
    const QString head =
        QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path + QStringLiteral(": ");
    // The rows of the path: those that name most of its segments literally.
    QList<const RequestExpectation *> rows;
    // Lies below every real score, so the first match becomes the best one.
    int best = -1;
    for (const RequestExpectation &expectation : request_expectations()) {
        const int score = match_score(expectation.path, request.path);
        // Equal scores pass on purpose: the rows for the methods of one path, and those that
        // differ only by condition, tie and must all be kept.
        if (score < 0 || score < best)
            continue;
        if (score > best) {
            // A more literal pattern displaces what was gathered so far. The loop runs to the end
            // because such a row may stand anywhere in the table.
            rows.clear();
            best = score;
        }
        rows.append(&expectation);
    }
    if (rows.isEmpty())
        return head + QStringLiteral("no expectation for this path");

    // The method is looked at only now, among the best rows for the path; a less literal pattern
    // is not brought back because its method would fit.
    QList<const RequestExpectation *> of_method;
    QStringList methods;
    for (const RequestExpectation *expectation : std::as_const(rows)) {
        if (expectation->method == request.method)
            of_method.append(expectation);
        else if (!methods.contains(QString::fromLatin1(expectation->method)))
            methods << QString::fromLatin1(expectation->method);
    }
    if (of_method.isEmpty())
        return head +
               QStringLiteral("method not expected, expected %1").arg(methods.join(QStringLiteral(" or ")));

    // A row whose condition holds comes before a row without one.
    const RequestExpectation *chosen = nullptr;
    // The first condition that holds wins. For the open-fund history, the value of indicator picks
    // between two rows that list the same content types in a different order.
    for (const RequestExpectation *expectation : std::as_const(of_method)) {
        if (!expectation->when_item.isEmpty() &&
            request.query_value(expectation->when_item) == expectation->when_value) {
            chosen = expectation;
            break;
        }
    }
    for (const RequestExpectation *expectation : std::as_const(of_method)) {
        // The test of chosen keeps a conditional row found above and, after that, the first row
        // without a condition.
        if (!chosen && expectation->when_item.isEmpty())
            chosen = expectation;
    }
    // Every row has a condition and none holds, as for the open-fund history without indicator.
    // The first row then serves, and differences reports the missing item. of_method is not empty
    // here, so first() is valid.
    if (!chosen)
        chosen = of_method.first();

    const ContentTypePin *pin = nullptr;
    for (const ContentTypePin &candidate : pins) {
        // Any match counts, however general its pattern, and the loop does not stop, so the last
        // fitting pin in the list wins. The method plays no part: a pin holds for every method on
        // its path. pin points into the caller's list, which outlives this call.
        if (match_score(candidate.path, request.path) >= 0 &&
            (candidate.when_item.isEmpty() ||
             request.query_value(candidate.when_item) == candidate.when_value))
            pin = &candidate;
    }
    const QStringList found = differences(*chosen, request, pin);
    // The head is put on only when there is something to report, since callers tell a fitting
    // request by the empty text.
    return found.isEmpty() ? QString() : head + found.join(QStringLiteral("; "));
}
