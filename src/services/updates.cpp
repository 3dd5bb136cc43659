/*
 * Asks the service for the newest version and turns the JSON reply into a VersionInfo. One helper
 * builds the endpoint for both the bare address and the real request, so the two agree on path and
 * query. fetch_version gives detail::fetch a reader that hands the body to readers::version_info.
 * A body that is no object or a build number that cannot be read rejects the whole reply, while
 * missing notes or a missing package address are left for the caller to judge.
 */
#include "services/updates.h"

#include "common/json_read.h"
#include "common/json_text.h"
#include "services/readers/updates_readers.h"
#include "services/service_request.h"

#include <cmath>
#include <limits>
#include <utility>

namespace services {

using detail::json;

namespace {

net::Endpoint version_endpoint(const QString &platform, const QString &failure_prefix)
{
    net::ReplyCheck check = net::ReplyCheck::plain(failure_prefix);
    check.status_shows_network_detail = true;
    net::Endpoint endpoint;
    endpoint.path = QStringLiteral("/common/version");
    endpoint.query = net::make_query(
        {{QStringLiteral("app_name"), QStringLiteral("zodururoze")}, {QStringLiteral("platform"), platform}});
    endpoint.check = check;
    return endpoint;
}

// A build number: absent or null counts as 0; a JSON integer; a floating value, its fraction cut
// toward zero; a text holding a whole decimal number. A number beyond the signed 64-bit range
// counts as the largest (or smallest) build. False for anything else.
bool read_build_number(const json &value, long long &out)
{
    constexpr long long most = std::numeric_limits<long long>::max();
    constexpr long long least = std::numeric_limits<long long>::min();
    if (value.is_null()) {
        out = 0;
        return true;
    }
    // A conversion to signed would wrap such a value: 9223372036854775808 becomes
    // 9223372036854775807 here, and smaller unsigned values go on to json_read::whole.
    if (value.is_number_unsigned() &&
        value.get<unsigned long long>() > static_cast<unsigned long long>(most)) {
        out = most;
        return true;
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // Infinity and NaN stand for no build, and casting them to an integer is undefined.
        if (!std::isfinite(d))
            return false;
        // The signed limit is about 9.223e18, so stopping at 9.2e18 keeps the cast below in range;
        // values between the two are clamped as well. 12.9 gives 12 and -12.9 gives -12.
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

} // namespace

QUrl version_request_url(const QString &platform)
{
    // The prefix plays no part in path or query, so an empty one will do.
    const net::Endpoint call = version_endpoint(platform, QString());
    return net::service_url(call.path, call.query);
}

QNetworkReply *fetch_version(const QString &platform, const QString &failure_prefix, QObject *context,
                             Handler<VersionInfo> done, FailureHandler failed)
{
    auto read = [](const net::ReplyResult &result, QString &error) -> std::optional<VersionInfo> {
        std::optional<VersionInfo> info = readers::version_info(result.body);
        if (!info)
            error = QStringLiteral("the version information cannot be read");
        return info;
    };
    return detail::fetch<VersionInfo>(version_endpoint(platform, failure_prefix), context, std::move(read),
                                      std::move(done), std::move(failed));
}

QString release_note_lines(const QString &release_note)
{
    QString lines = release_note;
    // Blanks after a separator are kept: "a; b；c" becomes "a", " b" and "c" on three lines.
    lines.replace(QStringLiteral(";"), QStringLiteral("\n"));
    lines.replace(QStringLiteral("；"), QStringLiteral("\n"));
    return lines;
}

namespace readers {

std::optional<VersionInfo> version_info(const json &body)
{
    if (!body.is_object())
        return std::nullopt;
    VersionInfo info;
    const auto num = body.find("internal_num");
    // An absent number leaves the default 0 in place; one that is present but unreadable fails the
    // reply.
    if (num != body.end() && !read_build_number(*num, info.internal_num))
        return std::nullopt;
    info.internal_text = json_text(body, "internal_num");
    info.version_text = json_text(body, "version");
    if (const auto note = json_read::text(body, "release_note"))
        info.release_note = release_note_lines(*note);
    info.package_url = json_read::text(body, "package_url");
    return info;
}

} // namespace readers

} // namespace services
