#pragma once

#include "services/failure.h"
#include "services/record.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QNetworkReply;
class QObject;

// The market-wide directory lists: fund companies and managers, dividends, splits and the dividend
// ranking, ratings and new funds. The lists of funds keep every row that is an object, one without a
// readable fund code (a six-digit text) included, and count the others.
namespace services {

// The reading of the rest of a filter result whose first part has been handed over
// (RecordList::Part::First). The rest is read as soon as the first part's handler returns, unless
// that handler puts it off (later()): then it is read when read() is called, on the thread that
// calls it, its rows (or its failure) going to the same handlers. It is read once.
class RestOfResult
{
public:
    explicit RestOfResult(std::function<void()> read) : read_(std::move(read)) {}

    void later() { later_ = true; }
    bool put_off() const { return later_; }
    void read()
    {
        std::function<void()> read = std::move(read_);
        read_ = nullptr;
        if (read)
            read();
    }

private:
    std::function<void()> read_;
    bool later_ = false;
};

// The rows of a list reply.
struct RecordList
{
    // Paged lists: the reply carried a result (not absent, null or an empty object).
    bool has_result = true;
    // The reply carried a non-empty `data` (a list; for the manager lists an object).
    bool has_data = false;
    QList<Record> rows;
    // The manager lists: one list per member of `data` that is a non-empty list starting with an
    // object: the manager's record first, then the objects of the list (the manager's funds), the
    // first one included.
    QList<QList<Record>> groups;
    // Rows of a list of funds left out for not being objects.
    int left_out = 0;
    // Paged lists: the paging members of the result, when they are whole numbers (the list judges
    // whether it can hold them); absent otherwise.
    std::optional<long long> page;
    std::optional<long long> page_size;
    std::optional<long long> page_count;

    // A filter result longer than a screenful comes in two parts (see ListFetch): the first rows
    // (groups) with everything else the reply tells, then the others alone.
    enum class Part { Whole, First, Rest };
    Part part = Part::Whole;
    // With Part::First: the rows (groups) of both parts, and the reading of the rest.
    qsizetype total = 0;
    std::shared_ptr<RestOfResult> rest;

    // The rows (groups) of the whole result, those still to come included.
    qsizetype whole_count() const { return part == Part::First ? total : rows.size() + groups.size(); }
};

// The lists of names a filter offers.
struct NameList
{
    bool has_data = false; // the reply carried a non-empty list
    bool has_list = false; // the reply carried a list, empty or not
    QStringList names;     // its texts, in order
};

// The choosers of the rating page: company and type names.
struct RatingChoices
{
    // Each list when it is there (the reply's result is an object with the member as a list).
    std::optional<QStringList> companies;
    std::optional<QStringList> types;
};

// A request of one page of a paged list.
using PageFetch = std::function<QNetworkReply *(int page, int page_size, QObject *context,
                                                Handler<RecordList> done, FailureHandler failed)>;
// A request of one filter result. A result of more rows (groups) than FIRST_ROWS is read in two
// steps once the whole reply has passed its checks: `done` gets the first FIRST_ROWS places of its
// `data` as soon as they are read (RecordList::Part::First), then the rest (Part::Rest), read when
// the first part's handler returns or, where that handler puts it off, when it asks for it
// (RecordList::rest).
using ListFetch =
    std::function<QNetworkReply *(QObject *context, Handler<RecordList> done, FailureHandler failed)>;
// The places of a filter result handed over before the rest: more rows than a window shows.
inline constexpr int FIRST_ROWS = 100;

// Every list call fails as its page says: a network error "查询<subject>请求失败.", another HTTP
// status "查询<subject>失败.", a body that is no JSON "解析<subject>数据异常:" + the reason, a `code`
// other than 200 "查询<subject>失败:" + the message ("未知错误" when absent); a result of a paged
// list that is not an object "解析<subject>数据异常:result 不是对象"; a `data` that is there but is no
// list (for the manager lists no object) "解析<subject>数据异常:data 不是列表" ("...data 不是对象").

// "基金公司": the companies as the service ranks them; by initial letter ("基金公司名称").
QNetworkReply *fetch_fund_company_page(int page, int page_size, QObject *context, Handler<RecordList> done,
                                       FailureHandler failed);
QNetworkReply *fetch_fund_companies_by_letter(const QString &letter, QObject *context,
                                              Handler<RecordList> done, FailureHandler failed);

// "基金经理": the managers with their funds (groups), by page; by company, by initial letter, by name
// or initials (`flag` "name" or "pinyin").
QNetworkReply *fetch_fund_manager_page(int page, int page_size, QObject *context, Handler<RecordList> done,
                                       FailureHandler failed);
QNetworkReply *fetch_fund_managers_by_company(const QString &company, QObject *context,
                                              Handler<RecordList> done, FailureHandler failed);
QNetworkReply *fetch_fund_managers_by_letter(const QString &letter, QObject *context,
                                             Handler<RecordList> done, FailureHandler failed);
QNetworkReply *search_fund_managers_by_name(const QString &text, const QString &flag, QObject *context,
                                            Handler<RecordList> done, FailureHandler failed);
// The company names the manager list can be filtered by ("基金经理对应公司").
QNetworkReply *fetch_fund_company_names_for_manager(QObject *context, Handler<NameList> done,
                                                    FailureHandler failed);

// "基金分红" and "基金拆分": all records by page, or those of one year.
QNetworkReply *fetch_fund_dividend_page(int page, int page_size, QObject *context, Handler<RecordList> done,
                                        FailureHandler failed);
QNetworkReply *fetch_fund_dividends_by_year(const QString &year, QObject *context, Handler<RecordList> done,
                                            FailureHandler failed);
QNetworkReply *fetch_fund_split_page(int page, int page_size, QObject *context, Handler<RecordList> done,
                                     FailureHandler failed);
QNetworkReply *fetch_fund_splits_by_year(const QString &year, QObject *context, Handler<RecordList> done,
                                         FailureHandler failed);

// "基金分红排行": funds ranked by their dividends, by page.
QNetworkReply *fetch_fund_dividend_rank_page(int page, int page_size, QObject *context,
                                             Handler<RecordList> done, FailureHandler failed);

// "基金评级": the ratings of all funds by page; those of one company and/or type (empty: any); the
// companies and types to choose from ("基金公司及类型", network failure "查询公司及类型请求失败.").
QNetworkReply *fetch_fund_rating_page(int page, int page_size, QObject *context, Handler<RecordList> done,
                                      FailureHandler failed);
QNetworkReply *fetch_fund_ratings_by_company_and_type(const QString &company, const QString &type,
                                                      QObject *context, Handler<RecordList> done,
                                                      FailureHandler failed);
QNetworkReply *fetch_fund_rating_choices(QObject *context, Handler<RatingChoices> done,
                                         FailureHandler failed);

// "新发基金" of one kind ("全部", "发行中", "将发行"): the rows of `data` that are objects; a `data` that
// is there but no list fails with "解析新发基金数据异常:data 不是列表". A failed code without a
// message reads "查询新发基金失败:None".
QNetworkReply *fetch_new_funds(const QString &symbol, QObject *context, Handler<RecordList> done,
                               FailureHandler failed);

} // namespace services
