/*
 * Sends one signal through a single object made on first use.
 */
#include "components/local_data_rebuilt.h"

LocalDataRebuilt &LocalDataRebuilt::instance()
{
    static LocalDataRebuilt notifier;
    return notifier;
}

void LocalDataRebuilt::tell()
{
    emit instance().rebuilt();
}
