#include "service_state.h"

#include "sample_data.h"
#include "sample_math.h"
#include "service_request.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTimeZone>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

ServiceState::ServiceState(std::shared_ptr<const SampleData> data) : data_(std::move(data)) {}

QDate ServiceState::today() const
{
    return today_.isValid() ? today_ : QDate::currentDate();
}

ServiceState::~ServiceState() = default;

int ServiceState::add_user(const QString &username, const QString &password)
{
    if (const User *existing = user_by_name(username))
        return existing->id;
    User user;
    user.id = next_user_id_++;
    user.username = username;
    user.password = password;
    users_.insert(user.id, user);
    user_ids_by_name_.insert(username, user.id);
    return user.id;
}

const ServiceState::User *ServiceState::user_by_id(int id) const
{
    auto it = users_.constFind(id);
    return it == users_.constEnd() ? nullptr : &it.value();
}

const ServiceState::User *ServiceState::user_by_name(const QString &username) const
{
    auto it = user_ids_by_name_.constFind(username);
    return it == user_ids_by_name_.constEnd() ? nullptr : user_by_id(it.value());
}

bool ServiceState::set_password(const QString &username, const QString &password)
{
    auto it = user_ids_by_name_.constFind(username);
    if (it == user_ids_by_name_.constEnd())
        return false;
    users_[it.value()].password = password;
    return true;
}

