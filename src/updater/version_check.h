#pragma once

#include <QString>
#include <QUrl>

#include <nlohmann/json_fwd.hpp>

// What the windows that ask the service for the newest version share: the request address and
// the reading of the reply's build number and release notes.
class VersionCheck
{
public:
    VersionCheck() = delete;

    // /common/version for this program and the given platform value.
    static QUrl request_url(const QString &platform);

    // A build number: a JSON number (fractions truncated toward zero) or a text holding a whole
    // decimal number. False for any other value, including numbers outside the signed range.
    static bool read_build_number(const nlohmann::ordered_json &value, long long &out);

    // The release notes with each ";" or "；" starting a new line.
    static QString release_note_lines(const QString &release_note);
};
