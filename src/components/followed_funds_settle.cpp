#include "components/followed_funds_settle.h"

#include "common/token_manager.h"
#include "components/change_offer.h"
#include "components/msg_box.h"
#include "components/user_session.h"
#include "components/view_notice.h"
#include "options/followed_set.h"
#include "services/change_sender.h"
#include "services/ledger_changes.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <utility>

FollowedFundsAsker::FollowedFundsAsker()
    : token_(TokenManager::instance().token()), user_id_(TokenManager::instance().user_id())
{
}

bool FollowedFundsAsker::still_signed_in() const
{
    const TokenManager &now = TokenManager::instance();
    return !token_.isEmpty() && now.token() == token_ && now.user_id() == user_id_;
}

void settle_followed_funds(const QString &prefix, QObject *context,
                           std::function<void(const services::FollowedFunds &list, bool stored)> done,
                           services::FailureHandler failed, std::function<void()> dropped)
{
    services::FollowedListTexts texts;
    texts.network = prefix;
    texts.status = prefix;
    texts.status_shows_detail = true;
    texts.parse = prefix;
    texts.envelope = prefix;
    // The local list takes the service's list whole, or nothing of it.
    texts.whole = true;
    const FollowedFundsAsker asker;
    const int stamp = next_followed_list_stamp();
    services::fetch_followed_funds(
        texts, context,
        [asker, stamp, done = std::move(done), dropped](const services::FollowedFunds &list) {
            if (!asker.still_signed_in()) {
                if (dropped)
                    dropped();
                return;
            }
            const bool stored = store_followed_list(asker.user_id(), list, stamp);
            if (done)
                done(list, stored);
        },
        [asker, failed = std::move(failed), dropped](const services::Failure &failure) {
            if (!asker.still_signed_in()) {
                if (dropped)
                    dropped();
            } else if (failed) {
                failed(failure);
            }
        });
}

namespace {

int g_list_stamp = 0;
int g_stored_stamp = 0; // the stamp of the list last stored

} // namespace

int next_followed_list_stamp()
{
    return ++g_list_stamp;
}

bool store_followed_list(const QVariant &user_id, const services::FollowedFunds &list, int stamp)
{
    if (stamp < g_stored_stamp)
        return true; // a list asked for later holds already
    QList<FollowedSet::Entry> entries;
    for (const services::FollowedFund &fund : list.funds)
        entries.append({fund.fund_code, fund.followed_at});
    const bool stored = FollowedSet::reconcile(user_id, entries);
    if (stored)
        g_stored_stamp = stamp;
    return stored;
}

namespace {

// The unknown-outcome box of one page: the texts waiting for it and the one open.
class UnknownOutcomeBox : public QObject
{
public:
    static constexpr const char object_name[] = "tamrel_unknown_outcome_box";

    static UnknownOutcomeBox *of(QObject *page)
    {
        for (QObject *child : page->children()) {
            if (child->objectName() == QLatin1String(object_name))
                return static_cast<UnknownOutcomeBox *>(child);
        }
        auto *made = new UnknownOutcomeBox(page);
        made->setObjectName(QLatin1String(object_name));
        return made;
    }

    void tell(QWidget *page, const QString &text)
    {
        // The texts are the session's: a log out drops those waiting, and the box of the user who
        // left no longer holds the next one back.
        if (!UserSession::current(session_)) {
            waiting_.clear();
            open_.clear();
            session_ = UserSession::context();
        }
        if (open_.contains(text) || waiting_.contains(text))
            return;
        waiting_.append(text);
        if (!open_.isEmpty() || scheduled_)
            return; // told in the box after the one open
        scheduled_ = true;
        QPointer<QWidget> guarded(page);
        QTimer::singleShot(0, this, [this, guarded] { show(guarded); });
    }

private:
    explicit UnknownOutcomeBox(QObject *page) : QObject(page) {}

