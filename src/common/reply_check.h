#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

class QNetworkAccessManager;
class QNetworkReply;
class QObject;

// Building service requests and checking their replies the same way everywhere. The service client
// (service_client.h) builds its requests here and checks each reply here once it has ended, on its
// way up to the call's handlers; nothing here calls back into the client (what a transfer's limits
// did to a reply, TransferLimits tells).
namespace net {

// ---- Requests ----------------------------------------------------------------------------

// Settings base address followed directly by `path` (which begins with "/") and the query.
QUrl service_url(const QString &path, const QUrlQuery &query = {});

// Percent-encodes one path segment taken from data (fund code, id): "/", "?", "#", "%", blanks...
QString path_segment(const QString &value);
QString path_segment(qlonglong value);

// Adds one query item so that the service reads back exactly `value` ("+" goes as %2B,
// "&", "=", "#" and blanks are encoded too).
void add_query_item(QUrlQuery &query, const QString &name, const QString &value);
QUrlQuery make_query(std::initializer_list<std::pair<QString, QString>> items);

// Whether the Authorization header may be sent to `url`: https, or a loopback address.
bool auth_allowed(const QUrl &url);

enum class Auth { None, Token };

// A request with Content-Type (default "application/json;charset=UTF-8") and, for Auth::Token,
// Authorization = "Bearer " + the login token, only where auth_allowed(url).
QNetworkRequest build_request(const QUrl &url, Auth auth = Auth::None,
                              const QByteArray &content_type = "application/json;charset=UTF-8");

// Compact UTF-8 JSON of a body object.
QByteArray json_body(const nlohmann::ordered_json &body);

// ---- Replies -----------------------------------------------------------------------------

enum class Envelope {
    None,            // whole body is the payload (UserInfo, VersionInfo, followed-funds list...)
    ApiResponse,     // `code` must be the number 200 (200.0 too, not the text); detail from `message`
    AccountResponse, // `code` must be the text "0"; detail from `msg`
    NoErrorKey,      // body must not carry the key `error`; detail from `message`
};

enum class Stage { None, Network, Status, Body, Envelope, Payload };

// How a transfer ended, which is what a change (POST, PUT, DELETE) can be judged by: only a whole
// reply tells what the service did with it.
enum class Transfer {
    Whole,    // a whole reply came (any status): the call's checks judge it
    NotSent,  // it cannot have reached the service: connection refused, host not found, a secure
              // connection that failed, no network, or no reply object at all
    TimedOut, // cut by its time-out: the service may have acted, or still may
    Cut,      // the connection was closed, reset or aborted once the request may have gone out,
              // before the whole reply (its status line, or the rest of its body) came
};

// A reader that takes a reply's payload from the parser, event by event as the body is read,
// instead of from a parsed tree (ReplyCheck::payload_reader). It is handed exactly one value: the
// payload member's, or a null when the body lacks it.
class PayloadReader : public nlohmann::json_sax<nlohmann::ordered_json>
{
public:
    // The check sees every parse failure first: a reader is never told of one.
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) final
    {
        return false;
    }
    // JSON text holds no binary values.
    bool binary(binary_t &) final { return true; }

    // Whether the elements that follow in the list being read are only counted: asked as each
    // object in the payload ends. Where it is so, the parse passes over the rest of that list in
    // its own pass without an event for any of them (every byte checked as the parser checks it),
    // and tells the reader how many values and how many objects it passed over; where the rest
    // holds anything the parser would read otherwise (or refuse), it is read event by event as
    // before. Asked until it is so once (the rest of one list is passed over at most), and only
    // where the check says so (ReplyCheck::payload_counts_rest).
    virtual bool counts_rest_of_list() const { return false; }
    virtual void rest_of_list_counted(std::size_t values, std::size_t objects)
    {
        static_cast<void>(values);
        static_cast<void>(objects);
    }
};

// What one handler checks and the texts it shows. Each *_prefix is put before the step's detail.
struct ReplyCheck
{
    // Network error: prefix, followed by the reply's error text when `network_detail`.
    QString network_prefix;
    bool network_detail = true;

