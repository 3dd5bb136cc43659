#include "components/followed_funds_settle.h"

#include "common/token_manager.h"
#include "components/failure_box.h"
#include "components/simple_message_box.h"
#include "options/followed_funds_store.h"
#include "services/ledger_changes.h"

#include <QList>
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
    services::fetch_followed_funds(
        texts, context,
        [asker, done = std::move(done), dropped](const services::FollowedFunds &list) {
            if (!asker.still_signed_in()) {
                if (dropped)
                    dropped();
                return;
            }
            QList<FollowedFundsStore::Entry> entries;
            for (const services::FollowedFund &fund : list.funds)
                entries.append({fund.fund_code, fund.followed_at});
            const bool stored = FollowedFundsStore::reconcile(asker.user_id(), entries);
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

FollowChange::FollowChange(QWidget *parent, QSet<QString> &pending, const QString &fund_code,
                           const QString &prefix, const QString &local_failure,
                           std::function<void(const services::FollowedFunds &list)> reload)
    : parent_(parent), pending_(pending), fund_code_(fund_code), prefix_(prefix),
      local_failure_(local_failure), reload_(std::move(reload))
{
}

void FollowChange::told(bool still_open)
{
    settling_ = true;
    auto self = shared_from_this();
    // The list that settles the time-out; a late end waits for it, so the newer list shows last.
    const auto settled = [self, still_open]() {
        self->settling_ = false;
        if (!still_open)
            self->pending_.remove(self->fund_code_);
        else if (self->ended_)
            self->settle_again();
    };
    settle_followed_funds(
        prefix_, parent_,
        [self, settled](const services::FollowedFunds &list, bool stored) {
            settled();
            if (self->reload_)
                self->reload_(list);
            if (!stored)
                MsgBox::error_box(self->parent_, self->local_failure_);
            else
                MsgBox::warning_box(self->parent_, services::timed_out_change_text());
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
        settle_again();
}

void FollowChange::settle_again()
{
    auto self = shared_from_this();
    const auto end = [self] { self->pending_.remove(self->fund_code_); };
    settle_followed_funds(
        prefix_, parent_,
        [self, end](const services::FollowedFunds &list, bool) {
            end();
            if (self->reload_)
                self->reload_(list);
        },
        [end](const services::Failure &) { end(); }, end);
}
