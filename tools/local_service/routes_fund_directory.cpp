// Routes of the fund directory pages (companies, managers, ratings) and of the distribution pages
// (dividend ranking, dividends, splits, new funds).
#include "routes.h"

#include "reply_helpers.h"
#include "route_table.h"
#include "sample_data.h"
#include "sample_fund_directory.h"
#include "service_state.h"

#include <QDate>

using namespace reply_helpers;
namespace dir = sample_fund_directory;

namespace {

// Success envelope for the routes here, apart from the new-fund one: the payload sits under
// result, beside code and message.
ServiceReply result_reply(const json &result)
{
    json body = json::object();
    body["code"] = 200;
    body["message"] = "success";
    body["result"] = result;
    return json_reply(200, body);
}

// Gives an unpaged reply the same result.data path as paged, only without the paging counters.
json filter_result(const json &data)
{
    json result = json::object();
    result["data"] = data;
    return result;
}

int query_int(const ServiceRequest &request, const char *name, int fallback)
{
    bool ok = false;
    // toInt clears ok for empty, non-numeric or out-of-range text, and zero or less is refused
    // too, so page=0 and page=abc both give the fallback. With the positive fallbacks used here
    // the result is at least 1, which makes page_size a valid divisor.
    const int value = request.query_value(QString::fromLatin1(name)).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

// One page of `total` rows: {page, page_size, page_count, count, data}, rows made by `row(i)`.
template <typename Row> ServiceReply paged(const ServiceRequest &request, int total, Row row)
{
    const int page = query_int(request, "page", 1);
    const int page_size = query_int(request, "page_size", 100);
    json data = json::array();
    // Pages count from 1 and rows from 0: page 3 of 100 over 250 rows runs i from 200 to 249,
    // since min cuts the page at total. A page past the end adds nothing and data stays an empty
    // array.
    for (int i = (page - 1) * page_size; i < std::min(total, page * page_size); ++i)
        data.push_back(row(i));
    json result = json::object();
    result["page"] = page;
    result["page_size"] = page_size;
    // Rounds up: 250 rows by 100 give 349 / 100 = 3 pages, and no rows give 0 pages.
    result["page_count"] = (total + page_size - 1) / page_size;
    result["count"] = total;
    result["data"] = data;
    return result_reply(result);
}

// Managers matching `keep(i)`, as the map the manager page reads: name and id -> funds.
template <typename Keep> json manager_map(int from, int to, Keep keep)
{
    // Starts as an object so that a range without matches replies with an empty object, not null.
    // A repeated key replaces the earlier entry, so manager_key must differ between managers for
    // the map to hold as many entries as count says.
    json map = json::object();
    for (int i = from; i < to; ++i) {
        if (keep(i))
            map[str(dir::manager_key(i))] = dir::manager_funds(i);
    }
    return map;
}

// Repeats the arithmetic of paged because data is an object here, not an array, and the default
// page is 30. With 65 managers page 3 covers indexes 60 to 64 and page_count is 94 / 30 = 3.
ServiceReply manager_page(const ServiceRequest &request, ServiceState &)
{
    const int total = dir::manager_count();
    const int page = query_int(request, "page", 1);
    const int page_size = query_int(request, "page_size", 30);
    json result = json::object();
    result["page"] = page;
    result["page_size"] = page_size;
    result["page_count"] = (total + page_size - 1) / page_size;
    result["count"] = total;
    result["data"] =
        manager_map((page - 1) * page_size, std::min(total, page * page_size), [](int) { return true; });
    return result_reply(result);
}

json rows_of_year(const json &rows, const char *date_key, const QString &year)
{
    json data = json::array();
    for (const json &row : rows) {
        // Dates must be text that begins with the year, as "2024-06-14" does for 2024. A row
        // without the key reads as empty text and matches no four-digit year, while a key holding
        // something other than a string makes value() throw.
        if (QString::fromStdString(row.value(date_key, std::string())).left(4) == year)
            data.push_back(row);
    }
    return data;
}

// The rating rows of the sample funds, the fee as a plain number (every third one as its text).
json rating_row(int i)
{
    json row = SampleData::rating_row(i);
    QString fee = QString::fromStdString(row.value("service_fee", std::string()));
    fee.remove(QLatin1Char('%'));
    if (i % 3 == 1)
        row["service_fee"] = str(fee);
    else
        row["service_fee"] = fee.toDouble();
    return row;
}

} // namespace

void register_fund_directory_routes(RouteTable &table)
{
    table.add("GET", QStringLiteral("/fund/fund_company_list_pagination"),
              [](const ServiceRequest &request, ServiceState &) {
                  return paged(request, dir::company_count(), [](int i) { return dir::company_row(i); });
              });
    table.add("GET", QStringLiteral("/fund/filter_fund_company_by_letter"),
              [](const ServiceRequest &request, ServiceState &) {
                  const QString letter = request.query_value(QStringLiteral("letter"));
                  json data = json::array();
                  for (int i = 0; i < dir::company_count(); ++i) {
                      if (dir::company_letter(i) == letter)
                          data.push_back(dir::company_row(i));
                  }
                  return result_reply(filter_result(data));
              });

    table.add("GET", QStringLiteral("/fund/fund_manager_list_pagination"), manager_page);
    table.add("GET", QStringLiteral("/fund/filter_fund_manager_by_letter"),
              [](const ServiceRequest &request, ServiceState &) {
                  const QString letter = request.query_value(QStringLiteral("letter"));
                  // The predicate holds letter by reference, which works because manager_map calls
                  // it only before returning and does not keep it.
                  return result_reply(filter_result(manager_map(
                      0, dir::manager_count(), [&](int i) { return dir::manager_letter(i) == letter; })));
              });
    table.add("GET", QStringLiteral("/fund/fund_company_name_list_for_manager"),
              [](const ServiceRequest &, ServiceState &) {
                  return result_reply(filter_result(dir::manager_company_names()));
              });
    table.add("GET", QStringLiteral("/fund/filter_fund_manager_by_company"),
              [](const ServiceRequest &request, ServiceState &) {
                  const QString company = request.query_value(QStringLiteral("company"));
                  return result_reply(filter_result(manager_map(
                      0, dir::manager_count(), [&](int i) { return dir::manager_company(i) == company; })));
              });
    table.add("GET", QStringLiteral("/fund/search_fund_manager_by_name"),
              [](const ServiceRequest &request, ServiceState &) {
                  // The searched text arrives in the parameter named company, though it is matched
                  // against manager names.
                  const QString text = request.query_value(QStringLiteral("company"));
                  const bool pinyin = request.query_value(QStringLiteral("flag")) == QStringLiteral("pinyin");
                  return result_reply(filter_result(manager_map(0, dir::manager_count(), [&](int i) {
                      // Every string starts with and contains the empty one, so without the
                      // isEmpty check a blank search would return all managers. Pinyin matches a
                      // prefix with the query upper-cased, so manager_pinyin must give upper case;
                      // a name matches anywhere in it, as typed.
                      return !text.isEmpty() && (pinyin ? dir::manager_pinyin(i).startsWith(text.toUpper())
                                                        : dir::manager_name(i).contains(text));
                  })));
              });

    table.add("GET", QStringLiteral("/fund/fund_rating_all_pagination"),
              [](const ServiceRequest &request, ServiceState &state) {
                  return paged(request, state.data().fund_count(), [](int i) { return rating_row(i); });
              });
    table.add("GET", QStringLiteral("/fund/fund_rating_by_company_and_type"),
              [](const ServiceRequest &request, ServiceState &state) {
                  const QString company = request.query_value(QStringLiteral("fund_company"));
                  const QString type = request.query_value(QStringLiteral("fund_type"));
                  json data = json::array();
                  for (int i = 0; i < state.data().fund_count(); ++i) {
                      // An empty filter lets everything through and both must hold: a company
                      // alone gives its funds of all types, and neither gives every fund.
                      if ((company.isEmpty() || SampleData::fund_company(i) == company) &&
                          (type.isEmpty() || SampleData::fund_type(i) == type))
                          data.push_back(rating_row(i));
                  }
                  return result_reply(filter_result(data));
              });
    table.add("GET", QStringLiteral("/fund/fund_company_and_type_for_rating"),
              [](const ServiceRequest &, ServiceState &state) {
                  QStringList companies;
                  QStringList types;
                  for (int i = 0; i < state.data().fund_count(); ++i) {
                      // Checking before appending keeps the order of first appearance, so types A,
                      // B, A are listed as A, B.
                      if (!companies.contains(SampleData::fund_company(i)))
                          companies.append(SampleData::fund_company(i));
                      if (!types.contains(SampleData::fund_type(i)))
                          types.append(SampleData::fund_type(i));
                  }
                  json result = json::object();
                  // Set before the loop so the key is in the reply even when there are no names to
                  // push.
                  result["fund_company"] = json::array();
                  for (const QString &name : companies)
                      result["fund_company"].push_back(str(name));
                  result["fund_type"] = json::array();
                  for (const QString &name : types)
                      result["fund_type"].push_back(str(name));
                  return result_reply(result);
              });

    table.add("GET", QStringLiteral("/fund/fund_dividend_rank_pagination"),
              [](const ServiceRequest &request, ServiceState &) {
                  return paged(request, dir::dividend_rank_count(),
                               [](int i) { return dir::dividend_rank_row(i); });
              });
    table.add("GET", QStringLiteral("/fund/fund_dividend_list_pagination"),
              [](const ServiceRequest &request, ServiceState &) {
                  // Filled on the first request and kept for the life of the process. The row
                  // lambda needs no capture because rows is static, and paged keeps i below
                  // rows.size(), so at() does not throw.
                  static const json rows = dir::dividend_rows();
                  return paged(request, int(rows.size()), [](int i) { return rows.at(std::size_t(i)); });
              });
    table.add("GET", QStringLiteral("/fund/fund_dividend_by_year"),
              [](const ServiceRequest &request, ServiceState &) {
                  // A separate static from the one in the list route, so a change to how the rows
                  // are made has to reach both.
                  static const json rows = dir::dividend_rows();
                  return result_reply(filter_result(
                      rows_of_year(rows, "record_date", request.query_value(QStringLiteral("year")))));
              });
    table.add("GET", QStringLiteral("/fund/fund_split_list_pagination"),
              [](const ServiceRequest &request, ServiceState &) {
                  static const json rows = dir::split_rows();
                  return paged(request, int(rows.size()), [](int i) { return rows.at(std::size_t(i)); });
              });
    table.add(
        "GET", QStringLiteral("/fund/fund_split_by_year"), [](const ServiceRequest &request, ServiceState &) {
            static const json rows = dir::split_rows();
            // Split rows are dated under a different key from dividends; with the wrong key no row
            // would match a year.
            return result_reply(filter_result(
                rows_of_year(rows, "split_conversion_date", request.query_value(QStringLiteral("year")))));
        });
    table.add("GET", QStringLiteral("/fund/fund_new_found_ths"),
              [](const ServiceRequest &request, ServiceState &) {
                  // Here the rows sit directly under data with no result level, so result_reply
                  // does not fit.
                  json body = json::object();
                  body["code"] = 200;
                  body["message"] = "success";
                  body["data"] = dir::new_fund_rows(request.query_value(QStringLiteral("symbol")));
                  return json_reply(200, body);
              });
}
