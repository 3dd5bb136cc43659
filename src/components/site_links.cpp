/*
 * Builds web addresses as strings and URLs. Each configurable address comes from `setting`, which
 * prefers a non-blank environment variable to the compiled-in text and strips trailing slashes, so
 * the callers add the separators they need. Nothing is cached: a changed variable counts from the
 * next call on. An announcement link joins the base, the fund code and the report id, and is
 * handed to the browser only when the URL is valid.
 */
#include "components/site_links.h"

#include "components/browser.h"

#include <QRegularExpression>

#ifndef TAMREL_DEFAULT_WEBSITE_URL
#define TAMREL_DEFAULT_WEBSITE_URL "https://www.tamrel.example"
#endif
#ifndef TAMREL_DEFAULT_ANNOUNCEMENT_URL
#define TAMREL_DEFAULT_ANNOUNCEMENT_URL "https://fundnotice.tamrel.example/gonggao/"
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
    // A loop, since a value may end in several slashes: "x//" becomes "x".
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
    return setting("TAMREL_BLOG_URL", TAMREL_DEFAULT_BLOG_URL) + QLatin1Char('/');
}

QString SiteLinks::announcement_base()
{
    QString value = setting("TAMREL_ANNOUNCEMENT_URL", TAMREL_DEFAULT_ANNOUNCEMENT_URL);
    const QUrl url(value + QLatin1Char('/'), QUrl::StrictMode);
    // A query or fragment would swallow the file name appended later, so such a value gives way to
    // the compiled-in address. `chopped(1)` counts on that address ending in a slash, which the
    // return adds back.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() || url.hasQuery() ||
        url.hasFragment())
        value = QString::fromUtf8(TAMREL_DEFAULT_ANNOUNCEMENT_URL).chopped(1);
    return value + QLatin1Char('/');
}

QUrl SiteLinks::announcement_page(const QString &fund_code, const QString &report_id)
{
    static const QRegularExpression code_pattern(QStringLiteral("^[0-9]{6}$"));
    static const QRegularExpression id_pattern(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (!code_pattern.match(fund_code).hasMatch() || !id_pattern.match(report_id).hasMatch())
        return {};
    return QUrl(announcement_base() + fund_code + QLatin1Char(',') + report_id + QStringLiteral(".html"),
                QUrl::StrictMode);
}

bool SiteLinks::open_announcement_page(const QString &fund_code, const QString &report_id)
{
    const QUrl url = announcement_page(fund_code, report_id);
    return url.isValid() && open_in_browser(url);
}
