#pragma once

#include <QString>
#include <QUrl>

#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace net {
struct Endpoint;
}

// What the windows that ask the service for the newest version share: the request address and
// the one reading of the reply (start window, update dialog, main window).
class VersionCheck
{
public:
    VersionCheck() = delete;

    // The reply's fields as the windows use them.
    struct Info
    {
        long long internal_num = 0;          // the newest build number (0 when absent)
        QString internal_text;               // internal_num as received ("None" when absent)
        QString version_text;                // version as received ("None" when absent)
        std::optional<QString> release_note; // the notes as lines; absent when not a text
        std::optional<QString> package_url;  // absent when not a text
    };

    // /common/version for this program and the given platform value.
    static QUrl request_url(const QString &platform);
    // The call for `platform`: whole body, status 200; a network or status failure reads
    // `failure` followed by the readable detail.
    static net::Endpoint endpoint(const QString &platform, const QString &failure);

    // Reads a version reply body. Nothing when the body is not an object or its build number is
    // not one (see read_build_number).
    static std::optional<Info> read(const nlohmann::ordered_json &body);

    // A build number: absent or null counts as 0; a JSON integer; a floating value, its fraction
    // cut toward zero; a text holding a whole decimal number. A number beyond the signed 64-bit
    // range counts as the largest (or smallest) build. False for anything else.
    static bool read_build_number(const nlohmann::ordered_json &value, long long &out);

    // The release notes with each ";" or "；" starting a new line.
    static QString release_note_lines(const QString &release_note);
};
