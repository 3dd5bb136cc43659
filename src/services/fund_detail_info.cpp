/*
 * Asks the service over GET for the parts of a fund's detail and turns each reply into typed
 * records. Every fetch function joins a path, the fund code and a ReplyCheck into an endpoint and
 * starts one call. A reply that passes the check goes to the matching function in `readers`, which
 * gives back a value or an empty optional with a reason in `error`, and that decides between
 * `done` and `failed`. The readers see nothing but JSON, so their rules on missing and odd members
 * hold whatever the transport does. No state is kept between calls: they may run in any order or
 * side by side.
 */
#include "services/fund_detail_info.h"

#include "common/data_class.h"
#include "common/json_read.h"
#include "common/json_text.h"
#include "services/readers/fund_detail_info_readers.h"
#include "services/service_request.h"

#include <QNetworkReply>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace services {

using detail::json;

namespace {

// The one query member that the calls below send. The code goes out as the text it came in, so its
// leading zeros stay; its form is not checked here.
QUrlQuery code_query(const QString &fund_code)
{
    return net::make_query({{QStringLiteral("fund_code"), fund_code}});
}

// The data calls whose pages take a missing `data` as no rows.
net::ReplyCheck optional_payload_check()
{
    net::ReplyCheck check = net::ReplyCheck::api(QString());
    // The readers behind this check must therefore cope with a null payload; read_list turns it
    // into an empty list.
    check.payload_optional = true;
    return check;
}

// As detail::fetch, but a body that is JSON without being an object fails with an empty text (it
// carries no envelope whose message could be shown).
template <class T, class Read>
QNetworkReply *fetch_quiet_without_envelope(const net::Endpoint &endpoint, QObject *context, Read read,
                                            Handler<T> done, FailureHandler failed)
{
    // `failed` is copied into both callbacks because either may have to report: the first when the
    // reply passed the check but `read` could not use its payload, the second when the check
    // itself refused the reply.
    return net::call(
        endpoint, context,
        [read = std::move(read), done, failed](const net::ReplyResult &result) {
            QString error;
            // An empty optional means failure here, not "no data". A reader with nothing to show
            // must return a filled optional holding an empty value, or the page gets a failure.
            std::optional<T> records = read(result, error);
            if (records) {
                if (done)
                    done(*records);
            } else if (failed) {
                // The prefix is empty, so the text shown is exactly what the reader left in
                // `error`. A reader that clears `error` thereby produces a failure without words.
                Failure failure = Failure::records(QString(), error);
                // Failure::records takes only the two texts, so the status has to be added by
                // hand; otherwise it would stay 0, as if no status had come.
                failure.http_status = result.http_status;
                failed(failure);
            }
        },
        [failed](const net::ReplyResult &result) {
            if (!failed)
                return;
            Failure failure = detail::failure_of(result);
            // Both conditions are needed: an object refused by its envelope has a message worth
            // showing and keeps it. Only the texts are emptied below; the handler still runs, so a
            // page can end its waiting state.
            if (result.failed_at == net::Stage::Envelope && !result.body.is_object()) {
                failure.text.clear();
                failure.detail.clear();
            }
            failed(failure);
        });
}

// The rows of a list payload read with `read_row` (an object -> a record); a missing list is no rows.
// An element that is no object has nothing to show and is left out, the others kept. A payload that
// is no list refuses the reply quietly.
template <class Record, class ReadRow>
std::optional<QList<Record>> read_list(const json &payload, QString &error, ReadRow read_row)
{
    // Null is let through on purpose: iterating a JSON null visits nothing, so the loop below
    // yields an empty list. An object, a text or a number is refused.
    if (!payload.is_null() && !payload.is_array()) {
        error.clear();
        return std::nullopt;
    }
    QList<Record> rows;
    for (const json &element : payload) {
        // `read_row` may rely on getting an object. Skipped elements leave no gap: [{..}, 3, {..}]
        // gives two rows, so a row's index need not match its place in the payload.
        if (element.is_object())
            rows.append(read_row(element));
    }
    return rows;
}

// A whole number: a number cut to its whole part, or a text holding a whole number; nothing beyond
// the signed 64-bit range.
std::optional<long long> whole_cut(const json &value)
{
    if (value.is_number()) {
        // Integers skip the path through double below, which would lose digits beyond 2^53.
        if (value.is_number_integer())
            return json_read::whole(value);
        // Cuts towards zero: 12.9 becomes 12 and -3.7 becomes -3.
        const double number = std::trunc(value.get<double>());
        // Casting a double outside the range of long long is undefined behaviour, so the bounds
        // must be tested before the cast. They lie a little inside the true limit of about
        // 9.223e18. The negated form also turns away a NaN, which fails every comparison.
        if (!(number >= -9.2e18 && number <= 9.2e18))
            return std::nullopt;
        return static_cast<long long>(number);
    }
    return json_read::whole(value);
}

// A fund code as its text: a code sent as anything but a text (a number has lost its leading
// zeros) reads "--" and names no fund; an absent one reads as json_text gives it.
QString code_text(const json &object, const char *key)
{
    const json *value = json_read::member(object, key);
    // The fund 000001 sent as a number arrives as 1. Showing that would name a code that does not
    // exist, so the placeholder stands in for it.
    if (value && !value->is_string())
        return QStringLiteral("--");
    return json_text(object, key);
}

// Keeps an absent member apart from one that is there: absent gives an empty optional, anything
// else its display text, even where that text is no readable number.
std::optional<QString> display_text(const json &object, const char *key)
{
    const json *value = json_read::member(object, key);
    return value ? std::optional<QString>(json_text(*value)) : std::nullopt;
}

// The profile and facts calls: no status is a network failure, another status and a failed code
// carry the manager texts.
net::ReplyCheck manager_check()
{
    net::ReplyCheck check = net::ReplyCheck::api(QString());
    check.status_before_network = true;
    check.network_detail = false;
    check.status_text = QStringLiteral("查询基金经理信息失败.");
    check.envelope_prefix = QStringLiteral("查询基金经理信息失败:");
    check.missing_detail = QStringLiteral("未知错误");
    // A missing `data` is left to the readers, which differ: fund_manager_facts takes null as a
    // fund without a manager entry, while fund_manager_profile fails because null is no object.
    check.payload_optional = true;
    return check;
}

} // namespace

