#pragma once

#include "components/view_load.h"
#include "services/failure.h"

#include <QString>

class QNetworkReply;

// How a list page says a failed load: its box (by ViewLoad's rule) keeps the failure's own text, as
// the page's design gives it ("查询基金排行请求失败."); in place and on the status line the failure
// also says why, in the program's words ("查询基金排行请求失败: 服务器内部错误（HTTP 500）",
// "…: 连接在完整应答前中断", "…: 请求超时"), as the ledger views and the detail tabs say it.

// The text of `failure`, a failed load of `reply`, with the reason of its failed transfer or refusing
// status; a failure of the body or the envelope says its reason already. `reply` may be null (no
// reply came, or it is gone): the status the failure kept gives the reason then, where it has one.
QString failure_with_reason(const services::Failure &failure, QNetworkReply *reply);
// That reason alone (empty where the failure's own text says it: a failure of the body or the
// envelope). `or_detail`: without a reply or a status, the failure's detail stands for it.
QString failure_reason(const services::Failure &failure, QNetworkReply *reply, bool or_detail = true);

// Tells the failure of `load`: a box of `box_text` while ViewLoad's rule lets one come (else the
// status line); in place (`load`'s notice: the heading, `text`, the click that loads again); and on
// the status line, `text`, which the page says after the box as well, so the line never reads as if
// the load had ended well. Returns whether a box was shown.
bool tell_load_failure(ViewLoad *load, const QString &box_text, const QString &text,
                       const LoadTell &tell = {});
// The same for `failure`, a failed load of `reply`.
bool tell_load_failure(ViewLoad *load, const services::Failure &failure, QNetworkReply *reply,
                       const LoadTell &tell = {});
