#pragma once

#include "services/failure.h"
#include "services/followed_funds.h"

#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>

class QObject;
class QWidget;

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

// The handlers of a follow or unfollow of `fund_code`, bound to the sign-in of now: `fund_code` is
// pending in `pending` until the reply comes; after a log-out or another sign-in the reply changes
// no local list and shows nothing. `done` gets the outcome and the user who sent the request,
// `failed` the failure. `pending` belongs to the request's context object, which outlives the reply.
template <class Outcome, class Done, class Failed>
std::pair<services::Handler<Outcome>, services::FailureHandler>
bound_to_sign_in(QSet<QString> &pending, const QString &fund_code, Done done, Failed failed)
{
    const FollowedFundsAsker asker;
    pending.insert(fund_code);
    services::Handler<Outcome> on_done = [&pending, fund_code, asker, done](const Outcome &outcome) {
        if (!asker.still_signed_in()) {
            pending.remove(fund_code);
            return;
        }
        done(outcome, asker.user_id());
    };
    services::FailureHandler on_failed = [&pending, fund_code, asker,
                                          failed](const services::Failure &failure) {
        pending.remove(fund_code);
        if (asker.still_signed_in())
            failed(failure);
    };
    return {std::move(on_done), std::move(on_failed)};
}

// After a follow or an unfollow whose reply left open whether the service changed anything: asks
// the service for the signed-in user's followed funds and brings the local list in line with them
// in one transaction. `done` gets the list and whether the local list was stored; a list that
// cannot be read whole changes nothing and fails with `prefix` and the reason. A reply that comes
// after a log-out or under another sign-in is neither stored nor reported: only `dropped` runs.
void settle_followed_funds(const QString &prefix, QObject *context,
                           std::function<void(const services::FollowedFunds &list, bool stored)> done,
                           services::FailureHandler failed, std::function<void()> dropped);

// After a follow or an unfollow of `fund_code` that got no reply before its time-out: the service may
// have made the change, or may still make it, so it is never reported as failed (a second try could
// store it twice). The service's list is asked for and the local list brought in line with it, as
// settle_followed_funds() does; then `reload` shows the list (the page reloads) and a warning box on
// `parent` says plainly that the outcome is unknown and the list was reloaded. Where the local list
// could not be stored, the box says that (`local_failure`) instead. `fund_code` stays in `pending`
// until the list has come, so no second change of it goes out meanwhile.
void settle_timed_out_change(const QString &prefix, const QString &local_failure, QWidget *parent,
                             QSet<QString> &pending, const QString &fund_code,
                             std::function<void(const services::FollowedFunds &list)> reload);
