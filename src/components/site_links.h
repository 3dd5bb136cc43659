#pragma once

#include <QString>
#include <QUrl>

// The maker's web site and blog addresses: settings like the service base address. The environment
// variables TAMREL_WEBSITE_URL and TAMREL_BLOG_URL override the addresses compiled in.
class SiteLinks
{
public:
    SiteLinks() = delete;

    // The web site's base address, without a trailing "/" (also the fallback download address).
    static QString website();
    // The web site's address followed by `path` (which begins with "/").
    static QString website_page(const QString &path);
    // The blog's home page.
    static QString blog();

    // The announcement site's folder of announcement pages, an https address ending in "/"
    // (TAMREL_ANNOUNCEMENT_URL overrides it; a value that is not https with a host is ignored).
    static QString announcement_base();
    // The page of one announcement: the folder, then "<fund code>,<report id>.html". Built only
    // from a six-digit fund code and a report id of letters, digits, "_" and "-"; an empty URL
    // for anything else, so a value from the service cannot reshape the link.
    static QUrl announcement_page(const QString &fund_code, const QString &report_id);
    // Opens announcement_page() in the browser (open_in_browser); false when the link is refused.
    static bool open_announcement_page(const QString &fund_code, const QString &report_id);
};
