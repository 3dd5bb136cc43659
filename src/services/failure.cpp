/*
 * Translates the outcome of a network call into the services' own Failure, so that callers need
 * not handle net types, and holds one recheck delay shared by the whole process.
 */
#include "services/failure.h"

#include "services/service_request.h"

#include <QNetworkReply>

namespace services {

namespace {

constexpr int default_recheck_after_cut_ms = 30000;
int g_recheck_after_cut_ms = default_recheck_after_cut_ms;

} // namespace

int recheck_after_cut_ms()
{
    return g_recheck_after_cut_ms;
}

void set_recheck_after_cut_ms(int delay_ms)
{
    // Any negative delay restores the default, while zero is kept: -1 gives 30000, 0 gives 0.
    g_recheck_after_cut_ms = delay_ms < 0 ? default_recheck_after_cut_ms : delay_ms;
}

Failure Failure::records(const QString &prefix, const QString &detail)
{
    Failure failure;
    // No net stage maps to Records; failure_of() never yields it.
    failure.stage = Stage::Records;
    failure.text = prefix + detail;
    failure.detail = detail;
    return failure;
}

int abort_calls(QObject *context)
{
    return net::abort_calls(context);
}

namespace detail {

Failure failure_of(const net::ReplyResult &result)
{
    Failure failure;
    // There is no default branch: a stage added to net::Stage needs its own case, or the failure
    // keeps its initial stage.
    switch (result.failed_at) {
    case net::Stage::None:
        failure.stage = Stage::None;
        break;
    case net::Stage::Network:
        failure.stage = Stage::Network;
        break;
    case net::Stage::Status:
        failure.stage = Stage::Status;
        break;
    case net::Stage::Body:
        failure.stage = Stage::Body;
        break;
    case net::Stage::Envelope:
        failure.stage = Stage::Envelope;
        break;
    case net::Stage::Payload:
        failure.stage = Stage::Payload;
        break;
    }
    failure.text = result.error;
    failure.detail = result.detail;
    failure.http_status = result.http_status;
    return failure;
}

} // namespace detail
} // namespace services
