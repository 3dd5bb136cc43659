#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <memory>

class SampleData;
struct ServiceRequest;

// Everything the stand-in service keeps in memory: users and their tokens, SMS codes, followed
// funds, ledgers and feedback, plus the (read-only) sample data. Route handlers get it with the
// service lock held; tests reach it through LocalService::with_state.
class ServiceState
{
public:
    struct User
    {
        int id = 0;
        QString username; // the mobile number doubles as the user name
        QString password;
    };

    struct FollowedFund
    {
        QString fund_code;
        QString follow_time; // "yyyy-MM-dd HH:mm:ss"
    };

    struct Ledger
    {
        int id = 0;
        int user_id = 0;
        std::shared_ptr<nlohmann::ordered_json> record; // the ledger's own fields, shaped by its routes
    };

    explicit ServiceState(std::shared_ptr<const SampleData> data);
    ~ServiceState();

    const SampleData &data() const { return *data_; }

    // The service's "today", the one date every route that counts from today reads: the date set by
    // set_today() (tests fix it through LocalService::set_today), else the system's date.
    QDate today() const;
    void set_today(const QDate &today) { today_ = today; }

    // Users. add_user returns the new id, or the existing id when the name is taken
    // (the password is then left alone).
    int add_user(const QString &username, const QString &password);
    const User *user_by_id(int id) const;
    const User *user_by_name(const QString &username) const;
    bool set_password(const QString &username, const QString &password);

    // Tokens: a fresh opaque token per sign-in; every token of a user stays valid.
    QString issue_token(int user_id);
    // The signed-in user of a request, taken only from its bearer token; nullptr when missing or unknown.
    const User *user_from_request(const ServiceRequest &request) const;

    // SMS codes: issue_sms_code makes a six-digit code for a mobile number (deterministic
    // sequence) and prints it when print_sms_codes is on; take_sms_code checks and consumes it.
    QString issue_sms_code(const QString &mobile);
    QString last_sms_code(const QString &mobile) const;
    bool take_sms_code(const QString &mobile, const QString &code);
    bool print_sms_codes = false;

    // Followed funds per user, in the order they were followed.
    QList<FollowedFund> &followed(int user_id) { return followed_[user_id]; }
    QStringList followed_codes(int user_id) const;

    // Ledgers: an id per ledger and its owner; ledger_of refuses another user's ledger (nullptr).
    Ledger &add_ledger(int user_id, const nlohmann::ordered_json &record);
    Ledger *ledger_of(int user_id, int ledger_id);
    QList<Ledger *> ledgers_of(int user_id);
    bool remove_ledger(int user_id, int ledger_id);

    // The ledger book: holdings, their transactions and holding groups, per ledger. Every access
    // names the user and refuses what belongs to another user's ledger (nullptr / false).
    struct Holding
    {
        int id = 0;
        int ledger_id = 0;
        QString fund_code;
        QString fund_abbr;
        int group_id = 0; // 0: in no group ("未分组")
    };
    struct Transaction
    {
        int id = 0;
        int ledger_id = 0;
        int holding_id = 0;
        std::shared_ptr<nlohmann::ordered_json> record; // the stored fields, numbers as numbers
    };
    struct HoldingGroup
    {
        int id = 0;
        int ledger_id = 0;
        QString group_name;
    };
    // What a holding's transactions add up to, worked out on every read.
    struct HoldingFigures
    {
        double total_shares = 0;
        double total_cost = 0;
        double market_value = 0;
        double yesterday_profit = 0;
        double total_profit = 0;
        QString last_day_date;
        double latest_net_value = 0;
    };

    // The holding of a fund in a ledger, made when missing (the ledger must be the user's).
    Holding *holding_for_fund(int user_id, int ledger_id, const QString &fund_code, const QString &fund_abbr);
    Holding *holding_of(int user_id, int holding_id);
    QList<Holding *> holdings_of(int user_id, int ledger_id);
    // Removes the holding and every transaction of it.
    bool remove_holding(int user_id, int holding_id);
    HoldingFigures figures_of(const Holding &holding) const;
    // The holding as the ledger routes send it (id, codes, figures, group).
    nlohmann::ordered_json holding_json(const Holding &holding) const;

    // Stores a record in the holding (fields in the order given); returns the new transaction.
    Transaction &add_transaction(const Holding &holding, const nlohmann::ordered_json &record);
    Transaction *transaction_of(int user_id, int transaction_id);
    // Removes one transaction of the user's ledgers; false when it is not the user's.
    bool remove_transaction(int user_id, int transaction_id);
    QList<Transaction *> transactions_of(int user_id, int ledger_id);
    // Moves a transaction to another holding of the same ledger (a changed fund code).
    void move_transaction(Transaction &transaction, const Holding &holding);

    HoldingGroup &add_group(int ledger_id, const QString &group_name);
    HoldingGroup *group_of(int user_id, int group_id);
    QList<HoldingGroup *> groups_of(int user_id, int ledger_id);
    // Dissolves a group; its holdings become ungrouped.
    bool remove_group(int user_id, int group_id);

    // Feedback texts received, with the sender's user id.
    struct Feedback
    {
        int user_id = 0;
        QString body; // the request body as received
    };
    QList<Feedback> feedback;

    // What /common/version announces. package_path is served by this service; package_url, when
    // set, is sent instead of the address built from the request's Host and package_path.
    qint64 version_internal_num = 202605261;
    QString version_text = QStringLiteral("0.12.0");
    QString version_release_note = QStringLiteral("修复若干问题;提升同步速度；界面优化");
    QString version_package_path = QStringLiteral("/download/installer.exe");
    QString version_package_url;

    // A UTC time stamp for a follow, "yyyy-MM-ddTHH:mm:ss.zzzzzz+00:00"; each call is a second
    // later than the one before, starting from a fixed moment.
    QString next_utc_stamp();

    // Fixed "now" for every time the service writes into its replies, so replies are reproducible.
    QString now_text() const { return now_text_; }
    void set_now_text(const QString &text) { now_text_ = text; }

private:
    std::shared_ptr<const SampleData> data_;
    QDate today_; // invalid: the system's date
    QMap<int, User> users_;
    QHash<QString, int> user_ids_by_name_;
    QHash<QString, int> tokens_;
    QHash<QString, QString> sms_codes_;
    QHash<int, QList<FollowedFund>> followed_;
    QMap<int, Ledger> ledgers_;
    QMap<int, Holding> holdings_;
    QMap<int, Transaction> transactions_;
    QMap<int, HoldingGroup> groups_;
    int next_holding_id_ = 1;
    int next_transaction_id_ = 1;
    int next_group_id_ = 1;
    int next_user_id_ = 1;
    int next_ledger_id_ = 1;
    quint32 sms_counter_ = 0;
    qint64 stamp_counter_ = 0;
    QString now_text_ = QStringLiteral("2026-05-26 10:00:00");
};