    // HTTP status: 0 means no status test. The failure text is `status_text` alone, or (with
    // `status_after_body`, registration/feedback) `status_text` followed by the body's `error`.
    int expected_status = 200;
    QString status_text;
    bool status_after_body = false;
    // With `status_after_body`: whether the expected status still needs a readable body (false:
    // the status alone is success, the body may be anything).
    bool success_needs_body = true;
    // A reply that carries an HTTP status is judged by its status even when the network layer
    // reports it as an error (400 and above); only a reply without any status fails at the
    // network step (feedback).
    bool status_before_network = false;

    // Body: a body that is not UTF-8 JSON gives `parse_prefix` + the parser's text. A body past the
    // size bound is no parse failure: it gives `too_large_prefix` + "返回内容过大" where that is set,
    // else `network_prefix` (the request's failure), else `parse_prefix`.
    QString parse_prefix;
    std::optional<QString> too_large_prefix;

    // Envelope test and its detail. `detail_key` empty means the envelope's own key
    // (`message`, `msg`, `message`). `missing_detail` is shown when that key is absent.
    Envelope envelope = Envelope::ApiResponse;
    QString envelope_prefix;
    QString detail_key;
    QString missing_detail = QStringLiteral("未知错误");

    // Payload: member of the body handed on ("data", or "result" for a paged list); empty means
    // the whole body. A missing payload member is a failure (`payload_prefix` + a short detail)
    // unless `payload_optional`.
    QString payload_key = QStringLiteral("data");
    QString payload_prefix;
    bool payload_optional = false;

    // An HTTP status other than the expected one shows the network detail (the reply's status and
    // the service's text) behind `status_text`, as for a network error (the version check).
    bool status_shows_network_detail = false;

    // Reads the payload member (`payload_key`, not empty) straight from the parser: no tree of it
    // is built. A reader made by this for the reply is handed the member's value as the body is
    // parsed (a member that occurs again is handed to a new reader: the last one counts, as in a
    // tree), and a null when the body lacks it. The checks and their texts are those of the tree;
    // a passed result holds the reader in `reader` and a null `payload`.
    std::function<std::unique_ptr<PayloadReader>()> payload_reader;
    // Whether that reader may have the rest of a list only counted (PayloadReader::
    // counts_rest_of_list). Otherwise it is never asked, and the parser reads the body its quickest
    // way (a parse that can pass over a list reads each byte through a position it can move on).
    bool payload_counts_rest = false;

    // One prefix for every step (the usual case); the status failure then reads prefix + status.
    static ReplyCheck with_prefix(const QString &prefix);
    // Presets for the call families (statuses and envelopes as each family needs), one prefix.
    static ReplyCheck api(const QString &prefix, bool status_test = true);   // data calls, ledger
    static ReplyCheck paged(const QString &prefix, bool status_test = true); // payload "result"
    static ReplyCheck account(const QString &prefix);                        // AccountResponse
    static ReplyCheck plain(const QString &prefix);                          // whole body, status 200
    static ReplyCheck followed(const QString &prefix, int expected_status);  // no `error` key
    static ReplyCheck created(const QString &prefix); // 201 (whatever the body), else detail `error`
};

struct ReplyResult
{
    bool ok = false;
    Stage failed_at = Stage::None;
    QString error;  // the whole failure text: prefix + detail
    QString detail; // the detail alone (error text, parser text, message, ...)
    int http_status = 0;
    Transfer transfer = Transfer::Whole; // how the transfer ended (set by check_reply)
    QByteArray raw;                      // the body as received (empty after a network error)
    // The body passed the size bound (its transfer was stopped there, nothing of it held in `raw`):
    // the body step refuses it as too large.
    bool too_large = false;
    nlohmann::ordered_json body;    // the parsed body (null before the body step)
    nlohmann::ordered_json payload; // the payload member (or the whole body)
    // With ReplyCheck::payload_reader: the reader that read the payload (the body holds a null in
    // the payload's place).
    std::shared_ptr<PayloadReader> reader;

    explicit operator bool() const { return ok; }
};

// Runs the checks in their fixed order (network error, HTTP status, body, envelope, payload),
// stops at the first failure and releases the reply with deleteLater on every path. A null reply
// is a failure at the network step. Details are readable: an HTTP failure gives its status and
// the service's own text, a transfer failure a short reason, an unreadable body a short reason
// (never the parser's text), and "未知错误" where nothing is known; `error` is never empty. A
// failure with HTTP status 401 names the expired sign-in even where the check shows no detail
// otherwise, where the request was made with the sign-in token. An aborted reply is not read.
ReplyResult check_reply(QNetworkReply *reply, const ReplyCheck &check);

