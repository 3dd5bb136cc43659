#include "token_manager.h"

#include "singleton_meta.h"

#include <cmath>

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
        // A whole number inside the range reads without ".0" (the cast is undefined outside it).
        const double value = user_id_.toDouble();
        if (value >= -9.2e18 && value <= 9.2e18 && value == std::trunc(value))
            return QString::number(static_cast<long long>(value));
    }
    return user_id_.toString();
}
