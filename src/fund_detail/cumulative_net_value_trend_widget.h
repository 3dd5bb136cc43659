#pragma once

#include "common/data_class.h"
#include "common/fund_type.h"
#include "common/request_generation.h"
#include "services/failure.h"
#include "services/fund_history.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <optional>

class QNetworkReply;
class QAbstractButton;
class QButtonGroup;
class QChart;
class QChartView;
class QLineSeries;
class QTreeWidget;
class LoadRound;
class ViewLoad;

// The second tab of the fund detail window, "累计收益率走势": the fund's stored daily growth rates
// (newest first) and a chart of the fund's cumulative return against the CSI 300 index, both as
// the change in % since the first day of the range.
//
// The fund line comes first: query_data() lists the whole stored history in the table and draws
// the checked range of the fund's stored series at once. Both are read back from the history the
// first tab downloads (the unit history of an open-end fund, whose latest day ends every range, or
// the exchange-traded one): whenever a page stores it, after the first visit, the table and the
// checked range are read again, so a first tab's download that ends after this tab's own still
// draws. An open-end fund's cumulative history is downloaded and stored at the first visit (and at
// a later one only while nothing of it is stored); its arrival redraws the checked range. The index is
// downloaded while no index rows are held (one request at a time) and adds its line when it comes; a failed
// or hanging index request leaves the fund line alone. Every drawing shows the checked range, with the index
// rows cut to its own days; a visit redraws nothing while the drawing is current (same range, same stored
// days, same index). A failed cumulative download is told over the chart and the table, with a click
// that downloads it again (and the index, while none is held); a range button chosen after it does the
// same before it draws. The days it reads come from the first tab's download: while none are stored a
// visit asks for that download again (unit_history_wanted()), and its failure (unit_history_failed())
// is told here as well, the click asking for it again. A failed index is told on a line under the chart
// (index_line), so that the fund line stays readable: its text with a click that asks for the index
// again, and its box while the tab is in view; the next visit or range button asks for it as well.
// Of the failures of one visit, click or range button, the first box is the only one.
class FundCumulativeNetValueTrendWidget : public QWidget
{
    Q_OBJECT

public:
    explicit FundCumulativeNetValueTrendWidget(
        const QString &fund_code,
        FundPrimaryClassification fund_type = FundPrimaryClassification::OpenEndFund,
        QWidget *parent = nullptr);

    // One record of a drawing: the day and the cumulative net value as stored.
    struct Record
    {
        QString net_value_date;
        QVariant cumulative_net_value;
    };

    void query_data();
    // The first tab's download of the days this tab reads failed.
    void unit_history_failed(const services::Failure &failure);
    void handle_fund_history_net_value_for_chart(QList<Record> data_list);

    // The page's parts (read by tests).
    QString fund_code;
    FundPrimaryClassification fund_primary_type;
    QString compare_index = QStringLiteral("sh000300");
    QList<services::IndexDay> compare_index_hist;
    QList<services::IndexDay> compare_index_list;
    std::optional<QString> start_net_value_date;
    std::optional<QString> end_net_value_date;
    QButtonGroup *group_fund_type = nullptr;
    QTreeWidget *table_net_value = nullptr;
    QChart *chart = nullptr;
    QChartView *chart_view = nullptr;
    QLineSeries *_upper_series = nullptr;
    QLineSeries *_compare_series = nullptr;

signals:
    // No days of the first tab's download are stored: it is asked for again.
    void unit_history_wanted();

public:
    QWidget *figures = nullptr;     // the chart and the table
    ViewLoad *view_load = nullptr;  // over the figures: a failed download and its reload
    QWidget *index_line = nullptr;  // under the chart, shown while the index's failure is told there
    ViewLoad *index_load = nullptr; // over index_line: the failed index and its reload

    // The drawing itself: the fund's records oldest first and index rows of the same days.
    void set_chart_data_v2(const QList<Record> &net_value_list, const QList<services::IndexDay> &index_rows);

private:
    LoadRound *round_ = nullptr; // the one box of the downloads and the index
    // What a drawing showed: the range, the stored days it read and the index rows held.
    struct DrawnRange
    {
        QString duration;
        qsizetype records = 0;
        QString first_date;
        QString last_date;
        qsizetype index_rows = 0;
        bool operator==(const DrawnRange &) const = default;
    };

    void init_ui();
    void build_empty_trend_chart();
    void query_fund_history_unit_net_value_for_table(const QString &duration = QStringLiteral("all"));
    // The stored series a drawing of `duration` reads: the cumulative history of an open-end fund,
    // the exchange-traded history of any other.
    QList<Record> query_chart_records(const QString &duration) const;
    // Draws `records` (read for `duration`) unless `force` is false and the drawing is current.
    void draw_records(const QString &duration, QList<Record> records, bool force);
    // Draws the checked range from the local database when the drawing is not current; for open-end
    // and exchange-traded funds only (the range buttons draw for every fund).
    void draw_checked_range();
    QString checked_duration() const;
    void handle_compare_index_hist();
    void on_fund_type_button_clicked(QAbstractButton *button);
    void on_history_stored(services::HistoryKind kind, const QString &code);

    void fetch_query_stock_zh_index_daily(const QString &symbol);
    // The index's failure, told on index_line (and in a box while the tab is in view).
    // The index's read failed: `text` in its box, and with `reason` (where there is one) on its line.
    void index_failed(const QString &text, const QString &reason = {});
    // Downloads again what a failed visit could not get: the first tab's days while they failed or
    // none are stored, the cumulative history when its download failed or none is stored, and the
    // index while none is held.
    void reload_failed_parts();
    // "载入中…" over the chart while the cumulative history or the index is on its way (one sign for
    // both lines).
    void show_chart_sign();
    // Whether the days of the first tab's download are stored (for the kinds that read them).
    bool read_history_missing() const;
    void fetch_fund_cumulative_net_value(const QString &code);
    bool update_cumulative_net_value_history_local_db(const QString &code,
                                                      const services::StoredHistory &history);

    // Whether the tab has been shown (query_data) at least once.
    bool visited_ = false;
    bool index_in_flight_ = false;
    bool cumulative_in_flight_ = false;
    // Whether this tab has asked for the cumulative history yet.
    bool cumulative_requested_ = false;
    bool cumulative_failed_ = false; // the newest cumulative download failed
    bool unit_failed_ = false;       // the first tab's newest download failed
    // Its failure, told over the figures once this tab's own download under way has ended.
    std::optional<services::Failure> unit_failure_;
    std::optional<DrawnRange> drawn_;
    RequestGeneration cumulative_generation_;
    QPointer<QNetworkReply> cumulative_load_; // its load in flight
};
