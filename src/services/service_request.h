#pragma once

// For the services' own sources only: the bridge from net::call to records and Failures. Pages
// include the domain headers, never this one.

#include "common/service_client.h"
#include "services/failure.h"

#include <QString>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

namespace services::detail {

using json = nlohmann::ordered_json;

// The failure texts of a list call.
struct ListTexts
{
    QString network; // the whole text of a failed transfer
    QString status;  // the whole text of a status other than 200
    QString parse;   // prefix of a body that is no JSON (and of a list that cannot be read)
    QString message; // prefix of a `code` other than 200, before the message ("未知错误" when absent)
};

// The check of a list call: status 200, a `code` of 200, and the payload `payload_key` (may be
// absent); a network failure shows its text without the reply's error.
inline net::ReplyCheck list_check(const ListTexts &texts,
                                  const QString &payload_key = QStringLiteral("result"))
{
    net::ReplyCheck check;
    check.network_prefix = texts.network;
    check.network_detail = false;
    check.expected_status = 200;
    check.status_text = texts.status;
    check.parse_prefix = texts.parse;
    check.envelope = net::Envelope::ApiResponse;
    check.envelope_prefix = texts.message;
    check.payload_key = payload_key;
    check.payload_prefix = texts.parse;
    check.payload_optional = true;
    return check;
}

// The Failure of a failed checked reply (its stage, whole text and detail).
Failure failure_of(const net::ReplyResult &result);

// Every change is sent through ChangeSender (services/change_sender.h).

// Sends `endpoint` and, when its reply passes the endpoint's check, reads it with `read`
// (records, or std::nullopt with `error` set: a Records failure with `error` as its whole text).
// `done` gets the records, `failed` the Failure. When `context` goes first, neither runs.
template <class T, class Read>
QNetworkReply *fetch(const net::Endpoint &endpoint, QObject *context, Read read, Handler<T> done,
                     FailureHandler failed)
{
    return net::call(
        endpoint, context,
        [read = std::move(read), done, failed](const net::ReplyResult &result) {
            QString error;
            std::optional<T> records = read(result, error);
            if (records) {
                if (done)
                    done(*records);
            } else if (failed) {
                Failure failure;
                failure.stage = Stage::Records;
                failure.text = error;
                failure.detail = error;
                failure.http_status = result.http_status;
                failed(failure);
            }
        },
        [failed](const net::ReplyResult &result) {
            if (failed)
                failed(failure_of(result));
        });
}

} // namespace services::detail
