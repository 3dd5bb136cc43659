#pragma once

#include <QObject>

// The local database was made again while the program runs: a damaged file was kept aside and a new
// one made from the template (the main window's repair), so whatever a page or window read from it
// is gone from the file. A window that shows stored data (a detail window's history, a holding's
// trend) follows `rebuilt` and loads them again; the stars of the followed funds follow FollowedSet
// once the main window has read the list from the service again.
class LocalDataRebuilt : public QObject
{
    Q_OBJECT

public:
    // The one instance, on the user-interface thread.
    static LocalDataRebuilt &instance();
    // Tells every follower, on the user-interface thread (the repair does, after its box).
    static void tell();

signals:
    void rebuilt();

private:
    LocalDataRebuilt() = default;
};
