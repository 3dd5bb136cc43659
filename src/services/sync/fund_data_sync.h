#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

class FileLogHandler;
class FundArchiveSyncWorker;
class LogHandler;
class QNetworkReply;
class QThread;
class SequentialThreadManager;

// One fund data synchronisation at a time: downloads the five bulk lists one after another
// (fund archive, open-end net values, money-market earnings, exchange-traded net values,
// ratings), keeps them in memory, and only when all five have arrived hands each list to a
// FundArchiveSyncWorker; the workers write them into the local database strictly one after
// another. The FundDataSyncMark is set before the first worker writes and cleared when the run
// completes with every list stored (a list that came without rows has nothing to store), so a run cut
// off while writing, or one whose write was refused, is noticed at the next start. When the database
// file is found damaged and made again while the workers write (DatabaseRepair), the lists are written
// once more into the new file, so the run still completes. Every step is reported
// through the signals below (status bar, log view, failure box) and goes to the run log, whose lines the log
// view shows and the file <home>/zodururoze/log/fund_archive_sync.log keeps.
//
// It touches no widget: the main window owns one instance, forwards its toolbar command to it and
// connects its command, log dock, status bar and error box to the signals. Everything here runs on
// the user-interface thread; the workers report through queued signals.
class FundDataSync : public QObject
{
    Q_OBJECT

public:
    using FundList = std::shared_ptr<const nlohmann::ordered_json>;

    explicit FundDataSync(QObject *parent = nullptr);
    // Stops a running synchronisation first (see stop()).
    ~FundDataSync() override;

    // Slot of the toolbar command: starts a run.
    void on_fund_data_sync();
    // Starts a run: reports sync_started (the command is disabled, the log view shown and
    // cleared), opens the log file and sends the first request. Does nothing while a run is going.
    void start_sync_data();
    // Builds the five workers from the downloaded lists and starts the first.
    void start_threads();

    // Ends a running synchronisation for good (the program is quitting): a download in flight is
    // dropped, the worker that is writing finishes its batch and is waited for, and no further
    // worker writes anything. Called on QCoreApplication::aboutToQuit and from the destructor.
    void stop();

    bool is_running() const { return running_; }

    // The current (or last) run's state.
    SequentialThreadManager *manager() const { return manager_.get(); }
    const std::vector<std::unique_ptr<FundArchiveSyncWorker>> &workers() const { return workers_; }
    QDateTime start_sync_time() const { return start_sync_time_; }
    QDateTime end_sync_time() const { return end_sync_time_; }
    // The list stored under a key of the run ("fund_archive_list", ..., "fund_rating_list");
    // null when the key is not stored or its reply carried no list.
    FundList fund_data(const QString &key) const;
    bool has_fund_data(const QString &key) const { return dct_fund_data_.count(key) > 0; }

    // The completion text for an elapsed time in seconds:
    // "Synchronized completion, time used: <seconds> s.", in Chinese "同步完成,用时：<seconds>秒."
    static QString completion_text(double seconds);

    // What a run's workers stored: the lists written with at least one row, out of all, and the rows
    // left out because their identity could not be read.
    struct RunOutcome
    {
        int list_count = 5;
        int stored_lists = 0;
        qsizetype left_out_rows = 0;
    };
    // The status line at the end of a run: the completion text when every list was stored; otherwise
    // that nothing, or only some of the lists, were stored
    // ("同步未保存任何数据,用时：<seconds>秒,详见日志。", "同步未完成：<n>/<count>
    // 项数据已保存,用时：<seconds>秒,详见日志。"), or that rows were left out.
    static QString outcome_text(const RunOutcome &outcome, double seconds);
    // The status line after a failed download, with the text of its box as the reason:
    // "Data request error, synchronization stopped: <reason>", in Chinese "请求数据异常，同步中断:<reason>".
    static QString stopped_text(const QString &reason);

