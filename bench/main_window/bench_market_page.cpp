// 市场行情 opened from its menu entry inside the shown main window, as the user opens it, against the
// stand-in service in its own process. Each round times what the user waits for: from the menu
// entry's trigger until the page is painted in its tab (open_ms), and the longest stall of the window
// from the trigger until all 270 cards are built and the four boards' replies shown on them
// (longest_block_ms: the trigger itself, or any one event the window handles meanwhile). The tab is
// closed between rounds. Target: the page painted within 50 ms, no stall over 100 ms.
//
//   xvfb-run -a build/bin/bench_market_page        (or QT_QPA_PLATFORM=offscreen)
#include "main_interface/main_window.h"
#include "main_interface/start_up.h"
#include "market_index/market_distribution_widget.h"

#include "components/msg_box.h"
#include "program_environment.h"
#include "stand_in_process.h"
#include "timed_application.h"
#include "widget_paints.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int ROUNDS = 10;

void run_events(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QAction *menu_entry(QWidget *window, const QString &text)
{
    for (QAction *action : window->findChildren<QAction *>())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    use_program_environment(home);
    TimedApplication app(argc, argv);
    start_up::install_font_substitutions();
    const auto translators = start_up::setup_translators(app, QStringLiteral("zh_CN"));
    MsgBox::Recorder boxes; // boxes are recorded, not shown
    boxes.answer(QMessageBox::No);

    const QString bin = QCoreApplication::applicationDirPath();
    QProcess service;
    if (!start_stand_in(service, bin, home.path(), 200)) {
        std::fprintf(stderr, "bench_market_page: the stand-in service (%s/local_service) did not start\n",
                     qPrintable(bin));
        return 1;
    }

    MainWindow::set_start_window_factory([](MainWindow *) { return new QWidget(); });
    auto window = std::make_unique<MainWindow>();
    window->resize(1366, 740);
    window->show();
    run_events(1500);
    QAction *entry = menu_entry(window.get(), QStringLiteral("市场行情"));
    auto *tabs = window->findChild<QTabWidget *>();
    if (!entry || !tabs) {
        std::fprintf(stderr, "bench_market_page: no menu entry 市场行情\n");
        return 1;
    }

    std::vector<double> opens;
    std::vector<double> blocks;
    for (int round = 0; round < ROUNDS; ++round) {
        app.reset();
        QElapsedTimer timer;
        timer.start();
        entry->trigger();
        const double trigger_ms = timer.nsecsElapsed() / 1e6;
        auto *page = qobject_cast<MarketDistributionWidget *>(tabs->currentWidget());
        if (!page) {
            std::fprintf(stderr, "bench_market_page: the entry opened no 市场行情 page\n");
            return 1;
        }
        WidgetPaints paints(page);
        while (paints.paints == 0 && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        opens.push_back(timer.nsecsElapsed() / 1e6);
        while ((!page->all_cards_built() || page->label_concept_src->text() == QStringLiteral("线路")) &&
               timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        run_events(200);
        blocks.push_back(std::max(trigger_ms, app.longest_ns / 1e6));
        std::printf("round %d: open_ms %.1f longest_block_ms %.1f (trigger %.1f)%s\n", round + 1,
                    opens.back(), blocks.back(), trigger_ms,
                    page->all_cards_built() ? "" : " (cards not all built)");
        QMetaObject::invokeMethod(tabs, "tabCloseRequested", Q_ARG(int, tabs->indexOf(page)));
        run_events(300);
    }
    const auto mean = [](const std::vector<double> &v) {
        double sum = 0;
        for (double x : v)
            sum += x;
        return v.empty() ? 0.0 : sum / double(v.size());
    };
    std::printf(
        "市场行情 from its menu: open mean %.1f ms, longest %.1f ms (target 50 ms); longest stall %.1f ms "
        "(target at most 100 ms)\n",
        mean(opens), *std::max_element(opens.begin(), opens.end()),
        *std::max_element(blocks.begin(), blocks.end()));
    window.reset();
    MainWindow::set_start_window_factory({});
    service.kill();
    service.waitForFinished();
    return 0;
}
