// DelegatedTable at ranking size, each step timed until the table has painted its result. Targets:
// - fill 10,000 rows <= 50 ms, from the records (the cell texts and the record of each row, made
//   before the timing) to the painted table; the items are built inside the timing (`items_ms` is
//   the part spent building them, `added_ms` the old figure of the rows added and painted);
// - sort them by a number column <= 100 ms;
// - append a 100-row page to 10,000 rows <= 20 ms.
// Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/bin/bench_delegated_table
#include "components/custom_tree_widget_item.h"
#include "components/delegated_table.h"
#include "widget_paints.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>

#include <benchmark/benchmark.h>

namespace {

constexpr int rows_total = 10000;
constexpr int page_rows = 100;
constexpr int columns = 8;

// One row as a page holds it before the table: the texts of its cells and the record kept with it.
struct RowRecord
{
    QVariantMap record;
    QString texts[columns];
};

QList<RowRecord> make_records(int count, int start)
{
    QList<RowRecord> records(count);
    for (int i = start; i < start + count; ++i) {
        RowRecord &row = records[i - start];
        row.record = QVariantMap{{QStringLiteral("fund_code"), QString::number(i)}};
        row.texts[1] = QString::number(i + 1);
        row.texts[2] = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        row.texts[3] = QStringLiteral("示例基金%1").arg(i);
        // Returns spread over negative and positive values, some missing.
        const int r = (i * 7919) % 20001 - 10000;
        row.texts[4] =
            i % 97 == 0 ? QStringLiteral("--") : QString::number(r / 100.0, 'f', 2) + QLatin1Char('%');
        row.texts[5] = QString::number(1.0 + (i % 3000) / 1000.0, 'f', 4);
        row.texts[6] = QStringLiteral("2025-01-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
        row.texts[7] = QString::number((i * 31) % 1000);
    }
    return records;
}

// The table's items, made from the records as a list page makes them.
QList<QTreeWidgetItem *> make_items(const QList<RowRecord> &records)
{
    QList<QTreeWidgetItem *> rows;
    rows.reserve(records.size());
    for (const RowRecord &row : records) {
        auto *item = new CustomTreeWidgetItem();
        item->setData(0, Qt::UserRole, row.record);
        item->setData(0, Qt::UserRole + 1, QStringLiteral("unfollowed"));
        for (int column = 1; column < columns; ++column)
            item->setText(column, row.texts[column]);
        rows.append(item);
    }
    return rows;
}

QList<QTreeWidgetItem *> make_rows(int count, int start)
{
    return make_items(make_records(count, start));
}

// Handles events until the view has painted (at least once after `before` paints) and nothing is
// left queued.
void paint(const WidgetPaints &counter, int before)
{
    QElapsedTimer guard;
    guard.start();
    while (counter.paints == before && guard.elapsed() < 5000)
        QApplication::processEvents();
    QApplication::processEvents();
}

DelegatedTable *make_table()
{
    auto *table = new DelegatedTable(nullptr, [] {});
    table->setColumnCount(columns);
    table->resize(1200, 800);
    table->show();
    return table;
}

void BM_fill_10000(benchmark::State &state)
{
    double items = 0;
    double added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DelegatedTable *table = make_table();
        WidgetPaints counter(table->viewport());
        QApplication::processEvents();
        const int before = counter.paints;
        const QList<RowRecord> records = make_records(rows_total, 0);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        QList<QTreeWidgetItem *> rows = make_items(records);
        const qint64 built = clock.nsecsElapsed();
        table->append_rows(rows);
        paint(counter, before);
        const qint64 done = clock.nsecsElapsed();
        state.PauseTiming();
        if (counter.paints == before || table->topLevelItemCount() != rows_total)
            state.SkipWithError("not painted");
        items += double(built) / 1e6;
        added += double(done - built) / 1e6;
        delete table;
        state.ResumeTiming();
    }
    state.counters["items_ms"] = benchmark::Counter(items, benchmark::Counter::kAvgIterations);
    state.counters["added_ms"] = benchmark::Counter(added, benchmark::Counter::kAvgIterations);
}

void BM_sort_10000(benchmark::State &state)
{
    DelegatedTable *table = make_table();
    table->append_rows(make_rows(rows_total, 0));
    QApplication::processEvents();
    bool ascending = true;
    for (auto _ : state) {
        // A click on the return column's header, alternating the order.
        table->sortByColumn(4, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        QApplication::processEvents();
        ascending = !ascending;
    }
    delete table;
}

void BM_append_100_to_10000(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        DelegatedTable *table = make_table();
        table->sortByColumn(4, Qt::DescendingOrder);
        table->append_rows(make_rows(rows_total, 0));
        QList<QTreeWidgetItem *> page = make_rows(page_rows, rows_total);
        QApplication::processEvents();
        state.ResumeTiming();
        table->append_rows(page);
        QApplication::processEvents();
        state.PauseTiming();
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
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
