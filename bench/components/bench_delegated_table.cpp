// DelegatedTable at ranking size, each step timed from the action until the table has painted its
// result, everything it shows built inside the timing. Targets:
// - fill 10,000 rows <= 50 ms: from the rows' values to the painted table, as a list page fills it
//   in one call: the records (each value with its kind and text, as the list reader makes them),
//   the cell texts and items made by the list columns (each cell's width estimated as it is made),
//   the rows added, the columns fitted to their widest text, then painted (`records_ms` is the part
//   spent making the records, `items_ms` the items, `fit_ms` the column fit); beside it, in the same
//   iteration, a plain QTreeWidget of the same size and column widths filled with the same 10,000
//   rows of the same texts in one call (no delegate, no record, no fitting) and painted
//   (`plain_ms`), and `plain_ratio`, the fill's median over the plain fill's (target 1.5x); the
//   paint alone of each as `paint_ms` and `plain_paint_ms`;
// - sort them by a number column (a click on its header) <= 100 ms, until painted;
// - append a 100-row page to 10,000 rows <= 20 ms, the page's records and items made, added and the
//   columns fitted inside the timing, until painted.
// Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/bin/bench_delegated_table
#include "components/delegated_table.h"
#include "components/fund_list_cells.h"
#include "median.h"
#include "services/fund_lists.h"
#include "widget_paints.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int rows_total = 10000;
constexpr int page_rows = 100;

// The columns of a ranking as a list page defines them: the follow mark, the row number, code and
// name in yellow, a type, a date, a net value, a return and a rating.
const fund_list::Columns &columns()
{
    static const fund_list::Columns table{
        {"关注", 50, "fund_code", fund_list::fill_follow_mark},
        {"序号", 60, nullptr, fund_list::fill_number},
        {"基金代码", 80, "fund_code", fund_list::fill_yellow},
        {"基金简称", 200, "fund_abbr", fund_list::fill_yellow},
        {"基金类型", 120, "fund_type", fund_list::fill_plain},
        {"日期", 100, "rank_date", fund_list::fill_plain},
        {"单位净值", 80, "unit_net_value", fund_list::fill_plain},
        {"近1年", 60, "past_year", fund_list::fill_plain},
        {"评级", 90, "fund_rating", fund_list::fill_rating},
    };
    return table;
}

services::ListValue text_value(const QString &text)
{
    services::ListValue value;
    value.kind = services::ListValue::Kind::Text;
    value.text = text;
    return value;
}

services::ListValue number_value(double number, const QString &text)
{
    services::ListValue value;
    value.kind = services::ListValue::Kind::Number;
    value.text = text;
    value.number = number;
    value.received = number;
    return value;
}

services::ListValue null_value()
{
    services::ListValue value;
    value.kind = services::ListValue::Kind::Null;
    return value;
}

