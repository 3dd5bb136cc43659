#pragma once

// The last step of a replaced-load test: with the service answering again, `choose` makes the next
// choice, whose request must reach the service while the hung requests it replaced could still hold
// their connections: well before their time-out would cut them, so only their abort lets it through
// (none of them holds a connection). The limit is a wait, not a measure of speed. `requests` counts
// what the service has received. The caller returns when QTest::currentTestFailed() says this failed.

#include "common/service_client.h"

#include <QTest>

#include <functional>

inline void check_goes_out_at_once(const std::function<int()> &requests, const std::function<void()> &choose)
{
    const int hung = requests();
    choose();
    QTRY_VERIFY_WITH_TIMEOUT(requests() > hung, net::ServiceClient::default_timeout() * 2 / 3);
}
