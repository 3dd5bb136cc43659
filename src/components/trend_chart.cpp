#include "trend_chart.h"

#include <QAreaSeries>
#include <QChart>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QLinearGradient>
#include <QPen>
#include <QRegularExpression>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

namespace trend_chart {

DateAxisRule date_axis_rule(qint64 span_days)
{
    const qint64 d = std::max<qint64>(0, span_days);
    if (d <= 60)
        return {QStringLiteral("MM-dd"), int(std::max<qint64>(2, d / 7 + 1))};
    if (d <= 730)
        return {QStringLiteral("yyyy-MM"), int(std::clamp<qint64>(d / 30, 2, max_month_ticks))};
    return {QStringLiteral("yyyy"), int(std::clamp<qint64>(d / 365 + 1, 2, max_year_ticks))};
}

QDateTimeAxis *create_trend_date_axis(const QList<QDateTime> &dates)
{
    if (dates.isEmpty())
        return nullptr;
    auto *axis = new QDateTimeAxis;
    fit_trend_date_axis(axis, dates);
    return axis;
}

void fit_trend_date_axis(QDateTimeAxis *axis, const QList<QDateTime> &dates)
{
    if (!axis || dates.isEmpty())
        return;
    const auto [earliest, latest] = std::minmax_element(dates.begin(), dates.end());
    QDateTime low = *earliest;
    QDateTime high = *latest;
    const DateAxisRule rule = date_axis_rule(low.daysTo(high));
    axis->setTitleText(QStringLiteral("日期"));
    axis->setFormat(rule.format);
    axis->setTickCount(rule.tick_count);
    if (low == high) {
        low = low.addSecs(-12 * 3600);
        high = high.addSecs(12 * 3600);
    }
    axis->setRange(low, high);
}

namespace {

double finite_end(double value)
{
    const double largest = std::numeric_limits<double>::max();
    return std::clamp(value, -largest, largest);
}

} // namespace

void widen_value_range(double &min, double &max)
{
    if (min != max)
        return;
    double pad = min == 0.0 ? 1.0 : std::abs(min) * 0.01;
    // Next to the smallest doubles that share vanishes in rounding: a band of 1 then.
    if (min - pad == min)
        pad = 1.0;
    min = finite_end(min - pad);
    max = finite_end(max + pad);
}

void pad_value_range(double &min, double &max, double share, double flat_width)
{
    const double width = max - min;
    // Two large values of opposite sign have no finite width: each is scaled first.
    const double pad = min == max             ? flat_width * share
                       : std::isfinite(width) ? width * share
                                              : max * share - min * share;
    const double low = finite_end(min - pad);
    const double high = finite_end(max + pad);
    if (min == max && !(low < min && high > max)) {
        widen_value_range(min, max);
        return;
    }
    min = low;
    max = high;
}

QString figure_text(double value, int decimals, int max_chars)
{
    if (!std::isfinite(value))
        return QStringLiteral("--");
    decimals = std::max(decimals, 0);
    const QString fixed = QString::number(value, 'f', decimals);
    if (fixed.size() <= max_chars)
        return fixed;
    QString exponent = QString::number(value, 'e', decimals);
    while (exponent.size() > max_chars && decimals > 0)
        exponent = QString::number(value, 'e', --decimals);
    return exponent;
}

namespace {

// The number of a label format as Qt Charts finds it: the first printf conversion.
const QRegularExpression &label_conversion()
{
    static const QRegularExpression conversion(
        QStringLiteral("%[\\-\\+#\\s\\d\\.'lhjztL]*([dicuoxXfFeEgGaA])"));
    return conversion;
}

// Digits before the point of |value| in fixed point (at least 1).
int integer_digits(double value)
{
    const double magnitude = std::abs(value);
    return magnitude < 10 ? 1 : int(std::floor(std::log10(magnitude))) + 1;
}

// About how many characters the longest label of `axis` takes with `format` (the number only), or
// INT_MAX where the format cannot write it (an integer conversion past 64 bits).
int longest_label(const QValueAxis *axis, const QString &format)
{
    const double min = axis->min();
    const double max = axis->max();
    const double extreme = std::max(std::abs(min), std::abs(max));
    const int sign = min < 0 ? 1 : 0;
    if (format.isEmpty()) {
        // Qt Charts' default: fixed point, one decimal more than the tick interval needs.
        const double interval = axis->tickType() == QValueAxis::TicksDynamic
                                    ? axis->tickInterval()
                                    : (max - min) / std::max(axis->tickCount() - 1, 1);
        const int decimals = interval > 0 && std::isfinite(interval)
                                 ? std::max(-int(std::floor(std::log10(interval))), 0) + 1
                                 : 1;
        return sign + integer_digits(extreme) + 1 + decimals;
    }
    const QRegularExpressionMatch match = label_conversion().match(format);
    if (!match.hasMatch())
        return 0;
    const QString conversion = match.captured(0);
    switch (conversion.back().toLatin1()) {
    case 'f':
    case 'F': {
        const qsizetype point = conversion.indexOf(QLatin1Char('.'));
        const int decimals = point < 0 ? 6 : QStringView(conversion).mid(point + 1).chopped(1).toInt();
        return sign + integer_digits(extreme) + (decimals > 0 ? decimals + 1 : 0);
    }
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        return 0;
    default:
        // Qt Charts converts the value to a 64-bit integer for these.
        return extreme < 9e18 ? sign + integer_digits(extreme) : std::numeric_limits<int>::max();
    }
}

// The state of an axis kept short: its own format and the one last set here.
class LabelFit : public QObject
{
public:
    LabelFit(QValueAxis *axis, int max_chars)
        : QObject(axis), axis(axis), max_chars(max_chars), own(axis->labelFormat()), applied(own)
    {
        setObjectName(QStringLiteral("trend_chart_label_fit"));
    }

