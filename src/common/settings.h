#pragma once

#include "common/app_version.h"

#include <QString>

// Fixed service constants. Never instantiated; every value is read as a class member.
class Settings
{
public:
    Settings() = delete;

    // The service base address (scheme and host, no trailing "/"). The environment variable
    // TAMREL_FUND_SERVICE_BASE_URL overrides the address compiled in; read on every call so
    // tests can point it at the local stand-in service.
    static QString TAMREL_FUND_SERVICE_BASE_URL();

    // Placed directly before the login token in the Authorization header.
    static constexpr const char TAMREL_FUND_AUTH_TYPE[] = "Bearer ";
    static constexpr int PAGE_SIZE = 100;
    static constexpr int INTERNAL_VERSION = 202605261;
    static constexpr const char PUBLISH_DATE[] = "2026-05-26";
    // The program's version: the project version of the build (generated common/app_version.h).
    static constexpr int MAJOR_VERSION = TAMREL_VERSION_MAJOR;
    static constexpr int MINOR_VERSION = TAMREL_VERSION_MINOR;
    static constexpr int REVISION_NUMBER = TAMREL_VERSION_PATCH;

    // "major.minor.revision", e.g. "1.2.0".
    static QString version_text();
};
