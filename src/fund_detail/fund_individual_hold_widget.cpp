/*
 * Shows how a fund's assets were split at one quarter end, as a chart, a percent bar with legend
 * and a table. A change of year or quarter leads to query_data(), which turns the choice into a
 * date in selected_season_ and requests it. The reply goes through handle_reply() to
 * query_quarter_data(), which keeps the rows of that date, sorts them and hands the same list to
 * the three views. selected_season_ therefore has to be set before the request. An empty reply
 * clears the figures, while a failure is told over them.
 */
#include "fund_individual_hold_widget.h"

#include "detail_window_parts.h"
#include "holding_view.h"
#include "record_columns.h"

#include "common/clock.h"
#include "components/segmented_bar.h"
#include "components/view_load.h"
#include "services/holdings.h"
#include "services/number_display.h"

#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkReply>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

// The name is both the legend's text and the key that rows of a reply are matched by, so rewording
// one also changes which rows count as that class.
struct AssetClass
{
    const char *name;
    const char *color;
};

// The fixed order of the bar's segments, the legend and the width weights.
constexpr AssetClass ASSET_CLASSES[] = {
    {"股票", "#E74C3C"},
    {"债券", "#3498DB"},
    {"现金", "#F1C40F"},
    {"其他", "#9B59B6"},
};

// The table's columns after the position column "序号".
const record_columns::Columns<FundIndividualHold> &columns()
{
    using holding_view::cell_text;
    // The position is not among these cells: the header "序号" is put in front separately, and
    // fill_numbered_table() is given the cells without it.
    static const record_columns::Columns<FundIndividualHold> table = {
        {QStringLiteral("资产类型"), -1,
         [](const FundIndividualHold &row, int) { return cell_text(row.asset_name); }},
        {QStringLiteral("仓位占比(%)"), -1,
         [](const FundIndividualHold &row, int) {
             return services::percent_text(cell_text(row.asset_percent));
         }},
        {QStringLiteral("截止日期"), -1,
         [](const FundIndividualHold &row, int) { return cell_text(row.quarter); }},
    };
    return table;
}

} // namespace

FundIndividualHoldWidget::FundIndividualHoldWidget(const QString &fund_code, QWidget *parent)
    : QWidget(parent), fund_code_(fund_code)
{
    init_ui();
}

// Defined here, where ShareBarChart is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
FundIndividualHoldWidget::~FundIndividualHoldWidget() = default;

