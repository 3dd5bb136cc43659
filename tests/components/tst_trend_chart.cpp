// The shared trend-chart pieces: the date-axis rule by span, the area trend and range widening.

#include "components/trend_chart.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLineSeries>
#include <QTest>
#include <QValueAxis>
#include <limits>

#include <cmath>

namespace {

// The texts a chart view shows: titles and axis labels.
QStringList shown_texts(const QChartView &view)
{
    QStringList texts;
    const auto items = view.scene()->items();
    for (QGraphicsItem *item : items) {
        if (auto *text = dynamic_cast<QGraphicsTextItem *>(item); text && text->isVisible())
            texts << text->toPlainText();
    }
    return texts;
}

} // namespace

// Qt Test fills the table of a test from the slot of the same name ending in _data and then runs
// the test once for each row. The plain rules are called on numbers alone; most drawing tests use
// a QChart without a window; the two that read label texts need a shown QChartView, since they
// look at what the layout really put on screen.
class TestTrendChart : public QObject
{
    Q_OBJECT

private slots:
    void date_axis_rule_data();
    void date_axis_rule();
    void date_labels_stay_whole_data();
    void date_labels_stay_whole();
    void widen_value_range_data();
    void widen_value_range();
    void pad_value_range_data();
    void pad_value_range();
    void area_trend_one_point_is_widened();
    void area_trend_redraw_keeps_one_series_and_two_axes();
    void long_series_is_not_animated();
    void thinning_keeps_shape_data();
    void thinning_keeps_shape();
    void daily_area_trend_as_timestamps_data();
    void daily_area_trend_as_timestamps();
    void figure_text_data();
    void figure_text();
    void axis_labels_follow_the_range_data();
    void axis_labels_follow_the_range();
    void drawn_axis_labels_stay_short_data();
    void drawn_axis_labels_stay_short();
};

void TestTrendChart::thinning_keeps_shape_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("columns");
    // 1400 points are exactly two per column for 700 columns, which still counts as short; 1401 is
    // the first length to go through the thinning.
    QTest::newRow("short line as it is") << 1400 << 700;
    QTest::newRow("just over") << 1401 << 700;
    // About 9 points fall to a column here (6500 / 700), far fewer than the 89 or 97 between two
    // spikes of the same sign, so a column has at most one peak and one trough to keep.
    QTest::newRow("long") << 6500 << 700;
    QTest::newRow("one column") << 50 << 1;
}

void TestTrendChart::thinning_keeps_shape()
{
    QFETCH(int, count);
    QFETCH(int, columns);
    QList<QPointF> points;
    // A sine of height 10 with a spike of +50 at multiples of 97 and of -40 at multiples of 89.
    // The spikes reach past 30 either way while the rest stays within 10, and index 0, where both
    // meet, comes to 10. That lets the last loop recognise peaks and troughs by height alone.
    for (int i = 0; i < count; ++i)
        points.append(QPointF(i, std::sin(i * 0.37) * 10 + (i % 97 == 0 ? 50 : 0) - (i % 89 == 0 ? 40 : 0)));
    const QList<QPointF> thin = trend_chart::thin_for_drawing(points, columns);
    // The positions kept for the values alone name the same points.
    QList<double> values;
    for (const QPointF &point : points)
        values.append(point.y());
    QList<QPointF> at_positions;
    for (const qsizetype i : trend_chart::thin_positions(values, columns))
        at_positions.append(points.at(i));
    QCOMPARE(at_positions, thin);
    if (count <= 2 * columns) {
        QCOMPARE(thin, points);
        return;
    }
    // Room for a low and a high point per column plus the first and last point of the line: 1402
    // for 700 columns, 4 for one column.
    QVERIFY(thin.size() <= 2 * columns + 2);
    QCOMPARE(thin.first(), points.first());
    QCOMPARE(thin.last(), points.last());
    // Strictly rising x shows that the order is kept and that no point comes twice, as could
    // happen where the first point is also the lowest of its column.
    for (int i = 1; i < thin.size(); ++i)
        QVERIFY(thin.at(i).x() > thin.at(i - 1).x());
    // Every peak and trough survives.
    for (const QPointF &point : points)
        if (std::abs(point.y()) > 30)
            QVERIFY2(thin.contains(point), qPrintable(QString::number(point.x())));
}

