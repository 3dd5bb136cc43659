#pragma once

class QNetworkReply;
class QUrl;

namespace services {

// Starts a plain GET of `address` (a picture or another file of the web, outside the service) on
// this thread's network access manager, with the usual transfer time-out. No envelope is checked:
// the caller reads the reply and releases it.
QNetworkReply *download(const QUrl &address);

} // namespace services
