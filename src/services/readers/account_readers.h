#pragma once

// For the services' own sources and the reader tests: how account.cpp reads the sign-in answers.
// Pages include services/account.h, never this one.

#include "services/account.h"

#include <QString>

#include <nlohmann/json.hpp>
#include <optional>

namespace services::readers {

// The answer of a sign-in by name and password (the whole body): only an answer that carries an
// access token is a sign-in.
std::optional<UserInfo> sign_in_answer(const nlohmann::ordered_json &answer, QString &error);

// The signed-in user of an answer object (an SMS sign-in's `result`); anything else reads empty.
UserInfo user_info(const nlohmann::ordered_json &answer);

} // namespace services::readers
