#pragma once

// The directory rows read from a parsed tree: the reading that the program's DirectoryReader, which
// reads them straight from the parser, must give for every body. The fuzz target compares the two.

#include "services/directory.h"
#include "services/readers/directory_readers.h"

#include <QString>

#include <nlohmann/json.hpp>
#include <optional>

namespace fuzz::reference {

// The payload of a page, a filter result or the new funds, read from its tree (`error` begins with
// `prefix` when the payload is of the wrong kind).
std::optional<services::RecordList> directory_rows(const nlohmann::ordered_json &payload,
                                                   services::readers::DirectoryReader::Payload kind,
                                                   services::readers::DirectoryRows rows,
                                                   const QString &prefix, QString &error);

// Whether two readings are the same, member by member; `difference` names the first that is not.
bool same_lists(const services::RecordList &a, const services::RecordList &b, QString &difference);

} // namespace fuzz::reference
