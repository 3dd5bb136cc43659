// The trend tabs and the profit calendar of the profit statistics page.
#include "fund_ledger/profit_statistics_widget.h"

#include "common/clock.h"
#include "components/trend_chart.h"
#include "components/view_load.h"
#include "fund_ledger/ledger_loads.h"
#include "services/number_display.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QList>
#include <QNetworkReply>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// The calendar's look, set once on its tab. A day cell is tinted by its "tint" property and its
// profit coloured by its label's "sign" property, so a new profit only restyles the cell and the
// label it changes, never parses a style sheet. The labels are transparent over the cell's tint
// (the tab's own background would otherwise reach them).
const char calendar_style[] = R"(
* { background-color: #031C20; }
#day_cell { background-color: #083133; border-radius: 4px; }
#day_cell[tint="today"] { background-color: rgba(0, 0, 255, 50); }
#day_cell[tint="gain"] { background-color: rgba(255, 0, 0, 30); }
#day_cell[tint="loss"] { background-color: rgba(0, 255, 0, 30); }
#day_cell[tint="today_profit"] { background-color: rgba(0, 255, 0, 50); }
#day_cell QLabel { background: transparent; }
QLabel#day_number { color: #ffffff; font-size: 14px; font-weight: bold; }
QLabel#day_profit { color: #ffffff; font-size: 10px; }
QLabel#day_profit[sign="gain"] { color: #ff0000; }
QLabel#day_profit[sign="loss"] { color: #00ff00; }
)";

// Sets a property the calendar's style sheet selects on; the widget is styled again only when the
// value changed.
void set_style_property(QWidget *widget, const char *name, const char *value)
{
    const QString text = QString::fromLatin1(value);
    if (widget->property(name).toString() == text)
        return;
    widget->setProperty(name, text);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

// The profit label of a day cell.
QLabel *profit_label_of(QWidget *cell)
{
    return qobject_cast<QLabel *>(cell->layout()->itemAt(1)->widget());
}

struct TrendChart
{
    QChart *chart;
    QLineSeries *series;
    QDateTimeAxis *date_axis;
    QValueAxis *value_axis;
    QChartView *view;
};

TrendChart build_trend_chart(QWidget *tab, const QString &title, const QString &value_title)
{
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 5, 0, 0);
    auto *series = new QLineSeries;
    auto *chart = new QChart;
    chart->addSeries(series);
    chart->setTitle(title);
    QFont title_font(QStringLiteral("Microsoft YaHei"), 12);
    title_font.setBold(true);
    chart->setTitleFont(title_font);
    chart->setTitleBrush(QBrush(QColor(255, 255, 255)));
    chart->setAnimationOptions(QChart::AllAnimations);
    chart->setBackgroundBrush(QBrush(QColor(3, 28, 32)));
    // The one series has no name: a legend would only take the room the value axis's title needs.
    chart->legend()->hide();
    auto *date_axis = new QDateTimeAxis;
    date_axis->setTitleText(QStringLiteral("日期"));
    date_axis->setTitleBrush(QBrush(Qt::white));
    date_axis->setLabelsBrush(QBrush(Qt::white));
    date_axis->setFormat(QStringLiteral("yyyy-MM-dd"));
    date_axis->setLabelsVisible(false); // until a point has a date
    chart->addAxis(date_axis, Qt::AlignBottom);
    series->attachAxis(date_axis);
    auto *value_axis = new QValueAxis;
    trend_chart::keep_labels_short(value_axis);
    value_axis->setTitleText(value_title);
    value_axis->setTitleBrush(QBrush(Qt::white));
    value_axis->setLabelsBrush(QBrush(Qt::white));
    value_axis->setLabelsVisible(false); // until a point has a value
    chart->addAxis(value_axis, Qt::AlignLeft);
    series->attachAxis(value_axis);
    auto *view = new QChartView(chart, tab);
    view->setRenderHint(QPainter::Antialiasing);
    view->setStyleSheet(QStringLiteral("background-color: #031C20;"));
    layout->addWidget(view);
    return {chart, series, date_axis, value_axis, view};
}