QNetworkReply *fetch_fund_basic_info(const QString &fund_code, QObject *context, Handler<FundBasicInfo> done,
                                     FailureHandler failed)
{
    // The payload is not optional here, unlike in most calls below: this page needs one object,
    // and an absent one cannot stand for an empty list.
    const net::Endpoint endpoint = net::Endpoint::get(
        QStringLiteral("/fund/fund_basic_info"), net::make_query({{QStringLiteral("fund_code"), fund_code}}),
        net::ReplyCheck::api(QString()));
    // Fits the reader to the signature the fetch helper calls: the helper passes the whole reply,
    // the reader wants its payload alone.
    auto read = [](const net::ReplyResult &result, QString &error) {
        return readers::fund_basic_info(result.payload, error);
    };
    return detail::fetch<FundBasicInfo>(endpoint, context, std::move(read), std::move(done),
                                        std::move(failed));
}

QNetworkReply *fetch_fund_manager_profile(const QString &fund_code, QObject *context,
                                          Handler<FundManagerProfile> done, FailureHandler failed)
{
    const net::Endpoint endpoint = net::Endpoint::get(QStringLiteral("/fund/fund_manager_basic_info"),
                                                      code_query(fund_code), manager_check());
    auto read = [](const net::ReplyResult &result, QString &error) {
        return readers::fund_manager_profile(result.payload, error);
    };
    return fetch_quiet_without_envelope<FundManagerProfile>(endpoint, context, std::move(read),
                                                            std::move(done), std::move(failed));
}

