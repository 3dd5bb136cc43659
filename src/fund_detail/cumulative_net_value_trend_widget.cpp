#include "cumulative_net_value_trend_widget.h"

#include "detail_window_parts.h"
#include "trend_tab_parts.h"

#include "components/load_round.h"
#include "components/trend_chart.h"
#include "components/view_load.h"
#include "components/view_notice.h"
#include "options/option_config.h"
#include "services/number_display.h"
#include "services/stored_histories.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QDate>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QNetworkReply>
#include <QPen>
#include <QPointer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using services::IndexDay;
using Record = FundCumulativeNetValueTrendWidget::Record;

// An index row's day and time of day; no time for a plain date.
struct Stamp
{
    QDate day;
    std::optional<QTime> time;
};

// The number the ASCII digits text[from, to) write.
int digits_value(QStringView text, qsizetype from, qsizetype to)
{
    int value = 0;
    for (qsizetype i = from; i < to; ++i)
        value = value * 10 + (text[i].unicode() - u'0');
    return value;
}

// "2024-01-05T00:00:00.000" (one to six digits of fractions; a final line break is allowed). Read
// by hand: an index history holds thousands of them.
std::optional<Stamp> read_stamp(QStringView text)
{
    if (text.endsWith(u'\n'))
        text.chop(1);
    static constexpr char16_t shape[] = u"dddd-dd-ddTdd:dd:dd.dddddd";
    const qsizetype size = text.size();
    if (size < 21 || size > 26)
        return std::nullopt;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (shape[i] == u'd' ? c < u'0' || c > u'9' : c != shape[i])
            return std::nullopt;
    }
    const QDate day = trend_tab::parse_day(text.first(10));
    // The fraction as microseconds (missing digits are zeros), then whole milliseconds.
    int micros = digits_value(text, 20, size);
    for (qsizetype i = size; i < 26; ++i)
        micros *= 10;
    const QTime time(digits_value(text, 11, 13), digits_value(text, 14, 16), digits_value(text, 17, 19),
                     micros / 1000);
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    return Stamp{day, time};
}

// An index row's day: the full stamp when the text has a "T", else a plain "yyyy-MM-dd" (which
// `stamp_only` refuses).
std::optional<Stamp> read_row_stamp(const IndexDay &row, bool stamp_only)
{
    const QString &text = row.date;
    if (text.contains(QLatin1Char('T')))
        return read_stamp(text);
    if (stamp_only)
        return std::nullopt;
    const auto day = trend_tab::read_date(text);
    return day ? std::optional<Stamp>(Stamp{*day, std::nullopt}) : std::nullopt;
}

// The row's day as a local timestamp: the stamp, or the start of a plain date.
std::optional<QDateTime> read_row_day(const IndexDay &row, bool stamp_only)
{
    const auto stamp = read_row_stamp(row, stamp_only);
    if (!stamp)
        return std::nullopt;
    return stamp->time ? QDateTime(stamp->day, *stamp->time) : stamp->day.startOfDay();
}

std::optional<double> stored_number(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    if (value.typeId() == QMetaType::QString)
        return services::text_number(value.toString());
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

const QString index_failure = QStringLiteral("查询沪深300指数失败。");

} // namespace

FundCumulativeNetValueTrendWidget::FundCumulativeNetValueTrendWidget(const QString &fund_code_,
                                                                     FundPrimaryClassification fund_type,
                                                                     QWidget *parent)
    : QWidget(parent), fund_code(fund_code_), fund_primary_type(fund_type)
{
    init_ui();
    connect(&services::StoredHistories::instance(), &services::StoredHistories::stored, this,
            &FundCumulativeNetValueTrendWidget::on_history_stored);
}

void FundCumulativeNetValueTrendWidget::on_history_stored(services::HistoryKind kind, const QString &code)
{
    // The table and the period of the chart come from the unit history of an open-end fund (its
    // cumulative series is read back from the unit's latest day) and from the exchange-traded
    // history of any other; the first tab's download of it may end after this tab's own.
    const services::HistoryKind read = fund_primary_type == FundPrimaryClassification::OpenEndFund
                                           ? services::HistoryKind::OpenUnit
                                           : services::HistoryKind::Exchange;
    if (!visited_ || code != fund_code || kind != read)
        return;
    unit_failed_ = false;
    unit_failure_.reset();
    if (!cumulative_failed_ && !cumulative_in_flight_)
        detail_window::load_done(view_load);
    query_fund_history_unit_net_value_for_table();
    draw_checked_range();
}

