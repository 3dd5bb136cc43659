#pragma once

// For the services' own sources and the reader tests: how fund_history.cpp reads its replies.
// Pages include services/fund_history.h, never this one.

#include "services/fund_history.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <nlohmann/json.hpp>
#include <optional>

namespace services::readers {

// The rows of a net-value history's `data` that are objects (the others, counted in
// `not_objects`, are left out); nothing when `data` is not a list.
std::optional<QList<HistoryDay>> history_days(const nlohmann::ordered_json &data, int *not_objects = nullptr);

// The rows a download of `kind` stores, in the batch write's column order: every day with a valid
// "yyyy-MM-dd" date and the net value(s) its kind stores. The others are left out; the result is
// how many were.
int history_batch(HistoryKind kind, const QString &fund_code, const QList<HistoryDay> &days,
                  QList<QVariantList> &batch);

// The days of a money-market fund's earnings `data` that are objects carrying a valid date; nothing
// when `data` is not a list.
std::optional<QList<MoneyFundEarningsDay>> money_fund_earnings(const nlohmann::ordered_json &data);

// The entries of an index's daily series; nothing (with `error`) when `data` is not a list of
// objects.
std::optional<QList<IndexDay>> index_days(const nlohmann::ordered_json &data, QString &error);

} // namespace services::readers
