#include "options/followed_set.h"

#include "common/token_manager.h"
#include "options/option_sql.h"

#include <QCoreApplication>
#include <QSqlQuery>

FollowedSet &FollowedSet::instance()
{
    // Owned by the application, so it goes before the application does.
    static FollowedSet *set = [] {
        auto *made = new FollowedSet();
        if (QCoreApplication *application = QCoreApplication::instance())
            made->setParent(application);
        return made;
    }();
    return *set;
}

QSet<QString> FollowedSet::codes(const QVariant &user_id)
{
    QSet<QString> codes;
    if (user_id.isNull() || !user_id.isValid())
        return codes;
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return codes;
    OptionSql::select(QStringLiteral("SELECT fund_code FROM followed_fund WHERE user_id = ?"),
                      {OptionSql::to_text(user_id)}, [&codes](const QSqlQuery &query) {
                          const QString code = query.value(0).toString();
                          if (!code.isEmpty())
                              codes.insert(code);
                      });
    return codes;
}

QSet<QString> FollowedSet::signed_in_codes()
{
    return codes(TokenManager::instance().user_id());
}

void FollowedSet::written(int rows)
{
    if (rows > 0)
        emit instance().changed();
}
