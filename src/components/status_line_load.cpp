/*
 * Forwards its calls to ViewLoad, which does the work and defines the behaviour; nothing is stored
 * here, and the `current` function is moved along rather than copied.
 */
#include "components/status_line_load.h"

#include "components/view_load.h"

#include <utility>

namespace status_line_load {

void started(BasicWidget *page, const QString &start_text)
{
    ViewLoad::status_started(page, start_text);
}

void watch(BasicWidget *page, QNetworkReply *reply, const QString &failed_text, std::function<bool()> current)
{
    ViewLoad::watch(page, reply, failed_text, std::move(current));
}

QString failed_status(const QString &failed_text, const QString &reason)
{
    return ViewLoad::failed_status(failed_text, reason);
}

} // namespace status_line_load
