#pragma once

#include "common/request_generation.h"
#include "common/service_client.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

class BasicWidget;
class IndexCardWidget;
class QGridLayout;
class QNetworkReply;

// What the market pages share: the request frame of their feeds (progress and the status-bar
// texts of a failed reply) and the tolerant reading of a figure from a feed row (the cards read
// theirs through market_cards).
namespace market_feed {

using json = nlohmann::ordered_json;

// The check of a frame request: HTTP status 200, a JSON body, `code` 200; `data` is handed on
// whatever it holds (empty_payload tells whether it counts as empty).
net::ReplyCheck frame_check();
// The check of a fund-flow fetch: no status test, a JSON body, `code` 200, `data` optional.
net::ReplyCheck fund_flow_check();

// Status text of a failed frame reply: `error_msg` + "失败。" (no reply or status other than 200),
// + "异常。" (`code` not 200) or + "为空。" (`data` missing or empty); empty for a body that is not
// JSON and whenever `error_msg` is empty.
QString frame_failure_text(const net::ReplyResult &result, const QString &error_msg);
// Whether a payload counts as empty: null, false, 0, an empty text, list or object.
bool empty_payload(const json &payload);

// Status text of a failed fund-flow fetch; `kind` is "行业" or "概念".
QString fund_flow_failure_text(const net::ReplyResult &result, const QString &kind);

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

using Fill = std::function<void(const json &)>;

// The request frame of a market page: GET `endpoint` (Content-Type JSON), download progress under
// `progress_text`, a non-empty `data` handed to `fill`; a failure emits its frame_failure_text.
// Only replies of the page's current generation (taken when sent) reach the page; the feed's
// request still in flight in `slot` is abandoned, and so are the page's requests of earlier
// generations.
void send_frame_request(BasicWidget *page, const RequestGeneration &generation, QPointer<QNetworkReply> &slot,
                        const QString &endpoint, const QString &progress_text, const QString &error_msg,
                        Fill fill);
// A fund-flow fetch (`symbol` = 即时, no header of its own): `data` (an empty list when missing)
// handed to `fill`, or a fund_flow_failure_text.
void send_fund_flow_request(BasicWidget *page, const RequestGeneration &generation,
                            QPointer<QNetworkReply> &slot, const QString &endpoint, const QString &kind,
                            Fill fill);

// A figure of a feed row: a JSON number or a decimal text; a missing member reads 0; "-" reads 0
// when `dash_is_zero`. Null, other types, non-numeric texts and non-finite values give nothing,
// and so does a row that is not an object.
std::optional<double> figure(const json &row, const char *key, bool dash_is_zero = false);

} // namespace market_feed
