#include "blocking_http_client.h"

#include "json_limits.h"

#include <QFile>
#include <QHostAddress>
#include <QUrl>
#include <QUrlQuery>

// The client calls libcurl's functions through the pointers of CurlApi. The type-checking macros of
// the header would wrap curl_easy_setopt and curl_easy_getinfo, which are called that way.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <QtGlobal>

#ifndef Q_OS_WIN
#include <dlfcn.h>
#endif

#include <map>
#include <memory>
#include <mutex>
#include <type_traits>

namespace {

// The few libcurl functions the client calls, with their members in CurlApi.
#define TAMREL_CURL_FUNCTIONS(X)                                                                             \
    X(global_init, curl_global_init)                                                                         \
    X(easy_init, curl_easy_init)                                                                             \
    X(easy_setopt, curl_easy_setopt)                                                                         \
    X(easy_perform, curl_easy_perform)                                                                       \
    X(easy_getinfo, curl_easy_getinfo)                                                                       \
    X(easy_cleanup, curl_easy_cleanup)                                                                       \
    X(easy_strerror, curl_easy_strerror)                                                                     \
    X(slist_append, curl_slist_append)                                                                       \
    X(slist_free_all, curl_slist_free_all)

// Where the system loads libraries at run time (dlopen), the library is loaded on the first
// blocking call rather than linked, so the program does not map it and the thirty-odd libraries it
// brings at every start; only the password reset and the installer download use it. Once loaded it
// stays. On Windows, where the installer download runs, the library is linked.
struct CurlApi
{
#define TAMREL_CURL_MEMBER(member, function) decltype(&function) member = nullptr;
    TAMREL_CURL_FUNCTIONS(TAMREL_CURL_MEMBER)
#undef TAMREL_CURL_MEMBER
    QString error; // why the library cannot be used; empty when it can
};

std::mutex library_mutex;
QString library_file = QString::fromLatin1(BlockingHttpClient::default_library_file);

// Initialises the library of a bound API, unless a function was missing.
void initialise(CurlApi &api, const QString &file)
{
    if (api.error.isEmpty() && api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        api.error = QStringLiteral("libcurl cannot be used (%1): its initialisation failed").arg(file);
}

#ifdef Q_OS_WIN

// The linked library's functions; `file` only names it in a failure.
std::unique_ptr<CurlApi> load_api(const QString &file)
{
    auto api = std::make_unique<CurlApi>();
#define TAMREL_CURL_LINK(member, function) api->member = &function;
    TAMREL_CURL_FUNCTIONS(TAMREL_CURL_LINK)
#undef TAMREL_CURL_LINK
    initialise(*api, file);
    return api;
}

#else

// Loads `file` and looks up the functions: an API whose `error` says what went wrong when the
// library or one of its functions is missing.
std::unique_ptr<CurlApi> load_api(const QString &file)
{
    auto api = std::make_unique<CurlApi>();
    void *library = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char *reason = dlerror();
        api->error =
            QStringLiteral("libcurl cannot be loaded (%1): %2")
                .arg(file, reason ? QString::fromLocal8Bit(reason) : QStringLiteral("unknown reason"));
        return api;
    }
    const auto bind = [&](auto &function, const char *name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
        if (!function && api->error.isEmpty())
            api->error =
                QStringLiteral("libcurl cannot be used (%1): %2 is missing").arg(file, QLatin1String(name));
    };
#define TAMREL_CURL_LOOK_UP(member, function) bind(api->member, #function);
    TAMREL_CURL_FUNCTIONS(TAMREL_CURL_LOOK_UP)
#undef TAMREL_CURL_LOOK_UP
    initialise(*api, file);
    // The library stays loaded for the rest of the run: nothing calls dlclose.
    return api;
}

#endif

#undef TAMREL_CURL_FUNCTIONS

// The API of the library file in use, loaded on first use (each file at most once per run).
const CurlApi &curl()
{
    static std::map<QString, std::unique_ptr<CurlApi>> loaded;
    const std::lock_guard<std::mutex> lock(library_mutex);
    std::unique_ptr<CurlApi> &api = loaded[library_file];
    if (!api)
        api = load_api(library_file);
    return *api;
}

QByteArray form_body(const BlockingHttpClient::Items &fields)
{
    QByteArray body;
    for (const auto &[name, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

// The body of a call, kept within the size bound: a piece that would take it past the bound stops
// the transfer (libcurl hands at most CURL_MAX_WRITE_SIZE bytes at a time, so no more than that is
// read beyond the bound) and nothing more is kept.
struct BodyBuffer
{
    QByteArray *body = nullptr;
    qsizetype bound = 0;
    bool too_large = false;
};

size_t write_to_buffer(char *data, size_t size, size_t count, void *user)
{
    auto *buffer = static_cast<BodyBuffer *>(user);
    const qsizetype piece = static_cast<qsizetype>(size * count);
    if (piece > buffer->bound - buffer->body->size()) {
        buffer->too_large = true;
        return 0; // stops the transfer
    }
    buffer->body->append(data, piece);
    return size * count;
}

struct DownloadState
{
    QFile *file = nullptr;
    const BlockingHttpClient::Progress *progress = nullptr;
    const std::atomic_bool *cancel = nullptr;
    bool write_failed = false;
    const CurlApi *api = nullptr;
    CURL *handle = nullptr;
    const BlockingHttpClient::HeadersCheck *headers_check = nullptr;
    bool headers_checked = false;
    QString headers_error;
};

// Runs the caller's look at the final status and announced length, once per download.
bool headers_accepted(DownloadState *state)
{
    if (state->headers_checked)
        return state->headers_error.isEmpty();
    state->headers_checked = true;
    if (!state->headers_check || !*state->headers_check)
        return true;
    long status = 0;
    curl_off_t length = -1;
    state->api->easy_getinfo(state->handle, CURLINFO_RESPONSE_CODE, &status);
    state->api->easy_getinfo(state->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    state->headers_error = (*state->headers_check)(status, static_cast<qint64>(length));
    return state->headers_error.isEmpty();
}

size_t write_to_file(char *data, size_t size, size_t count, void *user)
{
    auto *state = static_cast<DownloadState *>(user);
    if (!headers_accepted(state))
        return 0; // stops the transfer
    const qint64 wanted = static_cast<qint64>(size * count);
    if (state->file->write(data, wanted) != wanted) {
        state->write_failed = true;
        return 0; // stops the transfer
    }
    return size * count;
}

int download_progress(void *user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t)
{
    auto *state = static_cast<DownloadState *>(user);
    if (state->cancel && state->cancel->load())
        return 1; // aborts with CURLE_ABORTED_BY_CALLBACK
    if (state->progress && *state->progress)
        (*state->progress)(static_cast<qint64>(received), static_cast<qint64>(total));
    return 0;
}

// The handle with what it points at; the error buffer lives exactly as long as the handle
// (libcurl may still write into it while cleaning up). Without a usable library there is no handle.
struct Easy
{
    const CurlApi &api = curl();
    char error_buffer[CURL_ERROR_SIZE] = {0};
    CURL *handle = api.error.isEmpty() ? api.easy_init() : nullptr;
    curl_slist *headers = nullptr;
    ~Easy()
    {
        if (headers)
            api.slist_free_all(headers);
        if (handle)
            api.easy_cleanup(handle);
    }

    template <typename Value> void set(CURLoption option, Value value)
    {
        api.easy_setopt(handle, option, value);
    }
    template <typename Value> void get(CURLINFO info, Value *value) { api.easy_getinfo(handle, info, value); }

    // The options every call shares: address, error buffer, protocols, connect time-out and the
    // extra headers (after `content_type` when one is given).
    void set_common(const QByteArray &url, int connect_timeout_ms, const BlockingHttpClient::Items &extra,
                    const QByteArray &content_type = {})
    {
        set(CURLOPT_URL, url.constData());
        set(CURLOPT_ERRORBUFFER, error_buffer);
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_PROTOCOLS_STR, "http,https");
        set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect_timeout_ms));
        if (!content_type.isEmpty())
            headers = api.slist_append(headers, ("Content-Type: " + content_type).constData());
        for (const auto &[name, value] : extra)
            headers = api.slist_append(headers, (name + QStringLiteral(": ") + value).toUtf8().constData());
        if (headers)
            set(CURLOPT_HTTPHEADER, headers);
    }

    // The transfer's failure text: libcurl's detailed message, or its short one for `code`.
    QString error_text(CURLcode code) const
    {
        return error_buffer[0] ? QString::fromUtf8(error_buffer) : QString::fromUtf8(api.easy_strerror(code));
    }
};

// Why a call cannot start (address refused, no handle); empty when it can.
QString refusal(const QString &url, const Easy &easy)
{
    if (!BlockingHttpClient::is_allowed_url(url))
        return QStringLiteral("address not allowed: only https (or a loopback http) address");
    if (!easy.api.error.isEmpty())
        return easy.api.error;
    if (!easy.handle)
        return QStringLiteral("curl initialisation failed");
    return {};
}

} // namespace

BlockingHttpClient::BlockingHttpClient() = default;

void BlockingHttpClient::set_library_file(const QString &file)
{
    const std::lock_guard<std::mutex> lock(library_mutex);
    library_file = file;
}

bool BlockingHttpClient::is_allowed_url(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return false;
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    if (parsed.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(parsed.host());
    return !address.isNull() && address.isLoopback();
}

BlockingResponse BlockingHttpClient::get(const QString &url)
{
    return perform(url, QByteArray(), QByteArray(), QByteArray());
}

BlockingResponse BlockingHttpClient::post_form(const QString &url, const Items &fields)
{
    return perform(url, form_body(fields), "POST", "application/x-www-form-urlencoded");
}

BlockingResponse BlockingHttpClient::post_json(const QString &url, const QByteArray &json)
{
    return perform(url, json, "POST", "application/json");
}

BlockingResponse BlockingHttpClient::put_form(const QString &url, const Items &fields)
{
    return perform(url, form_body(fields), "PUT", "application/x-www-form-urlencoded");
}

BlockingResponse BlockingHttpClient::perform(const QString &url, const QByteArray &body,
                                             const QByteArray &method, const QByteArray &content_type)
{
    BlockingResponse response;
    Easy easy;
    response.error = refusal(url, easy);
    if (!response.error.isEmpty())
        return response;
    const QByteArray url_bytes = QUrl(url).toEncoded();
    easy.set_common(url_bytes, connect_timeout_ms_, headers_, content_type);
    easy.set(CURLOPT_FOLLOWLOCATION, 0L);
    easy.set(CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_ms_));
    // A body beyond the bound of the program's replies is refused at its headers when its length is
    // announced, and stopped as soon as it passes the bound otherwise.
    BodyBuffer buffer{&response.body, json_limits::body_bound()};
    easy.set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(buffer.bound));
    easy.set(CURLOPT_WRITEFUNCTION, write_to_buffer);
    easy.set(CURLOPT_WRITEDATA, &buffer);
    if (!method.isEmpty()) {
        easy.set(CURLOPT_POST, 1L);
        easy.set(CURLOPT_POSTFIELDS, body.constData());
        easy.set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        if (method != "POST")
            easy.set(CURLOPT_CUSTOMREQUEST, method.constData());
    }

