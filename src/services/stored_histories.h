#pragma once

#include "services/fund_history.h"

#include <QObject>
#include <QString>

namespace services {

// Tells of every fund history a download has written to the local database, whichever page or
// window asked for it. A page that reads a history another page stores (the detail window's
// cumulative tab counts its period back from the unit history its first tab downloads) shows it
// when it comes, not only at its next visit.
class StoredHistories : public QObject
{
    Q_OBJECT

public:
    // The program's one instance, on the user-interface thread.
    static StoredHistories &instance();

    // Days of `kind` of `fund_code` have been written (after the requester's own handler has run).
    static void tell(HistoryKind kind, const QString &fund_code);

signals:
    // Sent on the thread that tells; a receiver on another thread hears it queued.
    void stored(services::HistoryKind kind, const QString &fund_code);

private:
    StoredHistories() = default;
};

} // namespace services
