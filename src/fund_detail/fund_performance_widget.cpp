/*
 * Lists a fund's returns, drawdowns and peer ranks for one of two kinds of period. A reply is kept
 * whole in performance_list, and show_selected_kind filters it into the table, so switching the
 * buttons redraws without a new read. The selected kind outlives a reload, because a new reply
 * passes through the same filter. Replies of superseded reads are dropped by their generation
 * number.
 */
#include "fund_performance_widget.h"

#include "detail_window_parts.h"
#include "record_columns.h"

#include "components/view_load.h"
#include "services/number_display.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkReply>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Each text is the button's caption, the title and the key compared with a row's kind, so
// rewording one here would filter out the rows that carry the old text. The index is the value
// selected_kind_ holds.
const QString kinds[] = {QStringLiteral("年度业绩"), QStringLiteral("阶段业绩")};

// The columns of the performance rows; the return is coloured by its sign apart from the table.
const record_columns::Columns<services::FundAchievement> &performance_columns()
{
    using Row = services::FundAchievement;
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. The order of entries is the order of the columns.
    static const record_columns::Columns<Row> columns = {
        {QStringLiteral("周期"), 120, [](const Row &row, int) { return row.period; }},
        {QStringLiteral("本产品区间收益"), 120,
         [](const Row &row, int) { return FundPerformanceWidget::percent_text(row.period_return); }},
        {QStringLiteral("本产品最大回撒"), 120,
         [](const Row &row, int) { return FundPerformanceWidget::percent_text(row.max_drawdown); }},
        {QStringLiteral("周期收益同类排名"), 120,
         [](const Row &row, int) { return row.peer_rank.value_or(QStringLiteral("--")); }},
    };
    return columns;
}

// Counted from zero in performance_columns; if the return column moves, this must move with it, or
// the colours land on another figure.
constexpr int RETURN_COLUMN = 1;

} // namespace

FundPerformanceWidget::FundPerformanceWidget(const QString &fund_code_, QWidget *parent)
    : QWidget(parent), fund_code(fund_code_)
{
    init_ui();
}

void FundPerformanceWidget::init_ui()
{
    auto *layout = new QVBoxLayout(this);
    auto *buttons = new QHBoxLayout;
    auto create_tab_button = [this](const QString &text, int index) {
        // The index is captured by value because the click comes long after this helper has
        // returned.
        return detail_window::category_button(text, this, [this, index] { on_tool_button_clicked(index); });
    };
    btn_year = create_tab_button(kinds[0], 0);
    btn_period = create_tab_button(kinds[1], 1);
    // The checked button, the title below and the initial selected_kind_ of 0 must name the same
    // kind.
    btn_year->setChecked(true);
    buttons->addWidget(btn_year);
    buttons->addWidget(btn_period);
    buttons->addStretch();
    layout->addLayout(buttons);

    label_title = new QLabel(kinds[0], this);
    label_title->setStyleSheet(QStringLiteral("font-size:16px; font-weight:bold;"));
    layout->addWidget(label_title, 0, Qt::AlignLeft);

    table_performance = new QTreeWidget(this);
    record_columns::set_up(table_performance, performance_columns());
    table_performance->setAlternatingRowColors(true);
    table_performance->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(table_performance);
    view_load = detail_window::tab_load(table_performance, [this] { query_data(); });
}

void FundPerformanceWidget::query_data()
{
    // The load it replaces is aborted, so a hung one frees its connection.
    const int generation = generation_.supersede(load_);
    detail_window::load_started(view_load);
    load_ = services::fetch_fund_achievements(
        fund_code, this,
        [this, generation](const QList<services::FundAchievement> &rows) {
            // An outdated reply stops here, before it can replace performance_list.
            if (!generation_.is_current(generation))
                return;
            detail_window::load_done(view_load);
            performance_list = rows;
            show_selected_kind();
        },
        [this, generation](const services::Failure &failure) {
            // A failure leaves the list and the table alone. Whether something is shown is judged
            // by the rows on screen, so it depends on the selected kind.
            if (generation_.is_current(generation))
                detail_window::load_failed(view_load, failure, table_performance->topLevelItemCount() > 0);
        });
    detail_window::follow(view_load, load_.data());
}

// Also works before a reply has come: the title changes, the table stays empty, and the reply is
// later filtered by the kind chosen here.
void FundPerformanceWidget::on_tool_button_clicked(int index)
{
    selected_kind_ = index;
    label_title->setText(kinds[index]);
    show_selected_kind();
}

// The table is cleared first because handle_fund_report_list only appends. An empty reply
// therefore leaves an empty table.
void FundPerformanceWidget::show_selected_kind()
{
    table_performance->clear();
    if (performance_list.isEmpty())
        return;
    QList<services::FundAchievement> rows;
    for (const services::FundAchievement &row : performance_list) {
        if (row.kind == kinds[selected_kind_])
            rows.append(row);
    }
    handle_fund_report_list(rows);
}

QString FundPerformanceWidget::percent_text(const std::optional<double> &value)
{
    // Zero is shown like a missing value, so a drawdown of exactly 0 reads "--".
    if (!value || *value == 0)
        return QStringLiteral("--");
    return services::percent_text(*value);
}

void FundPerformanceWidget::handle_fund_report_list(const QList<services::FundAchievement> &rows)
{
    QList<QTreeWidgetItem *> items;
    for (const services::FundAchievement &row : rows) {
        // The item is appended only at the end of the loop, so the size is this row's position,
        // counted from 0.
        auto *item = record_columns::fill(new QTreeWidgetItem, performance_columns(), row, int(items.size()));
        item->setData(0, Qt::UserRole, row.row); // the row object travels with its table row
        // Red marks a gain and green a loss, as is usual in Chinese markets: 3.14 turns red, -0.5
        // green. A zero or missing return keeps the default colour.
        if (row.period_return && *row.period_return > 0)
            item->setForeground(RETURN_COLUMN, QColor(QStringLiteral("red")));
        else if (row.period_return && *row.period_return < 0)
            item->setForeground(RETURN_COLUMN, QColor(QStringLiteral("green")));
        items.append(item);
    }
    table_performance->setUpdatesEnabled(false);
    // The items were built without a parent; the tree takes ownership here and gets them in one
    // insertion.
    table_performance->addTopLevelItems(items);
    table_performance->setUpdatesEnabled(true);
}
