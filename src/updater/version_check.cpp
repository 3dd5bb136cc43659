/*
 * Builds the version query and turns the loosely typed JSON reply into an Info. The path and query
 * are set only in endpoint(), and request_url() derives its address from there, so the two cannot
 * drift apart. In read() an unreadable build number rejects the whole reply, while the other
 * fields fall back one by one.
 */
#include "version_check.h"

#include "common/json_read.h"
#include "common/json_text.h"
#include "common/reply_check.h"
#include "common/service_client.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

QUrl VersionCheck::request_url(const QString &platform)
{
    const net::Endpoint call = endpoint(platform, QString());
    return net::service_url(call.path, call.query);
}

net::Endpoint VersionCheck::endpoint(const QString &platform, const QString &failure)
{
    net::ReplyCheck check = net::ReplyCheck::plain(failure);
    check.status_shows_network_detail = true;
    net::Endpoint endpoint;
    endpoint.path = QStringLiteral("/common/version");
    endpoint.query = net::make_query(
        {{QStringLiteral("app_name"), QStringLiteral("zodururoze")}, {QStringLiteral("platform"), platform}});
    endpoint.check = check;
    return endpoint;
}

bool VersionCheck::read_build_number(const nlohmann::ordered_json &value, long long &out)
{
    constexpr long long most = std::numeric_limits<long long>::max();
    constexpr long long least = std::numeric_limits<long long>::min();
    if (value.is_null()) {
        out = 0;
        return true;
    }
    // Must run before the signed reading below: 9223372036854775808 fits the unsigned type but not
    // long long, so it is cut to 9223372036854775807.
    if (value.is_number_unsigned() &&
        value.get<unsigned long long>() > static_cast<unsigned long long>(most)) {
        out = most;
        return true;
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (!std::isfinite(d))
            return false;
        // The bounds lie just inside the 64-bit limit of about 9.223e18, because casting a double
        // outside the range is undefined. So 9.5e18 gives the largest build, and -3.7 gives -3.
        if (d >= 9.2e18)
            out = most;
        else if (d <= -9.2e18)
            out = least;
        else
            out = static_cast<long long>(std::trunc(d));
        return true;
    }
    const std::optional<long long> whole = json_read::whole(value);
    if (!whole)
        return false;
    out = *whole;
    return true;
}

std::optional<VersionCheck::Info> VersionCheck::read(const nlohmann::ordered_json &body)
{
    if (!body.is_object())
        return std::nullopt;
    Info info;
    const auto num = body.find("internal_num");
    // A missing key skips the reading and keeps the default 0.
    if (num != body.end() && !read_build_number(*num, info.internal_num))
        return std::nullopt;
    info.internal_text = json_text(body, "internal_num");
    info.version_text = json_text(body, "version");
    if (const auto note = json_read::text(body, "release_note"))
        info.release_note = release_note_lines(*note);
    info.package_url = json_read::text(body, "package_url");
    return info;
}

QString VersionCheck::release_note_lines(const QString &release_note)
{
    QString lines = release_note;
    // Only the separator is replaced: in "a; b" the second line keeps its leading space.
    lines.replace(QStringLiteral(";"), QStringLiteral("\n"));
    lines.replace(QStringLiteral("；"), QStringLiteral("\n"));
    return lines;
}
