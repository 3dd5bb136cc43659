/*
 * Downloads a fund's net-value history, draws it as a chart and a table, and redraws shorter
 * ranges from the days the download stored. A query supersedes the download before it and starts
 * another; its rows handler draws the chart at once and leaves the table to a timer turn, and its
 * store handler then reads any range button clicked meanwhile. A generation number ties each
 * callback to its download, so that a late one cannot touch the view. The in-flight store count
 * and the awaiting flag decide whether a range click is read now or kept for later.
 */
#include "unit_net_value_trend_widget.h"

#include "components/window_paints.h"
#include "detail_window_parts.h"
#include "trend_tab_parts.h"

#include "common/clock.h"
#include "components/trend_chart.h"
#include "components/view_load.h"
#include "options/option_config.h"
#include "services/number_display.h"

#include <QAbstractButton>
#include <QAreaSeries>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkReply>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// The header labels decide the column count, so they must match the cells each row builder
// appends: the date plus two cells for the unit trend, the date plus one for the cumulative trend.
QStringList titles(bool unit)
{
    if (unit)
        return {QStringLiteral("净值日期"), QStringLiteral("单位净值"), QStringLiteral("日增长率")};
    return {QStringLiteral("净值日期"), QStringLiteral("累计净值")};
}

// Returns a reference into `day`, so the result must not outlive it.
const services::HistoryFigure &value_of(const services::HistoryDay &day, bool unit)
{
    return unit ? day.unit : day.cumulative;
}

// A null or invalid value gives "--", a value that converts to a number goes through the shared
// number format, and any other value keeps its own text.
QString stored_text(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QStringLiteral("--");
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? services::number_display(number) : value.toString();
}

// The table rows of stored history records: the unit value and the daily growth, or the
// cumulative value alone.
template <typename Record> QList<trend_tab::TableRow> stored_rows(const QList<Record> &records, bool unit)
{
    QList<trend_tab::TableRow> rows;
    rows.reserve(records.size());
    for (const Record &record : records) {
        trend_tab::TableRow row;
        row.date = record.net_value_date.toString();
        row.cells.append(stored_text(unit ? record.net_value : record.cumulative_net_value));
        if (unit)
            row.cells.append(services::percent_text(stored_text(record.daily_growth_rate)));
        rows.append(std::move(row));
    }
    return rows;
}

} // namespace

FundUnitNetValueTrendWidget::FundUnitNetValueTrendWidget(const QString &fund_code_,
                                                         FundPrimaryClassification fund_type, QWidget *parent)
    : QWidget(parent), fund_code(fund_code_), fund_primary_type(fund_type)
{
    init_ui();
    load_style();
}

void FundUnitNetValueTrendWidget::init_ui()
{
    // A timer of its own, not a queued call: the events queued before it go first.
    table_turn_.setSingleShot(true);
    // With a zero interval the timer fires as soon as the event loop comes round to it.
    table_turn_.setInterval(0);
    connect(&table_turn_, &QTimer::timeout, this, [this] {
        // The fill is moved out of the member before it runs, so the member is already empty if
        // the fill sets or drops a pending table. A turn that finds nothing pending does nothing.
        if (const std::function<void()> fill = std::exchange(pending_table_, {}))
            fill();
    });

    auto *top_row = new QHBoxLayout;
    combo_trend = new QComboBox(this);
    combo_trend->addItems({QStringLiteral("单位净值走势"), QStringLiteral("累计净值走势")});
    // Connected after addItems(): filling an empty combo box moves its index from -1 to 0, and
    // that signal would call query_data() before the table, chart and load view exist.
    connect(combo_trend, &QComboBox::currentIndexChanged, this,
            &FundUnitNetValueTrendWidget::on_combo_trend_current_index_changed);
    top_row->addWidget(combo_trend);
    top_row->addWidget(new QLabel(QStringLiteral("选择区间:"), this));
    group_fund_type = trend_tab::add_range_buttons(this, top_row);
    connect(group_fund_type, &QButtonGroup::buttonClicked, this,
            &FundUnitNetValueTrendWidget::on_fund_type_button_clicked);

    table_net_value = new QTreeWidget(this);
    table_net_value->setHeaderLabels(
        {QStringLiteral("日期"), QStringLiteral("单位净值"), QStringLiteral("日增长率")});
    table_net_value->setAlternatingRowColors(true);
    table_net_value->setColumnCount(3);
    table_net_value->setColumnWidth(0, 120);
    table_net_value->setColumnWidth(1, 80);
    table_net_value->setColumnWidth(2, 80);
    table_net_value->setSortingEnabled(false);

    // Must come before lay_out(), which takes the chart view created here.
    build_empty_trend_chart();

    figures = trend_tab::lay_out(this, top_row, chart_view, 7, table_net_value, 3);
    // The callback is the reload: it runs query_data() again for whatever trend the combo box
    // shows at that time.
    view_load = detail_window::tab_load(figures, [this] { query_data(); });
}

