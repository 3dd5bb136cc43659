/*
 * Shared request handling for the market pages: it turns failures into status texts, reports
 * download progress and abandons requests that a newer refresh has overtaken. A sender takes the
 * page's generation as its stamp, makes the service call, retires requests of earlier stamps and
 * then puts the reply in the feed's slot. The handlers compare that stamp with the current
 * generation when an answer arrives, so a late one is dropped.
 */
#include "market_index/market_feed.h"

#include "components/view_load.h"

#include <QNetworkReply>
#include <QVariant>

namespace market_feed {

QString frame_failure_text(const services::Failure &failure, const QString &error_msg)
{
    if (error_msg.isEmpty())
        return QString();
    switch (failure.stage) {
    case services::Stage::Network:
    case services::Stage::Status:
        return error_msg + QStringLiteral("失败。");
    case services::Stage::Envelope:
        return error_msg + QStringLiteral("异常。");
    case services::Stage::Payload:
        return error_msg + QStringLiteral("为空。");
    case services::Stage::Body:
    case services::Stage::Records:
    case services::Stage::None:
        // For an empty text send_frame_request says nothing in the status bar, but still passes
        // the failure to `told`.
        break;
    }
    return QString();
}

QString fund_flow_failure_text(const services::Failure &failure, const QString &kind)
{
    switch (failure.stage) {
    case services::Stage::Network:
    case services::Stage::Status:
        // The detail is appended after arg(), so a "%1" inside it stays as it is.
        return QStringLiteral("请求%1资金流数据失败: ").arg(kind) + failure.detail;
    case services::Stage::Body:
        return QStringLiteral("解析%1资金流数据异常:(").arg(kind) + failure.detail + QStringLiteral(")");
    case services::Stage::Envelope:
    case services::Stage::Payload:
        return QStringLiteral("%1资金流接口返回错误: ").arg(kind) + failure.detail;
    case services::Stage::Records:
    case services::Stage::None:
        break;
    }
    return QString();
}

void update_progress(BasicWidget *page, qint64 received, qint64 total, const QString &text)
{
    // Qt reports -1 while the size is unknown. 512 of 2048 bytes gives 25.
    if (total > 0)
        emit page->status_bar_progress_updated(text, int(double(received) * 100.0 / double(total)));
    if (received == total)
        emit page->status_bar_progress_finished();
}

void retire_earlier_requests(BasicWidget *page, int stamp, const QNetworkReply *keep)
{
    static constexpr char property[] = "tamrel_feed_generation";
    const QVariant last = page->property(property);
    // The stamp is kept on the page, so its feeds share it. With stamps 1, 1, 2 the first call
    // only records, the second returns here and the third aborts.
    if (last.isValid() && last.toInt() == stamp)
        return;
    page->setProperty(property, stamp);
    if (last.isValid())
        services::abort_calls_but(page, keep);
}

void connect_progress(BasicWidget *page, QNetworkReply *reply, const RequestGeneration &generation, int stamp,
                      const QString &text)
{
    if (!reply)
        return;
    retire_earlier_requests(page, stamp, reply);
    const RequestGeneration *current = &generation;
    QObject::connect(reply, &QNetworkReply::downloadProgress, page,
                     [page, reply, current, stamp, text](qint64 received, qint64 total) {
                         // The error comes first: an aborted reply has one, so `current` is not
                         // read for it, even when the page's members are already gone.
                         if (reply->error() != QNetworkReply::NoError || !current->is_current(stamp))
                             return;
                         update_progress(page, received, total, text);
                     });
    ViewLoad::watch(page, reply, {}, [current, stamp]() { return current->is_current(stamp); });
}

void replace_in_flight(QPointer<QNetworkReply> &slot, QNetworkReply *reply)
{
    QPointer<QNetworkReply> previous = slot;
    // The slot changes before the abort, because abort() emits finished() at once and its handlers
    // should find the new reply here.
    slot = reply;
    if (previous && previous != reply && previous->isRunning())
        previous->abort();
}

void send_fund_flow_request(BasicWidget *page, const RequestGeneration &generation,
                            QPointer<QNetworkReply> &slot, FundFlowCall call, const QString &kind,
                            std::function<void(const QList<services::BoardRow> &)> fill,
                            std::function<void(const services::Failure &)> told, const void *status_view)
{
    const int stamp = generation.current();
    const RequestGeneration *current = &generation;
    auto done = [current, stamp, fill](const QList<services::BoardRow> &rows) {
        if (current->is_current(stamp))
            fill(rows);
    };
    auto failed = [page, current, stamp, kind, fill, told, status_view](const services::Failure &failure) {
        if (!current->is_current(stamp))
            return;
        // Records of another shape count as an empty board: `fill` gets no rows, and neither the
        // status bar nor `told` hears of it.
        if (failure.stage == services::Stage::Records) {
            fill({});
            return;
        }
        page->say_status(fund_flow_failure_text(failure, kind), status_view);
        if (told)
            told(failure);
    };
    QNetworkReply *reply = call(page, done, failed);
    retire_earlier_requests(page, stamp, reply);
    replace_in_flight(slot, reply);
}

} // namespace market_feed