// Sets the date axis over [first, last]; one day is widened by 12 hours each way.
void set_date_range(QDateTimeAxis *axis, QDateTime first, QDateTime last)
{
    if (first == last) {
        first = first.addSecs(-12 * 3600);
        last = last.addSecs(12 * 3600);
    }
    axis->setRange(first, last);
}

} // namespace

void ProfitStatisticsWidget::init_profit_trend_tab()
{
    const TrendChart built =
        build_trend_chart(profit_trend_tab, QStringLiteral("每日收益率走势"), QStringLiteral("收益率 (%)"));
    profit_chart = built.chart;
    line_series = built.series;
    date_axis = built.date_axis;
    value_axis = built.value_axis;
    profit_trend_view_load = ViewLoad::of(built.view, this);
}

void ProfitStatisticsWidget::init_asset_trend_tab()
{
    const TrendChart built =
        build_trend_chart(asset_trend_tab, QStringLiteral("资产市值走势"), QStringLiteral("资产价值 (¥)"));
    asset_chart = built.chart;
    asset_line_series = built.series;
    asset_date_axis = built.date_axis;
    asset_value_axis = built.value_axis;
    asset_trend_view_load = ViewLoad::of(built.view, this);
}

void ProfitStatisticsWidget::clear_trend(QLineSeries *series, QDateTimeAxis *dates, QValueAxis *values)
{
    series->clear();
    // Neither axis keeps the range of figures no longer shown; neither tells a value or a date.
    dates->setLabelsVisible(false);
    dates->setRange(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC),
                    QDateTime::fromMSecsSinceEpoch(24 * 3600 * 1000, Qt::UTC));
    values->setLabelsVisible(false);
    values->setRange(0, 1);
}

void ProfitStatisticsWidget::fetch_profit_trend()
{
    const std::function<bool()> current =
        start_fetch(QStringLiteral("开始持仓收益走势数据..."), profit_trend_generation_, profit_trend_load_);
    if (!current)
        return;
    const QString done_text = QStringLiteral("持仓收益走势数据完成.");
    mark_loading(profit_trend_view_load);
    profit_trend_load_ = services::fetch_profit_trend(
        *ledger_id, this,
        [this, current, done_text](const QList<services::YieldPoint> &points) {
            if (!current())
                return;
            emit status_bar_text_changed(done_text);
            update_profit_trend(points);
        },
        failure_handler(current, [this](const QString &reason, bool boxed) {
            clear_trend(line_series, date_axis, value_axis);
            ledger_loads::failed(profit_trend_view_load, reason, false, boxed);
        }));
}

void ProfitStatisticsWidget::fetch_asset_trend()
{
    const std::function<bool()> current =
        start_fetch(QStringLiteral("开始查询资产走势数据..."), asset_trend_generation_, asset_trend_load_);
    if (!current)
        return;
    const QString done_text = QStringLiteral("查询资产走势数据完成.");
    mark_loading(asset_trend_view_load);
    asset_trend_load_ = services::fetch_market_value_trend(
        *ledger_id, this,
        [this, current, done_text](const QList<services::MarketValuePoint> &points) {
            if (!current())
                return;
            emit status_bar_text_changed(done_text);
            update_asset_trend(points);
        },
        failure_handler(current, [this](const QString &reason, bool boxed) {
            clear_trend(asset_line_series, asset_date_axis, asset_value_axis);
            ledger_loads::failed(asset_trend_view_load, reason, false, boxed);
        }));
}

