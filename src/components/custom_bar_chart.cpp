/*
 * Checks and stores a list of named values and paints them as bars around a zero line in the
 * middle of the plot. set_data converts the list and asks for a repaint; paintEvent then works
 * everything out from the widget's current size and the stored data. The geometry methods build on
 * each other, from the plot's rectangle and the value range to the single bar, and keep no
 * results, so they can be asked at any time, before a paint as well. Code that writes the public
 * data directly bypasses both the check and the repaint.
 */
#include "components/custom_bar_chart.h"

#include "components/trend_chart.h"

#include <QFont>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double MARGIN = 50;
// The extra room below the plot holds the slanted names.
constexpr double BOTTOM_MARGIN = 100;
// As many characters as the left margin holds at the axis's font.
constexpr int AXIS_LABEL_CHARS = 7;

const QColor BACKGROUND(3, 28, 32);
const QColor RISE(231, 76, 60);
const QColor FALL(46, 204, 113);
const QColor ZERO(149, 165, 166);

QFont chart_font(int points, bool bold)
{
    QFont font(QStringLiteral("Microsoft YaHei"), points);
    font.setBold(bold);
    return font;
}

// Decides by the type the variant really holds, so a bool, a date or an empty variant is refused
// instead of being converted. `out` may be written even when a text is refused; use it only after
// true.
bool to_number(const QVariant &value, double *out)
{
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        *out = value.toDouble();
        return true;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        // A plain decimal number only: "1,234.5" is refused rather than read as 1234.5.
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        bool ok = false;
        *out = c.toDouble(value.toString().trimmed(), &ok);
        // Words such as "inf" or "nan" can pass as numbers here; the finite check in set_data
        // refuses them.
        return ok;
    }
    default:
        return false;
    }
}

} // namespace

CustomBarChart::CustomBarChart(QWidget *parent) : QWidget(parent)
{
    // Room for the title and a few bars with their labels: small enough for a ledger page beside the
    // log dock on a laptop screen, where a taller minimum would push the chart out of view.
    setMinimumSize(320, 200);
}

bool CustomBarChart::set_data(const QList<QPair<QString, QVariant>> &new_data, QString *error)
{
    // Built aside and moved into place only after the last value has passed, so a refusal halfway
    // leaves the shown bars whole. An empty list passes and clears the chart.
    QList<QPair<QString, double>> converted;
    converted.reserve(new_data.size());
    for (qsizetype i = 0; i < new_data.size(); ++i) {
        double value = 0;
        if (!to_number(new_data[i].second, &value) || !std::isfinite(value)) {
            // The position in the message counts from 1.
            if (error)
                *error = QStringLiteral("第%1项的数值无效：%2").arg(i + 1).arg(new_data[i].second.toString());
            return false;
        }
        converted.append({new_data[i].first, value});
    }
    data = std::move(converted);
    update();
    return true;
}

// A widget of 320 by 200 gives a plot of 220 by 50 with its corner at (50, 50); center_y is then
// 75.
QRectF CustomBarChart::chart_rect() const
{
    return QRectF(MARGIN, MARGIN, width() - 2 * MARGIN, height() - MARGIN - BOTTOM_MARGIN);
}

double CustomBarChart::center_y() const
{
    const QRectF r = chart_rect();
    return r.top() + r.height() / 2;
}

// The largest distance from zero, whatever the sign. An empty chart answers 1 so that the axis
// still has a scale; a chart of zeros only answers 0, which the callers must not divide by.
double CustomBarChart::max_value() const
{
    if (data.isEmpty())
        return 1;
    double m = 0;
    for (const auto &pair : data)
        m = std::max(m, std::abs(pair.second));
    return m;
}

// Adds a fifth as headroom: with a largest value of 100 the range is 120, and that bar fills
// 100/120 of its half of the plot.
double CustomBarChart::value_range() const
{
    // At most the largest double: bars near it still get their heights.
    return std::min(max_value() * 1.2, std::numeric_limits<double>::max());
}

// Solves n bars plus n - 1 gaps of half a bar for the bar's width. Three bars in 220 pixels: 220 /
// (3 + 1) = 55, with gaps of 27.5, and the last bar ends at the plot's right edge. Needs at least
// one bar, since the divisor is negative for none; the callers check this first.
double CustomBarChart::computed_bar_width() const
{
    const double total_bars = static_cast<double>(data.size());
    const double total_spacing = total_bars - 1;
    return chart_rect().width() / (total_bars + 0.5 * total_spacing);
}

