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

// Sends a change (`endpoint`) whose caller is told at `told_after_ms` that its outcome is unknown,
// while the request is still heard up to the transfer's own limit: the client's total limit of a
// change, twice its default time-out (ServiceClient::total_limit), idle or not; the endpoint's own
// time-out is not used. A caller is told only before the default time-out: with `told_after_ms` at
// it or beyond, nothing is told, and an answer that comes before the total limit reaches `end` as
// the change's answer. Exactly one of two things happens, unless `context` goes first:
//  - the request ends before `told_after_ms`: `end` gets its result (passed or failed) and
//    whether the limit cut it (only possible where nothing is told);
//  - `told` runs at `told_after_ms` (counted as the time-out is), and `late` once when the
//    request ends, whatever its reply says or when the limit cuts it.
// Where the limit cut the request (told before or not), `again` runs once recheck_after_cut_ms()
// later, while `again_context` (`context` when null) lives: the service may have acted since.
// The change goes out once: nothing is sent again. How `end` judges its result: change_ending().
// Where given, `late_end` gets the result of a request told of (and whether the limit cut it) just
// before `late` runs, so the caller can say what became of the change after all.
QNetworkReply *send_heard_change(net::Endpoint endpoint, int told_after_ms, QObject *context,
                                 std::function<void(const net::ReplyResult &result, bool cut)> end,
                                 DoneHandler told, DoneHandler late, DoneHandler again = {},
                                 QObject *again_context = nullptr,
                                 std::function<void(const net::ReplyResult &result, bool cut)> late_end = {});

// How a change ended, by the one rule of every change path: it failed only when it cannot have
// reached the service or a whole reply refuses it; it is unknown when it was timed out, cut after
// it may have gone out, or answered 2xx with a body that cannot be read (`unreadable`: the path's
// own reading failed); else the whole reply decides (Judged: passed or refused by the path's check).
enum class ChangeEnding { Judged, NotSent, TimedOut, Cut, Unreadable };
ChangeEnding change_ending(const net::ReplyResult &result, bool unreadable);
// Tells `unknown` (where given) the cause of an ending whose outcome is unknown; false for an
// ending that was judged or never sent, which the caller answers itself.
bool tell_unknown(ChangeEnding ending, const UnknownHandler &unknown);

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
