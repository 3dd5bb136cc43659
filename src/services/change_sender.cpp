#include "services/change_sender.h"

#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <utility>

namespace services {

namespace {

int g_unknown_after_ms = ChangeSender::UNKNOWN_AFTER_MS;

// What a change's handlers share: its reply, to tell a cut by the limit from another ending, and
// whether its caller was told at the limit.
struct Heard
{
    QPointer<QNetworkReply> reply;
    bool told = false;
};

// The handler of a change's ending, told or not, and its look after a cut.
net::ResultHandler ended_handler(const std::shared_ptr<Heard> &heard, ChangeSender::Ends ends,
                                 QObject *context)
{
    QPointer<QObject> recheck_context(ends.again_context ? ends.again_context : context);
    return [heard, ends = std::move(ends), recheck_context](const net::ReplyResult &result) {
        const bool cut = net::timed_out(heard->reply) || result.transfer == net::Transfer::TimedOut;
        if (heard->told) {
            if (ends.late)
                ends.late(result, cut);
        } else if (ends.end) {
            ends.end(result, cut);
        }
        // Cut by the limit: the service may still be at work; its caller looks once more later.
        if (cut && ends.again && recheck_context)
            QTimer::singleShot(recheck_after_cut_ms(), recheck_context.data(), ends.again);
    };
}

// Tells the caller at the one limit; the request is still heard until the transfer's total limit.
void arm_notice(QNetworkReply *reply, const std::shared_ptr<Heard> &heard, QObject *context, DoneHandler told)
{
    heard->reply = reply;
    if (!reply)
        return;
    net::when_overdue(reply, ChangeSender::unknown_after_ms(), context, [heard, told = std::move(told)]() {
        if (!heard->reply || heard->reply->isFinished())
            return;
        heard->told = true;
        if (told)
            told();
    });
}

} // namespace

int ChangeSender::unknown_after_ms()
{
    return g_unknown_after_ms;
}

void ChangeSender::set_unknown_after_ms(int limit_ms)
{
    g_unknown_after_ms = limit_ms > 0 ? limit_ms : UNKNOWN_AFTER_MS;
}

ChangeSender::Ending ChangeSender::ending(const net::ReplyResult &result, bool unreadable)
{
    if (net::change_unknown(result, unreadable)) {
        switch (result.transfer) {
        case net::Transfer::TimedOut:
            return Ending::TimedOut;
        case net::Transfer::Cut:
            return Ending::Cut;
        default:
            return Ending::Unreadable;
        }
    }
    return result.transfer == net::Transfer::NotSent ? Ending::NotSent : Ending::Judged;
}

bool ChangeSender::tell_unknown(Ending ending, const UnknownHandler &unknown)
{
    UnknownCause cause = UnknownCause::TimedOut;
    switch (ending) {
    case Ending::TimedOut:
        cause = UnknownCause::TimedOut;
        break;
    case Ending::Cut:
        cause = UnknownCause::Cut;
        break;
    case Ending::Unreadable:
        cause = UnknownCause::Unreadable;
        break;
    case Ending::NotSent:
    case Ending::Judged:
        return false;
    }
    if (unknown)
        unknown(cause);
    return true;
}

QNetworkReply *ChangeSender::send(net::Endpoint endpoint, QObject *context, Ends ends)
{
    // The transfer keeps the client's own limits; the one limit only tells the caller.
    endpoint.timeout_ms = -1;
    auto heard = std::make_shared<Heard>();
    DoneHandler told = std::move(ends.told);
    const net::ResultHandler ended = ended_handler(heard, std::move(ends), context);
    QNetworkReply *reply = net::call(endpoint, context, ended, ended);
    arm_notice(reply, heard, context, std::move(told));
    return reply;
}

QNetworkReply *ChangeSender::send(const net::Endpoint &endpoint, const QNetworkRequest &request,
                                  QObject *context, Ends ends)
{
    auto heard = std::make_shared<Heard>();
    DoneHandler told = std::move(ends.told);
    const net::ResultHandler ended = ended_handler(heard, std::move(ends), context);
    QNetworkReply *reply =
        net::call(endpoint.method, request, endpoint.body, -1, endpoint.check, context, ended, ended);
    arm_notice(reply, heard, context, std::move(told));
    return reply;
}

} // namespace services
