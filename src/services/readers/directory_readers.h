#pragma once

// For the services' own sources and the reader tests: how directory.cpp reads the pages and
// filters of the fund, company and manager directories. Pages include services/directory.h,
// never this one.

#include "common/reply_check.h"
#include "services/directory.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace services::readers {

// How the rows of a list's `data` are read.
enum class DirectoryRows {
    Objects, // the objects of a list
    Funds,   // the objects of a list, a readable fund code or not; the others are counted as left out
    Groups,  // an object of lists (the managers with their funds)
};

// Reads the rows of a directory reply straight from the parser (net::ReplyCheck::payload_reader):
// no tree of the rows is built. `data` holds the rows when it is a non-empty list (an object of
// lists for groups); a group is a member that is a non-empty list starting with an object; a row is
// an object, its members read as a tree would give them. A member that occurs twice in an object
// counts with its last value, in the place of its first, as in a tree.
//
// A reader can build the rows of a window of places only (elements of the list, members of the
// object of groups): [first, end). Read with the window [0, n), a result of more places gives its
// first part (RecordList::Part::First, with the whole result's counts); read again from n, the rest.
class DirectoryReader final : public net::PayloadReader
{
public:
    enum class Payload {
        Page,     // `result` of a page: null or {} is no result; anything but an object fails
        Filter,   // `result` of a filter: its `data` whole; anything but an object gives no rows
        NewFunds, // `data` of the new funds: null or [] give none; anything but a list fails
    };

    // `failure_prefix` begins the text of a payload of the wrong kind ("解析基金公司数据异常:").
    DirectoryReader(Payload payload, DirectoryRows rows, QString failure_prefix, int first = 0,
                    int end = std::numeric_limits<int>::max());

    // The rows read, or nothing with `error` set when the payload is of the wrong kind.
    std::optional<RecordList> take(QString &error);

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
    // Past the window, the rows of a list are only counted.
    bool counts_rest_of_list() const override;
    void rest_of_list_counted(std::size_t values, std::size_t objects) override;

private:
    using json = nlohmann::ordered_json;

    // Where a value goes, by the container it stands in.
    enum class Slot { Payload, Data, Paging, Other, Row, Group, GroupRow, Field };
    enum class Frame { Result, Rows, Groups, Group, Row };
    struct Open
    {
        Frame frame;
        int values = 0;            // members or elements seen
        bool first_object = false; // its first element is an object
    };
    // A member of the object of groups: whether its last value is a group, and the rows built.
    struct Place
    {
        bool group = false;
        QList<Record> rows;
    };

    Slot slot() const;
    // Notes one more value in the open container; returns its place there.
    int count_value(bool object);
    bool in_window(qsizetype place) const;
    // A scalar read where it stands (not inside a value passed over).
    bool scalar(json &&value);
    bool start(bool object);
    bool end(bool object);
    // Whether the value that starts here lies inside one passed over (noting a member or element
    // right inside a `data` of the wrong kind).
    bool passed_over();
    // Sets the member last named in the row (again, when the row names it twice).
    void set_field(Value value);
    void set_text_field(const string_t &text);
    // A new `data`: the rows of any earlier one are dropped.
    void reset_rows();
    void end_row();
    void end_groups();

    Payload payload_;
    DirectoryRows rows_;
    QString failure_prefix_;
    int first_;
    int end_;
    RecordList list_;
    bool wrong_kind_ = false;
    bool data_wrong_kind_ = false; // `data` was there as neither null, empty nor the kind its rows need
    bool wrong_data_open_ = false; // a `data` of the wrong kind is being passed over
    qsizetype positions_ = 0;      // places of `data`
    qsizetype wholes_ = 0;         // rows (groups) of `data`, built or not
    std::vector<Open> open_;
    std::optional<long long> *paging_ = nullptr; // the paging member whose value comes next
    bool data_next_ = false;                     // the member whose value comes next is `data`
    int skipped_ = 0;                            // containers of a value passed over still open
    // A list or object inside a row, built as a tree for its text.
    std::optional<json> inner_;
    std::optional<nlohmann::detail::json_sax_dom_parser<json>> inner_parser_;
    int inner_depth_ = 0;
    // The row being read: its members (the last key named), and the names of the row before (rows
    // share their names, so most names are kept once).
    QList<std::pair<QByteArray, Value>> fields_;
    QByteArray field_;
    QList<QByteArray> names_;
    // The object of groups: its members in the order of first occurrence.
    std::vector<Place> places_;
    std::unordered_map<std::string, qsizetype> place_of_;
    qsizetype place_ = 0;
};

// The company names of `data` (the texts of a list).
NameList company_names(const nlohmann::ordered_json &payload);

// The company and type choices of the ratings.
RatingChoices rating_choices(const nlohmann::ordered_json &lists);

} // namespace services::readers