// check_reply in two halves, for a body read on another thread. check_reply_start runs the steps
// that need the reply (on the reply's thread) and releases it: true when only the body's own steps
// are left, `result` then holding the status, the transfer and the body in `raw`; false when
// `result` is the whole outcome (a failure, or a check whose status is judged after the body).
// check_reply_body runs the body's steps on such a result, on any thread. Together they give what
// check_reply gives.
bool check_reply_start(QNetworkReply *reply, const ReplyCheck &check, ReplyResult &result);
ReplyResult check_reply_body(ReplyResult result, const ReplyCheck &check);

// How `reply` ended (see Transfer). An HTTP status the network layer reports as an error (400 and
// above) came whole; an ending of the transfer itself after its request may have gone out is Cut,
// also where a status line had already come.
Transfer transfer_of(const QNetworkReply *reply);

// Whether fewer than the announced bytes of `reply`'s body came (`received` of its Content-Length):
// the network layer can end such a reply without an error when the connection closes, so the
// whole body is known to be cut only by its length. A body stopped past the size bound is not cut
// (it is too large).
bool cut_short(const QNetworkReply *reply, qint64 received);

// Whether a change whose checked result is `result` has an unknown outcome: it was timed out or cut
// (Transfer::TimedOut, Transfer::Cut: even where the status line that came would pass the check),
// or a failed 2xx reply came whose body cannot be read (`unreadable`: the call's own reading of the
// body failed). Not known to have failed, so it is never said as a
// failure: sending it again could store it twice.
bool change_unknown(const ReplyResult &result, bool unreadable);

// Checks a body that arrived without a reply object (a blocking call's response, a body its caller
// read from its own transfer, a checked body read again): body, envelope and payload steps only.
ReplyResult check_body(const QByteArray &raw, const ReplyCheck &check);

// The fields of a PagedResult (`page`, `page_size`, `page_count`, `count`, `data`). Integers may
// also arrive as text. Missing fields take the defaults given (ranking lists: 1, PAGE_SIZE, 0, 0).
struct PagedResult
{
    int page = 1;
    int page_size = 0;
    int page_count = 0;
    long long count = 0;
    nlohmann::ordered_json data = nlohmann::ordered_json::array();
};

// Reads `result`; false (with `error`) when it is not an object, a field has a wrong type or
// `data` is not a list, or (with `required`) `page`/`page_count` is missing.
bool read_paged(const nlohmann::ordered_json &result, PagedResult &out, QString *error = nullptr,
                bool required = false);

// Reads an integer that may arrive as a number or as text; false when it is neither.
bool json_int(const nlohmann::ordered_json &value, long long &out);

// The readable detail of a failed transfer: "请求超时"; for an HTTP status, the service's own text
// (its `error`, `message`, `msg` or `detail` in the program's language) or else the status's
// readable reason, followed by "（HTTP <status>）"; or a short reason for the transfer error, also
// where a status below 400 came and the connection broke before the rest of the reply: a connection
// closed after the status line reads "连接在完整应答前中断", one closed before it "连接在应答前被关闭".
// A 401 to a request made with the sign-in token always reads "登录已过期, 请重新登录（HTTP 401）";
// any other request (a sign-in, a registration) shows the service's own words there too. Never the
// network layer's English text where a reason is known. `body` is all of the body that came; one
// short of the announced length is cut, even where the network layer saw no error.
QString network_detail(QNetworkReply *reply, const QByteArray &body);

// The readable detail of a failed HTTP status: the service's own words from `body` (its `error`,
// `message`, `msg` or `detail`, where they are in the program's language) or else the status's
// readable reason, followed by "（HTTP <status>）". A 401 to a request made with the sign-in token
// (`token`) always reads "登录已过期, 请重新登录（HTTP 401）".
QString status_detail(int status, const QByteArray &body, bool token);

// Whether `reply` answers a request made for the signed-in user (build_request with Auth::Token,
// or one that sends an Authorization header).
bool carries_token(const QNetworkReply *reply);

// The readable reason of an HTTP status ("服务器内部错误" for 500). 401 reads "登录已过期, 请重新登录"
// for a request made with the sign-in token (`token`), else "身份验证未通过".
QString status_reason(int status, bool token = true);

} // namespace net
