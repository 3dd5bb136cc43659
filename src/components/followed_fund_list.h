#pragma once

#include "common/service_client.h"

#include <QString>

#include <nlohmann/json.hpp>

class QNetworkReply;
class QObject;

// The signed-in user's followed funds as the service lists them (GET /user/my_followed_funds): the
// body's `count` and its `funds` records (fund_code, fund_abbr, fund_type, since_follow_return_rate,
// followed_at), each kept as received.
//
// A record that is no object or has no six-digit fund code text cannot be shown or matched: it is
// left out and counted, so one such record never hides the others.
struct FollowedFundList
{
    long long count = 0;
    nlohmann::ordered_json funds = nlohmann::ordered_json::array(); // readable records, service order
    int left_out = 0;

    // Reads a list body. False, with a short reason in `error`, when the body is no object, `count`
    // is no integer, or `count` is above 0 and `funds` is no list. A count of 0 is an empty list.
    static bool read(const nlohmann::ordered_json &body, FollowedFundList &out, QString *error = nullptr);

    // The six-digit fund code of a record, or an empty text.
    static QString fund_code(const nlohmann::ordered_json &record);

    // Whether the list names `fund_code`.
    bool contains(const QString &fund_code) const;

    // Asks for the list with the login token. The reply must come with status 200 and without an
    // `error` member; `check` gives the failure texts, and the whole body is the payload.
    static QNetworkReply *request(net::ReplyCheck check, QObject *context, net::ResultHandler on_success,
                                  net::ResultHandler on_failure);
};
