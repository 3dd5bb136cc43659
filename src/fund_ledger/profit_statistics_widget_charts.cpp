// The trend tabs and the profit calendar of the profit statistics page.
#include "fund_ledger/profit_statistics_widget.h"

#include "common/clock.h"
#include "components/trend_chart.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineSeries>
#include <QList>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// A day cell's tint. The declarations are scoped to the cell, so its two labels do not draw the
// tint again as boxes of their own.
QString cell_style(const char *declarations)
{
    return QStringLiteral("#day_cell { %1 }").arg(QLatin1String(declarations));
}

// A label of a day cell: transparent over the cell's tint (the tab's own background would
// otherwise reach it).
QString label_style(const char *declarations)
{
    return QLatin1String(declarations) + QStringLiteral(" background: transparent;");
}

// Sets a style sheet that differs from the widget's own: setting one, even the same, polishes the
// widget and its children again.
void set_style_sheet(QWidget *widget, const QString &sheet)
{
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

struct TrendChart
{
    QChart *chart;
    QLineSeries *series;
    QDateTimeAxis *date_axis;
    QValueAxis *value_axis;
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
    chart->legend()->setLabelColor(QColor(255, 255, 255));
    auto *date_axis = new QDateTimeAxis;
    date_axis->setTitleText(QStringLiteral("日期"));
    date_axis->setTitleBrush(QBrush(Qt::white));
    date_axis->setLabelsBrush(QBrush(Qt::white));
    date_axis->setFormat(QStringLiteral("yyyy-MM-dd"));
    chart->addAxis(date_axis, Qt::AlignBottom);
    series->attachAxis(date_axis);
    auto *value_axis = new QValueAxis;
    trend_chart::keep_labels_short(value_axis);
    value_axis->setTitleText(value_title);
    value_axis->setTitleBrush(QBrush(Qt::white));
    value_axis->setLabelsBrush(QBrush(Qt::white));
    chart->addAxis(value_axis, Qt::AlignLeft);
    series->attachAxis(value_axis);
    auto *view = new QChartView(chart, tab);
    view->setRenderHint(QPainter::Antialiasing);
    view->setStyleSheet(QStringLiteral("background-color: #031C20;"));
    layout->addWidget(view);
    return {chart, series, date_axis, value_axis};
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

const QString ProfitStatisticsWidget::day_style =
    cell_style("background-color: #083133; border-radius: 4px;");
const QString ProfitStatisticsWidget::today_style =
    cell_style("background-color: rgba(0, 0, 255, 50); border-radius: 4px;");

void ProfitStatisticsWidget::init_profit_trend_tab()
{
    const TrendChart built =
        build_trend_chart(profit_trend_tab, QStringLiteral("每日收益率走势"), QStringLiteral("收益率 (%)"));
    profit_chart = built.chart;
    line_series = built.series;
    date_axis = built.date_axis;
    value_axis = built.value_axis;
}

void ProfitStatisticsWidget::init_asset_trend_tab()
{
    const TrendChart built =
        build_trend_chart(asset_trend_tab, QStringLiteral("资产市值走势"), QStringLiteral("资产价值 (¥)"));
    asset_chart = built.chart;
    asset_line_series = built.series;
    asset_date_axis = built.date_axis;
    asset_value_axis = built.value_axis;
}

void ProfitStatisticsWidget::fetch_profit_trend()
{
    const std::function<bool()> current =
        start_fetch(QStringLiteral("开始持仓收益走势数据..."), profit_trend_generation_);
    if (!current)
        return;
    const QString done_text = QStringLiteral("持仓收益走势数据完成.");
    services::fetch_profit_trend(
        *ledger_id, this,
        [this, current, done_text](const QList<services::YieldPoint> &points) {
            if (!current())
                return;
            emit status_bar_text_changed(done_text);
            update_profit_trend(points);
        },
        failure_handler(current, done_text));
}

void ProfitStatisticsWidget::fetch_asset_trend()
{
    const std::function<bool()> current =
        start_fetch(QStringLiteral("开始查询资产走势数据..."), asset_trend_generation_);
    if (!current)
        return;
    const QString done_text = QStringLiteral("查询资产走势数据完成.");
    services::fetch_market_value_trend(
        *ledger_id, this,
        [this, current, done_text](const QList<services::MarketValuePoint> &points) {
            if (!current())
                return;
            emit status_bar_text_changed(done_text);
            update_asset_trend(points);
        },
        failure_handler(current, done_text));
}

void ProfitStatisticsWidget::update_profit_trend(const QList<services::YieldPoint> &trend_list)
{
    line_series->clear();
    if (trend_list.isEmpty())
        return;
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
    trend_chart::fit_animation(profit_chart, points.size());
    line_series->replace(points);
    if (first.isValid()) {
        set_date_range(date_axis, first, last);
        // A tenth of the span each way; a flat trend gets one either side, or a share of its value
        // where one would vanish next to a very large rate.
        double bottom = low;
        double top = high;
        trend_chart::pad_value_range(bottom, top, 0.1, 10.0);
        value_axis->setRange(bottom, top);
    }
    line_series->setColor(QColor(42, 130, 218));
}

void ProfitStatisticsWidget::update_asset_trend(const QList<services::MarketValuePoint> &asset_trend_data)
{
    asset_line_series->clear();
    if (asset_trend_data.isEmpty())
        return;
    QList<QPointF> points;
    points.reserve(qsizetype(asset_trend_data.size()));
    QDateTime first, last;
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    for (const services::MarketValuePoint &row : asset_trend_data) {
        const QDate day = row.date;
        if (!day.isValid())
            continue;
        const double value = row.market_value;
        const QDateTime instant = day.startOfDay();
        points.append(QPointF(double(instant.toMSecsSinceEpoch()), value));
        if (!first.isValid() || instant < first)
            first = instant;
        if (!last.isValid() || instant > last)
            last = instant;
        low = std::min(low, value);
        high = std::max(high, value);
    }
    trend_chart::fit_animation(asset_chart, points.size());
    asset_line_series->replace(points);
    if (!first.isValid())
        return;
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
    profit_calendar_tab->setStyleSheet(QStringLiteral("background-color: #031C20;"));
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

    calendar_grid = new QGridLayout;
    calendar_grid->setSpacing(5);
    for (int i = 0; i < 7; ++i)
        calendar_grid->setColumnStretch(i, 1);
    for (int i = 0; i < 6; ++i)
        calendar_grid->setRowStretch(i, 1);
    layout->addLayout(calendar_grid, 1);
    current_date = Clock::today();
    update_calendar();
}

void ProfitStatisticsWidget::on_prev_month()
{
    current_date = QDate(current_date.year(), current_date.month(), 1).addMonths(-1);
    update_calendar();
    fetch_daily_profit();
}

void ProfitStatisticsWidget::on_next_month()
{
    current_date = QDate(current_date.year(), current_date.month(), 1).addMonths(1);
    update_calendar();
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
    cells_by_date_.clear();

    const QDate first(year, month, 1);
    const int first_day_weekday = first.dayOfWeek() % 7; // Sunday 0
    const int days_in_month = first.daysInMonth();
    int day = 1;
    int blanks = 0;
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 7; ++column) {
            if ((row == 0 && column < first_day_weekday) || day > days_in_month) {
                if (blanks == blank_cells_.size()) {
                    auto *filler = new QWidget(profit_calendar_tab);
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
            const QString key = date.toString(QStringLiteral("yyyy-MM-dd"));
            cell->setProperty("date", key);
            set_style_sheet(cell, date == today ? today_style : day_style);
            auto *profit_label = qobject_cast<QLabel *>(cell->layout()->itemAt(1)->widget());
            profit_label->setText(QStringLiteral("0.00"));
            set_style_sheet(profit_label, label_style("color: #ffffff; font-size: 10px;"));
            calendar_grid->addWidget(cell, row, column);
            cell->show();
            cells_by_date_.insert(key, cell);
            ++day;
        }
    }
    // The cells this month has no use for wait hidden, out of the grid.
    for (qsizetype i = blanks; i < blank_cells_.size(); ++i)
        blank_cells_[i]->hide();
    for (qsizetype i = days_in_month; i < day_cells_.size(); ++i)
        day_cells_[i]->hide();
}

QWidget *ProfitStatisticsWidget::new_day_cell(int day)
{
    auto *cell = new QWidget(profit_calendar_tab);
    cell->setObjectName(QStringLiteral("day_cell"));
    cell->setMinimumSize(40, 60);
    auto *cell_layout = new QVBoxLayout(cell);
    cell_layout->setContentsMargins(2, 2, 2, 2);
    cell_layout->setSpacing(0);
    auto *day_label = new QLabel(QString::number(day), cell);
    day_label->setStyleSheet(label_style("color: #ffffff; font-size: 14px; font-weight: bold;"));
    day_label->setAlignment(Qt::AlignCenter);
    auto *profit_label = new QLabel(QStringLiteral("0.00"), cell);
    profit_label->setStyleSheet(label_style("color: #ffffff; font-size: 10px;"));
    profit_label->setAlignment(Qt::AlignCenter);
    cell_layout->addWidget(day_label);
    cell_layout->addWidget(profit_label);
    cell->setAttribute(Qt::WA_StyledBackground, true);
    cell->setStyleSheet(day_style);
    return cell;
}

QWidget *ProfitStatisticsWidget::day_cell(const QDate &date) const
{
    return cells_by_date_.value(date.toString(QStringLiteral("yyyy-MM-dd")));
}

void ProfitStatisticsWidget::fetch_daily_profit()
{
    const std::function<bool()> current =
        start_fetch(QStringLiteral("查询每日收益数据..."), daily_profit_generation_);
    if (!current)
        return;
    const QString done_text = QStringLiteral("每日收益数据完成.");
    services::fetch_daily_profit(
        *ledger_id, this,
        [this, current, done_text](const QList<services::DailyProfit> &days) {
            if (!current())
                return;
            emit status_bar_text_changed(done_text);
            update_daily_profit(days);
        },
        failure_handler(current, done_text));
}

void ProfitStatisticsWidget::update_daily_profit(const QList<services::DailyProfit> &daily_profit_data)
{
    const QString today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    // Only the rows of the month shown reach a cell; a later row of a day replaces an earlier one.
    QHash<QString, double> profit_dict;
    for (const services::DailyProfit &row : daily_profit_data) {
        if (!row.date.isValid())
            continue;
        const QString date = row.date.toString(QStringLiteral("yyyy-MM-dd"));
        if (!cells_by_date_.contains(date))
            continue;
        profit_dict.insert(date, row.day_profit);
    }
    for (auto it = profit_dict.cbegin(); it != profit_dict.cend(); ++it) {
        QWidget *cell = cells_by_date_.value(it.key());
        QLayout *layout = cell ? cell->layout() : nullptr;
        if (!layout || layout->count() < 2)
            continue;
        auto *label = qobject_cast<QLabel *>(layout->itemAt(1)->widget());
        if (!label)
            continue;
        const double profit = it.value();
        const bool is_today = it.key() == today;
        const QString today_tint = cell_style("background-color: rgba(0, 255, 0, 50); border-radius: 4px;");
        const QString amount = QString::number(profit, 'f', 2);
        if (profit > 0) {
            label->setText(QLatin1Char('+') + amount);
            set_style_sheet(label, label_style("color: #ff0000; font-size: 10px;"));
            set_style_sheet(
                cell, is_today ? today_tint
                               : cell_style("background-color: rgba(255, 0, 0, 30); border-radius: 4px;"));
        } else if (profit < 0) {
            label->setText(amount);
            set_style_sheet(label, label_style("color: #00ff00; font-size: 10px;"));
            set_style_sheet(
                cell, is_today ? today_tint
                               : cell_style("background-color: rgba(0, 255, 0, 30); border-radius: 4px;"));
        } else {
            label->setText(QStringLiteral("0.00"));
            set_style_sheet(label, label_style("color: #ffffff; font-size: 10px;"));
            set_style_sheet(cell, is_today ? today_tint : day_style);
        }
    }
}