// The records of rows `start`.. as the list reader hands them to the page: returns spread over
// negative and positive values, some missing.
QList<services::ListRecord> make_records(int count, int start)
{
    static const QString types[] = {QStringLiteral("股票型"), QStringLiteral("债券型"),
                                    QStringLiteral("混合型"), QStringLiteral("指数型")};
    QList<services::ListRecord> records(count);
    for (int i = start; i < start + count; ++i) {
        services::ListRecord &record = records[i - start];
        record.fields.reserve(8);
        const QString code = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        const double net_value = 1.0 + (i % 3000) / 1000.0;
        const double past_year = ((i * 7919) % 20001 - 10000) / 100.0;
        const int rating = i % 7;
        record.fields.append({QByteArrayLiteral("fund_code"), text_value(code)});
        record.fields.append(
            {QByteArrayLiteral("fund_abbr"), text_value(QStringLiteral("示例基金%1").arg(i))});
        record.fields.append({QByteArrayLiteral("fund_type"), text_value(types[i % 4])});
        record.fields.append(
            {QByteArrayLiteral("rank_date"),
             text_value(QStringLiteral("2025-01-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')))});
        record.fields.append({QByteArrayLiteral("unit_net_value"),
                              number_value(net_value, QString::number(net_value, 'f', 4))});
        record.fields.append(
            {QByteArrayLiteral("past_year"),
             i % 97 == 0 ? null_value() : number_value(past_year, QString::number(past_year, 'f', 2))});
        record.fields.append(
            {QByteArrayLiteral("fund_rating"),
             rating == 6 ? text_value(QString()) : number_value(rating, QString::number(rating))});
    }
    return records;
}

// The rows of a page of the list for `table`, numbered from `first_index`, as a list page starts them.
fund_list::PageRows page_of(const DelegatedTable *table, int first_index)
{
    return fund_list::PageRows(first_index, rows_total + page_rows, table);
}

// What a list page's fill runs in one call: a row per record, added in one call, then the
// columns fitted.
void add_page(DelegatedTable *table, const QList<services::ListRecord> &records, int first_index)
{
    const fund_list::PageRows page = page_of(table, first_index);
    const QList<QTreeWidgetItem *> items = fund_list::make_rows(columns(), records, page);
    fund_list::add_fitted(table, page, [table, &items] { table->append_rows(items); });
}

// Handles events until the view has painted (at least once after `before` paints) and nothing is
// left queued; false when it was not painted.
bool painted(const WidgetPaints &counter, int before)
{
    QElapsedTimer guard;
    guard.start();
    while (counter.paints == before && guard.elapsed() < 5000)
        QApplication::processEvents();
    QApplication::processEvents();
    return counter.paints != before;
}

// The table as a list page shows it: its headers, their widths, shown and painted.
DelegatedTable *make_table()
{
    auto *table = new DelegatedTable(nullptr, [] {});
    table->setColumnCount(static_cast<int>(columns().size()));
    table->setHeaderLabels(fund_list::headers(columns()));
    const QList<int> widths = fund_list::widths(columns());
    for (int column = 0; column < widths.size(); ++column)
        table->setColumnWidth(column, widths.at(column));
    table->resize(1200, 800);
    table->show();
    QApplication::processEvents();
    return table;
}

// The cell texts of the filled table, row by row: what the plain tree is filled with.
QList<QStringList> cell_texts(const DelegatedTable *table)
{
    QList<QStringList> rows;
    rows.reserve(table->topLevelItemCount());
    for (int r = 0; r < table->topLevelItemCount(); ++r) {
        const QTreeWidgetItem *item = table->topLevelItem(r);
        QStringList texts;
        for (int c = 0; c < table->columnCount(); ++c)
            texts.append(item->text(c));
        rows.append(texts);
    }
    return rows;
}

// What a plain fill took: from the texts to the painted tree, and the paint alone.
struct PlainFill
{
    double total_ms = 0;
    double paint_ms = 0;
};

// A plain tree with the table's headers and widths filled with `texts` in one call, until painted.
PlainFill plain_fill(const QList<QStringList> &texts)
{
    QTreeWidget tree;
    tree.setColumnCount(static_cast<int>(columns().size()));
    tree.setHeaderLabels(fund_list::headers(columns()));
    const QList<int> widths = fund_list::widths(columns());
    for (int column = 0; column < widths.size(); ++column)
        tree.setColumnWidth(column, widths.at(column));
    tree.resize(1200, 800);
    tree.show();
    QApplication::processEvents();
    WidgetPaints counter(tree.viewport());
    QApplication::processEvents();
    const int before = counter.paints;
    QElapsedTimer clock;
    clock.start();
    QList<QTreeWidgetItem *> items;
    items.reserve(texts.size());
    for (const QStringList &row : texts)
        items.append(new QTreeWidgetItem(row));
    tree.addTopLevelItems(items);
    const qint64 added = clock.nsecsElapsed();
    painted(counter, before);
    const qint64 done = clock.nsecsElapsed();
    return {double(done) / 1e6, double(done - added) / 1e6};
}

void BM_fill_10000(benchmark::State &state)
{
    double records_ms = 0;
    double items_ms = 0;
    double fit_ms = 0;
    double paint_ms = 0;
    double plain_paint_ms = 0;
    std::vector<double> fills;
    std::vector<double> plains;
    for (auto _ : state) {
        state.PauseTiming();
        DelegatedTable *table = make_table();
        WidgetPaints counter(table->viewport());
        QApplication::processEvents();
        const int before = counter.paints;
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        const QList<services::ListRecord> records = make_records(rows_total, 0);
        const qint64 read = clock.nsecsElapsed();
        const fund_list::PageRows page = page_of(table, 0);
        const QList<QTreeWidgetItem *> items = fund_list::make_rows(columns(), records, page);
        const qint64 built = clock.nsecsElapsed();
        table->add_measured_rows(*page.widths(), [table, &items] { table->append_rows(items); });
        const qint64 added = clock.nsecsElapsed();
        fund_list::resize_columns(table);
        const qint64 fitted = clock.nsecsElapsed();
        const bool shown = painted(counter, before);
        const qint64 done = clock.nsecsElapsed();
        state.PauseTiming();
        if (!shown || table->topLevelItemCount() != rows_total)
            state.SkipWithError("not painted");
        records_ms += double(read) / 1e6;
        items_ms += double(built - read) / 1e6;
        fit_ms += double(fitted - added) / 1e6;
        paint_ms += double(done - fitted) / 1e6;
        fills.push_back(double(done) / 1e6);
        const QList<QStringList> texts = cell_texts(table);
        delete table;
        const PlainFill plain = plain_fill(texts);
        plains.push_back(plain.total_ms);
        plain_paint_ms += plain.paint_ms;
        state.ResumeTiming();
    }
    state.counters["plain_ms"] = median(plains);
    state.counters["plain_ratio"] = median(plains) > 0 ? median(fills) / median(plains) : 0;
    state.counters["records_ms"] = benchmark::Counter(records_ms, benchmark::Counter::kAvgIterations);
    state.counters["items_ms"] = benchmark::Counter(items_ms, benchmark::Counter::kAvgIterations);
    state.counters["fit_ms"] = benchmark::Counter(fit_ms, benchmark::Counter::kAvgIterations);
    state.counters["paint_ms"] = benchmark::Counter(paint_ms, benchmark::Counter::kAvgIterations);
    state.counters["plain_paint_ms"] = benchmark::Counter(plain_paint_ms, benchmark::Counter::kAvgIterations);
}

void BM_sort_10000(benchmark::State &state)
{
    DelegatedTable *table = make_table();
    add_page(table, make_records(rows_total, 0), 0);
    WidgetPaints counter(table->viewport());
    QApplication::processEvents();
    bool ascending = true;
    for (auto _ : state) {
        // A click on the return column's header, alternating the order.
        const int before = counter.paints;
        table->sortByColumn(7, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        if (!painted(counter, before))
            state.SkipWithError("not painted");
        ascending = !ascending;
    }
    delete table;
}

void BM_append_100_to_10000(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        DelegatedTable *table = make_table();
        table->sortByColumn(7, Qt::DescendingOrder);
        add_page(table, make_records(rows_total, 0), 0);
        // A next page is asked for when the view is scrolled to the end.
        table->scrollToBottom();
        WidgetPaints counter(table->viewport());
        QApplication::processEvents();
        const int before = counter.paints;
        state.ResumeTiming();
        add_page(table, make_records(page_rows, rows_total), rows_total);
        const bool shown = painted(counter, before);
        state.PauseTiming();
        if (!shown || table->topLevelItemCount() != rows_total + page_rows)
            state.SkipWithError("not painted");
        delete table;
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_fill_10000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_sort_10000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_append_100_to_10000)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    // Nobody is signed in: the follow marks read no followed funds.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
