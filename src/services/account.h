#pragma once

#include "services/failure.h"

#include <QByteArray>
#include <QString>

class QNetworkReply;
class QObject;

// The account calls of the start window and the main window: registration, the sign-in code by
// SMS, and the users' feedback.
namespace services {

// Texts of the registration's failures: a transfer failure reads `network_prefix` + the detail; a
// status other than 201 reads the body's `error`, or `missing_detail` when it has none.
struct RegistrationTexts
{
    QString network_prefix;
    QString missing_detail;
};

// Registers `username` with `password`. Done when the service answers 201 (the account exists),
// whatever the body says.
QNetworkReply *register_user(const QString &username, const QString &password, const RegistrationTexts &texts,
                             QObject *context, DoneHandler done, FailureHandler failed);

// Asks the service to send a sign-in code to `mobile`. Only the status counts: a 200 sent the
// code whatever its body (an unreadable body is no failure). A redirect is refused at once.
QNetworkReply *send_sms_code(const QString &mobile, QObject *context, DoneHandler done,
                             FailureHandler failed);

// The body of a feedback note: its members in key order, as the service has always received them.
QByteArray feedback_body(qlonglong user_id, const QString &mobile, const QString &app_platform,
                         const QString &version, const QString &app_name, const QString &content);

// Sends a feedback note with the sign-in token. Judged by the status: 201 is done whatever the
// body; any other status fails with the body's `error` behind `prefix` (Status stage, an empty
// detail when the body has none); only a reply without any status is a transfer failure.
QNetworkReply *send_feedback(qlonglong user_id, const QString &mobile, const QString &app_platform,
                             const QString &version, const QString &app_name, const QString &content,
                             const QString &prefix, QObject *context, DoneHandler done,
                             FailureHandler failed);

} // namespace services
