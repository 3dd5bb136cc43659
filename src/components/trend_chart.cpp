#include "trend_chart.h"

#include <QAreaSeries>
#include <QChart>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QLinearGradient>
#include <QPen>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace trend_chart {

DateAxisRule date_axis_rule(qint64 span_days)
{
    const qint64 d = std::max<qint64>(0, span_days);
    if (d <= 60)
        return {QStringLiteral("MM-dd"), int(std::max<qint64>(2, d / 7 + 1))};
    if (d <= 730)
        return {QStringLiteral("yyyy-MM"), int(std::clamp<qint64>(d / 30, 2, 12))};
    return {QStringLiteral("yyyy"), int(std::max<qint64>(2, d / 365 + 1))};
}

QDateTimeAxis *create_trend_date_axis(const QList<QDateTime> &dates)
{
    if (dates.isEmpty())
        return nullptr;
    const auto [earliest, latest] = std::minmax_element(dates.begin(), dates.end());
    QDateTime low = *earliest;
    QDateTime high = *latest;
    const DateAxisRule rule = date_axis_rule(low.daysTo(high));
    auto *axis = new QDateTimeAxis;
    axis->setTitleText(QStringLiteral("日期"));
    axis->setFormat(rule.format);
    axis->setTickCount(rule.tick_count);
    if (low == high) {
        low = low.addSecs(-12 * 3600);
        high = high.addSecs(12 * 3600);
    }
    axis->setRange(low, high);
    return axis;
}

void widen_value_range(double &min, double &max)
{
    if (min != max)
        return;
    const double pad = min == 0.0 ? 1.0 : std::abs(min) * 0.01;
    min -= pad;
    max += pad;
}

void clear_chart(QChart *chart)
{
    if (!chart)
        return;
    const auto series = chart->series();
    for (QAbstractSeries *s : series) {
        chart->removeSeries(s);
        // The chart's item for the series (and a running animation) goes later: so must the series.
        s->deleteLater();
    }
    const auto axes = chart->axes();
    for (QAbstractAxis *axis : axes) {
        chart->removeAxis(axis);
        axis->deleteLater();
    }
}

QList<QPointF> thin_for_drawing(const QList<QPointF> &points, int columns)
{
    const qsizetype count = points.size();
    if (columns < 1 || count <= 2 * qsizetype(columns))
        return points;
    QList<QPointF> kept;
    kept.reserve(2 * columns + 2);
    kept.append(points.first());
    for (int column = 0; column < columns; ++column) {
        // Runs by position: the histories are daily, so positions stand for even steps in time.
        const qsizetype begin = 1 + (count - 2) * column / columns;
        const qsizetype end = 1 + (count - 2) * (column + 1) / columns;
        if (begin >= end)
            continue;
        qsizetype low = begin;
        qsizetype high = begin;
        for (qsizetype i = begin + 1; i < end; ++i) {
            if (points.at(i).y() < points.at(low).y())
                low = i;
            if (points.at(i).y() > points.at(high).y())
                high = i;
        }
        kept.append(points.at(std::min(low, high)));
        if (low != high)
            kept.append(points.at(std::max(low, high)));
    }
    kept.append(points.last());
    return kept;
}

void fit_animation(QChart *chart, qsizetype points)
{
    if (!chart)
        return;
    // Animating a long series redraws all of it on every frame and holds the window up; a long
    // series appears at once, a short one keeps the animation the chart was set up with.
    static const char *const animation_key = "trend_chart_animation";
    QVariant wanted = chart->property(animation_key);
    if (!wanted.isValid()) {
        wanted = int(chart->animationOptions());
        chart->setProperty(animation_key, wanted);
    }
    chart->setAnimationOptions(points > animated_points_limit ? QChart::NoAnimation
                                                              : QChart::AnimationOptions(wanted.toInt()));
}

QAreaSeries *draw_area_trend(QChart *chart, const QList<QDateTime> &dates, const QList<double> &values,
                             const QString &value_title, const QString &value_format)
{
    clear_chart(chart);
    const qsizetype count = std::min(dates.size(), values.size());
    if (!chart || count == 0)
        return nullptr;

    fit_animation(chart, count);

    const double smallest = *std::min_element(values.begin(), values.begin() + count);
    const double largest = *std::max_element(values.begin(), values.begin() + count);
    const double baseline = smallest * 0.995;

    QList<QPointF> upper_points;
    upper_points.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        upper_points.append(QPointF(double(dates.at(i).toMSecsSinceEpoch()), values.at(i)));
    upper_points = thin_for_drawing(upper_points);
    QList<QPointF> lower_points;
    lower_points.reserve(upper_points.size());
    for (const QPointF &point : std::as_const(upper_points))
        lower_points.append(QPointF(point.x(), baseline));

    auto *area = new QAreaSeries;
    auto *upper = new QLineSeries(area);
    auto *lower = new QLineSeries(area);
    upper->replace(upper_points);
    lower->replace(lower_points);
    area->setUpperSeries(upper);
    area->setLowerSeries(lower);

    QLinearGradient gradient(QPointF(0, 0), QPointF(0, 1));
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0.0, QColor(QStringLiteral("#0F62FE")));
    gradient.setColorAt(1.0, QColor(0, 0, 0, 0));
    area->setBrush(gradient);
    area->setPen(QPen(QColor(QStringLiteral("#0F62FE")), 1));
    chart->addSeries(area);

    QDateTimeAxis *date_axis = create_trend_date_axis(dates.mid(0, count));
    auto *value_axis = new QValueAxis;
    value_axis->setLabelFormat(value_format);
    value_axis->setTitleText(value_title);
    double low = std::min(baseline, smallest);
    double high = std::max(baseline, largest);
    widen_value_range(low, high);
    const QDateTime first = date_axis->min();
    const QDateTime last = date_axis->max();

    chart->addAxis(date_axis, Qt::AlignBottom);
    chart->addAxis(value_axis, Qt::AlignLeft);
    area->attachAxis(date_axis);
    area->attachAxis(value_axis);
    // Attaching takes the series' extent; the (possibly widened) ranges are set after it.
    date_axis->setRange(first, last);
    value_axis->setRange(low, high);
    return area;
}

} // namespace trend_chart