void FundIndividualHoldWidget::init_ui()
{
    combo_year_ = new QComboBox(this);
    combo_year_->addItems(holding_view::year_entries(Clock::today()));
    // Connected after the entries are added, so filling the list starts no request; the first load
    // waits for a call of query_data().
    connect(combo_year_, &QComboBox::currentIndexChanged, this,
            &FundIndividualHoldWidget::on_combo_year_current_index_changed);
    combo_quarter_ = new QComboBox(this);
    // A combo box shows entry 0 once its first items are added, so these quarters fit the year on
    // display. They too are filled before their signal is connected.
    build_combo_quarter_items(holding_view::year_of_entry(combo_year_->itemText(0)));
    connect(combo_quarter_, &QComboBox::currentIndexChanged, this,
            &FundIndividualHoldWidget::on_combo_quarter_current_index_changed);

    auto *layout_year = holding_view::make_choice_row(QStringLiteral("查询指定季度资产配置："), combo_year_,
                                                      combo_quarter_, this);

    chart_view_ = holding_view::make_chart_view(QStringLiteral("资产配置占比"), this);
    // The chart belongs to the chart view, a child widget, and so outlives bars_: members are
    // destroyed before the QWidget base deletes its children.
    bars_ = std::make_unique<holding_view::ShareBarChart>(chart_view_->chart(), chart_view_);
    table_ = holding_view::make_table(
        QStringList{QStringLiteral("序号")} + record_columns::headers(columns()), this);
    percent_bar_ = new SegmentedBar(this);
    // Empty, in the legend's colours, until a quarter's shares are read: a reply that cannot be
    // read leaves no made-up segments.
    for (int i = 0; i < SegmentedBar::SEGMENT_COUNT; ++i)
        percent_bar_->set_segment_color(i, color_for_asset(QString::fromUtf8(ASSET_CLASSES[i].name)));
    percent_bar_->set_all_width_ratios({0.0, 0.0, 0.0, 0.0});

    auto *layout_sample = new QHBoxLayout();
    // The addresses of the label members in the order of ASSET_CLASSES, so the loop below creates
    // each label beside its own swatch and name. A change of one order needs the same change in
    // the other.
    QLabel **values[] = {&stock_value_, &bond_value_, &money_value_, &other_value_};
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            layout_sample->addStretch();
        auto *swatch = new QLabel(this);
        // A radius of 8 on a square of 16 makes the swatch a circle.
        swatch->setFixedSize(16, 16);
        swatch->setStyleSheet(QStringLiteral("background-color:%1; border-radius:8px;")
                                  .arg(QLatin1String(ASSET_CLASSES[i].color)));
        *values[i] = new QLabel(this);
        layout_sample->addWidget(swatch);
        layout_sample->addWidget(new QLabel(QString::fromUtf8(ASSET_CLASSES[i].name), this));
        layout_sample->addWidget(*values[i]);
    }

    // Holds what the loading sign and a failure cover. The year and quarter boxes stay outside, so
    // another quarter can be chosen while a message is shown.
    figures_ = new QWidget(this);
    auto *figures_layout = new QVBoxLayout(figures_);
    figures_layout->setContentsMargins(0, 0, 0, 0);
    figures_layout->addWidget(chart_view_);
    figures_layout->addSpacing(10);
    figures_layout->addWidget(percent_bar_);
    figures_layout->addLayout(layout_sample);
    figures_layout->addSpacing(10);
    figures_layout->addWidget(table_);
    view_load_ = detail_window::tab_load(figures_, [this] { query_data(); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(layout_year);
    layout->addWidget(figures_);
}

QColor FundIndividualHoldWidget::color_for_asset(const QString &name)
{
    for (const AssetClass &asset : ASSET_CLASSES) {
        if (name == QString::fromUtf8(asset.name))
            return QColor(QLatin1String(asset.color));
    }
    // The remainder is taken before the cast to int, which keeps the hue within 0 to 359; casting
    // a large hash first could give a negative one.
    return QColor::fromHsl(int(qHash(name) % 360), 100, 50);
}

QStringList FundIndividualHoldWidget::legend_values() const
{
    return {stock_value_->text(), bond_value_->text(), money_value_->text(), other_value_->text()};
}

void FundIndividualHoldWidget::build_combo_quarter_items(int year)
{
    holding_view::refill_quarters(combo_quarter_, year);
}

void FundIndividualHoldWidget::on_combo_year_current_index_changed(int index)
{
    // The index is -1 when the box has no current entry, and then there is no year to build
    // quarters for.
    if (index < 0)
        return;
    // The refilled list's first quarter is requested once (not once per clear and refill).
    build_combo_quarter_items(holding_view::year_of_entry(combo_year_->itemText(index)));
    query_data();
}

void FundIndividualHoldWidget::on_combo_quarter_current_index_changed(int index)
{
    // The index is not needed, as query_data() reads both boxes itself and checks for a missing
    // quarter.
    Q_UNUSED(index);
    query_data();
}

void FundIndividualHoldWidget::query_data()
{
    // Without a chosen quarter nothing is requested, and the earlier selection and figures stay.
    if (combo_quarter_->currentIndex() < 0)
        return;
    const int year = holding_view::year_of_entry(combo_year_->currentText());
    // Year 2025 with the suffix "-09-30" gives "2025-09-30", the form in which the rows carry
    // their quarter.
    selected_season_ =
        QString::number(year) + holding_view::quarter_end_suffix(combo_quarter_->currentText());
    request_quarter(selected_season_);
}

void FundIndividualHoldWidget::request_quarter(const QString &quarter)
{
    // The load it replaces is aborted, so a hung one frees its connection.
    const int stamp = generation_.supersede(load_);
    detail_window::load_started(view_load_);
    load_ = services::fetch_asset_allocation(
        fund_code_, quarter, this,
        [this, stamp](const QList<FundIndividualHold> &rows) {
            // If a second quarter is chosen while the first still loads, selected_season_ already
            // names the second. Rows of the first would fail that match and empty the views, so
            // the late reply is dropped here.
            if (!generation_.is_current(stamp))
                return;
            detail_window::load_done(view_load_);
            handle_reply(rows);
        },
        [this, stamp](const services::Failure &failure) {
            if (!generation_.is_current(stamp))
                return;
            // The figures are not cleared on a failure; the third argument tells whether the table
            // still holds rows from an earlier load.
            detail_window::load_failed(view_load_, failure, table_->topLevelItemCount() > 0,
                                       holding_view::failure_box(failure));
        });
    detail_window::follow(view_load_, load_.data());
}

void FundIndividualHoldWidget::handle_reply(const QList<FundIndividualHold> &rows)
{
    // Keeps the reply as it came, before the filter, the sort and the cut to ten, so hold_list()
    // can hold more than the table shows.
    hold_list_ = rows;
    if (hold_list_.isEmpty()) {
        // A current reply without rows empties the page: the previous quarter's rows are never
        // shown under the new choice.
        clear_view();
        return;
    }
    query_quarter_data(hold_list_);
}

// Blanks the legend instead of setting zeros, so an empty reply looks different from a class whose
// share is zero.
void FundIndividualHoldWidget::clear_view()
{
    holding_view::fill_numbered_table(table_, {});
    bars_->clear();
    percent_bar_->set_all_width_ratios({0.0, 0.0, 0.0, 0.0});
    for (QLabel *label : {stock_value_, bond_value_, money_value_, other_value_})
        label->clear();
}

// When the reply has rows but none of the selected date, the table and chart get an empty list and
// the legend shows zero shares.
void FundIndividualHoldWidget::query_quarter_data(const QList<FundIndividualHold> &hold_list)
{
    // The pointers refer to elements of hold_list, which must not change before the chosen rows
    // are copied below.
    QList<std::pair<double, const FundIndividualHold *>> chosen;
    for (const FundIndividualHold &row : hold_list) {
        if (row.quarter.toString() == selected_season_)
            chosen.append({holding_view::share_or_zero(row.asset_percent), &row});
    }
    // Largest share first; equal shares keep the reply's order, so 20, 65, 20 becomes 65, then the
    // first 20, then the second. A share that cannot be read is sorted as zero.
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    if (chosen.size() > 10)
        chosen.resize(10);
    QList<FundIndividualHold> rows;
    for (const auto &entry : chosen)
        rows.append(*entry.second);

    build_table_data(rows);
    update_chart_data(rows);
    set_percent_bar_data(rows);
}

void FundIndividualHoldWidget::build_table_data(const QList<FundIndividualHold> &rows)
{
    QList<QStringList> cells;
    for (const FundIndividualHold &row : rows)
        cells.append(record_columns::texts(columns(), row));
    holding_view::fill_numbered_table(table_, cells);
}

void FundIndividualHoldWidget::update_chart_data(const QList<FundIndividualHold> &rows)
{
    QStringList categories;
    QList<double> values;
    for (const FundIndividualHold &row : rows) {
        categories.append(holding_view::cell_text(row.asset_name));
        // An unreadable share still takes its place as a bar of zero height, which keeps the names
        // and values the same length.
        values.append(holding_view::share_or_zero(row.asset_percent));
    }
    bars_->draw(categories, values, QStringLiteral("资产类型"));
}

void FundIndividualHoldWidget::set_percent_bar_data(const QList<FundIndividualHold> &rows)
{
    // The bar takes exactly four weights in the fixed class order. A share of an asset type other
    // than the four widens the "其他" segment, so the bar still adds up to every row; the legend
    // shows each of the four classes' own figure. A class without a row reads 0.0%; a class whose
    // row's share cannot be read reads "--" and adds no width.
    std::optional<double> own[4] = {0.0, 0.0, 0.0, 0.0};
    QHash<QString, double> others;
    for (const FundIndividualHold &row : rows) {
        const QString name = holding_view::cell_text(row.asset_name);
        const std::optional<double> value = holding_view::share_value(row.asset_percent);
        bool known = false;
        for (int i = 0; i < 4; ++i) {
            if (name == QString::fromUtf8(ASSET_CLASSES[i].name)) {
                own[i] = value; // a later row of the same class replaces an earlier one
                known = true;
            }
        }
        // Keyed by name, so a repeated unknown type replaces its earlier share, as it does for the
        // four classes.
        if (!known)
            others.insert(name, value.value_or(0.0));
    }
    // With 股票 60, 债券 25, 现金 5, 其他 4 and an unknown type of 6, the weights are 60, 25, 5 and 10,
    // while the legend still gives 4 for "其他".
    double other_weight = own[3].value_or(0.0);
    // as_const keeps the loop from detaching the hash, which would copy it if it were shared.
    for (double value : std::as_const(others))
        other_weight += value;

    for (int i = 0; i < 4; ++i)
        percent_bar_->set_segment_color(i, color_for_asset(QString::fromUtf8(ASSET_CLASSES[i].name)));
    percent_bar_->set_all_width_ratios(
        {own[0].value_or(0.0), own[1].value_or(0.0), own[2].value_or(0.0), other_weight});
    QLabel *labels[] = {stock_value_, bond_value_, money_value_, other_value_};
    // Tests whether a figure is present, not whether it is above zero: a share of 0 is printed as
    // a number.
    for (int i = 0; i < 4; ++i)
        labels[i]->setText(own[i] ? services::percent_text(services::number_display(*own[i]))
                                  : QStringLiteral("--"));
}
