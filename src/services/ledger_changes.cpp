/*
 * Sends the changes a user makes to fund ledgers, trades, holdings and holding groups, and reads
 * the records that the dialogs and pages show. A change is built as a JSON body and an endpoint,
 * then goes through send_change, which puts its own reply check on the endpoint, hands it to
 * ChangeSender and sorts the ending with judge into done, failed or unknown. A read goes through
 * detail::fetch with a reader that turns the payload into records, or refuses it with an error
 * text. The readers skip single bad entries where they can and refuse a payload of the wrong
 * overall shape. The handlers of one change are shared by its callbacks, since an answer can still
 * arrive after the outcome was reported as unknown.
 */
#include "services/ledger_changes.h"
#include "services/ledger_rows.h"
#include "services/ledger_trade_reader.h"

#include "common/json_read.h"
#include "common/json_text.h"
#include "common/service_client.h"
#include "services/change_sender.h"
#include "services/ledger_paths.h"
#include "services/readers/ledger_readers.h"
#include "services/service_request.h"

#include <QMetaType>
#include <QNetworkReply>

#include <cmath>
#include <memory>
#include <utility>

namespace services {

using detail::json;

namespace {

// Both ends matter: 200 and 299 pass, 300 does not, and neither does 0, the status judge words as
// no answer.
bool is_2xx(int status)
{
    return status >= 200 && status < 300;
}

// The check of a change: any status the network layer lets through (judged below), the `code`
// envelope, `data` optional.
net::ReplyCheck change_check(const ChangeTexts &texts)
{
    // The network prefix is the starting point, and the next two lines replace it for an
    // unparsable body and for a refusal by `code`, so each kind of failure begins with its own
    // text.
    net::ReplyCheck check = net::ReplyCheck::with_prefix(texts.network);
    check.parse_prefix = texts.parse;
    check.envelope_prefix = texts.refused;
    check.network_detail = true;
    // With 0 the reply check does not compare the HTTP status. judge does that afterwards, so a
    // status outside 2xx gets its failure text there.
    check.expected_status = 0;
    check.status_after_body = false;
    check.status_before_network = false;
    check.envelope = net::Envelope::ApiResponse;
    // A change may succeed without returning any `data`. created_id then finds no object and the
    // change is still done, just without an id.
    check.payload_optional = true;
    return check;
}

// Done and Failed each have a handler of their own, while Unknown, Cut and TimedOut all go to the
// `unknown` handler and differ in the text it receives. A new value needs a case in send_change's
// switch, or the change would end without telling the caller.
enum class Outcome { Done, Failed, Unknown, Cut, TimedOut };

// The outcome of a checked change (ChangeSender::ending). A status outside 2xx that the network
// layer did not report as an error becomes a failure here. A change timed out or cut after it may
// have gone out was under way: the service may have stored it, or still may, so its outcome is
// unknown, never a failure.
Outcome judge(net::ReplyResult &result, const ChangeTexts &texts, bool timed_out)
{
    // The flag counts only together with a failed result. A reply that passed its check is judged
    // by its content even when the flag is set, so a change known to be stored is not reported as
    // unknown.
    if (timed_out && !result.ok)
        return Outcome::TimedOut;
    // The sender's verdict comes before any look at the status, because for these endings a status
    // or error text would suggest a certainty that does not exist. NotSent is the exception that
    // can safely be called a failure: nothing went out, so nothing can have been stored.
    switch (ChangeSender::ending(result, result.failed_at == net::Stage::Body)) {
    case ChangeSender::Ending::TimedOut:
        return Outcome::TimedOut;
    case ChangeSender::Ending::Cut:
        return Outcome::Cut;
    case ChangeSender::Ending::Unreadable:
        return Outcome::Unknown;
    case ChangeSender::Ending::NotSent:
        return Outcome::Failed;
    case ChangeSender::Ending::Judged:
        break;
    }
    // Comes before the status test so that the error text from the network layer survives. Further
    // down, the same reply would get its detail and error overwritten with a plain status message.
    if (result.failed_at == net::Stage::Network)
        return Outcome::Failed;
    // For example, a reply with status 302 that otherwise passed its check arrives here with `ok`
    // true. It leaves as Failed with the detail "服务返回 HTTP 302", behind the caller's network
    // prefix.
    if (!is_2xx(result.http_status)) {
        // A status the network layer let through (a redirect not followed, ...): not a success.
        result.ok = false;
        // The result is rewritten in place because send_change builds the Failure from this same
        // object after judge returns. Callers therefore pass a copy of the reply, not the reply
        // itself.
        result.failed_at = net::Stage::Status;
        result.detail = result.http_status == 0 ? QStringLiteral("没有应答")
                                                : QStringLiteral("服务返回 HTTP %1").arg(result.http_status);
        result.error = texts.network + result.detail;
        return Outcome::Failed;
    }
    // Within 2xx a result can still be not ok, for instance when the envelope's `code` refuses the
    // change, and that is a definite failure.
    return result.ok ? Outcome::Done : Outcome::Failed;
}

// The id of the record a change created, if the reply names one. Having none is no error: the
// change counts as done either way, and callers must cope with an empty id.
std::optional<qint64> created_id(const json &payload)
{
    // The presence test has to come before the lookup below, since indexing a constant JSON object
    // by a missing key is not allowed and would not yield null.
    if (!payload.is_object() || !payload.contains("id"))
        return std::nullopt;
    // An id of 0 counts as no id, like one that is not a whole number. So {"id": 15} gives 15,
    // while {"id": 0} and {"id": "x"} give none.
    const std::optional<long long> id = json_read::whole(payload["id"]);
    if (!id || *id == 0)
        return std::nullopt;
    return qint64(*id);
}

// Sends one change and answers it by the rules of the header.
QNetworkReply *send_change(net::Endpoint endpoint, const ChangeTexts &texts, QObject *context,
                           ChangeHandlers handlers)
{
    // Replaces whatever check the endpoint was built with. That is why the callers below pass an
    // empty net::ReplyCheck(): anything they set there would be lost.
    endpoint.check = change_check(texts);
    // The four callbacks below each hold this pointer, so the handlers live as long as the last
    // callback that might need them, even long after send_change has returned. The `handlers`
    // parameter is moved from here and must not be used again in this function.
    auto shared = std::make_shared<ChangeHandlers>(std::move(handlers));
    auto end = [texts, shared](const net::ReplyResult &reply, bool cut) {
        const ChangeHandlers &handlers = *shared;
        // A copy, because judge may rewrite the result and the reply is constant.
        net::ReplyResult result = reply;
        switch (judge(result, texts, cut)) {
        case Outcome::Done:
            // Each handler may be left empty, so it is tested before the call here and in the
            // callbacks below.
            if (handlers.done)
                handlers.done(Changed{created_id(result.payload)});
            break;
        case Outcome::Unknown:
            if (handlers.unknown)
                handlers.unknown(Unknown{unknown_change_text(), false});
            break;
        case Outcome::Cut:
            if (handlers.unknown)
                handlers.unknown(Unknown{cut_change_text(), false});
            break;
        case Outcome::TimedOut:
            if (handlers.unknown)
                handlers.unknown(Unknown{timed_out_change_text(), false});
            break;
        case Outcome::Failed: {
            // Built after judge has run, so a status failure found there is already in the text
            // and detail.
            Failure failure = detail::failure_of(result);
            // Gives a body that is valid JSON but no object, such as a bare list, its own wording
            // when the caller supplied one. With `not_object` empty the usual envelope text stays.
            if (!texts.not_object.isEmpty() && result.failed_at == net::Stage::Envelope &&
                !result.body.is_object()) {
                failure.text = texts.not_object;
                failure.detail = texts.not_object;
            }
            if (handlers.failed)
                handlers.failed(failure);
            break;
        }
        }
    };
    ChangeSender::Ends ends;
    ends.end = std::move(end);
    // Reports the timed-out text with the second member of Unknown set to true, whereas the
    // reports from `end` set it to false. A page can tell the two apart by that flag.
    ends.told = [shared]() {
        if (shared->unknown)
            shared->unknown(Unknown{timed_out_change_text(), true});
    };
    // A late answer is judged by the same rules as a timely one. `late_stored` runs just when the
    // change turns out to be done, and `late` runs in either case, after it. A late failure is not
    // passed to `failed`, because the caller was already told that the outcome is unknown.
    ends.late = [texts, shared](const net::ReplyResult &reply, bool cut) {
        net::ReplyResult result = reply;
        if (shared->late_stored && judge(result, texts, cut) == Outcome::Done)
            shared->late_stored();
        if (shared->late)
            shared->late();
    };
    ends.again = [shared]() {
        if (shared->again)
            shared->again();
    };
    // Read from `shared`, since the original `handlers` was moved away at the top.
    ends.again_context = shared->again_context;
    return ChangeSender::send(std::move(endpoint), context, std::move(ends));
}

// The check of the dialogs' reads: the network error and `code`, as for the changes; `data`
// optional.
net::Endpoint read_endpoint(const QString &path, const QString &prefix)
{
    // The prefix given here opens the texts of the transfer and envelope failures. The callers
    // give the same words to their readers, so a dialog's failures all begin alike.
    net::ReplyCheck check = net::ReplyCheck::api(prefix, false);
    check.payload_optional = true;
    net::Endpoint endpoint = net::Endpoint::get(path, {}, check, net::Auth::Token);
    // Takes the time limit from ChangeSender, so a dialog's read waits as long as the sender's own
    // limit and follows it if that limit is changed.
    endpoint.timeout_ms = ChangeSender::unknown_after_ms();
    return endpoint;
}

// JSON strings hold UTF-8 while QString holds UTF-16, so texts pass through here before they enter
// a body. Chinese names and remarks depend on it.
std::string utf8(const QString &text)
{
    return text.toStdString();
}

// A member as text, empty when absent or not a text or number.
QString text_of(const json &object, const char *key)
{
    // The lookup below is meant for objects, so any other value, null included, is answered with
    // an empty text first.
    if (!object.is_object())
        return {};
    auto it = object.find(key);
    // An object, list, flag or null gives an empty text here, so raw JSON never reaches a code or
    // date field. A number is accepted and becomes its digits.
    if (it == object.end() || !(it->is_string() || it->is_number()))
        return {};
    return json_text(*it);
}

// A name member as text: a text or number as its text, absent or null empty, and anything else
// (an object, a list, a flag) "--", setting `unreadable` when given.
QString name_of(const json &object, const char *key, bool *unreadable = nullptr)
{
    const json *value = json_read::member(object, key);
    // Here a missing name stays empty, and "--" is kept for a name that is present but has the
    // wrong kind. The page can so tell "no name" from "name not readable".
    if (!value)
        return {};
    if (value->is_string() || value->is_number())
        return json_text(*value);
    if (unreadable)
        *unreadable = true;
    return QStringLiteral("--");
}

// Tells read_holding where a holding's id may come from: entries inside a group may carry it as
// `id` or as `holding_id`, while the ungrouped list is read by `id` alone.
enum class IdRule { IdOrHoldingId, IdOnly };

// One holding entry; false with `error` set when it is no object. A figure that does not read as a
// number (a no-value text such as "--" before the day's net value is out, a word, an object) is left
// absent: it costs only its own sum, never the list.
bool read_holding(const json &entry, IdRule id_rule, GroupHolding &holding, QString &error)
{
    if (!entry.is_object()) {
        error = QStringLiteral("持仓数据格式错误");
        return false;
    }
    // Remembers that the service sent {}, which is accepted as an entry but has nothing in it. The
    // fields below then all stay blank.
    holding.empty = entry.empty();
    holding.fund_code = text_of(entry, "fund_code");
    holding.fund_abbr = name_of(entry, "fund_abbr");
    holding.last_day_date = text_of(entry, "last_day_date");
    const std::initializer_list<const char *> id_keys = {"id", "holding_id"};
    // Tries the keys in order and stops at the first whole number other than 0. With
    // IdOrHoldingId, {"id": 0, "holding_id": 42} gives 42, because the 0 is passed over.
    for (const char *key : id_keys) {
        auto it = entry.find(key);
        if (it != entry.end() && !it->is_null()) {
            const std::optional<long long> id = json_read::whole(*it);
            if (id && *id != 0) {
                holding.id = *id;
                break;
            }
        }
        // Reached when `id` gave nothing usable. Under IdOnly the search ends here, so the same
        // entry keeps the default id instead of taking 42, and a `holding_id` is not mistaken for
        // the row's own id.
        if (id_rule == IdRule::IdOnly)
            break;
    }
    // Pairs each key with the address of the field it fills, so a new figure needs one more pair
    // here. The pairs form one initializer list and must share a type, which means the fields must
    // too.
    for (const auto &[key, figure] :
         {std::pair{"market_value", &holding.market_value},
          std::pair{"yesterday_profit", &holding.yesterday_profit},
          std::pair{"total_cost", &holding.total_cost}, std::pair{"total_profit", &holding.total_profit}}) {
        // The field is written only for a finite number. Otherwise it keeps its default, so a
        // missing figure is not turned into a 0 that would look like a real amount.
        const std::optional<double> number = json_read::number(entry, key);
        if (number && std::isfinite(*number))
            *figure = *number;
    }
    return true;
}

// A group record (an object); false with `error` set when its holdings do not read.
bool read_group(const json &data, HoldingGroup &group, QString &error)
{
    // An `id` that is no whole number leaves the group's default id in place and does not refuse
    // the group, which can still be shown.
    if (data.contains("id"))
        if (const std::optional<long long> id = json_read::whole(data["id"]))
            group.id = *id;
    if (data.contains("group_name"))
        group.group_name = name_of(data, "group_name", &group.name_unreadable);
    // A missing or null `holdings` is a group without holdings, a valid state. A value of another
    // kind refuses the group, because showing it as empty would hide holdings that may exist.
    auto it = data.find("holdings");
    if (it == data.end() || it->is_null())
        return true;
    if (!it->is_array()) {
        error = QStringLiteral("holdings 不是列表");
        return false;
    }
    // A skipped entry leaves its message in `error` although the function goes on to return true.
    // Callers must look at the return value first, and they pass a local text so that the leftover
    // does not reach their own caller.
    for (const json &entry : *it) {
        GroupHolding holding;
        if (!read_holding(entry, IdRule::IdOrHoldingId, holding, error))
            continue; // an entry that is no object holds no holding: the others stay
        group.holdings.append(holding);
    }
    return true;
}

// The body shared by purchases, redemptions and edits of a transaction. Amounts, shares, net value
// and fee go out as the texts held in the form, so no rounding through a binary number takes place
// here.
json trade_body(const TradeFields &fields)
{
    json body = json::object();
    body["ledger_id"] = utf8(fields.ledger_id);
    body["fund_code"] = utf8(fields.fund_code);
    // The fund's name goes out under one of two keys, chosen by the caller through `name_key`, and
    // the other key is left out of the body entirely.
    body[fields.name_key == TradeFields::NameKey::FundAbbr ? "fund_abbr" : "fund_name"] =
        utf8(fields.fund_name);
    body["trade_type"] = utf8(fields.trade_type);
    body["trade_date"] = utf8(fields.trade_date);
    body["confirm_date"] = utf8(fields.confirm_date);
    body["trade_amount"] = utf8(fields.trade_amount);
    body["trade_shares"] = utf8(fields.trade_shares);
    body["trade_net_value"] = utf8(fields.trade_net_value);
    body["fee"] = utf8(fields.fee);
    body["remark"] = utf8(fields.remark);
    return body;
}

// The figures are assigned without utf8(), so their JSON kind follows the type of the field,
// unlike trade_body, which sends them as text. The body carries no ledger id; for a new dividend
// the path names the ledger.
json dividend_body(const DividendFields &fields)
{
    json body = json::object();
    body["fund_code"] = utf8(fields.fund_code);
    body["fund_abbr"] = utf8(fields.fund_abbr);
    body["trade_date"] = utf8(fields.trade_date);
    body["dividend_type"] = utf8(fields.dividend_type);
    body["dividend_amount"] = fields.dividend_amount;
    body["dividend_shares"] = fields.dividend_shares;
    body["trade_net_value"] = fields.trade_net_value;
    body["remark"] = utf8(fields.remark);
    return body;
}

// Describes both sides of a conversion in one record: the shares, amount and net value taken from
// the source fund and those received in the target fund. As with a dividend, the figures are not
// turned into text and the ledger is named by the path.
json conversion_body(const ConversionFields &fields)
{
    json body = json::object();
    body["source_fund_code"] = utf8(fields.source_fund_code);
    body["source_fund_abbr"] = utf8(fields.source_fund_abbr);
    body["convert_shares"] = fields.convert_shares;
    body["convert_amount"] = fields.convert_amount;
    body["source_net_value"] = fields.source_net_value;
    body["trade_date"] = utf8(fields.trade_date);
    body["confirm_date"] = utf8(fields.confirm_date);
    body["target_fund_code"] = utf8(fields.target_fund_code);
    body["target_fund_abbr"] = utf8(fields.target_fund_abbr);
    body["target_shares"] = fields.target_shares;
    body["target_amount"] = fields.target_amount;
    body["target_net_value"] = fields.target_net_value;
    body["fee"] = fields.fee;
    body["remark"] = utf8(fields.remark);
    return body;
}

// The trade forms send their bodies as "application/json".
net::Endpoint trade_endpoint(net::Endpoint endpoint)
{
    // Takes the endpoint by value and hands it back, so the call can wrap the construction of an
    // endpoint directly. It must run before send_change, which sends at once.
    endpoint.content_type = "application/json";
    return endpoint;
}

// The user id as the sign-in reply carried it: a number stays a number.
json user_id_json(const QVariant &id)
{
    bool ok = false;
    const qlonglong number = id.toLongLong(&ok);
    // A successful conversion is not enough, since QVariant also converts the text "42" to the
    // number 42. The type test keeps them apart: a number 42 is sent as 42, a text "42" as "42".
    if (ok && id.typeId() != QMetaType::QString)
        return number;
    return utf8(id.toString());
}

} // namespace

namespace readers {

// The two optionals mean different things. An empty outer one is a refusal with `error` set; a
// filled outer one holding an empty inner one means the service has no such record, which is a
// successful answer.
std::optional<std::optional<LedgerInfo>> ledger_info(const json &data, QString &error)
{
    // The inner type is spelled out on purpose. Returning std::nullopt here would empty the outer
    // optional and turn "nothing stored" into a failure without a text.
    if (data.is_null() || (data.is_object() && data.empty()))
        return std::optional<LedgerInfo>(); // nothing stored
    if (!data.is_object()) {
        // This text already contains its prefix, as this reader takes none, unlike the readers
        // below.
        error = QStringLiteral("加载账本数据失败: 账本数据缺少名称或备注");
        return std::nullopt;
    }
    // A text as sent, a number as its digits. A missing or null member, or one of the wrong kind,
    // opens its field empty: the form never sends back what it could not read, and the name must be
    // typed before it saves.
    auto field = [&data](const char *key) {
        const json *value = json_read::member(data, key);
        return value && (value->is_string() || value->is_number()) ? json_text(*value) : QString();
    };
    return std::optional<LedgerInfo>(LedgerInfo{field("ledger_name"), field("description")});
}

// Reads the groups a holding can be put into, which is why the entry for ungrouped holdings is
// dropped. One group whose holdings are refused refuses the whole list, so a caller gets a
// complete list or an error, apart from skipped entries.
std::optional<QList<HoldingGroup>> holding_groups(const json &data, const QString &prefix, QString &error)
{
    if (!data.is_null() && !data.is_array()) {
        error = prefix + QStringLiteral("data 不是列表");
        return std::nullopt;
    }
    QList<HoldingGroup> groups;
    if (data.is_null())
        return groups;
    for (const json &entry : data) {
        // The service also lists the holdings without a group, as "未分组".
        if (entry.is_object() && entry.value("group_name", json()) == "未分组")
            continue;
        if (!entry.is_object())
            continue; // no group to show or ask about: the others stay
        HoldingGroup group;
        // Declared inside the loop so that a message left by one group's skipped holding does not
        // carry over to the next group.
        QString detail;
        if (!read_group(entry, group, detail)) {
            error = prefix + detail;
            return std::nullopt;
        }
        groups.append(group);
    }
    return groups;
}

// Unlike the list above, a single group takes an object, and here the name "未分组" is not filtered
// out.
std::optional<HoldingGroup> holding_group(const json &payload, const QString &prefix, QString &error)
{
    // A null payload is read as {}, so the caller receives a group with default fields and no
    // holdings, not a failure.
    const json data = payload.is_null() ? json::object() : payload;
    if (!data.is_object()) {
        error = prefix + QStringLiteral("data 不是对象");
        return std::nullopt;
    }
    HoldingGroup group;
    QString detail;
    if (!read_group(data, group, detail)) {
        error = prefix + detail;
        return std::nullopt;
    }
    return group;
}

std::optional<QList<GroupHolding>> ungrouped_holdings(const json &payload, const QString &prefix,
                                                      QString &error)
{
    // Null becomes an empty list and passes the test below, while an object or a text is refused
    // with the caller's prefix.
    const json rows = payload.is_null() ? json::array() : payload;
    if (!rows.is_array()) {
        error = prefix + QStringLiteral("data 不是列表");
        return std::nullopt;
    }
    QList<GroupHolding> holdings;
    for (const json &row : rows) {
        GroupHolding holding;
        QString detail;
        // The reason for skipping is dropped with `detail`, so `error` stays untouched unless the
        // payload itself is refused.
        if (!read_holding(row, IdRule::IdOnly, holding, detail))
            continue; // an entry that is no object holds no holding: the others stay
        holdings.append(holding);
    }
    return holdings;
}

} // namespace readers

// This text and the two below tell the user that the page has been reloaded. A caller that shows
// them must therefore do the reload in its `unknown` handler, or the message is untrue.
QString unknown_change_text()
{
    return QStringLiteral("服务已接收请求, 但应答无法读取; 已重新载入, 请核对");
}

QString timed_out_change_text()
{
    // Also promises another reload if the service finishes later. The `late` callback of
    // send_change is what lets a page keep that promise.
    return QStringLiteral(
        "请求超时, 结果未知; 已重新载入, 请核对。服务可能稍后才完成此更改, 届时页面会再次载入");
}

QString cut_change_text()
{
    return QStringLiteral("连接在完整应答前中断, 结果未知; 已重新载入, 请核对");
}

ChangeTexts ChangeTexts::one(const QString &prefix)
{
    // For callers that word all failures alike: three of the texts share the prefix and the last
    // stays empty. An empty `not_object` makes send_change keep its usual text.
    return ChangeTexts{prefix, prefix, prefix, QString()};
}

// ---- Ledgers ------------------------------------------------------------------------------

QNetworkReply *fetch_ledger(LedgerId ledger_id, QObject *context, Handler<std::optional<LedgerInfo>> done,
                            FailureHandler failed)
{
    const net::Endpoint endpoint =
        read_endpoint(QStringLiteral("/fund_ledger/ledger/%1").arg(net::path_segment(ledger_id)),
                      QStringLiteral("加载账本数据失败: "));
    // `done` may receive an empty optional, meaning the service holds no such ledger record. The
    // caller has to test for it before filling a form.
    auto read = [](const net::ReplyResult &result, QString &error) {
        return readers::ledger_info(result.payload, error);
    };
    return detail::fetch<std::optional<LedgerInfo>>(endpoint, context, std::move(read), std::move(done),
                                                    std::move(failed));
}

// The user id and creation date are sent here and not in update_ledger, so those two are given
// once, when the ledger is made. If the reply carries the new ledger's id, `done` receives it.
QNetworkReply *create_ledger(const LedgerFields &fields, const ChangeTexts &texts, QObject *context,
                             ChangeHandlers handlers)
{
    json body = json::object();
    body["user_id"] = user_id_json(fields.user_id);
    body["ledger_name"] = utf8(fields.ledger_name);
    body["description"] = utf8(fields.description);
    body["created_date"] = utf8(fields.created_date);
    body["updated_date"] = utf8(fields.updated_date);
    return send_change(
        net::Endpoint::post(QStringLiteral("/fund_ledger/ledger"), body, net::ReplyCheck(), net::Auth::Token),
        texts, context, std::move(handlers));
}

QNetworkReply *update_ledger(LedgerId ledger_id, const LedgerFields &fields, const ChangeTexts &texts,
                             QObject *context, ChangeHandlers handlers)
{
    // Takes the same LedgerFields as a creation but sends three of them. Setting `user_id` or
    // `created_date` for an update has no effect.
    json body = json::object();
    body["ledger_name"] = utf8(fields.ledger_name);
    body["description"] = utf8(fields.description);
    body["updated_date"] = utf8(fields.updated_date);
    return send_change(
        net::Endpoint::put(QStringLiteral("/fund_ledger/ledger/%1").arg(net::path_segment(ledger_id)), body,
                           net::ReplyCheck(), net::Auth::Token),
        texts, context, std::move(handlers));
}

QNetworkReply *delete_ledger(LedgerId ledger_id, const ChangeTexts &texts, QObject *context,
                             ChangeHandlers handlers)
{
    return send_change(
        net::Endpoint::delete_(QStringLiteral("/fund_ledger/ledger/%1").arg(net::path_segment(ledger_id)),
                               net::ReplyCheck(), net::Auth::Token),
        texts, context, std::move(handlers));
}

// ---- Trades -------------------------------------------------------------------------------

std::optional<qint64> read_trade_id(const json &row)
{
    // An id of 0 is kept here, unlike in created_id. An empty result means that the member is
    // missing or is no whole number.
    const json *id = json_read::member(row, "id");
    const std::optional<long long> whole = id ? json_read::whole(*id) : std::nullopt;
    return whole ? std::optional<qint64>(qint64(*whole)) : std::nullopt;
}

// Reads a row in two passes: first the members as display text, then the codes and figures again
// by the strict readers of the ledger rows. Keys that fail the second pass are listed in `unread`,
// so a form can tell which fields it must not send back.
LedgerTrade read_ledger_trade(const json &row)
{
    LedgerTrade trade;
    // Leaves `is_record` unset, which is how a caller tells a row that is no object from a record
    // whose members are merely blank.
    if (!row.is_object())
        return trade;
    trade.is_record = true;
    // Unlike text_of above, any kind of value is converted, so an object or list would show as
    // JSON text. For the two code fields the check further down replaces such a text.
    auto text = [&row](const char *key) {
        auto it = row.find(key);
        return it == row.end() || it->is_null() ? QString() : json_text(*it);
    };
    trade.id = read_trade_id(row);
    trade.fund_code = text("fund_code");
    trade.fund_abbr = text("fund_abbr");
    trade.trade_type = text("trade_type");
    trade.trade_date = text("trade_date");
    trade.confirm_date = text("confirm_date");
    // Assigned only if the key exists, which keeps a row without an amount distinct from one with
    // a blank amount. A null member counts as present and gives an empty text.
    if (row.contains("trade_amount"))
        trade.trade_amount = text("trade_amount");
    trade.trade_shares = text("trade_shares");
    trade.trade_net_value = text("trade_net_value");
    trade.fee = text("fee");
    trade.remark = text("remark");
    trade.target_fund_code = text("target_fund_code");
    trade.target_fund_abbr = text("target_fund_abbr");
    trade.target_net_value = text("target_net_value");
    trade.target_amount = text("target_amount");
    trade.target_shares = text("target_shares");
    trade.dividend_type = text("dividend_type");
    trade.dividend_amount = text("dividend_amount");
    trade.dividend_shares = text("dividend_shares");
    // A code that is no text of six digits (a number has lost its leading zeros) reads "--" and is
    // used as no code, here and in the forms filled from it.
    for (auto [key, field] : {std::pair{"fund_code", &LedgerTrade::fund_code},
                              std::pair{"target_fund_code", &LedgerTrade::target_fund_code}}) {
        // The strict reader's result is taken over only when it reports the code as unreadable; a
        // good code keeps the text of the first pass. A code sent as the number 1234 thus ends as
        // "--", with its key added to `unread`.
        bool unreadable = false;
        const QString code = read_ledger_code(row, key, unreadable);
        if (unreadable) {
            trade.*field = code;
            trade.unread.append(QString::fromLatin1(key));
        }
    }
    // A figure that reads as no number is never sent back as it was read.
    for (const char *key : {"trade_amount", "trade_shares", "trade_net_value", "fee", "target_net_value",
                            "target_amount", "target_shares", "dividend_amount", "dividend_shares"}) {
        // The displayed text is left as it is, and just the key is noted. A figure that is absent
        // is not meant here, only one that is present and cannot be read.
        if (read_ledger_figure(row, key).unreadable())
            trade.unread.append(QString::fromLatin1(key));
    }
    return trade;
}

// The ledger appears twice in the request, in the path from `ledger_id` and in the body from
// `fields.ledger_id`. Nothing here compares the two, so the caller must fill in the same ledger.
QNetworkReply *add_purchase(LedgerId ledger_id, const TradeFields &fields, const ChangeTexts &texts,
                            QObject *context, ChangeHandlers handlers)
{
    return send_change(
        trade_endpoint(net::Endpoint::post(detail::ledger_path(ledger_id, QStringLiteral("/transactions")),
                                           trade_body(fields), net::ReplyCheck(), net::Auth::Token)),
        texts, context, std::move(handlers));
}

// Has the same body as a purchase and differs in the path, so the path and not only `trade_type`
// separates the two.
QNetworkReply *add_redemption(LedgerId ledger_id, const TradeFields &fields, const ChangeTexts &texts,
                              QObject *context, ChangeHandlers handlers)
{
    return send_change(
        trade_endpoint(net::Endpoint::post(detail::ledger_path(ledger_id, QStringLiteral("/redemption")),
                                           trade_body(fields), net::ReplyCheck(), net::Auth::Token)),
        texts, context, std::move(handlers));
}

// The path names the transaction alone; the ledger is given just by `fields.ledger_id` in the
// body.
QNetworkReply *update_transaction(qint64 transaction_id, const TradeFields &fields, const ChangeTexts &texts,
                                  QObject *context, ChangeHandlers handlers)
{
    return send_change(
        trade_endpoint(net::Endpoint::put(
            QStringLiteral("/fund_ledger/transactions/%1").arg(net::path_segment(transaction_id)),
            trade_body(fields), net::ReplyCheck(), net::Auth::Token)),
        texts, context, std::move(handlers));
}

QNetworkReply *delete_transaction(qint64 transaction_id, const ChangeTexts &texts, QObject *context,
                                  ChangeHandlers handlers)
{
    net::Endpoint endpoint = net::Endpoint::delete_(
        QStringLiteral("/fund_ledger/transactions/%1").arg(net::path_segment(transaction_id)),
        net::ReplyCheck(), net::Auth::Token);
    // Sends this delete without a content type. The endpoint needs a name of its own for this,
    // since the field must be cleared before send_change takes it over.
    endpoint.content_type.clear();
    return send_change(std::move(endpoint), texts, context, std::move(handlers));
}

QNetworkReply *add_dividend(LedgerId ledger_id, const DividendFields &fields, const ChangeTexts &texts,
                            QObject *context, ChangeHandlers handlers)
{
    return send_change(
        trade_endpoint(net::Endpoint::post(detail::ledger_path(ledger_id, QStringLiteral("/dividend")),
                                           dividend_body(fields), net::ReplyCheck(), net::Auth::Token)),
        texts, context, std::move(handlers));
}

// Edits go to the transactions path with "/dividend" at its end, so `dividend_id` is the id of a
// transaction row, not of a separate kind of record.
QNetworkReply *update_dividend(qint64 dividend_id, const DividendFields &fields, const ChangeTexts &texts,
                               QObject *context, ChangeHandlers handlers)
{
    return send_change(
        trade_endpoint(net::Endpoint::put(
            QStringLiteral("/fund_ledger/transactions/%1/dividend").arg(net::path_segment(dividend_id)),
            dividend_body(fields), net::ReplyCheck(), net::Auth::Token)),
        texts, context, std::move(handlers));
}

// Adding uses "/conversion_v2", while the edit below uses "/conversion/<id>". The two paths are
// not built alike, so changing one does not call for the same change in the other.
QNetworkReply *add_conversion(LedgerId ledger_id, const ConversionFields &fields, const ChangeTexts &texts,
                              QObject *context, ChangeHandlers handlers)
{
    return send_change(
        trade_endpoint(net::Endpoint::post(detail::ledger_path(ledger_id, QStringLiteral("/conversion_v2")),
                                           conversion_body(fields), net::ReplyCheck(), net::Auth::Token)),
        texts, context, std::move(handlers));
}

QNetworkReply *update_conversion(LedgerId ledger_id, qint64 transaction_id, const ConversionFields &fields,
                                 const ChangeTexts &texts, QObject *context, ChangeHandlers handlers)
{
    // Passing both values to one arg() call fills the markers in a single pass, so a percent sign
    // in the first value cannot be taken for the second marker.
    return send_change(trade_endpoint(net::Endpoint::put(
                           QStringLiteral("/fund_ledger/%1/conversion/%2")
                               .arg(net::path_segment(ledger_id), net::path_segment(transaction_id)),
                           conversion_body(fields), net::ReplyCheck(), net::Auth::Token)),
                       texts, context, std::move(handlers));
}

// ---- Holdings and holding groups ----------------------------------------------------------

QNetworkReply *delete_holding(qint64 holding_id, const ChangeTexts &texts, QObject *context,
                              ChangeHandlers handlers)
{
    net::Endpoint endpoint =
        net::Endpoint::delete_(QStringLiteral("/fund_ledger/holdings/%1").arg(net::path_segment(holding_id)),
                               net::ReplyCheck(), net::Auth::Token);
    // As in delete_transaction, no content type goes out with this delete.
    endpoint.content_type.clear();
    return send_change(std::move(endpoint), texts, context, std::move(handlers));
}

// For dialogs that offer groups to choose from: the entry "未分组" is filtered out by the reader. A
// page that must show those holdings too uses fetch_holding_group_view, which reads the same path.
QNetworkReply *fetch_holding_groups(LedgerId ledger_id, QObject *context, Handler<QList<HoldingGroup>> done,
                                    FailureHandler failed)
{
    const QString prefix = QStringLiteral("加载分组失败: ");
    const net::Endpoint endpoint = read_endpoint(detail::holding_groups_path(ledger_id), prefix);
    auto read = [prefix](const net::ReplyResult &result, QString &error) {
        return readers::holding_groups(result.payload, prefix, error);
    };
    return detail::fetch<QList<HoldingGroup>>(endpoint, context, std::move(read), std::move(done),
                                              std::move(failed));
}

// Keeps what the dialogs' reader drops: the "未分组" entry stays, and each entry of the list yields
// one group, so the result is as long as the list sent.
QNetworkReply *fetch_holding_group_view(LedgerId ledger_id, QObject *context,
                                        Handler<QList<LedgerGroupView>> done, FailureHandler failed)
{
    const QString parse_prefix = QStringLiteral("解析基金持仓分组失败:");
    // Filled in by hand because this page words each stage differently, which a single prefix
    // cannot express. It also bypasses read_endpoint, so the time limit taken from ChangeSender
    // does not apply here.
    net::ReplyCheck check;
    check.network_prefix = QStringLiteral("查询持仓分组请求失败: ");
    check.status_text = QStringLiteral("查询持仓分组请求失败.");
    check.parse_prefix = parse_prefix;
    check.envelope = net::Envelope::ApiResponse;
    check.envelope_prefix = QStringLiteral("查询持仓分组请求返回失败: ");
    check.payload_key = QStringLiteral("data");
    check.payload_optional = true;
    const net::Endpoint endpoint =
        net::Endpoint::get(detail::holding_groups_path(ledger_id), {}, check, net::Auth::Token);
    // The return type is spelled out because the lambda returns both a list and std::nullopt, from
    // which no common type could be deduced.
    auto read = [parse_prefix](const net::ReplyResult &result,
                               QString &error) -> std::optional<QList<LedgerGroupView>> {
        const json &data = result.payload;
        QList<LedgerGroupView> groups;
        if (data.is_null())
            return groups;
        if (!data.is_array()) {
            error = parse_prefix + QStringLiteral("data 不是列表");
            return std::nullopt;
        }
        groups.reserve(qsizetype(data.size()));
        for (const json &entry : data) {
            LedgerGroupView group;
            // A name of the wrong kind (an object, a list, true or false) reads "--", never JSON.
            if (const json *name = json_read::member(entry, "group_name"))
                group.group_name = name->is_string()   ? QString::fromStdString(name->get<std::string>())
                                   : name->is_number() ? json_text(*name)
                                                       : QStringLiteral("--");
            // Every holding is kept, an unreadable one marked: the page shows it and leaves it
            // out of the group's sums.
            const json *holdings = json_read::member(entry, "holdings");
            // Here `holdings` of the wrong kind gives a group without holdings, whereas read_group
            // refuses it. A display page can so still show the other groups.
            if (holdings && holdings->is_array()) {
                for (const json &holding : *holdings)
                    group.holdings.append(read_ledger_holding(holding));
            }
            groups.append(std::move(group));
        }
        return groups;
    };
    return detail::fetch<QList<LedgerGroupView>>(endpoint, context, std::move(read), std::move(done),
                                                 std::move(failed));
}

QNetworkReply *fetch_holding_group(qint64 group_id, QObject *context, Handler<HoldingGroup> done,
                                   FailureHandler failed)
{
    const QString prefix = QStringLiteral("加载分组详情失败: ");
    const net::Endpoint endpoint = read_endpoint(
        QStringLiteral("/fund_ledger/holding-groups/%1").arg(net::path_segment(group_id)), prefix);
    // The same prefix opens the check's texts and the reader's, so a refusal reads for instance
    // "加载分组详情失败: data 不是对象".
    auto read = [prefix](const net::ReplyResult &result, QString &error) {
        return readers::holding_group(result.payload, prefix, error);
    };
    return detail::fetch<HoldingGroup>(endpoint, context, std::move(read), std::move(done),
                                       std::move(failed));
}

// The caller supplies the prefix, so several dialogs can use this read, each with its own wording.
// It serves both the transfer failures and a refused payload.
QNetworkReply *fetch_ungrouped_holdings(LedgerId ledger_id, const QString &prefix, QObject *context,
                                        Handler<QList<GroupHolding>> done, FailureHandler failed)
{
    const net::Endpoint endpoint =
        read_endpoint(detail::ledger_path(ledger_id, QStringLiteral("/holdings/ungrouped")), prefix);
    auto read = [prefix](const net::ReplyResult &result, QString &error) {
        return readers::ungrouped_holdings(result.payload, prefix, error);
    };
    return detail::fetch<QList<GroupHolding>>(endpoint, context, std::move(read), std::move(done),
                                              std::move(failed));
}

QNetworkReply *create_holding_group(LedgerId ledger_id, const QString &group_name, const ChangeTexts &texts,
                                    QObject *context, ChangeHandlers handlers)
{
    // The name is sent as given, without trimming or a test for emptiness, so the caller has to
    // check it first. The new group's id reaches `done` when the reply contains one.
    json body = json::object();
    body["group_name"] = utf8(group_name);
    return send_change(net::Endpoint::post(detail::holding_groups_path(ledger_id), body, net::ReplyCheck(),
                                           net::Auth::Token),
                       texts, context, std::move(handlers));
}

QNetworkReply *rename_holding_group(qint64 group_id, const QString &group_name, const ChangeTexts &texts,
                                    QObject *context, ChangeHandlers handlers)
{
    // The group is identified by its id alone, so no ledger is needed, and the body holds nothing
    // but the new name.
    json body = json::object();
    body["group_name"] = utf8(group_name);
    return send_change(
        net::Endpoint::put(QStringLiteral("/fund_ledger/holding-groups/%1").arg(net::path_segment(group_id)),
                           body, net::ReplyCheck(), net::Auth::Token),
        texts, context, std::move(handlers));
}

QNetworkReply *dissolve_holding_group(qint64 group_id, const ChangeTexts &texts, QObject *context,
                                      ChangeHandlers handlers)
{
    return send_change(net::Endpoint::delete_(
                           QStringLiteral("/fund_ledger/holding-groups/%1").arg(net::path_segment(group_id)),
                           net::ReplyCheck(), net::Auth::Token),
                       texts, context, std::move(handlers));
}

QNetworkReply *assign_holding_group(qint64 holding_id, qint64 group_id, const ChangeTexts &texts,
                                    QObject *context, ChangeHandlers handlers)
{
    json body = json::object();
    // Goes out as a JSON number. The holding is named in the path and the target group in the
    // body, so swapping the two id arguments would compile and address the wrong records.
    body["group_id"] = group_id;
    return send_change(
        net::Endpoint::put(
            QStringLiteral("/fund_ledger/holdings/%1/group").arg(net::path_segment(holding_id)), body,
            net::ReplyCheck(), net::Auth::Token),
        texts, context, std::move(handlers));
}

// Uses the same path as assign_holding_group with DELETE in place of PUT. It needs no group id, as
// the path speaks of the holding's own group.
QNetworkReply *remove_holding_from_group(qint64 holding_id, const ChangeTexts &texts, QObject *context,
                                         ChangeHandlers handlers)
{
    return send_change(
        net::Endpoint::delete_(
            QStringLiteral("/fund_ledger/holdings/%1/group").arg(net::path_segment(holding_id)),
            net::ReplyCheck(), net::Auth::Token),
        texts, context, std::move(handlers));
}

} // namespace services
