#include "services/service_request.h"

#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace services::detail {

ChangeEnding change_ending(const net::ReplyResult &result, bool unreadable)
{
    if (net::change_unknown(result, unreadable)) {
        switch (result.transfer) {
        case net::Transfer::TimedOut:
            return ChangeEnding::TimedOut;
        case net::Transfer::Cut:
            return ChangeEnding::Cut;
        default:
            return ChangeEnding::Unreadable;
        }
    }
    return result.transfer == net::Transfer::NotSent ? ChangeEnding::NotSent : ChangeEnding::Judged;
}

bool tell_unknown(ChangeEnding ending, const UnknownHandler &unknown)
{
    UnknownCause cause = UnknownCause::TimedOut;
    switch (ending) {
    case ChangeEnding::TimedOut:
        cause = UnknownCause::TimedOut;
        break;
    case ChangeEnding::Cut:
        cause = UnknownCause::Cut;
        break;
    case ChangeEnding::Unreadable:
        cause = UnknownCause::Unreadable;
        break;
    case ChangeEnding::NotSent:
    case ChangeEnding::Judged:
        return false;
    }
    if (unknown)
        unknown(cause);
    return true;
}

QNetworkReply *send_heard_change(net::Endpoint endpoint, int told_after_ms, QObject *context,
                                 std::function<void(const net::ReplyResult &result, bool cut)> end,
                                 DoneHandler told, DoneHandler late, DoneHandler again,
                                 QObject *again_context,
                                 std::function<void(const net::ReplyResult &result, bool cut)> late_end)
{
    // The transfer keeps the client's own limit; told_after_ms only tells the caller.
    endpoint.timeout_ms = -1;
    struct Heard
    {
        QPointer<QNetworkReply> reply; // to tell a cut by the limit from another transfer failure
        bool told = false;             // the caller was told of the time-out
    };
    auto heard = std::make_shared<Heard>();
    QPointer<QObject> recheck_context(again_context ? again_context : context);
    auto ended = [heard, end = std::move(end), late = std::move(late), again = std::move(again),
                  late_end = std::move(late_end), recheck_context](const net::ReplyResult &result) {
        const bool cut = net::timed_out(heard->reply) || result.transfer == net::Transfer::TimedOut;
        if (heard->told) {
            if (late_end)
                late_end(result, cut);
            if (late)
                late();
        } else if (end) {
            end(result, cut);
        }
        // Cut by the limit: the service may still be at work; its caller looks once more later.
        if (cut && again && recheck_context)
            QTimer::singleShot(recheck_after_cut_ms(), recheck_context.data(), again);
    };
    QNetworkReply *reply = net::call(endpoint, context, ended, ended);
    heard->reply = reply;
    // Told only before the time-out; a caller who waits as long hears the answer itself, which is
    // heard until the total limit, or the cut there.
    const int limit = net::ServiceClient::default_timeout();
    if (limit <= 0 || told_after_ms < limit) {
        net::when_overdue(reply, told_after_ms, context, [heard, told = std::move(told)]() {
            heard->told = true;
            if (told)
                told();
        });
    }
    return reply;
}

} // namespace services::detail
