#include "blocking_http_client.h"

#include <QFile>
#include <QHostAddress>
#include <QUrl>
#include <QUrlQuery>
#include <curl/curl.h>
#include <mutex>

namespace {

void global_init()
{
    static std::once_flag once;
    std::call_once(once, []() { curl_global_init(CURL_GLOBAL_DEFAULT); });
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

size_t write_to_buffer(char *data, size_t size, size_t count, void *user)
{
    auto *buffer = static_cast<QByteArray *>(user);
    buffer->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

struct DownloadState
{
    QFile *file = nullptr;
    const BlockingHttpClient::Progress *progress = nullptr;
    const std::atomic_bool *cancel = nullptr;
    bool write_failed = false;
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
    curl_easy_getinfo(state->handle, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(state->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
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
// (libcurl may still write into it while cleaning up).
struct Easy
{
    char error_buffer[CURL_ERROR_SIZE] = {0};
    CURL *handle = curl_easy_init();
    curl_slist *headers = nullptr;
    ~Easy()
    {
        if (headers)
            curl_slist_free_all(headers);
        if (handle)
            curl_easy_cleanup(handle);
    }

    // The options every call shares: address, error buffer, protocols, connect time-out and the
    // extra headers (after `content_type` when one is given).
    void set_common(const QByteArray &url, int connect_timeout_ms, const BlockingHttpClient::Items &extra,
                    const QByteArray &content_type = {})
    {
        curl_easy_setopt(handle, CURLOPT_URL, url.constData());
        curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_buffer);
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect_timeout_ms));
        if (!content_type.isEmpty())
            headers = curl_slist_append(headers, ("Content-Type: " + content_type).constData());
        for (const auto &[name, value] : extra)
            headers = curl_slist_append(headers, (name + QStringLiteral(": ") + value).toUtf8().constData());
        if (headers)
            curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    }

    // The transfer's failure text: libcurl's detailed message, or its short one for `code`.
    QString error_text(CURLcode code) const
    {
        return error_buffer[0] ? QString::fromUtf8(error_buffer)
                               : QString::fromUtf8(curl_easy_strerror(code));
    }
};

// Why a call cannot start (address refused, no handle); empty when it can.
QString refusal(const QString &url, const Easy &easy)
{
    if (!BlockingHttpClient::is_allowed_url(url))
        return QStringLiteral("address not allowed: only https (or a loopback http) address");
    if (!easy.handle)
        return QStringLiteral("curl initialisation failed");
    return {};
}

} // namespace

BlockingHttpClient::BlockingHttpClient()
{
    global_init();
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
    curl_easy_setopt(easy.handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy.handle, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_ms_));
    curl_easy_setopt(easy.handle, CURLOPT_WRITEFUNCTION, write_to_buffer);
    curl_easy_setopt(easy.handle, CURLOPT_WRITEDATA, &response.body);
    if (!method.isEmpty()) {
        curl_easy_setopt(easy.handle, CURLOPT_POST, 1L);
        curl_easy_setopt(easy.handle, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(easy.handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        if (method != "POST")
            curl_easy_setopt(easy.handle, CURLOPT_CUSTOMREQUEST, method.constData());
    }

    const CURLcode code = curl_easy_perform(easy.handle);
    curl_easy_getinfo(easy.handle, CURLINFO_RESPONSE_CODE, &response.status);
    if (code != CURLE_OK) {
        response.error = easy.error_text(code);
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
    state.handle = easy.handle;
    state.headers_check = &headers_check_;

    const QByteArray url_bytes = QUrl(url).toEncoded();
    easy.set_common(url_bytes, connect_timeout_ms_, headers_);
    // Redirects are followed, but only to https addresses.
    curl_easy_setopt(easy.handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy.handle, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy.handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // A transfer that stalls (under 1 byte/s for the stall time) fails; a slow but moving one goes on.
    curl_easy_setopt(easy.handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy.handle, CURLOPT_LOW_SPEED_TIME,
                     static_cast<long>(qMax(1, stall_timeout_ms_ / 1000)));
    curl_easy_setopt(easy.handle, CURLOPT_WRITEFUNCTION, write_to_file);
    curl_easy_setopt(easy.handle, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(easy.handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy.handle, CURLOPT_XFERINFOFUNCTION, download_progress);
    curl_easy_setopt(easy.handle, CURLOPT_XFERINFODATA, &state);

    const CURLcode code = curl_easy_perform(easy.handle);
    curl_easy_getinfo(easy.handle, CURLINFO_RESPONSE_CODE, &response.status);
    curl_off_t announced = -1;
    curl_easy_getinfo(easy.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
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
