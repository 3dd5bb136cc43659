#include "services/stored_histories.h"

#include <QCoreApplication>

namespace services {

StoredHistories &StoredHistories::instance()
{
    // Owned by the application (so it goes before the application does) and living on its thread,
    // whichever thread tells first.
    static StoredHistories *histories = [] {
        auto *made = new StoredHistories();
        if (QCoreApplication *application = QCoreApplication::instance()) {
            made->moveToThread(application->thread());
            made->setParent(application);
        }
        return made;
    }();
    return *histories;
}

void StoredHistories::tell(HistoryKind kind, const QString &fund_code)
{
    emit instance().stored(kind, fund_code);
}

} // namespace services
