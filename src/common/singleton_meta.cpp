/*
 * Function-local statics make the lock and the registry exist from the first use on.
 */
#include "singleton_meta.h"

std::mutex &SingletonMeta::lock()
{
    static std::mutex mutex;
    return mutex;
}

std::unordered_map<std::type_index, std::shared_ptr<void>> &SingletonMeta::instances()
{
    static std::unordered_map<std::type_index, std::shared_ptr<void>> registry;
    return registry;
}
