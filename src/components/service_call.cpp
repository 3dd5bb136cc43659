/*
 * Ties service calls to the message boxes: call() supplies a failure handler that goes through
 * show_failure(), so both routes show the same box.
 */
#include "service_call.h"

#include "simple_message_box.h"

#include <QPointer>
#include <QWidget>

namespace net {

QNetworkReply *call(const Endpoint &endpoint, QWidget *context, ResultHandler on_success)
{
    return call(endpoint, static_cast<QObject *>(context), std::move(on_success),
                [context](const ReplyResult &result) { show_failure(context, result); });
}

void show_failure(QWidget *context, const ReplyResult &result)
{
    MsgBox::error_box(context, result.error);
}

} // namespace net
