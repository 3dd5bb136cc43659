/*
 * Shows how a ledger's market value is split over its funds, as a ring chart. refresh asks for the
 * holdings when there is a ledger; slices_for turns the reply into the ten largest funds plus one
 * slice for the rest, update_pie_chart puts these in place of the old series, and place_legend
 * then finds room for the entries. Each request has a stamp, and a reply whose stamp is no longer
 * current is dropped before it reaches the chart.
 */
#include "fund_ratio_widget.h"

#include "fund_ledger/ledger_view_format.h"
#include "services/number_display.h"

#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QLegend>
#include <QLegendMarker>
#include <QPieSeries>
#include <QPieSlice>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The first ten colours go to the funds by rank and the eleventh to the slice of the rest, so this
// list and the limit of ten in slices_for must change together.
const char *const PALETTE[] = {"#0F62FE", "#FF6B6B", "#4ECDC4", "#FFE66D", "#95E1D3", "#DDA0DD",
                               "#F38181", "#AA96DA", "#FCBAD3", "#A8D8EA", "#6B7280"};

// Compensated (Neumaier) sum.
double neumaier(const QList<double> &values)
{
    double sum = 0;
    double c = 0;
    for (double v : values) {
        const double t = sum + v;
        // Collects what rounding drops from each addition, working from the larger operand. For
        // 1e16, 1, -1e16 a plain sum gives 0; here c keeps the 1 and the result is 1.
        c += std::abs(sum) >= std::abs(v) ? (sum - t) + v : (v - t) + sum;
        sum = t;
    }
    return sum + c;
}

} // namespace

FundRatioWidget::FundRatioWidget(QWidget *parent) : LedgerModuleWidget(parent)
{
    init_ui();
}

void FundRatioWidget::init_ui()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 5, 0, 0);
    chart = new QChart();
    chart->setTitle(QStringLiteral("基金市值占比"));
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->setBackgroundBrush(QColor(QStringLiteral("#031C20")));
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setColor(QColor(QStringLiteral("#ffffff")));
    // The view takes ownership of the chart, and the layout makes the view a child of this widget.
    chart_view = new QChartView(chart);
    chart_view->setRenderHint(QPainter::Antialiasing);
    chart_view->setStyleSheet(QStringLiteral("background-color: #031C20;"));
    layout->addWidget(chart_view);
}

void FundRatioWidget::refresh()
{
    if (has_ledger())
        fetch_fund_holdings();
}

void FundRatioWidget::fetch_fund_holdings()
{
    // Taken before the request goes out and captured by both callbacks, so an outdated reply
    // changes neither the chart nor the failure display.
    const int stamp = start_request();
    // The page reads no HTTP status: a status of 400 and above fails as a transfer.
    const services::LedgerReadTexts texts{QStringLiteral("请求基金持仓数据失败: "), QString(),
                                          QStringLiteral("解析基金持仓数据响应失败: "),
                                          QStringLiteral("响应基金持仓数据返回错误: ")};
    hold_request(services::fetch_ledger_holdings(
        *ledger_id, texts, this,
        [this, stamp](const QList<services::AnalysisHolding> &holdings) {
            if (!is_current(stamp))
                return;
            update_pie_chart(slices_for(holdings));
            figures_shown();
            if (const qsizetype unreadable = ledger_view::unreadable_rows(holdings); unreadable > 0)
                emit status_text_changed(ledger_view::unreadable_rows_text(unreadable));
        },
        [this, stamp](const services::Failure &failure) {
            if (is_current(stamp))
                show_failure(failure);
        }));
}

