#pragma once

// The one way every change of the program goes to the service: a ledger, its trades, holdings,
// groups and assignments, a follow and an unfollow, a feedback note, a registration, the request
// for a sign-in code. The services' own sources send through it (ledger_changes, followed_funds,
// account); pages call those, read the one limit here and the pending set in
// common/pending_changes.h (follows through FollowedSet), and offer and tell their changes through
// components/change_offer.h.
//
// A change goes out once (the network layer never sends it again) and is pending from its sending
// until its outcome is known: its answer, or, where none comes, the transfer's own total limit (a
// change is heard idle or not until ServiceClient::total_limit, twice the default time-out). At ONE
// limit, the same for every kind of change (unknown_after_ms(), 10 s), a change without its answer
// is told "outcome unknown": its caller reloads what it touched and says so, and it stays pending,
// offered nowhere, until its late end, which is told once more (what the answer said, or that none
// came). A change is judged by one rule (ending()): it failed only when it cannot have reached the
// service or a whole reply refuses it; a time-out, a connection cut once the request may have gone
// out, or a 2xx answer that cannot be read leave its outcome unknown.
//
// The ledger, group and unfollow calls go out through the program's service client (net::call),
// not through common/http_client.h, whose time-out is the one limit: see that header for why.

#include "common/http_client.h"
#include "common/pending_changes.h"
#include "common/service_client.h"
#include "services/failure.h"

#include <QNetworkRequest>
#include <QObject>
#include <QString>

#include <functional>

class QNetworkReply;

namespace services {

class ChangeSender
{
public:
    ChangeSender() = delete;

    // The one limit after which a change without its answer is told "outcome unknown": the time-out
    // the ledger, holding-group and followed-funds pages have always given a request (HttpClient's).
    static constexpr int UNKNOWN_AFTER_MS = HttpClient::DEFAULT_TIMEOUT_MS;
    // The limit in force; tests shorten it (a value <= 0 restores UNKNOWN_AFTER_MS). The dialogs'
    // own reads before a change (a ledger's name, its groups) are cut at the same limit.
    static int unknown_after_ms();
    static void set_unknown_after_ms(int limit_ms);

    // How a change ended: Judged (a whole reply said yes or no, by the endpoint's check), NotSent
    // (it cannot have reached the service: failed), or, its outcome unknown, TimedOut, Cut (the
    // connection closed or reset once it may have gone out) or Unreadable (a 2xx answer whose body
    // the path cannot read: `unreadable`).
    enum class Ending { Judged, NotSent, TimedOut, Cut, Unreadable };
    static Ending ending(const net::ReplyResult &result, bool unreadable);
    // Tells `unknown` (where given) the cause of an ending whose outcome is unknown; false for an
    // ending that was judged or never sent, which the caller answers itself.
    static bool tell_unknown(Ending ending, const UnknownHandler &unknown);

    // The ends of one change. Exactly one of two things happens, unless the context goes first:
    //  - the change ends before the limit: `end` gets its result and whether the transfer's own
    //    limit cut it (only where the limit was set beyond that one);
    //  - `told` runs at unknown_after_ms() (counted as the time-out is, from the moment the request
    //    is on the wire), then `late` once when the request ends, with its result, whatever it
    //    says or when the transfer's total limit cuts it.
    // Where the total limit cut the change (told before or not), `again` runs once
    // recheck_after_cut_ms() later while `again_context` (the context when null) lives: the service
    // may have stored it since, so the caller looks once more.
    using Result = std::function<void(const net::ReplyResult &result, bool cut)>;
    struct Ends
    {
        Result end;
        DoneHandler told;
        Result late;
        DoneHandler again;
        QObject *again_context = nullptr;
    };

    // Sends `endpoint` (a change: its own time-out is not used, the transfer keeps the client's
    // limits) on `context`.
    static QNetworkReply *send(net::Endpoint endpoint, QObject *context, Ends ends);
    // The same for a request built by hand (a redirect policy of its own): `endpoint` gives the
    // method, body and check.
    static QNetworkReply *send(const net::Endpoint &endpoint, const QNetworkRequest &request,
                               QObject *context, Ends ends);
};

} // namespace services
