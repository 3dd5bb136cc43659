/*
 * Builds the JSON replies of the service and, on request, damages replies that are already built.
 * The envelope builders end in json_reply, which dumps the tree to bytes; the two body editors
 * parse such bytes, change the tree in place and dump it again. Both editors look for objects
 * inside lists first and turn to payload_row only when that walk met none. Parsing runs without
 * exceptions, so malformed input arrives as a discarded value that has to be tested before use.
 */
#include "reply_helpers.h"

#include "sample_data.h"
#include "service_request.h"
#include "service_state.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace reply_helpers {

namespace {

// A text as the number a careless service would have sent in its place.
json text_as_number(const std::string &text)
{
    // Eighteen digits fit a signed 64-bit integer whatever they are, so stoll cannot throw; a
    // longer run of digits goes to the double branch.
    const bool digits =
        !text.empty() && text.size() <= 18 && text.find_first_not_of("0123456789") == std::string::npos;
    if (digits)
        return std::stoll(text);
    // The allowed characters keep out spellings strtod would also take, such as "inf", "nan" or
    // hex.
    if (!text.empty() && text.find_first_of("0123456789") != std::string::npos &&
        text.find_first_not_of("+-.0123456789eE") == std::string::npos) {
        errno = 0;
        char *end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        // The whole text must be used up: strtod stops in "2024-01-05" after 2024, so that date
        // gives its length, 10. "1e999" sets errno and gives 5.
        if (errno == 0 && end == text.c_str() + text.size() && std::isfinite(value))
            return value;
    }
    // Counted in UTF-16 units, not UTF-8 bytes: three Chinese characters give 3, not 9. An empty
    // text gives 0.
    return QString::fromStdString(text).size();
}

json wrong_value(const json &value, int variant)
{
    switch (variant) {
    case 1:
        // The double braces build an object: nlohmann reads an inner pair led by a string as key
        // and value.
        if (value.is_number() || value.is_null())
            return json{{"value", value}};
        if (value.is_string())
            return text_as_number(value.get<std::string>());
        if (value.is_boolean())
            return value.get<bool>() ? "True" : "False";
        break;
    case 2:
        if (value.is_number())
            return value.dump();
        if (value.is_string())
            return text_as_number(value.get<std::string>());
        if (value.is_boolean())
            return value.get<bool>() ? 1 : 0;
        if (value.is_null())
            return "";
        break;
    case 3:
        return nullptr;
    default:
        break;
    }
    return value;
}

// Declared ahead because rewrite_row and rewrite call each other.
void rewrite(json &value, bool *found_row);

void rewrite_row(json &row, int row_index, bool *found_row)
{
    *found_row = true;
    int member = 0;
    // Values are replaced in place and no member is added or removed, so the iteration stays
    // valid.
    for (auto &item : row.items()) {
        json &value = item.value();
        if (value.is_structured())
            rewrite(value, found_row);
        else
            value = wrong_value(value, (row_index + member) % 4);
        // Lists and objects use up a number too: in row 0 {"a": [], "b": 5}, b is member 1 and
        // becomes {"value": 5}.
        ++member;
    }
}

void rewrite(json &value, bool *found_row)
{
    if (value.is_array()) {
        // Local to this list, so numbering starts again at 0 in each list; elements that are not
        // objects take no number.
        int row_index = 0;
        for (json &element : value) {
            if (element.is_object())
                rewrite_row(element, row_index++, found_row);
            else if (element.is_array())
                rewrite(element, found_row);
        }
    } else if (value.is_object()) {
        // An object reached here is not a list element, so its plain members stay and only the
        // lists below it matter.
        for (auto &item : value.items())
            rewrite(item.value(), found_row);
    }
}

// A body without any row: its payload object (`data`, else `result`, else the body itself) as its one
// row; nullptr when the body or its payload is no object.
json *payload_row(json &parsed)
{
    if (!parsed.is_object())
        return nullptr;
    for (const char *key : {"data", "result"}) {
        auto it = parsed.find(key);
        // The first key present decides: {"data": null, "result": {}} gives nullptr, as result is
        // not tried after data.
        if (it != parsed.end())
            return it->is_object() ? &*it : nullptr;
    }
    return &parsed;
}

// The row edits of with_row_edits.
struct RowEdits
{
    std::vector<std::string> drop_keys;
    std::vector<std::string> null_keys;
    std::vector<std::pair<std::string, json>> set_values;
    // Negative edits every row.
    int only_row = -1;
    int next_row = 0; // the number the next row found gets

