#include "services/transfer_reason.h"

#include "common/reply_check.h"

#include <QByteArray>
#include <QNetworkReply>

namespace services {

QString transfer_reason(QNetworkReply *reply)
{
    if (!reply || reply->error() == QNetworkReply::NoError)
        return {};
    return net::network_detail(reply, QByteArray());
}

} // namespace services
