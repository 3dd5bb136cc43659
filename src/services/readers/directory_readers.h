#pragma once

// For the services' own sources and the reader tests: how directory.cpp reads the pages and
// filters of the fund, company and manager directories. Pages include services/directory.h,
// never this one.

#include "services/directory.h"

#include <QString>

#include <nlohmann/json.hpp>
#include <optional>

namespace services::readers {

// How the rows of a list's `data` are read.
enum class DirectoryRows {
    Objects, // the objects of a list
    Funds,   // the objects of a list, a readable fund code or not; the others are counted as left out
    Groups,  // an object of lists (the managers with their funds)
};

// One page (`result`): null or {} is no result; anything but an object fails, the text beginning
// with `prefix`.
std::optional<RecordList> directory_page(const nlohmann::ordered_json &payload, DirectoryRows rows,
                                         const QString &prefix, QString &error);

// One filter result: its `data` whole.
RecordList directory_filter(const nlohmann::ordered_json &payload, DirectoryRows rows);

// The company names of `data` (the texts of a list).
NameList company_names(const nlohmann::ordered_json &payload);

// The company and type choices of the ratings.
RatingChoices rating_choices(const nlohmann::ordered_json &lists);

// The new funds of `data`: absent, null or [] give none; anything but a list fails.
std::optional<RecordList> new_funds(const nlohmann::ordered_json &data, QString &error);

} // namespace services::readers
