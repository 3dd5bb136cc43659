#include "market_index/market_feed.h"

#include "common/json_read.h"
#include "components/basic_widget.h"
#include "components/index_card.h"

#include <QGridLayout>
#include <QLabel>
#include <QNetworkReply>
#include <algorithm>
#include <cmath>

namespace market_feed {

net::ReplyCheck frame_check()
{
    net::ReplyCheck check = net::ReplyCheck::api(QString());
    check.payload_optional = true;
    return check;
}

net::ReplyCheck fund_flow_check()
{
    net::ReplyCheck check = net::ReplyCheck::api(QString(), false);
    check.payload_optional = true;
    return check;
}

bool empty_payload(const json &payload)
{
    if (payload.is_null())
        return true;
    if (payload.is_boolean())
        return !payload.get<bool>();
    if (payload.is_number())
        return payload.get<double>() == 0.0;
    if (payload.is_string() || payload.is_array() || payload.is_object())
        return payload.empty() || (payload.is_string() && payload.get_ref<const std::string &>().empty());
    return false;
}

QString frame_failure_text(const net::ReplyResult &result, const QString &error_msg)
{
    if (error_msg.isEmpty())
        return QString();
    switch (result.failed_at) {
    case net::Stage::Network:
    case net::Stage::Status:
        return error_msg + QStringLiteral("失败。");
    case net::Stage::Body:
        return QString();
    case net::Stage::Envelope:
        return error_msg + QStringLiteral("异常。");
    case net::Stage::Payload:
        return error_msg + QStringLiteral("为空。");
    case net::Stage::None:
        return result.ok && empty_payload(result.payload) ? error_msg + QStringLiteral("为空。") : QString();
    }
    return QString();
}

QString fund_flow_failure_text(const net::ReplyResult &result, const QString &kind)
{
    switch (result.failed_at) {
    case net::Stage::Network:
    case net::Stage::Status:
        return QStringLiteral("请求%1资金流数据失败: ").arg(kind) + result.detail;
    case net::Stage::Body:
        return QStringLiteral("解析%1资金流数据异常:(").arg(kind) + result.detail + QStringLiteral(")");
    case net::Stage::Envelope:
    case net::Stage::Payload:
        return QStringLiteral("%1资金流接口返回错误: ").arg(kind) + result.detail;
    case net::Stage::None:
        break;
    }
    return QString();
}

void update_progress(BasicWidget *page, qint64 received, qint64 total, const QString &text)
{
    if (total > 0)
        emit page->status_bar_progress_updated(text, int(double(received) * 100.0 / double(total)));
    if (received == total)
        emit page->status_bar_progress_finished();
}

void retire_earlier_requests(BasicWidget *page, int stamp, const QNetworkReply *keep)
{
    static constexpr char property[] = "tamrel_feed_generation";
    const QVariant last = page->property(property);
    if (last.isValid() && last.toInt() == stamp)
        return;
    page->setProperty(property, stamp);
    if (last.isValid())
        net::abort_calls(page, keep);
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
                         if (reply->error() != QNetworkReply::NoError || !current->is_current(stamp))
                             return;
                         update_progress(page, received, total, text);
                     });
}

void replace_in_flight(QPointer<QNetworkReply> &slot, QNetworkReply *reply)
{
    QPointer<QNetworkReply> previous = slot;
    slot = reply;
    if (previous && previous != reply && previous->isRunning())
        previous->abort();
}

void send_frame_request(BasicWidget *page, const RequestGeneration &generation, QPointer<QNetworkReply> &slot,
                        const QString &endpoint, const QString &progress_text, const QString &error_msg,
                        Fill fill)
{
    const int stamp = generation.current();
    const RequestGeneration *current = &generation;
    auto handle = [page, current, stamp, error_msg, fill](const net::ReplyResult &result) {
        if (!current->is_current(stamp))
            return;
        if (!result.ok || empty_payload(result.payload)) {
            const QString text = frame_failure_text(result, error_msg);
            if (!text.isEmpty())
                emit page->status_bar_text_changed(text);
            return;
        }
        fill(result.payload);
    };
    QNetworkReply *reply = net::call(net::Endpoint::get(endpoint, {}, frame_check()), page, handle, handle);
    connect_progress(page, reply, generation, stamp, progress_text);
    replace_in_flight(slot, reply);
}

void send_fund_flow_request(BasicWidget *page, const RequestGeneration &generation,
                            QPointer<QNetworkReply> &slot, const QString &endpoint, const QString &kind,
                            Fill fill)
{
    const int stamp = generation.current();
    const RequestGeneration *current = &generation;
    auto handle = [page, current, stamp, kind, fill](const net::ReplyResult &result) {
        if (!current->is_current(stamp))
            return;
        if (!result.ok) {
            emit page->status_bar_text_changed(fund_flow_failure_text(result, kind));
            return;
        }
        fill(result.payload.is_null() ? json::array() : result.payload);
    };
    net::Endpoint ep = net::Endpoint::get(
        endpoint, net::make_query({{QStringLiteral("symbol"), QStringLiteral("即时")}}), fund_flow_check());
    ep.content_type.clear();
    QNetworkReply *reply = net::call(ep, page, handle, handle);
    retire_earlier_requests(page, stamp, reply);
    replace_in_flight(slot, reply);
}

namespace {

std::optional<double> number_text(QString text)
{
    const std::optional<double> value = json_read::number(json(text.toStdString()));
    if (value && std::isfinite(*value))
        return value;
    return std::nullopt;
}

} // namespace

std::optional<double> figure(const json &row, const char *key, bool dash_is_zero)
{
    if (!row.is_object())
        return std::nullopt;
    const auto it = row.find(key);
    if (it == row.end())
        return 0.0;
    if (it->is_string()) {
        const QString text = QString::fromStdString(it->get_ref<const std::string &>()).trimmed();
        if (dash_is_zero && text == QLatin1String("-"))
            return 0.0;
        return number_text(text);
    }
    const std::optional<double> value = json_read::number(*it);
    if (value && std::isfinite(*value))
        return value;
    return std::nullopt;
}

} // namespace market_feed
