#pragma once

#include "services/failure.h"

#include <QString>
#include <QUrl>

#include <optional>

class QNetworkReply;
class QObject;

// The newest version of the program, as the start window, the update dialog and the main window
// ask it.
namespace services {

// The fields of a version reply as the windows use them.
struct VersionInfo
{
    long long internal_num = 0; // the newest build number (0 when absent)
    QString internal_text;      // internal_num as received ("None" when absent)
    QString version_text;       // version as received ("None" when absent)
    std::optional<QString>
        release_note; // the notes, each ";" or "；" starting a new line; absent when not a text
    std::optional<QString> package_url; // absent when not a text
};

// The version check's address for the given platform value.
QUrl version_request_url(const QString &platform);

// The newest version for `platform` (whole body, status 200, no envelope). A network or status
// failure reads `failure_prefix` followed by the readable detail; a body that is not JSON fails at
// the body; a body that is not an object, or whose build number is not one (see
// read_build_number), fails at the records.
QNetworkReply *fetch_version(const QString &platform, const QString &failure_prefix, QObject *context,
                             Handler<VersionInfo> done, FailureHandler failed);

// The release notes with each ";" or "；" starting a new line.
QString release_note_lines(const QString &release_note);

} // namespace services
