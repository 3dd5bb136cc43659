/*
 * Resolves the service base address from the environment or the compiled-in default, and formats
 * the version.
 */
#include "settings.h"

#ifndef TAMREL_DEFAULT_SERVICE_BASE_URL
#define TAMREL_DEFAULT_SERVICE_BASE_URL "https://fund.tamrel.example"
#endif

QString Settings::TAMREL_FUND_SERVICE_BASE_URL()
{
    QString base = qEnvironmentVariable("TAMREL_FUND_SERVICE_BASE_URL").trimmed();
    if (base.isEmpty())
        base = QStringLiteral(TAMREL_DEFAULT_SERVICE_BASE_URL);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QString Settings::version_text()
{
    return QStringLiteral("%1.%2.%3").arg(MAJOR_VERSION).arg(MINOR_VERSION).arg(REVISION_NUMBER);
}
