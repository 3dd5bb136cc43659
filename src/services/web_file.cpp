/*
 * Sends a GET request for a given address through net::ServiceClient and returns its reply.
 */
#include "services/web_file.h"

#include "common/service_client.h"

#include <QNetworkRequest>
#include <QUrl>

namespace services {

QNetworkReply *download(const QUrl &address)
{
    return net::ServiceClient::send("GET", QNetworkRequest(address));
}

} // namespace services
