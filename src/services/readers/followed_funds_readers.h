#pragma once

// For the services' own sources and the reader tests: how followed_funds.cpp reads its replies.
// Pages include services/followed_funds.h, never this one.

#include "common/reply_check.h"
#include "services/followed_funds.h"

#include <QString>

#include <nlohmann/json.hpp>
#include <optional>

namespace services::readers {

// The followed-funds list of a reply body; nothing (with the reason in `error`) when it is
// unreadable, or (with `whole`) when one of its records is.
std::optional<FollowedFunds> followed_funds(const nlohmann::ordered_json &body, QString &error,
                                            bool whole = false);

// A follow reply judged by its status and body; false with `refusal` set when the service refused.
// A confirmation that names another fund than `asked_code` (when given) is Unknown.
bool follow_outcome(const net::ReplyResult &result, FollowOutcome &outcome, Failure &refusal,
                    const QString &asked_code = QString());

// An unfollow reply judged by its status and body; false with `refusal` set when it failed. A
// confirmation that names another fund than `asked_code` (when given) is Unknown.
bool unfollow_outcome(const net::ReplyResult &result, const UnfollowTexts &texts, UnfollowOutcome &outcome,
                      Failure &refusal, const QString &asked_code = QString());

} // namespace services::readers
