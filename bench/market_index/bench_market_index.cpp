// The market pages fed by the stand-in service. Targets:
//  - intraday chart: one route's reply (242 minutes with volume bars) to the chart drawn (JSON
//    parse, series, axes, one paint of both views): 15 ms (also with both routes drawn in turn);
//  - real-time board, shown: the longest wait from one reply of a refresh until the board is
//    repainted with it (the reply applied to its cards, then the repaint): 5 ms; the user-interface
//    work of a whole refresh (ten replies and the repaints): 50 ms;
//  - distribution page: the longest reply handling (90 cards) 40 ms (its opening from the menu
//    inside the main window is bench_market_page's);
//  - overview page (board, chart and news) construction: 200 ms.
//
//     BUILD_TARGETS=bench_market_index scripts/build -DTAMREL_BUILD_BENCH=ON &&
//         QT_QPA_PLATFORM=offscreen build/bin/bench_market_index

#include "market_index/market_distribution_widget.h"
#include "market_index/market_index_widget.h"
#include "market_index/modules/realtime_index_widget.h"
#include "market_index/modules/shanghai_composite_index_trend_widget.h"
#include "services/market_rows.h"

#include "common/clock.h"

#include "local_service.h"
#include "sample_market.h"
#include "timed_application.h"

#include <QApplication>
#include <QChartView>
#include <QElapsedTimer>
#include <QLabel>
#include <QList>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// The timed application that also keeps, while `recording`, each top-level event of the
// user-interface thread with its time: replies arrive as queued calls, and the window's repaint as
// an update request.
class RecordingApplication : public TimedApplication
{
public:
    using TimedApplication::TimedApplication;

    struct Span
    {
        QEvent::Type type;
        qint64 ns;
    };
    bool recording = false;
    QList<Span> spans;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!recording || QThread::currentThread() != thread() || depth_ > 0)
            return TimedApplication::notify(receiver, event);
        const QEvent::Type type = event->type();
        ++depth_;
        QElapsedTimer timer;
        timer.start();
        const bool done = TimedApplication::notify(receiver, event);
        spans.append({type, timer.nsecsElapsed()});
        --depth_;
        return done;
    }

    // How many repaints of the window were recorded.
    int repaints() const
    {
        return int(std::count_if(spans.begin(), spans.end(),
                                 [](const Span &span) { return span.type == QEvent::UpdateRequest; }));
    }

    // The longest wait from a queued call (a reply) until the repaint after it has been done: the
    // call, then the first repaint that follows it.
    qint64 longest_call_to_paint_ns() const
    {
        qint64 longest = 0;
        for (qsizetype i = 0; i < spans.size(); ++i) {
            if (spans.at(i).type != QEvent::MetaCall)
                continue;
            qint64 wait = spans.at(i).ns;
            for (qsizetype k = i + 1; k < spans.size(); ++k) {
                if (spans.at(k).type == QEvent::UpdateRequest) {
                    wait += spans.at(k).ns;
                    break;
                }
            }
            longest = std::max(longest, wait);
        }
        return longest;
    }

private:
    int depth_ = 0;
};

RecordingApplication *app = nullptr;

