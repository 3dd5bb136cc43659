#include "services/sync/fund_data_sync.h"

#include "services/sync/fund_archive_sync_event.h"
#include "services/sync/fund_data_sync_mark.h"

#include "common/clock.h"
#include "common/file_log_handler.h"
#include "common/json_limits.h"
#include "common/json_text.h"
#include "common/log_formatter.h"
#include "common/log_handler.h"
#include "common/logger.h"
#include "common/reply_check.h"
#include "common/service_client.h"
#include "common/thread_manager.h"
#include "common/utils.h"
#include "options/option_sql.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QThread>

#include <functional>

#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

namespace {

// The five downloads of a run, in order.
struct Step
{
    const char *path;
    const char *key;         // key of the list in the run's data
    const char *after_reply; // notice after its reply
    const char *after_next;  // notice after sending the next request (none for the last step)
    const char *parse_prefix;
};

const Step STEPS[] = {
    {"/fund/fund_archive_list", "fund_archive_list", "请求远程基金档案数据完成.",
     "开始请求远程开放式基金净值数据...", "解析基金档案信息失败:("},
    {"/fund/open_fund_net_value_list", "open_fund_net_value_list", "请求远程开放式基金净值数据完成.",
     "开始请求远程货币型基金增长数据...", "解析获取基金净值打败:("},
    {"/fund/money_fund_real_time_earnings_list", "money_fund_real_time_earnings_list",
     "请求远程货币型基金增长数据完成.", "开始请求远程场内交易基金净值数据...", "解析货币基金收益数据失败:("},
    {"/fund/exchange_traded_fund_net_value_list", "exchange_traded_fund_net_value_list",
     "请求远程场内交易基金净值数据完成.", "开始请求远程基金评级数据...", "解析场内交易基金净值数据失败:("},
    {"/fund/fund_rating_all", "fund_rating_list", "请求远程基金评级数据完成.", nullptr,
     "解析基金评级数据失败:("},
};
constexpr int STEP_COUNT = int(sizeof STEPS / sizeof STEPS[0]);

// Bytes taken from a reply at a time (an announced length is reserved in advance only within the
// size bound: a longer one is refused at its headers).
constexpr qint64 READ_CHUNK = 256 * 1024;

// The five workers, in the order they run, with the list each one writes.
struct WorkerStep
{
    const char *sync_type;
    const char *key;
    const char *empty_warning; // log line when the list came without rows
};

const WorkerStep WORKER_STEPS[] = {
    {FundArchiveSyncWorker::SYNC_ARCHIVE, "fund_archive_list", "远程基金档案数据为空, 本地基金档案未更新。"},
    {FundArchiveSyncWorker::SYNC_OPEN_FUND_NET_VALUE, "open_fund_net_value_list",
     "远程开放式基金净值数据为空, 本地开放式基金净值未更新。"},
    {FundArchiveSyncWorker::SYNC_MONEY_FUND_REAL_TIME_EARNINGS, "money_fund_real_time_earnings_list",
     "远程货币型基金收益数据为空, 本地货币型基金收益未更新。"},
    {FundArchiveSyncWorker::SYNC_EXCHANGE_TRADED_FUND_NET_VALUE, "exchange_traded_fund_net_value_list",
     "远程场内交易基金净值数据为空, 本地场内交易基金净值未更新。"},
    {FundArchiveSyncWorker::SYNC_FUND_RATING_ALL, "fund_rating_list",
     "远程基金评级数据为空, 本地基金评级未更新。"},
};

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// The main window's translations.
QString main_window_tr(const char *source)
{
    return QCoreApplication::translate("MainWindow", source);
}

Logger &sync_logger()
{
    return Logger::get(QString::fromLatin1(FundDataSync::LOGGER_NAME));
}

// The log sink of the log view: each formatted line goes to `line`.
class LineLogHandler : public LogHandler
{
public:
    explicit LineLogHandler(std::function<void(const QString &)> line) : line_(std::move(line)) {}
    void emit_(const LogRecord &record) override { line_(format(record)); }

private:
    std::function<void(const QString &)> line_;
};

} // namespace