QRectF CustomBarChart::bar_rect(int index) const
{
    if (index < 0 || index >= data.size())
        return {};
    const QRectF area = chart_rect();
    const double w = computed_bar_width();
    const double gap = w * 0.5;
    const double x = area.left() + index * (w + gap);
    const double value = data[index].second;
    const double range = value_range();
    const double cy = center_y();
    // A value other than zero makes the range positive, so neither division below can be by zero.
    if (value > 0) {
        const double h = value / range * (area.height() / 2);
        return QRectF(x, cy - h, w, h);
    }
    if (value < 0) {
        const double h = std::abs(value) / range * (area.height() / 2);
        return QRectF(x, cy, w, h);
    }
    // Handled without the range, which is 0 when all values are zero.
    return QRectF(x, cy - 2, w, 4);
}

QString CustomBarChart::value_label(int index) const
{
    if (index < 0 || index >= data.size())
        return {};
    return trend_chart::figure_text(data[index].second, 2);
}

void CustomBarChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRect whole = rect();
    painter.fillRect(whole, BACKGROUND);

    const QRectF area = chart_rect();
    const double cy = center_y();
    const double range = value_range();

    const QPen white_pen(QColor(255, 255, 255), 1, Qt::SolidLine);

    // Title, centred on the widget in a fixed box near the top.
    painter.setPen(white_pen);
    painter.setFont(chart_font(12, true));
    const int cx = whole.center().x();
    painter.drawText(QRect(cx - 100, 30, 200, 30), Qt::AlignCenter, title);

    // Zero line.
    painter.setPen(QPen(QColor(255, 255, 255), 1, Qt::DashLine));
    painter.drawLine(QPoint(int(area.left()), int(cy)), QPoint(int(area.right()), int(cy)));

    painter.setPen(white_pen);
    painter.setFont(chart_font(8, false));

    // Value axis: five levels from the bottom edge to the top edge.
    if (range != 0) {
        // Tenths of the range: with a range of 120 the levels are -120, -60, 0, 60 and 120. The y
        // axis grows downwards, so a positive level is subtracted from the zero line. With a range
        // of 0 all levels would coincide and level / range would be undefined, so they are left
        // out.
        for (int i : {-10, -5, 0, 5, 10}) {
            const double level = i / 10.0 * range;
            const double y = cy - (level / range) * (area.height() / 2);
            painter.drawLine(QPoint(int(area.left() - 5), int(y)), QPoint(int(area.left()), int(y)));
            // Right-aligned in the margin, the label never runs into the plot.
            painter.drawText(QRectF(0, y - 10, area.left() - 6, 20), Qt::AlignRight | Qt::AlignVCenter,
                             trend_chart::figure_text(level, 1, AXIS_LABEL_CHARS));
            painter.setPen(QPen(QColor(46, 204, 113, 100), 1, Qt::DashLine));
            painter.drawLine(QPoint(int(area.left()), int(y)), QPoint(int(area.right()), int(y)));
            // Back to white for the next level's tick and label, and for the text after the loop.
            painter.setPen(white_pen);
        }
    }

    // An empty chart still shows its title and axis; the bar width below could not be worked out
    // for it.
    if (data.isEmpty())
        return;

    // These public fields only follow a paint that has bars; until then they keep their former
    // values. bar_rect works out the same width itself and does not read them.
    bar_width = computed_bar_width();
    spacing = bar_width * 0.5;

    for (int i = 0; i < data.size(); ++i) {
        const QString &name = data[i].first;
        const double value = data[i].second;
        const QRectF bar = bar_rect(i);
        const double x = bar.x();

        painter.setPen(Qt::NoPen);
        painter.setBrush(value > 0 ? RISE : (value < 0 ? FALL : ZERO));
        painter.drawRect(bar);

        painter.setPen(white_pen);

        // Name under the bar, slanted so that it rises to the right.
        painter.save();
        // Moves the origin to the middle of the bar, 20 pixels below the plot, so that the name
        // turns about its own top centre. The save and restore around it keep the turn from
        // reaching the next bar.
        painter.translate(x + bar_width / 2, area.bottom() + 20);
        painter.rotate(-20);
        painter.drawText(QRectF(-80, 0, 160, 20), Qt::AlignCenter, name);
        painter.restore();

        if (value != 0) {
            const double h = bar.height();
            const int top = value > 0 ? int(cy - h - 5) : int(cy + h + 15);
            painter.drawText(QRect(int(x), top, int(bar_width), 20), Qt::AlignCenter, value_label(i));
        }
    }
}
