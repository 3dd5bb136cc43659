// The fund directory pages at market size, measured from the user's choice until the rows are in
// the table and painted (request to the loopback stand-in service, reply checks, JSON, rows, paint).
// The rows go into the table a slice at a time; for each case:
// - the iteration's time, `first_screen_ms`: from the choice until the first paint that shows a full
//   screen of rows of the result (every row when the result is shorter than the view) is done, at
//   the end of the event that painted it (not when the event loop next wakes up). Targets:
//   filter by company on the manager page (a 3,000-manager reply) <= 30 ms; a 10,000-row rating
//   filter result <= 50 ms; a 5,000-row dividend year <= 40 ms;
// - `stall_ms`: the longest stall of the window from the choice until the last row is in and its
//   repaint done (the longest single event the window handled, or the choice itself); <= 16 ms;
// - `all_rows_ms`: from the choice until the last row is in and painted; at most twice `bulk_ms`,
//   the same choice in the same run with the rows made and added in one call (`ratio`);
// - `bare_ms`: beside each step, the same reply body read by the parser alone and its first 100 rows'
//   values, as texts, put into a plain QTreeWidget of the same size and painted (timed the same
//   way); `bare_ratio` is `first_screen_ms` over it, both medians of the same run.
// Run offscreen, on two cores (the stand-in service answers from a thread of its own):
//   QT_QPA_PLATFORM=offscreen taskset -c 4,5 build/bin/bench_fund_data
#include "components/delegated_table.h"
#include "fund_data/fund_dividend_widget.h"
#include "fund_data/fund_manager_widget.h"
#include "fund_data/fund_raging_widget.h"
#include "fund_data/row_feeder.h"
#include "local_service.h"
#include "median.h"
#include "timed_application.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using json = nlohmann::ordered_json;

TimedApplication *app = nullptr;
LocalService *service = nullptr;

// Notes, at each paint of the table, how many rows it held and whether its view was full of rows
// (the paint filter runs just before the view paints).
class PaintWatch : public QObject
{
public:
    PaintWatch(QTreeWidget *table, int rows) : table_(table), rows_(rows)
    {
        table->viewport()->installEventFilter(this);
    }
    int painted_rows = -1;
    bool screen_painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        painted_rows = table_->topLevelItemCount();
        // A full screen: a row stands at the bottom of the view, or the table holds every row.
        const int bottom = table_->viewport()->height() - 1;
        if (painted_rows > 0 && (painted_rows == rows_ || table_->itemAt(1, bottom) != nullptr))
            screen_painted = true;
        return false;
    }

private:
    QTreeWidget *table_;
    int rows_;
};

struct Step
{
    double stall_ms = 0;  // longest single event (or the choice itself)
    double screen_ms = 0; // first paint showing a full screen of rows of the result
    double all_ms = 0;    // every row in the table and its repaint done
    bool ok = false;
};

// Runs `choose` and handles events until `table` holds `rows` rows and the window has nothing left
// to do (work queued behind the rows, such as their repaint, counts too).
Step run_step(QTreeWidget *table, int rows, const std::function<void()> &choose)
{
    PaintWatch watch(table, rows);
    Step step;
    QElapsedTimer clock;
    clock.start();
    app->reset();
    qint64 screen = -1;
    // The first full screen counts when the event that painted it ends: the event loop may then
    // sleep until the next event comes, which the user does not wait for.
    app->after_event = [&]() {
        if (screen < 0 && watch.screen_painted)
            screen = clock.nsecsElapsed();
    };
    choose();
    qint64 longest = clock.nsecsElapsed();
    // The window's thread sleeps while it waits, as it would for the user: the reply comes from
    // other threads, which need the cores.
    QTimer guard;
    guard.start(100);
    while (clock.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (screen < 0 && watch.screen_painted)
            screen = clock.nsecsElapsed();
        // Rows added below the view repaint nothing, so the last paint need not show them all:
        // the result is complete once the table holds every row.
        if (table->topLevelItemCount() == rows) {
            step.ok = true;
            break;
        }
    }
    // Whatever the window still has queued (a pass that delivers no event ends it): the repaint of
    // what the last rows changed in view counts too.
    QElapsedTimer idle;
    idle.start();
    for (quint64 before = ~quint64(0); before != app->events && idle.elapsed() < 2000;) {
        before = app->events;
        QApplication::processEvents();
        if (screen < 0 && watch.screen_painted)
            screen = clock.nsecsElapsed();
    }
    app->after_event = nullptr;
    if (step.ok)
        step.all_ms = double(clock.nsecsElapsed()) / 1e6;
    longest = std::max(longest, app->longest_ns);
    step.stall_ms = double(longest) / 1e6;
    step.screen_ms = double(screen) / 1e6;
    step.ok = step.ok && screen >= 0;
    return step;
}