    const CURLcode code = easy.api.easy_perform(easy.handle);
    easy.get(CURLINFO_RESPONSE_CODE, &response.status);
    if (code == CURLE_FILESIZE_EXCEEDED || buffer.too_large) {
        // Nothing of it is kept: a part of a body is no reply.
        response.body = QByteArray();
        response.too_large = true;
        response.error = QStringLiteral("返回内容过大");
        return response;
    }
    if (code == CURLE_OPERATION_TIMEDOUT) {
        // Said with the time-out that ran out, not with the milliseconds libcurl counted.
        curl_off_t connected_us = 0;
        easy.get(CURLINFO_CONNECT_TIME_T, &connected_us);
        response.unanswered = connected_us > 0;
        response.error = response.unanswered
                             ? QStringLiteral("no reply within %1 ms").arg(timeout_ms_)
                             : QStringLiteral("no connection within %1 ms").arg(connect_timeout_ms_);
        return response;
    }
    if (code != CURLE_OK) {
        response.error = easy.error_text(code);
        // The connection closed or was reset once the request may have gone out, before the whole
        // reply: a change may have been made all the same.
        if (!method.isEmpty() && (code == CURLE_GOT_NOTHING || code == CURLE_RECV_ERROR ||
                                  code == CURLE_SEND_ERROR || code == CURLE_PARTIAL_FILE)) {
            curl_off_t connected_us = 0;
            easy.get(CURLINFO_CONNECT_TIME_T, &connected_us);
            response.unanswered = connected_us > 0;
        }
        return response;
    }
    if (response.status != expected_status_) {
        response.error = QStringLiteral("HTTP %1").arg(response.status);
        return response;
    }
    response.ok = true;
    return response;
}

