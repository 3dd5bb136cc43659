// Opening the fund detail window: construction of the window and its first page (the others are
// built when their tabs are first shown), the header filled from the local database and the first
// tab shown (replies excluded: the stand-in service holds them back), beside an empty QDialog of
// the same size shown the same way. Target: 150 ms.
//
//     BUILD_TARGETS="bench_detail_window template_database" scripts/build &&
//     QT_QPA_PLATFORM=offscreen build/bin/bench_detail_window

#include "detail_bench_support.h"

#include "fund_detail/fund_detail_widget.h"

#include <QDialog>

namespace {

const QString fund_code = QStringLiteral("000001");

void BM_OpenDetailWindow(benchmark::State &state)
{
    for (auto _ : state) {
        FundDetailWidget window(fund_code);
        window.query_data();
        window.show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        window.hide();
        state.ResumeTiming();
    }
}

void BM_OpenEmptyDialog(benchmark::State &state)
{
    for (auto _ : state) {
        QDialog dialog;
        dialog.resize(1344, 918);
        dialog.show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        dialog.hide();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_OpenDetailWindow)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_OpenEmptyDialog)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QApplication application(argc, argv);
    MsgBox::Recorder boxes;
    OptionConfig config;
    if (!detail_bench::open_template_database(home.path()))
        return 1;
    const QString code = fund_code;
    OptionConfig::batch_insert_fund_archive({{code, QStringLiteral("QL"), QStringLiteral("青岚混合"),
                                              QStringLiteral("混合型"), QStringLiteral("QINGLAN")}});
    LocalService local(20);
    if (!local.start())
        return 1;
    qputenv("TAMREL_FUND_SERVICE_BASE_URL", local.base_url().toUtf8());
    // Replies are excluded: the first page's request is never answered.
    local.set_no_answer(QStringLiteral("/fund/open_fund_history_net_value"));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