void FundUnitNetValueTrendWidget::load_style()
{
    table_net_value->setStyleSheet(trend_tab::table_style());
}

void FundUnitNetValueTrendWidget::build_empty_trend_chart()
{
    chart_view = trend_tab::make_chart_view(QStringLiteral("基金单位净值走势"), this);
    chart = chart_view->chart();
    _area_series = nullptr;
}

// Builds two parallel lists, where dates[i] belongs to values[i]. Both the downloaded days and the
// stored records come through here, so the rule for leaving out a point is the same for both.
void FundUnitNetValueTrendWidget::set_chart_data(const QList<Point> &points)
{
    QList<QDate> dates;
    QList<double> values;
    dates.reserve(points.size());
    values.reserve(points.size());
    for (const Point &point : points) {
        const auto date = trend_tab::read_date(point.date);
        // An item without a readable date or value is left out whole, so every point keeps its date.
        if (!date || !point.value)
            continue;
        dates.append(*date);
        values.append(*point.value);
    }
    _area_series = trend_chart::draw_daily_area_trend(chart, dates, values, QStringLiteral("单位净值"));
}

// Starts the download for the trend now chosen. Only open-end and exchange-traded funds have a
// source here; for another classification nothing is requested.
void FundUnitNetValueTrendWidget::query_data()
{
    // A table still to be filled from the previous choice's days is not this choice's.
    drop_pending_table();
    const bool unit = combo_trend->currentIndex() == 0;
    // Set before the download starts, because is_unit() reads this member when a range is later
    // drawn from the store.
    current_net_value_type = unit ? QStringLiteral("unit_net_value") : QStringLiteral("cumulative_net_value");
    const QString indicator = unit ? QStringLiteral("单位净值走势") : QStringLiteral("累计净值走势");
    if (fund_primary_type == FundPrimaryClassification::OpenEndFund) {
        fetch_open_fund_history_net_value(fund_code, indicator, unit);
    } else if (fund_primary_type == FundPrimaryClassification::ExchangeTradedFund) {
        // The exchange history is requested between two dates, and its start comes from the stored
        // overview. Without an overview or a readable publish date there is no start, so no
        // request goes out.
        const auto overview = OptionConfig::query_open_fund_overview(fund_code);
        if (!overview)
            return;
        // The publish date reads "2019年3月8日" (one or two digits for month and day).
        const QDate start =
            QDate::fromString(overview->publish_date.toString(), QStringLiteral("yyyy年M月d日"));
        if (!start.isValid())
            return;
        // Both ends are sent as eight digits: a publish date of "2019年3月8日" becomes "20190308".
        fetch_exchange_fund_history_net_value(fund_code, start.toString(QStringLiteral("yyyyMMdd")),
                                              Clock::today().toString(QStringLiteral("yyyyMMdd")), unit);
    }
}

services::Handler<QList<services::HistoryDay>> FundUnitNetValueTrendWidget::rows_handler(int generation,
                                                                                         bool unit)
{
    return [this, generation, unit](const QList<services::HistoryDay> &days) {
        // Counted before the generation check because stored_handler() also counts down before its
        // own. If a superseded download were skipped here, its store would take the count from 0
        // to -1, and the next download's store would bring it only to 0, so storing() would say
        // false while days were still being written.
        ++stores_in_flight_; // the store of these days has begun
        if (!generation_.is_current(generation))
            return;
        awaiting_rows_ = false;
        detail_window::load_done(view_load);
        handle_fund_net_value_chart(days, unit);
        // The table follows once the chart has been painted: the window never waits for both at
        // once. A table filled meanwhile (a range read from the store) is the newer one.
        pending_table_ = [this, days, unit] { handle_fund_net_value_table(days, unit); };
        WindowPaints::after_paint(this, this, [this] { table_turn_.start(); });
    };
}

