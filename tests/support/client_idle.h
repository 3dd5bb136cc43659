#pragma once

// Whether the service client's manager holds no reply, and what their ends queued has run. A request
// the program made is a reply of the manager until it is answered (and so recorded by the stand-in
// service) or aborted: with the manager idle, the requests the stand-in has recorded are every request
// the program made that reached it, and every answer it heard has been handled. For checks that
// nothing (more) was asked, or that a late answer changed nothing, made once it would have come:
//
//   QTRY_VERIFY(client_idle());
//   QCOMPARE(service->request_count(path), 1);
//
// It looks at the thread's first manager, which carries every request while fewer than
// ServiceClient::CONNECTIONS_PER_HOST are on the wire to the service (as in these checks).

#include "common/service_client.h"

#include "event_turns.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

inline bool client_idle()
{
    return net::ServiceClient::manager()->findChildren<QNetworkReply *>().isEmpty() && queued_work_done(2) &&
           net::ServiceClient::manager()->findChildren<QNetworkReply *>().isEmpty();
}
