/*
 * Reads directory rows out of an already parsed JSON tree and tells whether two sets of rows are
 * equal. directory_rows goes by the payload kind, finds the row data through result_data and lets
 * read_rows fill the list; a payload of the wrong kind yields an error text and no list, while an
 * empty one yields a list without rows. same_lists then checks two lists member by member and
 * stops at the first difference, which it names.
 */
#include "directory_reference.h"

#include "common/json_read.h"
#include "services/record_reader.h"

namespace fuzz::reference {

namespace {

using json = nlohmann::ordered_json;
using services::RecordList;
using services::readers::DirectoryRows;
using Payload = services::readers::DirectoryReader::Payload;

// `data` of a result: a non-empty list (an object for groups), else null; `wrong` when it is there
// as neither null, an empty list or object, nor that kind.
const json *result_data(const json &result, DirectoryRows rows, bool &wrong)
{
    const json *data = json_read::member(result, "data");
    const bool object = rows == DirectoryRows::Groups;
    // An empty container of the other kind passes: {} where a list is due counts as no data, while
    // {"a": 1} there is wrong. An empty string is wrong too, since it is not structured.
    wrong = data && (object ? !data->is_object() : !data->is_array()) &&
            !(data->is_structured() && data->empty());
    // Absent and wrong data both return null, so callers must test `wrong` as well.
    if (!data || wrong || data->empty())
        return nullptr;
    return data;
}

QString wrong_data(DirectoryRows rows)
{
    return rows == DirectoryRows::Groups ? QStringLiteral("data 不是对象") : QStringLiteral("data 不是列表");
}

void read_rows(const json &data, DirectoryRows rows, RecordList &list)
{
    // Set before the elements are looked at, so [1, 2] counts as data present although it gives no
    // rows.
    list.has_data = true;
    if (rows == DirectoryRows::Groups) {
        for (const json &members : data) {
            // A first member that is no object drops the whole group: [1, {}] gives none, while
            // [{}, 1, {}] gives a group of two.
            if (!members.is_array() || members.empty() || !members.front().is_object())
                continue;
            QList<services::Record> group;
            for (const json &member : members) {
                if (member.is_object())
                    group.append(services::detail::record_of(member));
            }
            list.groups.append(std::move(group));
        }
        return;
    }
    for (const json &row : data) {
        if (!row.is_object()) {
            // For funds, [{}, 3, {}] gives two rows and adds one to left_out; for other rows the 3
            // is skipped uncounted.
            if (rows == DirectoryRows::Funds)
                ++list.left_out;
            continue;
        }
        list.rows.append(services::detail::record_of(row));
    }
}

bool same_values(const services::Value &a, const services::Value &b)
{
    return a.kind == b.kind && a.text == b.text && a.number == b.number;
}

bool same_records(const QList<services::Record> &a, const QList<services::Record> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const auto &fa = a.at(i).fields();
        const auto &fb = b.at(i).fields();
        if (fa.size() != fb.size())
            return false;
        // Fields are compared by position, so the same fields in another order make the records
        // differ.
        for (qsizetype k = 0; k < fa.size(); ++k) {
            if (fa.at(k).first != fb.at(k).first || !same_values(fa.at(k).second, fb.at(k).second))
                return false;
        }
    }
    return true;
}

} // namespace

std::optional<RecordList> directory_rows(const json &payload, Payload kind, DirectoryRows rows,
                                         const QString &prefix, QString &error)
{
    RecordList list;
    bool wrong = false;
    switch (kind) {
    case Payload::Page:
        if (payload.is_null() || (payload.is_object() && payload.empty())) {
            list.has_result = false;
            return list;
        }
        if (!payload.is_object()) {
            error = prefix + QStringLiteral("result 不是对象");
            return std::nullopt;
        }
        if (const json *data = result_data(payload, rows, wrong))
            read_rows(*data, rows, list);
        if (wrong) {
            error = prefix + wrong_data(rows);
            return std::nullopt;
        }
        // Paging is read even when the page has no data, but not when its data is wrong.
        list.page = json_read::whole(payload, "page");
        list.page_size = json_read::whole(payload, "page_size");
        list.page_count = json_read::whole(payload, "page_count");
        return list;
    case Payload::Filter:
        if (const json *data = result_data(payload, rows, wrong))
            read_rows(*data, rows, list);
        if (wrong) {
            error = prefix + wrong_data(rows);
            return std::nullopt;
        }
        return list;
    case Payload::NewFunds:
        break;
    }
    if (payload.is_null() || (payload.is_array() && payload.empty()))
        return list;
    if (!payload.is_array()) {
        error = prefix + QStringLiteral("data 不是列表");
        return std::nullopt;
    }
    // The caller's `rows` is not used for this kind: elements are read as plain objects, and
    // skipped ones leave left_out alone.
    read_rows(payload, DirectoryRows::Objects, list);
    return list;
}

bool same_lists(const RecordList &a, const RecordList &b, QString &difference)
{
    auto differ = [&difference](const char *member) {
        difference = QString::fromLatin1(member);
        return false;
    };
    if (a.has_result != b.has_result)
        return differ("has_result");
    if (a.has_data != b.has_data)
        return differ("has_data");
    if (a.left_out != b.left_out)
        return differ("left_out");
    if (a.page != b.page || a.page_size != b.page_size || a.page_count != b.page_count)
        return differ("paging");
    if (!same_records(a.rows, b.rows))
        return differ("rows");
    // The counts must match before the loop, which indexes both lists by the same i.
    if (a.groups.size() != b.groups.size())
        return differ("groups");
    for (qsizetype i = 0; i < a.groups.size(); ++i) {
        if (!same_records(a.groups.at(i), b.groups.at(i)))
            return differ("groups");
    }
    return true;
}

} // namespace fuzz::reference