    // Opens the page's box with every text waiting and returns; the box's answer lets the texts
    // told meanwhile come in the next one.
    void show(QPointer<QWidget> page)
    {
        scheduled_ = false;
        if (!page || waiting_.isEmpty() || !UserSession::current(session_))
            return;
        open_ = waiting_;
        waiting_.clear();
        MsgBox::ask(page, QMessageBox::Warning, QStringLiteral("警告:"), open_.join(QLatin1Char('\n')),
                    QMessageBox::Ok, QMessageBox::Ok, {},
                    [self = QPointer<UnknownOutcomeBox>(this), page,
                     session = session_](QMessageBox::StandardButton) {
                        if (!self || self->session_ != session)
                            return;
                        self->open_.clear();
                        if (page)
                            self->show(page);
                    });
    }

    QStringList open_;
    QStringList waiting_;
    QPointer<QObject> session_; // the session the waiting texts belong to
    bool scheduled_ = false;
};

} // namespace

void tell_unknown_outcome(QWidget *page, const QString &text)
{
    if (!page) {
        QTimer::singleShot(0, UserSession::context(), [text] { MsgBox::warning_box(nullptr, text); });
        return;
    }
    UnknownOutcomeBox::of(page)->tell(page, text);
}

FollowChange::FollowChange(QWidget *parent, const QString &fund_code, bool follow, const QString &prefix,
                           const QString &local_failure, Reload reload)
    : parent_(parent), context_(UserSession::context()), fund_code_(fund_code), follow_(follow),
      prefix_(prefix), local_failure_(local_failure), reload_(std::move(reload))
{
}

FollowChange::~FollowChange()
{
    release();
}

bool FollowChange::claim()
{
    if (claimed_)
        return true;
    const QVariant user_id = TokenManager::instance().user_id();
    if (user_id.isNull() || !user_id.isValid() || !FollowedSet::begin_change(user_id, fund_code_, follow_))
        return false;
    user_id_ = user_id;
    claimed_ = true;
    // The change is the session's: its request, lists and rechecks run on the session's context,
    // which a log out ends, and the change with it.
    context_ = UserSession::context();
    QObject::connect(context_, &QObject::destroyed, [weak = weak_from_this()] {
        if (const std::shared_ptr<FollowChange> self = weak.lock())
            self->end_with_session();
    });
    // A page closed while the change is on its way takes its boxes and reloads with it, but not the
    // change: the service may have made it or may still make it. Its request is still heard to its
    // own limit and the fund stays pending; its answer, or the rechecks after the request's end,
    // settle the local list quietly, and every page's stars follow that list.
    if (parent_) {
        QObject::connect(parent_, &QObject::destroyed, [weak = weak_from_this()] {
            if (const std::shared_ptr<FollowChange> self = weak.lock())
                self->outlive_page();
        });
    }
    return true;
}

void FollowChange::outlive_page()
{
    parent_ = nullptr;
    reload_ = {};
}

void FollowChange::end_with_session()
{
    watching_ = false;
    settling_ = false;
    release();
}

void FollowChange::settle_and_end()
{
    if (!claimed_)
        return;
    settle_quietly(Then::End);
}

void FollowChange::release()
{
    if (!claimed_)
        return;
    claimed_ = false;
    FollowedSet::end_change(user_id_, fund_code_);
}

int FollowChange::recheck_interval_ms()
{
    return std::max(1, services::recheck_after_cut_ms() / rechecks);
}

bool FollowChange::made_in(const services::FollowedFunds &list) const
{
    return list.contains(fund_code_) == follow_;
}

