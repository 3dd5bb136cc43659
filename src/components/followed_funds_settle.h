#pragma once

#include "services/failure.h"
#include "services/followed_funds.h"

#include <QString>
#include <QVariant>

#include <functional>

class QObject;

// The sign-in that sends a request for the user's followed funds: its reply belongs to that
// sign-in and is dropped when the user has logged out or another sign-in has come meanwhile.
class FollowedFundsAsker
{
public:
    FollowedFundsAsker(); // the sign-in of now
    // The same user still signed in with the same token.
    bool still_signed_in() const;
    const QVariant &user_id() const { return user_id_; }

private:
    QString token_;
    QVariant user_id_;
};

// After a follow or an unfollow whose reply left open whether the service changed anything: asks
// the service for the signed-in user's followed funds and brings the local list in line with them
// in one transaction. `done` gets the list and whether the local list was stored; a list that
// cannot be read whole changes nothing and fails with `prefix` and the reason. A reply that comes
// after a log-out or under another sign-in is neither stored nor reported: only `dropped` runs.
void settle_followed_funds(const QString &prefix, QObject *context,
                           std::function<void(const services::FollowedFunds &list, bool stored)> done,
                           services::FailureHandler failed, std::function<void()> dropped);
