// What the user waits for at a start: from the process start until the start window is on screen and
// painted with the splash screen gone (single-instance probe, translations, the splash's fixed
// second, the main window built with its database preparation and left hidden, the start window
// shown), and the peak memory, beside a bare QMainWindow program shown and painted. The two run in
// turn, round by round, so that both see the same load; each round prints both, the start window's
// time beyond the splash's fixed progress and that time's ratio to the bare window's (the goal's
// figure), beside the ratio with the splash; the medians follow.
//
//   xvfb-run -a build/bin/bench_startup            (or QT_QPA_PLATFORM=offscreen)
#include "startup_probe.h"

#include "main_interface/fund_detail_windows.h"
#include "main_interface/main_window.h"
#include "main_interface/single_application.h"
#include "main_interface/start_up.h"

#include "common/clock.h"
#include "common/utils.h"
#include "components/msg_box.h"
#include "median.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSplashScreen>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The steps of start_up::run up to its event loop, with the start window's first paint reported.
int run_program_child(int argc, char **argv)
{
    Clock::settle_time_zone();
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    SingleApplication app(argc, argv);
    MsgBox::install_error_reporter();
    FundDetailWindows::install();
    if (app.is_running())
        return 2;
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);
    start_up::install_font_substitutions();
    QApplication::setQuitOnLastWindowClosed(false);
    const auto translators = start_up::setup_translators(app, QStringLiteral("zh_CN"));
    MsgBox::Recorder boxes; // nothing is asked before a sign-in; a box would be recorded, not shown
    Utils::prepare_initials();
    QElapsedTimer splash_clock;
    splash_clock.start();
    const auto splash = start_up::create_splash_screen(app);
    std::printf("splash %.1f\n", splash_clock.nsecsElapsed() / 1e6);
    std::fflush(stdout);
    MainWindow window; // prepares the database, builds the frame, opens the start window
    app.set_main_window(&window, [&window] { window.bring_to_front(); });
    start_up::finish_splash(*splash, window);
    QWidget *start = window.start_window.data();
    if (!start)
        return 3;
    return report_when_shown(*start, [&splash] { return !splash->isVisible(); });
}

QString g_program;
QString g_home;

// Starts one child and returns the seconds until it reported "shown" (-1 if it did not); fills its
// peak memory and, for the program, the milliseconds of its splash's fixed progress.
double measure(const QString &program, const QStringList &args, long *maxrss_kb, double *splash_ms = nullptr)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", g_home);
    env.insert("TAMREL_FUND_SERVICE_BASE_URL", "http://127.0.0.1:9"); // refused at once
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    process.start(program, args);
    double shown_at = -1;
    QByteArray output;
    while (process.state() != QProcess::NotRunning || process.bytesAvailable() > 0) {
        process.waitForReadyRead(50);
        output += process.readAllStandardOutput();
        if (shown_at < 0 && output.contains("\nshown\n"))
            shown_at = timer.nsecsElapsed() / 1e9;
        if (shown_at < 0 && output.startsWith("shown\n"))
            shown_at = timer.nsecsElapsed() / 1e9;
        if (process.state() == QProcess::NotRunning && process.bytesAvailable() == 0)
            break;
    }
    process.waitForFinished(10000);
    output += process.readAllStandardOutput();
    const int at = output.indexOf("maxrss ");
    *maxrss_kb = at >= 0 ? output.mid(at + 7).trimmed().split('\n').first().toLong() : 0;
    const int splash_at = output.indexOf("splash ");
    if (splash_ms)
        *splash_ms = splash_at >= 0 ? output.mid(splash_at + 7).split('\n').first().toDouble() : 0;
    return shown_at;
}

// One iteration is one round: the bare window, then the program's start window.
void BM_StartWindowBesideBare(benchmark::State &state)
{
    const QString bare = QDir(QCoreApplication::applicationDirPath()).filePath("bench_bare_main_window");
    std::vector<double> bare_ms, program_ms, ratios, beyond_ms, beyond_ratios;
    long peak_rss = 0, bare_peak_rss = 0;
    int round = 0;
    for (auto _ : state) {
        long rss = 0, bare_rss = 0;
        double splash_ms = 0;
        const double bare_s = measure(bare, {}, &bare_rss);
        const double program_s = measure(g_program, {QStringLiteral("--child")}, &rss, &splash_ms);
        if (bare_s < 0 || program_s < 0) {
            state.SkipWithError("a window was not shown");
            break;
        }
        state.SetIterationTime(program_s);
        bare_ms.push_back(bare_s * 1000);
        program_ms.push_back(program_s * 1000);
        ratios.push_back(program_s / bare_s);
        beyond_ms.push_back(program_ms.back() - splash_ms);
        // The goal's ratio: the program's own start, beyond the splash's fixed progress, to the bare
        // window's.
        beyond_ratios.push_back(beyond_ms.back() / bare_ms.back());
        peak_rss = std::max(peak_rss, rss);
        bare_peak_rss = std::max(bare_peak_rss, bare_rss);
        std::printf("round %2d: start window %7.1f ms (%6.1f ms beyond the splash's fixed %6.1f ms), bare "
                    "window %6.1f ms; beyond the splash %.2fx the bare window (with the splash %.2fx)\n",
                    ++round, program_ms.back(), beyond_ms.back(), splash_ms, bare_ms.back(),
                    beyond_ratios.back(), ratios.back());
        std::fflush(stdout);
    }
    if (!beyond_ratios.empty())
        std::printf(
            "median: start window %.1f ms, %.1f ms beyond the splash, bare window %.1f ms; beyond the "
            "splash %.2fx the bare window (with the splash %.2fx)\n",
            median(program_ms), median(beyond_ms), median(bare_ms), median(beyond_ratios), median(ratios));
    state.counters["bare_median_ms"] = median(bare_ms);
    state.counters["start_window_median_ms"] = median(program_ms);
    state.counters["ratio_median"] = median(ratios);
    state.counters["beyond_splash_median_ms"] = median(beyond_ms);
    state.counters["beyond_splash_ratio_median"] = median(beyond_ratios);
    state.counters["peak_rss_kB"] = double(peak_rss);
    state.counters["bare_peak_rss_kB"] = double(bare_peak_rss);
}

BENCHMARK(BM_StartWindowBesideBare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0)
        return run_program_child(argc, argv);

    QCoreApplication app(argc, argv);
    g_program = QCoreApplication::applicationFilePath();
    QTemporaryDir home;
    g_home = home.path();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