void FollowChange::told(bool still_open, const QString &text)
{
    if (!context_) {
        end_with_session();
        return;
    }
    settling_ = true;
    auto self = shared_from_this();
    // The list that settles the time-out; a late end waits for it, so the newer list shows last.
    // A request that has ended without a whole reply stays pending until a list shows the change
    // made, or the rechecks are over.
    const auto settled = [self, still_open](const services::FollowedFunds *list) {
        self->settling_ = false;
        if (!still_open)
            self->watch(list);
        else if (self->ended_)
            self->settle_quietly(Then::Watch);
    };
    const int stamp = next_followed_list_stamp();
    // One box, the page's (a page that has gone shows none), when the change is told: it waits
    // for the list no longer than the answer wait, then says that the list is being reloaded; a
    // list that fails after it says so on the view, in place.
    auto box_told = std::make_shared<bool>(false);
    const auto tell = [self, box_told](const QString &what, bool error) {
        if (*box_told || !self->parent_)
            return;
        *box_told = true;
        if (error)
            MsgBox::error_box(self->parent_, what);
        else
            tell_unknown_outcome(self->parent_, what);
    };
    QTimer::singleShot(change_offer::answer_wait_ms(), context_,
                       [tell, text] { tell(change_offer::with_reload_under_way(text), false); });
    settle_followed_funds(
        prefix_, context_,
        [self, settled, stamp, text, tell](const services::FollowedFunds &list, bool stored) {
            settled(&list);
            if (self->reload_)
                self->reload_(list, stamp);
            if (!stored)
                tell(self->local_failure_, true);
            else
                tell(text, false);
        },
        [self, settled, text, tell, box_told](const services::Failure &failure) {
            settled(nullptr);
            if (!self->parent_)
                return;
            if (*box_told) {
                QWidget *view = self->view_ ? self->view_.data() : self->parent_.data();
                ViewNotice::of(view)->show_failed(ViewNotice::reload_failed_text(), failure.text);
            } else {
                tell(change_offer::with_failed_reload(text, failure.text), false);
            }
        },
        [self] {
            self->settling_ = false;
            self->release();
        });
}

void FollowChange::late()
{
    ended_ = true;
    if (!settling_)
        settle_quietly(Then::Watch);
}

void FollowChange::again()
{
    // The last look after a cut by the limit: whatever the list shows, the change has ended.
    watching_ = false;
    settle_quietly(Then::End);
}

void FollowChange::refused()
{
    settle_quietly(Then::Keep);
}

void FollowChange::watch(const services::FollowedFunds *list)
{
    if ((list && made_in(*list)) || !claimed_) {
        release();
        return;
    }
    if (watching_)
        return;
    if (!context_) {
        end_with_session();
        return;
    }
    watching_ = true;
    rechecks_done_ = 0;
    auto self = shared_from_this();
    QTimer::singleShot(recheck_interval_ms(), context_, [self] { self->recheck(); });
}

void FollowChange::recheck()
{
    if (!watching_ || !claimed_)
        return;
    if (!context_) {
        end_with_session();
        return;
    }
    ++rechecks_done_;
    auto self = shared_from_this();
    const int stamp = next_followed_list_stamp();
    // Each list brings the local list in line, so the stars of every page follow it; the page
    // itself reloads once, when the change ends.
    const auto next = [self, stamp](const services::FollowedFunds *list) {
        if (!self->watching_)
            return;
        if ((list && self->made_in(*list)) || self->rechecks_done_ >= rechecks) {
            self->watching_ = false;
            self->release();
            if (list && self->reload_)
                self->reload_(*list, stamp);
            return;
        }
        if (!self->context_) {
            self->end_with_session();
            return;
        }
        QTimer::singleShot(recheck_interval_ms(), self->context_, [self] { self->recheck(); });
    };
    settle_followed_funds(
        prefix_, context_, [next](const services::FollowedFunds &list, bool) { next(&list); },
        [next](const services::Failure &) { next(nullptr); },
        [self] {
            self->watching_ = false;
            self->release();
        });
}

void FollowChange::settle_quietly(Then then)
{
    if (!context_) {
        end_with_session();
        return;
    }
    auto self = shared_from_this();
    const int stamp = next_followed_list_stamp();
    const auto after = [self, then](const services::FollowedFunds *list) {
        if (then == Then::Watch)
            self->watch(list);
        else if (then == Then::End)
            self->release();
    };
    settle_followed_funds(
        prefix_, context_,
        [self, after, stamp](const services::FollowedFunds &list, bool) {
            after(&list);
            if (self->reload_)
                self->reload_(list, stamp);
        },
        [after](const services::Failure &) { after(nullptr); }, [self] { self->release(); });
}