FundDataSync::FundDataSync(QObject *parent)
    : QObject(parent), start_sync_time_(Clock::now()), end_sync_time_(start_sync_time_)
{
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &FundDataSync::stop);
}

FundDataSync::~FundDataSync()
{
    // The owner may be half destroyed already: end the run without reporting to it.
    blockSignals(true);
    stop();
    // No thread outlives its owner, not even one that only frees memory.
    for (const QPointer<QThread> &releaser : releasers_) {
        if (releaser)
            releaser->wait();
    }
}

FundDataSync::FundList FundDataSync::fund_data(const QString &key) const
{
    const auto it = dct_fund_data_.find(key);
    return it == dct_fund_data_.end() ? FundList() : it->second;
}

QString FundDataSync::completion_text(double seconds)
{
    // One whole sentence with the seconds as its value, rather than a translated "Synchronized
    // completion" followed by ",用时：<seconds>秒.": under an English locale the joined form would show
    // half of each language. The Chinese catalogue gives the joined form's text, "同步完成,用时：3.0秒.".
    return main_window_tr(QT_TRANSLATE_NOOP("MainWindow", "Synchronized completion, time used: %1 s."))
        .arg(float_text(seconds));
}

QString FundDataSync::outcome_text(const RunOutcome &outcome, double seconds)
{
    const QString time = float_text(seconds);
    if (outcome.stored_lists == 0)
        return main_window_tr(
                   QT_TRANSLATE_NOOP("MainWindow",
                                     "Synchronization stored nothing, time used: %1 s. See the log."))
            .arg(time);
    if (outcome.stored_lists < outcome.list_count)
        return main_window_tr(QT_TRANSLATE_NOOP("MainWindow", "Synchronization incomplete: %1 of %2 lists "
                                                              "stored, time used: %3 s. See the log."))
            .arg(outcome.stored_lists)
            .arg(outcome.list_count)
            .arg(time);
    if (outcome.left_out_rows > 0)
        return main_window_tr(QT_TRANSLATE_NOOP("MainWindow", "Synchronized completion, time used: %1 s. "
                                                              "Rows left out as unreadable: %2."))
            .arg(time)
            .arg(outcome.left_out_rows);
    return completion_text(seconds);
}

QString FundDataSync::stopped_text(const QString &reason)
{
    return main_window_tr(QT_TRANSLATE_NOOP("MainWindow", "Data request error, synchronization stopped: %1"))
        .arg(reason);
}

// ---- Start ---------------------------------------------------------------------------------

void FundDataSync::on_fund_data_sync()
{
    start_sync_data();
}

void FundDataSync::start_sync_data()
{
    // One run at a time (the prompt for an empty database can come up again during a run).
    if (running_)
        return;
    running_ = true;
    ++run_id_;
    written_again_ = false;

    emit sync_started();

    open_log();

    // The previous run's lists stay with its workers until this run replaces them; lists that no
    // worker holds (a run that failed before its workers) are freed now.
    for (auto &entry : dct_fund_data_) {
        if (entry.second)
            previous_lists_.push_back(std::move(entry.second));
    }
    dct_fund_data_.clear();
    std::vector<FundList> unused;
    std::vector<FundList> held;
    for (FundList &list : previous_lists_)
        (list.use_count() == 1 ? unused : held).push_back(std::move(list));
    previous_lists_.swap(held);
    release_in_background(std::move(unused));
    start_sync_time_ = Clock::now();
    start_sync_usecs_ = Clock::now_usecs();

    notify(QStringLiteral("开始请求远程基金档案数据..."));
    request_query_fund_archive_list();
}

