/*
 * Fetches a file on a worker thread into a ".part" file and moves it to its final name once its
 * size equals the announced length. The constructor copies the address and file name from the
 * dialog and connects the signals; run then checks, transfers, compares and renames in that order,
 * and each failure on the way sends one text and ends the run. The cancel flag is shared between
 * the threads: cancel sets it, and the HTTP client gets its address.
 */
#include "download_thread.h"

#include "communicate.h"
#include "update_dialog.h"

#include "common/blocking_http_client.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

const char REQUEST_USER_AGENT[] =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/69.0.3497.100 Safari/537.36";

DownloadThread::DownloadThread(UpdateDialog *parent)
    : QThread(parent), parent(parent), signals_(std::make_unique<Communicate>())
{
    Q_ASSERT(parent);
    file_name_ = parent->file_name;
    download_url_ = parent->download_url;
    // run emits these from the worker thread while the dialog lives in another, so Qt queues the
    // calls and the widgets are updated in the dialog's thread.
    connect(signals_.get(), &Communicate::tipSignal, parent, &UpdateDialog::show_tip);
    connect(signals_.get(), &Communicate::downloadUpdateSignal, parent, &UpdateDialog::download_update);
}

DownloadThread::~DownloadThread()
{
    // A QThread must not be destroyed while it runs. The flag is set first so that wait is short,
    // and the members that run uses are still alive until it returns.
    cancel();
    wait();
}

void DownloadThread::cancel()
{
    cancel_requested_.store(true);
}

QString DownloadThread::progress_text(qint64 data_count, qint64 content_size)
{
    const double now_jd =
        content_size > 0 ? static_cast<double>(data_count) / static_cast<double>(content_size) * 100.0 : 0.0;
    // printf rounds the exact binary value, an exact half to the even digit (0.125 gives 0.12).
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", now_jd);
    QString percent = QString::fromLatin1(buffer);
    // Trailing zeros go but one decimal stays: "50.00" becomes "50.0", "12.50" becomes "12.5" and
    // "33.33" is kept.
    while (percent.endsWith(QLatin1Char('0')) && !percent.endsWith(QLatin1String(".0")))
        percent.chop(1);
    return tr("The file has been downloaded:(%1 Byte/%2 Byte) %3%")
        .arg(QString::number(data_count), QString::number(content_size), percent);
}

int DownloadThread::progress_value(qint64 data_count, qint64 content_size)
{
    if (content_size <= 0)
        return 0;
    // Multiplying first keeps the percentage in whole numbers, 999 of 1000 giving 99; the product
    // fits 64 bits up to about 92 petabytes.
    return static_cast<int>(data_count * 100 / content_size);
}

void DownloadThread::report_progress(qint64 data_count, qint64 content_size)
{
    const int value = progress_value(data_count, content_size);
    // Chunks that do not change the whole percentage are dropped, which keeps the dialog's event
    // queue short.
    if (value == last_value_)
        return;
    last_value_ = value;
    emit signals_->tipSignal(progress_text(data_count, content_size));
    emit signals_->downloadUpdateSignal(value);
}

void DownloadThread::run()
{
    emit signals_->tipSignal(tr("Downloading update files..."));
    // No percentage equals -1, so the first report of a run gets through even when it is 0.
    last_value_ = -1;
    const QString file_path = file_name_;
    const QString part_path = file_path + QStringLiteral(".part");
    const auto fail = [this](const QString &cause) {
        emit signals_->tipSignal(tr("Failed to update file:%1").arg(cause));
    };

    if (file_path.isEmpty()) {
        fail(tr("no destination file"));
        return;
    }
    if (!BlockingHttpClient::is_allowed_url(download_url_)) {
        fail(tr("the download address is not a secure (https) address: %1").arg(download_url_));
        return;
    }

    BlockingHttpClient client;
    client.set_connect_timeout(connect_timeout_ms);
    client.set_download_stall_timeout(stall_timeout_ms);
    client.set_headers({{QStringLiteral("User-Agent"), QString::fromLatin1(REQUEST_USER_AGENT)}});
    qint64 content_size = -1;
    // The returned text is the cause of a refusal, empty when there is none. content_size is set
    // only by a 200 answer with a length, and both the progress and the final size check measure
    // against it.
    client.set_download_headers_check([&content_size](long status, qint64 length) -> QString {
        if (status != 200)
            return tr("the server answered with status %1").arg(status);
        if (length < 0)
            return tr("the server did not announce the file size");
        content_size = length;
        return QString();
    });

    // 100 is held back until the whole file is in place.
    const auto progress = [this, &content_size](qint64 received, qint64) {
        if (content_size > 0 && received > 0 && received < content_size)
            report_progress(received, content_size);
    };
    const BlockingResponse response = client.download(download_url_, part_path, progress, &cancel_requested_);
    if (!response.ok) {
        QFile::remove(part_path);
        fail(response.cancelled ? tr("the download was cancelled") : response.error);
        return;
    }

    // The size is taken from the file on disk, so bytes that were received but not written count
    // as missing.
    const qint64 data_count = QFileInfo(part_path).size();
    if (content_size < 0 || data_count != content_size) {
        QFile::remove(part_path);
        fail(tr("the file arrived incomplete (%1/%2)").arg(data_count).arg(content_size));
        return;
    }
    // QFile::rename does not overwrite, so the earlier file has to go first; that happens only
    // once the new one is complete.
    if (QFile::exists(file_path) && !QFile::remove(file_path)) {
        QFile::remove(part_path);
        fail(tr("the old file cannot be replaced: %1").arg(file_path));
        return;
    }
    if (!QFile::rename(part_path, file_path)) {
        QFile::remove(part_path);
        fail(tr("the file cannot be written: %1").arg(file_path));
        return;
    }

    // This report gives 100, which enables the dialog's install button; an empty file is skipped,
    // as it has no percentage.
    if (content_size > 0)
        report_progress(data_count, content_size);
    // Sent after the 100, so this text replaces the one the dialog writes on that value.
    emit signals_->tipSignal(tr("Update file download complete"));
}
