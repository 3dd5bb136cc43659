#pragma once

#include "services/failure.h"
#include "services/followed_funds.h"

#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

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

// After a follow or an unfollow whose reply left open whether the service changed anything: asks
// the service for the signed-in user's followed funds and brings the local list in line with them
// in one transaction. `done` gets the list and whether the local list was stored; a list that
// cannot be read whole changes nothing and fails with `prefix` and the reason. A reply that comes
// after a log-out or under another sign-in is neither stored nor reported: only `dropped` runs.
void settle_followed_funds(const QString &prefix, QObject *context,
                           std::function<void(const services::FollowedFunds &list, bool stored)> done,
                           services::FailureHandler failed, std::function<void()> dropped);

// One follow or unfollow of `fund_code`, sent on `parent`, and what follows when no reply has come by
// its time-out. The service may have made the change, or may still make it, so it is never reported
// as failed (a second try could store it twice):
//  - told(): the service's list is asked for and the local list brought in line with it, as
//    settle_followed_funds() does; then `reload` shows the list (the page reloads) and one warning box
//    on `parent` says plainly that the outcome is unknown and the list was reloaded. Where the local
//    list could not be stored, the box says `local_failure` instead; a list that cannot be had shows
//    its failure.
//  - late(): the request, still heard after told(), has ended, whatever its reply said (done,
//    refused, unreadable, or cut at the transfer's limit). Once told()'s list has come, the list is
//    asked for again, the local list brought in line and `reload` shows it, without any box: a change
//    the service made after the time-out shows, and nothing is sent again.
// `fund_code` is in `pending` (which belongs to `parent`) from the sending until the request has
// ended and its last list has come (or a log-out or another sign-in has dropped it), so no second
// change of the fund goes out meanwhile. Nothing runs once `parent` is gone.
class FollowChange : public std::enable_shared_from_this<FollowChange>
{
public:
    FollowChange(QWidget *parent, QSet<QString> &pending, const QString &fund_code, const QString &prefix,
                 const QString &local_failure,
                 std::function<void(const services::FollowedFunds &list)> reload);

    const QString &fund_code() const { return fund_code_; }
    QSet<QString> &pending() const { return pending_; }

    // `still_open`: the request is still heard, and late() follows.
    void told(bool still_open);
    void late();

private:
    // Settles the list once more, silently, and ends the change.
    void settle_again();

    QWidget *parent_;
    QSet<QString> &pending_;
    QString fund_code_;
    QString prefix_;
    QString local_failure_;
    std::function<void(const services::FollowedFunds &list)> reload_;
    bool settling_ = false; // told()'s list has not come yet
    bool ended_ = false;    // late() has come
};

// The handlers of a follow or unfollow.
template <class Outcome> struct FollowChangeHandlers
{
    services::Handler<Outcome> done;
    services::FailureHandler failed;
    services::DoneHandler late;
};

// The handlers of `change`, bound to the sign-in of now: its fund is pending until the request has
// ended; after a log-out or another sign-in a reply changes no local list and shows nothing. A
// time-out goes to change->told(), the request's late end to change->late(); `done` gets any other
// outcome and the user who sent the request, `failed` the failure. The handlers are for a request
// whose context is the change's parent.
template <class Outcome, class Done, class Failed>
FollowChangeHandlers<Outcome> bound_to_sign_in(const std::shared_ptr<FollowChange> &change, Done done,
                                               Failed failed)
{
    const FollowedFundsAsker asker;
    change->pending().insert(change->fund_code());
    FollowChangeHandlers<Outcome> handlers;
    handlers.done = [change, asker, done](const Outcome &outcome) {
        if (!asker.still_signed_in())
            change->pending().remove(change->fund_code());
        else if (outcome.kind == Outcome::Kind::TimedOut)
            change->told(outcome.still_open);
        else
            done(outcome, asker.user_id());
    };
    handlers.failed = [change, asker, failed](const services::Failure &failure) {
        change->pending().remove(change->fund_code());
        if (asker.still_signed_in())
            failed(failure);
    };
    handlers.late = [change, asker]() {
        if (!asker.still_signed_in())
            change->pending().remove(change->fund_code());
        else
            change->late();
    };
    return handlers;
}