void FundDataSync::open_log()
{
    close_log();
    Logger &logger = sync_logger();
    logger.set_level(LogLevel::Debug);
    const auto formatter =
        std::make_shared<const LogFormatter>(QString::fromLatin1(LogFormatter::DEFAULT_FORMAT));

    // Without a log folder (its error box has been shown) the run still logs to the dock.
    const QString path = Utils::build_logger_path(QString::fromLatin1(LOG_FILE_NAME));
    if (!path.isEmpty()) {
        file_handler_ = std::make_unique<FileLogHandler>(path, FileLogHandler::Mode::Truncate);
        file_handler_->set_level(LogLevel::Debug);
        file_handler_->set_formatter(formatter);
        logger.add_handler(file_handler_.get());
    }

    log_view_ = std::make_unique<LineLogHandler>([this](const QString &line) { emit log_line(line); });
    log_view_->set_formatter(formatter);
    logger.add_handler(log_view_.get());
}

void FundDataSync::close_log()
{
    Logger &logger = sync_logger();
    if (file_handler_) {
        logger.remove_handler(file_handler_.get());
        file_handler_->close();
        file_handler_.reset();
    }
    if (log_view_) {
        logger.remove_handler(log_view_.get());
        log_view_.reset();
    }
}

void FundDataSync::notify(const QString &text)
{
    emit notify_status_text(text);
    sync_logger().info(text);
}

// ---- Downloads -----------------------------------------------------------------------------

void FundDataSync::send_step(int step)
{
    using Handler = void (FundDataSync::*)(QNetworkReply *);
    static const Handler handlers[STEP_COUNT] = {
        &FundDataSync::handle_query_fund_archive_list_response,
        &FundDataSync::handle_query_fund_net_value_list_response,
        &FundDataSync::handle_query_money_fund_real_time_earnings_list_response,
        &FundDataSync::handle_query_exchange_traded_fund_net_value_list_response,
        &FundDataSync::handle_query_fund_rating_all_response,
    };

    const QNetworkRequest request = net::build_request(net::service_url(u8(STEPS[step].path)));
    QNetworkReply *reply = net::ServiceClient::send("GET", request);
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, handler = handlers[step]]() { (this->*handler)(reply); });
    connect(reply, &QNetworkReply::downloadProgress, this,
            &FundDataSync::update_query_remote_request_progress);
    reply_in_flight_ = reply;

    // The body is taken in small pieces as it arrives, so no single read of megabytes holds up
    // the interface and the network thread reads no more than a piece ahead; the buffer is sized
    // once from the announced length, where the size bound has not refused it.
    body_ = QByteArray();
    reply->setReadBufferSize(READ_CHUNK);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply]() {
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (!reply->isFinished() && length > 0 && length <= json_limits::body_bound())
            body_.reserve(length);
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply]() { body_.append(reply->readAll()); });
}

void FundDataSync::request_query_fund_archive_list()
{
    send_step(0);
}

void FundDataSync::request_query_fund_net_value_list()
{
    send_step(1);
}

void FundDataSync::request_query_money_fund_real_time_earnings_list()
{
    send_step(2);
}

void FundDataSync::request_query_exchange_traded_fund_net_value_list()
{
    send_step(3);
}

void FundDataSync::request_query_fund_rating_all()
{
    send_step(4);
}

void FundDataSync::handle_query_fund_archive_list_response(QNetworkReply *reply)
{
    handle_step_reply(0, reply);
}

void FundDataSync::handle_query_fund_net_value_list_response(QNetworkReply *reply)
{
    handle_step_reply(1, reply);
}

void FundDataSync::handle_query_money_fund_real_time_earnings_list_response(QNetworkReply *reply)
{
    handle_step_reply(2, reply);
}

void FundDataSync::handle_query_exchange_traded_fund_net_value_list_response(QNetworkReply *reply)
{
    handle_step_reply(3, reply);
}

void FundDataSync::handle_query_fund_rating_all_response(QNetworkReply *reply)
{
    handle_step_reply(4, reply);
}

