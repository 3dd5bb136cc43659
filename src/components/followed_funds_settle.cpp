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

void settle_timed_out_change(const QString &prefix, const QString &local_failure, QWidget *parent,
                             QSet<QString> &pending, const QString &fund_code,
                             std::function<void(const services::FollowedFunds &list)> reload)
{
    settle_followed_funds(
        prefix, parent,
        [parent, &pending, fund_code, local_failure,
         reload = std::move(reload)](const services::FollowedFunds &list, bool stored) {
            pending.remove(fund_code);
            if (reload)
                reload(list);
            if (!stored)
                MsgBox::error_box(parent, local_failure);
            else
                MsgBox::warning_box(parent, services::timed_out_change_text());
        },
        [parent, &pending, fund_code](const services::Failure &failure) {
            pending.remove(fund_code);
            show_failure_box(parent, failure);
        },
        [&pending, fund_code] { pending.remove(fund_code); });
}