QNetworkReply *fetch_fund_manager_facts(const QString &fund_code, QObject *context,
                                        Handler<std::optional<FundManagerFacts>> done, FailureHandler failed)
{
    // With `Answer` itself an optional, the reader returns two layers: the outer one empty means
    // the call failed, the inner one empty means it worked and there is no manager to show. `done`
    // receives the inner layer and must test it.
    const net::Endpoint endpoint = net::Endpoint::get(QStringLiteral("/fund/get_fund_manager_by_fund_code"),
                                                      code_query(fund_code), manager_check());
    using Answer = std::optional<FundManagerFacts>;
    auto read = [](const net::ReplyResult &result, QString &error) {
        return readers::fund_manager_facts(result.payload, error);
    };
    return fetch_quiet_without_envelope<Answer>(endpoint, context, std::move(read), std::move(done),
                                                std::move(failed));
}

QNetworkReply *fetch_manager_current_funds(const QString &fund_code, QObject *context,
                                           Handler<QList<ManagedFund>> done, FailureHandler failed)
{
    net::ReplyCheck check = net::ReplyCheck::api(QString());
    check.network_prefix = QStringLiteral("查询基金信息失败.");
    check.network_detail = false;
    check.status_text = QStringLiteral("查询基金信息失败.");
    // This call words a body that cannot be parsed differently from a refused status, so the two
    // can be told apart on the page.
    check.parse_prefix = QStringLiteral("解析基金信息失败:");
    check.envelope_prefix = QStringLiteral("查询基金信息失败:");
    check.missing_detail = QStringLiteral("未知错误");
    check.payload_optional = true;
    const net::Endpoint endpoint = net::Endpoint::get(
        QStringLiteral("/fund/get_fund_manager_current_funds_by_fund_code"), code_query(fund_code), check);
    auto read = [](const net::ReplyResult &result, QString &error) {
        return readers::manager_current_funds(result.payload, error);
    };
    return fetch_quiet_without_envelope<QList<ManagedFund>>(endpoint, context, std::move(read),
                                                            std::move(done), std::move(failed));
}

QNetworkReply *fetch_fund_dividends(const QString &fund_code, QObject *context,
                                    Handler<QList<FundDividend>> done, FailureHandler failed)
{
    // No optional payload here: fund_dividends refuses a null payload as well, so only a list,
    // even an empty one, counts as an answer.
    const net::Endpoint endpoint = net::Endpoint::get(QStringLiteral("/fund/fund_dividend_by_fund_code"),
                                                      code_query(fund_code), net::ReplyCheck::api(QString()));
    auto read = [](const net::ReplyResult &result, QString &error) {
        return readers::fund_dividends(result.payload, error);
    };
    return detail::fetch<QList<FundDividend>>(endpoint, context, std::move(read), std::move(done),
                                              std::move(failed));
}

QNetworkReply *fetch_fund_splits(const QString &fund_code, QObject *context, Handler<QList<FundSplit>> done,
                                 FailureHandler failed)
{
    net::ReplyCheck check = net::ReplyCheck::api(QString());
    check.network_prefix = QStringLiteral("查询基金拆分失败.");
    check.network_detail = false;
    // A reply with an HTTP status is judged by it, as is one without any.
    check.status_before_network = true;
    check.status_text = QStringLiteral("查询基金拆分失败.");
    check.envelope_prefix = QStringLiteral("查询基金拆分失败:");
    check.missing_detail = QStringLiteral("未知错误");
    // A missing `data` means the fund has had no splits, and `done` gets an empty list.
    check.payload_optional = true;
    const net::Endpoint endpoint =
        net::Endpoint::get(QStringLiteral("/fund/fund_split_by_fund_code"), code_query(fund_code), check);
    auto read = [](const net::ReplyResult &result, QString &error) {
        return readers::fund_splits(result.payload, error);
    };
    // A body that is JSON but no object ends the handling without a message.
    return fetch_quiet_without_envelope<QList<FundSplit>>(endpoint, context, std::move(read), std::move(done),
                                                          std::move(failed));
}