void FundCumulativeNetValueTrendWidget::init_ui()
{
    auto *top_row = new QHBoxLayout;
    top_row->addWidget(new QLabel(QStringLiteral("选择区间:"), this));
    group_fund_type = trend_tab::add_range_buttons(this, top_row);
    connect(group_fund_type, &QButtonGroup::buttonClicked, this,
            &FundCumulativeNetValueTrendWidget::on_fund_type_button_clicked);

    table_net_value = new QTreeWidget(this);
    table_net_value->setColumnCount(2);
    table_net_value->setHeaderLabels({QStringLiteral("日期"), QStringLiteral("日增长率")});
    table_net_value->setAlternatingRowColors(true);
    table_net_value->setColumnWidth(0, 120);
    table_net_value->setColumnWidth(1, 120);

    build_empty_trend_chart();

    // Under the chart, the line where a failed index is told: the fund line above it stays readable.
    auto *chart_area = new QWidget(this);
    auto *chart_column = new QVBoxLayout(chart_area);
    chart_column->setContentsMargins(0, 0, 0, 0);
    chart_column->setSpacing(0);
    chart_column->addWidget(chart_view, 1);
    index_line = new QWidget(chart_area);
    index_line->setFixedHeight(index_line->fontMetrics().height() + 10);
    index_line->hide();
    chart_column->addWidget(index_line);

    figures = trend_tab::lay_out(this, top_row, chart_area, 8, table_net_value, 2);
    view_load = detail_window::tab_load(figures, [this] { reload_failed_parts(); });
    index_load = ViewLoad::of(index_line, this);
    index_load->set_one_line(true);
    index_load->set_reload([this] {
        if (compare_index_hist.empty() && !index_in_flight_)
            fetch_query_stock_zh_index_daily(compare_index);
    });
    // The fund's downloads and the index fail together when the service does: one box for them.
    round_ = new LoadRound(this);
    round_->join(view_load);
    round_->join(index_load);
}

void FundCumulativeNetValueTrendWidget::show_chart_sign()
{
    // The fund's own downloads are told over the figures; the index, drawn beside the fund, over
    // the chart: a badge over a drawn chart, which stays readable, "载入中…" over an empty one.
    ViewLoad *sign = ViewLoad::of(chart_view);
    if (index_in_flight_) {
        sign->set_has_figures(_upper_series != nullptr);
        sign->start();
    } else {
        sign->done();
    }
}

bool FundCumulativeNetValueTrendWidget::read_history_missing() const
{
    if (fund_primary_type == FundPrimaryClassification::OpenEndFund)
        return !OptionConfig::query_open_fund_history_net_value_last_date(fund_code);
    if (fund_primary_type == FundPrimaryClassification::ExchangeTradedFund)
        return !OptionConfig::query_exchange_fund_history_net_value_last_date(fund_code);
    return false;
}

void FundCumulativeNetValueTrendWidget::unit_history_failed(const services::Failure &failure)
{
    unit_failed_ = true;
    // The sign of this tab's own download under way stays until it ends; the failure comes then.
    unit_failure_ = failure;
    if (!cumulative_in_flight_)
        trend_tab::tell_failure(view_load, failure, _upper_series != nullptr);
}

void FundCumulativeNetValueTrendWidget::reload_failed_parts()
{
    if (unit_failed_ || read_history_missing()) {
        detail_window::load_started(view_load);
        emit unit_history_wanted();
    }
    if (fund_primary_type == FundPrimaryClassification::OpenEndFund && !cumulative_in_flight_ &&
        (cumulative_failed_ ||
         !OptionConfig::query_open_fund_history_cumulative_net_value_last_date(fund_code)))
        fetch_fund_cumulative_net_value(fund_code);
    if (compare_index_hist.empty() && !index_in_flight_)
        fetch_query_stock_zh_index_daily(compare_index);
}

void FundCumulativeNetValueTrendWidget::build_empty_trend_chart()
{
    chart_view = trend_tab::make_chart_view(QStringLiteral("基金累计收益率走势"), this);
    chart = chart_view->chart();
}

