// The stock holdings tab fed one year of 400 rows (100 per quarter) by the stand-in service: the
// round trip from the request to the table and bar chart filled and painted, beside the same
// request with an empty handler; the difference is the tab's own work on the reply.
//
//   QT_QPA_PLATFORM=offscreen build/bin/bench_holdings
#include "local_service.h"
#include "sample_data.h"

#include "common/clock.h"
#include "common/reply_check.h"
#include "common/service_client.h"
#include "fund_detail/fund_stock_hold_widget.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

const QString PATH = QStringLiteral("/fund/fund_portfolio_stock_hold");

FundStockHoldWidget *g_page = nullptr;
// How many times the page has filled its table (rows added to it): what the code did with a reply,
// counted, never a pointer compared (a new row can take a freed row's address).
int g_fills = 0;

QByteArray year_body()
{
    nlohmann::ordered_json data = nlohmann::ordered_json::array();
    for (int quarter = 1; quarter <= 4; ++quarter) {
        for (int i = 0; i < 100; ++i) {
            nlohmann::ordered_json row;
            row["股票代码"] = QStringLiteral("%1").arg(600000 + i, 6, 10, QLatin1Char('0')).toStdString();
            row["股票名称"] = QStringLiteral("样本股票%1").arg(i).toStdString();
            row["占净值比例"] = QString::number(0.05 + ((i * 37) % 100) / 10.0, 'f', 2).toStdString();
            row["持股数"] = "123.45";
            row["持仓市值"] = "6789.01";
            row["季度"] = QStringLiteral("2025年%1季度股票投资明细").arg(quarter).toStdString();
            data.push_back(row);
        }
    }
    nlohmann::ordered_json body;
    body["code"] = 200;
    body["message"] = "success";
    body["data"] = data;
    return QByteArray::fromStdString(body.dump());
}

void BM_HoldingsTab_ReplyToTableAndChart(benchmark::State &state)
{
    for (auto _ : state) {
        const int before = g_fills;
        g_page->query_data();
        while (g_fills == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents(); // the table and chart painted
    }
    state.counters["rows"] = double(g_page->hold_list().size());
}

void BM_SameRequest_EmptyHandler(benchmark::State &state)
{
    for (auto _ : state) {
        bool done = false;
        net::call(
            net::Endpoint::get(PATH,
                               net::make_query({{QStringLiteral("symbol"), g_page->fund_code()},
                                                {QStringLiteral("year"), QStringLiteral("2025")}}),
                               net::ReplyCheck::api(QString())),
            g_page, [&done](const net::ReplyResult &) { done = true; },
            [&done](const net::ReplyResult &) { done = true; });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

BENCHMARK(BM_SameRequest_EmptyHandler)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_HoldingsTab_ReplyToTableAndChart)->Unit(benchmark::kMillisecond)->Iterations(30);

// Keeps each benchmark's mean time per iteration for the summary.
class MeanReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (run.iterations > 0 && run.run_type == Run::RT_Iteration)
                mean_ms[run.run_name.function_name] =
                    run.real_accumulated_time * 1000.0 / double(run.iterations);
    }
    std::map<std::string, double> mean_ms;
};

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    LocalService service(100);
    if (service.start() == 0)
        return 1;
    qputenv("TAMREL_FUND_SERVICE_BASE_URL", service.base_url().toUtf8());
    service.set_reply(PATH, 200, year_body());
    Clock::set_fixed(QDate(2026, 5, 20));

    FundStockHoldWidget page(SampleData::fund_code(0));
    page.combo_year()->setCurrentIndex(1); // 2025: all four quarters
    page.resize(1000, 820);
    page.show();
    g_page = &page;
    QObject::connect(page.table()->model(), &QAbstractItemModel::rowsInserted, &page,
                     [](const QModelIndex &parent) {
                         if (!parent.isValid())
                             ++g_fills;
                     });
    QElapsedTimer wait;
    wait.start();
    while (page.table()->topLevelItemCount() == 0 && wait.elapsed() < 5000)
        QCoreApplication::processEvents();
    if (page.table()->topLevelItemCount() == 0) {
        std::fprintf(stderr, "bench_holdings: the first year's rows did not come\n");
        return 1;
    }

    MeanReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The goal's figure: the reply to the table and chart painted, beside the same request with an
    // empty handler (the difference is the tab's own work on the reply).
    const auto tab = reporter.mean_ms.find("BM_HoldingsTab_ReplyToTableAndChart");
    const auto bare = reporter.mean_ms.find("BM_SameRequest_EmptyHandler");
    if (tab != reporter.mean_ms.end() && bare != reporter.mean_ms.end())
        std::printf("\nreply to table and bar chart painted: mean %.1f ms (target: at most 30 ms); the same "
                    "request with an empty handler: %.1f ms; the tab's own work: %.1f ms\n",
                    tab->second, bare->second, tab->second - bare->second);
    return 0;
}
