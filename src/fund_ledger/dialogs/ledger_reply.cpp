/*
 * Turns the checked reply to a ledger change into one of three outcomes. change_check() builds the
 * check that the reply goes through first, and judge() then reads the result, relying on the rules
 * that apply_change_rules() has set. When the outcome is Unknown, report_unknown() can tell the
 * user in a box that waits for the event loop.
 */
#include "fund_ledger/dialogs/ledger_reply.h"

#include "components/simple_message_box.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

namespace ledger_reply {

namespace {

bool is_2xx(int status)
{
    return status >= 200 && status < 300;
}

} // namespace

net::ReplyCheck change_check(const QString &network_prefix, const QString &parse_prefix,
                             const QString &refused_prefix)
{
    net::ReplyCheck check = net::ReplyCheck::with_prefix(network_prefix);
    check.parse_prefix = parse_prefix;
    check.envelope_prefix = refused_prefix;
    apply_change_rules(check);
    return check;
}

net::ReplyCheck change_check(const QString &prefix)
{
    return change_check(prefix, prefix, prefix);
}

// Overwrites the status and envelope rules, so a check built for another kind of request can be
// passed in; its prefixes stay as they are.
void apply_change_rules(net::ReplyCheck &check)
{
    check.network_detail = true;
    check.expected_status = 0; // any status the network layer lets through; judge() wants 2xx
    check.status_after_body = false;
    check.status_before_network = false;
    check.envelope = net::Envelope::ApiResponse;
    check.payload_optional = true;
}

Outcome judge(net::ReplyResult &result, const net::ReplyCheck &check)
{
    // A network failure already has its own error text, so it leaves before the status test below
    // could replace it.
    if (result.failed_at == net::Stage::Network)
        return Outcome::Failed;
    // Tested before result.ok, because the check itself accepts any status: a 302 could arrive
    // here as ok and must still end as Failed.
    if (!is_2xx(result.http_status)) {
        // A status the network layer let through (a redirect not followed, ...): not a success.
        result.ok = false;
        result.failed_at = net::Stage::Status;
        result.detail = result.http_status == 0 ? QStringLiteral("没有应答")
                                                : QStringLiteral("服务返回 HTTP %1").arg(result.http_status);
        result.error = check.network_prefix + result.detail;
        return Outcome::Failed;
    }
    if (result.ok)
        return Outcome::Done;
    return result.failed_at == net::Stage::Body ? Outcome::Unknown : Outcome::Failed;
}

QString unknown_text()
{
    return QStringLiteral("服务已接收请求, 但应答无法读取; 已重新载入, 请核对");
}

void report_unknown(QWidget *parent)
{
    // Bound to the parent: a parent that is gone by then shows nothing.
    QObject *context = parent ? static_cast<QObject *>(parent) : QCoreApplication::instance();
    QTimer::singleShot(0, context, [parent] { MsgBox::warning_box(parent, unknown_text()); });
}

} // namespace ledger_reply