// The value of one member as a text, without a JSON text's quotes.
QString member_text(const json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

// Beside a step: `body` read by the parser alone, the values of its first 100 rows (the members of
// each object of `result.data`, or of each list under its members) as texts in a plain tree of the
// table's size, shown and painted. The milliseconds from the body to that paint.
double bare_first_screen_ms(const QByteArray &body)
{
    QTreeWidget tree;
    tree.resize(1200, 800);
    tree.show();
    QApplication::processEvents();
    PaintWatch watch(&tree, 100);
    QElapsedTimer clock;
    clock.start();
    qint64 screen = -1;
    app->after_event = [&]() {
        if (screen < 0 && watch.screen_painted)
            screen = clock.nsecsElapsed();
    };
    const json parsed = json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    std::vector<const json *> rows;
    if (parsed.is_object() && parsed.contains("result") && parsed["result"].is_object() &&
        parsed["result"].contains("data")) {
        const json &data = parsed["result"]["data"];
        auto take = [&rows](const json &list) {
            for (const json &row : list) {
                if (rows.size() == 100)
                    return;
                if (row.is_object())
                    rows.push_back(&row);
            }
        };
        if (data.is_array()) {
            take(data);
        } else if (data.is_object()) {
            for (const auto &[key, list] : data.items()) {
                if (list.is_array())
                    take(list);
                if (rows.size() == 100)
                    break;
            }
        }
    }
    QList<QTreeWidgetItem *> items;
    items.reserve(qsizetype(rows.size()));
    int columns = 0;
    for (const json *row : rows) {
        QStringList texts;
        for (const auto &[key, value] : row->items())
            texts.append(member_text(value));
        columns = std::max(columns, int(texts.size()));
        items.append(new QTreeWidgetItem(texts));
    }
    tree.setColumnCount(columns);
    tree.addTopLevelItems(items);
    while (!watch.screen_painted && clock.elapsed() < 5000)
        QApplication::processEvents();
    app->after_event = nullptr;
    if (screen < 0)
        screen = clock.nsecsElapsed();
    return double(screen) / 1e6;
}

// One timed step per iteration (the time to the first screen of rows as the iteration's time), then
// the same choice with each list added in one call (the bulk fill), each after an untimed step that
// puts another result in the table.
void measure(benchmark::State &state, QTreeWidget *table, int rows, const std::function<void()> &choose,
             const std::function<void()> &choose_other, const QByteArray &body)
{
    double stall = 0;
    double all = 0;
    double bulk = 0;
    std::vector<double> screens;
    std::vector<double> bares;
    for (auto _ : state) {
        const Step step = run_step(table, rows, choose);
        run_step(table, rows, choose_other);
        fund_data::RowFeeder::set_whole_lists(true);
        const Step whole = run_step(table, rows, choose);
        run_step(table, rows, choose_other);
        fund_data::RowFeeder::set_whole_lists(false);
        if (!step.ok || !whole.ok) {
            state.SkipWithError("no rows");
            break;
        }
        state.SetIterationTime(step.screen_ms / 1e3);
        screens.push_back(step.screen_ms);
        bares.push_back(bare_first_screen_ms(body));
        stall = std::max(stall, step.stall_ms);
        all += step.all_ms;
        bulk += whole.all_ms;
    }
    state.counters["stall_ms"] = stall;
    state.counters["all_rows_ms"] = benchmark::Counter(all, benchmark::Counter::kAvgIterations);
    state.counters["bulk_ms"] = benchmark::Counter(bulk, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = bulk > 0 ? all / bulk : 0;
    state.counters["bare_ms"] = median(bares);
    state.counters["bare_ratio"] = median(bares) > 0 ? median(screens) / median(bares) : 0;
}

QByteArray result_body(const json &data)
{
    json body = {{"code", 200}, {"message", "success"}, {"result", {{"data", data}}}};
    return QByteArray::fromStdString(body.dump());
}

std::string code_of(int i)
{
    return QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')).toStdString();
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
    const QByteArray body = result_body(map);
    service->set_reply(QStringLiteral("/fund/filter_fund_manager_by_company"), 200, body);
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
    // Another company, answered the same, between the timed choices.
    measure(
        state, page.table(), managers, [&] { combo->setCurrentIndex(chosen); },
        [&] { combo->setCurrentIndex(1); }, body);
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
    const QByteArray body = result_body(data);
    service->set_reply(QStringLiteral("/fund/fund_rating_by_company_and_type"), 200, body);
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
    measure(
        state, page.table(), rows, [&] { page.type_combo()->setCurrentIndex(1); },
        [&] { page.type_combo()->setCurrentIndex(2); }, body);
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
    const QByteArray body = result_body(data);
    service->set_reply(QStringLiteral("/fund/fund_dividend_by_year"), 200, body);
    fund_data::FundDividendWidget page(nullptr);
    page.resize(1200, 800);
    page.show();
    measure(
        state, page.table(), rows, [&] { page.year_combo()->setCurrentIndex(2); },
        [&] { page.year_combo()->setCurrentIndex(3); }, body);
}

} // namespace

BENCHMARK(BM_manager_filter_by_company)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_rating_filter_10000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_dividend_year_5000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

int main(int argc, char **argv)
{
    TimedApplication timed(argc, argv);
    app = &timed;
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
