#include "services/directory.h"

#include "common/json_read.h"
#include "common/reply_check.h"
#include "common/service_client.h"
#include "services/readers/directory_readers.h"
#include "services/record_reader.h"
#include "services/service_request.h"

namespace services {

using detail::json;

namespace {

using detail::list_check;
using detail::ListTexts;

ListTexts texts_about(const QString &subject)
{
    const QString query = QStringLiteral("查询") + subject;
    return {query + QStringLiteral("请求失败."), query + QStringLiteral("失败."),
            QStringLiteral("解析") + subject + QStringLiteral("数据异常:"), query + QStringLiteral("失败:")};
}

using readers::DirectoryRows;
using Rows = DirectoryRows;

// `data` of a result: a non-empty list (an object for groups), else null.
const json *result_data(const json &result, Rows rows)
{
    const json *data = json_read::member(result, "data");
    const bool object = rows == Rows::Groups;
    if (!data || data->empty() || (object ? !data->is_object() : !data->is_array()))
        return nullptr;
    return data;
}

void read_rows(const json &data, Rows rows, RecordList &list)
{
    list.has_data = true;
    if (rows == Rows::Groups) {
        for (const json &members : data) {
            if (!members.is_array() || members.empty() || !members.front().is_object())
                continue;
            QList<Record> group;
            for (const json &member : members) {
                if (member.is_object())
                    group.append(detail::record_of(member));
            }
            list.groups.append(std::move(group));
        }
        return;
    }
    for (const json &row : data) {
        if (!row.is_object()) {
            if (rows == Rows::Funds)
                ++list.left_out;
            continue;
        }
        // A row without a readable fund code is kept: the page shows it and neither follows nor opens it.
        list.rows.append(detail::record_of(row));
    }
}

// A whole number; absent for anything else.
std::optional<long long> paging_number(const json &result, const char *key)
{
    return json_read::whole(result, key);
}

// One page of a paged list.
QNetworkReply *fetch_page(const QString &path, const ListTexts &texts, Rows rows, int page, int page_size,
                          QObject *context, Handler<RecordList> done, FailureHandler failed)
{
    QUrlQuery query;
    net::add_query_item(query, QStringLiteral("page"), QString::number(page));
    net::add_query_item(query, QStringLiteral("page_size"), QString::number(page_size));
    auto read = [rows, prefix = texts.parse](const net::ReplyResult &result, QString &error) {
        return readers::directory_page(result.payload, rows, prefix, error);
    };
    return detail::fetch<RecordList>(net::Endpoint::get(path, query, list_check(texts)), context,
                                     std::move(read), std::move(done), std::move(failed));
}

// One filter result: its `data` whole.
QNetworkReply *fetch_filter(const QString &path, const QUrlQuery &query, const ListTexts &texts, Rows rows,
                            QObject *context, Handler<RecordList> done, FailureHandler failed)
{
    auto read = [rows](const net::ReplyResult &result, QString &) {
        return std::optional<RecordList>(readers::directory_filter(result.payload, rows));
    };
    return detail::fetch<RecordList>(net::Endpoint::get(path, query, list_check(texts)), context,
                                     std::move(read), std::move(done), std::move(failed));
}

QUrlQuery one_item(const QString &name, const QString &value)
{
    QUrlQuery query;
    net::add_query_item(query, name, value);
    return query;
}

// The texts of a JSON list (the other elements are passed over).
QStringList texts_of(const json &list)
{
    QStringList names;
    for (const json &name : list) {
        if (const auto text = json_read::text(name))
            names.append(*text);
    }
    return names;
}

ListTexts manager_texts()
{
    return texts_about(QStringLiteral("基金经理"));
}

} // namespace

namespace readers {

std::optional<RecordList> directory_page(const json &payload, DirectoryRows rows, const QString &prefix,
                                         QString &error)
{
    RecordList list;
    if (payload.is_null() || (payload.is_object() && payload.empty())) {
        list.has_result = false;
        return list;
    }
    if (!payload.is_object()) {
        error = prefix + QStringLiteral("result 不是对象");
        return std::nullopt;
    }
    if (const json *data = result_data(payload, rows))
        read_rows(*data, rows, list);
    list.page = paging_number(payload, "page");
    list.page_size = paging_number(payload, "page_size");
    list.page_count = paging_number(payload, "page_count");
    return list;
}

RecordList directory_filter(const json &payload, DirectoryRows rows)
{
    RecordList list;
    if (const json *data = result_data(payload, rows))
        read_rows(*data, rows, list);
    return list;
}

NameList company_names(const json &payload)
{
    NameList list;
    const json *data = json_read::member(payload, "data");
    if (!data || !data->is_array())
        return list;
    list.has_list = true;
    if (data->empty())
        return list;
    list.has_data = true;
    list.names = texts_of(*data);
    return list;
}

RatingChoices rating_choices(const json &lists)
{
    RatingChoices choices;
    if (!lists.is_object() || lists.empty())
        return choices;
    auto names = [&lists](const char *key) -> std::optional<QStringList> {
        const json *list = json_read::member(lists, key);
        if (!list || !list->is_array())
            return std::nullopt;
        return texts_of(*list);
    };
    choices.companies = names("fund_company");
    choices.types = names("fund_type");
    return choices;
}

std::optional<RecordList> new_funds(const json &data, QString &error)
{
    RecordList list;
    if (data.is_null() || (data.is_array() && data.empty()))
        return list;
    if (!data.is_array()) {
        error = QStringLiteral("解析新发基金数据异常:data 不是列表");
        return std::nullopt;
    }
    read_rows(data, Rows::Objects, list);
    return list;
}

} // namespace readers

QNetworkReply *fetch_fund_company_page(int page, int page_size, QObject *context, Handler<RecordList> done,
                                       FailureHandler failed)
{
    return fetch_page(QStringLiteral("/fund/fund_company_list_pagination"),
                      texts_about(QStringLiteral("基金公司")), Rows::Objects, page, page_size, context,
                      std::move(done), std::move(failed));
}

QNetworkReply *fetch_fund_companies_by_letter(const QString &letter, QObject *context,
                                              Handler<RecordList> done, FailureHandler failed)
{
    return fetch_filter(QStringLiteral("/fund/filter_fund_company_by_letter"),
                        one_item(QStringLiteral("letter"), letter),
                        texts_about(QStringLiteral("基金公司名称")), Rows::Objects, context, std::move(done),
                        std::move(failed));
}

QNetworkReply *fetch_fund_manager_page(int page, int page_size, QObject *context, Handler<RecordList> done,
                                       FailureHandler failed)
{
    return fetch_page(QStringLiteral("/fund/fund_manager_list_pagination"), manager_texts(), Rows::Groups,
                      page, page_size, context, std::move(done), std::move(failed));
}

QNetworkReply *fetch_fund_managers_by_company(const QString &company, QObject *context,
                                              Handler<RecordList> done, FailureHandler failed)
{
    return fetch_filter(QStringLiteral("/fund/filter_fund_manager_by_company"),
                        one_item(QStringLiteral("company"), company), manager_texts(), Rows::Groups, context,
                        std::move(done), std::move(failed));
}

QNetworkReply *fetch_fund_managers_by_letter(const QString &letter, QObject *context,
                                             Handler<RecordList> done, FailureHandler failed)
{
    return fetch_filter(QStringLiteral("/fund/filter_fund_manager_by_letter"),
                        one_item(QStringLiteral("letter"), letter), manager_texts(), Rows::Groups, context,
                        std::move(done), std::move(failed));
}

QNetworkReply *search_fund_managers_by_name(const QString &text, const QString &flag, QObject *context,
                                            Handler<RecordList> done, FailureHandler failed)
{
    QUrlQuery query;
    net::add_query_item(query, QStringLiteral("company"), text);
    net::add_query_item(query, QStringLiteral("flag"), flag);
    return fetch_filter(QStringLiteral("/fund/search_fund_manager_by_name"), query, manager_texts(),
                        Rows::Groups, context, std::move(done), std::move(failed));
}

QNetworkReply *fetch_fund_company_names_for_manager(QObject *context, Handler<NameList> done,
                                                    FailureHandler failed)
{
    const ListTexts texts{
        QStringLiteral("查询基金经理对应公司请求失败."), QStringLiteral("查询基金经理对应公司失败."),
        QStringLiteral("解析基金经理对应公司异常:"), QStringLiteral("查询基金经理对应公司失败:")};
    auto read = [](const net::ReplyResult &result, QString &) {
        return std::optional<NameList>(readers::company_names(result.payload));
    };
    return detail::fetch<NameList>(
        net::Endpoint::get(QStringLiteral("/fund/fund_company_name_list_for_manager"), {}, list_check(texts)),
        context, std::move(read), std::move(done), std::move(failed));
}

QNetworkReply *fetch_fund_dividend_page(int page, int page_size, QObject *context, Handler<RecordList> done,
                                        FailureHandler failed)
{
    return fetch_page(QStringLiteral("/fund/fund_dividend_list_pagination"),
                      texts_about(QStringLiteral("基金分红")), Rows::Funds, page, page_size, context,
                      std::move(done), std::move(failed));
}

QNetworkReply *fetch_fund_dividends_by_year(const QString &year, QObject *context, Handler<RecordList> done,
                                            FailureHandler failed)
{
    return fetch_filter(QStringLiteral("/fund/fund_dividend_by_year"), one_item(QStringLiteral("year"), year),
                        texts_about(QStringLiteral("基金分红")), Rows::Funds, context, std::move(done),
                        std::move(failed));
}

QNetworkReply *fetch_fund_split_page(int page, int page_size, QObject *context, Handler<RecordList> done,
                                     FailureHandler failed)
{
    return fetch_page(QStringLiteral("/fund/fund_split_list_pagination"),
                      texts_about(QStringLiteral("基金拆分")), Rows::Funds, page, page_size, context,
                      std::move(done), std::move(failed));
}

QNetworkReply *fetch_fund_splits_by_year(const QString &year, QObject *context, Handler<RecordList> done,
                                         FailureHandler failed)
{
    return fetch_filter(QStringLiteral("/fund/fund_split_by_year"), one_item(QStringLiteral("year"), year),
                        texts_about(QStringLiteral("基金拆分")), Rows::Funds, context, std::move(done),
                        std::move(failed));
}

QNetworkReply *fetch_fund_dividend_rank_page(int page, int page_size, QObject *context,
                                             Handler<RecordList> done, FailureHandler failed)
{
    return fetch_page(QStringLiteral("/fund/fund_dividend_rank_pagination"),
                      texts_about(QStringLiteral("基金分红排行")), Rows::Funds, page, page_size, context,
                      std::move(done), std::move(failed));
}

QNetworkReply *fetch_fund_rating_page(int page, int page_size, QObject *context, Handler<RecordList> done,
                                      FailureHandler failed)
{
    return fetch_page(QStringLiteral("/fund/fund_rating_all_pagination"),
                      texts_about(QStringLiteral("基金评级")), Rows::Funds, page, page_size, context,
                      std::move(done), std::move(failed));
}

QNetworkReply *fetch_fund_ratings_by_company_and_type(const QString &company, const QString &type,
                                                      QObject *context, Handler<RecordList> done,
                                                      FailureHandler failed)
{
    QUrlQuery query;
    net::add_query_item(query, QStringLiteral("fund_company"), company);
    net::add_query_item(query, QStringLiteral("fund_type"), type);
    return fetch_filter(QStringLiteral("/fund/fund_rating_by_company_and_type"), query,
                        texts_about(QStringLiteral("基金评级")), Rows::Funds, context, std::move(done),
                        std::move(failed));
}

QNetworkReply *fetch_fund_rating_choices(QObject *context, Handler<RatingChoices> done, FailureHandler failed)
{
    const ListTexts texts{
        QStringLiteral("查询公司及类型请求失败."), QStringLiteral("查询基金公司及类型失败."),
        QStringLiteral("解析基金公司及类型异常:"), QStringLiteral("查询基金公司及类型失败:")};
    auto read = [](const net::ReplyResult &result, QString &) {
        return std::optional<RatingChoices>(readers::rating_choices(result.payload));
    };
    return detail::fetch<RatingChoices>(
        net::Endpoint::get(QStringLiteral("/fund/fund_company_and_type_for_rating"), {}, list_check(texts)),
        context, std::move(read), std::move(done), std::move(failed));
}

QNetworkReply *fetch_new_funds(const QString &symbol, QObject *context, Handler<RecordList> done,
                               FailureHandler failed)
{
    const ListTexts texts = texts_about(QStringLiteral("新发基金"));
    auto read = [](const net::ReplyResult &result, QString &error) {
        return readers::new_funds(result.payload, error);
    };
    return detail::fetch<RecordList>(net::Endpoint::get(QStringLiteral("/fund/fund_new_found_ths"),
                                                        one_item(QStringLiteral("symbol"), symbol),
                                                        list_check(texts, QStringLiteral("data"))),
                                     context, std::move(read), std::move(done), std::move(failed));
}

} // namespace services