    // The order matters: a key both dropped and set is erased and then added again at the end, and
    // a set value wins over a null.
    void edit(json &row) const
    {
        for (const std::string &key : drop_keys)
            row.erase(key);
        for (const std::string &key : null_keys) {
            auto it = row.find(key);
            if (it != row.end())
                *it = nullptr;
        }
        for (const auto &[key, value] : set_values)
            row[key] = value;
    }
};

// Edits every row of value (an object inside a list, at any depth), numbered in order: a row before
// the rows of the lists inside it. A row's own members change only after the rows inside it are
// done, so no reference into a row is held while the row's members move (adding a member to an
// ordered object may move all of them).
bool edit_rows(json &value, RowEdits *edits)
{
    bool found = false;
    if (value.is_array()) {
        for (json &element : value) {
            if (element.is_object()) {
                found = true;
                // Taken before going deeper and counted over the whole body: if row 0 holds two
                // inner rows, they get 1 and 2, and the next outer row gets 3.
                const int index = edits->next_row++;
                for (auto &item : element.items())
                    edit_rows(item.value(), edits); // rows of lists inside the row
                if (edits->only_row < 0 || index == edits->only_row)
                    edits->edit(element);
            } else if (element.is_array()) {
                // The call stands left of the || so that it runs even when a row was already
                // found; swapped, later lists would go unedited.
                found = edit_rows(element, edits) || found;
            }
        }
    } else if (value.is_object()) {
        for (auto &item : value.items())
            found = edit_rows(item.value(), edits) || found;
    }
    return found;
}

} // namespace

QByteArray with_wrong_types(const QByteArray &body)
{
    json parsed = json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (parsed.is_discarded())
        return body;
    bool found_row = false;
    rewrite(parsed, &found_row);
    if (!found_row) {
        if (json *payload = payload_row(parsed))
            rewrite_row(*payload, 0, &found_row);
    }
    return QByteArray::fromStdString(parsed.dump());
}

QByteArray with_row_edits(const QByteArray &body, const QStringList &drop_keys, const QStringList &null_keys,
                          const QList<QPair<QString, QByteArray>> &set_values, int only_row)
{
    json parsed = json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (parsed.is_discarded())
        return body;
    RowEdits edits;
    for (const QString &key : drop_keys)
        edits.drop_keys.push_back(key.toStdString());
    for (const QString &key : null_keys)
        edits.null_keys.push_back(key.toStdString());
    for (const auto &[key, text] : set_values) {
        json value = json::parse(text.constBegin(), text.constEnd(), nullptr, false);
        // Text that is not JSON is stored as a string: 5 sets a number, abc the text "abc".
        edits.set_values.emplace_back(key.toStdString(),
                                      value.is_discarded() ? json(text.toStdString()) : value);
    }
    edits.only_row = only_row;
    if (!edit_rows(parsed, &edits)) {
        if (json *payload = payload_row(parsed)) {
            // The payload counts as row 0, so an only_row of 1 or more leaves it as it is.
            if (only_row <= 0)
                edits.edit(*payload);
        }
    }
    return QByteArray::fromStdString(parsed.dump());
}

ServiceReply json_reply(int status, const json &body)
{
    return ServiceReply::json(status, QByteArray::fromStdString(body.dump()));
}

ServiceReply api_reply(const json &data, int code, const QString &message)
{
    // The ordered object writes members in the order they are added here.
    json body = json::object();
    body["code"] = code;
    body["message"] = str(message);
    body["data"] = data;
    return json_reply(200, body);
}

ServiceReply account_reply(const QString &code, const QString &msg, const json &result)
{
    json body = json::object();
    body["code"] = str(code);
    body["msg"] = str(msg);
    body["result"] = result;
    return json_reply(200, body);
}

ServiceReply error_reply(int status, const QString &error, const QString &message)
{
    json body = json::object();
    body["error"] = str(error);
    if (!message.isEmpty())
        body["message"] = str(message);
    return json_reply(status, body);
}

bool parse_object(const QByteArray &body, json *out)
{
    json parsed = json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    // Valid JSON of another kind, such as a list, is refused too; *out is set either way, so a
    // caller can look up members without testing the result.
    if (parsed.is_discarded() || !parsed.is_object()) {
        *out = json::object();
        return false;
    }
    *out = std::move(parsed);
    return true;
}

QString text_member(const json &object, const char *key)
{
    if (!object.is_object())
        return {};
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

ServiceReply refused(int code, const QString &message)
{
    // HTTP status stays 200; the refusal shows only in the code member.
    return api_reply(nullptr, code, message);
}

ServiceReply not_signed_in()
{
    json body = json::object();
    body["code"] = 401;
    body["message"] = "登录已失效，请重新登录";
    body["data"] = nullptr;
    // Goes past api_reply, which fixes the HTTP status at 200.
    return json_reply(401, body);
}

int id_of(const QString &segment)
{
    bool ok = false;
    const int id = segment.toInt(&ok);
    // toInt also fails on overflow, so "12abc", "-3" and "3000000000" all give 0.
    return ok && id > 0 ? id : 0;
}

// Leaves *error untouched on success, so callers should go by the returned index.
int fund_index(const ServiceRequest &request, ServiceState &state, QString *error)
{
    const QString code = request.query_value(QStringLiteral("fund_code"));
    if (code.isEmpty()) {
        *error = QStringLiteral("缺少参数: fund_code");
        return -1;
    }
    const int index = state.data().index_of(code);
    if (index < 0)
        *error = QStringLiteral("未找到基金: ") + code;
    return index;
}

} // namespace reply_helpers
