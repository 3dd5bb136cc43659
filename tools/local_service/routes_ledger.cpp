/*
 * Routes requests under /fund_ledger/ to handlers for ledgers, trades, conversions, dividends and
 * holding groups. signed_in finds the user and splits the path, on_get, on_post, on_put and
 * on_delete pick the handler by number and text of the parts, and changes that carry a body go
 * through accept_change before anything is stored. Handlers work on pointers into ServiceState, so
 * a write through them changes the stored data directly. Records are JSON objects built from
 * checked bodies; on an update they are laid over the stored record, so members that the builder
 * does not set survive.
 */
#include "routes.h"

#include "reply_helpers.h"
#include "route_table.h"
#include "sample_data.h"
#include "service_state.h"

#include <QStringList>

#include <cmath>
#include <functional>
#include <initializer_list>

using namespace reply_helpers;

// The personal fund ledger: ledgers, their holdings (with figures worked out from the stored
// transactions), transactions and holding groups. Every route takes the user from the bearer
// token and reaches data only through the ServiceState accessors that refuse another user's
// ledger, holding, transaction or group. Replies are the {"code","message","data"} envelope;
// a refused request answers HTTP 200 with a code other than 200 (401 without a valid token).

namespace {

using User = ServiceState::User;

ServiceReply not_found(const QString &what)
{
    return refused(404, what + QStringLiteral("不存在"));
}

bool is_decimal_text(const json &value)
{
    if (!value.is_string())
        return false;
    bool ok = false;
    const double number = QString::fromStdString(value.get<std::string>()).trimmed().toDouble(&ok);
    return ok && std::isfinite(number);
}

// Expects a number or a text that is_decimal_text has passed. Conversion errors are not reported
// here, and any other JSON type makes get throw.
double decimal_of(const json &value)
{
    if (value.is_number())
        return value.get<double>();
    return QString::fromStdString(value.get<std::string>()).trimmed().toDouble();
}

// Checks the members of a request body: each key present and of its kind. Returns the message
// of the first failure, or an empty text.
enum class Kind { Text, DecimalText, Number, NonEmptyText };

// Members are tested in the order listed, so the message names the first bad one. Keys that are
// not listed are ignored. Number and DecimalText exclude each other: 12.5 passes only as Number,
// "12.5" only as DecimalText.
QString check_members(const json &body, std::initializer_list<std::pair<const char *, Kind>> members)
{
    for (const auto &[key, kind] : members) {
        auto it = body.find(key);
        if (it == body.end())
            return QStringLiteral("缺少字段: ") + QString::fromLatin1(key);
        bool ok = false;
        switch (kind) {
        case Kind::Text:
            ok = it->is_string();
            break;
        case Kind::NonEmptyText:
            ok = it->is_string() && !QString::fromStdString(it->get<std::string>()).trimmed().isEmpty();
            break;
        case Kind::DecimalText:
            ok = is_decimal_text(*it);
            break;
        case Kind::Number:
            ok = it->is_number() && std::isfinite(it->get<double>());
            break;
        }
        if (!ok)
            return QStringLiteral("字段格式错误: ") + QString::fromLatin1(key);
    }
    return {};
}

// The request body as an object, or a refusal in *reply.
bool read_body(const ServiceRequest &request, json *body, ServiceReply *reply)
{
    if (!parse_object(request.body, body)) {
        *reply = refused(400, QStringLiteral("请求数据格式错误"));
        return false;
    }
    return true;
}

// The preamble of every change: the thing changed belongs to the user (`owned`; else "<what>不存在"),
// the body is a JSON object and its members pass `check` (an empty text). On a refusal, false
// with the reply in *refusal.
bool accept_change(const ServiceRequest &request, bool owned, const QString &what,
                   const std::function<QString(const json &)> &check, json *body, ServiceReply *refusal)
{
    // Ownership comes first, so a request for something the user does not own is answered as
    // missing whatever its body holds. Callers often pass a pointer here, null counting as not
    // owned, and may dereference it only after this function has returned true.
    if (!owned) {
        *refusal = not_found(what);
        return false;
    }
    if (!read_body(request, body, refusal))
        return false;
    // check runs only on a parsed object, and once it passes, callers can read the required
    // members without testing for them again.
    const QString problem = check(*body);
    if (!problem.isEmpty()) {
        *refusal = refused(400, problem);
        return false;
    }
    return true;
}

// The user's holding of fund `code` in a ledger, or null.
ServiceState::Holding *held_fund(ServiceState &state, const User &user, int ledger_id, const QString &code)
{
    for (ServiceState::Holding *h : state.holdings_of(user.id, ledger_id)) {
        if (h->fund_code == code)
            return h;
    }
    return nullptr;
}

QString check_group_name(const json &body)
{
    return check_members(body, {{"group_name", Kind::NonEmptyText}});
}

QString check_ledger(const json &body)
{
    return check_members(body, {{"ledger_name", Kind::NonEmptyText}, {"description", Kind::Text}});
}

// ---- Transactions -----------------------------------------------------------------------------

// A purchase or redemption record as stored: texts kept, amounts as numbers.
json trade_record(const json &body, const char *name_key)
{
    // Needs a body that check_trade has passed with the same name_key, since reading an absent key
    // of a const json is undefined. The four decimal texts become numbers here, so stored records
    // can be used in calculations.
    json record = json::object();
    record["fund_code"] = body["fund_code"];
    // The name is stored as fund_abbr whichever key the body used, so later readers need only one
    // key.
    record["fund_abbr"] = body[name_key];
    record["trade_type"] = body["trade_type"];
    record["trade_date"] = body["trade_date"];
    record["confirm_date"] = body["confirm_date"];
    record["trade_amount"] = decimal_of(body["trade_amount"]);
    record["trade_shares"] = decimal_of(body["trade_shares"]);
    record["trade_net_value"] = decimal_of(body["trade_net_value"]);
    record["fee"] = decimal_of(body["fee"]);
    record["remark"] = body["remark"];
    return record;
}

QString check_trade(const json &body, const char *name_key)
{
    // ledger_id only has to be present as text. Its value is not used: the ledger comes from the
    // path for a new trade and from the stored transaction for an update.
    return check_members(body, {{"ledger_id", Kind::Text},
                                {"fund_code", Kind::NonEmptyText},
                                {name_key, Kind::NonEmptyText},
                                {"trade_type", Kind::NonEmptyText},
                                {"trade_date", Kind::NonEmptyText},
                                {"confirm_date", Kind::NonEmptyText},
                                {"trade_amount", Kind::DecimalText},
                                {"trade_shares", Kind::DecimalText},
                                {"trade_net_value", Kind::DecimalText},
                                {"fee", Kind::DecimalText},
                                {"remark", Kind::Text}});
}

json created(int id)
{
    json data = json::object();
    data["id"] = id;
    return data;
}

// POST /fund_ledger/<ledger_id>/transactions and /redemption.
ServiceReply add_trade(const ServiceRequest &request, ServiceState &state, const User &user, int ledger_id,
                       bool redemption)
{
    // Purchases and redemptions differ in the key that carries the fund's name; check and record
    // have to use the same one.
    const char *name_key = redemption ? "fund_name" : "fund_abbr";
    json body;
    ServiceReply refusal;
    if (!accept_change(
            request, state.ledger_of(user.id, ledger_id), QStringLiteral("账本"),
            [name_key](const json &b) { return check_trade(b, name_key); }, &body, &refusal))
        return refusal;
    const json record = trade_record(body, name_key);
    const QString code = QString::fromStdString(record["fund_code"].get<std::string>());
    // Refusals in this block come before holding_for_fund and add_transaction, so a refused trade
    // leaves no holding or record behind.
    if (redemption) {
        ServiceState::Holding *held = held_fund(state, user, ledger_id, code);
        if (!held)
            return refused(404, QStringLiteral("未持有该基金: ") + code);
        const double shares = record["trade_shares"].get<double>();
        // The small allowance covers rounding in a total added up as doubles: ten times 0.1 gives
        // 0.9999999999999999, and redeeming 1.00 of it should still pass.
        if (shares <= 0 || shares > state.figures_of(*held).total_shares + 1e-9)
            return refused(400, QStringLiteral("赎回份额超出持有份额"));
    } else if (record["trade_amount"].get<double>() <= 0) {
        return refused(400, QStringLiteral("交易金额必须大于0"));
    }
    // A redemption has shown above that the fund is held; a purchase may be for a fund that is new
    // to the ledger.
    ServiceState::Holding *holding = state.holding_for_fund(
        user.id, ledger_id, code, QString::fromStdString(record["fund_abbr"].get<std::string>()));
    return api_reply(created(state.add_transaction(*holding, record).id));
}

// PUT /fund_ledger/transactions/<id>: a purchase or redemption record replaced (its type kept
// when the body names another family).
ServiceReply update_trade(const ServiceRequest &request, ServiceState &state, const User &user,
                          int transaction_id)
{
    // May be null. accept_change turns that into a refusal, so the uses further down are reached
    // only with a real transaction.
    ServiceState::Transaction *transaction = state.transaction_of(user.id, transaction_id);
    // A body with fund_name is read as the redemption form, any other as the purchase form. The
    // same function is asked again after the check, so both steps agree on the key.
    auto name_key_of = [](const json &b) { return b.contains("fund_name") ? "fund_name" : "fund_abbr"; };
    json body;
    ServiceReply refusal;
    if (!accept_change(
            request, transaction, QStringLiteral("交易记录"),
            [name_key_of](const json &b) { return check_trade(b, name_key_of(b)); }, &body, &refusal))
        return refusal;
    const char *name_key = name_key_of(body);
    json record = trade_record(body, name_key);
    const QString code = QString::fromStdString(record["fund_code"].get<std::string>());
    ServiceState::Holding *holding =
        state.holding_for_fund(user.id, transaction->ledger_id, code,
                               QString::fromStdString(record["fund_abbr"].get<std::string>()));
    // The edited record may name another fund, so the transaction first moves to the holding of
    // that fund. Otherwise the figures of both holdings would be worked out from the wrong
    // transactions.
    state.move_transaction(*transaction, *holding);
    // Members built by trade_record, trade_type among them, replace the stored ones; others
    // already in the record stay as they are.
    for (auto it = record.begin(); it != record.end(); ++it)
        (*transaction->record)[it.key()] = it.value();
    return api_reply(created(transaction->id));
}

QString check_conversion(const json &body)
{
    // Amounts have to be JSON numbers here, unlike the decimal texts of purchases and redemptions.
    // source_fund_abbr may be empty, because the source is found by its code.
    return check_members(body, {{"source_fund_code", Kind::NonEmptyText},
                                {"source_fund_abbr", Kind::Text},
                                {"convert_shares", Kind::Number},
                                {"convert_amount", Kind::Number},
                                {"source_net_value", Kind::Number},
                                {"trade_date", Kind::NonEmptyText},
                                {"confirm_date", Kind::NonEmptyText},
                                {"target_fund_code", Kind::NonEmptyText},
                                {"target_fund_abbr", Kind::NonEmptyText},
                                {"target_shares", Kind::Number},
                                {"target_amount", Kind::Number},
                                {"target_net_value", Kind::Number},
                                {"fee", Kind::Number},
                                {"remark", Kind::Text}});
}

// The two records of a conversion: "转出" in the source holding, "转入" in the target one.
std::pair<json, json> conversion_records(const json &body)
{
    // Needs a body that check_conversion has passed. pair_id, the link between both records, is
    // missing on purpose: the ids exist only after storing, so add_conversion fills it in.
    json out = json::object();
    out["fund_code"] = body["source_fund_code"];
    out["fund_abbr"] = body["source_fund_abbr"];
    out["trade_type"] = "转出";
    out["trade_date"] = body["trade_date"];
    out["confirm_date"] = body["confirm_date"];
    out["trade_amount"] = body["convert_amount"];
    out["trade_shares"] = body["convert_shares"];
    out["trade_net_value"] = body["source_net_value"];
    out["fee"] = body["fee"];
    out["target_fund_code"] = body["target_fund_code"];
    out["target_fund_abbr"] = body["target_fund_abbr"];
    out["remark"] = body["remark"];
    json in = json::object();
    in["fund_code"] = body["target_fund_code"];
    in["fund_abbr"] = body["target_fund_abbr"];
    in["trade_type"] = "转入";
    in["trade_date"] = body["trade_date"];
    in["confirm_date"] = body["confirm_date"];
    in["trade_amount"] = body["target_amount"];
    in["trade_shares"] = body["target_shares"];
    in["trade_net_value"] = body["target_net_value"];
    // The fee is carried by the "转出" record alone, so adding up both records counts it once.
    in["fee"] = 0.0;
    in["source_fund_code"] = body["source_fund_code"];
    in["remark"] = body["remark"];
    return {out, in};
}

// POST /fund_ledger/<ledger_id>/conversion_v2.
ServiceReply add_conversion(const ServiceRequest &request, ServiceState &state, const User &user,
                            int ledger_id)
{
    json body;
    ServiceReply refusal;
    if (!accept_change(request, state.ledger_of(user.id, ledger_id), QStringLiteral("账本"), check_conversion,
                       &body, &refusal))
        return refusal;
    const QString source = QString::fromStdString(body["source_fund_code"].get<std::string>());
    ServiceState::Holding *held = held_fund(state, user, ledger_id, source);
    if (!held)
        return refused(404, QStringLiteral("未持有该基金: ") + source);
    const double shares = body["convert_shares"].get<double>();
    // Same limit and rounding allowance as for a redemption in add_trade. It is tested before
    // holding_for_fund is called for the target, so a refusal does not touch the target side.
    if (shares <= 0 || shares > state.figures_of(*held).total_shares + 1e-9)
        return refused(400, QStringLiteral("转换份额超出持有份额"));
    auto [out, in] = conversion_records(body);
    // The id is kept because holding_for_fund may have to add a holding for the target. The source
    // is then looked up again by id, and nothing depends on the earlier pointer staying valid.
    const int held_id = held->id;
    ServiceState::Holding *target =
        state.holding_for_fund(user.id, ledger_id, QString::fromStdString(in["fund_code"].get<std::string>()),
                               QString::fromStdString(in["fund_abbr"].get<std::string>()));
    // The "转出" record is stored first, since its id goes into the "转入" record and is also the id
    // returned to the client.
    ServiceState::Transaction &out_record = state.add_transaction(*state.holding_of(user.id, held_id), out);
    const int out_id = out_record.id;
    // The link runs both ways. With ids 41 for out and 42 for in, the in record is stored with
    // pair_id 41, and the out record gets pair_id 42 afterwards. The out transaction is looked up
    // again by id for that, not through the reference from before the second add.
    in["pair_id"] = out_id;
    ServiceState::Transaction &in_record = state.add_transaction(*target, in);
    (*state.transaction_of(user.id, out_id)->record)["pair_id"] = in_record.id;
    return api_reply(created(out_id));
}

// PUT /fund_ledger/<ledger_id>/conversion/<id>: both records of a conversion, named by its "转出".
ServiceReply update_conversion(const ServiceRequest &request, ServiceState &state, const User &user,
                               int ledger_id, int transaction_id)
{
    ServiceState::Transaction *out = state.transaction_of(user.id, transaction_id);
    // The transaction also has to lie in the ledger named in the path; belonging to the same user
    // is not enough. Ownership is settled here, which is why accept_change is later given true and
    // an empty name.
    if (!state.ledger_of(user.id, ledger_id) || !out || out->ledger_id != ledger_id)
        return not_found(QStringLiteral("转换记录"));
    // Only the "转出" side may name a conversion. Given the "转入" id, the fields below would be
    // written to the wrong records.
    if (out->record->value("trade_type", std::string()) != "转出")
        return refused(400, QStringLiteral("不是转出记录"));
    json body;
    ServiceReply refusal;
    if (!accept_change(request, true, QString(), check_conversion, &body, &refusal))
        return refusal;
    auto [out_fields, in_fields] = conversion_records(body);
    // A record without a pair_id gives 0. If transaction_of finds no partner for the number, only
    // the out record is updated.
    const int pair_id = out->record->value("pair_id", 0);
    ServiceState::Holding *source = state.holding_for_fund(
        user.id, ledger_id, QString::fromStdString(out_fields["fund_code"].get<std::string>()),
        QString::fromStdString(out_fields["fund_abbr"].get<std::string>()));
    state.move_transaction(*out, *source);
    // conversion_records sets no pair_id, so the stored link survives this overlay, and likewise
    // the one on the in record below.
    for (auto it = out_fields.begin(); it != out_fields.end(); ++it)
        (*out->record)[it.key()] = it.value();
    if (ServiceState::Transaction *in = state.transaction_of(user.id, pair_id)) {
        ServiceState::Holding *target = state.holding_for_fund(
            user.id, ledger_id, QString::fromStdString(in_fields["fund_code"].get<std::string>()),
            QString::fromStdString(in_fields["fund_abbr"].get<std::string>()));
        // The in record follows its own fund: source and target may both have changed, and each
        // record has to end up in the holding of its new fund.
        state.move_transaction(*in, *target);
        for (auto it = in_fields.begin(); it != in_fields.end(); ++it)
            (*in->record)[it.key()] = it.value();
    }
    return api_reply(created(transaction_id));
}

QString check_dividend(const json &body)
{
    QString problem = check_members(body, {{"fund_code", Kind::NonEmptyText},
                                           {"fund_abbr", Kind::NonEmptyText},
                                           {"trade_date", Kind::NonEmptyText},
                                           {"dividend_type", Kind::NonEmptyText},
                                           {"dividend_amount", Kind::Number},
                                           {"dividend_shares", Kind::Number},
                                           {"trade_net_value", Kind::Number},
                                           {"remark", Kind::Text}});
    // The further tests run only while problem is empty, because they read members that
    // check_members must first have found with the right type.
    if (problem.isEmpty() && body["dividend_type"] != "cash" && body["dividend_type"] != "reinvest")
        problem = QStringLiteral("分红方式错误");
    // Only the amount has to be above zero. dividend_shares has no range check, so a cash dividend
    // can send 0.
    if (problem.isEmpty() && body["dividend_amount"].get<double>() <= 0)
        problem = QStringLiteral("分红金额必须大于0");
    return problem;
}

json dividend_record(const json &body)
{
    json record = json::object();
    record["fund_code"] = body["fund_code"];
    record["fund_abbr"] = body["fund_abbr"];
    record["trade_type"] = "分红";
    record["trade_date"] = body["trade_date"];
    // The body has a single date, which serves as trade and confirmation date alike.
    record["confirm_date"] = body["trade_date"];
    record["dividend_type"] = body["dividend_type"];
    record["dividend_amount"] = body["dividend_amount"];
    record["dividend_shares"] = body["dividend_shares"];
    // Amount and shares are stored a second time under the names that trades use, so code reading
    // trade_amount and trade_shares also works on dividends.
    record["trade_amount"] = body["dividend_amount"];
    record["trade_shares"] = body["dividend_shares"];
    record["trade_net_value"] = body["trade_net_value"];
    record["fee"] = 0.0;
    record["remark"] = body["remark"];
    return record;
}

// POST /fund_ledger/<ledger_id>/dividend (the fund must be held).
ServiceReply add_dividend(const ServiceRequest &request, ServiceState &state, const User &user, int ledger_id)
{
    json body;
    ServiceReply refusal;
    if (!accept_change(request, state.ledger_of(user.id, ledger_id), QStringLiteral("账本"), check_dividend,
                       &body, &refusal))
        return refusal;
    const QString code = QString::fromStdString(body["fund_code"].get<std::string>());
    // Unlike a purchase, a dividend does not call holding_for_fund: without a holding of the fund
    // it is refused, and nothing is created.
    if (ServiceState::Holding *held = held_fund(state, user, ledger_id, code))
        return api_reply(created(state.add_transaction(*held, dividend_record(body)).id));
    return refused(404, QStringLiteral("未持有该基金: ") + code);
}

// PUT /fund_ledger/transactions/<id>/dividend.
ServiceReply update_dividend(const ServiceRequest &request, ServiceState &state, const User &user,
                             int transaction_id)
{
    ServiceState::Transaction *transaction = state.transaction_of(user.id, transaction_id);
    json body;
    ServiceReply refusal;
    // The null test has to come first, as the record is read through the pointer. A transaction of
    // another type is answered like a missing one, so this route cannot turn a purchase into a
    // dividend.
    if (!accept_change(request,
                       transaction && transaction->record->value("trade_type", std::string()) == "分红",
                       QStringLiteral("分红记录"), check_dividend, &body, &refusal))
        return refusal;
    const json record = dividend_record(body);
    for (auto it = record.begin(); it != record.end(); ++it)
        (*transaction->record)[it.key()] = it.value();
    return api_reply(created(transaction_id));
}

// ---- Ledgers ----------------------------------------------------------------------------------

json ledger_json(const ServiceState::Ledger &ledger)
{
    // Puts the id and the stored record's members side by side in one flat object. The record
    // itself need not contain the id.
    json data = json::object();
    data["id"] = ledger.id;
    for (auto it = ledger.record->begin(); it != ledger.record->end(); ++it)
        data[it.key()] = it.value();
    return data;
}

ServiceReply add_ledger(const ServiceRequest &request, ServiceState &state, const User &user)
{
    json body;
    ServiceReply refusal;
    // Nothing exists yet that could belong to someone else, so owned is simply true and the name
    // for the missing thing is empty.
    if (!accept_change(request, true, QString(), check_ledger, &body, &refusal))
        return refusal;
    // The owner is the token's user; a user_id in the body is ignored.
    json record = json::object();
    record["ledger_name"] = body["ledger_name"];
    record["description"] = body["description"];
    // Dates sent by the client are kept; only absent ones are filled with the service's own time.
    record["created_date"] = body.value("created_date", str(state.now_text()));
    record["updated_date"] = body.value("updated_date", str(state.now_text()));
    return api_reply(ledger_json(state.add_ledger(user.id, record)));
}

ServiceReply update_ledger(const ServiceRequest &request, ServiceState &state, const User &user,
                           int ledger_id)
{
    ServiceState::Ledger *ledger = state.ledger_of(user.id, ledger_id);
    json body;
    ServiceReply refusal;
    // The ledger pointer is tested as owned here and dereferenced only afterwards. Of the stored
    // record, the name, description and updated date change, while created_date stays.
    if (!accept_change(request, ledger, QStringLiteral("账本"), check_ledger, &body, &refusal))
        return refusal;
    (*ledger->record)["ledger_name"] = body["ledger_name"];
    (*ledger->record)["description"] = body["description"];
    (*ledger->record)["updated_date"] = body.value("updated_date", str(state.now_text()));
    return api_reply(ledger_json(*ledger));
}

// ---- Groups -----------------------------------------------------------------------------------

json group_json(ServiceState &state, const User &user, int ledger_id, int group_id, const QString &name)
{
    json holdings = json::array();
    // Membership is stored on the holding as group_id, not as a list in the group, so each call
    // goes through the ledger's holdings. group_id 0 stands for holdings without a group.
    for (ServiceState::Holding *h : state.holdings_of(user.id, ledger_id)) {
        if (h->group_id == group_id)
            holdings.push_back(state.holding_json(*h));
    }
    json group = json::object();
    group["id"] = group_id;
    group["group_name"] = str(name);
    group["holdings"] = std::move(holdings);
    return group;
}

ServiceReply list_groups(ServiceState &state, const User &user, int ledger_id)
{
    if (!state.ledger_of(user.id, ledger_id))
        return not_found(QStringLiteral("账本"));
    json groups = json::array();
    // The pseudo group 0 comes first and is sent even when it is empty; the stored groups follow.
    groups.push_back(group_json(state, user, ledger_id, 0, QStringLiteral("未分组")));
    for (ServiceState::HoldingGroup *g : state.groups_of(user.id, ledger_id))
        groups.push_back(group_json(state, user, ledger_id, g->id, g->group_name));
    return api_reply(groups);
}

ServiceReply add_group(const ServiceRequest &request, ServiceState &state, const User &user, int ledger_id)
{
    json body;
    ServiceReply refusal;
    // The ownership test matters here because add_group below gets only the ledger's id and no
    // user.
    if (!accept_change(request, state.ledger_of(user.id, ledger_id), QStringLiteral("账本"), check_group_name,
                       &body, &refusal))
        return refusal;
    const ServiceState::HoldingGroup &group =
        state.add_group(ledger_id, QString::fromStdString(body["group_name"].get<std::string>()).trimmed());
    json data = json::object();
    data["id"] = group.id;
    data["group_name"] = str(group.group_name);
    return api_reply(data);
}

ServiceReply assign_group(const ServiceRequest &request, ServiceState &state, const User &user,
                          int holding_id)
{
    ServiceState::Holding *holding = state.holding_of(user.id, holding_id);
    auto check_group_id = [](const json &b) {
        auto it = b.find("group_id");
        // Only a JSON integer passes: 3 is accepted, "3" and 3.0 are refused. This keeps the later
        // get<int>() from throwing on another type or cutting off a fraction.
        return it == b.end() || !it->is_number_integer() ? QStringLiteral("字段格式错误: group_id")
                                                         : QString();
    };
    json body;
    ServiceReply refusal;
    if (!accept_change(request, holding, QStringLiteral("持仓"), check_group_id, &body, &refusal))
        return refusal;
    auto it = body.find("group_id");
    ServiceState::HoldingGroup *group = state.group_of(user.id, it->get<int>());
    // A group from another ledger of the same user is answered as missing, so a holding can join
    // only groups of its own ledger.
    if (!group || group->ledger_id != holding->ledger_id)
        return not_found(QStringLiteral("组合"));
    // A holding is not moved straight from one group to another; it first has to leave through
    // DELETE holdings/<id>/group. Assigning the group it is already in succeeds and changes
    // nothing.
    if (holding->group_id != 0 && holding->group_id != group->id)
        return refused(400, QStringLiteral("该基金已在其他组合中"));
    holding->group_id = group->id;
    return api_reply(state.holding_json(*holding));
}

// ---- Dispatch ---------------------------------------------------------------------------------

using Handler =
    std::function<ServiceReply(const ServiceRequest &, ServiceState &, const User &, const QStringList &)>;

RouteHandler signed_in(Handler handler)
{
    // The handler is copied into the lambda, which stays in the route table. Without a user it is
    // not called at all, so handlers can take a valid User for granted.
    return [handler](const ServiceRequest &request, ServiceState &state) {
        const User *user = state.user_from_request(request);
        if (!user)
            return not_signed_in();
        // split keeps empty parts, so the list has at least one element, and a trailing slash adds
        // an empty one: "ledger/5/" has three parts and no longer matches "ledger/5".
        return handler(request, state, *user, request.tail.split(QLatin1Char('/')));
    };
}

ServiceReply unknown_path()
{
    return refused(404, QStringLiteral("接口不存在"));
}

// Paths starting with a fixed word are tried first, then those starting with a ledger id. A ledger
// or group that the user's lookup does not find gives the same "不存在" reply whether it is missing
// or someone else's.
ServiceReply on_get(const ServiceRequest &, ServiceState &state, const User &user, const QStringList &s)
{
    if (s.size() == 1 && s[0] == QStringLiteral("ledgers")) {
        json list = json::array();
        for (ServiceState::Ledger *ledger : state.ledgers_of(user.id))
            list.push_back(ledger_json(*ledger));
        return api_reply(list);
    }
    if (s.size() == 2 && s[0] == QStringLiteral("ledger")) {
        ServiceState::Ledger *ledger = state.ledger_of(user.id, id_of(s[1]));
        return ledger ? api_reply(ledger_json(*ledger)) : not_found(QStringLiteral("账本"));
    }
    if (s.size() == 2 && s[0] == QStringLiteral("holding-groups")) {
        ServiceState::HoldingGroup *group = state.group_of(user.id, id_of(s[1]));
        if (!group)
            return not_found(QStringLiteral("组合"));
        // The ledger id comes from the group itself, since the path names only the group.
        return api_reply(group_json(state, user, group->ledger_id, group->id, group->group_name));
    }
    // value(0) gives an empty text instead of failing if there were no part. From here on the
    // first part is read as the ledger's id, so a new path with a fixed first word belongs above
    // this line.
    const int ledger_id = id_of(s.value(0));
    if (s.size() == 2 && s[1] == QStringLiteral("holding-groups"))
        return list_groups(state, user, ledger_id);
    if (s.size() >= 2 && s[1] == QStringLiteral("holdings") && s.size() <= 3) {
        if (!state.ledger_of(user.id, ledger_id))
            return not_found(QStringLiteral("账本"));
        // Two parts ask for all holdings. A third part has to be "ungrouped"; any other word is an
        // unknown path, and that is decided only after the ledger has been found.
        const bool ungrouped_only = s.size() == 3;
        if (ungrouped_only && s[2] != QStringLiteral("ungrouped"))
            return unknown_path();
        json list = json::array();
        for (ServiceState::Holding *h : state.holdings_of(user.id, ledger_id)) {
            if (!ungrouped_only)
                list.push_back(state.holding_json(*h));
            else if (h->group_id == 0) {
                // Ungrouped holdings go out with id, code and name only, without the figures that
                // holding_json would work out.
                json row = json::object();
                row["id"] = h->id;
                row["fund_code"] = str(h->fund_code);
                row["fund_abbr"] = str(h->fund_abbr);
                list.push_back(std::move(row));
            }
        }
        return api_reply(list);
    }
    if (s.size() == 4 && s[1] == QStringLiteral("transactions") && s[2] == QStringLiteral("fund")) {
        // The transactions of one fund in the ledger, in the order they were stored.
        if (!state.ledger_of(user.id, ledger_id))
            return not_found(QStringLiteral("账本"));
        json list = json::array();
        for (ServiceState::Transaction *t : state.transactions_of(user.id, ledger_id)) {
            // The fund is compared by the code in the record, not through the holding. A code
            // without transactions gives an empty list, not a refusal.
            if (text_member(*t->record, "fund_code") == s[3])
                list.push_back(*t->record);
        }
        return api_reply(list);
    }
    if (s.size() == 2 && s[1] == QStringLiteral("transactions")) {
        if (!state.ledger_of(user.id, ledger_id))
            return not_found(QStringLiteral("账本"));
        json list = json::array();
        for (ServiceState::Transaction *t : state.transactions_of(user.id, ledger_id))
            list.push_back(*t->record);
        return api_reply(list);
    }
    return unknown_path();
}

ServiceReply on_post(const ServiceRequest &request, ServiceState &state, const User &user,
                     const QStringList &s)
{
    // Creating a ledger is the one POST path with a single part; the others are a ledger id and an
    // action.
    if (s.size() == 1 && s[0] == QStringLiteral("ledger"))
        return add_ledger(request, state, user);
    if (s.size() != 2)
        return unknown_path();
    const int ledger_id = id_of(s[0]);
    // The last argument separates the two trades that share add_trade: false stores a purchase,
    // true a redemption with its check against the shares held.
    if (s[1] == QStringLiteral("transactions"))
        return add_trade(request, state, user, ledger_id, false);
    if (s[1] == QStringLiteral("redemption"))
        return add_trade(request, state, user, ledger_id, true);
    if (s[1] == QStringLiteral("conversion_v2"))
        return add_conversion(request, state, user, ledger_id);
    if (s[1] == QStringLiteral("dividend"))
        return add_dividend(request, state, user, ledger_id);
    if (s[1] == QStringLiteral("holding-groups"))
        return add_group(request, state, user, ledger_id);
    return unknown_path();
}

ServiceReply on_put(const ServiceRequest &request, ServiceState &state, const User &user,
                    const QStringList &s)
{
    // The number of parts separates "transactions/7", a trade, from "transactions/7/dividend"
    // below, so each test needs its size check.
    if (s.size() == 2 && s[0] == QStringLiteral("transactions"))
        return update_trade(request, state, user, id_of(s[1]));
    if (s.size() == 3 && s[0] == QStringLiteral("transactions") && s[2] == QStringLiteral("dividend"))
        return update_dividend(request, state, user, id_of(s[1]));
    // Here the first part is a ledger id and the fixed word stands second, unlike the other PUT
    // paths.
    if (s.size() == 3 && s[1] == QStringLiteral("conversion"))
        return update_conversion(request, state, user, id_of(s[0]), id_of(s[2]));
    if (s.size() == 2 && s[0] == QStringLiteral("ledger"))
        return update_ledger(request, state, user, id_of(s[1]));
    if (s.size() == 3 && s[0] == QStringLiteral("holdings") && s[2] == QStringLiteral("group"))
        return assign_group(request, state, user, id_of(s[1]));
    if (s.size() == 2 && s[0] == QStringLiteral("holding-groups")) {
        ServiceState::HoldingGroup *group = state.group_of(user.id, id_of(s[1]));
        json body;
        ServiceReply refusal;
        // group may be null up to this point; the writes below are reached only when it was found
        // for this user.
        if (!accept_change(request, group, QStringLiteral("组合"), check_group_name, &body, &refusal))
            return refusal;
        // Trimmed as in add_group, so a renamed group has no surrounding spaces either. The check
        // has already refused a name of spaces only.
        group->group_name = QString::fromStdString(body["group_name"].get<std::string>()).trimmed();
        return api_reply(group_json(state, user, group->ledger_id, group->id, group->group_name));
    }
    return unknown_path();
}

ServiceReply on_delete(const ServiceRequest &, ServiceState &state, const User &user, const QStringList &s)
{
    if (s.size() == 2 && s[0] == QStringLiteral("transactions")) {
        // The remove functions take the user's id and do lookup and removal in one step; false is
        // answered as a missing record.
        return state.remove_transaction(user.id, id_of(s[1]))
                   ? api_reply(nullptr, 200, QStringLiteral("删除成功"))
                   : not_found(QStringLiteral("交易记录"));
    }
    if (s.size() == 2 && s[0] == QStringLiteral("holdings")) {
        return state.remove_holding(user.id, id_of(s[1]))
                   ? api_reply(nullptr, 200, QStringLiteral("删除成功"))
                   : not_found(QStringLiteral("持仓"));
    }
    // "holdings/9" above removes the holding itself, while "holdings/9/group" only takes it out of
    // its group and keeps it with its transactions.
    if (s.size() == 3 && s[0] == QStringLiteral("holdings") && s[2] == QStringLiteral("group")) {
        ServiceState::Holding *holding = state.holding_of(user.id, id_of(s[1]));
        if (!holding)
            return not_found(QStringLiteral("持仓"));
        // 0 is the mark for ungrouped that group_json and the ungrouped list test for. A holding
        // that had no group gets the same success reply.
        holding->group_id = 0;
        return api_reply(nullptr, 200, QStringLiteral("删除成功"));
    }
    if (s.size() == 2 && s[0] == QStringLiteral("holding-groups")) {
        return state.remove_group(user.id, id_of(s[1])) ? api_reply(nullptr, 200, QStringLiteral("解散成功"))
                                                        : not_found(QStringLiteral("组合"));
    }
    if (s.size() == 2 && s[0] == QStringLiteral("ledger")) {
        return state.remove_ledger(user.id, id_of(s[1])) ? api_reply(nullptr, 200, QStringLiteral("删除成功"))
                                                         : not_found(QStringLiteral("账本"));
    }
    return unknown_path();
}

} // namespace