void FundDataSync::update_query_remote_request_progress(qint64 received, qint64 total)
{
    if (total > 0)
        emit status_bar_progress(QStringLiteral("远程数据请求:"), static_cast<int>(100 * received / total));
    if (received == total)
        emit status_bar_progress_finished();
}

void FundDataSync::handle_step_reply(int step, QNetworkReply *reply)
{
    if (reply_in_flight_ == reply)
        reply_in_flight_.clear();

    // Network error and HTTP status here; the reply goes on every path.
    const QString request_failed =
        main_window_tr(QT_TRANSLATE_NOOP("MainWindow", "Data request failed")) + QStringLiteral(":");
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A reply stopped past the bound is refused by its size: what was taken of it goes at once.
    if (net::too_large(reply))
        body_ = QByteArray();
    else if (reply->isOpen())
        body_.append(reply->readAll());
    // A body short of its announced length was cut, also where the network layer saw no error.
    QString failure;
    if (reply->error() != QNetworkReply::NoError || status != 200 || net::cut_short(reply, body_.size()))
        failure = request_failed + net::network_detail(reply, body_);
    QByteArray raw;
    if (failure.isEmpty())
        raw.swap(body_);
    body_ = QByteArray();
    reply->deleteLater();
    if (!failure.isEmpty()) {
        // The box comes once this handler has returned and the reply (its connection, what the
        // network thread still holds of it) is released, not while the reply waits for the box.
        const int run = run_id_;
        QMetaObject::invokeMethod(
            this,
            [this, failure, run]() {
                if (running_ && run == run_id_)
                    fail_step(failure);
            },
            Qt::QueuedConnection);
        return;
    }

    // A bulk body runs to megabytes: it is parsed and checked off the user-interface thread, and
    // the run goes on here when that is done.
    auto outcome = std::make_shared<BodyOutcome>();
    QThread *parser = QThread::create([raw = std::move(raw), outcome, step]() mutable {
        *outcome = check_bulk_body(raw, step);
        raw = QByteArray(); // freed here rather than on the interface thread
    });
    parser_ = parser;
    connect(parser, &QThread::finished, parser, &QObject::deleteLater);
    const int run = run_id_;
    connect(parser, &QThread::finished, this, [this, parser, outcome, step, run]() {
        if (parser_ == parser)
            parser_ = nullptr;
        // Not after stop(), nor into a later run.
        if (running_ && run == run_id_)
            continue_after_body(step, std::move(*outcome));
    });
    parser->start();
}

FundDataSync::BodyOutcome FundDataSync::check_bulk_body(const QByteArray &raw, int step)
{
    const Step &step_def = STEPS[step];
    BodyOutcome outcome;

    net::ReplyCheck check;
    check.parse_prefix = u8(step_def.parse_prefix);
    check.envelope = net::Envelope::ApiResponse;
    check.envelope_prefix = QString();
    check.missing_detail = QString();
    // The list is moved out of the parsed body below; naming the short `message` as the payload
    // keeps the helper from copying the large `data`.
    check.payload_key = QStringLiteral("message");
    check.payload_optional = true;

    net::ReplyResult result = net::check_body(raw, check);
    if (!result.ok) {
        outcome.failure = result.error;
        if (result.failed_at == net::Stage::Body)
            outcome.failure += QStringLiteral(")");
        else if (result.failed_at == net::Stage::Envelope && !result.body.is_object())
            outcome.failure = u8(step_def.parse_prefix) + QStringLiteral("返回数据不是对象)");
        return outcome;
    }

    // The payload must be an object holding the list `funds` (a missing or null list is kept as
    // missing); anything else fails the step before it is stored.
    json &body = result.body;
    const auto data = body.find("data");
    if (data == body.end() || !data->is_object()) {
        outcome.failure = u8(step_def.parse_prefix) +
                          (data == body.end() ? QStringLiteral("返回数据缺少 data")
                                              : QStringLiteral("返回数据 data 不是对象")) +
                          QStringLiteral(")");
        return outcome;
    }
    const auto funds = data->find("funds");
    if (funds != data->end() && !funds->is_null()) {
        if (!funds->is_array()) {
            outcome.failure = u8(step_def.parse_prefix) + QStringLiteral("返回数据 funds 不是列表)");
            return outcome;
        }
        outcome.list = std::make_shared<const json>(std::move(*funds));
    }
    outcome.ok = true;
    return outcome;
}

