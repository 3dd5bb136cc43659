/*
 * Runs a holdings tab: choosing a year sends one request, and choosing a quarter filters the rows
 * that request brought. Both paths to new figures end in query_quarter_data, which picks the rows
 * of one report from hold_list_, ranks them and fills table and chart from the same selection. A
 * generation stamp ties each reply to its request, so an answer overtaken by a newer year changes
 * nothing. The subclass supplies the request and the period text.
 */
#include "holding_year_page.h"

#include "detail_window_parts.h"
#include "holding_view.h"

#include "common/clock.h"
#include "components/view_load.h"
#include "services/failure.h"

#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

HoldingYearPage::HoldingYearPage(const QString &fund_code, Texts texts, QWidget *parent)
    : QWidget(parent), fund_code_(fund_code), texts_(std::move(texts))
{
    init_ui();
}

// Defined here, where ShareBarChart is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
HoldingYearPage::~HoldingYearPage() = default;

void HoldingYearPage::init_ui()
{
    combo_year_ = new QComboBox(this);
    combo_year_->addItems(holding_view::year_entries(Clock::today()));
    // Connected after the entries are added, so filling the list sends no request from within the
    // constructor, where the subclass's fetch_year cannot be reached yet.
    connect(combo_year_, &QComboBox::currentIndexChanged, this,
            &HoldingYearPage::on_combo_year_current_index_changed);
    combo_quarter_ = new QComboBox(this);
    connect(combo_quarter_, &QComboBox::currentIndexChanged, this,
            &HoldingYearPage::on_combo_quarter_current_index_changed);

    auto *row = holding_view::make_choice_row(texts_.label, combo_year_, combo_quarter_, this);

    figures_ = new QWidget(this);
    chart_view_ = holding_view::make_chart_view(texts_.chart_title, figures_);
    bars_ = std::make_unique<holding_view::ShareBarChart>(chart_view_->chart(), chart_view_);
    table_ = holding_view::make_table(texts_.headers, figures_);
    auto *figures_layout = new QVBoxLayout(figures_);
    figures_layout->setContentsMargins(0, 0, 0, 0);
    figures_layout->addWidget(chart_view_);
    figures_layout->addWidget(table_);
    view_load_ = detail_window::tab_load(figures_, [this] { query_data(); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(figures_);
}

void HoldingYearPage::query_data()
{
    request_year(holding_view::year_of_entry(combo_year_->currentText()));
}

void HoldingYearPage::request_year(int year)
{
    // The year it replaces is aborted, so a hung one frees its connection (the page's calls are its
    // year requests alone).
    const int stamp = generation_.supersede_calls(this);
    detail_window::load_started(view_load_);
    fetch_year(
        year,
        [this, stamp, year](const QList<HoldingRow> &rows) {
            // Tested before the load view is touched: a late reply must not end the loading state
            // of the newer request.
            if (!generation_.is_current(stamp))
                return;
            detail_window::load_done(view_load_);
            handle_reply(year, rows);
        },
        [this, stamp](const services::Failure &failure) {
            if (!generation_.is_current(stamp))
                return;
            detail_window::load_failed(view_load_, failure, table_->topLevelItemCount() > 0,
                                       holding_view::failure_box(failure));
        });
}

void HoldingYearPage::handle_reply(int year, const QList<HoldingRow> &rows)
{
    // A current reply without rows empties the page: the rows of another year are never shown
    // under this one.
    hold_list_ = rows;
    // Refilling does not signal, so the figures are drawn once, by the explicit call after it. It
    // also moves the choice to the latest finished quarter.
    build_combo_quarter_items(year);
    query_quarter_data(year, combo_quarter_->currentText());
}

void HoldingYearPage::build_combo_quarter_items(int year)
{
    holding_view::refill_quarters(combo_quarter_, year);
}

void HoldingYearPage::on_combo_year_current_index_changed(int index)
{
    if (index < 0)
        return;
    request_year(holding_view::year_of_entry(combo_year_->itemText(index)));
}

void HoldingYearPage::on_combo_quarter_current_index_changed(int index)
{
    query_quarter_data(holding_view::year_of_entry(combo_year_->currentText()),
                       index < 0 ? QString() : combo_quarter_->itemText(index));
}

void HoldingYearPage::query_quarter_data(int year, const QString &quarter_entry)
{
    // Without a quarter the period is empty and no row is chosen, so table and chart are emptied
    // rather than left with old rows.
    const QString period = quarter_entry.isEmpty() ? QString() : period_of(year, quarter_entry);
    // The pointers refer into hold_list_, which must stay unchanged until the rows are copied
    // below.
    QList<std::pair<double, const HoldingRow *>> chosen;
    if (!period.isEmpty()) {
        for (const HoldingRow &row : hold_list_) {
            if (row.period == period)
                chosen.append({holding_view::share_or_zero(row.share), &row});
        }
    }
    // Stable, so equal shares keep the order they were received in; an unreadable share counts as
    // 0 and sinks below the positive ones.
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    if (chosen.size() > 10)
        chosen.resize(10);

    QList<HoldingRow> shown;
    QList<QStringList> cells;
    QStringList categories;
    QList<double> values;
    for (const auto &[share, row] : chosen) {
        shown.append(*row);
        cells.append(row->cells);
        categories.append(row->category);
        values.append(share);
    }
    shown_rows_ = std::move(shown);
    holding_view::fill_numbered_table(table_, cells);
    bars_->draw(categories, values, texts_.category_title);
}
