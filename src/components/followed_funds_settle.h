#pragma once

#include "services/failure.h"
#include "services/followed_funds.h"
#include "services/ledger_changes.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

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
// in one transaction (store_followed_list: a list asked for later and stored first stays). `done`
// gets the list and whether the local list was stored; a list that
// cannot be read whole changes nothing and fails with `prefix` and the reason. A reply that comes
// after a log-out or under another sign-in is neither stored nor reported: only `dropped` runs.
void settle_followed_funds(const QString &prefix, QObject *context,
                           std::function<void(const services::FollowedFunds &list, bool stored)> done,
                           services::FailureHandler failed, std::function<void()> dropped);

// A stamp of the moment a followed-funds list is asked for: a later ask gets a greater stamp, so a
// page that shows lists asked at different moments (its own refresh, a change's settling) shows
// the one asked last, whatever order the replies come in.
int next_followed_list_stamp();

// Brings the local followed-funds list of `user_id` in line with the service's whole `list`, asked
// for at `stamp`, in one transaction, unless a list asked for later has been stored already (that
// one stays). False when the database did not store it.
bool store_followed_list(const QVariant &user_id, const services::FollowedFunds &list, int stamp);

// Tells a change of unknown outcome on `page` in a warning box, at most one such box open per page
// at a time: a text told while the page's box is open (or about to open) is told in one box after
// it, with every other text told meanwhile; a text already open or waiting is not told again. A
// null page shows the box unparented; nothing shows once the page is gone.
void tell_unknown_outcome(QWidget *page, const QString &text);

// One follow (`follow`) or unfollow of `fund_code`, sent on `parent`, and what follows when no whole
// reply has come: by its time-out, or because the connection was cut once the request may have gone
// out. The service may have made the change, or may still make it, so it is never reported as
// failed (a second try could store it twice):
//  - told(): the service's list is asked for and the local list brought in line with it, as
//    settle_followed_funds() does; `reload` shows the list (the page reloads) and one warning box
//    on `parent` (tell_unknown_outcome) says plainly that the outcome is unknown. The box comes
//    when the change is told, not when its list is back: it waits for the list no longer than
//    change_offer::answer_wait_ms(), and says the list was reloaded, that it failed (one box for
//    both) or that it is being reloaded; a list that fails after the box tells it on the view, in
//    place (set_view), never in a second box. Where the local list could not be stored, the box
//    says `local_failure` instead.
//  - late(): the request, still heard after told(), has ended, whatever its reply said (done,
//    refused, unreadable, or cut at the transfer's limit). Once told()'s list has come, the list is
//    asked for again, the local list brought in line and `reload` shows it, without any box: a change
//    the service made after the time-out shows, and nothing is sent again.
//  - again(): some time after the transfer's limit cut the request (services::recheck_after_cut_ms),
//    the list is settled and shown once more, silently: the service may have made the change since.
//  - refused(): a whole reply refused the change; whatever its words, the service's list decides
//    what is followed: it is settled and shown, silently (the refusal has its own box).
// `reload` gets each list with the stamp of its asking (next_followed_list_stamp()).
//
// The change is pending in the program's one set (FollowedSet::begin_change) from claim() until its
// outcome is known, so no page offers a change of the fund meanwhile: until a whole reply has been
// judged (and the list it asks for has come), or, after a request that ended without one (cut, or
// past its limit), until the service's list shows the change made, or the last of the rechecks
// that follow it every recheck_interval_ms() has come (about services::recheck_after_cut_ms() after
// the request ended), whatever it shows: the service may store a change after the connection has
// gone. A log-out or another sign-in ends it too.
//
// The change's request and everything that follows it (its lists, rechecks and timers) run on the
// context of the session that claimed it (UserSession::context()), not on `parent`: once `parent`
// is gone its boxes and reloads are gone too, but the change is not: its request is still heard up
// to its own limit, the fund stays pending, and its answer, or the rechecks that start only after
// its request has ended, settle the local list quietly (every page's stars follow it). The end of
// the session (a log out) ends the change with everything else of it.
class FollowChange : public std::enable_shared_from_this<FollowChange>
{
public:
    using Reload = std::function<void(const services::FollowedFunds &list, int stamp)>;

    FollowChange(QWidget *parent, const QString &fund_code, bool follow, const QString &prefix,
                 const QString &local_failure, Reload reload);
    ~FollowChange();
    FollowChange(const FollowChange &) = delete;
    FollowChange &operator=(const FollowChange &) = delete;

    const QString &fund_code() const { return fund_code_; }
    bool follow() const { return follow_; }

    // Marks the change pending for the signed-in user; false, and nothing to send, when a change of
    // the fund is pending already (made on any page) or nobody is signed in.
    bool claim();
    // The outcome is known: the fund is no longer pending (once; nothing when it was never claimed).
    void release();