void FundDataSync::continue_after_body(int step, BodyOutcome outcome)
{
    const Step &step_def = STEPS[step];
    if (!outcome.ok) {
        fail_step(outcome.failure);
        return;
    }
    dct_fund_data_[u8(step_def.key)] = std::move(outcome.list);

    notify(u8(step_def.after_reply));
    switch (step) {
    case 0:
        request_query_fund_net_value_list();
        break;
    case 1:
        request_query_money_fund_real_time_earnings_list();
        break;
    case 2:
        request_query_exchange_traded_fund_net_value_list();
        break;
    case 3:
        request_query_fund_rating_all();
        break;
    default:
        start_threads();
        return;
    }
    notify(u8(step_def.after_next));
}

void FundDataSync::fail_step(const QString &box_text)
{
    emit download_failed(box_text);
    // stop() may have ended the run while the box was open.
    if (!running_)
        return;
    sync_logger().error(QStringLiteral("请求数据异常，同步中断。"));
    close_log();
    running_ = false;
    // The status line no longer reads as a request under way: it says that the run stopped and why,
    // and the download's progress goes with it.
    emit notify_status_text(stopped_text(box_text));
    emit request_progress_hidden();
    emit sync_finished(false);
}

// ---- Workers -------------------------------------------------------------------------------

void FundDataSync::start_threads()
{
    std::vector<std::unique_ptr<FundArchiveSyncWorker>> workers;
    for (const WorkerStep &worker_step : WORKER_STEPS) {
        const FundList list = fund_data(QString::fromLatin1(worker_step.key));
        // Its worker writes nothing (the table keeps what it holds); the log says so, as the
        // completion text does not.
        if (!list || list->is_null() || (list->is_array() && list->empty()))
            sync_logger().warning(u8(worker_step.empty_warning));
        auto worker =
            std::make_unique<FundArchiveSyncWorker>(QString::fromLatin1(worker_step.sync_type), list);
        // A report reaches this run only: a worker of a stopped run may still report (queued) once a
        // new run has begun.
        WorkerSignals *worker_signals = worker->signals_.get();
        const int run = run_id_;
        connect(worker_signals, &WorkerSignals::error, this, [this, run](const QString &text) {
            if (run == run_id_)
                on_handle_error(text);
        });
        connect(worker_signals, &WorkerSignals::result, this, [this, run](const QString &text) {
            if (run == run_id_)
                on_handle_result(text);
        });
        connect(worker_signals, &WorkerSignals::detail, this, [this, run](const QString &text) {
            if (run == run_id_)
                sync_logger().warning(text);
        });
        connect(worker_signals, &WorkerSignals::progress, this,
                [this, run](const QString &text, int percent) {
                    if (run == run_id_)
                        on_handle_progress(text, percent);
                });
        workers.push_back(std::move(worker));
    }

    // The previous run's threads have all ended (one run at a time), so they can go now.
    auto manager = std::make_unique<SequentialThreadManager>();
    manager->add_threads(workers[0].get(), workers[1].get(), workers[2].get(), workers[3].get(),
                         workers[4].get());
    connect(workers.back()->signals_.get(), &WorkerSignals::finished, this, [this, run = run_id_]() {
        if (run == run_id_)
            on_handle_finished();
    });
    workers_.swap(workers);
    manager_.swap(manager);
    workers.clear();
    manager.reset();
    release_in_background(std::move(previous_lists_));
    previous_lists_.clear();

    // From here until the last worker has ended the lists are partly written: a start that finds the
    // mark still set knows the run was cut off.
    replacements_at_write_ = OptionSql::replacements();
    FundDataSyncMark::set(start_sync_time_);
    manager_->start();
    emit threads_started();
}