void TestTrendChart::long_series_is_not_animated()
{
    QChart chart;
    chart.setAnimationOptions(QChart::SeriesAnimations);
    const auto draw = [&chart](int count) {
        QList<QDateTime> dates;
        QList<double> values;
        for (int i = 0; i < count; ++i) {
            dates.append(QDate(2020, 1, 1).addDays(i).startOfDay());
            values.append(1.0 + i * 0.001);
        }
        return trend_chart::draw_area_trend(&chart, dates, values, QStringLiteral("单位净值"));
    };
    QVERIFY(draw(6000));
    QCOMPARE(chart.animationOptions(), QChart::NoAnimation);
    const QLineSeries *upper = qobject_cast<QAreaSeries *>(chart.series().front())->upperSeries();
    QVERIFY(upper->count() <= 2 * 700 + 2);
    QCOMPARE(upper->at(upper->count() - 1).y(), 1.0 + 5999 * 0.001);
    // The chart's own animation setting has to come back with a short line, so the draw of 6000
    // points must not lose it when it switches animation off.
    QVERIFY(draw(30));
    QCOMPARE(chart.animationOptions(), QChart::SeriesAnimations);
}

void TestTrendChart::date_axis_rule_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("ticks");
    QTest::newRow("0") << 0 << "MM-dd" << 2;
    QTest::newRow("30") << 30 << "MM-dd" << 5;
    QTest::newRow("60") << 60 << "MM-dd" << 9;
    // 60 and 61 days lie either side of the change from day to month labels, 730 and 731 of the
    // change from month to year labels. The tick count drops after each change, because the labels
    // then step in a larger unit.
    QTest::newRow("61") << 61 << "yyyy-MM" << 2;
    QTest::newRow("180") << 180 << "yyyy-MM" << 6;
    QTest::newRow("365") << 365 << "yyyy-MM" << 7;
    QTest::newRow("730") << 730 << "yyyy-MM" << 7;
    QTest::newRow("731") << 731 << "yyyy" << 3;
    QTest::newRow("2920") << 2920 << "yyyy" << 9;
    // From 2920 days the count of ticks holds at 9, so a longer history gets wider steps instead
    // of more labels.
    QTest::newRow("3650") << 3650 << "yyyy" << 9;
    QTest::newRow("9000") << 9000 << "yyyy" << 9;
}

void TestTrendChart::date_axis_rule()
{
    QFETCH(int, days);
    QFETCH(QString, format);
    QFETCH(int, ticks);
    const auto rule = trend_chart::date_axis_rule(days);
    QCOMPARE(rule.format, format);
    QCOMPARE(rule.tick_count, ticks);

    // The axis takes the span of the dates, whatever their order.
    const QDateTime first(QDate(2020, 1, 1), QTime(0, 0));
    // The axis joins no chart here, so the unique_ptr owns it. The dates go in as last, first,
    // middle to show that the span is searched for and not taken from the ends of the list.
    std::unique_ptr<QDateTimeAxis> axis(
        trend_chart::create_trend_date_axis({first.addDays(days), first, first.addDays(days / 2)}));
    QVERIFY(axis);
    QCOMPARE(axis->format(), format);
    QCOMPARE(axis->tickCount(), ticks);
    QCOMPARE(axis->titleText(), QStringLiteral("日期"));
    // This also holds for the row of 0 days, where the three dates are the same and the range has
    // to be widened.
    QVERIFY(axis->min() < axis->max());
}

void TestTrendChart::date_labels_stay_whole_data()
{
    QTest::addColumn<int>("days");
    for (const int days : {20, 60, 200, 365, 730, 1500, 3650, 7300, 11000})
        QTest::addRow("%d days", days) << days;
}

