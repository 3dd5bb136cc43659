#pragma once

#include <QString>

class QNetworkReply;

namespace services {

// The readable reason why the transfer of `reply` (a reply of a service call) failed, in the
// program's words ("请求超时", "连接在完整应答前中断", "服务器内部错误（HTTP 500）", ...); empty
// when it did not fail. For the signs of a page's loads, which have the reply but not its check.
QString transfer_reason(QNetworkReply *reply);

// The readable reason a reply gives that its call refused at the transfer or the status step: as
// transfer_reason, also where the network layer saw no error (a body cut short of its announced
// length, "连接在完整应答前中断"; a status the call does not take, "服务返回了意外的状态（HTTP 204）");
// empty for a null reply.
QString refusal_reason(QNetworkReply *reply);
// Whether the transfer of `reply` ended otherwise than whole (an error of the network layer, a cut,
// a time-out).
bool transfer_broken(const QNetworkReply *reply);
// The readable reason of an HTTP status alone ("服务器内部错误（HTTP 500）").
QString status_reason(int status);

} // namespace services
