#pragma once

#include "services/failure.h"
#include "services/followed_funds.h"

#include <QString>

#include <functional>

class QObject;

// After a follow or an unfollow whose reply left open whether the service changed anything: asks
// the service for the signed-in user's followed funds and brings the local list in line with them
// in one transaction. `done` gets the list and whether the local list was stored; a list that
// cannot be read whole changes nothing and fails with `prefix` and the reason.
void settle_followed_funds(const QString &prefix, QObject *context,
                           std::function<void(const services::FollowedFunds &list, bool stored)> done,
                           services::FailureHandler failed);
