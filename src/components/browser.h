#pragma once

#include <QString>
#include <QUrl>

// Opens a link in the user's browser through QDesktopServices, only when it is an http or https
// address with a host. Returns false (and opens nothing) otherwise. All browser openings of the
// program go through here; tests catch them with QDesktopServices::setUrlHandler for http/https.
bool open_in_browser(const QUrl &url);
bool open_in_browser(const QString &url);

// Whether open_in_browser would accept the address.
bool is_browsable_url(const QUrl &url);