// A history of any length in a chart of the width a detail window gives it: every date label is
// shown whole (Qt Charts cuts a label too long for its share of the axis to "2…").
void TestTrendChart::date_labels_stay_whole()
{
    QFETCH(int, days);
    QChartView view;
    view.resize(560, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QList<QDate> dates;
    QList<double> values;
    for (int i = 0; i <= days; i += 3) {
        dates << QDate(1995, 3, 1).addDays(i);
        values << 1.0 + std::sin(i / 50.0) * 0.2;
    }
    QVERIFY(trend_chart::draw_daily_area_trend(view.chart(), dates, values, QStringLiteral("单位净值")));
    QStringList labels;
    // The labels come with a later turn of the event loop. The axis title serves as the sign that
    // the axis is in the scene, and the condition reads the texts afresh on each try, so the loop
    // below works on the last reading.
    QTRY_VERIFY((labels = shown_texts(view)).contains(QStringLiteral("日期")));
    for (const QString &label : std::as_const(labels))
        QVERIFY2(!label.contains(QChar(0x2026)) && !label.contains(QStringLiteral("...")), qPrintable(label));
    if (const QString dir = qEnvironmentVariable("TAMREL_SHOT_DIR"); !dir.isEmpty())
        view.grab().save(dir + QStringLiteral("/date_axis_%1_days.png").arg(days));
}

void TestTrendChart::widen_value_range_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::newRow("distinct stays") << 1.0 << 2.0 << 1.0 << 2.0;
    QTest::newRow("zero by one") << 0.0 << 0.0 << -1.0 << 1.0;
    QTest::newRow("value by one percent") << 2.0 << 2.0 << 1.98 << 2.02;
    QTest::newRow("negative by one percent") << -5.0 << -5.0 << -5.05 << -4.95;
    const double largest = std::numeric_limits<double>::max();
    // The upper end cannot move beyond the largest double without becoming infinite, so it stays
    // and the range opens downwards alone.
    QTest::newRow("largest stays finite") << largest << largest << largest - largest * 0.01 << largest;
    const double smallest = std::numeric_limits<double>::denorm_min();
    // One percent of the smallest double rounds to 0 and would leave the range flat, so the width
    // falls back to 1 as it does for 0.
    QTest::newRow("smallest by one") << smallest << smallest << smallest - 1.0 << smallest + 1.0;
    QTest::newRow("smallest negative by one") << -smallest << -smallest << -smallest - 1.0 << -smallest + 1.0;
}

void TestTrendChart::pad_value_range_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    const double largest = std::numeric_limits<double>::max();
    QTest::newRow("a tenth of the spread") << 1.0 << 3.0 << 0.8 << 3.2;
    // A flat range has no spread, so a tenth of the flat width 1.0 is used: 2.5 becomes 2.4 to
    // 2.6.
    QTest::newRow("flat: the band of the flat width") << 2.5 << 2.5 << 2.4 << 2.6;
    // Doubles near 3e15 lie 0.5 apart, so adding 0.1 changes nothing; one percent of the value,
    // 3e13, is taken instead.
    QTest::newRow("flat 3e15: a share of the value") << 3e15 << 3e15 << 2.97e15 << 3.03e15;
    QTest::newRow("flat 1e20") << 1e20 << 1e20 << 0.99e20 << 1.01e20;
    QTest::newRow("flat -1e308") << -1e308 << -1e308 << -1.01e308 << -0.99e308;
    // The spread of 2e308 is itself beyond a double, so the padding of 2e307 has to be reached
    // without passing through infinity.
    QTest::newRow("opposite extremes stay finite") << -1e308 << 1e308 << -1.2e308 << 1.2e308;
    QTest::newRow("up to the largest") << 0.0 << largest << -largest * 0.1 << largest;
}

// A tenth of the spread (flat: of 1) each way; where that vanishes in rounding, a share of the
// value; the ends always finite and apart.
void TestTrendChart::pad_value_range()
{
    QFETCH(double, min);
    QFETCH(double, max);
    // Both ends are changed in place; 0.1 is the share of the spread and 1.0 the width that stands
    // in for a spread of zero.
    trend_chart::pad_value_range(min, max, 0.1, 1.0);
    QFETCH(double, low);
    QFETCH(double, high);
    QCOMPARE(min, low);
    QCOMPARE(max, high);
    QVERIFY(std::isfinite(min) && std::isfinite(max) && min < max);
}

