/*
 * Lists a fund's splits in a single table filled from a network read. query_data and the reload
 * take the same path through the request method, whose callbacks ignore replies of superseded
 * reads. A successful answer sets split_list and rebuilds the table together, so the two describe
 * the same read; a failure changes neither and is told over the table.
 */
#include "fund_split_widget.h"

#include "detail_window_parts.h"
#include "record_columns.h"
#include "trend_tab_parts.h"

#include "components/custom_tree_widget_item.h"
#include "components/trend_chart.h"
#include "components/view_load.h"

#include <QLabel>
#include <QNetworkReply>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace fund_detail {

namespace {

// The columns of the splits; a conversion shows with four decimals ("--" when it is no number).
const record_columns::Columns<services::FundSplit> &split_columns()
{
    using Split = services::FundSplit;
    // Only the first column uses the position handed to fill; the others read the row.
    // CONVERSION_COLUMN counts into this list from zero, so a column added before the conversion
    // shifts it.
    static const record_columns::Columns<Split> columns = {
        {QStringLiteral("序号"), 80, [](const Split &, int position) { return QString::number(position); }},
        {QStringLiteral("基金代码"), 100, [](const Split &row, int) { return row.fund_code; }},
        {QStringLiteral("基金简称"), 200, [](const Split &row, int) { return row.fund_abbr; }},
        {QStringLiteral("拆分折算日"), 120, [](const Split &row, int) { return row.split_conversion_date; }},
        {QStringLiteral("拆分类型"), 120, [](const Split &row, int) { return row.split_type; }},
        {QStringLiteral("拆分折算(每份)"), 100,
         [](const Split &row, int) {
             // The value is tested before it is dereferenced, so a split without a conversion
             // still gets its row.
             return row.split_conversion
                        ? trend_chart::figure_text(*row.split_conversion, 4, trend_chart::table_figure_chars)
                        : QStringLiteral("--");
         }},
    };
    return columns;
}

// The conversion column, shown in bold.
constexpr int CONVERSION_COLUMN = 5;

} // namespace

FundSplitWidget::FundSplitWidget(const QString &fund_code_, QWidget *parent)
    : QWidget(parent), fund_code(fund_code_)
{
    init_ui();
}

void FundSplitWidget::init_ui()
{
    auto *title = new QLabel(QStringLiteral("基金拆分详情"), this);
    title->setStyleSheet(QStringLiteral("font-size:16px; font-weight:bold;"));
    // The table must exist before the layout and tab_load below, which both take its pointer.
    split_table = build_split_list_table();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(split_table);
    layout->setContentsMargins(5, 5, 5, 5);
    view_load = detail_window::tab_load(split_table, [this] { query_data(); });
}

QTreeWidget *FundSplitWidget::build_split_list_table()
{
    auto *tree = new QTreeWidget(this);
    tree->setAlternatingRowColors(true);
    connect(tree, &QTreeWidget::pressed, this, &FundSplitWidget::on_item_pressed);
    record_columns::set_up(tree, split_columns());
    return tree;
}

void FundSplitWidget::query_data()
{
    request_query_fund_split_by_fund_code(fund_code);
}

void FundSplitWidget::request_query_fund_split_by_fund_code(const QString &code)
{
    // The load it replaces is aborted, so a hung one frees its connection.
    const int generation = generation_.supersede(load_);
    // The sign goes up before the request is made; follow comes last because it needs the reply
    // that the fetch returns.
    detail_window::load_started(view_load);
    load_ = services::fetch_fund_splits(
        code, this,
        [this, generation](const QList<services::FundSplit> &rows) {
            if (!generation_.is_current(generation))
                return;
            detail_window::load_done(view_load);
            // An empty answer is kept as no list, not as a list of zero rows, so code that reads
            // split_list must check that it holds one.
            if (rows.isEmpty())
                split_list.reset();
            else
                split_list = rows;
            // Passes rows and not split_list, which was just reset if the answer is empty; the
            // table is then emptied as well.
            set_table_data(rows);
        },
        [this, generation](const services::Failure &failure) {
            // This check has to come before load_ is used below: once a newer read has started,
            // load_ no longer stands for the reply that failed here.
            if (!generation_.is_current(generation))
                return;
            // An unreadable body, and data that is not a list of rows, have no box.
            trend_tab::tell_failure(
                view_load, trend_tab::with_reason(failure, load_.data(), QStringLiteral("查询基金拆分失败.")),
                split_table->topLevelItemCount() > 0,
                failure.stage == services::Stage::Body ? detail_window::TabBox::none()
                                                       : detail_window::TabBox::abnormal());
        });
    detail_window::follow(view_load, load_.data());
}

// Replaces the whole content. The new items are built before the old ones are cleared, and three
// rows are filled with positions 0, 1 and 2.
void FundSplitWidget::set_table_data(const QList<services::FundSplit> &rows)
{
    QList<QTreeWidgetItem *> items;
    int position = 0;
    for (const services::FundSplit &row : rows) {
        // A conversion that is not a number shows "--"; the rows after it are still listed.
        auto *item = record_columns::fill(new CustomTreeWidgetItem, split_columns(), row, position++);
        item->setData(0, Qt::UserRole, row.row); // the row object travels with its table row
        // font returns a copy, so the bold version has to be set back on the item; the other
        // columns keep their weight.
        QFont font = item->font(CONVERSION_COLUMN);
        font.setBold(true);
        item->setFont(CONVERSION_COLUMN, font);
        items.append(item);
    }
    split_table->setUpdatesEnabled(false);
    // Clearing deletes the old items and the row objects stored in them, so a pointer to an item
    // must not be kept across a reload. With updates off, the empty state in between is not
    // painted.
    split_table->clear();
    split_table->addTopLevelItems(items);
    split_table->setUpdatesEnabled(true);
}

void FundSplitWidget::on_item_pressed() {}

} // namespace fund_detail
