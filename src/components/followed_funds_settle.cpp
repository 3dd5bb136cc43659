#include "components/followed_funds_settle.h"

#include "common/token_manager.h"
#include "options/followed_funds_store.h"

#include <QList>

#include <utility>

void settle_followed_funds(const QString &prefix, QObject *context,
                           std::function<void(const services::FollowedFunds &list, bool stored)> done,
                           services::FailureHandler failed)
{
    services::FollowedListTexts texts;
    texts.network = prefix;
    texts.status = prefix;
    texts.status_shows_detail = true;
    texts.parse = prefix;
    texts.envelope = prefix;
    // The local list takes the service's list whole, or nothing of it.
    texts.whole = true;
    services::fetch_followed_funds(
        texts, context,
        [done = std::move(done)](const services::FollowedFunds &list) {
            QList<FollowedFundsStore::Entry> entries;
            for (const services::FollowedFund &fund : list.funds)
                entries.append({fund.fund_code, fund.followed_at});
            const bool stored = FollowedFundsStore::reconcile(TokenManager::instance().user_id(), entries);
            if (done)
                done(list, stored);
        },
        std::move(failed));
}
