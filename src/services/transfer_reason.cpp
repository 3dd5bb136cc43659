/*
 * Turns network replies and bare HTTP statuses into readable failure texts, with the wording left
 * to the net helpers, and tells whether a transfer broke off.
 */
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

QString refusal_reason(QNetworkReply *reply)
{
    if (!reply)
        return {};
    return net::network_detail(reply, QByteArray());
}

bool transfer_broken(const QNetworkReply *reply)
{
    // A body can be cut short without a network error, so the transfer's own state is checked too;
    // a null reply counts as not broken.
    return reply &&
           (reply->error() != QNetworkReply::NoError || net::transfer_of(reply) != net::Transfer::Whole);
}

QString status_reason(int status)
{
    return net::status_detail(status, QByteArray(), false);
}

} // namespace services
