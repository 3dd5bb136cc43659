#pragma once

#include "service_reply.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

struct ServiceRequest;
class ServiceState;

// Small helpers the route files share.
namespace reply_helpers {

using json = nlohmann::ordered_json;

// Compact UTF-8 JSON body with the given status.
ServiceReply json_reply(int status, const json &body);
// The fund/market/ledger envelope: {"code": code, "message": message, "data": data}.
ServiceReply api_reply(const json &data, int code = 200, const QString &message = QStringLiteral("success"));
// The account envelope: {"code": "0", "msg": msg, "result": result} ("0" = success).
ServiceReply account_reply(const QString &code, const QString &msg, const json &result = json());
// Failure body of the calls judged by HTTP status: {"error": error[, "message": message]}.
ServiceReply error_reply(int status, const QString &error, const QString &message = QString());

// Parses a request body as a JSON object; false (and an empty object) when it is not one.
bool parse_object(const QByteArray &body, json *out);
// A text member of an object, or an empty text when missing or not a string.
QString text_member(const json &object, const char *key);

// The envelope of a refusal: no data, the given code and message.
ServiceReply refused(int code, const QString &message);
// The ledger routes' answer without a valid token: HTTP 401 with code 401 and no data.
ServiceReply not_signed_in();
// A positive id from a path segment, or 0.
int id_of(const QString &segment);
// The sample index of the query's fund_code, or -1 with `error` set (missing or unknown code).
int fund_index(const ServiceRequest &request, ServiceState &state, QString *error);

// The body of a route's reply with values of the wrong type in its rows, the same on every call
// (the wrong_types fault). A row is an object inside a list, at any depth; the envelope and the
// paging members around the lists stay as they are. A body without any row has its payload object
// (`data`, else `result`, else the body itself) taken as its one row.
// Member m of row r (both counted from 0, the rows in each list, the members in their order)
// changes by (r + m) % 4:
//   0: kept as it is;
//   1: a number becomes an object {"value": n}; a text becomes a number; true/false become the
//      texts "True"/"False"; null becomes {"value": null};
//   2: a number becomes its text ("-0.04"); a text becomes a number; true/false become 1/0;
//      null becomes "";
//   3: null.
// A text becomes a number thus: digits alone read as a whole number (a code "000782" gives 782),
// a decimal text as its value ("1.5" gives 1.5), any other text gives its length in characters.
// Members that are lists or objects are not changed themselves; the rows inside them are.
// A body that is not JSON comes back unchanged.
QByteArray with_wrong_types(const QByteArray &body);

// The body of a route's reply with its rows changed as the row-edit fault says (ServiceFault:
// drop_keys, null_keys, set_values, only_row). Rows are found as with_wrong_types finds them; a
// member is changed only in rows that have it, except set_values, which also adds it. A body that
// is not JSON comes back unchanged.
QByteArray with_row_edits(const QByteArray &body, const QStringList &drop_keys, const QStringList &null_keys,
                          const QList<QPair<QString, QByteArray>> &set_values, int only_row);

inline std::string str(const QString &text)
{
    return text.toStdString();
}

} // namespace reply_helpers