void register_ledger_routes(RouteTable &table)
{
    // One handler per HTTP method covers the whole prefix. The path shapes passed along repeat
    // what the on_ functions match in code and are not read by them, so a new path needs an entry
    // in both places.
    const QString prefix = QStringLiteral("/fund_ledger/");
    table.add_prefix("GET", prefix, signed_in(on_get),
                     {QStringLiteral("ledgers"), QStringLiteral("ledger/{ledger}"),
                      QStringLiteral("holding-groups/{group}"), QStringLiteral("{ledger}/holding-groups"),
                      QStringLiteral("{ledger}/holdings"), QStringLiteral("{ledger}/holdings/ungrouped"),
                      QStringLiteral("{ledger}/transactions/fund/{code}"),
                      QStringLiteral("{ledger}/transactions")});
    table.add_prefix("POST", prefix, signed_in(on_post),
                     {QStringLiteral("ledger"), QStringLiteral("{ledger}/transactions"),
                      QStringLiteral("{ledger}/redemption"), QStringLiteral("{ledger}/conversion_v2"),
                      QStringLiteral("{ledger}/dividend"), QStringLiteral("{ledger}/holding-groups")});
    table.add_prefix("PUT", prefix, signed_in(on_put),
                     {QStringLiteral("transactions/{id}"), QStringLiteral("transactions/{id}/dividend"),
                      QStringLiteral("{ledger}/conversion/{id}"), QStringLiteral("ledger/{ledger}"),
                      QStringLiteral("holdings/{holding}/group"), QStringLiteral("holding-groups/{group}")});
    table.add_prefix("DELETE", prefix, signed_in(on_delete),
                     {QStringLiteral("transactions/{id}"), QStringLiteral("holdings/{holding}"),
                      QStringLiteral("holdings/{holding}/group"), QStringLiteral("holding-groups/{group}"),
                      QStringLiteral("ledger/{ledger}")});
}

