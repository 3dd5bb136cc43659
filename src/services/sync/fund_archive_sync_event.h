#pragma once

#include "options/option_sql.h"
#include "options/row_check.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QThread>
#include <QVariantList>

#include <atomic>
#include <memory>
#include <nlohmann/json_fwd.hpp>

// The companion object of a FundArchiveSyncWorker. It is created on the thread that builds the
// worker (the user-interface thread), so slots connected to it run there, queued.
class WorkerSignals : public QObject
{
    Q_OBJECT

signals:
    // Exactly once per run, as its last act, whatever happened.
    void finished();
    // A failure text of the step.
    void error(const QString &text);
    // The step's start text and its success text.
    void result(const QString &text);
    // Declared for a label and a percent on the status bar; the worker itself never emits it.
    void progress(const QString &text, int percent);
    // A line for the run's log only: the database's own words of a refused write.
    void detail(const QString &text);
};

// A thread that writes one downloaded bulk list into the local database in one batch: it turns the
// JSON objects of the list into rows of values in the step's column order and hands all rows to the
// step's OptionConfig batch write. A value the object lacks, or one of the wrong kind for its column
// (RowCheck: an object or a list, a word where earnings belong), is stored as no value; an element
// whose identity cannot be read (not an object, no six-digit fund code) is left out, and the step's
// report says how many were. It reports through `signals_` only and touches no widget.
class FundArchiveSyncWorker : public QThread
{
    Q_OBJECT

public:
    // The list is shared read-only: the `funds` array of one reply, or null when it carried none.
    using FundList = std::shared_ptr<const nlohmann::ordered_json>;
    using Rows = QList<QVariantList>;

    // The step names, in the order run() compares them.
    static constexpr const char SYNC_ARCHIVE[] = "sync_archive";
    static constexpr const char SYNC_OPEN_FUND_NET_VALUE[] = "sync_open_fund_net_value";
    static constexpr const char SYNC_MONEY_FUND_REAL_TIME_EARNINGS[] = "sync_money_fund_real_time_earnings";
    static constexpr const char SYNC_EXCHANGE_TRADED_FUND_NET_VALUE[] = "sync_exchange_traded_fund_net_value";
    static constexpr const char SYNC_FUND_RATING_ALL[] = "sync_fund_rating_all";

    FundArchiveSyncWorker(const QString &sync_type, FundList fund_list);
    // Waits for the thread if it still runs.
    ~FundArchiveSyncWorker() override;

    const QString sync_type;
    const FundList fund_list;
    // `signals` in the design; the name is taken by Qt's keyword macro.
    const std::unique_ptr<WorkerSignals> signals_;

    // After cancel(), a run that has not begun its step yet writes nothing (it still emits
    // `finished`). A step already writing completes its batch. Thread-safe.
    void cancel() { cancelled_.store(true); }
    bool is_cancelled() const { return cancelled_.load(); }

    // What the step did, readable once it has reported: the rows it stored (0 when it stored none),
    // the rows it left out because their identity could not be read, and whether it failed (a list
    // it could not read, no usable row, or a refused batch). Thread-safe.
    qsizetype stored_rows() const { return stored_rows_.load(); }
    qsizetype left_out_rows() const { return left_out_rows_.load(); }
    bool failed() const { return failed_.load(); }
    // Whether its write found the database file damaged or no database. Thread-safe.
    bool met_damage() const { return met_damage_.load(); }

    // Why the database refused a write, in the program's words (database_cause, in Chinese), by
    // SQLite's result code (0: a value that could not be converted): "磁盘已满", "数据库只读", ...
    static QString write_cause(int code);

    // The row of one list element after a step's column keys: the value under each key, null for a
    // missing key. False (with `error`) when the element is not a JSON object.
    static bool build_row(const nlohmann::ordered_json &element, const QList<const char *> &keys,
                          QVariantList &row, QString *error = nullptr);
    // The column keys of a step, empty for an unknown step.
    static QList<const char *> row_keys(const QString &sync_type);
    // The columns a step checks each row against (RowCheck), empty for an unknown step.
    static RowCheck::Columns row_columns(const QString &sync_type);

    void sync_archive(const nlohmann::ordered_json *fund_list);
    void sync_open_fund_net_value(const nlohmann::ordered_json *fund_list);
    void sync_money_fund_real_time_earnings(const nlohmann::ordered_json *fund_list);
    void sync_exchange_traded_fund_net_value(const nlohmann::ordered_json *fund_list);
    void sync_fund_rating_all(const nlohmann::ordered_json *fund_list);
    // The ranking steps: each writes the service's ranking list (rows under its Chinese keys) into
    // its ranking table. run() does not dispatch to them; a synchronisation does not download the
    // ranking lists.
    void sync_open_fund_rank(const nlohmann::ordered_json *fund_list);
    void sync_money_fund_rank(const nlohmann::ordered_json *fund_list);
    void sync_exchange_fund_rank(const nlohmann::ordered_json *fund_list);

protected:
    void run() override;

private:
    // A batch write fed row by row, straight from the list's values.
    using BatchWrite = bool (*)(qsizetype row_count, const OptionSql::CellFill &fill);
    void sync_step(const nlohmann::ordered_json *fund_list, const RowCheck::Columns &columns,
                   BatchWrite batch_write, const QString &start_text, const QString &failure_text,
                   const QString &success_text);

    std::atomic<bool> cancelled_{false};
    std::atomic<qsizetype> stored_rows_{0};
    std::atomic<qsizetype> left_out_rows_{0};
    std::atomic<bool> failed_{false};
    std::atomic<bool> met_damage_{false};
};
