#include "transfer_limits.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <memory>

namespace net {

namespace {

std::atomic<int> default_timeout_ms{TransferLimits::DEFAULT_TIMEOUT_MS};
std::atomic<int> floor_bytes_per_second{TransferLimits::READ_FLOOR_BYTES_PER_SECOND};
std::atomic<int> floor_window_ms{TransferLimits::READ_FLOOR_WINDOW_MS};

constexpr const char timed_out_property[] = "tamrel_timed_out";
constexpr const char too_large_property[] = "tamrel_too_large";

// The request attribute that marks a request as a change or a read (TransferLimits::set_changing).
constexpr auto changing_attribute = QNetworkRequest::Attribute(QNetworkRequest::User + 0x7a31);

int change_total_limit(int timeout_ms)
{
    return int(std::min<qint64>(qint64(timeout_ms) * TransferLimits::CHANGE_TOTAL_FACTOR,
                                std::numeric_limits<int>::max()));
}

// A single-shot timer of `interval_ms` that counts the whole time `reply` is on the wire: it starts
// as idle_timer's count first does, and progress does not restart it.
QTimer *total_timer(QNetworkReply *reply, int interval_ms, bool now)
{
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    timer->setInterval(interval_ms);
    auto start = [timer]() {
        if (!timer->isActive())
            timer->start();
    };
    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, timer, start);
    QObject::connect(reply, &QNetworkReply::requestSent, timer, start);
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    if (now)
        timer->start();
    return timer;
}

// A repeating timer that runs `cut` when a read delivers less than `bytes_per_second` over a window
// of `window_ms`, the windows counted from the reply's first bytes (before them only the idle count
// runs: a service that takes its time to answer is no slow link). Its end stops it.
void arm_floor(QNetworkReply *reply, int window_ms, int bytes_per_second, const std::function<void()> &cut)
{
    auto *timer = new QTimer(reply);
    timer->setInterval(window_ms);
    const qint64 least = qint64(bytes_per_second) * window_ms / 1000;
    auto received = std::make_shared<qint64>(0);
    auto counted = std::make_shared<qint64>(0); // received at the start of the window
    QObject::connect(reply, &QNetworkReply::downloadProgress, timer, [timer, received](qint64 bytes, qint64) {
        *received = bytes;
        if (!timer->isActive() && bytes > 0)
            timer->start();
    });
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    QObject::connect(timer, &QTimer::timeout, reply, [timer, received, counted, least, cut]() {
        if (*received - *counted < least) {
            timer->stop();
            cut();
            return;
        }
        *counted = *received;
    });
}

} // namespace

int TransferLimits::default_timeout()
{
    return default_timeout_ms.load();
}

void TransferLimits::set_default_timeout(int timeout_ms)
{
    default_timeout_ms.store(timeout_ms);
}

int TransferLimits::read_floor_bytes_per_second()
{
    return floor_bytes_per_second.load();
}

int TransferLimits::read_floor_window_ms()
{
    return floor_window_ms.load();
}

void TransferLimits::set_read_floor(int bytes_per_second, int window_ms)
{
    floor_bytes_per_second.store(bytes_per_second > 0 ? bytes_per_second : READ_FLOOR_BYTES_PER_SECOND);
    floor_window_ms.store(window_ms > 0 ? window_ms : READ_FLOOR_WINDOW_MS);
}

int TransferLimits::read_floor_window(int timeout_ms)
{
    return std::max(read_floor_window_ms(), timeout_ms);
}

bool TransferLimits::is_changing(const QByteArray &method)
{
    return method != "GET" && method != "HEAD";
}

bool TransferLimits::is_changing(const QByteArray &method, const QNetworkRequest &request)
{
    const QVariant marked = request.attribute(changing_attribute);
    return marked.isValid() ? marked.toBool() : is_changing(method);
}

void TransferLimits::set_changing(QNetworkRequest &request, bool changing)
{
    request.setAttribute(changing_attribute, changing);
}

int TransferLimits::total_limit(const QByteArray &method, int timeout_ms)
{
    if (!is_changing(method))
        return 0;
    return change_total_limit(timeout_ms);
}

bool TransferLimits::counts_at_once(const QByteArray &method, const QByteArray &body)
{
    return is_changing(method) && body.isEmpty();
}

QTimer *TransferLimits::idle_timer(QNetworkReply *reply, int interval_ms, bool now)
{
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    timer->setInterval(interval_ms);
    auto start = [timer]() { timer->start(); };
    auto restart = [timer](qint64, qint64) { timer->start(); };
    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, timer, start);
    QObject::connect(reply, &QNetworkReply::requestSent, timer, start);
    QObject::connect(reply, &QNetworkReply::downloadProgress, timer, restart);
    QObject::connect(reply, &QNetworkReply::uploadProgress, timer, restart);
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    if (now)
        timer->start();
    return timer;
}

// Cuts a change that is still not over at its total limit (see total_timer), however it progresses
// and however long it has been idle: its answer is heard until then, since its outcome must be
// told. Cuts a read that stays idle for `timeout_ms` once it is on the wire (see idle_timer) or that
// delivers less than the floor rate (see arm_floor). Each cut is a time-out.
void TransferLimits::arm(QNetworkReply *reply, const QByteArray &method, int timeout_ms, bool now)
{
    if (timeout_ms <= 0)
        return;
    auto cut = [reply]() {
        if (reply->isFinished())
            return;
        mark_timed_out(reply);
        reply->abort();
    };
    if (is_changing(method, reply->request())) {
        QObject::connect(total_timer(reply, change_total_limit(timeout_ms), now), &QTimer::timeout, reply,
                         cut);
    } else {
        QObject::connect(idle_timer(reply, timeout_ms, now), &QTimer::timeout, reply, cut);
        arm_floor(reply, read_floor_window(timeout_ms), read_floor_bytes_per_second(), cut);
    }
}

bool TransferLimits::timed_out(const QNetworkReply *reply)
{
    return reply && reply->property(timed_out_property).toBool();
}

void TransferLimits::mark_timed_out(QNetworkReply *target)
{
    target->setProperty(timed_out_property, true);
}

bool TransferLimits::too_large(const QNetworkReply *reply)
{
    return reply && reply->property(too_large_property).toBool();
}

void TransferLimits::mark_too_large(QNetworkReply *reply)
{
    reply->setProperty(too_large_property, true);
}

} // namespace net
