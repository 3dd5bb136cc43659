/*
 * Requests four holdings reports of a fund (stocks, bonds, industries and asset allocation) and
 * turns each reply into a list of records. The public calls differ only in path, failure texts,
 * record type and query, and all end in fetch_report, which builds the endpoint with its checks
 * and hands over a reader for the payload. That reader is read_report, which walks the list and
 * leaves the meaning of a row to the record's from_reply_row. The functions in the readers
 * namespace run the same row reading on a payload passed in directly, without a request.
 */
#include "services/holdings.h"

#include "common/reply_check.h"
#include "services/readers/holdings_readers.h"
#include "services/service_request.h"

#include <QUrlQuery>

#include <optional>
#include <utility>

namespace services {

using detail::json;

namespace {

// What one holdings endpoint names: its path and the tab's failure texts.
struct Report
{
    // Path of the endpoint, passed to Endpoint::get with the query kept separate.
    QString path;
    // Used as a complete message, so it ends without a colon.
    QString status_failure;
    // A prefix that detail text follows, hence the colon at the end of each one given below.
    QString remote_failure;
};

net::ReplyCheck report_check(const Report &report)
{
    // The assignments below must come after this call, as they replace what api() has filled in
    // with the wording of the report.
    net::ReplyCheck check = net::ReplyCheck::api(QString());
    check.network_prefix = QStringLiteral("数据请求失败:");
    check.status_text = report.status_failure;
    check.envelope_prefix = report.remote_failure;
    check.missing_detail = QStringLiteral("未知错误");
    // Goes together with read_report, which reads a null payload as an empty list and not as a
    // failure.
    check.payload_optional = true;
    return check;
}

// Reads the list with `read_row` (an element -> a record, or nothing). An element that is no object
// has nothing to show and is left out; the others are kept. A payload that is no list refuses the
// reply quietly.
template <class Record, class ReadRow>
std::optional<QList<Record>> read_report(const json &payload, const ReadRow &read_row)
{
    // Null passes because it has size 0 and no elements, giving an empty list that a caller can
    // tell from nullopt. An object has to be stopped here: the loop would walk its member values
    // as if they were rows.
    if (!payload.is_null() && !payload.is_array())
        return std::nullopt; // nothing to read and nothing to say
    QList<Record> rows;
    // An upper bound, since rejected elements add nothing: three elements with one rejected give
    // two rows, still in the order of the payload.
    rows.reserve(qsizetype(payload.size()));
    for (const json &element : payload) {
        std::optional<Record> row = read_row(element);
        if (row)
            rows.append(std::move(*row));
    }
    return rows;
}

// The call of one report, its rows read as read_report reads them.
template <class Record, class ReadRow>
QNetworkReply *fetch_report(const Report &report, const QUrlQuery &query, QObject *context, ReadRow read_row,
                            Handler<QList<Record>> done, FailureHandler failed)
{
    const net::Endpoint endpoint = net::Endpoint::get(report.path, query, report_check(report));
    // The closure owns read_row because it is handed on to run when a reply is there, after this
    // function may have returned. The error parameter stays unnamed and unset, so a refused
    // payload brings no reason with it.
    auto read = [read_row = std::move(read_row)](const net::ReplyResult &result, QString &) {
        return read_report<Record>(result.payload, read_row);
    };
    return detail::fetch<QList<Record>>(endpoint, context, std::move(read), std::move(done),
                                        std::move(failed));
}

// The report of one fund and year: every row read by Record::from_reply_row.
template <class Record>
QNetworkReply *fetch_year_report(const Report &report, const QString &fund_code, int year, QObject *context,
                                 Handler<QList<Record>> done, FailureHandler failed)
{
    // The year goes only into the query, as plain digits (2024 gives year=2024), while the fund
    // code is also handed to each row. The lambda copies the code because it outlives the caller's
    // reference.
    return fetch_report<Record>(
        report,
        net::make_query(
            {{QStringLiteral("symbol"), fund_code}, {QStringLiteral("year"), QString::number(year)}}),
        context, [fund_code](const json &element) { return Record::from_reply_row(element, fund_code); },
        std::move(done), std::move(failed));
}

} // namespace

namespace readers {

// Capturing the code by reference is enough here, unlike in the fetch calls, because read_report
// has finished with the lambda before this function returns. The unnamed last parameter is never
// written to.
std::optional<QList<FundStockHold>> stock_holdings(const json &payload, const QString &fund_code, QString &)
{
    return read_report<FundStockHold>(payload, [&fund_code](const json &element) {
        return FundStockHold::from_reply_row(element, fund_code);
    });
}

std::optional<QList<FundBondHold>> bond_holdings(const json &payload, const QString &fund_code, QString &)
{
    return read_report<FundBondHold>(payload, [&fund_code](const json &element) {
        return FundBondHold::from_reply_row(element, fund_code);
    });
}

std::optional<QList<FundIndustryHold>> industry_holdings(const json &payload, const QString &fund_code,
                                                         QString &)
{
    return read_report<FundIndustryHold>(payload, [&fund_code](const json &element) {
        return FundIndustryHold::from_reply_row(element, fund_code);
    });
}

std::optional<QList<FundIndividualHold>> asset_allocation(const json &payload, const QString &fund_code,
                                                          const QString &quarter, QString &)
{
    // The quarter is handed to every row next to the fund code, so the records get both from the
    // caller's arguments.
    return read_report<FundIndividualHold>(payload, [&fund_code, &quarter](const json &element) {
        return FundIndividualHold::from_reply_row(element, fund_code, quarter);
    });
}

} // namespace readers

QNetworkReply *fetch_stock_holdings(const QString &fund_code, int year, QObject *context,
                                    Handler<QList<FundStockHold>> done, FailureHandler failed)
{
    // Built on the first call and reused afterwards. It holds nothing about a fund or year, so
    // calls for different funds can share it; those values travel in the query.
    static const Report report{QStringLiteral("/fund/fund_portfolio_stock_hold"),
                               QStringLiteral("查询基金持仓失败"),
                               QStringLiteral("查询远程基金持仓数据失败:")};
    return fetch_year_report<FundStockHold>(report, fund_code, year, context, std::move(done),
                                            std::move(failed));
}

QNetworkReply *fetch_bond_holdings(const QString &fund_code, int year, QObject *context,
                                   Handler<QList<FundBondHold>> done, FailureHandler failed)
{
    static const Report report{QStringLiteral("/fund/fund_portfolio_bond_hold"),
                               QStringLiteral("查询债券持仓失败"),
                               QStringLiteral("查询远程债券持仓数据失败:")};
    return fetch_year_report<FundBondHold>(report, fund_code, year, context, std::move(done),
                                           std::move(failed));
}

QNetworkReply *fetch_industry_holdings(const QString &fund_code, int year, QObject *context,
                                       Handler<QList<FundIndustryHold>> done, FailureHandler failed)
{
    static const Report report{QStringLiteral("/fund/fund_portfolio_industry_allocation"),
                               QStringLiteral("查询行业配置失败"),
                               QStringLiteral("查询远程行业配置数据失败:")};
    return fetch_year_report<FundIndustryHold>(report, fund_code, year, context, std::move(done),
                                               std::move(failed));
}

// Asks by quarter instead of year and passes that quarter on to each row, so it calls fetch_report
// directly: fetch_year_report would send a year and call from_reply_row with two arguments. The
// quarter text goes into the query as given, without a check here.
QNetworkReply *fetch_asset_allocation(const QString &fund_code, const QString &quarter, QObject *context,
                                      Handler<QList<FundIndividualHold>> done, FailureHandler failed)
{
    static const Report report{QStringLiteral("/fund/fund_individual_detail_hold"),
                               QStringLiteral("查询资产配置失败"),
                               QStringLiteral("查询远程资产配置数据失败:")};
    return fetch_report<FundIndividualHold>(
        report,
        net::make_query({{QStringLiteral("symbol"), fund_code}, {QStringLiteral("quarter"), quarter}}),
        context,
        [fund_code, quarter](const json &element) {
            // Both values are copied into the lambda, since the rows are read once the reply has
            // come and the caller's strings may be gone by then.
            return FundIndividualHold::from_reply_row(element, fund_code, quarter);
        },
        std::move(done), std::move(failed));
}

} // namespace services
