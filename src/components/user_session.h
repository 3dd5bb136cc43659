#pragma once

#include <QObject>

class QWidget;

// The sign-in of now as a context object. Everything started for the signed-in user (a request, a
// recheck, a reload, a change's watch, a box) takes context() as its context: the main window begins
// a session at each sign-in and ends it at log out, and the session's object goes with it, so
// whatever of it is still under way ends there: its calls are aborted and their replies dropped
// unseen, its timers never fire, its boxes never come. The time between a log out and the next
// sign-in is a session of its own, ended by that sign-in.
//
// Where no owner has begun a session (a page on its own, in a test), context() is the application:
// nothing ends it.
class UserSession : public QObject
{
    Q_OBJECT

public:
    // The session of now.
    static QObject *context();
    // Whether `session` (a context() taken earlier) is still the session of now.
    static bool current(const QObject *session);

    // Ends the session of now and begins the next one, held by `owner` (the main window).
    static void begin(QObject *owner);

private:
    explicit UserSession(QObject *owner);
};
