#include "version_check.h"

#include "common/reply_check.h"

#include <cmath>
#include <nlohmann/json.hpp>

QUrl VersionCheck::request_url(const QString &platform)
{
    return net::service_url(QStringLiteral("/common/version"),
                            net::make_query({{QStringLiteral("app_name"), QStringLiteral("zodururoze")},
                                             {QStringLiteral("platform"), platform}}));
}

bool VersionCheck::read_build_number(const nlohmann::ordered_json &value, long long &out)
{
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > 9.0e18)
            return false;
        out = static_cast<long long>(std::trunc(d));
        return true;
    }
    return net::json_int(value, out);
}

QString VersionCheck::release_note_lines(const QString &release_note)
{
    QString lines = release_note;
    lines.replace(QStringLiteral(";"), QStringLiteral("\n"));
    lines.replace(QStringLiteral("；"), QStringLiteral("\n"));
    return lines;
}