QString ServiceState::issue_token(int user_id)
{
    // Opaque and unguessable: 32 random bytes from the system source, unique per sign-in.
    QString token;
    do {
        QByteArray bytes(32, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        token = QString::fromLatin1(bytes.toHex());
    } while (tokens_.contains(token));
    tokens_.insert(token, user_id);
    return token;
}

const ServiceState::User *ServiceState::user_from_request(const ServiceRequest &request) const
{
    const QString token = request.bearer_token();
    if (token.isEmpty())
        return nullptr;
    auto it = tokens_.constFind(token);
    return it == tokens_.constEnd() ? nullptr : user_by_id(it.value());
}

QString ServiceState::issue_sms_code(const QString &mobile)
{
    // A fixed sequence of six-digit codes, so runs are reproducible.
    ++sms_counter_;
    const quint32 value = (sms_counter_ * 7919u + 123456u) % 900000u + 100000u;
    const QString code = QString::number(value);
    sms_codes_.insert(mobile, code);
    if (print_sms_codes) {
        std::printf("SMS code for %s: %s\n", mobile.toUtf8().constData(), code.toUtf8().constData());
        std::fflush(stdout);
    }
    return code;
}

QString ServiceState::last_sms_code(const QString &mobile) const
{
    return sms_codes_.value(mobile);
}

bool ServiceState::take_sms_code(const QString &mobile, const QString &code)
{
    auto it = sms_codes_.find(mobile);
    if (it == sms_codes_.end() || code.isEmpty() || it.value() != code)
        return false;
    sms_codes_.erase(it);
    return true;
}

QStringList ServiceState::followed_codes(int user_id) const
{
    QStringList codes;
    for (const FollowedFund &fund : followed_.value(user_id))
        codes.append(fund.fund_code);
    return codes;
}

ServiceState::Ledger &ServiceState::add_ledger(int user_id, const nlohmann::ordered_json &record)
{
    Ledger ledger;
    ledger.id = next_ledger_id_++;
    ledger.user_id = user_id;
    ledger.record = std::make_shared<nlohmann::ordered_json>(record);
    return ledgers_.insert(ledger.id, ledger).value();
}

ServiceState::Ledger *ServiceState::ledger_of(int user_id, int ledger_id)
{
    auto it = ledgers_.find(ledger_id);
    if (it == ledgers_.end() || it.value().user_id != user_id)
        return nullptr;
    return &it.value();
}

QList<ServiceState::Ledger *> ServiceState::ledgers_of(int user_id)
{
    QList<Ledger *> result;
    for (auto it = ledgers_.begin(); it != ledgers_.end(); ++it) {
        if (it.value().user_id == user_id)
            result.append(&it.value());
    }
    return result;
}

bool ServiceState::remove_ledger(int user_id, int ledger_id)
{
    if (!ledger_of(user_id, ledger_id))
        return false;
    for (Holding *holding : holdings_of(user_id, ledger_id))
        remove_holding(user_id, holding->id);
    for (HoldingGroup *group : groups_of(user_id, ledger_id))
        remove_group(user_id, group->id);
    ledgers_.remove(ledger_id);
    return true;
}

QString ServiceState::next_utc_stamp()
{
    const QDateTime base(QDate(2026, 5, 26), QTime(2, 0, 0), QTimeZone::utc());
    return base.addSecs(stamp_counter_++).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           QStringLiteral("000+00:00");
}

// ---- Ledger book ----------------------------------------------------------------------------

using namespace sample_math;

namespace {

double number_in(const nlohmann::ordered_json &record, const char *key)
{
    auto it = record.find(key);
    if (it == record.end())
        return 0;
    if (it->is_number())
        return it->get<double>();
    if (it->is_string()) {
        bool ok = false;
        const double value = QString::fromStdString(it->get<std::string>()).toDouble(&ok);
        return ok ? value : 0;
    }
    return 0;
}

QString text_in(const nlohmann::ordered_json &record, const char *key)
{
    auto it = record.find(key);
    return it != record.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

} // namespace

ServiceState::Holding *ServiceState::holding_for_fund(int user_id, int ledger_id, const QString &fund_code,
                                                      const QString &fund_abbr)
{
    if (!ledger_of(user_id, ledger_id))
        return nullptr;
    for (auto it = holdings_.begin(); it != holdings_.end(); ++it) {
        if (it.value().ledger_id == ledger_id && it.value().fund_code == fund_code)
            return &it.value();
    }
    Holding holding;
    holding.id = next_holding_id_++;
    holding.ledger_id = ledger_id;
    holding.fund_code = fund_code;
    holding.fund_abbr = fund_abbr;
    return &holdings_.insert(holding.id, holding).value();
}

ServiceState::Holding *ServiceState::holding_of(int user_id, int holding_id)
{
    auto it = holdings_.find(holding_id);
    if (it == holdings_.end() || !ledger_of(user_id, it.value().ledger_id))
        return nullptr;
    return &it.value();
}

QList<ServiceState::Holding *> ServiceState::holdings_of(int user_id, int ledger_id)
{
    QList<Holding *> result;
    if (!ledger_of(user_id, ledger_id))
        return result;
    for (auto it = holdings_.begin(); it != holdings_.end(); ++it) {
        if (it.value().ledger_id == ledger_id)
            result.append(&it.value());
    }
    return result;
}

bool ServiceState::remove_transaction(int user_id, int transaction_id)
{
    if (!transaction_of(user_id, transaction_id))
        return false;
    transactions_.remove(transaction_id);
    return true;
}

bool ServiceState::remove_holding(int user_id, int holding_id)
{
    if (!holding_of(user_id, holding_id))
        return false;
    for (auto it = transactions_.begin(); it != transactions_.end();) {
        if (it.value().holding_id == holding_id)
            it = transactions_.erase(it);
        else
            ++it;
    }
    holdings_.remove(holding_id);
    return true;
}

ServiceState::HoldingFigures ServiceState::figures_of(const Holding &holding) const
{
    // Shares and cost follow the holding's records in date order; the market value takes the
    // latest net value recorded, moved by a fixed per-fund step so the figures are not all flat.
    QList<const Transaction *> records;
    for (const Transaction &t : transactions_) {
        if (t.holding_id == holding.id)
            records.append(&t);
    }
    std::stable_sort(records.begin(), records.end(), [](const Transaction *a, const Transaction *b) {
        return text_in(*a->record, "trade_date") < text_in(*b->record, "trade_date");
    });
    HoldingFigures f;
    double realised = 0;
    double net_value = 1.0;
    for (const Transaction *t : records) {
        const nlohmann::ordered_json &r = *t->record;
        const QString type = text_in(r, "trade_type");
        const double shares = number_in(r, "trade_shares");
        const double amount = number_in(r, "trade_amount");
        const double fee = number_in(r, "fee");
        if (number_in(r, "trade_net_value") > 0)
            net_value = number_in(r, "trade_net_value");
        if (type == QStringLiteral("申购") || type == QStringLiteral("认购") ||
            type == QStringLiteral("buy") || type == QStringLiteral("转入")) {
            f.total_shares += shares;
            f.total_cost += amount;
        } else if (type == QStringLiteral("赎回") || type == QStringLiteral("sell") ||
                   type == QStringLiteral("转出")) {
            const double part = f.total_shares > 0 ? std::min(1.0, shares / f.total_shares) : 0;
            const double cost_out = f.total_cost * part;
            f.total_shares -= shares;
            f.total_cost -= cost_out;
            realised += shares * net_value - fee - cost_out;
        } else if (type == QStringLiteral("分红")) {
            if (text_in(r, "dividend_type") == QStringLiteral("reinvest"))
                f.total_shares += number_in(r, "dividend_shares");
            else
                realised += number_in(r, "dividend_amount");
        }
    }
    const int index = data_->index_of(holding.fund_code);
    const double step = index >= 0 ? ((index % 9) - 3) / 100.0 : 0.0; // -3 % .. +5 %
    f.total_shares = round2(f.total_shares);
    f.total_cost = round2(f.total_cost);
    f.market_value = round2(f.total_shares * net_value * (1.0 + step));
    f.yesterday_profit = round2(f.market_value * step / 10.0);
    f.total_profit = round2(f.market_value - f.total_cost + realised);
    f.last_day_date = SampleData::last_day_date();
    f.latest_net_value = std::round(net_value * (1.0 + step) * 10000.0) / 10000.0;
    return f;
}

nlohmann::ordered_json ServiceState::holding_json(const Holding &holding) const
{
    const HoldingFigures f = figures_of(holding);
    nlohmann::ordered_json row = nlohmann::ordered_json::object();
    row["id"] = holding.id;
    row["ledger_id"] = holding.ledger_id;
    row["fund_code"] = holding.fund_code.toStdString();
    row["fund_abbr"] = holding.fund_abbr.toStdString();
    row["total_shares"] = f.total_shares;
    row["total_cost"] = f.total_cost;
    row["market_value"] = f.market_value;
    row["yesterday_profit"] = f.yesterday_profit;
    row["total_profit"] = f.total_profit;
    row["last_day_date"] = f.last_day_date.toStdString();
    const int index = data_->index_of(holding.fund_code);
    row["fund_type"] = index >= 0 ? SampleData::fund_type(index).toStdString() : std::string("混合型-偏股");
    row["profit_rate"] = f.total_cost > 0 ? round2(f.total_profit / f.total_cost * 100.0) : 0.0;
    const double yesterday_base = f.market_value - f.yesterday_profit;
    row["yesterday_profit_rate"] =
        yesterday_base > 0 ? round2(f.yesterday_profit / yesterday_base * 100.0) : 0.0;
    row["latest_net_value"] = f.latest_net_value;
    if (holding.group_id > 0)
        row["group_id"] = holding.group_id;
    else
        row["group_id"] = nullptr;
    return row;
}

ServiceState::Transaction &ServiceState::add_transaction(const Holding &holding,
                                                         const nlohmann::ordered_json &record)
{
    Transaction t;
    t.id = next_transaction_id_++;
    t.ledger_id = holding.ledger_id;
    t.holding_id = holding.id;
    nlohmann::ordered_json stored = nlohmann::ordered_json::object();
    stored["id"] = t.id;
    stored["holding_id"] = holding.id;
    for (auto it = record.begin(); it != record.end(); ++it) {
        if (it.key() != "id" && it.key() != "holding_id")
            stored[it.key()] = it.value();
    }
    stored["ledger_id"] = holding.ledger_id;
    t.record = std::make_shared<nlohmann::ordered_json>(std::move(stored));
    return transactions_.insert(t.id, t).value();
}

ServiceState::Transaction *ServiceState::transaction_of(int user_id, int transaction_id)
{
    auto it = transactions_.find(transaction_id);
    if (it == transactions_.end() || !ledger_of(user_id, it.value().ledger_id))
        return nullptr;
    return &it.value();
}

QList<ServiceState::Transaction *> ServiceState::transactions_of(int user_id, int ledger_id)
{
    QList<Transaction *> result;
    if (!ledger_of(user_id, ledger_id))
        return result;
    for (auto it = transactions_.begin(); it != transactions_.end(); ++it) {
        if (it.value().ledger_id == ledger_id)
            result.append(&it.value());
    }
    return result;
}

void ServiceState::move_transaction(Transaction &transaction, const Holding &holding)
{
    transaction.holding_id = holding.id;
    (*transaction.record)["holding_id"] = holding.id;
}

ServiceState::HoldingGroup &ServiceState::add_group(int ledger_id, const QString &group_name)
{
    HoldingGroup group;
    group.id = next_group_id_++;
    group.ledger_id = ledger_id;
    group.group_name = group_name;
    return groups_.insert(group.id, group).value();
}

ServiceState::HoldingGroup *ServiceState::group_of(int user_id, int group_id)
{
    auto it = groups_.find(group_id);
    if (it == groups_.end() || !ledger_of(user_id, it.value().ledger_id))
        return nullptr;
    return &it.value();
}

QList<ServiceState::HoldingGroup *> ServiceState::groups_of(int user_id, int ledger_id)
{
    QList<HoldingGroup *> result;
    if (!ledger_of(user_id, ledger_id))
        return result;
    for (auto it = groups_.begin(); it != groups_.end(); ++it) {
        if (it.value().ledger_id == ledger_id)
            result.append(&it.value());
    }
    return result;
}

bool ServiceState::remove_group(int user_id, int group_id)
{
    if (!group_of(user_id, group_id))
        return false;
    for (Holding &holding : holdings_) {
        if (holding.group_id == group_id)
            holding.group_id = 0;
    }
    groups_.remove(group_id);
    return true;
}
