#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <mutex>

// Deterministic fictional funds, companies and managers. Every value follows from the fund's
// index (0 .. fund_count-1), so two services with the same fund count answer alike and a fund
// keeps its values whatever the count.
//
// Each fund is of exactly one kind: every tenth fund (index % 10 == 3) is a money-market fund,
// every tenth (index % 10 == 7) an exchange-traded fund, the rest open-end funds.
class SampleData
{
public:
    enum class Kind { OpenEnd, MoneyMarket, ExchangeTraded };

    // The bulk lists, each answered as {"code":200,"message":...,"data":{"funds":[...]}}.
    enum class BulkList {
        FundArchive,
        OpenFundNetValue,
        MoneyFundRealTimeEarnings,
        ExchangeTradedFundNetValue,
        FundRatingAll,
    };

    // The most funds the code scheme keeps unique and six digits long.
    static constexpr int max_fund_count = 140000;

    explicit SampleData(int fund_count);
    ~SampleData();

    int fund_count() const { return fund_count_; }

    // The six-digit code of a fund, and back; -1 for a code that names no fund.
    static QString fund_code(int index);
    int index_of(const QString &fund_code) const;

    static Kind kind(int index);
    static QString fund_abbr(int index);   // e.g. "青岚新能源混合A"
    static QString fund_name(int index);   // full name
    static QString fund_type(int index);   // e.g. "混合型-偏股", "货币型-普通货币"
    static QString fund_pinyin(int index); // initials of the short name, e.g. "QLXNYHHA"
    static QString fund_pinyin_full_name(int index);
    static QString fund_company(int index); // e.g. "青岚基金管理有限公司"
    static QString fund_manager(int index);
    static QString establishment_date(int index); // "yyyy-MM-dd"

    // The two latest net-value dates of the bulk lists.
    static QDate last_day() { return QDate(2026, 5, 25); }
    static QString last_day_date() { return last_day().toString(Qt::ISODate); }
    static QString last_day_before_date() { return QStringLiteral("2026-05-22"); }

    // One row of each bulk list for a fund (of the matching kind for the three value lists).
    static nlohmann::ordered_json archive_row(int index);
    static nlohmann::ordered_json open_fund_net_value_row(int index);
    static nlohmann::ordered_json money_fund_earnings_row(int index);
    static nlohmann::ordered_json exchange_traded_net_value_row(int index);
    static nlohmann::ordered_json rating_row(int index);
    // The element of /fund/fund_overview's data for a fund (Chinese keys).
    static nlohmann::ordered_json overview_row(int index);

    // The whole reply body of a bulk list, built once and kept (thread-safe).
    const QByteArray &bulk_body(BulkList list) const;

private:
    int fund_count_ = 0;
    struct Cache;
    std::unique_ptr<Cache> cache_;
};
