#pragma once

#include "common/request_generation.h"
#include "components/basic_widget.h"
#include "components/view_load.h"
#include "services/failure.h"
#include "services/market_stats.h"
#include "services/record.h"

#include <QDate>
#include <QList>
#include <QNetworkReply>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class PageHost;
class QComboBox;
class QNetworkReply;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace fund_data {

// Quarter-end report dates ("yyyyMMdd": 31 March, 30 June, 30 September, 31 December) from
// `start_year` up to the latest one on or before `today`, oldest first.
QStringList quarter_end_dates(int start_year, const QDate &today);

// The report-period text of a value: its first 10 characters; "--" when it is absent, null, an
// empty text, an object or a list.
QString period_text(const services::Value &value);

// One column of a market statistics table.
struct StatsColumn
{
    enum class Kind {
        Number, // the row's number, counted from the first number of the batch
        Period, // period_text of the field `key`
        Value,  // the display text of the field `key` ("None" when absent or null), then `suffix`;
                // "--" alone for an object or a list
    };
    QString header;
    int width = 80;
    Kind kind = Kind::Value;
    const char *key = nullptr;
    QString suffix;
    bool yellow = false;

    static StatsColumn number(const QString &header, int width)
    {
        return {header, width, Kind::Number, nullptr, {}, false};
    }
    static StatsColumn period(const QString &header, int width, const char *key, bool yellow = false)
    {
        return {header, width, Kind::Period, key, {}, yellow};
    }
    static StatsColumn value(const QString &header, int width, const char *key, const QString &suffix = {},
                             bool yellow = false)
    {
        return {header, width, Kind::Value, key, suffix, yellow};
    }
};

// Text of `column` for `row`, numbered `number`.
QString column_text(const StatsColumn &column, const services::Record &row, int number);

// The status line after `count` elements of a statistics list that are no records were left out.
QString left_out_rows_text(int count);

// What a statistics request answered: its rows, or its failure.
struct StatsReply
{
    std::optional<services::Failure> failure;
    services::StatsRows rows;
};

// The frame of the market statistics pages: holder structure (FundHoldStructureWidget), scale
// change (FundScaleChangeWidget), asset allocation (FundAssetAllocationWidget), industry allocation
// (FundIndustryAllocationWidget) and heavily held stocks (FundHeavilyHeldStockWidget).
//
// The common frame of the market statistics pages: a header row (title, optional note, optional
// report-date combo, "刷新"), the dark table below it, the progress rule for downloads and
// filling, the filling of the table from a batch of records, and the table's load (ViewLoad): "载入中…"
// over it (while it has no current rows; a badge over rows that stay readable) from a load's start until
// its reply is read, the failure in its place (a click on it loads again, as "刷新" does, with the report
// date chosen) when the reply cannot be used, in a box only by ViewLoad's rule. Requests and reply
// handling are the pages' own.
class MarketStatsPage : public BasicWidget
{
    Q_OBJECT

public:
    QTreeWidget *table() const { return table_; }
    QComboBox *report_date_combo() const { return combo_; }
    QPushButton *refresh_button() const { return refresh_button_; }

    // The progress rule: a percentage under `label` while `total` > 0 (only when the whole percent
    // changes), then the end of the progress display when `received` equals `total`.
    void report_progress(const QString &label, qint64 received, qint64 total);

    struct Options
    {
        QString title;
        QString note; // empty: no note label
        bool report_dates = false;
        bool plain_rows = false; // QTreeWidgetItem rows rather than CustomTreeWidgetItem
        QList<StatsColumn> columns;
    };

protected:
    MarketStatsPage(PageHost *host, const Options &options, QWidget *parent);

    // Appends one row per record, numbered from `first_number`, with the fill progress under `label`.
    void append_rows(const QList<services::Record> &rows, int first_number, const QString &label);
    // Once the rows of `rows` are shown: the status line says how many elements were left out
    // (left_out_rows_text), when any were.
    void report_left_out(const services::StatsRows &rows);

    // Starts a new load of the page and returns its generation: every request of the loads before
    // it that is still waiting or on the wire is aborted (its handlers find it superseded), so a
    // hung one holds no connection the new load needs. The table's rows stay until the reply
    // decides; a table without them says "载入中…" meanwhile.
    int begin_load();
    // The current load's reply is read: the rows it brings (none for an empty reply) replace the
    // table's, and the notice goes; the row the user had chosen is chosen again when it comes back.
    void take_reply_rows();
    // The current load failed: its failure stands in the table's place (the rows it had stay
    // beneath, not shown as current) and is told by ViewLoad's rule, in `box` where it comes in one.
    // In place and on the status line the failure says its reason (that of the failed transfer or
    // refusing status of the load's reply, tracked by track_download); its box its own text.
    void load_failed(const services::Failure &failure, const ViewLoad::Box &box = ViewLoad::Box::error());
    // The current load's reply had no rows: the table is empty and `text` told by ViewLoad's rule.
    void load_empty(const QString &text, const ViewLoad::Box &box = ViewLoad::Box::warning());
    // A later page `page` of the table's rows failed (`text`, its reason in place) or came without
    // rows: marked below the rows, which stay current (NextPageFooter: told by ViewLoad's rule, with a
    // click that runs `retry`, asking for the same page again).
    void next_page_failed(int page, const QString &box_text, const QString &text, const ViewLoad::Box &box,
                          std::function<void()> retry);
    // The mark of a failed later page goes (the page arrived, or the table loads from its start).
    void next_page_arrived();
    // The reason a failure of the load of the reply tracked last gives (failure_with_reason).
    QString with_reason(const services::Failure &failure) const;
    ViewLoad *table_load() const { return load_; }

    // Forwards the reply's download progress under `label` while `generation` is current, and gives
    // the load its sign (ViewLoad::watch): "开始<label>..." on the status line as it starts (unless the page
    // has just said a start text of its own, "开始..."), and, when it ends by a failure, a cut or
    // an abort, its progress taken away and "<label>失败: <reason>" on the status line.
    void track_download(QNetworkReply *reply, const QString &label, int generation);

    // The handlers of a statistics request: both give `reply` with its rows or its failure.
    static std::pair<services::Handler<services::StatsRows>, services::FailureHandler>
    reply_handlers(std::function<void(const StatsReply &reply)> handle);

    // Fills the report-date combo (newest first) and connects its change to `on_change`.
    void fill_report_dates(const std::function<void(const QString &)> &on_change);

    PageHost *host_ = nullptr;
    RequestGeneration generation_;

private:
    Options options_;
    QTreeWidget *table_ = nullptr;
    QComboBox *combo_ = nullptr;
    QPushButton *refresh_button_ = nullptr;
    ViewLoad *load_ = nullptr;
    QString last_label_;
    int last_percent_ = -1;
    QString last_said_;               // the last status text the page said
    QPointer<QNetworkReply> tracked_; // the reply of the newest load tracked (for its reason)
    // The chosen row's text in the first column that is no number, and the scroll position, taken as
    // a reply's rows replace the table's: that row is chosen again when it comes back.
    QString chosen_key_;
    int chosen_scroll_ = 0;
    int key_column() const;
};

} // namespace fund_data
