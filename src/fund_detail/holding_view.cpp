/*
 * Turns holdings records and dates into what the tabs display: lists of finished years and
 * quarters, cell texts, numeric shares, a numbered table and a bar chart. The free functions keep
 * no changing state between calls; ShareBarChart does, holding pointers to the series and axes it
 * last drew, which the chart owns. Year and quarter entries are also read back as text, so their
 * spelling ties the list builders to year_of_entry and quarter_end_suffix.
 */
#include "holding_view.h"

#include "common/clock.h"
#include "components/bar_category_labels.h"
#include "components/trend_chart.h"
#include "services/failure.h"
#include "services/number_display.h"

#include <QAbstractItemView>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace holding_view {

QStringList year_entries(const QDate &today)
{
    int year = today.year();
    // On 2026-02-10 no quarter of 2026 has ended, so the list runs from 2025 down to 2021.
    if (today.month() <= 3)
        --year;
    QStringList entries;
    for (int i = 0; i < 5; ++i)
        entries << QStringLiteral("%1年").arg(year - i);
    return entries;
}

QStringList quarter_entries(int year, const QDate &today)
{
    int last = 4;
    if (today.year() <= year) {
        // Integer division maps months 1-3 to 1, 4-6 to 2 and so on: in August (8 + 2) / 3 = 3 is
        // running, so 2 is the last finished quarter. From January to March `last` is 0 and the
        // list stays empty.
        const int running = (today.month() + 2) / 3;
        last = running - 1;
    }
    QStringList entries;
    for (int q = last; q >= 1; --q)
        entries << QStringLiteral("%1季度").arg(q);
    return entries;
}

int year_of_entry(const QString &entry)
{
    QString digits = entry;
    // The suffix is optional: "2025" reads as 2025 too.
    if (digits.endsWith(QStringLiteral("年")))
        digits.chop(1);
    bool ok = false;
    const int year = digits.toInt(&ok);
    return ok ? year : 0;
}

void refill_quarters(QComboBox *combo_quarter, int year)
{
    // Clearing and filling would otherwise emit currentIndexChanged and make a listener draw
    // half-filled states; the caller has to refresh its figures itself afterwards.
    const QSignalBlocker blocker(combo_quarter);
    combo_quarter->clear();
    combo_quarter->addItems(quarter_entries(year, Clock::today()));
    if (combo_quarter->count() > 0)
        combo_quarter->setCurrentIndex(0);
}

QHBoxLayout *make_choice_row(const QString &label, QComboBox *combo_year, QComboBox *combo_quarter,
                             QWidget *parent)
{
    auto *row = new QHBoxLayout();
    row->addStretch();
    row->addWidget(new QLabel(label, parent));
    row->addWidget(combo_year);
    row->addWidget(combo_quarter);
    return row;
}

detail_window::TabBox failure_box(const services::Failure &failure)
{
    return failure.stage == services::Stage::Body ? detail_window::TabBox::none()
                                                  : detail_window::TabBox::error();
}

QString quarter_end_suffix(const QString &quarter_entry)
{
    static const QHash<QString, QString> suffixes{
        {QStringLiteral("1季度"), QStringLiteral("-03-31")},
        {QStringLiteral("2季度"), QStringLiteral("-06-30")},
        {QStringLiteral("3季度"), QStringLiteral("-09-30")},
        {QStringLiteral("4季度"), QStringLiteral("-12-31")},
    };
    return suffixes.value(quarter_entry);
}

