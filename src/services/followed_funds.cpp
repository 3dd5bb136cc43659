#include "services/followed_funds.h"

#include "common/json_text.h"
#include "common/reply_check.h"
#include "common/service_client.h"
#include "services/change_sender.h"
#include "services/readers/followed_funds_readers.h"
#include "services/service_request.h"

#include <QNetworkReply>
#include <QRegularExpression>
#include <QStringDecoder>

#include <utility>

namespace services {

using detail::json;

namespace {

constexpr int shown_body_limit = 500;

// The six-digit fund code text of `object`, or an empty text.
QString six_digit_code(const json &object)
{
    if (!object.is_object())
        return {};
    const auto it = object.find("fund_code");
    if (it == object.end() || !it->is_string())
        return {};
    static const QRegularExpression six_digits(QStringLiteral("^\\d{6}$"));
    const QString code = QString::fromStdString(it->get<std::string>());
    return six_digits.match(code).hasMatch() ? code : QString();
}

QString text_member(const json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

// The display text of a member, or `missing` when it is absent or null.
QString member_or(const json &body, const char *key, const QString &missing)
{
    if (!body.is_object() || !body.contains(key) || body.at(key).is_null())
        return missing;
    return json_text(body.at(key));
}

FollowedFund followed_fund(const json &record, const QString &code)
{
    FollowedFund fund;
    fund.fund_code = code;
    fund.fund_abbr = text_member(record, "fund_abbr");
    fund.fund_type = text_member(record, "fund_type");
    fund.followed_at = text_member(record, "followed_at");
    // An object or a list is no figure: it shows as an absent one.
    const auto rate = record.find("since_follow_return_rate");
    if (rate != record.end() && !rate->is_null() && !rate->is_structured() &&
        !(rate->is_number() && rate->get<double>() == 0.0) &&
        !(rate->is_string() && rate->get<std::string>().empty()))
        fund.since_follow_return_rate = json_text(*rate);
    for (auto it = record.begin(); it != record.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        if (it->is_null())
            fund.record.insert(key, QVariant());
        else if (it->is_string())
            fund.record.insert(key, QString::fromStdString(it->get<std::string>()));
        else
            fund.record.insert(key, json_text(*it));
    }
    return fund;
}

Failure failure(Stage stage, const QString &text, int http_status = 0)
{
    Failure result;
    result.stage = stage;
    result.text = text;
    result.detail = text;
    result.http_status = http_status;
    return result;
}

// Sends a follow change and judges its reply with read (status and body together) by the rule of
// every change (ChangeSender::ending): a change that cannot have reached the service fails; one
// cut after it may have gone out (before the status line, or in the middle of the body) is Cut; a
// whole reply, or one whose body is no JSON, goes to `read`. A change without a reply at
// the one limit of every change is TimedOut (it was under way: the service may still store it);
// it is still heard until the transfer's own limit and `late` runs when it ends. Where the limit
// cut it, `again` runs recheck_after_cut_ms() later.
template <typename Outcome, typename Read>
QNetworkReply *call_judged(const net::Endpoint &endpoint, QObject *context, Read read, Handler<Outcome> done,
                           FailureHandler failed, DoneHandler late, DoneHandler again)
{
    auto judge = [read, done, failed](const net::ReplyResult &result) {
        Outcome outcome;
        Failure refusal;
        if (read(result, outcome, refusal)) {
            if (done)
                done(outcome);
        } else if (failed) {
            failed(refusal);
        }
    };
    auto unknown = [done](typename Outcome::Kind kind, bool still_open) {
        Outcome outcome;
        outcome.kind = kind;
        outcome.still_open = still_open;
        if (done)
            done(outcome);
    };
    ChangeSender::Ends ends;
    ends.end = [judge, unknown, failed](const net::ReplyResult &result, bool cut) {
        switch (cut ? ChangeSender::Ending::TimedOut : ChangeSender::ending(result, false)) {
        case ChangeSender::Ending::TimedOut:
            unknown(Outcome::Kind::TimedOut, false);
            return;
        case ChangeSender::Ending::Cut:
            unknown(Outcome::Kind::Cut, false);
            return;
        case ChangeSender::Ending::NotSent:
            if (failed)
                failed(detail::failure_of(result));
            return;
        case ChangeSender::Ending::Unreadable:
        case ChangeSender::Ending::Judged:
            break;
        }
        if (result.ok || result.failed_at == net::Stage::Body)
            judge(result);
        else if (failed)
            failed(detail::failure_of(result));
    };
    ends.told = [unknown]() { unknown(Outcome::Kind::TimedOut, true); };
    ends.late = [late = std::move(late)](const net::ReplyResult &, bool) {
        if (late)
            late();
    };
    ends.again = std::move(again);
    return ChangeSender::send(endpoint, context, std::move(ends));
}

} // namespace

bool FollowedFunds::contains(const QString &fund_code) const
{
    for (const FollowedFund &fund : funds) {
        if (fund.fund_code == fund_code)
            return true;
    }
    return false;
}

QNetworkReply *fetch_followed_funds(const FollowedListTexts &texts, QObject *context,
                                    Handler<FollowedFunds> done, FailureHandler failed)
{
    net::ReplyCheck check;
    check.network_prefix = texts.network;
    check.network_detail = texts.network_detail;
    check.expected_status = 200;
    check.status_text = texts.status;
    check.status_shows_network_detail = texts.status_shows_detail;
    check.parse_prefix = texts.parse;
    check.envelope = net::Envelope::NoErrorKey;
    check.envelope_prefix = texts.envelope;
    check.detail_key = texts.detail_key;
    check.payload_key.clear();
    const net::Endpoint endpoint =
        net::Endpoint::get(QStringLiteral("/user/my_followed_funds"), {}, check, net::Auth::Token);
    const QString parse = texts.parse;
    const bool whole = texts.whole;
    return net::call(
        endpoint, context,
        [parse, whole, done, failed](const net::ReplyResult &result) {
            QString error;
            std::optional<FollowedFunds> list = readers::followed_funds(result.body, error, whole);
            if (list) {
                if (done)
                    done(*list);
            } else if (failed) {
                failed(Failure::records(parse, error));
            }
        },
        [parse, failed](const net::ReplyResult &result) {
            if (!failed)
                return;
            // JSON whose root is no object is an unreadable list, not a refusal from the service.
            if (result.failed_at == net::Stage::Envelope && !result.body.is_object())
                failed(Failure::records(parse, QStringLiteral("返回内容不是对象")));
            else
                failed(detail::failure_of(result));
        });
}

QNetworkReply *follow_fund(const QString &fund_code, QObject *context, Handler<FollowOutcome> done,
                           FailureHandler failed, DoneHandler late, DoneHandler again)
{
    // The status and the body are judged together below.
    net::ReplyCheck check;
    check.network_prefix = QStringLiteral("添加关注基金失败.");
    check.network_detail = false;
    check.status_before_network = true;
    check.expected_status = 0;
    check.envelope = net::Envelope::None;
    check.payload_key.clear();
    json body = json::object();
    body["fund_code"] = fund_code.toStdString();
    const net::Endpoint endpoint =
        net::Endpoint::post(QStringLiteral("/user/follow_fund"), body, check, net::Auth::Token);
    return call_judged<FollowOutcome>(
        endpoint, context,
        [fund_code](const net::ReplyResult &result, FollowOutcome &outcome, Failure &refusal) {
            return readers::follow_outcome(result, outcome, refusal, fund_code);
        },
        std::move(done), std::move(failed), std::move(late), std::move(again));
}

QNetworkReply *unfollow_fund(const QString &fund_code, const UnfollowTexts &texts, QObject *context,
                             Handler<UnfollowOutcome> done, FailureHandler failed, DoneHandler late,
                             DoneHandler again)
{
    // Every reply that carries a status is judged below, its status first; only a transfer
    // without any status fails in the check.
    net::ReplyCheck check;
    check.network_prefix = texts.network;
    check.status_before_network = true;
    check.expected_status = 0;
    check.envelope = net::Envelope::None;
    check.payload_key.clear();
    const net::Endpoint endpoint = net::Endpoint::delete_(
        QStringLiteral("/user/follow_fund/") + net::path_segment(fund_code), check, net::Auth::Token);
    return call_judged<UnfollowOutcome>(
        endpoint, context,
        [texts, fund_code](const net::ReplyResult &result, UnfollowOutcome &outcome, Failure &refusal) {
            return readers::unfollow_outcome(result, texts, outcome, refusal, fund_code);
        },
        std::move(done), std::move(failed), std::move(late), std::move(again));
}

namespace readers {

std::optional<FollowedFunds> followed_funds(const json &body, QString &error, bool whole)
{
    if (!body.is_object()) {
        error = QStringLiteral("返回内容不是对象");
        return std::nullopt;
    }
    // The funds listed decide; `count` is only taken over where it is a whole number.
    long long count = 0;
    const auto count_member = body.find("count");
    const bool counted = count_member != body.end() && net::json_int(*count_member, count);
    FollowedFunds list;
    const auto funds = body.find("funds");
    if (funds == body.end() || funds->is_null()) {
        // A user who follows nothing may get the count alone, where the list need not be whole.
        if (counted && count == 0 && !whole)
            return list;
        error = QStringLiteral("funds 不是列表");
        return std::nullopt;
    }
    if (!funds->is_array()) {
        error = QStringLiteral("funds 不是列表");
        return std::nullopt;
    }
    int position = 0;
    for (const json &record : *funds) {
        ++position;
        const QString code = six_digit_code(record);
        if (!code.isEmpty()) {
            list.funds.append(followed_fund(record, code));
        } else if (whole) {
            error = QStringLiteral("第 %1 条记录没有可读的基金代码").arg(position);
            return std::nullopt;
        } else {
            ++list.left_out;
        }
    }
    list.count = counted ? count : list.funds.size();
    return list;
}

bool follow_outcome(const net::ReplyResult &result, FollowOutcome &outcome, Failure &refusal,
                    const QString &asked_code)
{
    const QString failed_text = QStringLiteral("添加关注基金失败.");
    const int status = result.http_status;
    const json &body = result.body;
    const bool readable = result.ok && body.is_object();
    if (status < 200 || status >= 300) {
        if (readable && body.contains("error") && body.at("error").is_string() &&
            body.at("error").get<std::string>() == "already_followed") {
            outcome.kind = FollowOutcome::Kind::AlreadyFollowed;
            return true;
        }
        // An expired sign-in is named; any other refusal keeps the fixed text.
        refusal = failure(
            Stage::Status,
            status == 401 ? failed_text + net::status_detail(status, result.raw, true) : failed_text, status);
        return false;
    }
    // A 2xx reply that cannot be read may or may not have stored the follow.
    if (!readable) {
        outcome.kind = FollowOutcome::Kind::Unknown;
        return true;
    }
    if (status != 201) {
        refusal = failure(Stage::Status, failed_text, status);
        return false;
    }
    if (body.contains("error")) {
        refusal = failure(Stage::Envelope,
                          QStringLiteral("添加我关注的基金失败:") +
                              member_or(body, "message", QStringLiteral("未知错误")),
                          status);
        return false;
    }
    // A reply that names no fund, or another fund than the one asked for, leaves open what the
    // service stored.
    outcome.fund_code = six_digit_code(body);
    if (outcome.fund_code.isEmpty() || (!asked_code.isEmpty() && outcome.fund_code != asked_code)) {
        outcome.fund_code.clear();
        outcome.kind = FollowOutcome::Kind::Unknown;
        return true;
    }
    outcome.kind = FollowOutcome::Kind::Followed;
    outcome.followed_at = text_member(body, "followed_at");
    return true;
}

bool unfollow_outcome(const net::ReplyResult &result, const UnfollowTexts &texts, UnfollowOutcome &outcome,
                      Failure &refusal, const QString &asked_code)
{
    const int status = result.http_status;
    const json &body = result.body;
    const bool parsed = result.failed_at != net::Stage::Body;
    const bool readable = parsed && body.is_object();
    if (status < 200 || status >= 300) {
        // The service keeps no such follow: what the unfollow was for.
        if (status == 404 && readable && body.contains("error")) {
            outcome.kind = UnfollowOutcome::Kind::NotFollowed;
            return true;
        }
        if (texts.body_before_status && !parsed && status != 401) {
            refusal = failure(Stage::Body, texts.parse + result.detail, status);
            return false;
        }
        refusal =
            failure(Stage::Status, texts.network + net::status_detail(status, result.raw, true), status);
        return false;
    }
    // A 2xx reply that cannot be read may or may not have removed the follow.
    const auto unknown = [&](const QString &reason) {
        outcome.kind = UnfollowOutcome::Kind::Unknown;
        outcome.reason = reason;
        QString text = QStringDecoder(QStringDecoder::Utf8).decode(result.raw);
        if (text.size() > shown_body_limit)
            text = text.left(shown_body_limit) + QStringLiteral("…");
        outcome.body_text = text.isEmpty() ? QStringLiteral("返回内容为空") : text;
        return true;
    };
    if (!parsed)
        return unknown(result.detail);
    if (!readable)
        return unknown(QStringLiteral("返回内容不是对象"));
    if (texts.expected_status != 0 && status != texts.expected_status) {
        refusal =
            failure(Stage::Status, texts.network + net::status_detail(status, result.raw, true), status);
        return false;
    }
    if (body.contains("error")) {
        refusal = failure(Stage::Envelope,
                          texts.refused + member_or(body, texts.detail_key.toUtf8().constData(),
                                                    QStringLiteral("未知错误")),
                          status);
        return false;
    }
    const QString confirmed = six_digit_code(body);
    if (confirmed.isEmpty())
        return unknown(QStringLiteral("返回数据缺少基金代码"));
    // Another fund than the one asked for leaves open what the service removed.
    if (!asked_code.isEmpty() && confirmed != asked_code)
        return unknown(QStringLiteral("返回的基金代码 %1 不是所取消关注的 %2").arg(confirmed, asked_code));
    outcome.fund_code = confirmed;
    outcome.kind = UnfollowOutcome::Kind::Unfollowed;
    return true;
}

} // namespace readers

} // namespace services
