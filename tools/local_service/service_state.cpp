#include "service_state.h"

#include "sample_data.h"
#include "service_request.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTimeZone>

#include <nlohmann/json.hpp>

#include <cstdio>

ServiceState::ServiceState(std::shared_ptr<const SampleData> data) : data_(std::move(data)) {}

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
    ledgers_.remove(ledger_id);
    return true;
}

QString ServiceState::next_utc_stamp()
{
    const QDateTime base(QDate(2026, 5, 26), QTime(2, 0, 0), QTimeZone::utc());
    return base.addSecs(stamp_counter_++).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           QStringLiteral("000+00:00");
}