services::Handler<services::StoredHistory>
FundUnitNetValueTrendWidget::stored_handler(int generation, FundPrimaryClassification classification,
                                            bool unit)
{
    return [this, generation, classification, unit](const services::StoredHistory &history) {
        // Counts down for a superseded download too, as its rows handler counted it up; only the
        // message about a failed write depends on the generation.
        --stores_in_flight_;
        if (generation_.is_current(generation))
            update_net_value_history_local_db(classification, unit, history);
        // A range chosen while the days were being stored is read now that they are there.
        if (!storing() && pending_range_) {
            QAbstractButton *button = pending_range_;
            // Cleared before the call, because the click handler may set it again: if a newer
            // download is still awaiting its rows, the button goes back to waiting for that one.
            pending_range_ = nullptr;
            on_fund_type_button_clicked(button);
        }
    };
}

void FundUnitNetValueTrendWidget::fetch_open_fund_history_net_value(const QString &code,
                                                                    const QString &indicator, bool unit)
{
    drop_download();
    // Taken after drop_download(), so the handlers below carry the number that is current from now
    // on and those of the earlier download no longer match.
    const int generation = generation_.next();
    download_ = services::download_fund_history(
        indicator == QStringLiteral("单位净值走势") ? services::HistoryKind::OpenUnit
                                                    : services::HistoryKind::OpenCumulative,
        code, this, stored_handler(generation, FundPrimaryClassification::OpenEndFund, unit),
        [this, generation](const services::Failure &failure) { download_failed(generation, failure); },
        // Both histories go out as JSON requests from this tab.
        services::HistoryTexts::net_value(), QString(), QString(), services::ContentType::Json,
        rows_handler(generation, unit));
    detail_window::follow(view_load, download_.data());
}

void FundUnitNetValueTrendWidget::fetch_exchange_fund_history_net_value(const QString &code,
                                                                        const QString &start_date,
                                                                        const QString &end_date, bool unit)
{
    drop_download();
    const int generation = generation_.next();
    download_ = services::download_fund_history(
        services::HistoryKind::Exchange, code, this,
        stored_handler(generation, FundPrimaryClassification::ExchangeTradedFund, unit),
        [this, generation](const services::Failure &failure) { download_failed(generation, failure); },
        services::HistoryTexts::net_value(), start_date, end_date, std::nullopt,
        rows_handler(generation, unit));
    detail_window::follow(view_load, download_.data());
}

// Call this only when a new download follows at once, as both fetch methods do. It marks rows as
// awaited, and until rows or a failure arrive every range click is put off.
void FundUnitNetValueTrendWidget::drop_download()
{
    generation_.supersede(download_);
    awaiting_rows_ = true; // the download that follows
    detail_window::load_started(view_load);
}

void FundUnitNetValueTrendWidget::download_failed(int generation, const services::Failure &failure)
{
    // A superseded download must not clear the awaiting flag or cover the figures, since both now
    // belong to the newer one.
    if (!generation_.is_current(generation))
        return;
    // A range that was waiting is not read here. It stays pending until the store of a later
    // download ends.
    awaiting_rows_ = false;
    // The cumulative tab, which reads these days, tells it with the same reason.
    const services::Failure told = trend_tab::with_reason(failure, download_.data());
    // The row count tells whether figures from an earlier load are still in the table.
    trend_tab::tell_failure(view_load, told, table_net_value->topLevelItemCount() > 0,
                            detail_window::TabBox::error());
    emit history_failed(told);
}

bool FundUnitNetValueTrendWidget::downloading() const
{
    return awaiting_rows_;
}

// The download stored the readable days (the log counts those left out); a failed write is told as
// a load's failure is (a box where the user looks at the tab).
void FundUnitNetValueTrendWidget::update_net_value_history_local_db(FundPrimaryClassification classification,
                                                                    bool unit,
                                                                    const services::StoredHistory &history)
{
    if (history.stored() || detail_window::window_closed(this))
        return;
    // Exchange funds have one text for both trends, so the classification is asked before the
    // trend.
    if (classification == FundPrimaryClassification::ExchangeTradedFund)
        ViewLoad::tell(this, QStringLiteral("批量插入场内基金历史净值数据失败。"));
    else if (unit)
        ViewLoad::tell(this, QStringLiteral("批量插入开放式基金历史净值数据失败。"));
    else
        ViewLoad::tell(this, QStringLiteral("批量插入基金历史累计净值数据失败。"));
}

