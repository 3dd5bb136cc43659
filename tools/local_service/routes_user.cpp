/*
 * Lists, adds and removes the funds a user follows. Each handler first resolves the user from the
 * request and then works on that user's list in the service state; following and unfollowing edit
 * this list in place, so the next listing shows the change. Failures go through error_reply with a
 * short code and a message, successes through json_reply with a plain body.
 */
#include "routes.h"

#include "reply_helpers.h"
#include "route_table.h"
#include "sample_data.h"
#include "service_state.h"

#include <QCryptographicHash>

using namespace reply_helpers;

namespace {

ServiceReply user_not_signed_in()
{
    return error_reply(401, QStringLiteral("unauthorized"), QStringLiteral("登录已失效，请重新登录"));
}

// Return since following, in percent: fixed per fund code.
double since_follow_return_rate(const QString &code)
{
    // MD5 serves only to spread the codes evenly; the result depends on nothing but the code, so
    // it is the same on every run and for every follow time.
    const QByteArray digest = QCryptographicHash::hash(code.toUtf8(), QCryptographicHash::Md5);
    // The quint8 casts matter because char may be signed and a byte from 0x80 up would turn
    // negative. Bytes 0x12 0x34 make 4660, the remainder is 659, and the rate becomes (659 - 1500)
    // / 100 = -8.41.
    const int raw = (quint8(digest[0]) << 8 | quint8(digest[1])) % 4001; // 0 .. 4000
    return (raw - 1500) / 100.0;                                         // -15.00 .. 25.00
}

// GET /user/my_followed_funds: {"count": n, "funds": [...]} of the token's user.
ServiceReply my_followed_funds(const ServiceRequest &request, ServiceState &state)
{
    const ServiceState::User *user = state.user_from_request(request);
    if (!user)
        return user_not_signed_in();
    json funds = json::array();
    for (const ServiceState::FollowedFund &fund : state.followed(user->id)) {
        // A code outside the sample data keeps its row, with empty name and type. The test on
        // index is needed because fund_abbr and fund_type check no range and would make up a text
        // for -1.
        const int index = state.data().index_of(fund.fund_code);
        json row = json::object();
        row["fund_code"] = str(fund.fund_code);
        row["fund_abbr"] = index >= 0 ? str(SampleData::fund_abbr(index)) : std::string();
        row["fund_type"] = index >= 0 ? str(SampleData::fund_type(index)) : std::string();
        row["since_follow_return_rate"] = since_follow_return_rate(fund.fund_code);
        row["followed_at"] = str(fund.follow_time);
        funds.push_back(std::move(row));
    }
    json body = json::object();
    // The count has to be read before funds is moved into the body on the next line.
    body["count"] = funds.size();
    body["funds"] = std::move(funds);
    return json_reply(200, body);
}

// POST /user/follow_fund {"fund_code": "..."}: 201 with the fund code and the follow time.
ServiceReply follow_fund(const ServiceRequest &request, ServiceState &state)
{
    const ServiceState::User *user = state.user_from_request(request);
    if (!user)
        return user_not_signed_in();
    json object;
    if (!parse_object(request.body, &object))
        return error_reply(400, QStringLiteral("bad_request"), QStringLiteral("请求数据格式错误"));
    const QString code = text_member(object, "fund_code");
    if (code.isEmpty())
        return error_reply(400, QStringLiteral("bad_request"), QStringLiteral("缺少基金代码"));
    // Only codes of the sample data can be followed; this is checked before the search for a
    // duplicate.
    if (state.data().index_of(code) < 0)
        return error_reply(404, QStringLiteral("fund_not_found"), QStringLiteral("基金不存在: ") + code);
    QList<ServiceState::FollowedFund> &followed = state.followed(user->id);
    // Keeps a code from being added twice; unfollow_fund counts on that, as it removes the first
    // match and stops.
    for (const ServiceState::FollowedFund &fund : followed) {
        if (fund.fund_code == code)
            return error_reply(400, QStringLiteral("already_followed"), QStringLiteral("已关注该基金"));
    }
    followed.append({code, state.next_utc_stamp()});
    json body = json::object();
    body["fund_code"] = str(code);
    // Read back from the stored entry, so the reply shows the same time as later listings; asking
    // for a new stamp could give another one.
    body["followed_at"] = str(followed.last().follow_time);
    body["message"] = "关注成功";
    return json_reply(201, body);
}

// DELETE /user/follow_fund/<code>: 200 with the fund code.
ServiceReply unfollow_fund(const ServiceRequest &request, ServiceState &state)
{
    const ServiceState::User *user = state.user_from_request(request);
    if (!user)
        return user_not_signed_in();
    // The code is compared with the list only, not with the sample data, so an entry of a fund the
    // sample does not know can still be removed.
    const QString code = request.tail;
    QList<ServiceState::FollowedFund> &followed = state.followed(user->id);
    for (qsizetype i = 0; i < followed.size(); ++i) {
        if (followed.at(i).fund_code == code) {
            // Removal shifts the later entries, which does no harm because the function returns
            // without continuing the loop.
            followed.removeAt(i);
            json body = json::object();
            body["fund_code"] = str(code);
            body["message"] = "取消关注成功";
            return json_reply(200, body);
        }
    }
    return error_reply(404, QStringLiteral("not_followed"), QStringLiteral("未关注该基金: ") + code);
}

} // namespace

void register_user_routes(RouteTable &table)
{
    table.add("GET", QStringLiteral("/user/my_followed_funds"), my_followed_funds);
    table.add("POST", QStringLiteral("/user/follow_fund"), follow_fund);
    // Registered as a prefix because the code is part of the path and reaches the handler as
    // request.tail; follow_fund takes it from the body instead.
    table.add_prefix("DELETE", QStringLiteral("/user/follow_fund/"), unfollow_fund,
                     {QStringLiteral("{code}")});
}