void wait_until(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_IntradayRoute(benchmark::State &state)
{
    const QDate day(2026, 5, 26);
    nlohmann::ordered_json body;
    body["code"] = 200;
    body["data"] =
        state.range(0) == 1 ? sample_market::intraday_route1(day) : sample_market::intraday_route2(day);
    const std::string raw = body.dump();
    ShanghaiCompositeIndexTrendWidget widget;
    widget.resize(900, 600);
    widget.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        // The reply read into records, as the market service does, then drawn.
        const auto parsed = nlohmann::ordered_json::parse(raw);
        widget.show_route(day, state.range(0) == 1 ? QStringLiteral("线路1") : QStringLiteral("线路2"),
                          services::market_rows::intraday_rows(parsed["data"], state.range(0) == 1)
                              .value_or(ShanghaiCompositeIndexTrendWidget::Rows()));
        widget.chart_view->viewport()->repaint();
        widget.volume_chart_view->viewport()->repaint();
    }
}
BENCHMARK(BM_IntradayRoute)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Both routes answer for the day, one after the other, each drawn over what the other drew (as
// a refresh does), the objects a drawing let go of deleted as the event loop would.
void BM_IntradayRoutesInTurn(benchmark::State &state)
{
    const QDate day(2026, 5, 26);
    std::string raw[2];
    for (int route = 0; route < 2; ++route) {
        nlohmann::ordered_json body;
        body["code"] = 200;
        body["data"] = route == 0 ? sample_market::intraday_route1(day) : sample_market::intraday_route2(day);
        raw[route] = body.dump();
    }
    ShanghaiCompositeIndexTrendWidget widget;
    widget.resize(900, 600);
    widget.show();
    QCoreApplication::processEvents();
    int route = 0;
    for (auto _ : state) {
        const auto parsed = nlohmann::ordered_json::parse(raw[route]);
        widget.show_route(day, route == 0 ? QStringLiteral("线路1") : QStringLiteral("线路2"),
                          services::market_rows::intraday_rows(parsed["data"], route == 0)
                              .value_or(ShanghaiCompositeIndexTrendWidget::Rows()));
        widget.chart_view->viewport()->repaint();
        widget.volume_chart_view->viewport()->repaint();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        route = 1 - route;
    }
}
BENCHMARK(BM_IntradayRoutesInTurn)->Unit(benchmark::kMillisecond);

// A refresh of the shown board: each reply applied to its cards and the board repainted after it.
// The headline is the longest of these waits (a reply's handling plus the repaint that follows it);
// the longest single event and the user-interface work of a whole refresh (ten replies and their
// repaints) come beside it.
void BM_BoardRefresh(benchmark::State &state)
{
    RealtimeIndexWidget board;
    board.resize(500, 900);
    board.show();
    wait_until([&] { return board.all_cards_built(); });
    QCoreApplication::processEvents();
    qint64 longest_wait = 0;
    qint64 longest = 0;
    qint64 total = 0;
    int runs = 0;
    for (auto _ : state) {
        board.label_concept_src->setText(QString());
        board.label_usa_src->setText(QString());
        QCoreApplication::processEvents();
        app->reset();
        app->spans.clear();
        app->recording = true;
        board.refresh();
        wait_until([&] {
            return !board.label_concept_src->text().isEmpty() && !board.label_usa_src->text().isEmpty() &&
                   !board.label_industry_capital_src->text().isEmpty();
        });
        // The repaint the last reply asked for is a posted event: one more pass delivers it.
        QCoreApplication::processEvents();
        app->recording = false;
        if (app->repaints() == 0) {
            state.SkipWithError("the board was not repainted");
            break;
        }
        longest_wait = std::max(longest_wait, app->longest_call_to_paint_ns());
        longest = std::max(longest, app->longest_ns);
        total += app->total_ns;
        ++runs;
    }
    state.counters["reply_to_painted_ms"] = double(longest_wait) / 1e6;
    state.counters["longest_event_ms"] = double(longest) / 1e6;
    state.counters["ui_work_per_refresh_ms"] = double(total) / 1e6 / std::max(runs, 1);
}
BENCHMARK(BM_BoardRefresh)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DistributionRefresh(benchmark::State &state)
{
    MarketDistributionWidget page(nullptr);
    page.resize(1200, 800);
    page.show();
    wait_until([&] { return page.all_cards_built(); });
    qint64 longest = 0;
    for (auto _ : state) {
        for (QLabel *label :
             {page.label_industry_src, page.label_industry_capital_src, page.label_concept_src})
            label->setText(QString());
        app->reset();
        page.refresh();
        wait_until([&] {
            return !page.label_industry_src->text().isEmpty() &&
                   !page.label_industry_capital_src->text().isEmpty() &&
                   !page.label_concept_src->text().isEmpty();
        });
        longest = std::max(longest, app->longest_ns);
    }
    state.counters["longest_event_ms"] = double(longest) / 1e6;
}
BENCHMARK(BM_DistributionRefresh)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_OverviewConstruct(benchmark::State &state)
{
    for (auto _ : state) {
        // The page with every card of its board, built in the turns after the page.
        MarketIndexWidget page(nullptr);
        wait_until([&] { return page.widget_market_index->all_cards_built(); });
        benchmark::DoNotOptimize(page.widget_market_index);
    }
}
BENCHMARK(BM_OverviewConstruct)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    Clock::settle_time_zone(); // as the program does at start
    RecordingApplication application(argc, argv);
    app = &application;
    LocalService service;
    if (service.start() == 0)
        return 1;
    qputenv("TAMREL_FUND_SERVICE_BASE_URL", service.base_url().toUtf8());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
