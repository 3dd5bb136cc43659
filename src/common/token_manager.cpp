#include "token_manager.h"

#include "singleton_meta.h"

TokenManager::TokenManager() = default;

TokenManager &TokenManager::instance()
{
    return SingletonMeta::instance<TokenManager>();
}

QString TokenManager::user_id_text() const
{
    if (!user_id_.isValid() || user_id_.isNull())
        return QString();
    if (user_id_.typeId() == QMetaType::Double) {
        const double value = user_id_.toDouble();
        if (value == static_cast<double>(static_cast<long long>(value)))
            return QString::number(static_cast<long long>(value));
    }
    return user_id_.toString();
}
