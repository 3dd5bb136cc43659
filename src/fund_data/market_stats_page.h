#pragma once

#include "common/reply_check.h"
#include "common/request_generation.h"
#include "components/basic_widget.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include <nlohmann/json.hpp>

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

// The report-period text of a row: the first 10 characters of `key`; "--" when the member is
// absent, null or an empty text.
QString period_text(const nlohmann::ordered_json &row, const char *key);

// One column of a market statistics table.
struct StatsColumn
{
    enum class Kind {
        Number, // the row's number, counted from the first number of the batch
        Period, // period_text of `key`
        Value,  // the value text of `key` (json_text: "None" when absent), then `suffix`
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
QString column_text(const StatsColumn &column, const nlohmann::ordered_json &row, int number);

// The common frame of the market statistics pages: a header row (title, optional note, optional
// report-date combo, "刷新"), the dark table below it, the progress rule for downloads and
// filling, and the filling of the table from a batch of row maps. Requests and reply handling are
// the pages' own.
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

    // Appends one row per element of `rows` (each an object), numbered from `first_number`,
    // with the fill progress under `label`.
    void append_rows(const nlohmann::ordered_json &rows, int first_number, const QString &label);

    // Forwards the reply's download progress under `label` while `generation` is current.
    void track_download(QNetworkReply *reply, const QString &label, int generation);

    // The checks of the report pages: a network error shows `network_text` alone, another HTTP
    // status `status_text` alone, an unreadable body `parse_prefix` + the reader's text, a `code`
    // other than 200 `envelope_prefix` + `message` ("None" when absent). The payload `payload_key`
    // may be absent (the page shows its empty-list box).
    static net::ReplyCheck report_check(const QString &network_text, const QString &status_text,
                                        const QString &parse_prefix, const QString &envelope_prefix,
                                        const QString &payload_key = QStringLiteral("data"));

    // Whether `value` is a list whose every element is an object.
    static bool is_row_list(const nlohmann::ordered_json &value);

    // Fills the report-date combo (newest first) and connects its change to `on_change`.
    void fill_report_dates(const std::function<void(const QString &)> &on_change);

    PageHost *host_ = nullptr;
    RequestGeneration generation_;

private:
    Options options_;
    QTreeWidget *table_ = nullptr;
    QComboBox *combo_ = nullptr;
    QPushButton *refresh_button_ = nullptr;
    QString last_label_;
    int last_percent_ = -1;
};

} // namespace fund_data