QNetworkReply *fetch_fund_announcements(AnnouncementCategory category, const QString &fund_code,
                                        QObject *context, Handler<QList<FundAnnouncement>> done,
                                        FailureHandler failed)
{
    QString path;
    // There is no default branch: a category added to the enum needs its own case, or `path` stays
    // empty and the request names no resource.
    switch (category) {
    case AnnouncementCategory::All:
        path = QStringLiteral("/fund/fund_announcement_all");
        break;
    case AnnouncementCategory::Dividend:
        path = QStringLiteral("/fund/fund_announcement_dividend_em");
        break;
    case AnnouncementCategory::Report:
        path = QStringLiteral("/fund/fund_announcement_report_em");
        break;
    case AnnouncementCategory::Personnel:
        path = QStringLiteral("/fund/fund_announcement_personnel_em_df");
        break;
    }
    const net::Endpoint endpoint = net::Endpoint::get(path, code_query(fund_code), optional_payload_check());
    // The category is captured because the reader needs it too: it decides whether the rows are
    // sorted.
    auto read = [category](const net::ReplyResult &result, QString &error) {
        return readers::fund_announcements(category, result.payload, error);
    };
    return detail::fetch<QList<FundAnnouncement>>(endpoint, context, std::move(read), std::move(done),
                                                  std::move(failed));
}

namespace {

// A figure of the analysis table: nothing when missing, "", the number 0 or not a number.
std::optional<double> analysis_figure(const json &row, const char *key)
{
    const json *value = json_read::member(row, key);
    // The type tests come first because get and get_ref throw on a value of the wrong type. Only
    // the number 0 is dropped here; a text "0" goes on to json_read::number.
    if (!value || (value->is_number() && value->get<double>() == 0) ||
        (value->is_string() && value->get_ref<const std::string &>().empty()))
        return std::nullopt;
    return json_read::number(*value);
}

// A rank as a whole number, cut where it has a fraction: 12.9 gives 12. Unlike analysis_figure, it
// does not filter out 0.
std::optional<long long> rank_of(const json &row, const char *key)
{
    const json *value = json_read::member(row, key);
    return value ? whole_cut(*value) : std::nullopt;
}

} // namespace

QNetworkReply *fetch_fund_risk_analysis(const QString &fund_code, QObject *context,
                                        Handler<QList<FundRiskAnalysis>> done, FailureHandler failed)
{
    const net::Endpoint endpoint = net::Endpoint::get(QStringLiteral("/fund/fund_individual_analysis_xq_df"),
                                                      code_query(fund_code), optional_payload_check());
    auto read = [](const net::ReplyResult &result, QString &error) {
        return readers::fund_risk_analysis(result.payload, error);
    };
    return detail::fetch<QList<FundRiskAnalysis>>(endpoint, context, std::move(read), std::move(done),
                                                  std::move(failed));
}

QNetworkReply *fetch_fund_profit_probability(const QString &fund_code, QObject *context,
                                             Handler<QList<FundProfitProbability>> done,
                                             FailureHandler failed)
{
    const net::Endpoint endpoint =
        net::Endpoint::get(QStringLiteral("/fund/fund_individual_profit_probability_xq"),
                           code_query(fund_code), optional_payload_check());
    auto read = [](const net::ReplyResult &result, QString &error) {
        return readers::fund_profit_probability(result.payload, error);
    };
    return detail::fetch<QList<FundProfitProbability>>(endpoint, context, std::move(read), std::move(done),
                                                       std::move(failed));
}

QNetworkReply *fetch_fund_achievements(const QString &fund_code, QObject *context,
                                       Handler<QList<FundAchievement>> done, FailureHandler failed)
{
    const net::Endpoint endpoint = net::Endpoint::get(QStringLiteral("/fund/fund_individual_achievement_xq"),
                                                      code_query(fund_code), optional_payload_check());
    auto read = [](const net::ReplyResult &result, QString &error) {
        return readers::fund_achievements(result.payload, error);
    };
    return detail::fetch<QList<FundAchievement>>(endpoint, context, std::move(read), std::move(done),
                                                 std::move(failed));
}

