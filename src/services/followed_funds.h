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
    // The return since following as received, without "%"; absent when missing, null, zero or "".
    std::optional<QString> since_follow_return_rate;
    QString followed_at; // the service's stamp when it is a text, else a null text
    // Every member of the service's record: texts as received, null as a null QVariant, any other
    // value as its display text.
    QVariantMap record;
};

// The list: the service's `count` and its readable records in the service's order. A record that
// is no object or has no six-digit fund code text is left out and counted.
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
};

// GET /user/my_followed_funds: the reply must come with status 200 and without an `error` member.
// Fails (Records, texts.parse + reason) when the body is no object, `count` is no integer, or
// `count` is above 0 and `funds` is no list. A count of 0 is an empty list.
QNetworkReply *fetch_followed_funds(const FollowedListTexts &texts, QObject *context,
                                    Handler<FollowedFunds> done, FailureHandler failed);

// What a follow came to, when the service did not refuse it.
struct FollowOutcome
{
    enum class Kind {
        Followed,        // the service confirms `fund_code` (and maybe `followed_at`)
        AlreadyFollowed, // refused because the fund is followed already: it is followed
        Unknown,         // a 2xx reply that cannot be read: ask the list again
    };
    Kind kind = Kind::Unknown;
    QString fund_code;   // with Followed: the six-digit code the service confirms
    QString followed_at; // with Followed: the stamp when it is a text
};

// POST /user/follow_fund. The status and the body are judged together: a reply without a status
// fails ("添加关注基金失败."); a refusal "already_followed" is AlreadyFollowed, any other status
// outside 2xx fails ("添加关注基金失败."); a 2xx body that is no object is Unknown; a status other
// than 201 fails; an `error` member fails ("添加我关注的基金失败:" + its `message`); a reply without
// a six-digit `fund_code` is Unknown.
QNetworkReply *follow_fund(const QString &fund_code, QObject *context, Handler<FollowOutcome> done,
                           FailureHandler failed);

// The failure texts of an unfollow; they differ by who asks.
struct UnfollowTexts
{
    QString network;               // prefix of a failed transfer (followed by its detail)
    QString status;                // prefix of a status other than 200 (followed by the body's `error`)
    QString parse;                 // prefix of a body that is no JSON
    bool parse_shows_body = false; // the body as received after `parse` (cut short)
    QString refused;               // prefix of a body with `error`, or without a code
    QString detail_key = QStringLiteral("error"); // the member shown after `refused`
};

// DELETE /user/follow_fund/<code>: answers the six-digit code the service confirms. Fails on a
// failed transfer, a status other than 200, a body that is no JSON, a body with an `error` member
// or a body without a six-digit `fund_code` (texts.refused + "返回数据缺少基金代码").
QNetworkReply *unfollow_fund(const QString &fund_code, const UnfollowTexts &texts, QObject *context,
                             Handler<QString> done, FailureHandler failed);

} // namespace services