void FundCumulativeNetValueTrendWidget::query_data()
{
    visited_ = true;
    round_->begin();
    // Without the first tab's days there is nothing to list or to draw a range of: they are asked
    // for again.
    if (read_history_missing())
        emit unit_history_wanted();
    query_fund_history_unit_net_value_for_table();
    // The fund line does not wait for the index: what is stored is drawn now.
    draw_checked_range();
    if (fund_primary_type == FundPrimaryClassification::OpenEndFund && !cumulative_in_flight_ &&
        (!cumulative_requested_ ||
         !OptionConfig::query_open_fund_history_cumulative_net_value_last_date(fund_code)))
        fetch_fund_cumulative_net_value(fund_code);
    if (compare_index_hist.empty() && !index_in_flight_)
        fetch_query_stock_zh_index_daily(compare_index);
}

QString FundCumulativeNetValueTrendWidget::checked_duration() const
{
    const QAbstractButton *checked = group_fund_type->checkedButton();
    return checked ? trend_tab::range_key(checked->text()) : QStringLiteral("all");
}

void FundCumulativeNetValueTrendWidget::query_fund_history_unit_net_value_for_table(const QString &duration)
{
    QList<trend_tab::TableRow> rows;
    if (fund_primary_type == FundPrimaryClassification::OpenEndFund) {
        const auto records =
            OptionConfig::query_open_fund_history_unit_net_value_by_duration(fund_code, duration);
        for (const FundHistoryNetValue &record : records)
            rows.append({record.net_value_date.toString(), {}});
        for (qsizetype i = 0; i < records.size(); ++i) {
            const auto growth = stored_number(records.at(i).daily_growth_rate);
            rows[i].cells.append(growth ? services::percent_text(services::number_display(*growth))
                                        : QStringLiteral("--"));
        }
    } else {
        const auto records =
            OptionConfig::query_exchange_fund_history_all_net_value_by_duration(fund_code, duration);
        for (const ExchangeFundHistoryNetValue &record : records) {
            const auto growth = stored_number(record.daily_growth_rate);
            rows.append({record.net_value_date.toString(),
                         {growth ? services::percent_text(services::number_display(*growth))
                                 : QStringLiteral("--")}});
        }
    }
    if (rows.isEmpty())
        return;
    QString earliest = rows.first().date;
    QString latest = rows.first().date;
    for (const auto &row : std::as_const(rows)) {
        earliest = std::min(earliest, row.date);
        latest = std::max(latest, row.date);
    }
    trend_tab::fill_table(table_net_value, std::move(rows),
                          {QStringLiteral("日期"), QStringLiteral("日增长率")});
    start_net_value_date = earliest;
    end_net_value_date = latest;
}

QList<Record> FundCumulativeNetValueTrendWidget::query_chart_records(const QString &duration) const
{
    QList<Record> list;
    if (fund_primary_type == FundPrimaryClassification::OpenEndFund) {
        const auto records =
            OptionConfig::query_open_fund_history_cumulative_net_value_by_duration(fund_code, duration);
        list.reserve(records.size());
        for (const FundHistoryNetValue &record : records)
            list.append({record.net_value_date.toString(), record.cumulative_net_value});
    } else {
        const auto records =
            OptionConfig::query_exchange_fund_history_all_net_value_by_duration(fund_code, duration);
        list.reserve(records.size());
        for (const ExchangeFundHistoryNetValue &record : records)
            list.append({record.net_value_date.toString(), record.cumulative_net_value});
    }
    return list;
}

void FundCumulativeNetValueTrendWidget::draw_records(const QString &duration, QList<Record> records,
                                                     bool force)
{
    if (records.isEmpty())
        return;
    DrawnRange drawn{duration, records.size(), records.first().net_value_date, records.first().net_value_date,
                     compare_index_hist.size()};
    for (const Record &record : std::as_const(records)) {
        drawn.first_date = std::min(drawn.first_date, record.net_value_date);
        drawn.last_date = std::max(drawn.last_date, record.net_value_date);
    }
    if (!force && drawn_ == drawn)
        return;
    handle_fund_history_net_value_for_chart(std::move(records));
    drawn_ = std::move(drawn);
}