void ProfitStatisticsWidget::update_profit_trend(const QList<services::YieldPoint> &trend_list)
{
    profit_trend_view_load->done();
    if (trend_list.isEmpty()) {
        clear_trend(line_series, date_axis, value_axis);
        return;
    }
    QList<QPointF> points;
    points.reserve(qsizetype(trend_list.size()));
    QDateTime first, last;
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    for (const services::YieldPoint &row : trend_list) {
        const QDate day = row.date;
        if (!day.isValid())
            continue; // never plotted near 1970
        const std::optional<double> rate = row.profit_rate;
        if (!rate)
            continue;
        const QDateTime instant = day.startOfDay();
        points.append(QPointF(double(instant.toMSecsSinceEpoch()), *rate));
        if (!first.isValid() || instant < first)
            first = instant;
        if (!last.isValid() || instant > last)
            last = instant;
        low = std::min(low, *rate);
        high = std::max(high, *rate);
    }
    if (!first.isValid()) {
        // Without a point the axes have no dates or values to tell.
        clear_trend(line_series, date_axis, value_axis);
        return;
    }
    trend_chart::fit_animation(profit_chart, points.size());
    line_series->replace(points);
    date_axis->setLabelsVisible(true);
    value_axis->setLabelsVisible(true);
    set_date_range(date_axis, first, last);
    // A tenth of the span each way; a flat trend gets one either side, or a share of its value
    // where one would vanish next to a very large rate.
    double bottom = low;
    double top = high;
    trend_chart::pad_value_range(bottom, top, 0.1, 10.0);
    value_axis->setRange(bottom, top);
    line_series->setColor(QColor(42, 130, 218));
}

void ProfitStatisticsWidget::update_asset_trend(const QList<services::MarketValuePoint> &asset_trend_data)
{
    asset_trend_view_load->done();
    if (asset_trend_data.isEmpty()) {
        clear_trend(asset_line_series, asset_date_axis, asset_value_axis);
        return;
    }
    QList<QPointF> points;
    points.reserve(qsizetype(asset_trend_data.size()));
    QDateTime first, last;
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    for (const services::MarketValuePoint &row : asset_trend_data) {
        const QDate day = row.date;
        if (!day.isValid())
            continue;
        if (!row.market_value)
            continue; // a value that does not read is no point at 0
        const double value = *row.market_value;
        const QDateTime instant = day.startOfDay();
        points.append(QPointF(double(instant.toMSecsSinceEpoch()), value));
        if (!first.isValid() || instant < first)
            first = instant;
        if (!last.isValid() || instant > last)
            last = instant;
        low = std::min(low, value);
        high = std::max(high, value);
    }
    if (!first.isValid()) {
        clear_trend(asset_line_series, asset_date_axis, asset_value_axis);
        return;
    }
    trend_chart::fit_animation(asset_chart, points.size());
    asset_line_series->replace(points);
    asset_date_axis->setLabelsVisible(true);
    asset_value_axis->setLabelsVisible(true);
    set_date_range(asset_date_axis, first, last);
    // 5 % below the smallest and above the largest value, measured on their size, so negative
    // values widen outwards too; a zero-width range is widened before it is set.
    // Next to the largest double the twentieth would overflow: the ends stay finite.
    constexpr double largest = std::numeric_limits<double>::max();
    double bottom = std::max(low - 0.05 * std::abs(low), -largest);
    double top = std::min(high + 0.05 * std::abs(high), largest);
    trend_chart::widen_value_range(bottom, top);
    asset_value_axis->setRange(bottom, top);
}

// ---- Calendar --------------------------------------------------------------------------------

