#pragma once

#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

class Communicate;
class UpdateDialog;

// Sent as the "User-Agent" header of the installer download.
extern const char REQUEST_USER_AGENT[];

// Streams the installer from the owner's download_url into its file_name on a thread of its own,
// reporting status texts and whole percentages through `signals_`. Both values are copied from the
// owner when the thread is built, so a later change in the dialog cannot reach a running download.
//
// The body goes into "<file>.part" first and replaces the destination only when the server said 200,
// announced a length and every announced byte arrived; any other outcome leaves an earlier file as
// it was and ends with a failure text. The value 100 is sent only after that.
class DownloadThread : public QThread
{
    Q_OBJECT

public:
    // `parent` owns the thread (Qt parent) and receives its signals in show_tip and download_update.
    explicit DownloadThread(UpdateDialog *parent);
    ~DownloadThread() override;

    // Asks a running download to stop (safe from any thread); run() then ends with a failure text.
    void cancel();
    bool is_cancelled() const { return cancel_requested_.load(); }

    // The progress text of one report: "The file has been downloaded:(<count> Byte/<size> Byte) <p>%",
    // p being count ÷ size × 100 rounded to two decimals (half to even), written with at least one.
    static QString progress_text(qint64 data_count, qint64 content_size);
    // The whole percentage, fraction dropped.
    static int progress_value(qint64 data_count, qint64 content_size);

    UpdateDialog *parent = nullptr;
    std::unique_ptr<Communicate> signals_; // "signals" is taken by Qt

    // Time-outs of the transfer (set before start; tests shorten them).
    int connect_timeout_ms = 15000;
    int stall_timeout_ms = 30000;

protected:
    void run() override;

private:
    void report_progress(qint64 data_count, qint64 content_size);

    QString file_name_;
    QString download_url_;
    std::atomic_bool cancel_requested_{false};
    int last_value_ = -1;
};