void FundCumulativeNetValueTrendWidget::draw_checked_range()
{
    if (fund_primary_type != FundPrimaryClassification::OpenEndFund &&
        fund_primary_type != FundPrimaryClassification::ExchangeTradedFund)
        return;
    const QString duration = checked_duration();
    draw_records(duration, query_chart_records(duration), false);
}

void FundCumulativeNetValueTrendWidget::handle_compare_index_hist()
{
    if (compare_index_hist.empty() || !start_net_value_date || !end_net_value_date)
        return;
    const auto window_start = trend_tab::read_date(*start_net_value_date);
    const auto window_end = trend_tab::read_date(*end_net_value_date);
    if (!window_start || !window_end)
        return;
    const QDateTime from = window_start->startOfDay();
    const QDateTime to = window_end->startOfDay();
    QList<IndexDay> kept;
    for (const IndexDay &row : std::as_const(compare_index_hist)) {
        const auto stamp = read_row_day(row, true);
        // An unreadable stamp ends the step: nothing is cut.
        if (!stamp)
            return;
        if (*stamp >= from && *stamp <= to)
            kept.append(row);
    }
    compare_index_list = std::move(kept);
}

void FundCumulativeNetValueTrendWidget::handle_fund_history_net_value_for_chart(QList<Record> data_list)
{
    if (data_list.isEmpty())
        return;
    std::stable_sort(data_list.begin(), data_list.end(),
                     [](const Record &a, const Record &b) { return a.net_value_date < b.net_value_date; });
    const auto first = trend_tab::read_date(data_list.first().net_value_date);
    const auto last = trend_tab::read_date(data_list.last().net_value_date);
    if (!first || !last)
        return;
    // Each drawing cuts the whole index series to its own days, so the two lines cover the same range.
    const QDateTime from = first->startOfDay();
    const QDateTime to = last->startOfDay();
    QList<IndexDay> kept;
    for (const IndexDay &row : std::as_const(compare_index_hist)) {
        const auto day = read_row_day(row, false);
        if (day && *day >= from && *day <= to)
            kept.append(row);
    }
    compare_index_list = kept;
    set_chart_data_v2(data_list, kept);
}