void add_ledger_get_routes(RouteTable &table, const QStringList &paths, LedgerGetClaim claims,
                           LedgerGetAnswer answer)
{
    const QString prefix = QStringLiteral("/fund_ledger/");
    QString tail;
    // Probes the table with a sample path to find the handler that now serves GET under the
    // prefix. The call order matters: only routes registered before this call can be handed on to.
    const RouteHandler *before = table.find("GET", prefix + QStringLiteral("0"), &tail, nullptr);
    // Copied by value before the table is changed, so the new handler does not hold a pointer into
    // it. If there was no earlier handler, next stays empty.
    const RouteHandler next = before ? *before : RouteHandler();
    table.add_prefix(
        "GET", prefix,
        [next, claims = std::move(claims), answer = std::move(answer)](const ServiceRequest &request,
                                                                       ServiceState &state) {
            const QStringList parts = request.tail.split(QLatin1Char('/'));
            // Claiming is decided before the sign-in check. Paths that are not claimed go on
            // unchanged to the earlier handler, which does its own checks, or are refused if there
            // is none.
            if (!claims(parts))
                return next ? next(request, state) : refused(404, QStringLiteral("接口不存在"));
            const User *user = state.user_from_request(request);
            if (!user)
                return not_signed_in();
            // A claimed path must start with a ledger id. User and ledger are settled here, so
            // answer is called only with a ledger belonging to the signed-in user.
            const int ledger_id = id_of(parts[0]);
            if (!state.ledger_of(user->id, ledger_id))
                return refused(404, QStringLiteral("账本不存在"));
            return answer(request, state, *user, ledger_id, parts);
        },
        paths);
}
