#include "services/service_request.h"

#include <QNetworkReply>
#include <QPointer>

#include <memory>

namespace services::detail {

QNetworkReply *send_heard_change(net::Endpoint endpoint, int told_after_ms, QObject *context,
                                 std::function<void(const net::ReplyResult &result, bool cut)> end,
                                 DoneHandler told, DoneHandler late)
{
    // The transfer keeps the client's own limit; told_after_ms only tells the caller.
    endpoint.timeout_ms = -1;
    struct Heard
    {
        QPointer<QNetworkReply> reply; // to tell a cut by the limit from another transfer failure
        bool told = false;             // the caller was told of the time-out
    };
    auto heard = std::make_shared<Heard>();
    auto ended = [heard, end = std::move(end), late = std::move(late)](const net::ReplyResult &result) {
        if (heard->told) {
            if (late)
                late();
        } else if (end) {
            end(result, net::timed_out(heard->reply));
        }
    };
    QNetworkReply *reply = net::call(endpoint, context, ended, ended);
    heard->reply = reply;
    // Told only while the limit is still ahead; at the limit the cut itself tells.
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
