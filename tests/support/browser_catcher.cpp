/*
 * Takes over http and https links given to QDesktopServices for as long as the object lives,
 * listing them in order, then gives both schemes back.
 */
#include "browser_catcher.h"

#include <QDesktopServices>
#include <QString>

BrowserCatcher::BrowserCatcher()
{
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open_url");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open_url");
}

BrowserCatcher::~BrowserCatcher()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

void BrowserCatcher::open_url(const QUrl &url)
{
    opened.append(url);
}
