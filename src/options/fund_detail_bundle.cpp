/*
 * Keeps the records in a vector searched from the front, so a lookup is linear in the number of
 * keys and keys() reports insertion order.
 */
#include "options/fund_detail_bundle.h"

bool FundDetailBundle::isEmpty() const
{
    return entries_.empty();
}

int FundDetailBundle::size() const
{
    return int(entries_.size());
}

bool FundDetailBundle::contains(const QString &key) const
{
    for (const auto &entry : entries_)
        if (entry.first == key)
            return true;
    return false;
}

QStringList FundDetailBundle::keys() const
{
    QStringList result;
    for (const auto &entry : entries_)
        result << entry.first;
    return result;
}

void FundDetailBundle::insert(const QString &key, Record record)
{
    for (auto &entry : entries_) {
        if (entry.first == key) {
            // Assigning in place keeps the key's position and means no key is ever stored twice.
            entry.second = std::move(record);
            return;
        }
    }
    entries_.emplace_back(key, std::move(record));
}
