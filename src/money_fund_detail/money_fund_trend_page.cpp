/*
 * Builds one trend tab and feeds its chart and table from rows that OptionConfig reads. The series
 * given to the constructor picks the chart's title and plotted field, while the table shows both
 * figures on either tab. The widgets are built once; later loads pass through set_chart_data() and
 * fill_table(). The page runs no download itself: it emits reload_requested() and is told the
 * outcome through the download_ methods, with pending_range_ carrying a chosen period over to the
 * finished download.
 */
#include "money_fund_trend_page.h"

#include "components/trend_chart.h"
#include "components/view_load.h"
#include "fund_detail/detail_window_parts.h"
#include "fund_detail/trend_tab_parts.h"
#include "options/option_config.h"
#include "services/number_display.h"

#include <QAbstractButton>
#include <QAreaSeries>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Reads the value through its text, so number and text columns are treated alike: " 1.2345 " gives
// 1.2345, while null, "" and "--" give nullopt.
std::optional<double> stored_number(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

} // namespace

// Only the widgets are built here; a subclass such as the 7-day yield tab starts the first read
// from its own constructor body, once they exist.
MoneyFundTrendPage::MoneyFundTrendPage(const QString &fund_code_, Series series, QWidget *parent)
    : QWidget(parent), fund_code(fund_code_), series_(series)
{
    init_ui();
}