std::optional<double> share_value(const QVariant &value)
{
    // Numeric types and texts are read; a bool, an object or a list falls to the default and gives
    // nothing.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const double number = value.toDouble();
        return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    case QMetaType::QString: {
        QString text = value.toString().trimmed();
        while (text.endsWith(QLatin1Char('%')))
            text.chop(1);
        bool ok = false;
        const double number = text.toDouble(&ok); // C locale; rejects partly numeric text
        return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

double share_or_zero(const QVariant &value)
{
    return share_value(value).value_or(0.0);
}

QString cell_text(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::Double:
    case QMetaType::Float:
        return services::number_display(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QVariantMap:
    case QMetaType::QVariantList:
        return QStringLiteral("--"); // an object or a list has no text to show
    default:
        return value.toString();
    }
}

QString code_text(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::UnknownType)
        return value.toString();
    return QStringLiteral("--");
}

void fill_numbered_table(QTreeWidget *table, const QList<QStringList> &rows)
{
    // The view is not repainted between clear(), which deletes the old items, and the end of the
    // column fitting.
    table->setUpdatesEnabled(false);
    table->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QStringList cells = rows.at(i);
        // The position goes into a copy, so the caller's rows keep their own columns.
        cells.prepend(QString::number(i + 1));
        items.append(new QTreeWidgetItem(cells));
    }
    table->addTopLevelItems(items);
    // The columns are fitted to their contents rather than left at their default widths: long
    // names (industry categories, bond names) would be cut there.
    table->header()->resizeSections(QHeaderView::ResizeToContents);
    table->setUpdatesEnabled(true);
}

QTreeWidget *make_table(const QStringList &headers, QWidget *parent)
{
    auto *table = new QTreeWidget(parent);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setAlternatingRowColors(true);
    table->setWordWrap(true);
    table->setRootIsDecorated(false);
    table->setSortingEnabled(false);
    table->setColumnCount(int(headers.size()));
    table->setHeaderLabels(headers);
    return table;
}

ShareBarChart::ShareBarChart(QChart *chart, QChartView *view) : chart_(chart), view_(view) {}

ShareBarChart::~ShareBarChart() = default; // the chart owns what it holds and goes with its view

void ShareBarChart::clear()
{
    // The chart's items for the old series may still be animated: the series and axes go only
    // after them, never under a running animation.
    trend_chart::clear_chart(chart_);
    // Reset because the accessors would otherwise hand out objects already removed from the chart.
    series_ = nullptr;
    axis_x_ = nullptr;
    axis_y_ = nullptr;
    // view_ is a QPointer and turns null if the view is destroyed first.
    if (view_)
        view_->update();
}

// `categories` and `values` run in parallel: entry i of each describes the same bar.
void ShareBarChart::draw(const QStringList &categories, const QList<double> &values,
                         const QString &category_title)
{
    clear();
    // Without a row there is nothing to draw: the chart stays empty, with no axis (an empty
    // category axis would set its title apart from any plot).
    if (categories.isEmpty())
        return;
    series_ = new QBarSeries();
    auto *set = new QBarSet(QStringLiteral("持仓占比"));
    set->setColor(QColor(60, 120, 200));
    // Starting at 0 keeps negative shares from setting the maximum; with 3.1 and 7.4 the axis runs
    // from 0 to 7.4.
    double maximum = 0.0;
    for (double value : values) {
        set->append(value);
        maximum = std::max(maximum, value);
    }
    // The set passes to the series, and the series and axes to the chart, so nothing here is
    // deleted by hand.
    series_->append(set);
    chart_->addSeries(series_);

    axis_x_ = new QBarCategoryAxis();
    axis_x_->append(bar_category_labels(categories));
    axis_x_->setTitleText(category_title);
    axis_x_->setLabelsAngle(-45);

    axis_y_ = new QValueAxis();
    axis_y_->setRange(0.0, maximum > 0.0 ? maximum : 1.0);
    axis_y_->setTitleText(QStringLiteral("占比 (%)"));
    axis_y_->setLabelFormat(QStringLiteral("%.2f%%"));
    trend_chart::keep_labels_short(axis_y_);

    // An axis must belong to the chart before a series can be attached to it; without the
    // attachment the bars would not be scaled by these axes.
    chart_->addAxis(axis_x_, Qt::AlignBottom);
    chart_->addAxis(axis_y_, Qt::AlignLeft);
    series_->attachAxis(axis_x_);
    series_->attachAxis(axis_y_);
    if (view_)
        view_->update();
}

QChartView *make_chart_view(const QString &title, QWidget *parent)
{
    auto *chart = new QChart();
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
    // The view takes ownership of the chart, and `parent` of the view.
    auto *view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(300);
    return view;
}

} // namespace holding_view