void ProfitStatisticsWidget::init_profit_calendar_tab()
{
    auto *layout = new QVBoxLayout(profit_calendar_tab);
    layout->setContentsMargins(5, 10, 5, 5);
    profit_calendar_tab->setStyleSheet(QLatin1String(calendar_style));
    auto *nav_layout = new QHBoxLayout;
    const QString button_style = QStringLiteral("QPushButton { background-color: #083133; color: #ffffff; "
                                                "border: 1px solid #027E86; border-radius: 4px; }"
                                                "QPushButton:hover { background-color: #027E86; }");
    prev_month_btn = new QPushButton(QStringLiteral("<"), profit_calendar_tab);
    next_month_btn = new QPushButton(QStringLiteral(">"), profit_calendar_tab);
    month_label = new QLabel(profit_calendar_tab);
    month_label->setStyleSheet(QStringLiteral("color: #ffffff; font-size: 16px; font-weight: bold;"));
    month_label->setAlignment(Qt::AlignCenter);
    for (QPushButton *button : {prev_month_btn, next_month_btn}) {
        button->setFixedSize(30, 30);
        button->setStyleSheet(button_style);
    }
    nav_layout->addStretch();
    nav_layout->addWidget(prev_month_btn);
    nav_layout->addWidget(month_label);
    nav_layout->addWidget(next_month_btn);
    nav_layout->addStretch();
    connect(prev_month_btn, &QPushButton::clicked, this, &ProfitStatisticsWidget::on_prev_month);
    connect(next_month_btn, &QPushButton::clicked, this, &ProfitStatisticsWidget::on_next_month);
    layout->addLayout(nav_layout);

    auto *weekday_layout = new QHBoxLayout;
    for (const char *name : {"日", "一", "二", "三", "四", "五", "六"}) {
        auto *label = new QLabel(QString::fromUtf8(name), profit_calendar_tab);
        label->setStyleSheet(QStringLiteral("color: #ffffff; font-weight: bold;"));
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumHeight(30);
        weekday_layout->addWidget(label);
    }
    layout->addLayout(weekday_layout);

    calendar_area = new QWidget(profit_calendar_tab);
    calendar_grid = new QGridLayout(calendar_area);
    calendar_grid->setContentsMargins(0, 0, 0, 0);
    calendar_grid->setSpacing(5);
    for (int i = 0; i < 7; ++i)
        calendar_grid->setColumnStretch(i, 1);
    for (int i = 0; i < 6; ++i)
        calendar_grid->setRowStretch(i, 1);
    layout->addWidget(calendar_area, 1);
    // Over the days only: the month can be stepped while they load.
    calendar_view_load = ViewLoad::of(calendar_area, this);
    current_date = Clock::today();
    update_calendar();
}

void ProfitStatisticsWidget::on_prev_month()
{
    current_date = QDate(current_date.year(), current_date.month(), 1).addMonths(-1);
    update_calendar();
    if (has_ledger()) {
        calendar_view_load->set_has_figures(false); // the new month's days are not read yet
        calendar_view_load->start();
    }
    fetch_daily_profit();
}

void ProfitStatisticsWidget::on_next_month()
{
    current_date = QDate(current_date.year(), current_date.month(), 1).addMonths(1);
    update_calendar();
    if (has_ledger()) {
        calendar_view_load->set_has_figures(false); // the new month's days are not read yet
        calendar_view_load->start();
    }
    fetch_daily_profit();
}

void ProfitStatisticsWidget::update_calendar()
{
    const int year = current_date.year();
    const int month = current_date.month();
    month_label->setText(QStringLiteral("%1年%2月").arg(year).arg(month));
    const QDate today = Clock::today();
    next_month_btn->setEnabled(!(today.year() == year && today.month() == month));

    // The cells are kept from month to month: a step only moves them and sets what differs, so
    // no widget is built, polished or deleted again.
    while (calendar_grid->count() > 0)
        delete calendar_grid->takeAt(0);

    const QDate first(year, month, 1);
    const int first_day_weekday = first.dayOfWeek() % 7; // Sunday 0
    const int days_in_month = first.daysInMonth();
    int day = 1;
    int blanks = 0;
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 7; ++column) {
            if ((row == 0 && column < first_day_weekday) || day > days_in_month) {
                if (blanks == blank_cells_.size()) {
                    auto *filler = new QWidget(calendar_area);
                    filler->setMinimumSize(40, 60);
                    blank_cells_.append(filler);
                }
                QWidget *blank = blank_cells_[blanks++];
                calendar_grid->addWidget(blank, row, column);
                blank->show();
                continue;
            }
            if (day > day_cells_.size())
                day_cells_.append(new_day_cell(day));
            QWidget *cell = day_cells_[day - 1];
            const QDate date(year, month, day);
            cell->setProperty("date", date.toString(QStringLiteral("yyyy-MM-dd")));
            QLabel *profit_label = profit_label_of(cell);
            set_style_property(cell, "tint", date == today ? "today" : "");
            set_style_property(profit_label, "sign", "");
            profit_label->setText(QStringLiteral("0.00"));
            calendar_grid->addWidget(cell, row, column);
            cell->show();
            ++day;
        }
    }
    shown_days_ = days_in_month;
    // The cells this month has no use for wait hidden, out of the grid.
    for (qsizetype i = blanks; i < blank_cells_.size(); ++i)
        blank_cells_[i]->hide();
    for (qsizetype i = days_in_month; i < day_cells_.size(); ++i)
        day_cells_[i]->hide();
}