namespace readers {

std::optional<FundBasicInfo> fund_basic_info(const json &payload, QString &error)
{
    if (!payload.is_object()) {
        error = QStringLiteral("基金基本信息不是对象");
        return std::nullopt;
    }
    // A missing member is shown as "--" and does not fail the reply, so one absent text leaves the
    // other two readable.
    auto text = [&](const char *key) {
        const json *value = json_read::member(payload, key);
        return value ? json_text(*value) : QStringLiteral("--");
    };
    return FundBasicInfo{text("投资目标"), text("投资策略"), text("业绩比较基准")};
}

std::optional<FundManagerProfile> fund_manager_profile(const json &payload, QString &error)
{
    const json &info = payload;
    if (!info.is_object()) {
        error = QStringLiteral("基金经理信息不是对象");
        return std::nullopt;
    }
    // Only a text is taken as the avatar. Without the type test, json_text would turn any other
    // value into display text and pass it on as if it were one.
    const json *avatar = json_read::member(info, "avatar");
    return FundManagerProfile{avatar && avatar->is_string() ? json_text(*avatar) : QString(),
                              json_text(info, "name"), json_text(info, "resume")};
}

std::optional<std::optional<FundManagerFacts>> fund_manager_facts(const json &payload, QString &error)
{
    using Answer = std::optional<FundManagerFacts>;
    const json &list = payload;
    // Returning `Answer()` fills the outer optional with an empty inner one, which reaches `done`.
    // Returning std::nullopt here would report a failure instead.
    if (list.is_null() || (list.is_array() && list.empty()))
        return Answer();
    // Only the first element is looked at; later ones are neither checked nor read. The size was
    // settled above, so at(0) cannot throw here.
    if (!list.is_array() || !list.at(0).is_object()) {
        error.clear();
        return std::nullopt;
    }
    const json &first = list.at(0);
    FundManagerFacts facts;
    if (const json *days = json_read::member(first, "total_years_of_experience")) {
        // An absent figure leaves the field empty and the other facts still count. One that is
        // there but holds no whole number, such as the text "abc", refuses the whole reply without
        // a message.
        facts.experience_days = whole_cut(*days);
        if (!facts.experience_days) {
            error.clear();
            return std::nullopt;
        }
    }
    facts.company = json_text(first, "company");
    facts.total_assets = json_text(first, "current_total_assets");
    // Kept twice: this text is for display, and the number read from the same member below gives
    // the sign.
    facts.best_returns = json_text(first, "best_returns");
    // A figure that cannot be read has no sign: its label keeps its own colour.
    facts.best_returns_value = json_read::number(first, "best_returns");
    return Answer(std::move(facts));
}

std::optional<QList<ManagedFund>> manager_current_funds(const json &payload, QString &error)
{
    return read_list<ManagedFund>(payload, error, [](const json &row) {
        ManagedFund fund{code_text(row, "fund_code"), json_text(row, "fund_abbr"), {}};
        const json *ranks = json_read::member(row, "ranks");
        // Ranks come from the first entry alone. If it is missing or no object, the fund is still
        // listed with an empty `ranks`, so check its size before indexing.
        if (ranks && ranks->is_array() && !ranks->empty() && ranks->at(0).is_object()) {
            // The order is part of the result, since the ranks carry no keys. Each key adds an
            // entry even when its member is absent, so a filled list has five and `this_year` is
            // at index 4.
            for (const char *key : {"past_3_month", "past_6_month", "past_year", "past_2_year", "this_year"})
                fund.ranks << json_text(ranks->at(0), key);
        }
        return fund;
    });
}

std::optional<QList<FundDividend>> fund_dividends(const json &payload, QString &error)
{
    // Has to come before read_list, which would turn null into an empty list and make an absent
    // payload look like a fund that never paid.
    if (payload.is_null()) {
        error.clear();
        return std::nullopt;
    }
    return read_list<FundDividend>(payload, error, [](const json &row) {
        std::optional<QString> amount;
        if (const std::optional<double> dividend = json_read::number(row, "dividend")) {
            const json *raw = json_read::member(row, "dividend");
            // A dividend sent as a number keeps its own JSON text; one sent as a text is shown
            // through float_text from the parsed value. If neither can be read, `amount` stays
            // empty and the row is kept.
            amount = raw && raw->is_number() ? json_text(*raw) : float_text(*dividend);
        }
        return FundDividend{json_text(row, "record_date"), json_text(row, "ex_dividend_date"), amount,
                            json_text(row, "dividend_payment_date")};
    });
}

std::optional<QList<FundSplit>> fund_splits(const json &payload, QString &error)
{
    // The typed fields serve known columns, while the last one carries the whole row as a map, so
    // members without a field of their own stay reachable.
    return read_list<FundSplit>(payload, error, [](const json &row) {
        return FundSplit{code_text(row, "fund_code"),
                         json_text(row, "fund_abbr"),
                         json_text(row, "split_conversion_date"),
                         json_text(row, "split_type"),
                         json_read::number(row, "split_conversion"),
                         record_value_from_json(row).toMap()};
    });
}

std::optional<QList<FundAnnouncement>> fund_announcements(AnnouncementCategory category, const json &payload,
                                                          QString &error)
{
    std::optional<QList<FundAnnouncement>> rows =
        read_list<FundAnnouncement>(payload, error, [](const json &row) {
            std::optional<QString> report_id;
            const json *id = json_read::member(row, "报告ID");
            // Only a text or a whole number can name a report. A fraction, true/false, an object
            // or a list leaves the id empty, and the announcement is still listed.
            if (id && (id->is_string() || id->is_number_integer()))
                report_id = json_text(*id);
            return FundAnnouncement{json_read::text(row, "公告标题"), json_read::text(row, "公告日期"),
                                    report_id};
        });
    // A failed read has no rows to sort, hence the first test. The full list keeps the service's
    // order; the single categories are put newest first.
    if (rows && category != AnnouncementCategory::All) {
        std::stable_sort(rows->begin(), rows->end(),
                         [](const FundAnnouncement &a, const FundAnnouncement &b) {
                             // Dates are compared as texts, which gives the right order for forms
                             // like 2024-03-01 against 2023-12-31. A missing date counts as "",
                             // smaller than any text, and lands at the end. The stable sort leaves
                             // rows of the same date in the order received.
                             return a.date.value_or(QString()) > b.date.value_or(QString());
                         });
    }
    return rows;
}

std::optional<QList<FundRiskAnalysis>> fund_risk_analysis(const json &payload, QString &error)
{
    return read_list<FundRiskAnalysis>(payload, error, [](const json &row) {
        // Ranks and figures follow different rules: a figure sent as the number 0 becomes empty, a
        // rank of 0 is not dropped.
        return FundRiskAnalysis{json_read::text(row, "周期"),         rank_of(row, "较同类风险收益比"),
                                rank_of(row, "较同类抗风险波动"),     analysis_figure(row, "年化波动率"),
                                analysis_figure(row, "年化夏普比率"), analysis_figure(row, "最大回撤")};
    });
}

std::optional<QList<FundProfitProbability>> fund_profit_probability(const json &payload, QString &error)
{
    return read_list<FundProfitProbability>(payload, error, [](const json &row) {
        // Each figure is passed twice, as text and as number. A value that is there but unreadable
        // as a number still has its text to show, with the number left empty.
        return FundProfitProbability{json_read::text(row, "持有时长"), display_text(row, "平均收益"),
                                     json_read::number(row, "平均收益"), display_text(row, "盈利概率"),
                                     json_read::number(row, "盈利概率")};
    });
}

std::optional<QList<FundAchievement>> fund_achievements(const json &payload, QString &error)
{
    return read_list<FundAchievement>(payload, error, [](const json &row) {
        std::optional<QString> rank;
        const json *value = json_read::member(row, "周期收益同类排名");
        // A missing rank, "" and the number 0 all leave `rank` empty. Anything else is kept as
        // text and not parsed, so a form such as "12/345" survives, which rank_of could not hold.
        if (value && !(value->is_string() && value->get_ref<const std::string &>().empty()) &&
            !(value->is_number() && value->get<double>() == 0))
            rank = json_text(*value);
        return FundAchievement{json_read::text(row, "业绩类型"),
                               json_text(row, "周期"),
                               json_read::number(row, "本产品区间收益"),
                               json_read::number(row, "本产品最大回撒"),
                               rank,
                               record_value_from_json(row).toMap()};
    });
}

} // namespace readers

} // namespace services