BlockingResponse BlockingHttpClient::download(const QString &url, const QString &file_path,
                                              const Progress &progress, const std::atomic_bool *cancel)
{
    BlockingResponse response;
    Easy easy;
    response.error = refusal(url, easy);
    if (!response.error.isEmpty())
        return response;
    QFile file(file_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        response.error = file.errorString();
        return response;
    }
    DownloadState state;
    state.file = &file;
    state.progress = &progress;
    state.cancel = cancel;
    state.api = &easy.api;
    state.handle = easy.handle;
    state.headers_check = &headers_check_;

    const QByteArray url_bytes = QUrl(url).toEncoded();
    easy.set_common(url_bytes, connect_timeout_ms_, headers_);
    // Redirects are followed, but only to https addresses.
    easy.set(CURLOPT_FOLLOWLOCATION, 1L);
    easy.set(CURLOPT_MAXREDIRS, 5L);
    easy.set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // A transfer that stalls (under 1 byte/s for the stall time) fails; a slow but moving one goes on.
    easy.set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    easy.set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(qMax(1, stall_timeout_ms_ / 1000)));
    easy.set(CURLOPT_WRITEFUNCTION, write_to_file);
    easy.set(CURLOPT_WRITEDATA, &state);
    easy.set(CURLOPT_NOPROGRESS, 0L);
    easy.set(CURLOPT_XFERINFOFUNCTION, download_progress);
    easy.set(CURLOPT_XFERINFODATA, &state);

    const CURLcode code = easy.api.easy_perform(easy.handle);
    easy.get(CURLINFO_RESPONSE_CODE, &response.status);
    curl_off_t announced = -1;
    easy.get(CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    response.content_length = static_cast<qint64>(announced);
    file.close();
    if (code == CURLE_OK)
        headers_accepted(&state); // an empty body never reached write_to_file

    if (!state.headers_error.isEmpty()) {
        response.error = state.headers_error;
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
        response.cancelled = true;
        response.error = QStringLiteral("cancelled");
    } else if (state.write_failed) {
        response.error = QStringLiteral("writing %1 failed: %2").arg(file_path, file.errorString());
    } else if (code != CURLE_OK) {
        response.error = easy.error_text(code);
    } else if (response.status != expected_status_) {
        response.error = QStringLiteral("HTTP %1").arg(response.status);
    } else {
        response.ok = true;
        return response;
    }
    QFile::remove(file_path);
    return response;
}
