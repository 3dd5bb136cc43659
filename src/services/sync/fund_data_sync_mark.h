#pragma once

#include <QDateTime>

// The mark of a fund data synchronisation that has begun writing and has not completed, kept in the
// local database beside the lists it fills: a table of one row at most, `fund_data_sync_mark`, made
// the first time a run writes its mark. A run sets the mark before its first worker writes and
// clears it when its last worker has ended with every list stored; a run cut off in between (the
// program killed, or quit while the workers write) or one whose worker failed (a refused write, a
// full disk) leaves it set, so the next start knows that the lists may be partly written. All of it
// runs on the calling thread's connection, serialised with every other database operation.
class FundDataSyncMark
{
public:
    FundDataSyncMark() = delete;

    enum class State {
        Unknown, // no run has kept a mark in this database (it predates the mark, or cannot be read)
        Clear,   // the last run that began writing completed
        Set,     // a run began writing and did not complete
    };

    // Sets the mark of a run started at `started`; true when it is stored.
    static bool set(const QDateTime &started);
    // Clears the mark; true when no mark is left.
    static bool clear();
    static State state();
};
