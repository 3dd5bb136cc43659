// The fund directory pages at market size, measured from the user's choice to the rows on screen
// (request to the loopback stand-in service, reply checks, JSON, rows). Targets: filter by company
// on the manager page (a 3,000-manager reply) <= 30 ms; a 10,000-row rating filter result <= 50 ms;
// a 5,000-row dividend year <= 40 ms. Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/bin/bench_fund_data
#include "components/delegated_table.h"
#include "fund_data/fund_dividend_widget.h"
#include "fund_data/fund_manager_widget.h"
#include "fund_data/fund_raging_widget.h"
#include "local_service.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTreeWidget>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::ordered_json;

LocalService *service = nullptr;

QByteArray result_body(const json &data)
{
    json body = {{"code", 200}, {"message", "success"}, {"result", {{"data", data}}}};
    return QByteArray::fromStdString(body.dump());
}

std::string code_of(int i)
{
    return QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')).toStdString();
}

// Waits (processing events) until `table` holds `rows` rows; false after 10 s.
bool wait_rows(QTreeWidget *table, int rows)
{
    QElapsedTimer timer;
    timer.start();
    while (table->topLevelItemCount() != rows) {
        if (timer.elapsed() > 10000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void BM_manager_filter_by_company(benchmark::State &state)
{
    const int managers = 3000;
    json map = json::object();
    for (int i = 0; i < managers; ++i) {
        json funds = json::array();
        for (int k = 0; k < 2; ++k)
            funds.push_back({{"manager_id", 30000 + i},
                             {"name", "经理" + std::to_string(i)},
                             {"total_years_of_experience", (i * 37) % 6000},
                             {"current_total_assets", i * 0.37},
                             {"best_returns", (i % 400) - 50.5},
                             {"company", "甲基金管理有限公司"},
                             {"fund_code", code_of(i * 2 + k)},
                             {"fund_abbr", "示例基金" + std::to_string(i)}});
        map["经理" + std::to_string(i)] = funds;
    }
    service->set_reply(QStringLiteral("/fund/filter_fund_manager_by_company"), 200, result_body(map));
    json names = json::array();
    for (int i = 0; i < 200; ++i)
        names.push_back("公司" + std::to_string(i));
    names.push_back("甲基金管理有限公司");
    service->set_reply(QStringLiteral("/fund/fund_company_name_list_for_manager"), 200, result_body(names));
    fund_data::FundManagerWidget page(nullptr);
    page.resize(1200, 800);
    page.show();
    page.refresh();
    QComboBox *combo = page.company_combo();
    while (combo->count() < 2)
        QApplication::processEvents();
    const int chosen = combo->findData(QStringLiteral("甲基金管理有限公司"));
    for (auto _ : state) {
        combo->setCurrentIndex(chosen);
        if (!wait_rows(page.table(), managers))
            state.SkipWithError("no rows");
        state.PauseTiming();
        combo->setCurrentIndex(1); // another company, answered the same; not timed
        wait_rows(page.table(), managers);
        state.ResumeTiming();
    }
}

void BM_rating_filter_10000(benchmark::State &state)
{
    const int rows = 10000;
    json data = json::array();
    for (int i = 0; i < rows; ++i)
        data.push_back({{"fund_code", code_of(i)},
                        {"fund_abbr", "示例基金" + std::to_string(i)},
                        {"fund_type", "混合型-偏股"},
                        {"fund_manager", "经理"},
                        {"fund_company", "甲基金管理有限公司"},
                        {"five_star_rating", i % 5},
                        {"shanghai_securities", i % 6},
                        {"zhaoshang_securities", std::to_string(i % 6)},
                        {"jianjinxing_securities", (i % 6) * 1.0},
                        {"chenxing_securities", nullptr},
                        {"service_fee", 0.15}});
    service->set_reply(QStringLiteral("/fund/fund_rating_by_company_and_type"), 200, result_body(data));
    json lists = {{"fund_company", {"甲基金管理有限公司"}}, {"fund_type", {"混合型-偏股", "股票型"}}};
    service->set_reply(
        QStringLiteral("/fund/fund_company_and_type_for_rating"), 200,
        QByteArray::fromStdString(json({{"code", 200}, {"message", ""}, {"result", lists}}).dump()));
    FundRagingWidget page(nullptr);
    page.resize(1200, 800);
    page.show();
    page.refresh();
    while (page.type_combo()->count() < 3)
        QApplication::processEvents();
    for (auto _ : state) {
        page.type_combo()->setCurrentIndex(1);
        if (!wait_rows(page.table(), rows))
            state.SkipWithError("no rows");
        state.PauseTiming();
        page.type_combo()->setCurrentIndex(2);
        wait_rows(page.table(), rows);
        state.ResumeTiming();
    }
}

void BM_dividend_year_5000(benchmark::State &state)
{
    const int rows = 5000;
    json data = json::array();
    for (int i = 0; i < rows; ++i)
        data.push_back({{"fund_code", code_of(i)},
                        {"fund_abbr", "示例基金" + std::to_string(i)},
                        {"record_date", "2024-06-03"},
                        {"ex_dividend_date", "2024-06-04"},
                        {"dividend", 0.0123 * (i % 90)},
                        {"dividend_payment_date", "2024-06-06"}});
    service->set_reply(QStringLiteral("/fund/fund_dividend_by_year"), 200, result_body(data));
    fund_data::FundDividendWidget page(nullptr);
    page.resize(1200, 800);
    page.show();
    for (auto _ : state) {
        page.year_combo()->setCurrentIndex(2);
        if (!wait_rows(page.table(), rows))
            state.SkipWithError("no rows");
        state.PauseTiming();
        page.year_combo()->setCurrentIndex(3);
        wait_rows(page.table(), rows);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_manager_filter_by_company)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_rating_filter_10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_dividend_year_5000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    LocalService local(100);
    const quint16 port = local.start();
    if (port == 0)
        return 1;
    qputenv("TAMREL_FUND_SERVICE_BASE_URL", QStringLiteral("http://127.0.0.1:%1").arg(port).toUtf8());
    service = &local;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
