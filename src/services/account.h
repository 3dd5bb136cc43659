#pragma once

#include "services/failure.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

class QNetworkReply;
class QObject;

// The account calls of the start window and the main window: the two sign-ins, registration, the
// sign-in code by SMS, the password reset, and the users' feedback.
namespace services {

// The sign-in answer: the whole answer, and the four members the login state takes from it.
struct UserInfo
{
    QVariantMap fields;   // every member of the answer, the ones nobody reads included
    QString access_token; // null when the answer has none (absent or null)
    QString token_type;   // likewise
    QVariant user_id;     // as the answer gives it; invalid when absent or null
    QString username;     // null when absent or null

    // The answer of members already read: a text member as it is, another value as its text, an
    // absent or null one as none.
    static UserInfo from_fields(const QVariantMap &fields);
};

// Signs in with `username` (the mobile number) and `password`. The whole body of a 200 reply is the
// answer; it counts only when it carries an access token (a non-empty text). Failures read
// "登录失败，..." with their detail; a transfer failure is the Network stage, a 200 reply without a
// token the Records stage. A request that got no whole reply is worded as what became of it (the
// service not reached, no answer in time, the connection cut before the answer was whole); only a
// whole reply that refuses the sign-in asks to check the user name and password.
QNetworkReply *sign_in(const QString &username, const QString &password, QObject *context,
                       Handler<UserInfo> done, FailureHandler failed);

// Signs in with `mobile` and the SMS code. The reply's envelope carries the answer in `result`
// (code "0"). A reply that carries a failure status (other than 200) reads `status_text`; an
// envelope that refuses reads its `msg`; a request that got no whole reply is worded as what became
// of it, as for the password sign-in ("短信验证码登录失败，..."); the other failures read
// "解析短信验证码登录信息失败:" with their detail.
QNetworkReply *sign_in_by_sms(const QString &mobile, const QString &sms_code, const QString &status_text,
                              QObject *context, Handler<UserInfo> done, FailureHandler failed);

// Texts of the registration's failures: a transfer failure reads `network_prefix` + the detail; a
// status other than 201 reads the body's `error`, or `missing_detail` when it has none.
struct RegistrationTexts
{
    QString network_prefix;
    QString missing_detail;
};

// Registers `username` with `password`. Done when the service answers 201 (the account exists),
// whatever the body says, in a whole reply. No whole reply by the one limit of every change
// (ChangeSender, services/change_sender.h) once the request was under way, a connection closed or reset once
// it may have gone out (also after the status line), or a 2xx other than 201 whose body cannot be read:
// `unknown` with its cause (the service may have created the account), never `failed`. Only a request that
// cannot have reached the service, or a whole reply that refuses it, fails. Told unknown at the limit, it is
// still heard until the transfer's total limit: a whole answer that comes within it is told as it comes
// (`done` or `failed`). `ended` runs once when it is no longer pending (its answer, or that limit).
QNetworkReply *register_user(const QString &username, const QString &password, const RegistrationTexts &texts,
                             QObject *context, DoneHandler done, UnknownHandler unknown,
                             FailureHandler failed, DoneHandler ended = {});

// Asks the service to send a sign-in code to `mobile`: a change (a message is sent), so it goes out
// once through the one sender of changes. Only the status counts: a 200 sent the code whatever its
// body (an unreadable body is no failure). No whole reply by the one limit, or a connection closed
// or reset once the request may have gone out: `unknown` with its cause (a code may have been
// sent), never `failed`; an answer that comes later within the total limit is told as it comes. A redirect is
// refused at once (`failed`, its status set).
QNetworkReply *send_sms_code(const QString &mobile, QObject *context, DoneHandler done,
                             UnknownHandler unknown, FailureHandler failed);

// The calls of the password reset window. Both block until their reply is complete or
// `timeout_ms` has passed (for the connection and for the whole call), and answer with nothing
// when done or with the Failure.

// What a request for a reset code came to. The request sends a message: a change. Unknown: it went
// out but no whole reply came (none before the time-out, or the connection closed or reset before
// the reply ended): a code may have been sent, so it is never told as a failure that invites asking
// again at once.
struct ResetCodeOutcome
{
    enum class Kind { Sent, Failed, Unknown };
    Kind kind = Kind::Failed;
    Failure failure; // Failed: why; Unknown: the Network stage with the reason as detail
};

// Asks for a reset code by SMS for `mobile`. Sent on status 200, whatever the body. Without a
// connection: Failed, the Network stage with the reason as detail; another status: Failed, the
// Status stage with the body as text as detail; no whole reply once it went out: Unknown.
ResetCodeOutcome request_reset_code(const QString &mobile, int timeout_ms);

// What a password reset came to. Unknown: the request went out but no whole reply came (none before
// the time-out, or the connection closed or reset before the reply ended), or a 2xx reply cannot be
// read. The service may have changed the password, so it is never
// told as a failure (the code may be used up, and a second try would be refused for it).
struct ResetOutcome
{
    enum class Kind { Changed, Failed, Unknown };
    Kind kind = Kind::Failed;
    Failure failure; // Failed: why
};

// Sets `new_password` for `mobile` with the SMS code. Changed only on status 200 with the text code
// "0". Failed without a connection: the Network stage with the reason as detail. A reply that
// refuses and carries a `msg`: the Envelope stage with that text (text and detail). Any other
// refusal: the Status stage (a readable body) or the Body stage (none outside 2xx), without a text;
// `http_status` is set.
ResetOutcome reset_password(const QString &mobile, const QString &sms_code, const QString &new_password,
                            int timeout_ms);

// The body of a feedback note: its members in key order, as the service has always received them.
QByteArray feedback_body(qlonglong user_id, const QString &mobile, const QString &app_platform,
                         const QString &version, const QString &app_name, const QString &content);

// Sends a feedback note with the sign-in token. Judged by the status: 201 is done whatever the
// body; any other status fails with the body's `error` behind `prefix` (Status stage, an empty
// detail when the body has none); only a request that cannot have reached the service is a transfer
// failure. No whole reply by the one limit of every change (ChangeSender) once the request was under
// way, or a connection closed or reset once it may have gone out (also
// after the status line): `unknown` with its cause (the service may have stored the note), never
// `failed`. At the limit the note is told unknown but still heard until a change's total limit:
// an answer that comes within it is told as it comes (`done` or `failed`, once); an ending without
// a whole reply after that note tells nothing more. `ended` runs once when the note is no longer
// pending (its answer, or the total limit).
QNetworkReply *send_feedback(qlonglong user_id, const QString &mobile, const QString &app_platform,
                             const QString &version, const QString &app_name, const QString &content,
                             const QString &prefix, QObject *context, DoneHandler done,
                             UnknownHandler unknown, FailureHandler failed, DoneHandler ended = {});

} // namespace services