    // What the check of one bulk body found: the list (null when the reply carried none) or the
    // failure text of the step.
    struct BodyOutcome
    {
        bool ok = false;
        QString failure;
        FundList list;
    };
    // Checks the body of download `step` (0..4, in the order of the run) the way a run does before
    // it keeps the list.
    static BodyOutcome check_bulk_body(const QByteArray &raw, int step);

    // Logger name and the log file's base name.
    static constexpr const char LOGGER_NAME[] = "fund_archive_sync_logger";
    static constexpr const char LOG_FILE_NAME[] = "fund_archive_sync";

signals:
    // A run has begun: the command is off until sync_finished, and the log view is shown and
    // emptied before the run's first line.
    void sync_started();
    // One line of the run log as the log file holds it, for the log view.
    void log_line(const QString &line);
    // A download failed: the text of the error box. The receiver shows the box before the run
    // ends (a direct connection); sync_finished(false) follows unless stop() ended the run meanwhile.
    void download_failed(const QString &text);

    // Status-bar notice, progress label and bar, and hiding them again; the main window connects
    // these to set_notify_status_text, update_status_bar_progress, finish_status_bar_progress and
    // hide_request_progress.
    void notify_status_text(const QString &text);
    void status_bar_progress(const QString &text, int percent);
    void status_bar_progress_finished();
    void request_progress_hidden();

    // The run's five workers have been built and the first started; manager() is the new queue
    // (the previous run's queue and workers are gone).
    void threads_started();

    // A run has ended (the command works again): `completed` after the last worker, false after a
    // failed download or stop().
    void sync_finished(bool completed);

private:
    // The five chained downloads.
    void request_query_fund_archive_list();
    void handle_query_fund_archive_list_response(QNetworkReply *reply);
    void request_query_fund_net_value_list();
    void handle_query_fund_net_value_list_response(QNetworkReply *reply);
    void request_query_money_fund_real_time_earnings_list();
    void handle_query_money_fund_real_time_earnings_list_response(QNetworkReply *reply);
    void request_query_exchange_traded_fund_net_value_list();
    void handle_query_exchange_traded_fund_net_value_list_response(QNetworkReply *reply);
    void request_query_fund_rating_all();
    void handle_query_fund_rating_all_response(QNetworkReply *reply);
    void update_query_remote_request_progress(qint64 received, qint64 total);

    // Worker reports.
    void on_handle_result(const QString &text);
    void on_handle_error(const QString &text);
    void on_handle_progress(const QString &text, int percent);
    void on_handle_finished();

    void send_step(int step);
    void handle_step_reply(int step, QNetworkReply *reply);
    void continue_after_body(int step, BodyOutcome outcome);
    void fail_step(const QString &box_text);
    void notify(const QString &text);
    void release_in_background(std::vector<FundList> lists);
    void open_log();
    void close_log();

    std::map<QString, FundList> dct_fund_data_;
    std::vector<FundList> previous_lists_; // the last run's lists, freed once its workers go
    QDateTime start_sync_time_;
    QDateTime end_sync_time_;
    qint64 start_sync_usecs_ = 0; // the start in microseconds, for the elapsed time
    std::unique_ptr<FileLogHandler> file_handler_;
    std::unique_ptr<LogHandler> log_view_; // hands each line to log_line
    std::unique_ptr<SequentialThreadManager> manager_;
    std::vector<std::unique_ptr<FundArchiveSyncWorker>> workers_;
    QPointer<QNetworkReply> reply_in_flight_;
    QByteArray body_;                          // the body of the reply in flight, as far as it has arrived
    QPointer<QThread> parser_;                 // checks the body of the latest reply
    std::vector<QPointer<QThread>> releasers_; // free big lists; waited for on destruction
    int run_id_ = 0;
    bool running_ = false;
    int replacements_at_write_ = 0; // OptionSql::replacements() when the workers began
    bool written_again_ = false;    // the run's lists have been written a second time
};
