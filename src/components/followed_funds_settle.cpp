#include "components/followed_funds_settle.h"

#include "common/token_manager.h"
#include "components/failure_box.h"
#include "components/simple_message_box.h"
#include "options/followed_set.h"
#include "services/ledger_changes.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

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

    void show(QPointer<QWidget> page)
    {
        scheduled_ = false;
        if (!page || waiting_.isEmpty())
            return;
        open_ = waiting_;
        waiting_.clear();
        QPointer<UnknownOutcomeBox> self(this);
        MsgBox::warning_box(page, open_.join(QLatin1Char('\n')));
        if (!self)
            return;
        open_.clear();
        if (!waiting_.isEmpty() && page) {
            scheduled_ = true;
            QTimer::singleShot(0, this, [this, page] { show(page); });
        }
    }

    QStringList open_;
    QStringList waiting_;
    bool scheduled_ = false;
};

} // namespace

void tell_unknown_outcome(QWidget *page, const QString &text)
{
    if (!page) {
        QTimer::singleShot(0, QCoreApplication::instance(), [text] { MsgBox::warning_box(nullptr, text); });
        return;
    }
    UnknownOutcomeBox::of(page)->tell(page, text);
}

FollowChange::FollowChange(QWidget *parent, QSet<QString> &pending, const QString &fund_code,
                           const QString &prefix, const QString &local_failure, Reload reload)
    : parent_(parent), pending_(pending), fund_code_(fund_code), prefix_(prefix),
      local_failure_(local_failure), reload_(std::move(reload))
{
}

void FollowChange::told(bool still_open, const QString &text)
{
    settling_ = true;
    auto self = shared_from_this();
    // The list that settles the time-out; a late end waits for it, so the newer list shows last.
    const auto settled = [self, still_open]() {
        self->settling_ = false;
        if (!still_open)
            self->pending_.remove(self->fund_code_);
        else if (self->ended_)
            self->settle_quietly(true);
    };
    const int stamp = next_followed_list_stamp();
    settle_followed_funds(
        prefix_, parent_,
        [self, settled, stamp, text](const services::FollowedFunds &list, bool stored) {
            settled();
            if (self->reload_)
                self->reload_(list, stamp);
            if (!stored)
                MsgBox::error_box(self->parent_, self->local_failure_);
            else
                tell_unknown_outcome(self->parent_, text);
        },
        [self, settled](const services::Failure &failure) {
            settled();
            show_failure_box(self->parent_, failure);
        },
        [self] {
            self->settling_ = false;
            self->pending_.remove(self->fund_code_);
        });
}

void FollowChange::late()
{
    ended_ = true;
    if (!settling_)
        settle_quietly(true);
}

void FollowChange::again()
{
    settle_quietly(false);
}

void FollowChange::refused()
{
    settle_quietly(false);
}

void FollowChange::settle_quietly(bool end_change)
{
    auto self = shared_from_this();
    const auto end = [self, end_change] {
        if (end_change)
            self->pending_.remove(self->fund_code_);
    };
    const int stamp = next_followed_list_stamp();
    settle_followed_funds(
        prefix_, parent_,
        [self, end, stamp](const services::FollowedFunds &list, bool) {
            end();
            if (self->reload_)
                self->reload_(list, stamp);
        },
        [end](const services::Failure &) { end(); }, end);
}