    void refit()
    {
        if (busy)
            return;
        busy = true;
        fit_ticks();
        fit_format();
        busy = false;
    }

    void format_changed(const QString &format)
    {
        if (format == applied)
            return;
        own = format;
        applied = format;
        refit();
    }

private:
    // Qt Charts works the values of fixed ticks out as min + i * (max - min) / (count - 1), which
    // runs past the largest double (and is labelled "inf") on a range wider than about a quarter
    // of it. Such a range takes its ticks at the same places from an anchor and an interval.
    void fit_ticks()
    {
        const double min = axis->min();
        const double max = axis->max();
        const int steps = std::max(axis->tickCount(), 2) - 1;
        const bool overflows = std::isfinite(max - min) && !std::isfinite(steps * (max - min));
        if (overflows && (ticks_set || axis->tickType() == QValueAxis::TicksFixed)) {
            axis->setTickAnchor(min);
            axis->setTickInterval(max / steps - min / steps);
            axis->setTickType(QValueAxis::TicksDynamic);
            ticks_set = true;
        } else if (!overflows && ticks_set) {
            axis->setTickType(QValueAxis::TicksFixed);
            ticks_set = false;
        }
    }

    void fit_format()
    {
        QString shown = own;
        if (longest_label(axis, own) > max_chars) {
            const QRegularExpressionMatch match = label_conversion().match(own);
            shown = match.hasMatch() ? QString(own).replace(match.capturedStart(0), match.capturedLength(0),
                                                            QStringLiteral("%.3g"))
                                     : QStringLiteral("%.3g");
        }
        if (axis->labelFormat() == shown)
            return;
        applied = shown;
        axis->setLabelFormat(shown);
    }