QWidget *ProfitStatisticsWidget::new_day_cell(int day)
{
    auto *cell = new QWidget(calendar_area);
    cell->setObjectName(QStringLiteral("day_cell"));
    cell->setMinimumSize(40, 60);
    auto *cell_layout = new QVBoxLayout(cell);
    cell_layout->setContentsMargins(2, 2, 2, 2);
    cell_layout->setSpacing(0);
    auto *day_label = new QLabel(QString::number(day), cell);
    day_label->setObjectName(QStringLiteral("day_number"));
    day_label->setAlignment(Qt::AlignCenter);
    auto *profit_label = new QLabel(QStringLiteral("0.00"), cell);
    profit_label->setObjectName(QStringLiteral("day_profit"));
    profit_label->setAlignment(Qt::AlignCenter);
    cell_layout->addWidget(day_label);
    cell_layout->addWidget(profit_label);
    cell->setAttribute(Qt::WA_StyledBackground, true);
    return cell;
}

QWidget *ProfitStatisticsWidget::day_cell(const QDate &date) const
{
    if (!date.isValid() || date.year() != current_date.year() || date.month() != current_date.month() ||
        date.day() > shown_days_)
        return nullptr;
    return day_cells_.value(date.day() - 1);
}

void ProfitStatisticsWidget::fetch_daily_profit()
{
    const std::function<bool()> current =
        start_fetch(QStringLiteral("查询每日收益数据..."), daily_profit_generation_, daily_profit_load_);
    if (!current)
        return;
    const QString done_text = QStringLiteral("每日收益数据完成.");
    mark_loading(calendar_view_load);
    daily_profit_load_ = services::fetch_daily_profit(
        *ledger_id, this,
        [this, current, done_text](const QList<services::DailyProfit> &days) {
            if (!current())
                return;
            emit status_bar_text_changed(done_text);
            update_daily_profit(days);
        },
        failure_handler(current, [this](const QString &reason, bool boxed) {
            update_calendar();
            ledger_loads::failed(calendar_view_load, reason, false, boxed);
        }));
}

void ProfitStatisticsWidget::update_daily_profit(const QList<services::DailyProfit> &daily_profit_data)
{
    // Only the rows of the month shown reach a cell, picked before anything is formatted; a later
    // row of a day replaces an earlier one.
    calendar_view_load->done();
    const int year = current_date.year();
    const int month = current_date.month();
    // A day whose row came without a readable profit reads "--", uncoloured.
    std::array<std::optional<std::optional<double>>, 31> profits;
    for (const services::DailyProfit &row : daily_profit_data) {
        if (row.date.isValid() && row.date.year() == year && row.date.month() == month)
            profits[size_t(row.date.day() - 1)] = row.day_profit;
    }
    const QDate today = Clock::today();
    const int today_day = today.year() == year && today.month() == month ? today.day() : 0;
    for (int day = 1; day <= shown_days_ && day <= day_cells_.size(); ++day) {
        const std::optional<std::optional<double>> &row = profits[size_t(day - 1)];
        if (!row)
            continue;
        QWidget *cell = day_cells_[day - 1];
        QLabel *label = profit_label_of(cell);
        if (!*row) {
            set_style_property(cell, "tint", day == today_day ? "today" : "");
            set_style_property(label, "sign", "");
            label->setText(QStringLiteral("--"));
            continue;
        }
        const std::optional<double> &profit = *row;
        // Styled first, then filled: the new text is laid out once, in its new look.
        const char *sign = *profit > 0 ? "gain" : *profit < 0 ? "loss" : "";
        set_style_property(cell, "tint", day == today_day ? "today_profit" : sign);
        set_style_property(label, "sign", sign);
        const QString amount = services::fixed_text(*profit, 2);
        label->setText(*profit > 0   ? QLatin1Char('+') + amount
                       : *profit < 0 ? amount
                                     : QStringLiteral("0.00"));
    }
}
