#include "components/user_session.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

QPointer<UserSession> &now()
{
    static QPointer<UserSession> session;
    return session;
}

} // namespace

UserSession::UserSession(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("user_session"));
}

QObject *UserSession::context()
{
    if (UserSession *session = now().data())
        return session;
    // A session whose owner went (the main window at quit) is over; nothing starts for nobody.
    return QCoreApplication::instance();
}

bool UserSession::current(const QObject *session)
{
    return session && session == context();
}

void UserSession::begin(QObject *owner)
{
    // The old session goes first: what it still holds ends before anything of the next one starts.
    delete now().data();
    now() = new UserSession(owner);
}
