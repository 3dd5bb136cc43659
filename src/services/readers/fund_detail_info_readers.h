#pragma once

// For the services' own sources and the reader tests: how fund_detail_info.cpp reads the
// payloads of its replies. Each reader answers the records, or nothing with `error` set (an empty
// `error` is a quiet failure). Pages include services/fund_detail_info.h, never this one.

#include "services/fund_detail_info.h"

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>
#include <optional>

namespace services::readers {

using json = nlohmann::ordered_json;

std::optional<FundBasicInfo> fund_basic_info(const json &payload, QString &error);
std::optional<FundManagerProfile> fund_manager_profile(const json &payload, QString &error);
// An empty or null list is an answer without facts.
std::optional<std::optional<FundManagerFacts>> fund_manager_facts(const json &payload, QString &error);
std::optional<QList<ManagedFund>> manager_current_funds(const json &payload, QString &error);
std::optional<QList<FundDividend>> fund_dividends(const json &payload, QString &error);
std::optional<QList<FundSplit>> fund_splits(const json &payload, QString &error);
std::optional<QList<FundAnnouncement>> fund_announcements(AnnouncementCategory category, const json &payload,
                                                          QString &error);
std::optional<QList<FundRiskAnalysis>> fund_risk_analysis(const json &payload, QString &error);
std::optional<QList<FundProfitProbability>> fund_profit_probability(const json &payload, QString &error);
std::optional<QList<FundAchievement>> fund_achievements(const json &payload, QString &error);

} // namespace services::readers