void MoneyFundTrendPage::init_ui()
{
    auto *filter_row = new QHBoxLayout;
    filter_row->addWidget(new QLabel(QStringLiteral("选择区间:"), this));
    group_fund_type = trend_tab::add_range_buttons(this, filter_row);
    connect(group_fund_type, &QButtonGroup::buttonClicked, this,
            &MoneyFundTrendPage::on_fund_type_button_clicked);

    table_net_value = new QTreeWidget(this);
    table_net_value->setHeaderLabels(
        {QStringLiteral("日期"), QStringLiteral("每万份收益"), QStringLiteral("7日年化")});
    table_net_value->setColumnCount(3);
    // Every row is one line of the same font: the view need not measure each row's height.
    table_net_value->setUniformRowHeights(true);
    table_net_value->setStyleSheet(trend_tab::table_style());

    // Must run before the content row below is filled, because it creates chart_view.
    build_empty_trend_chart();

    // One container for chart and table lets view_load cover both, while the period buttons stay
    // outside it and can still be clicked after a failure.
    figures = new QWidget(this);
    auto *content_row = new QHBoxLayout(figures);
    content_row->setContentsMargins(0, 0, 0, 0);
    // Stretch factors 7 and 3: of 1000 spare pixels the chart gets about 700 and the table 300.
    content_row->addWidget(chart_view, 7);
    content_row->addWidget(table_net_value, 3);
    view_load = detail_window::tab_load(figures, [this] { emit reload_requested(); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filter_row);
    layout->addWidget(figures);
}

void MoneyFundTrendPage::download_started()
{
    detail_window::load_started(view_load);
}

void MoneyFundTrendPage::download_done(bool show)
{
    // Comes before the replay below: if a failure still showed, the click handler would store the
    // button again and request another download instead of reading.
    detail_window::load_done(view_load);
    // A waiting period wins over `show`, even when that is false. The pointer is cleared first so
    // that a later download does not replay the same choice.
    if (QAbstractButton *button = pending_range_) {
        pending_range_ = nullptr;
        on_fund_type_button_clicked(button);
    } else if (show) {
        show_stored_history();
    }
}

void MoneyFundTrendPage::download_failed(const services::Failure &failure, const detail_window::TabBox &box)
{
    // Whether figures are already present is judged by the table's rows alone; a chart drawn
    // without table rows does not count.
    trend_tab::tell_failure(view_load, failure, table_net_value->topLevelItemCount() > 0, box);
}

void MoneyFundTrendPage::build_empty_trend_chart()
{
    chart = new QChart;
    chart->setTitle(series_ == Series::EarningsPerTenThousandUnits ? QStringLiteral("基金收益走势")
                                                                   : QStringLiteral("7日年化收益率"));
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->legend()->hide();
    // The view takes ownership of the chart, which therefore needs no parent of its own.
    chart_view = new QChartView(chart, this);
    chart_view->setRenderHint(QPainter::Antialiasing);
    _area_series = nullptr;
}

// Builds two parallel lists: a record adds to both or to neither, so equal indexes belong to the
// same day.
void MoneyFundTrendPage::set_chart_data(const QList<MoneyFundHistoryEarnings> &net_value_list)
{
    QList<QDate> dates;
    QList<double> values;
    dates.reserve(net_value_list.size());
    values.reserve(net_value_list.size());
    for (const MoneyFundHistoryEarnings &record : net_value_list) {
        const QVariant &field = series_ == Series::EarningsPerTenThousandUnits
                                    ? record.earnings_per_ten_thousand_units
                                    : record.seven_day_annualized_yield;
        const std::optional<double> value = stored_number(field);
        const QDate date = trend_tab::parse_day(detail_window::value_text(record.value_date));
        // A day without a number or without a valid date leaves no point.
        if (!value || !date.isValid())
            continue;
        dates.append(date);
        values.append(*value);
    }
    const QString value_title = series_ == Series::EarningsPerTenThousandUnits
                                    ? QStringLiteral("每万份收益")
                                    : QStringLiteral("7日年化收益率");
    _area_series =
        trend_chart::draw_daily_area_trend(chart, dates, values, value_title, QStringLiteral("%.4f"));
}

void MoneyFundTrendPage::handle_fund_history_net_value(const QList<MoneyFundHistoryEarnings> &data_list)
{
    set_chart_data(data_list);
}

// Uses the query without a duration, which is why show_stored_history() can fall back on it when
// the query by duration returns nothing.
void MoneyFundTrendPage::query_fund_history_net_value()
{
    const QList<MoneyFundHistoryEarnings> rows =
        OptionConfig::query_money_fund_history_earnings_value(fund_code);
    if (!rows.isEmpty())
        handle_fund_history_net_value(rows);
}

void MoneyFundTrendPage::query_fund_history_net_value_for_table(const QString &duration)
{
    const QList<MoneyFundHistoryEarnings> rows =
        OptionConfig::query_money_fund_history_earnings_by_duration(fund_code, duration);
    if (!rows.isEmpty())
        fill_table(rows);
}

void MoneyFundTrendPage::show_stored_history()
{
    const QList<MoneyFundHistoryEarnings> rows =
        OptionConfig::query_money_fund_history_earnings_by_duration(fund_code, QStringLiteral("all"));
    if (rows.isEmpty()) {
        // Nothing for the table (no readable latest date): the chart may still have days.
        query_fund_history_net_value();
        return;
    }
    // The table lists the days newest first; the chart takes them oldest first (one row a day).
    handle_fund_history_net_value(QList<MoneyFundHistoryEarnings>(rows.crbegin(), rows.crend()));
    fill_table(rows);
}

// Replaces the whole table. An empty list would clear it, so the callers check for rows first. The
// tree owns the items once added, and clear() deletes the old ones.
void MoneyFundTrendPage::fill_table(const QList<MoneyFundHistoryEarnings> &rows)
{
    QList<QTreeWidgetItem *> items;
    items.reserve(rows.size());
    for (const MoneyFundHistoryEarnings &record : rows) {
        auto *item = new QTreeWidgetItem;
        item->setText(0, detail_window::value_text(record.value_date));
        item->setText(1, detail_window::value_text(record.earnings_per_ten_thousand_units));
        // The yield in percent as stored, in its one form on both tabs and under the window's
        // "7日年化" alike.
        item->setText(2,
                      services::percent_text(detail_window::value_text(record.seven_day_annualized_yield)));
        items.append(item);
    }
    // Painting is held back so the emptied table is not drawn between clear() and the refill; it
    // must be switched on again afterwards.
    table_net_value->setUpdatesEnabled(false);
    table_net_value->clear();
    table_net_value->addTopLevelItems(items);
    table_net_value->setUpdatesEnabled(true);
}

void MoneyFundTrendPage::on_fund_type_button_clicked(QAbstractButton *button)
{
    // After a failed download the days are downloaded again before the period is read.
    if (detail_window::shows_failure(view_load)) {
        // Set before the signal, since a directly connected slot runs inside the emit. A further
        // click overwrites it, so the last period chosen is the one shown.
        pending_range_ = button;
        emit reload_requested();
        return;
    }
    // The period comes from the button's visible text, so the labels and range_key() have to
    // change together.
    const QString duration = trend_tab::range_key(button->text());
    const QList<MoneyFundHistoryEarnings> rows =
        OptionConfig::query_money_fund_history_earnings_by_duration(fund_code, duration);
    if (rows.isEmpty())
        return;
    // One read serves the chart and the table.
    handle_fund_history_net_value(rows);
    fill_table(rows);
}
