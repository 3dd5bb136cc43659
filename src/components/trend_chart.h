#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>

class QAbstractAxis;
class QAbstractSeries;
class QAreaSeries;
class QChart;
class QDateTimeAxis;
class QValueAxis;

// Chart pieces the trend charts of the detail windows share: the date axis whose label format and
// tick count follow the span of days shown, the filled area over a baseline, and the widening of
// a range whose minimum equals its maximum (Qt Charts cannot map onto a zero-width range).
namespace trend_chart {

struct DateAxisRule
{
    QString format;
    int tick_count = 2;
};

// Span of whole days d: d <= 60 "MM-dd" with max(2, d/7 + 1) ticks (at most 9); d <= 730
// "yyyy-MM" with d/30 ticks clamped to 2..max_month_ticks; longer spans "yyyy" with d/365 + 1
// ticks clamped to 2..max_year_ticks. The limits keep every label whole on a date axis of about
// 480 pixels: Qt Charts gives each label the axis width divided by the tick count and cuts a
// longer one to "2…".
inline constexpr int max_month_ticks = 7;
inline constexpr int max_year_ticks = 9;
DateAxisRule date_axis_rule(qint64 span_days);

// A date axis titled "日期" over the given dates by the rule above, ranged from the earliest to
// the latest date (widened by 12 hours each way when they are equal); nullptr for no dates.
QDateTimeAxis *create_trend_date_axis(const QList<QDateTime> &dates);
// Sets an existing axis up the same way (nothing happens for no dates).
void fit_trend_date_axis(QDateTimeAxis *axis, const QList<QDateTime> &dates);

// Widens [min, max] when min equals max: by 1 % of the value each way, or by 1 when it is 0 or so
// small that 1 % of it vanishes in rounding. The ends stay finite (at most the largest double).
void widen_value_range(double &min, double &max);
// Pads [min, max] by `share` of its width each way (0.1: a tenth). A flat range (min equal to max)
// takes `flat_width` as its width, unless that padding vanishes in rounding next to the value (a
// width of 1 does from about 2^51 on, and Qt Charts then gets an empty range and fails while
// animating): it is then widened as above, by a share of the value. The ends stay finite.
void pad_value_range(double &min, double &max, double share, double flat_width);

// Figures in a place of limited width (a card, a tile, a chart label) are written in fixed point
// with `decimals` decimals while that takes at most `max_chars` characters, sign included, and in
// exponent form past that ("1.00e+20"), with fewer decimals where needed to stay within
// `max_chars` (at least 7 always fit: "-1e+308"). A value that is not finite shows "--".
inline constexpr int figure_chars = 12;
// The same in a table column fitted to its contents.
inline constexpr int table_figure_chars = 16;
QString figure_text(double value, int decimals, int max_chars = figure_chars);

// Keeps every label of `axis` within about `max_chars` characters, whatever range it gets (set by
// a caller or by Qt Charts from the series): while the axis's own label format (or Qt Charts'
// fixed-point default, when it has none) would write longer labels, a "%.3g" format stands in for
// its number, and the axis's own format comes back once its range allows it. A format set later
// becomes the axis's own. Without this a range near 1e308 is labelled with 300 digits, and an
// integer format ("%d") past 64 bits cannot be labelled at all. A range too wide for Qt Charts to
// work its fixed ticks out (past about 4e307) gets the same ticks from an anchor and an interval,
// so that no label reads "inf". Calling it again changes nothing.
void keep_labels_short(QValueAxis *axis, int max_chars = figure_chars);

// Removes every series and axis from `chart` and deletes them (deferred: the chart's own items
// for them go with the next event loop pass).
void clear_chart(QChart *chart);

// The points of a long line as drawn: for every run of points that falls within about one pixel
// column of a chart, its lowest and highest point in their order, plus the first and the last
// point, so the drawn line keeps its shape and every peak and trough. At most `2 * columns + 2`
// points; a line of up to `2 * columns` points is returned as it is.
QList<QPointF> thin_for_drawing(const QList<QPointF> &points, int columns = 700);
// The positions of the values thin_for_drawing() keeps of a line with these values, in order: a
// caller can work out the other coordinate for the kept points only.
QList<qsizetype> thin_positions(const QList<double> &values, int columns = 700);

// Adds `series` to `chart` and attaches it to both axes. Qt Charts lays a series out again for each
// of these steps and for every range change, so the axes should be in the chart with their final
// ranges first and the points given last: a long series is then laid out once.
void add_to_axes(QChart *chart, QAbstractSeries *series, QAbstractAxis *x_axis, QAbstractAxis *y_axis);

// Series longer than this are drawn without the chart's series animation.
inline constexpr qsizetype animated_points_limit = 500;
// Sets `chart` to draw a series of `points` points: without animation when it is longer than the
// limit, else with the animation the chart had when this was first called.
void fit_animation(QChart *chart, qsizetype points);

// Replaces what `chart` shows by one filled area: the values over a baseline at 0.995 x the
// smallest value, a gradient from #0F62FE to transparent with a #0F62FE outline, the date axis
// above at the bottom and a value axis (`value_format`, `value_title`) at the left. Dates and
// values are paired by position and drawn in the order given. Returns the area series (its two
// line series are its children), or nullptr (empty chart) when there is nothing to draw.
QAreaSeries *draw_area_trend(QChart *chart, const QList<QDateTime> &dates, const QList<double> &values,
                             const QString &value_title,
                             const QString &value_format = QStringLiteral("%.4f"));
// The same for days, each drawn at its local start (QDate::startOfDay()); only the points that
// are drawn are converted to timestamps.
QAreaSeries *draw_daily_area_trend(QChart *chart, const QList<QDate> &days, const QList<double> &values,
                                   const QString &value_title,
                                   const QString &value_format = QStringLiteral("%.4f"));

} // namespace trend_chart
