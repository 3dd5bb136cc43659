#pragma once

#include "common/service_client.h"

#include <QString>

// The reply check of the ledger's read requests: no HTTP status test (a status of 400 and above
// fails at the network step), the ApiResponse envelope, `data` optional (absent or null: empty).
namespace ledger_request {

inline net::ReplyCheck check(const QString &network_prefix, const QString &parse_prefix,
                             const QString &envelope_prefix)
{
    net::ReplyCheck check;
    check.network_prefix = network_prefix;
    check.status_text = network_prefix;
    check.expected_status = 0;
    check.parse_prefix = parse_prefix;
    check.envelope_prefix = envelope_prefix;
    check.payload_prefix = parse_prefix;
    check.payload_optional = true;
    return check;
}

// A GET of a ledger path with the signed-in user's token.
inline net::Endpoint get(const QString &path, const net::ReplyCheck &reply_check)
{
    net::Endpoint endpoint = net::Endpoint::get(path, {}, reply_check, net::Auth::Token);
    endpoint.content_type.clear();
    return endpoint;
}

} // namespace ledger_request