    QValueAxis *axis;
    int max_chars;
    QString own;
    QString applied;
    bool ticks_set = false; // the ticks are laid out from an anchor here, not as the axis had them
    bool busy = false;
};

} // namespace

void keep_labels_short(QValueAxis *axis, int max_chars)
{
    if (!axis ||
        axis->findChild<QObject *>(QStringLiteral("trend_chart_label_fit"), Qt::FindDirectChildrenOnly))
        return;
    auto *fit = new LabelFit(axis, max_chars);
    QObject::connect(axis, &QValueAxis::labelFormatChanged, fit, &LabelFit::format_changed);
    QObject::connect(axis, &QValueAxis::rangeChanged, fit, &LabelFit::refit);
    QObject::connect(axis, &QValueAxis::tickCountChanged, fit, &LabelFit::refit);
    QObject::connect(axis, &QValueAxis::tickIntervalChanged, fit, &LabelFit::refit);
    QObject::connect(axis, &QValueAxis::tickTypeChanged, fit, &LabelFit::refit);
    fit->refit();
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

namespace {

// The positions kept of a line of `count` points whose values `y` gives (see thin_for_drawing()).
template <class Y> QList<qsizetype> kept_positions(qsizetype count, int columns, Y y)
{
    QList<qsizetype> kept;
    if (columns < 1 || count <= 2 * qsizetype(columns)) {
        kept.reserve(count);
        for (qsizetype i = 0; i < count; ++i)
            kept.append(i);
        return kept;
    }
    kept.reserve(2 * columns + 2);
    kept.append(0);
    for (int column = 0; column < columns; ++column) {
        // Runs by position: the histories are daily, so positions stand for even steps in time.
        const qsizetype begin = 1 + (count - 2) * column / columns;
        const qsizetype end = 1 + (count - 2) * (column + 1) / columns;
        if (begin >= end)
            continue;
        qsizetype low = begin;
        qsizetype high = begin;
        for (qsizetype i = begin + 1; i < end; ++i) {
            if (y(i) < y(low))
                low = i;
            if (y(i) > y(high))
                high = i;
        }
        kept.append(std::min(low, high));
        if (low != high)
            kept.append(std::max(low, high));
    }
    kept.append(count - 1);
    return kept;
}

} // namespace

QList<QPointF> thin_for_drawing(const QList<QPointF> &points, int columns)
{
    if (columns < 1 || points.size() <= 2 * qsizetype(columns))
        return points;
    const QList<qsizetype> positions =
        kept_positions(points.size(), columns, [&points](qsizetype i) { return points.at(i).y(); });
    QList<QPointF> kept;
    kept.reserve(positions.size());
    for (const qsizetype i : positions)
        kept.append(points.at(i));
    return kept;
}

QList<qsizetype> thin_positions(const QList<double> &values, int columns)
{
    return kept_positions(values.size(), columns, [&values](qsizetype i) { return values.at(i); });
}

void add_to_axes(QChart *chart, QAbstractSeries *series, QAbstractAxis *x_axis, QAbstractAxis *y_axis)
{
    chart->addSeries(series);
    series->attachAxis(x_axis);
    series->attachAxis(y_axis);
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

namespace {

// The area trend of `days` (each drawn at the time `start` gives) and `values`, paired by position.
template <class Day, class Start>
QAreaSeries *draw_area(QChart *chart, const QList<Day> &days, const QList<double> &values, Start start,
                       const QString &value_title, const QString &value_format)
{
    clear_chart(chart);
    const qsizetype count = std::min(days.size(), values.size());
    if (!chart || count == 0)
        return nullptr;
    fit_animation(chart, count);

    const auto [smallest, largest] = std::minmax_element(values.begin(), values.begin() + count);
    const double baseline = *smallest * 0.995;

    QList<QPointF> upper_points;
    QList<QPointF> lower_points;
    const QList<qsizetype> positions = thin_positions(values.first(count));
    upper_points.reserve(positions.size());
    lower_points.reserve(positions.size());
    for (const qsizetype i : positions) {
        const double x = double(start(days.at(i)).toMSecsSinceEpoch());
        upper_points.append(QPointF(x, values.at(i)));
        lower_points.append(QPointF(x, baseline));
    }

    auto *area = new QAreaSeries;
    auto *upper = new QLineSeries(area);
    auto *lower = new QLineSeries(area);
    area->setUpperSeries(upper);
    area->setLowerSeries(lower);

    QLinearGradient gradient(QPointF(0, 0), QPointF(0, 1));
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0.0, QColor(QStringLiteral("#0F62FE")));
    gradient.setColorAt(1.0, QColor(0, 0, 0, 0));
    area->setBrush(gradient);
    area->setPen(QPen(QColor(QStringLiteral("#0F62FE")), 1));

    const auto [earliest, latest] = std::minmax_element(days.begin(), days.begin() + count);
    QDateTimeAxis *date_axis = create_trend_date_axis({start(*earliest), start(*latest)});
    auto *value_axis = new QValueAxis;
    value_axis->setLabelFormat(value_format);
    keep_labels_short(value_axis);
    value_axis->setTitleText(value_title);
    double low = std::min(baseline, *smallest);
    double high = std::max(baseline, *largest);
    widen_value_range(low, high);
    value_axis->setRange(low, high);

    chart->addAxis(date_axis, Qt::AlignBottom);
    chart->addAxis(value_axis, Qt::AlignLeft);
    add_to_axes(chart, area, date_axis, value_axis);
    upper->replace(upper_points);
    lower->replace(lower_points);
    return area;
}

} // namespace

QAreaSeries *draw_area_trend(QChart *chart, const QList<QDateTime> &dates, const QList<double> &values,
                             const QString &value_title, const QString &value_format)
{
    return draw_area(
        chart, dates, values, [](const QDateTime &time) { return time; }, value_title, value_format);
}

QAreaSeries *draw_daily_area_trend(QChart *chart, const QList<QDate> &days, const QList<double> &values,
                                   const QString &value_title, const QString &value_format)
{
    return draw_area(
        chart, days, values, [](const QDate &day) { return day.startOfDay(); }, value_title, value_format);
}

} // namespace trend_chart
