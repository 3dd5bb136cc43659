#pragma once

// For the services' own sources and their tests: how the fund map's rows read into records.
// Pages include services/fund_map.h, never this one.

#include "common/reply_check.h"
#include "services/fund_map.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace services::fund_map_rows {

// Reads the company rows of the reply's `result` straight from the parser
// (net::ReplyCheck::payload_reader): no tree of the rows is built. A member that occurs twice in
// an object counts with its last value, as in a tree.
class CompanyScaleReader final : public net::PayloadReader
{
public:
    // The rows read: none for a missing or null `result`; nothing when `result` is there but is
    // not a list (the reply cannot be read).
    std::optional<QList<CompanyScale>> take();

    bool null() override;
    bool boolean(bool value) override;
    bool number_integer(number_integer_t value) override;
    bool number_unsigned(number_unsigned_t value) override;
    bool number_float(number_float_t value, const string_t &text) override;
    bool string(string_t &value) override;
    bool start_object(std::size_t elements) override;
    bool key(string_t &name) override;
    bool end_object() override;
    bool start_array(std::size_t elements) override;
    bool end_array() override;

private:
    using json = nlohmann::ordered_json;

    enum class Frame { Rows, Company, Funds, Fund, Skipped };
    // The member of a company or fund row whose value comes next.
    enum class Member { Other, Company, CompanySize, Funds, Name, Size };

    // A scalar value where it stands.
    bool scalar(const json &value);
    // A list or object begins where it stands.
    bool open(bool object);
    bool close();
    CompanyScale &company() { return rows_.back(); }
    FundScale &fund() { return rows_.back().funds.back(); }

    QList<CompanyScale> rows_;
    bool payload_seen_ = false;
    bool wrong_kind_ = false;
    std::vector<Frame> open_;
    Member member_ = Member::Other;
};

// The company rows of a list (nothing when `rows` is not a list), read as the reply's are.
std::optional<QList<CompanyScale>> company_scales(const nlohmann::ordered_json &rows);

} // namespace services::fund_map_rows
