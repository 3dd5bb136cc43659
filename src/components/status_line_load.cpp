#include "components/status_line_load.h"

#include "components/basic_widget.h"
#include "services/transfer_reason.h"

#include <QNetworkReply>

#include <memory>
#include <utility>

namespace status_line_load {

void started(BasicWidget *page, const QString &start_text)
{
    if (page && !start_text.isEmpty())
        emit page->status_bar_text_changed(start_text);
}

void watch(BasicWidget *page, QNetworkReply *reply, const QString &failed_text, std::function<bool()> current)
{
    if (!page || !reply)
        return;
    auto still_current = std::make_shared<std::function<bool()>>(std::move(current));
    // The progress goes as the error is known, before the reply's finished() handlers (a box of the
    // page) run; the status line says what failed once they have (after the page's own texts).
    QObject::connect(reply, &QNetworkReply::errorOccurred, page,
                     [page, still_current](QNetworkReply::NetworkError) {
                         if (*still_current && !(*still_current)())
                             return;
                         emit page->status_bar_progress_finished();
                     });
    if (failed_text.isEmpty())
        return;
    QObject::connect(reply, &QNetworkReply::finished, page, [page, reply, failed_text, still_current]() {
        if (reply->error() == QNetworkReply::NoError || (*still_current && !(*still_current)()))
            return;
        emit page->status_bar_text_changed(failed_status(failed_text, services::transfer_reason(reply)));
    });
}

QString failed_status(const QString &failed_text, const QString &reason)
{
    if (reason.isEmpty())
        return failed_text;
    QString text = failed_text;
    while (text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text + QStringLiteral(": ") + reason;
}

} // namespace status_line_load
