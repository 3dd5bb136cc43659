/*
 * Text is trimmed and parsed strictly into a QUrl, so malformed text becomes an invalid address
 * that the shared check refuses before anything reaches the desktop.
 */
#include "components/browser.h"

#include <QDesktopServices>

bool is_browsable_url(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool open_in_browser(const QUrl &url)
{
    if (!is_browsable_url(url))
        return false;
    return QDesktopServices::openUrl(url);
}

bool open_in_browser(const QString &url)
{
    return open_in_browser(QUrl(url.trimmed(), QUrl::StrictMode));
}
