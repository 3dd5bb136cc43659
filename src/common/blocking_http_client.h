#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <utility>
#include <vector>

// Blocking HTTP calls through libcurl (password reset, installer download). Only https
// addresses are accepted, and http on a loopback address (local service, tests). Redirects are
// followed for downloads only, and only to https. Every call has a time-out and checks the status.
// Where the system loads libraries at run time (dlopen), libcurl is loaded when the first call
// needs it, not linked: a run that never resets a password or downloads an installer never maps
// it. Where it cannot be loaded, every call fails with an error that says so. On Windows, where the
// installer download runs, it is linked. A call's body is kept within the size bound of the
// program's replies (json_limits::body_bound()): one whose announced length passes it is refused at
// its headers, and one without a length is stopped as soon as it passes it; either fails with
// "返回内容过大" and an empty body. A download streams into its file under its own size rules (the
// headers check).
struct BlockingResponse
{
    bool ok = false; // transfer done and status as expected
    long status = 0; // HTTP status (0 when no answer)
    QByteArray body; // the body (empty for downloads, and for a body beyond the size bound)
    // Why it failed: transfer error text, "HTTP <status>", "cancelled", "no reply within <N> ms" or
    // "no connection within <N> ms" (calls), "返回内容过大" (a call's body beyond the size bound),
    // "libcurl cannot be loaded (<file>): <reason>", ...
    QString error;
    bool cancelled = false;
    // The request went out (the connection was made) but no whole reply came: none within the
    // time-out, or the connection closed or was reset before the reply ended (a POST or PUT). A
    // change may have been made all the same.
    bool unanswered = false;
    // A call's body passed the size bound (error "返回内容过大", body empty).
    bool too_large = false;
    qint64 content_length = -1; // downloads: the length the server announced (-1 when none)
};

class BlockingHttpClient
{
public:
    using Items = std::vector<std::pair<QString, QString>>;
    // Called during a download with bytes received and bytes total (0 when unknown).
    using Progress = std::function<void(qint64 received, qint64 total)>;

    // The library file loaded on first use (where it is loaded at run time).
    static constexpr const char *default_library_file = "libcurl.so.4";

    BlockingHttpClient();

    // The library file the calls from now on use (tests: a missing one gives the load failure).
    // Where libcurl is linked, the file only names the library in a failure.
    static void set_library_file(const QString &file);

    // Whole-call time-out in milliseconds (default 15000; downloads use the connect time-out and
    // a low-speed limit instead, see set_download_stall_timeout).
    void set_timeout(int timeout_ms) { timeout_ms_ = timeout_ms; }
    void set_connect_timeout(int timeout_ms) { connect_timeout_ms_ = timeout_ms; }
    // A download that receives nothing for this long fails (default 30000).
    void set_download_stall_timeout(int timeout_ms) { stall_timeout_ms_ = timeout_ms; }
    // Status that counts as success (default 200).
    void set_expected_status(long status) { expected_status_ = status; }
    // Extra headers sent with every call, e.g. {"Authorization", "Bearer ..."}.
    void set_headers(const Items &headers) { headers_ = headers; }
    // Downloads: called once with the final status and the announced length (-1 when none) before
    // the first body byte is stored (or at the end of an empty body). A non-empty result stops the
    // download and becomes its error.
    using HeadersCheck = std::function<QString(long status, qint64 content_length)>;
    void set_download_headers_check(HeadersCheck check) { headers_check_ = std::move(check); }

    BlockingResponse get(const QString &url);
    // Form fields, sent as application/x-www-form-urlencoded.
    BlockingResponse post_form(const QString &url, const Items &fields);
    // A JSON body, sent with the Content-Type "application/json" exactly (no charset).
    BlockingResponse post_json(const QString &url, const QByteArray &json);
    // Form fields sent with PUT as application/x-www-form-urlencoded.
    BlockingResponse put_form(const QString &url, const Items &fields);

    // Streams the body into `file_path` (replaced; removed again on failure). `cancel`, when set
    // by another thread, stops the transfer with cancelled = true.
    BlockingResponse download(const QString &url, const QString &file_path, const Progress &progress = {},
                              const std::atomic_bool *cancel = nullptr);

    // Whether the client accepts the address: https, or http to a loopback host.
    static bool is_allowed_url(const QString &url);

private:
    // `method` empty sends a GET; otherwise `body` goes with that method ("POST", "PUT").
    BlockingResponse perform(const QString &url, const QByteArray &body, const QByteArray &method,
                             const QByteArray &content_type);

    int timeout_ms_ = 15000;
    int connect_timeout_ms_ = 10000;
    int stall_timeout_ms_ = 30000;
    long expected_status_ = 200;
    Items headers_;
    HeadersCheck headers_check_;
};