void TestTrendChart::widen_value_range()
{
    QFETCH(double, min);
    QFETCH(double, max);
    trend_chart::widen_value_range(min, max);
    QFETCH(double, low);
    QFETCH(double, high);
    QCOMPARE(min, low);
    QCOMPARE(max, high);
}

void TestTrendChart::area_trend_one_point_is_widened()
{
    QChart chart;
    QVERIFY(!trend_chart::draw_area_trend(&chart, {}, {}, QStringLiteral("单位净值")));
    QVERIFY(chart.series().isEmpty());

    const QDateTime day(QDate(2024, 3, 1), QTime(0, 0));
    // One point has no span on either axis, so both are widened: the day by twelve hours each way,
    // the value 0.0 to -1 and 1.
    QAreaSeries *area = trend_chart::draw_area_trend(&chart, {day}, {0.0}, QStringLiteral("单位净值"));
    QVERIFY(area);
    QCOMPARE(area->upperSeries()->count(), 1);
    QCOMPARE(area->lowerSeries()->at(0).y(), 0.0);
    auto *date_axis = qobject_cast<QDateTimeAxis *>(chart.axes(Qt::Horizontal).value(0));
    auto *value_axis = qobject_cast<QValueAxis *>(chart.axes(Qt::Vertical).value(0));
    QVERIFY(date_axis && value_axis);
    QCOMPARE(date_axis->min(), day.addSecs(-12 * 3600));
    QCOMPARE(date_axis->max(), day.addSecs(12 * 3600));
    QCOMPARE(value_axis->min(), -1.0);
    QCOMPARE(value_axis->max(), 1.0);
    QCOMPARE(value_axis->labelFormat(), QStringLiteral("%.4f"));
}

void TestTrendChart::area_trend_redraw_keeps_one_series_and_two_axes()
{
    QChart chart;
    const QDateTime day(QDate(2024, 3, 1), QTime(0, 0));
    const QList<QDateTime> dates = {day, day.addDays(1), day.addDays(2)};
    trend_chart::draw_area_trend(&chart, dates, {1.0, 1.2, 1.1}, QStringLiteral("单位净值"));
    QAreaSeries *area =
        trend_chart::draw_area_trend(&chart, dates, {2.0, 2.2, 2.1}, QStringLiteral("单位净值"));
    QCOMPARE(chart.series().size(), 1);
    // One date axis and one value axis; a redraw that left the old pair in place would give 4.
    QCOMPARE(chart.axes().size(), 2);
    // The lower edge of the area is a flat line half a percent under the smallest value: 2.0 *
    // 0.995 = 1.99 even at index 2, whose value is 2.1. The value axis starts at the same 1.99, so
    // the area reaches down to its foot.
    QCOMPARE(area->lowerSeries()->at(2).y(), 2.0 * 0.995);
    auto *value_axis = qobject_cast<QValueAxis *>(chart.axes(Qt::Vertical).value(0));
    QCOMPARE(value_axis->min(), 2.0 * 0.995);
    QCOMPARE(value_axis->max(), 2.2);
}

void TestTrendChart::daily_area_trend_as_timestamps_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("short") << 30;
    // 3000 days exceed the 1400 points drawn as they are, so this row also compares the thinned
    // lines.
    QTest::newRow("long") << 3000;
}

