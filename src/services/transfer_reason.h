#pragma once

#include <QString>

class QNetworkReply;

namespace services {

// The readable reason why the transfer of `reply` (a reply of a service call) failed, in the
// program's words ("请求超时", "连接在完整应答前中断", "服务器内部错误（HTTP 500）", ...); empty
// when it did not fail. For the signs of a page's loads, which have the reply but not its check.
QString transfer_reason(QNetworkReply *reply);

} // namespace services
