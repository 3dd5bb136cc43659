#pragma once

#include "services/failure.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

class QNetworkReply;
class QObject;

// The signed-in user's followed funds: the list the service keeps, a follow and an unfollow. Every
// call carries the login token. The callers keep the local followed-funds table in step.
namespace services {

// One followed fund as the service lists it.
struct FollowedFund
{
    QString fund_code; // six digits
    QString fund_abbr; // empty when it is no text
    QString fund_type; // empty when it is no text
    // The return since following as received, without "%"; absent when missing, null, zero, "",
    // an object or a list.
    std::optional<QString> since_follow_return_rate;
    QString followed_at; // the service's stamp when it is a text, else a null text
    // Every member of the service's record: texts as received, null as a null QVariant, any other
    // value as its display text.
    QVariantMap record;
};

// The list: its readable records in the service's order. A record that is no object or has no
// six-digit fund code text is left out and counted. `count` is the service's count where it sent a
// whole number, else the number of records; it decides nothing.
struct FollowedFunds
{
    long long count = 0;
    QList<FollowedFund> funds;
    int left_out = 0;

    bool contains(const QString &fund_code) const;
};

// The failure texts of a list request; they differ by who asks.
struct FollowedListTexts
{
    QString network;                  // prefix of a failed transfer
    bool network_detail = true;       // the transfer's readable detail after `network`
    QString status;                   // a status other than 200
    bool status_shows_detail = false; // the transfer's detail after `status`
    QString parse;                    // prefix of a body that is no JSON or no readable list
    QString envelope;                 // prefix of a body with an `error` member
    QString detail_key;               // the member shown after `envelope` (empty: `message`)
    // Whether the list must come whole: `funds` present and every record readable; otherwise the
    // list fails (Records stage, `parse` + the reason) instead of a record being left out or the
    // count 0 standing for an empty list. Whoever stores the list asks this.
    bool whole = false;
};

// GET /user/my_followed_funds: the reply must come with status 200 and without an `error` member.
// The list is `funds`; `count` is not needed, and a body with the count 0 and no `funds` is an
// empty list (unless texts.whole). Fails (Records, texts.parse + reason) when the body is no
// object or `funds` is no list (or, with texts.whole, is missing or has a record that cannot be read).
QNetworkReply *fetch_followed_funds(const FollowedListTexts &texts, QObject *context,
                                    Handler<FollowedFunds> done, FailureHandler failed);

// What a follow came to, when the service did not refuse it.
struct FollowOutcome
{
    enum class Kind {
        Followed,        // the service confirms the fund asked for (and maybe `followed_at`)
        AlreadyFollowed, // refused because the fund is followed already: it is followed
        Unknown,         // a 2xx reply that cannot be read or names another fund: ask the list again
        TimedOut,        // no reply before the time-out: the service may have stored it, or still may
        Cut,             // the connection closed or reset once the request may have gone out, before
                         // the whole reply: the service may have stored it
    };
    Kind kind = Kind::Unknown;
    QString fund_code;   // with Followed: the six-digit code the service confirms
    QString followed_at; // with Followed: the stamp when it is a text
    // With TimedOut: the request is still heard, and `late` runs when it ends.
    bool still_open = false;
};

// POST /user/follow_fund. A follow that cannot have reached the service (connection refused, host
// not found, a secure connection that failed) fails ("添加关注基金失败."); one cut after it may have
// gone out, before the status line or in the middle of the body, is Cut, never a failure. The status
// and the body of a whole reply are judged together: a refusal "already_followed" is AlreadyFollowed, any
// other status outside 2xx fails ("添加关注基金失败."); a 2xx body that is no object is Unknown; a status
// other than 201 fails; an `error` member fails ("添加我关注的基金失败:" + its `message`); a reply without a
// six-digit `fund_code`, or naming another fund than `fund_code`, is Unknown. A follow without a reply by the
// one limit of every change (ChangeSender::unknown_after_ms(), services/change_sender.h) is TimedOut, never a
// failure: a second follow could otherwise store it twice. The request is still heard (`still_open`) until
// the transfer's own total limit, and `late` runs once when it ends, whatever it says. Where that limit cut
// the follow, `again` runs once recheck_after_cut_ms() later (while `context` lives): the service may have
// stored it since.
QNetworkReply *follow_fund(const QString &fund_code, QObject *context, Handler<FollowOutcome> done,
                           FailureHandler failed, DoneHandler late, DoneHandler again = {});

// The failure texts of an unfollow; they differ by who asks.
struct UnfollowTexts
{
    // Prefix of a failed transfer or of a failure status, followed by the readable reason (the
    // service's own words or the status's reason, an expired sign-in named); the body is not judged.
    QString network;
    // Prefix of a failure status whose body is no JSON, followed by the reason, where the body is
    // judged before the status (`body_before_status`, the list tables).
    QString parse;
    bool body_before_status = false;
    // The one status that counts as done (0: any 2xx); another 2xx status fails with `network`.
    int expected_status = 0;
    QString refused;                              // prefix of a 2xx body with `error`
    QString detail_key = QStringLiteral("error"); // the member shown after `refused`
};

// What an unfollow came to, when the service did not refuse it.
struct UnfollowOutcome
{
    enum class Kind {
        Unfollowed,  // the service confirms the fund asked for
        NotFollowed, // refused with 404 and its error body: the fund is not followed (any more)
        Unknown,     // a 2xx reply that cannot be read or names another fund: ask the list again
        TimedOut,    // no reply before the time-out: the service may have removed it, or still may
        Cut,         // the connection closed or reset once the request may have gone out, before the
                     // whole reply: the service may have removed it
    };
    Kind kind = Kind::Unknown;
    QString fund_code; // with Unfollowed: the six-digit code the service confirms
    // With Unknown: why the reply could not be read, and its body as text (cut short).
    QString reason;
    QString body_text;
    // With TimedOut: the request is still heard, and `late` runs when it ends.
    bool still_open = false;
};

// DELETE /user/follow_fund/<code>. Fails on a transfer that cannot have reached the service or a
// failure status (texts.network +
// the readable reason; texts.parse + the reason for a body that is no JSON, with
// body_before_status), on a 2xx status other than texts.expected_status, and on a 2xx body with
// an `error` member. A 404 with an error body is NotFollowed; a 2xx body that is no JSON object,
// names no six-digit `fund_code` or names another fund than `fund_code` is Unknown. An unfollow
// without a reply by the one limit of every change (ChangeSender) is TimedOut; the request is still
// heard up to the transfer's own total limit, and `late` runs once when it ends, whatever
// it says (done, refused, unreadable, or cut at the limit), so the caller can show what the service
// did after all; where the limit cut it, `again` runs once recheck_after_cut_ms() later. A transfer
// cut after the request may have gone out is Cut. Nothing is sent again.
QNetworkReply *unfollow_fund(const QString &fund_code, const UnfollowTexts &texts, QObject *context,
                             Handler<UnfollowOutcome> done, FailureHandler failed, DoneHandler late,
                             DoneHandler again = {});

} // namespace services
