/*
 * Builds the request paths below one ledger and the token-carrying GETs that read them; the
 * narrower path helpers go through ledger_path, so the ledger id enters a path in one place.
 */
#include "services/ledger_paths.h"

namespace services::detail {

QString ledger_path(LedgerId ledger, const QString &tail)
{
    // `tail` is appended as given, so it must bring its own leading slash.
    return QStringLiteral("/fund_ledger/") + net::path_segment(ledger) + tail;
}

QString ledger_holdings_path(LedgerId ledger)
{
    return ledger_path(ledger, QStringLiteral("/holdings"));
}

QString holding_groups_path(LedgerId ledger, const QString &tail)
{
    return ledger_path(ledger, QStringLiteral("/holding-groups") + tail);
}

net::Endpoint ledger_read(const QString &path, const net::ReplyCheck &check, const QUrlQuery &query,
                          ContentType content_type)
{
    // The endpoint starts with a Content-Type, which only ContentType::None clears.
    net::Endpoint endpoint = net::Endpoint::get(path, query, check, net::Auth::Token);
    if (content_type == ContentType::None)
        endpoint.content_type.clear();
    return endpoint;
}

net::Endpoint ledger_page_read(const QString &path, const net::ReplyCheck &check, const QUrlQuery &query)
{
    return net::Endpoint::get(path, query, check, net::Auth::Token);
}

} // namespace services::detail
