#pragma once

#include "common/data_class.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <variant>
#include <vector>

// What the detail queries of the local database hand to the detail windows: one record under each of a
// fixed set of keys ("fund_archive_info" or "fund_basic_info", "fund_net_value_info",
// "fund_overview_info", "fund_rank_info", "fund_rating_info"). A query's keys are filled together from
// one result row, or the bundle stays empty (no connection, failed statement, no matching row).
//
//     const FundDetailBundle bundle = OptionConfig::query_open_fund_overview_detail(code);
//     if (const auto value = bundle.get<FundNetValue>(FundDetailBundle::NET_VALUE_INFO))
//         show(value->today_date);
class FundDetailBundle
{
public:
    using Record = std::variant<OpenFundArchive, FundOverView, FundNetValue, ExchangeTradedFundNetValue,
                                MoneyFundRealTimeEarnings, OpenFundRank, MoneyFundRank, FundRatingSummary>;

    static constexpr const char *ARCHIVE_INFO = "fund_archive_info";
    static constexpr const char *BASIC_INFO = "fund_basic_info";
    static constexpr const char *NET_VALUE_INFO = "fund_net_value_info";
    static constexpr const char *OVERVIEW_INFO = "fund_overview_info";
    static constexpr const char *RANK_INFO = "fund_rank_info";
    static constexpr const char *RATING_INFO = "fund_rating_info";

    bool isEmpty() const;
    int size() const;
    bool contains(const QString &key) const;
    // The keys in the order they were first inserted.
    QStringList keys() const;

    // Stores `record` under `key`, replacing an earlier record under that key in its place.
    void insert(const QString &key, Record record);

    // The record under `key` when there is one and it is of type T.
    template <class T> std::optional<T> get(const QString &key) const
    {
        for (const auto &[entry_key, record] : entries_) {
            if (entry_key == key) {
                if (const T *found = std::get_if<T>(&record))
                    return *found;
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

private:
    std::vector<std::pair<QString, Record>> entries_;
};