    // `still_open`: the request is still heard, and late() follows. `text` tells the user why the
    // outcome is unknown (services::timed_out_change_text() or cut_change_text()).
    void told(bool still_open, const QString &text);
    void late();
    void again();
    void refused();
    // A whole answer has come for a page that is gone: the service's list is settled quietly, and
    // the change ends whatever it shows.
    void settle_and_end();

    // The context of the change's request and of everything that follows it: the session that
    // claimed it (see claim()).
    QObject *context() const { return context_; }

    // The view the change's reload shows in (the page by default): a reload that fails once the
    // change's box has been told says so there, in place.
    void set_view(QWidget *view) { view_ = view; }

    // The time between two rechecks of a change whose request ended without a whole reply.
    static int recheck_interval_ms();
    // How many rechecks follow such a request, the last one ending the change whatever it shows.
    static constexpr int rechecks = 6;

private:
    // Whether `list` shows the change made.
    bool made_in(const services::FollowedFunds &list) const;
    // The request ended without a whole reply and told()'s list has come: the list is asked again
    // now and then until it shows the change made or the last recheck has come.
    void watch(const services::FollowedFunds *list);
    void recheck();
    // What follows a quiet settling: nothing (the change has ended already), rechecks until the
    // list shows the change made (watch()), or the end of the change whatever the list shows.
    enum class Then { Keep, Watch, End };
    // Settles the list once more, silently, then `then`.
    void settle_quietly(Then then);

    // The page is gone: the change goes on quietly on its session's context (see claim()).
    void outlive_page();
    // The session that claimed the change has ended: so has the change.
    void end_with_session();

    QPointer<QWidget> parent_;  // the page: its boxes and reloads (null once it is gone)
    QPointer<QWidget> view_;    // where a reload's late failure shows (the page when null)
    QPointer<QObject> context_; // the requests' and timers' context: the session that claimed it
    QString fund_code_;
    bool follow_;
    QString prefix_;
    QString local_failure_;
    Reload reload_;
    QVariant user_id_;      // who claimed it
    bool claimed_ = false;  // pending in the program's set
    bool settling_ = false; // told()'s list has not come yet
    bool ended_ = false;    // late() has come
    bool watching_ = false; // rechecks running
    int rechecks_done_ = 0;
};

// The handlers of a follow or unfollow.
template <class Outcome> struct FollowChangeHandlers
{
    services::Handler<Outcome> done;
    services::FailureHandler failed;
    services::DoneHandler late;
    services::DoneHandler again;
};

// The `done` of a change whose page may be gone by its answer: the page's own `handle` while it
// lives, else the change is settled quietly from the service's list.
template <class Outcome, class Page>
auto heard_by_page(const QPointer<Page> &page, const std::shared_ptr<FollowChange> &change,
                   void (Page::*handle)(const Outcome &, const std::shared_ptr<FollowChange> &,
                                        const QVariant &))
{
    return [page, change, handle](const Outcome &outcome, const QVariant &user_id) {
        if (page)
            (page.data()->*handle)(outcome, change, user_id);
        else
            change->settle_and_end();
    };
}

// The handlers of `change` (claimed: see FollowChange::claim), bound to the sign-in of now: its fund
// is pending until its outcome is known; after a log-out or another sign-in a reply changes no local
// list and shows nothing. A time-out or a cut goes to change->told(), the request's late end to
// change->late(), the recheck after a cut by the limit to change->again(); `done` gets any other
// outcome and the user who sent the request (and releases the change once it knows the outcome),
// `failed` the failure, after which a refusal by a whole reply (one with a status) is settled by
// change->refused(). The handlers are for a request whose context is change->context(); `done` and
// `failed` are the page's and must not assume it is still there.
template <class Outcome, class Done, class Failed>
FollowChangeHandlers<Outcome> bound_to_sign_in(const std::shared_ptr<FollowChange> &change, Done done,
                                               Failed failed)
{
    const FollowedFundsAsker asker;
    FollowChangeHandlers<Outcome> handlers;
    handlers.done = [change, asker, done](const Outcome &outcome) {
        if (!asker.still_signed_in())
            change->release();
        else if (outcome.kind == Outcome::Kind::TimedOut)
            change->told(outcome.still_open, services::timed_out_change_text());
        else if (outcome.kind == Outcome::Kind::Cut)
            change->told(false, services::cut_change_text());
        else
            done(outcome, asker.user_id());
    };
    handlers.failed = [change, asker, failed](const services::Failure &failure) {
        change->release();
        if (!asker.still_signed_in())
            return;
        // Refused by a whole reply: the service's list says what is followed, whatever the words.
        if (failure.http_status != 0)
            change->refused();
        failed(failure);
    };
    handlers.again = [change, asker]() {
        if (asker.still_signed_in())
            change->again();
        else
            change->release();
    };
    handlers.late = [change, asker]() {
        if (!asker.still_signed_in())
            change->release();
        else
            change->late();
    };
    return handlers;
}
