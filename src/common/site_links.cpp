/*
 * Resolves the web site and blog addresses on every call: the environment variable if it holds
 * more than blanks, else the compiled-in default.
 */
#include "site_links.h"

#ifndef TAMREL_DEFAULT_WEBSITE_URL
#define TAMREL_DEFAULT_WEBSITE_URL "https://www.tamrel.example"
#endif
#ifndef TAMREL_DEFAULT_BLOG_URL
#define TAMREL_DEFAULT_BLOG_URL "https://blog.tamrel.example"
#endif

namespace {

QString setting(const char *variable, const char *fallback)
{
    QString value = qEnvironmentVariable(variable).trimmed();
    if (value.isEmpty())
        value = QString::fromUtf8(fallback);
    while (value.endsWith(QLatin1Char('/')))
        value.chop(1);
    return value;
}

} // namespace

QString SiteLinks::website()
{
    return setting("TAMREL_WEBSITE_URL", TAMREL_DEFAULT_WEBSITE_URL);
}

QString SiteLinks::website_page(const QString &path)
{
    return website() + path;
}

QString SiteLinks::blog()
{
    // setting() has cut every trailing "/", so the result ends in exactly one.
    return setting("TAMREL_BLOG_URL", TAMREL_DEFAULT_BLOG_URL) + QLatin1Char('/');
}
