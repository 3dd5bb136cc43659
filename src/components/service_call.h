#pragma once

#include "common/service_client.h"

class QWidget;

namespace net {

// The usual service call of a window or page: a failure is shown in an error box on `context`
// (MsgBox::error_box with the failure text), then nothing else happens; `on_success` receives the
// checked result. A reply whose context is gone is dropped unseen.
//
//   net::call(net::Endpoint::get(QStringLiteral("/fund/x"), net::make_query({{"fund_code", code}}),
//                                net::ReplyCheck::api(QStringLiteral("查询失败:"))),
//             this, [this](const net::ReplyResult &r) { fill(r.payload); });
QNetworkReply *call(const Endpoint &endpoint, QWidget *context, ResultHandler on_success);

// Shows a failed result as call() does (for handlers that take some failures themselves).
void show_failure(QWidget *context, const ReplyResult &result);

} // namespace net