void FundUnitNetValueTrendWidget::handle_fund_net_value_table(const QList<services::HistoryDay> &rows,
                                                              bool unit)
{
    if (rows.empty())
        return;
    QList<trend_tab::TableRow> table_rows;
    table_rows.reserve(rows.size());
    for (const services::HistoryDay &row : rows) {
        trend_tab::TableRow table_row;
        table_row.date = row.date.shown();
        // The table takes the figure's display text, while the chart takes its optional number, so
        // a day without a number can be listed here and still have no point.
        table_row.cells.append(value_of(row, unit).shown());
        if (unit)
            table_row.cells.append(services::percent_text(row.daily_growth.shown()));
        table_rows.append(std::move(table_row));
    }
    trend_tab::fill_table(table_net_value, std::move(table_rows), titles(unit));
}

void FundUnitNetValueTrendWidget::handle_fund_net_value_chart(const QList<services::HistoryDay> &rows,
                                                              bool unit)
{
    QList<Point> points;
    points.reserve(rows.size());
    // A date that is not of the text kind is passed on as an empty string. read_date() gives
    // nothing for it, and set_chart_data() then leaves the point out.
    for (const services::HistoryDay &row : rows)
        points.append({row.date.kind == services::HistoryFigure::Kind::Text ? row.date.text : QString(),
                       value_of(row, unit).number});
    set_chart_data(points);
}

void FundUnitNetValueTrendWidget::drop_pending_table()
{
    // Stopping the timer is not enough, because an after-paint callback already registered can
    // still start it. Emptying the closure makes that turn do nothing.
    table_turn_.stop();
    pending_table_ = nullptr;
}

void FundUnitNetValueTrendWidget::set_table_data(const QList<FundHistoryNetValue> &fund_data_list)
{
    // An empty list returns before the pending fill is dropped, so a table waiting for its turn is
    // still filled.
    if (fund_data_list.isEmpty())
        return;
    drop_pending_table();
    trend_tab::fill_table(table_net_value, stored_rows(fund_data_list, is_unit()), titles(is_unit()));
}

void FundUnitNetValueTrendWidget::set_table_data(const QList<ExchangeFundHistoryNetValue> &fund_data_list)
{
    if (fund_data_list.isEmpty())
        return;
    drop_pending_table();
    trend_tab::fill_table(table_net_value, stored_rows(fund_data_list, is_unit()), titles(is_unit()));
}

void FundUnitNetValueTrendWidget::on_combo_trend_current_index_changed(int)
{
    // The index argument is not needed, as query_data() reads the combo box itself.
    query_data();
}

void FundUnitNetValueTrendWidget::on_fund_type_button_clicked(QAbstractButton *button)
{
    // The range reads the stored days: while a download's days are still being stored it waits for
    // them (the newest choice is the one read), rather than reading what was there before; so does a
    // range chosen while a download is on its way. After a failed download the days are downloaded
    // again first.
    if (storing() || downloading()) {
        pending_range_ = button;
        return;
    }
    if (detail_window::shows_failure(view_load)) {
        // Remembered before the new download, whose store handler calls this method again with the
        // same button.
        pending_range_ = button;
        query_data();
        return;
    }
    const QString key = trend_tab::range_key(button->text());
    const bool unit = is_unit();
    // Generic because the two fund kinds give different record types; the list's type picks the
    // matching set_table_data() overload. An empty result leaves the chart and table as they are.
    auto show = [this, unit](const auto &records) {
        if (records.isEmpty())
            return;
        QList<Point> points;
        points.reserve(records.size());
        for (const auto &record : records) {
            const QVariant &value = unit ? record.net_value : record.cumulative_net_value;
            bool ok = false;
            const double number = value.toDouble(&ok);
            // A null variant can convert to 0, so null is tested as well as the conversion. Such a
            // day becomes a point without a value and is left out of the chart, not drawn at zero.
            points.append({record.net_value_date.toString(),
                           value.isNull() || !ok ? std::nullopt : std::optional<double>(number)});
        }
        set_chart_data(points);
        set_table_data(records);
    };
    if (fund_primary_type == FundPrimaryClassification::OpenEndFund) {
        show(unit ? OptionConfig::query_open_fund_history_unit_net_value_by_duration(fund_code, key)
                  : OptionConfig::query_open_fund_history_cumulative_net_value_by_duration(fund_code, key));
    } else {
        // This query takes no trend: its records hold both values, and `show` picks the one for
        // the current trend.
        show(OptionConfig::query_exchange_fund_history_all_net_value_by_duration(fund_code, key));
    }
}
