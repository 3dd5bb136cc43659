#include "components/list_failure.h"

#include "components/basic_widget.h"
#include "components/view_notice.h"
#include "services/transfer_reason.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QWidget>

QString failure_reason(const services::Failure &failure, QNetworkReply *reply, bool or_detail)
{
    using services::Stage;
    // A transfer that did not end whole is the reason, whatever step found the reply wanting (a
    // call that judges the status first finds a cut body unreadable).
    if (services::transfer_broken(reply))
        return services::refusal_reason(reply);
    if (failure.stage != Stage::Network && failure.stage != Stage::Status)
        return {};
    if (reply)
        return services::refusal_reason(reply);
    if (failure.http_status >= 400)
        return services::status_reason(failure.http_status);
    return or_detail ? failure.detail : QString();
}

QString failure_with_reason(const services::Failure &failure, QNetworkReply *reply)
{
    const QString reason = failure_reason(failure, reply);
    if (reason.isEmpty() || failure.text.contains(reason))
        return failure.text;
    return ViewLoad::failed_status(failure.text, reason);
}

bool tell_load_failure(ViewLoad *load, const QString &box_text, const QString &text, const LoadTell &tell)
{
    if (!load)
        return false;
    // The heading ViewLoad gives: a view that had figures failed to load them again.
    const bool had_figures = load->has_figures() && load->state() != ViewLoad::State::Outdated;
    const QString heading = !tell.heading.isEmpty() ? tell.heading
                            : had_figures           ? ViewLoad::reload_failed_text()
                                                    : ViewLoad::load_failed_text();
    LoadTell told = tell;
    told.status = text;
    const bool boxed = load->failed(box_text, told);
    if (text != box_text) {
        // The click line stays as ViewLoad gave it (only where a reload listens).
        ViewNotice *notice = load->notice();
        notice->show_failed(heading, text, notice->cursor().shape() == Qt::PointingHandCursor);
    }
    // Under a box (or where the box was told before), the status line says it too: the load's
    // newest text is its failure.
    if (boxed || tell.told)
        if (BasicWidget *page = BasicWidget::of(load->page()))
            emit page->status_bar_text_changed(text);
    return boxed;
}

bool tell_load_failure(ViewLoad *load, const services::Failure &failure, QNetworkReply *reply,
                       const LoadTell &tell)
{
    return tell_load_failure(load, failure.text, failure_with_reason(failure, reply), tell);
}