void FundCumulativeNetValueTrendWidget::set_chart_data_v2(const QList<Record> &net_value_list,
                                                          const QList<IndexDay> &index_rows)
{
    if (net_value_list.isEmpty())
        return;
    drawn_.reset();
    // Whatever cannot be drawn leaves the chart empty.
    const auto clear = [this] {
        trend_chart::clear_chart(chart);
        _upper_series = nullptr;
        _compare_series = nullptr;
    };

    const auto base = stored_number(net_value_list.first().cumulative_net_value);
    if (!base || *base == 0.0)
        return clear();
    // Values first; timestamps only for the points drawn (see trend_chart::thin_positions()).
    QList<QDate> fund_days;
    QList<double> fund_values;
    fund_days.reserve(net_value_list.size());
    fund_values.reserve(net_value_list.size());
    for (const Record &record : net_value_list) {
        const auto day = trend_tab::read_date(record.net_value_date);
        const auto value = stored_number(record.cumulative_net_value);
        if (!day || !value)
            continue;
        // A growth beyond the largest double has no place on the axis: that day is left out.
        const double growth = (*value - *base) / *base * 100.0;
        if (!std::isfinite(growth))
            continue;
        fund_days.append(*day);
        fund_values.append(growth);
    }
    if (fund_values.isEmpty())
        return clear();

    const bool with_index = !index_rows.empty();
    QList<QDate> index_days;
    QList<double> index_values;
    if (with_index) {
        const auto base_close = index_rows.front().close;
        if (!base_close)
            return clear();
        index_days.reserve(index_rows.size());
        index_values.reserve(index_rows.size());
        for (const IndexDay &row : index_rows) {
            const auto stamp = read_row_stamp(row, false);
            const auto &close = row.close;
            if (!stamp || !close)
                continue;
            // Rounded to four places; a growth too large for that has no places to round.
            const double growth = *base_close == 0.0 ? 0.0 : (*close - *base_close) / *base_close * 100.0;
            const double scaled = growth * 10000.0;
            if (!std::isfinite(growth))
                continue;
            index_days.append(stamp->day);
            index_values.append(std::isfinite(scaled) ? std::round(scaled) / 10000.0 : growth);
        }
    }

    double low = *std::min_element(fund_values.begin(), fund_values.end());
    double high = *std::max_element(fund_values.begin(), fund_values.end());
    if (!index_values.isEmpty()) {
        low = std::min(low, *std::min_element(index_values.begin(), index_values.end()));
        high = std::max(high, *std::max_element(index_values.begin(), index_values.end()));
    }

    trend_chart::fit_animation(chart, std::max(fund_values.size(), index_values.size()));
    auto *date_axis = qobject_cast<QDateTimeAxis *>(chart->axes(Qt::Horizontal).value(0));
    auto *value_axis = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).value(0));
    // A drawing without animation over one already shown keeps the series and axes and changes their
    // points and ranges only: the chart makes no new items and leaves none behind. The lines are
    // emptied first, so the range changes lay nothing out. An animated drawing starts afresh.
    if (chart->animationOptions() == QChart::NoAnimation && _upper_series && date_axis && value_axis) {
        _upper_series->replace(QList<QPointF>());
        if (_compare_series && with_index) {
            _compare_series->replace(QList<QPointF>());
        } else if (_compare_series) {
            chart->removeSeries(_compare_series);
            _compare_series->deleteLater();
            _compare_series = nullptr;
        }
    } else {
        clear();
        date_axis = new QDateTimeAxis;
        value_axis = new QValueAxis;
        value_axis->setLabelFormat(QStringLiteral("%.2f%%"));
        trend_chart::keep_labels_short(value_axis);
        value_axis->setTitleText(QStringLiteral("日增长率"));
        chart->addAxis(date_axis, Qt::AlignBottom);
        chart->addAxis(value_axis, Qt::AlignLeft);
    }
    // The axis spans the fund's days; only the earliest and the latest count.
    const auto [first_day, last_day] = std::minmax_element(fund_days.begin(), fund_days.end());
    trend_chart::fit_trend_date_axis(date_axis, {first_day->startOfDay(), last_day->startOfDay()});
    // 5 % of the span each way (of 1 for a flat line), finite however large the growths.
    trend_chart::pad_value_range(low, high, 0.05, 1.0);
    value_axis->setRange(low, high);

    auto add_line = [&](const QString &colour, const QString &name) {
        auto *line = new QLineSeries;
        QPen pen{QColor(colour)};
        pen.setWidth(2);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        line->setPen(pen);
        line->setName(name);
        trend_chart::add_to_axes(chart, line, date_axis, value_axis);
        return line;
    };
    if (!_upper_series)
        _upper_series = add_line(QStringLiteral("#0F62fe"), QStringLiteral("基金日增长率"));
    if (with_index && !_compare_series)
        _compare_series = add_line(QStringLiteral("#FF8C00"), QStringLiteral("沪深300"));

    QList<QPointF> points;
    for (const qsizetype i : trend_chart::thin_positions(fund_values))
        points.append(QPointF(double(fund_days.at(i).startOfDay().toMSecsSinceEpoch()), fund_values.at(i)));
    _upper_series->replace(points);
    if (_compare_series) {
        points.clear();
        for (const qsizetype i : trend_chart::thin_positions(index_values))
            points.append(QPointF(double(QDateTime(index_days.at(i), QTime(0, 0)).toMSecsSinceEpoch()),
                                  index_values.at(i)));
        _compare_series->replace(points);
    }
    chart->legend()->show();
    chart->legend()->setAlignment(Qt::AlignBottom);
}

void FundCumulativeNetValueTrendWidget::on_fund_type_button_clicked(QAbstractButton *button)
{
    // After a failed download the range is drawn once the days are there again; the index held
    // by nobody is asked for again as well.
    round_->begin();
    if (detail_window::shows_failure(view_load)) {
        reload_failed_parts();
        return;
    }
    if (compare_index_hist.empty() && !index_in_flight_)
        fetch_query_stock_zh_index_daily(compare_index);
    const QString key = trend_tab::range_key(button->text());
    QList<Record> records = query_chart_records(key);
    // An exchange-traded range without stored days changes nothing.
    if (fund_primary_type != FundPrimaryClassification::OpenEndFund && records.isEmpty())
        return;
    query_fund_history_unit_net_value_for_table(key);
    draw_records(key, std::move(records), true);
}

