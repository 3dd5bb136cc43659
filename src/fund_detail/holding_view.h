#pragma once

#include "fund_detail/detail_window_parts.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace services {
struct Failure;
}

class QBarCategoryAxis;
class QComboBox;
class QHBoxLayout;
class QWidget;
class QBarSeries;
class QChart;
class QChartView;
class QTreeWidget;
class QValueAxis;

// Pieces the holdings and asset allocation tabs share: the year and quarter lists, reading a share
// of net value, the table filling and the bar chart of shares.
namespace holding_view {

// "2026年", "2025年", ... : five years from the latest year with a finished quarter (last year
// during January to March), newest first.
QStringList year_entries(const QDate &today);

// The quarters of `year` that have ended by `today`, latest first ("3季度", "2季度", "1季度");
// all four for a past year; the running quarter is never offered.
QStringList quarter_entries(int year, const QDate &today);

// The year of a year entry ("2025年" -> 2025); 0 when it is not one.
int year_of_entry(const QString &entry);

// Refills the quarter list with the quarters of `year` that have ended (see quarter_entries) and
// selects the first, without signalling the change.
void refill_quarters(QComboBox *combo_quarter, int year);

// The row above a holdings chart: a stretch, the label `label`, the year and the quarter lists.
QHBoxLayout *make_choice_row(const QString &label, QComboBox *combo_year, QComboBox *combo_quarter,
                             QWidget *parent);

// How the failure of a current holdings request is told beyond the page's view: in one critical box
// "错误:", except a body that is not JSON and a failure with nothing to tell (in place only).
detail_window::TabBox failure_box(const services::Failure &failure);

// "-03-31", "-06-30", "-09-30", "-12-31" for "1季度" .. "4季度"; empty for anything else.
QString quarter_end_suffix(const QString &quarter_entry);

// A share of net value as the service sends it: a number, or a decimal text (trailing "%" signs
// are dropped). Nothing for a missing or unreadable value.
std::optional<double> share_value(const QVariant &value);
// The share used for ordering and bar heights: an unreadable share counts as 0.
double share_or_zero(const QVariant &value);

// A record field as received: a text unchanged, a number in its shortest form, nothing as "", an
// object or a list (of the wrong kind for every field) as "--".
QString cell_text(const QVariant &value);
// A security's code as received: a text unchanged, nothing as ""; a code sent as anything but a
// text (a number loses its leading zeros) reads "--".
QString code_text(const QVariant &value);

// Replaces the rows of a flat table in one call, with updates off while it fills. Each row's
// first column is its position, counted from 1.
void fill_numbered_table(QTreeWidget *table, const QList<QStringList> &rows);

// A table as the holdings tabs build it: read only, whole-row selection, alternating colours,
// word wrap, no sorting.
QTreeWidget *make_table(const QStringList &headers, QWidget *parent);

// The bar chart of shares ("持仓占比", one colour) with its category and value axes. Series and
// axes are replaced at every drawing; the removed ones are deleted once the chart's animation of
// them is over (trend_chart::clear_chart).
class ShareBarChart
{
public:
    ShareBarChart(QChart *chart, QChartView *view);
    ~ShareBarChart();
    ShareBarChart(const ShareBarChart &) = delete;
    ShareBarChart &operator=(const ShareBarChart &) = delete;

    // Removes every series and axis of the chart.
    void clear();
    // Draws one bar per category; the value axis runs from 0 to the largest value, or 0 to 1 when
    // no value is above 0 (a zero-height axis cannot be drawn). Without categories the chart is
    // left empty.
    void draw(const QStringList &categories, const QList<double> &values, const QString &category_title);

    QBarSeries *series() const { return series_; }
    QBarCategoryAxis *axis_x() const { return axis_x_; }
    QValueAxis *axis_y() const { return axis_y_; }

private:
    QChart *chart_;
    QPointer<QChartView> view_;
    QBarSeries *series_ = nullptr;
    QBarCategoryAxis *axis_x_ = nullptr;
    QValueAxis *axis_y_ = nullptr;
};

// A chart titled `title` (series animations, legend at the bottom) in a view with antialiasing
// and a minimum height of 300.
QChartView *make_chart_view(const QString &title, QWidget *parent);

} // namespace holding_view