QList<FundRatioWidget::Slice> FundRatioWidget::slices_for(const QList<services::AnalysisHolding> &holdings)
{
    struct Entry
    {
        QString name;
        double value;
    };
    QList<Entry> entries;
    for (const services::AnalysisHolding &row : holdings) {
        // Only the market value counts here: one that cannot be read gives no slice.
        const double value = row.market_value.or_zero();
        // Keeping only positive values also keeps the total above 0 whenever there is an entry, so
        // the shares below never divide by zero.
        if (value > 0)
            entries.append({row.fund_abbr.value_or(QString()), value});
    }
    // Stable, so funds of equal value keep the reply's order, and with it their colours and their
    // place inside or outside the top ten.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.value > b.value; });
    QList<double> all;
    QList<double> rest;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        all.append(entries[i].value);
        if (i >= 10)
            rest.append(entries[i].value);
    }
    // Covers the funds beyond the tenth too, so percentages are shares of the whole: 600 out of
    // 2400 gives 25 even when part of the 2400 lies in the last slice.
    const double total = neumaier(all);
    const double remainder = neumaier(rest);
    QList<Slice> slices;
    for (qsizetype i = 0; i < std::min<qsizetype>(10, entries.size()); ++i) {
        const double share = entries[i].value / total * 100;
        slices.append(
            {entries[i].name + QStringLiteral(" (") + services::percent_text(share, 1) + QStringLiteral(")"),
             entries[i].value, QString::fromLatin1(PALETTE[i])});
    }
    // With ten funds or fewer the rest is empty, its sum is 0 and no extra slice appears.
    if (remainder > 0) {
        const double share = remainder / total * 100;
        slices.append({QStringLiteral("其他基金 (") + services::percent_text(share, 1) + QStringLiteral(")"),
                       remainder, QString::fromLatin1(PALETTE[10])});
    }
    return slices;
}

void FundRatioWidget::update_pie_chart(const QList<Slice> &slices)
{
    const QList<QAbstractSeries *> old = chart->series();
    for (QAbstractSeries *series : old) {
        chart->removeSeries(series);
        // removeSeries hands ownership back to the caller, so the old series would leak without
        // this.
        series->deleteLater();
    }
    // clear_view relies on this exit: by now the old series is gone and the chart stays empty.
    if (slices.isEmpty())
        return;
    auto *series = new QPieSeries();
    for (const Slice &s : slices) {
        // Slice labels and legend entries are rich text: the fund name is escaped.
        QPieSlice *slice = series->append(s.label.toHtmlEscaped(), s.value);
        slice->setColor(QColor(s.colour));
        slice->setLabelColor(QColor(QStringLiteral("#ffffff")));
    }
    series->setHoleSize(0.3);
    // Acts on the slices already in the series, so it comes after the appends; the loop below then
    // hides single labels again.
    series->setLabelsVisible(true);
    // Labels stand outside the ring at their slice's middle, on its side of the ring, one under
    // another: a label on the same side as the last one shown and too little above or below it
    // (a tiny share beside another) would print over it. Heights are in radii of the ring.
    constexpr double MIN_LABEL_RISE = 0.1;
    double total = 0;
    for (const Slice &s : slices)
        total += s.value;
    double start = 0;
    std::optional<double> last_shown; // the middle angle of the last label shown, clockwise from the top
    const QList<QPieSlice *> pie = series->slices();
    for (qsizetype i = 0; i < pie.size(); ++i) {
        // Slices of 50, 30 and 20 have their middles at 0.25, 0.65 and 0.9 of a turn. pie and
        // slices share one order, so the same index serves both.
        const double middle = (start + slices[i].value / 2) / total * 2 * M_PI;
        start += slices[i].value;
        bool clear = true;
        if (last_shown) {
            // With angles clockwise from the top, the sine tells right from left and the cosine is
            // the height above the centre. Middles at 0.97 and 0.99 of a turn are both on the left
            // with heights of about 0.982 and 0.998, less than 0.1 apart, so the second label is
            // hidden.
            const bool same_side = (std::sin(middle) >= 0) == (std::sin(*last_shown) >= 0);
            clear = !same_side || std::abs(std::cos(middle) - std::cos(*last_shown)) >= MIN_LABEL_RISE;
        }
        pie[i]->setLabelVisible(clear);
        // A hidden label does not move the reference, so the next one is measured against the last
        // label that can be seen.
        if (clear)
            last_shown = middle;
    }
    chart->addSeries(series);
    // Must follow addSeries, because the legend has markers only for series the chart already
    // holds.
    place_legend();
}

void FundRatioWidget::clear_view()
{
    update_pie_chart({});
}

void FundRatioWidget::place_legend()
{
    QLegend *legend = chart->legend();
    const QFontMetrics metrics(legend->font());
    int needed = 0;
    for (QLegendMarker *marker : legend->markers())
        needed += metrics.horizontalAdvance(marker->label()) + 2 * metrics.height() + 10;
    const Qt::Alignment alignment = needed <= width() - 40 ? Qt::AlignBottom : Qt::AlignRight;
    // Set only on a change, so that resizing does not lay the chart out again for nothing.
    if (legend->alignment() != alignment)
        legend->setAlignment(alignment);
}

void FundRatioWidget::resizeEvent(QResizeEvent *event)
{
    LedgerModuleWidget::resizeEvent(event);
    place_legend();
}
