#pragma once

// For the services' own sources only: the bridge from net::call to records and Failures. Pages
// include the domain headers, never this one.

#include "common/service_client.h"
#include "services/failure.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

namespace services::detail {

using json = nlohmann::ordered_json;

// The Failure of a failed checked reply (its stage, whole text and detail).
Failure failure_of(const net::ReplyResult &result);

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
