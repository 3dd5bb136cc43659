// Time from process start to the main window on screen, and peak memory, for the program's start-up
// (single-instance probe, translations, main window with database preparation, start window, then
// the main window shown as after a sign-in) beside a bare QMainWindow program. The splash screen's
// fixed second is left out: the measured start-up skips only that step.
//
//   xvfb-run -a build/bin/bench_startup            (or QT_QPA_PLATFORM=offscreen)
#include "startup_probe.h"

#include "main_interface/main_window.h"
#include "main_interface/single_application.h"
#include "main_interface/start_up.h"

#include "components/simple_message_box.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

int run_program_child(int argc, char **argv)
{
    SingleApplication app(argc, argv);
    if (app.is_running())
        return 2;
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);
    QApplication::setQuitOnLastWindowClosed(false);
    start_up::install_font_substitutions();
    const auto translators = start_up::setup_translators(app, QStringLiteral("zh_CN"));
    MsgBox::Recorder boxes; // the empty-archive question is answered "No"
    boxes.answer(QMessageBox::No);
    MainWindow window; // prepares the database, builds the frame, opens the start window
    app.set_main_window(&window);
    window.show(); // as after a sign-in
    return report_when_shown(window);
}

QString g_program;
QString g_home;

// Starts one child and returns the seconds until it reported "shown"; fills its peak memory.
double measure(const QString &program, const QStringList &args, long *maxrss_kb)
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
        if (shown_at < 0 && output.contains("shown\n"))
            shown_at = timer.nsecsElapsed() / 1e9;
        if (process.state() == QProcess::NotRunning && process.bytesAvailable() == 0)
            break;
    }
    process.waitForFinished(10000);
    output += process.readAllStandardOutput();
    const int at = output.indexOf("maxrss ");
    *maxrss_kb = at >= 0 ? output.mid(at + 7).trimmed().split('\n').first().toLong() : 0;
    return shown_at;
}

void run_benchmark(benchmark::State &state, const QString &program, const QStringList &args)
{
    long total_rss = 0;
    long peak_rss = 0;
    for (auto _ : state) {
        long rss = 0;
        const double seconds = measure(program, args, &rss);
        if (seconds < 0) {
            state.SkipWithError("the window was not shown");
            break;
        }
        state.SetIterationTime(seconds);
        total_rss += rss;
        peak_rss = std::max(peak_rss, rss);
    }
    state.counters["peak_rss_kB"] = double(peak_rss);
    state.counters["mean_rss_kB"] = benchmark::Counter(double(total_rss), benchmark::Counter::kAvgIterations);
}

void BM_BareMainWindow(benchmark::State &state)
{
    run_benchmark(state, QDir(QCoreApplication::applicationDirPath()).filePath("bench_bare_main_window"), {});
}

void BM_ProgramMainWindow(benchmark::State &state)
{
    run_benchmark(state, g_program, {QStringLiteral("--child")});
}

BENCHMARK(BM_BareMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ProgramMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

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
