#pragma once

#include "common/reply_check.h"

#include <QString>

class QWidget;

// How the reply to a change of the ledger (a trade, a ledger, a holding, a group) is judged: the
// same way in every ledger dialog and action, so none keeps its own status test.
//
//  - Done: no network error, any 2xx status, and a body whose `code` is 200.
//  - Failed: a network error (no connection, a time-out, an HTTP error status), a status outside
//    2xx, or a readable body that does not say success (another `code`, a list, ...). The change
//    did not happen; the form stays as it is.
//  - Unknown: a 2xx status whose body cannot be read (an empty 204, an HTML page). The service took
//    the request and may have stored it: the dialog closes, the opener reloads its page so the
//    user sees what was stored, and one box says so (unknown_text()). Sending again would risk a
//    duplicate.
namespace ledger_reply {

enum class Outcome { Done, Failed, Unknown };

// The reply check of a change. `network_prefix` precedes the client's readable reason of a failed
// transfer ("请求超时", "服务返回 HTTP 500", ...), `parse_prefix` the reason of a body that is no
// JSON (shown only outside 2xx), `refused_prefix` the service's `message` ("未知错误" without one).
net::ReplyCheck change_check(const QString &network_prefix, const QString &parse_prefix,
                             const QString &refused_prefix);
// One prefix for all three.
net::ReplyCheck change_check(const QString &prefix);

// Makes `check` judge a change as above (whatever status test or envelope it had).
void apply_change_rules(net::ReplyCheck &check);

// The outcome of a reply checked with such a check. A status outside 2xx that the network layer
// did not report as an error becomes a failure here, with its text in result.error.
Outcome judge(net::ReplyResult &result, const net::ReplyCheck &check);

// "服务已接收请求, 但应答无法读取; 已重新载入, 请核对"
QString unknown_text();

// Shows unknown_text() in one warning box on `parent` as soon as the event loop runs again, that
// is after the closing dialog's opener has started its reload. A null parent shows it unparented.
void report_unknown(QWidget *parent);

} // namespace ledger_reply