void TestTrendChart::daily_area_trend_as_timestamps()
{
    // Days draw exactly what their starts as timestamps draw, in the order given.
    QFETCH(int, count);
    QList<QDate> days;
    QList<QDateTime> starts;
    QList<double> values;
    for (int i = 0; i < count; ++i) {
        days.append(QDate(2024, 6, 1).addDays(-i));
        starts.append(days.last().startOfDay());
        values.append(std::sin(i * 0.1) + 2.0);
    }
    QChart by_time;
    QChart by_day;
    QAreaSeries *expected = trend_chart::draw_area_trend(&by_time, starts, values, QStringLiteral("收益"));
    QAreaSeries *area = trend_chart::draw_daily_area_trend(&by_day, days, values, QStringLiteral("收益"));
    QVERIFY(expected && area);
    QCOMPARE(area->upperSeries()->points(), expected->upperSeries()->points());
    QCOMPARE(area->lowerSeries()->points(), expected->lowerSeries()->points());
    QCOMPARE(by_day.animationOptions(), by_time.animationOptions());
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        QAbstractAxis *axis = by_day.axes(orientation).value(0);
        QAbstractAxis *expected_axis = by_time.axes(orientation).value(0);
        QVERIFY(axis && expected_axis);
        // The horizontal axis holds QDateTime ends and the vertical one doubles; reading them as
        // properties lets one loop compare both kinds.
        QCOMPARE(axis->property("min"), expected_axis->property("min"));
        QCOMPARE(axis->property("max"), expected_axis->property("max"));
    }
    QCOMPARE(area->attachedAxes().size(), 2);
}

void TestTrendChart::figure_text_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("max_chars");
    QTest::addColumn<QString>("text");
    const double largest = std::numeric_limits<double>::max();
    QTest::newRow("level") << 3250.123 << 2 << 12 << "3250.12";
    QTest::newRow("large level whole") << 1234567.891 << 2 << 12 << "1234567.89";
    // The fixed form has exactly 12 characters: the sign, eight digits, the point and two
    // decimals.
    QTest::newRow("just fits") << -12345678.9 << 2 << 12 << "-12345678.90";
    QTest::newRow("one past") << 123456789012.0 << 2 << 12 << "1.23e+11";
    QTest::newRow("1e20") << 1e20 << 2 << 12 << "1.00e+20";
    QTest::newRow("largest negative") << -largest << 2 << 12 << "-1.80e+308";
    // 1.2e+308 has 8 characters against a limit of 7, so the decimal is dropped as well and
    // rounding shows 1e+308.
    QTest::newRow("narrow place: fewer decimals") << 1.2e308 << 1 << 7 << "1e+308";
    QTest::newRow("narrow place, negative") << -6e307 << 1 << 7 << "-6e+307";
    // Length alone decides the form: 0.00 fits, so a tiny value is shown as zero and not in
    // exponent form.
    QTest::newRow("tiny") << 1e-300 << 2 << 12 << "0.00";
    QTest::newRow("not a number") << std::nan("") << 2 << 12 << "--";
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 2 << 12 << "--";
}

void TestTrendChart::figure_text()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(int, max_chars);
    QFETCH(QString, text);
    QCOMPARE(trend_chart::figure_text(value, decimals, max_chars), text);
}

void TestTrendChart::axis_labels_follow_the_range_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<bool>("range_first");
    QTest::addColumn<QString>("shown");
    QTest::newRow("net values stay") << "%.4f" << 0.9 << 1.3 << true << "%.4f";
    QTest::newRow("1e308 net values") << "%.4f" << 0.0 << 1e308 << true << "%.3g";
    // The range comes after keep_labels_short() here, so the format has to react to a later change
    // of range.
    QTest::newRow("kept before the range") << "%.4f" << 0.0 << 1e308 << false << "%.3g";
    QTest::newRow("percent keeps its sign") << "%.2f%%" << -1e20 << 1e20 << true << "%.3g%%";
    // 1e19 is above 9.2e18, the top of a signed 64-bit integer, so %d cannot print it.
    QTest::newRow("integer past 64 bits") << "%d" << 0.0 << 1e19 << true << "%.3g";
    QTest::newRow("minutes stay") << "%d" << 0.0 << 240.0 << true << "%d";
    QTest::newRow("default format, huge") << "" << 0.0 << 1e308 << true << "%.3g";
    QTest::newRow("default format, tiny steps") << "" << 1e-300 << 2e-300 << true << "%.3g";
    QTest::newRow("default format stays") << "" << 0.0 << 100.0 << true << "";
    QTest::newRow("exponent format stays") << "%.2e" << 0.0 << 1e308 << true << "%.2e";
}

