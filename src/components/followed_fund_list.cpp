/*
 * Turns a followed-funds reply body into a list of usable records and sends the request for it.
 * fund_code() is the single test of a record: read() filters by it and contains() compares through
 * it.
 */
#include "components/followed_fund_list.h"

#include "common/reply_check.h"

#include <QRegularExpression>

#include <utility>

bool FollowedFundList::read(const nlohmann::ordered_json &body, FollowedFundList &out, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!body.is_object())
        return fail(QStringLiteral("返回内容不是对象"));
    long long count = 0;
    if (!body.contains("count") || !net::json_int(body.at("count"), count))
        return fail(QStringLiteral("count 不是整数"));
    // Filled apart and moved out at the end, so a failed read leaves `out` untouched.
    FollowedFundList list;
    list.count = count;
    // With a count of 0 or less, `funds` is not looked at and may be missing. The count is kept as
    // sent: 3 records with one unreadable give count 3, two funds and left_out 1.
    if (count > 0) {
        const auto funds = body.find("funds");
        if (funds == body.end() || !funds->is_array())
            return fail(QStringLiteral("funds 不是列表"));
        for (const nlohmann::ordered_json &record : *funds) {
            if (fund_code(record).isEmpty())
                ++list.left_out;
            else
                list.funds.push_back(record);
        }
    }
    out = std::move(list);
    return true;
}

QString FollowedFundList::fund_code(const nlohmann::ordered_json &record)
{
    if (!record.is_object())
        return {};
    const auto it = record.find("fund_code");
    // A code sent as a JSON number is refused as well.
    if (it == record.end() || !it->is_string())
        return {};
    static const QRegularExpression six_digits(QStringLiteral("^\\d{6}$"));
    const QString code = QString::fromStdString(it->get<std::string>());
    return six_digits.match(code).hasMatch() ? code : QString();
}

bool FollowedFundList::contains(const QString &code) const
{
    for (const nlohmann::ordered_json &record : funds) {
        if (fund_code(record) == code)
            return true;
    }
    return false;
}

QNetworkReply *FollowedFundList::request(net::ReplyCheck check, QObject *context,
                                         net::ResultHandler on_success, net::ResultHandler on_failure)
{
    // `check` is a by-value copy: these three fields override the caller's, while its other fields
    // pass through.
    check.expected_status = 200;
    check.envelope = net::Envelope::NoErrorKey;
    check.payload_key.clear();
    return net::call(
        net::Endpoint::get(QStringLiteral("/user/my_followed_funds"), {}, check, net::Auth::Token), context,
        std::move(on_success), std::move(on_failure));
}