void FundDataSync::release_in_background(std::vector<FundList> lists)
{
    // Whole lists take a while to free; that happens off the interface thread.
    if (lists.empty())
        return;
    QThread *releaser = QThread::create([lists = std::move(lists)]() mutable { lists.clear(); });
    connect(releaser, &QThread::finished, releaser, &QObject::deleteLater);
    std::erase_if(releasers_, [](const QPointer<QThread> &thread) { return thread.isNull(); });
    releasers_.emplace_back(releaser);
    releaser->start();
}

void FundDataSync::on_handle_result(const QString &text)
{
    emit notify_status_text(text);
    sync_logger().info(text);
}

void FundDataSync::on_handle_error(const QString &text)
{
    const QString message = QStringLiteral("同步基金数据异常:") + text;
    emit notify_status_text(message);
    sync_logger().info(message);
}

void FundDataSync::on_handle_progress(const QString &text, int percent)
{
    emit status_bar_progress(text, percent);
}

void FundDataSync::on_handle_finished()
{
    if (!running_)
        return;
    // The database file was found damaged and made again while the workers wrote: what they wrote
    // before went with the old file. The lists are written once more, into the new one.
    if (OptionSql::replacements() != replacements_at_write_ && !written_again_) {
        written_again_ = true;
        notify(QStringLiteral("本地数据库已损坏, 已另存并从模板新建; 重新写入本次同步的数据..."));
        // From a call of its own: the workers that report now go with their queue.
        QMetaObject::invokeMethod(
            this,
            [this, run = run_id_]() {
                if (running_ && run == run_id_)
                    start_threads();
            },
            Qt::QueuedConnection);
        return;
    }
    end_sync_time_ = Clock::now();
    // Seconds to the microsecond ("3.004512").
    const double seconds = static_cast<double>(Clock::now_usecs() - start_sync_usecs_) / 1e6;
    // A list counts as stored when its worker wrote rows: an empty list, a failed step or a refused
    // batch stored nothing, and the status line says so rather than that the run completed.
    RunOutcome outcome;
    outcome.list_count = int(workers_.size());
    bool unfinished = false;
    for (const auto &worker : workers_) {
        if (worker->stored_rows() > 0 && !worker->failed())
            ++outcome.stored_lists;
        outcome.left_out_rows += worker->left_out_rows();
        unfinished = unfinished || worker->failed();
    }
    // The mark goes only when every list the service sent rows for is stored: a list whose write
    // was refused (a full disk, a table it lacks) or that could not be read leaves its table as it
    // was, and the next start asks again. A list the service sent without rows has nothing to store.
    if (!unfinished)
        FundDataSyncMark::clear();
    const QString text = outcome_text(outcome, seconds);
    if (outcome.stored_lists == outcome.list_count)
        sync_logger().info(text);
    else
        sync_logger().error(text);
    close_log();
    emit notify_status_text(text);
    emit request_progress_hidden();
    running_ = false;
    emit sync_finished(true);
}

// ---- Quitting ------------------------------------------------------------------------------

void FundDataSync::stop()
{
    if (!running_)
        return;
    running_ = false;

    if (reply_in_flight_) {
        QNetworkReply *reply = reply_in_flight_.data();
        reply_in_flight_.clear();
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }

    // A body being checked is dropped when its check ends.
    if (parser_) {
        parser_->wait();
        parser_ = nullptr;
    }

    // The worker that is writing completes its batch; the others write nothing.
    for (const auto &worker : workers_)
        worker->cancel();
    if (manager_)
        manager_->wait_all();

    sync_logger().info(QStringLiteral("同步已中止。"));
    close_log();
    emit sync_finished(false);
}