// Labels past the axis's room take a short exponent format; the axis's own format comes back
// with a range that allows it, and a format set meanwhile becomes its own.
void TestTrendChart::axis_labels_follow_the_range()
{
    QFETCH(QString, format);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(bool, range_first);
    QFETCH(QString, shown);
    QValueAxis axis;
    axis.setLabelFormat(format);
    if (range_first)
        axis.setRange(min, max);
    trend_chart::keep_labels_short(&axis);
    trend_chart::keep_labels_short(&axis); // once is enough
    if (!range_first)
        axis.setRange(min, max);
    QCOMPARE(axis.labelFormat(), shown);

    axis.setRange(0, 10);
    QCOMPARE(axis.labelFormat(), format);
    axis.setRange(0, 1e308);
    // While the short format is in force, a newly set format is not shown but remembered as the
    // axis's own; it appears once the range is back at 0 to 10.
    axis.setLabelFormat(QStringLiteral("%.1f"));
    QCOMPARE(axis.labelFormat(), QStringLiteral("%.3g"));
    axis.setRange(0, 10);
    QCOMPARE(axis.labelFormat(), QStringLiteral("%.1f"));
}

void TestTrendChart::drawn_axis_labels_stay_short_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<bool>("own_axis");
    QTest::newRow("area trend near the largest double") << QList<double>{1e308, 1.7e308, 1.2e308} << false;
    QTest::newRow("area trend of huge losses") << QList<double>{-1e300, -3e300, -2e300} << false;
    QTest::newRow("line ranged by Qt Charts") << QList<double>{0.0, 1e308, 5e307} << true;
}

// A chart of values near the largest double is labelled in a few characters, not in 300 digits,
// and with the values of its ticks, not "inf".
void TestTrendChart::drawn_axis_labels_stay_short()
{
    QFETCH(QList<double>, values);
    QFETCH(bool, own_axis);
    QChartView view;
    view.resize(560, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QList<QDate> days;
    for (int i = 0; i < values.size(); ++i)
        days << QDate(2024, 3, 1).addDays(i);
    if (own_axis) {
        // A value axis without a format or a range of its own, as Qt Charts ranges it.
        auto *line = new QLineSeries;
        for (int i = 0; i < values.size(); ++i)
            line->append(i, values.at(i));
        view.chart()->addSeries(line);
        auto *x_axis = new QValueAxis;
        auto *y_axis = new QValueAxis;
        // The axis is guarded before it has a range, since attaching the series is what makes Qt
        // Charts set one.
        trend_chart::keep_labels_short(y_axis);
        view.chart()->addAxis(x_axis, Qt::AlignBottom);
        view.chart()->addAxis(y_axis, Qt::AlignLeft);
        line->attachAxis(x_axis);
        line->attachAxis(y_axis);
    } else {
        QVERIFY(trend_chart::draw_daily_area_trend(view.chart(), days, values, QStringLiteral("单位净值")));
    }
    QStringList labels;
    QTRY_VERIFY((labels = shown_texts(view)).size() > 4);
    bool exponent = false;
    for (const QString &label : std::as_const(labels)) {
        QVERIFY2(label.size() <= trend_chart::figure_chars, qPrintable(label.left(40)));
        QVERIFY2(!label.contains(QStringLiteral("inf")), qPrintable(labels.join(QLatin1Char(' '))));
        // e+30 matches the exponents 300 to 308, so one hit shows that the labels carry the size
        // of the values and were not merely cut short.
        exponent = exponent || label.contains(QStringLiteral("e+30"));
    }
    QVERIFY2(exponent, qPrintable(labels.join(QLatin1Char(' '))));
    if (const QString dir = qEnvironmentVariable("TAMREL_SHOT_DIR"); !dir.isEmpty())
        view.grab().save(dir + QStringLiteral("/huge_axis_%1.png").arg(QTest::currentDataTag()));
}

QTEST_MAIN(TestTrendChart)
#include "tst_trend_chart.moc"
