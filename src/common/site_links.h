#pragma once

#include <QString>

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
};