void FundCumulativeNetValueTrendWidget::fetch_query_stock_zh_index_daily(const QString &symbol)
{
    index_in_flight_ = true;
    // Where its failure is told, the line says that the index is asked for again.
    if (index_load->state() == ViewLoad::State::Failed)
        index_load->start();
    // The reply, for the reason of its failure.
    auto reply = std::make_shared<QPointer<QNetworkReply>>();
    *reply = services::fetch_index_daily(
        symbol, this,
        [this](const QList<IndexDay> &days) {
            index_in_flight_ = false;
            show_chart_sign();
            index_load->done();
            index_line->hide();
            compare_index_hist = days;
            handle_compare_index_hist();
            // The index line joins the fund line of the checked range.
            draw_checked_range();
        },
        [this, reply](const services::Failure &failure) {
            index_in_flight_ = false;
            show_chart_sign();
            // An unreadable body, missing data or rows that are not a list are reported like a
            // failed status.
            const bool plain = failure.stage == services::Stage::Body ||
                               failure.stage == services::Stage::Payload ||
                               failure.stage == services::Stage::Records;
            services::Failure shown = failure;
            shown.text = plain ? index_failure : failure.text;
            const services::Failure told = trend_tab::with_reason(shown, reply->data());
            index_failed(told.text, told.detail);
        });
    show_chart_sign();
}

void FundCumulativeNetValueTrendWidget::index_failed(const QString &text, const QString &reason)
{
    index_line->show();
    // "查询沪深300指数失败: 请求超时", as 资产详情's line says it.
    QString plain = text;
    if (plain.endsWith(QStringLiteral("。")))
        plain.chop(1);
    const QString said = reason.isEmpty() ? text : ViewLoad::failed_status(plain, reason);
    LoadTell tell;
    // One line: the failure's text with its reason, and the click that asks for the index again.
    tell.heading = said;
    tell.box_parent = this;
    tell.may_raise_box = !detail_window::window_closed(this);
    tell.status = said;
    index_load->failed(text, tell);
    // The box keeps the failure's own text; the line and its tool tip say why as well.
    if (said != text)
        index_load->notice()->show_failed(said, said, true);
}

void FundCumulativeNetValueTrendWidget::fetch_fund_cumulative_net_value(const QString &code)
{
    // The load it replaces is aborted, so a hung one frees its connection.
    const int generation = cumulative_generation_.supersede(cumulative_load_);
    cumulative_requested_ = true;
    cumulative_in_flight_ = true;
    // The first tab's days listed stay readable meanwhile (under a badge once the wait is noticed).
    view_load->set_has_figures(table_net_value->topLevelItemCount() > 0);
    detail_window::load_started(view_load);
    cumulative_load_ = services::download_fund_history(
        services::HistoryKind::OpenCumulative, code, this,
        [this, generation, code](const services::StoredHistory &history) {
            if (!cumulative_generation_.is_current(generation))
                return;
            cumulative_in_flight_ = false;
            show_chart_sign();
            cumulative_failed_ = false;
            if (unit_failure_)
                trend_tab::tell_failure(view_load, *unit_failure_, _upper_series != nullptr);
            else if (!unit_failed_)
                detail_window::load_done(view_load);
            if (update_cumulative_net_value_history_local_db(code, history))
                draw_checked_range();
        },
        [this, generation](const services::Failure &failure) {
            if (!cumulative_generation_.is_current(generation))
                return;
            cumulative_in_flight_ = false;
            show_chart_sign();
            cumulative_failed_ = true;
            trend_tab::tell_failure(view_load, trend_tab::with_reason(failure, cumulative_load_.data()),
                                    _upper_series != nullptr, detail_window::TabBox::error());
        });
    show_chart_sign();
}

// The download stored its readable days in one batch (the log counts those left out). A failed
// write shows its box; the drawing goes on over what is stored either way.
bool FundCumulativeNetValueTrendWidget::update_cumulative_net_value_history_local_db(
    const QString &, const services::StoredHistory &history)
{
    if (!history.stored())
        ViewLoad::tell(this, QStringLiteral("批量插入基金历史累计净值数据失败。"));
    return true;
}
