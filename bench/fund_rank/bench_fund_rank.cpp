// The open-end ranking page at full size (targets: append a 100-row page to 10,000 rows <= 20 ms,
// sort 10,000 rows by a column <= 100 ms, scroll to the end of 100 pages against the stand-in
// service without an interface stall over 50 ms). Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/bin/bench_fund_rank
#include "fund_rank/open_fund_rank_widget.h"

#include "components/delegated_table.h"
#include "services/fund_lists.h"

#include "local_service.h"
#include "no_page_host.h"
#include "sample_fund_lists.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

using json = nlohmann::ordered_json;

// The page with its fill step reachable (what an accepted reply runs).
class Page : public OpenFundRankWidget
{
public:
    using OpenFundRankWidget::OpenFundRankWidget;
    using OpenFundRankWidget::show_rows;
};

QList<json> rows_of_page(int page)
{
    QList<json> rows;
    for (int i = page * 100; i < page * 100 + 100; ++i)
        rows.append(sample_fund_lists::open_rank_row(i, QStringLiteral("2026-05-25")));
    return rows;
}

// The records of service rows, each member read as the list call reads it (the open-end ranking
// names its fields as the service does).
QList<services::ListRecord> records_of(const QList<json> &rows)
{
    QList<services::ListRecord> records;
    records.reserve(rows.size());
    for (const json &row : rows) {
        services::ListRecord record;
        for (auto it = row.begin(); it != row.end(); ++it)
            record.fields.append({QByteArray::fromStdString(it.key()),
                                  services::ListValue::from_json(QByteArray::fromStdString(it->dump()))});
        records.append(std::move(record));
    }
    return records;
}

std::unique_ptr<Page> page_with_rows(NoPageHost *host, int pages)
{
    auto page = std::make_unique<Page>(host);
    page->resize(1400, 800);
    page->show();
    for (int p = 0; p < pages; ++p)
        page->show_rows(records_of(rows_of_page(p)));
    QApplication::processEvents();
    return page;
}

void BM_append_page_to_10000(benchmark::State &state)
{
    NoPageHost host;
    auto page = page_with_rows(&host, 100);
    const QList<json> next = rows_of_page(100);
    for (auto _ : state) {
        page->show_rows(records_of(next));
        QApplication::processEvents();
        state.PauseTiming();
        // Back to 10,000 rows.
        for (int i = 0; i < 100; ++i)
            delete page->table()->takeTopLevelItem(page->table()->topLevelItemCount() - 1);
        // The relayout after the removal asks for a repaint, which is posted: both are done here,
        // so that only the appended page is timed.
        QApplication::processEvents();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_sort_10000_by_column(benchmark::State &state)
{
    NoPageHost host;
    auto page = page_with_rows(&host, 100);
    bool ascending = true;
    for (auto _ : state) {
        page->table()->sortByColumn(14, ascending ? Qt::AscendingOrder : Qt::DescendingOrder); // 近1年
        QApplication::processEvents();
        ascending = !ascending;
    }
}

// Scrolls to the end of the table whenever no page is on its way, until 100 pages are shown; the
// counter `longest_stall_ms` is the longest gap between two turns of the event loop.
void BM_scroll_100_pages_from_service(benchmark::State &state)
{
    LocalService service(20000);
    if (!service.start()) {
        state.SkipWithError("the stand-in service did not start");
        return;
    }
    qputenv("TAMREL_FUND_SERVICE_BASE_URL", service.base_url().toUtf8());
    NoPageHost host;
    for (auto _ : state) {
        Page page(&host);
        page.resize(1400, 800);
        page.show();
        qint64 longest = 0;
        QElapsedTimer gap;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&]() {
            longest = std::max(longest, gap.restart());
            QScrollBar *bar = page.table()->verticalScrollBar();
            if (!page.is_loading() && bar->maximum() > 0 && bar->value() != bar->maximum())
                bar->setValue(bar->maximum());
        });
        page.refresh();
        gap.start();
        ticker.start();
        QElapsedTimer total;
        total.start();
        while (page.page_idx() < 100 && total.elapsed() < 120000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        ticker.stop();
        state.counters["longest_stall_ms"] = double(longest);
        state.counters["pages"] = page.page_idx();
        state.counters["rows"] = page.table()->topLevelItemCount();
    }
}

} // namespace

BENCHMARK(BM_append_page_to_10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sort_10000_by_column)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_scroll_100_pages_from_service)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
