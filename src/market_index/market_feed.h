#pragma once

#include "common/request_generation.h"
#include "components/basic_widget.h"
#include "services/failure.h"
#include "services/market.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class QNetworkReply;

// What the market pages share: the request frame of their feeds (progress and the status-bar
// texts of a failed reply).
namespace market_feed {

// Status text of a failed feed: `error_msg` + "失败。" (no reply or status other than 200),
// + "异常。" (`code` not 200) or + "为空。" (`data` missing or empty); empty for a body that is not
// JSON, for a `data` of another shape, and whenever `error_msg` is empty.
QString frame_failure_text(const services::Failure &failure, const QString &error_msg);

// Status text of a failed fund-flow fetch; `kind` is "行业" or "概念".
QString fund_flow_failure_text(const services::Failure &failure, const QString &kind);

// Progress of a download as the status bar shows it: an update when the size is known, then the
// end of the progress once everything has arrived.
void update_progress(BasicWidget *page, qint64 received, qint64 total, const QString &text);

// A refresh drops what the page asked before: the first request of a newer generation `stamp`
// aborts the page's requests still waiting or on the wire, but `keep` (the new request itself),
// so a hung feed does not hold the page's turn on the network.
void retire_earlier_requests(BasicWidget *page, int stamp, const QNetworkReply *keep);

// Reports the download progress of `reply` on `page` under `text` while `stamp` is the page's
// current generation. An abandoned reply (aborted by a newer request or with its page) reports
// nothing, not even from within the page's destruction. Also retires the page's requests of
// earlier generations (retire_earlier_requests).
void connect_progress(BasicWidget *page, QNetworkReply *reply, const RequestGeneration &generation, int stamp,
                      const QString &text);

// One request per feed in flight: aborts the feed's previous request if it is still running and
// keeps the new one.
void replace_in_flight(QPointer<QNetworkReply> &slot, QNetworkReply *reply);

// The request frame of a market page: `call(page, done, failed)` sends one feed's service call,
// with download progress under `progress_text`; its records go to `fill`; a failure emits its
// frame_failure_text (said for `status_view`, the view it was sent for: see BasicWidget::say_status),
// and a `data` of another shape runs `wrong_shape` when one is given; any other failure reaches
// `told` as well (after the status text), for the view to say it in place. Only
// replies of the page's current generation (taken when sent) reach the page; the feed's request
// still in flight in `slot` is abandoned, and so are the page's requests of earlier generations.
template <class Call, class Fill>
void send_frame_request(BasicWidget *page, const RequestGeneration &generation, QPointer<QNetworkReply> &slot,
                        Call call, const QString &progress_text, const QString &error_msg, Fill fill,
                        std::function<void()> wrong_shape = {},
                        std::function<void(const services::Failure &)> told = {},
                        const void *status_view = nullptr)
{
    const int stamp = generation.current();
    const RequestGeneration *current = &generation;
    auto done = [current, stamp, fill](const auto &records) {
        if (current->is_current(stamp))
            fill(records);
    };
    auto failed = [page, current, stamp, error_msg, wrong_shape, told,
                   status_view](const services::Failure &failure) {
        if (!current->is_current(stamp))
            return;
        if (failure.stage == services::Stage::Records && wrong_shape) {
            wrong_shape();
            return;
        }
        const QString text = frame_failure_text(failure, error_msg);
        if (!text.isEmpty())
            page->say_status(text, status_view);
        if (told)
            told(failure);
    };
    QNetworkReply *reply = call(page, done, failed);
    connect_progress(page, reply, generation, stamp, progress_text);
    replace_in_flight(slot, reply);
}

using FundFlowCall = QNetworkReply *(*)(QObject *, services::Handler<QList<services::BoardRow>>,
                                        services::FailureHandler);

// A fund-flow fetch (no progress of its own): its rows (none when `data` is missing or of another
// shape) handed to `fill`, or a fund_flow_failure_text (said for `status_view`) and the failure to
// `told`.
void send_fund_flow_request(BasicWidget *page, const RequestGeneration &generation,
                            QPointer<QNetworkReply> &slot, FundFlowCall call, const QString &kind,
                            std::function<void(const QList<services::BoardRow> &)> fill,
                            std::function<void(const services::Failure &)> told = {},
                            const void *status_view = nullptr);

} // namespace market_feed
