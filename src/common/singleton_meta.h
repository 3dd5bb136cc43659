#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <utility>

// Gives a class exactly one instance for the whole run. The first instance<T>(args...) constructs
// it under a shared lock; every later call returns that object and ignores its arguments.
// The lock is not re-entrant: a constructor run through this must not construct another
// single-instance class.
class SingletonMeta
{
public:
    SingletonMeta() = delete;

    template <class T, class... Args> static T &instance(Args &&...args)
    {
        std::lock_guard<std::mutex> guard(lock());
        auto &registry = instances();
        auto it = registry.find(std::type_index(typeid(T)));
        if (it == registry.end()) {
            std::shared_ptr<void> object(new T(std::forward<Args>(args)...),
                                         [](void *p) { delete static_cast<T *>(p); });
            it = registry.emplace(std::type_index(typeid(T)), std::move(object)).first;
        }
        return *static_cast<T *>(it->second.get());
    }

    // Whether the one instance of T exists yet.
    template <class T> static bool has_instance()
    {
        std::lock_guard<std::mutex> guard(lock());
        return instances().count(std::type_index(typeid(T))) != 0;
    }

private:
    static std::mutex &lock();
    static std::unordered_map<std::type_index, std::shared_ptr<void>> &instances();
};
