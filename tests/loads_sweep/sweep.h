#pragma once

// The sweep over every read path of the service. Its cases come from what the program sends: each
// screen (by the screen sweep's name: a menu's page, a view of the ledger page, a tab of a detail
// window, a dialog) is reached the way the user reaches it, and every GET route the stand-in's
// request log shows it sending is a case of that screen, so a second screen that reads a route is
// a case of its own. A row says how a screen is reached and which view of it a route fills; a route
// a screen sends without a row of that screen fails the sweep, named, and so does a row whose
// screen never sends its route (derive_cases).
//
// In each case the route fails (a 500; cut half-way and hung on the first screen that reads it) and
// recovers, and the sweep checks what the user sees: the failure told in place by its view's load
// with the reason, or in exactly one box as well (a box only for the page in view with nothing of
// the program's over it), nothing readable as current that is not, a click in place that loads
// again, and after it the figures back with the selection kept. The same with the user gone on to
// another page before the failure comes (no box comes over that page), and as reloads the user asks
// for with a row chosen first: the page's 刷新, the return to the page (where they read the route).
//
// What a page shows is read in one place, `Shows` below (from the views' loads, ViewLoad): change it
// there when the load component changes, never in a row. The faults the sweep finds in the program
// today are listed in known.h.

#include "client_idle.h"
#include "common/clock.h"
#include "common/service_client.h"
#include "common/token_manager.h"
#include "components/custom_bar_chart.h"
#include "components/fund_archive_lookup.h"
#include "components/fund_detail_opener.h"
#include "components/msg_box.h"
#include "components/view_load.h"
#include "components/view_notice.h"
#include "fund_ledger/dialogs/ledger_change_dialog.h"
#include "local_service_fixture.h"
#include "main_interface/fund_detail_windows.h"
#include "main_interface/main_window.h"
#include "options/option_config.h"
#include "route_table.h"
#include "sample_data.h"
#include "service_fault.h"
#include "service_request.h"
#include "service_state.h"
#include "services/account.h"
#include "test_database.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <QtCharts/QAbstractBarSeries>
#include <QtCharts/QChartView>
#include <QtCharts/QPieSeries>
#include <QtCharts/QXYSeries>

#include <algorithm>
#include <functional>
#include <memory>

namespace sweep {

enum class Fault { Status500, CutHalfWay, Hang };

inline const char *fault_name(Fault fault)
{
    switch (fault) {
    case Fault::Status500:
        return "500";
    case Fault::CutHalfWay:
        return "cut half-way";
    case Fault::Hang:
        return "hang";
    }
    return "";
}

// The checks of a case, in the order they run.
enum class Step {
    Told,          // the failure is told: in place, or in one box
    ReasonInPlace, // in place its load's notice says why it failed
    NoBoxOver,     // behind another page: no box, the failure told on its page
    NotCurrent,    // nothing of the view readable as current
    LoadingShown,  // while the hung load runs, the view shows that it runs
    WayBack,       // a click in place that loads again
    FiguresBack,   // after the click: the figures, the notice gone, no new box
    SelectionKept, // after the click: the page's choices as they were
};

// A known fault of a page that its migration mends: the check `step` of the cases of `faults`
// (none: every fault) is expected to fail, for the reason given.
struct Known
{
    Step step;
    const char *why;
    QList<Fault> faults = {};
    bool behind_only = false;  // only when the user has gone on to another page
    bool in_view_only = false; // only while the page is in view
    bool reload_only = false;  // only on a reload the user asks for (刷新, the return to the page)
    bool first_only = false;   // only when the route fails as the view opens
};

class Program;

// One GET route and what loads it.
struct Row
{
    QString route; // as the stand-in lists it ("/fund_ledger/{ledger}/holdings")
    QString name;  // the page or view, in the program's words ("基金账本 持仓明细")
    // Opens it the way the program does (menu, row button, tab, a dialog's button) and returns the
    // view whose figures the route brings (null when it could not be opened).
    std::function<QWidget *(Program &)> open = {};
    // Whether the view shows figures (default: a list with rows or a chart with points in it).
    std::function<bool(QWidget *view)> figures = {};
    // A route no page loads: where it is covered instead (the test's name).
    QString covered_elsewhere = {};
    QList<Known> known = {};
    // Routes that fail together with this one: the other source of a feed that has two, whose
    // figures stand in for this one's.
    QStringList also_failing = {};
    // For a dialog its opener runs with exec(): opens it the way the program does and, while it is
    // up, hands the view whose figures the route brings to `check` (not at all when it did not
    // open). The dialog is closed after.
    std::function<void(Program &, const std::function<void(QWidget *view)> &check)> open_modal = {};
    // The screen the route is read on, by the screen sweep's name for it ("menu/基金数据/基金评级",
    // "ledger/收益分析/基金占比", "detail/基金经理"): the GET routes it sends are taken from the
    // stand-in's request log, and each needs a row of that screen.
    QString screen = {};
    // The screen its opening leads to (a detail window opened from a list): what that screen
    // sends is its own.
    QString leads_to = {};
    // The route fails only from the step that reaches the screen on (Program::reach(true)): the
    // pages on the way read it as well (a dialog of a page, a tab of a page).
    bool fails_once_reached = false;
    // A change the user makes on the view (Program's data is as it was at the start again after
    // every case), which the service stores and after which the page reads the route again; true
    // once it is sent. Its case fails that reload.
    std::function<bool(Program &, QWidget *view)> change = {};
};

// `row` read on `screen` (Row::screen).
inline Row on(const QString &screen, Row row)
{
    row.screen = screen;
    return row;
}
// Every row of `rows` read on `screen`.
inline QList<Row> on(const QString &screen, QList<Row> rows)
{
    for (Row &row : rows)
        row.screen = screen;
    return rows;
}

// A screen that reads nothing of its own (what it shows came with the page around it): the sweep
// checks that it sends no GET, and it has no case.
inline Row reads_nothing(const QString &screen, const QString &name, std::function<QWidget *(Program &)> open)
{
    Row row{QString(), name, std::move(open)};
    row.screen = screen;
    return row;
}

// Notes the known faults of the page of `route`'s row in `rows`.
inline void known_faults(QList<Row> &rows, const QString &route, const QList<Known> &known);

// ---- what the user sees ------------------------------------------------------------------------

// Everything the sweep reads off a page: whether a failure is told in place over a view, whether the
// view is marked (loading, outdated, failed), the click that loads again, the boxes.
namespace Shows {

// The page `view` is part of: its tab of the main window or of a detail window, or its window.
inline QWidget *page_around(QWidget *view)
{
    for (QWidget *widget = view; widget; widget = widget->parentWidget()) {
        QWidget *parent = widget->parentWidget();
        if (widget->isWindow() || (parent && parent->inherits("QStackedWidget") &&
                                   qobject_cast<QTabWidget *>(parent->parentWidget())))
            return widget;
    }
    return nullptr;
}

// Whether `widget` shows on its page (the page itself may be behind another).
inline bool on_its_page(const QWidget *widget, QWidget *view)
{
    QWidget *page = page_around(view);
    return page && (widget == page || widget->isVisibleTo(page));
}

inline bool covers(const QWidget *notice, const QWidget *view)
{
    const QWidget *under = notice->parentWidget();
    return under == view || view->isAncestorOf(notice) || (under && under->isAncestorOf(view));
}

// The loads (ViewLoad) whose view covers `view` or lies in it.
inline QList<ViewLoad *> loads_over(QWidget *view)
{
    QList<ViewLoad *> loads;
    if (!view)
        return loads;
    for (ViewLoad *load : view->window()->findChildren<ViewLoad *>()) {
        QWidget *under = load->view();
        if (under && (under == view || view->isAncestorOf(under) || under->isAncestorOf(view)))
            loads << load;
    }
    return loads;
}

// A notice in `state` over `view`: a load's (ViewLoad), or one a view not yet on ViewLoad shows itself.
inline ViewNotice *notice_over(QWidget *view, ViewNotice::State state)
{
    if (!view)
        return nullptr;
    for (ViewNotice *notice : view->window()->findChildren<ViewNotice *>()) {
        if (notice->state() == state && on_its_page(notice, view) && covers(notice, view))
            return notice;
    }
    return nullptr;
}

// The failure told in place over `view` by its load (ViewLoad): the notice a click on which loads
// again (null: none).
inline ViewNotice *failure_in_place(QWidget *view)
{
    for (ViewLoad *load : loads_over(view)) {
        if (load->state() == ViewLoad::State::Failed && on_its_page(load->notice(), view))
            return load->notice();
    }
    return nullptr;
}

// What the failure in place over `view` says beyond its heading and its click line: the reason
// (on a chooser's one line, in its tool tip); empty where it says none.
inline QString reason_in_place(QWidget *view)
{
    ViewNotice *notice = failure_in_place(view);
    if (!notice)
        return QString();
    if (!notice->toolTip().isEmpty())
        return notice->toolTip();
    QStringList lines = notice->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.removeAll(QStringLiteral("(点击此处重新载入)"));
    if (!lines.isEmpty())
        lines.removeFirst(); // the heading
    return lines.join(QLatin1Char('\n'));
}

// Whether `reason` names what went wrong with a request that failed as `fault`.
inline bool names_the_fault(const QString &reason, const char *fault)
{
    const QString name = QString::fromLatin1(fault);
    if (name == QLatin1String("500"))
        return reason.contains(QStringLiteral("HTTP 500"));
    if (name == QLatin1String("hang"))
        return reason.contains(QStringLiteral("超时"));
    return reason.contains(QStringLiteral("中断"));
}

// Whether `view` is marked as not current: failed, outdated or loading in its place.
inline bool marked(QWidget *view)
{
    for (ViewLoad *load : loads_over(view)) {
        const ViewLoad::State state = load->state();
        if ((state == ViewLoad::State::Failed || state == ViewLoad::State::Outdated ||
             (state == ViewLoad::State::Loading && !load->has_figures())) &&
            on_its_page(load->notice(), view))
            return true;
    }
    return notice_over(view, ViewNotice::State::Failed) || notice_over(view, ViewNotice::State::Outdated) ||
           notice_over(view, ViewNotice::State::Loading);
}

// Whether `view` shows that its load runs: its load's sign, a busy badge over it, or the progress of
// the main window's status line while its page is in view.
inline bool loading(QWidget *view)
{
    if (!view)
        return false;
    for (const ViewLoad *load : loads_over(view)) {
        if (load->sign_shown())
            return true;
    }
    if (notice_over(view, ViewNotice::State::Loading))
        return true;
    const QRect area(view->mapToGlobal(QPoint(0, 0)), view->size());
    for (const QLabel *badge : view->window()->findChildren<QLabel *>(QStringLiteral("loading_badge"))) {
        if (badge->isVisible() &&
            area.contains(QRect(badge->mapToGlobal(QPoint(0, 0)), badge->size()).center()))
            return true;
    }
    // A status text ("开始…") says that a load was asked for, not that one still runs.
    if (auto *main = qobject_cast<MainWindow *>(view->window()))
        return main->progress_bar->isVisible() || main->progress_label->isVisible();
    return false;
}

// Whether `view` shows figures: a list with rows, or a chart with points, slices or bars.
inline bool figures(QWidget *view)
{
    if (!view)
        return false;
    QList<CustomBarChart *> bar_charts = view->findChildren<CustomBarChart *>();
    if (auto *self = qobject_cast<CustomBarChart *>(view))
        bar_charts << self;
    for (const CustomBarChart *bars : bar_charts) {
        if (on_its_page(bars, view) && !bars->data.isEmpty())
            return true;
    }
    QList<QAbstractItemView *> lists = view->findChildren<QAbstractItemView *>();
    if (auto *self = qobject_cast<QAbstractItemView *>(view))
        lists << self;
    for (const QAbstractItemView *list : lists) {
        if (on_its_page(list, view) && list->model() && list->model()->rowCount() > 0)
            return true;
    }
    QList<QChartView *> charts = view->findChildren<QChartView *>();
    if (auto *self = qobject_cast<QChartView *>(view))
        charts << self;
    for (const QChartView *chart : charts) {
        for (const QAbstractSeries *series : chart->chart()->series()) {
            if (auto *xy = qobject_cast<const QXYSeries *>(series); xy && xy->count() > 0)
                return true;
            if (auto *bars = qobject_cast<const QAbstractBarSeries *>(series); bars && bars->count() > 0)
                return true;
            if (auto *pie = qobject_cast<const QPieSeries *>(series); pie && pie->count() > 0)
                return true;
        }
    }
    return false;
}

// Figures written in labels (cards, tiles, a calendar): a number with decimals in one of them.
inline bool figures_in_labels(QWidget *view)
{
    static const QRegularExpression number(QStringLiteral("\\d+\\.\\d+"));
    for (const QLabel *label : view->findChildren<QLabel *>()) {
        if (on_its_page(label, view) && number.match(label->text()).hasMatch())
            return true;
    }
    return figures(view);
}

// The choices of the page around `view` the user may have made: tabs, lists to choose from,
// checked buttons, chosen rows, typed filters.
inline QStringList selection(QWidget *page)
{
    QStringList chosen;
    if (!page)
        return chosen;
    for (const QTabWidget *tabs : page->findChildren<QTabWidget *>())
        chosen << QStringLiteral("tab ") + QString::number(tabs->currentIndex());
    for (const QComboBox *combo : page->findChildren<QComboBox *>()) {
        if (combo->currentIndex() > 0)
            chosen << combo->objectName() + QLatin1Char('=') + combo->currentText();
    }
    for (const QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
        if (button->isCheckable() && button->isChecked())
            chosen << QStringLiteral("checked ") + button->text();
    }
    for (const QTreeWidget *tree : page->findChildren<QTreeWidget *>()) {
        if (const QTreeWidgetItem *row = tree->currentItem(); row && row->isSelected())
            chosen << QStringLiteral("row ") + row->text(0) + QLatin1Char(' ') + row->text(1);
    }
    for (const QLineEdit *edit : page->findChildren<QLineEdit *>()) {
        if (!edit->isReadOnly() && !edit->text().isEmpty())
            chosen << edit->objectName() + QLatin1Char('=') + edit->text();
    }
    return chosen;
}

} // namespace Shows

inline void known_faults(QList<Row> &rows, const QString &route, const QList<Known> &known)
{
    for (Row &row : rows) {
        if (row.route == route)
            row.known << known;
    }
}

// ---- the program -------------------------------------------------------------------------------

// The program as a user has it: signed in to the main window (a ledger with holdings, a followed
// fund, the fund archive's first funds stored), the detail windows installed, time-outs short.
class Program
{
public:
    static constexpr int read_limit_ms = 1500;

    Program() : service(100)
    {
        if (!database.isValid() || !service.isValid())
            return;
        net::ServiceClient::set_default_timeout(read_limit_ms);
        LedgerChangeDialog::set_request_timeout_ms(read_limit_ms);
        Clock::set_fixed(LocalServiceFixture::today());
        user = service.add_signed_in_user();
        service->with_state([this](ServiceState &state) {
            ledger_id = state
                            .add_ledger(user.id, nlohmann::ordered_json{{"ledger_name", "默认账本"},
                                                                        {"description", ""}})
                            .id;
            ServiceState::Holding *holding =
                state.holding_for_fund(user.id, ledger_id, fund_code(), SampleData::fund_abbr(0));
            state.add_transaction(*holding, nlohmann::ordered_json{{"fund_code", fund_code().toStdString()},
                                                                   {"trade_type", "申购"},
                                                                   {"trade_date", "2026-05-01"},
                                                                   {"trade_amount", 1000.0},
                                                                   {"trade_shares", 1000.0},
                                                                   {"trade_net_value", 1.0}});
            holding_id = holding->id;
            group_id = int(state.add_group(ledger_id, QStringLiteral("稳健组合")).id);
        });
        follow_again();
        FundDetailWindows::install();
        MainWindow::set_start_window_factory([](MainWindow *) {
            auto *start = new QWidget();
            start->show();
            return start;
        });
        MainWindow::set_quit_handler([] {});
        window = std::make_unique<MainWindow>();
        boxes.answer(QMessageBox::No); // the synchronisation's question of the empty archive
        window->set_userinfo(services::UserInfo::from_fields({{"access_token", user.token},
                                                              {"token_type", "bearer"},
                                                              {"user_id", user.id},
                                                              {"username", user.username}}));
        window->resize(1366, 768);
        window->show();
        ready_ = QTest::qWaitForWindowExposed(window.get()) &&
                 QTest::qWaitFor([this] { return boxes.count() > 0 && !MsgBox::waiting(); }, 10000);
        // The funds the pages' rows name, as after a synchronisation (once its question is answered).
        for (int index = 0; index < 12; ++index) {
            OptionConfig::insert_fund_archive(SampleData::fund_code(index), SampleData::fund_pinyin(index),
                                              SampleData::fund_abbr(index), SampleData::fund_type(index),
                                              SampleData::fund_pinyin_full_name(index));
        }
        reset();
    }

    ~Program()
    {
        settle();
        window.reset();
        MainWindow::set_start_window_factory({});
        MainWindow::set_quit_handler({});
        FundDetailOpener::set_handler({});
        net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS);
        LedgerChangeDialog::set_request_timeout_ms(10000);
        Clock::reset();
    }

    bool ready() const { return ready_; }

    static QString fund_code(int index = 0) { return SampleData::fund_code(index); }
    // A fund of the stand-in of the kind asked.
    static QString fund_of(SampleData::Kind kind)
    {
        for (int index = 0; index < 100; ++index) {
            if (SampleData::kind(index) == kind)
                return SampleData::fund_code(index);
        }
        return QString();
    }

    // The route's path with its values in braces filled in from this program's user and ledger.
    QString path_of(const QString &route) const
    {
        QString path = route;
        path.replace(QStringLiteral("{ledger}"), QString::number(ledger_id));
        path.replace(QStringLiteral("{user}"), QString::number(user.id));
        path.replace(QStringLiteral("{code}"), fund_code());
        path.replace(QStringLiteral("{group}"), QString::number(group_id));
        return path;
    }

    // Whether every request sent has been answered and its answer handled, on the window's thread
    // and on the loader threads of the windows up.
    static bool quiet()
    {
        if (!client_idle())
            return false;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            for (QThread *thread : top->findChildren<QThread *>()) {
                if (thread->isRunning() && !thread_client_idle(thread))
                    return false;
            }
        }
        return client_idle();
    }

    // While the sweep looks for the routes each screen sends (discovering): the user's step that
    // reaches the screen comes now, and what was sent before it is not the screen's. Waits for
    // what was under way to end first, so that it is not taken for the screen's.
    //
    // `last`: the step that reaches the screen itself (a dialog's button, a tab), after which a
    // row's route fails where it fails only once its screen is reached (Row::fails_once_reached).
    void reach(bool last = false)
    {
        if (last && failing) {
            (void)QTest::qWaitFor([] { return quiet(); }, 10000);
            const std::function<void()> fail = std::move(failing);
            failing = {};
            fail();
        }
        if (!discovering)
            return;
        (void)QTest::qWaitFor([] { return quiet(); }, 10000);
        reached = service->request_count();
    }
    // The failure of a case, to come with reach(true).
    std::function<void()> failing;
    // reach() where what was sent before has ended (in the handler of its reply).
    void reach_now()
    {
        if (discovering)
            reached = service->request_count();
    }
    bool discovering = false;
    int reached = 0; // the request log's length when the screen was reached

    // The page of `action` (a menu command of the main window), opened by it.
    QWidget *open_page(QAction *action)
    {
        reach();
        action->trigger();
        return window->tabs_view->currentWidget();
    }
    template <class Page> Page *open_page(QAction *action) { return qobject_cast<Page *>(open_page(action)); }

    // The user goes on to another page of the main window: a list away from `view`'s page.
    void turn_away(QWidget *view)
    {
        QWidget *page = page_of(view);
        if (page && page->window() != window.get()) {
            // A tab of a detail window: another of its tabs.
            if (auto *tabs = tabs_around(view)) {
                const int other = tabs->currentIndex() == 0 ? 1 : 0;
                click_tab(tabs, other);
            }
            return;
        }
        QAction *other = page && page == window->tabs_view->currentWidget() &&
                                 window->tabs_view->tabText(window->tabs_view->currentIndex()) ==
                                     QStringLiteral("新发基金")
                             ? window->act_fund_company
                             : window->act_new_found;
        other->trigger();
    }

    // The user comes back to the page of `view`.
    // The user comes back to the page of `view`: its tab of the main window (a view inside a tab
    // widget of its page stays on the inner tab the user chose), or its tab of a detail window.
    // True when the view is then on screen.
    bool turn_back(QWidget *view)
    {
        QWidget *page = page_of(view);
        if (!page)
            return false;
        if (page->window() == window.get()) {
            QWidget *tab = page;
            while (tab && window->tabs_view->indexOf(tab) < 0)
                tab = tab->parentWidget();
            if (tab)
                window->tabs_view->setCurrentWidget(tab);
        } else if (auto *tabs = tabs_around(view)) {
            tabs->setCurrentWidget(page);
        }
        return view->isVisible();
    }

    // The page `view` belongs to: its tab of the main window or of a detail window.
    QWidget *page_of(QWidget *view) const { return Shows::page_around(view); }

    static QTabWidget *tabs_around(QWidget *view)
    {
        for (QWidget *widget = view; widget; widget = widget->parentWidget()) {
            if (auto *tabs = qobject_cast<QTabWidget *>(widget))
                return tabs;
        }
        return nullptr;
    }

    // Clicks tab `index` of `tabs` as a user does.
    static bool click_tab(QTabWidget *tabs, int index)
    {
        if (index < 0 || index >= tabs->count())
            return false;
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
        return tabs->currentIndex() == index;
    }
    static bool click_tab(QTabWidget *tabs, const QString &title)
    {
        for (int index = 0; index < tabs->count(); ++index) {
            if (tabs->tabText(index) == title)
                return click_tab(tabs, index);
        }
        return false;
    }

    // The detail window of `code` opened as the program opens it (a row's button ends in the
    // opener), its tab `tab` chosen once the first tab's load has ended; the tab's page.
    QWidget *open_detail(const QString &code, FundPrimaryClassification type, const QString &tab = QString())
    {
        // As a list row's button does: the fund's overview read (and stored) first, then the window.
        if (!lookup)
            lookup = new FundArchiveLookup(window.get());
        // The look-up is the list's; the window's own reads start as it opens.
        lookup->ensure_then_open(code, [this, code, type, tab] {
            if (tab.isEmpty())
                reach_now();
            FundDetailOpener::open(code, type);
        });
        QWidget *opened = nullptr;
        (void)QTest::qWaitFor(
            [&opened] {
                for (QWidget *widget : QApplication::topLevelWidgets()) {
                    if (qobject_cast<QDialog *>(widget) && widget->isVisible() &&
                        widget->findChild<QTabWidget *>()) {
                        opened = widget;
                        return true;
                    }
                }
                return false;
            },
            10000);
        if (!opened)
            return nullptr;
        auto *tabs = opened->findChild<QTabWidget *>();
        if (!tab.isEmpty())
            reach();
        if (!tab.isEmpty() && !click_tab(tabs, tab))
            return nullptr;
        return tabs->currentWidget();
    }

    // The followed funds as at the start (a case may have unfollowed one).
    void follow_again()
    {
        service->with_state([this](ServiceState &state) {
            state.followed(user.id) = {{fund_code(), "2025-05-05T10:00:00.000000+00:00"},
                                       {fund_code(1), "2025-05-06T10:00:00.000000+00:00"}};
        });
    }

    // Ends a case: every window and page the case opened closed, faults and boxes gone, the
    // followed funds as at the start.
    void reset()
    {
        service->clear_faults();
        follow_again();
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget != window.get() && widget->isVisible() && qobject_cast<QDialog *>(widget))
                widget->close();
        }
        while (window->tabs_view->count() > 0)
            emit window->tabs_view->tabCloseRequested(0);
        (void)QTest::qWaitFor([] { return !FundDetailOpener::window_open() && !MsgBox::waiting(); });
        settle();
        boxes.clear();
    }

    // Lets what was closed go (deferred deletes, the replies of closed pages).
    static void settle()
    {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    TestDatabase database;
    LocalServiceFixture service;
    LocalServiceFixture::User user;
    int ledger_id = 0;
    int holding_id = 0;
    int group_id = 0;
    MsgBox::Recorder boxes;
    std::unique_ptr<MainWindow> window;
    FundArchiveLookup *lookup = nullptr; // owned by the window

private:
    bool ready_ = false;
};

// ---- the user's steps ---------------------------------------------------------------------------

// A page of the main window's menus (`command` a member of MainWindow).
inline std::function<QWidget *(Program &)> menu(QAction *MainWindow::*command)
{
    return [command](Program &program) { return program.open_page(program.window.get()->*command); };
}

// The page of `command`, once its first figures came; then `then` (a choice of the user's) and the
// view that choice loads.
template <class Page>
std::function<QWidget *(Program &)> menu_then(QAction *MainWindow::*command,
                                              std::function<QWidget *(Page *)> then)
{
    return [command, then](Program &program) -> QWidget * {
        auto *page = program.open_page<Page>(program.window.get()->*command);
        if (!page || !QTest::qWaitFor([page] { return Shows::figures(page); }, 10000))
            return nullptr;
        return then(page);
    };
}

// The user picks entry `index` of `combo` (with the keyboard, as the entries come in order).
inline bool choose(QComboBox *combo, int index)
{
    if (!QTest::qWaitFor([combo, index] { return combo->count() > index; }, 10000))
        return false;
    combo->setFocus();
    while (combo->currentIndex() < index)
        QTest::keyClick(combo, Qt::Key_Down);
    return combo->currentIndex() == index;
}

// The user clicks the `index`th button of `group` (a fund type).
inline bool click_button(QButtonGroup *group, int index)
{
    const QList<QAbstractButton *> buttons = group->buttons();
    if (index >= buttons.size())
        return false;
    QTest::mouseClick(buttons.at(index), Qt::LeftButton);
    return buttons.at(index)->isChecked();
}

// Runs `act` on the dialog of type D once it is the active modal window (its opener runs it with
// exec()); gives up after ten seconds.
template <class D> void when_modal(std::function<void(D *)> act)
{
    auto *timer = new QTimer;
    auto left = std::make_shared<int>(1000);
    QObject::connect(timer, &QTimer::timeout, [timer, left, act] {
        auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget());
        if (!dialog && --*left > 0)
            return;
        timer->stop();
        timer->deleteLater();
        if (dialog)
            act(dialog);
    });
    timer->start(10);
}

// The nearest widget of type T that holds `view` (or is it).
template <class T> T *ancestor(QWidget *view)
{
    for (QWidget *up = view; up; up = up->parentWidget()) {
        if (auto *found = qobject_cast<T *>(up))
            return found;
    }
    return nullptr;
}

// ---- the shared checks -------------------------------------------------------------------------

inline const Known *known_for(const Row &row, Step step, Fault fault, bool behind, bool reload)
{
    for (const Known &known : row.known) {
        if (known.step == step && (known.faults.isEmpty() || known.faults.contains(fault)) &&
            (!known.behind_only || behind) && (!known.in_view_only || !behind) &&
            (!known.reload_only || reload) && (!known.first_only || !reload))
            return &known;
    }
    return nullptr;
}

// Marks the next check of `step` as a known fault of the row's page, where it is one.
#define SWEEP_KNOWN(step)                                                                                    \
    do {                                                                                                     \
        if (const Known *known = known_for(row, step, fault, behind, reload))                                \
            QEXPECT_FAIL("", known->why, Abort);                                                             \
    } while (false)

// How long a failure may take to be told: past the read limit, with room for a busy machine. A page
// that tells it later is taken as telling it nowhere; only a row of a known fault waits it out.
// How long a reload may take to bring the figures back.
constexpr int told_within_ms = 4000;
constexpr int back_within_ms = 10000;

inline void fail_route(Program &program, const QString &path, Fault fault, bool behind)
{
    ServiceFault failing;
    switch (fault) {
    case Fault::Status500:
        failing.status = 500;
        failing.body = R"({"error":"服务维护中"})";
        break;
    case Fault::CutHalfWay:
        failing.cut_after_half_body = true;
        break;
    case Fault::Hang:
        failing.no_answer = true;
        break;
    }
    // Behind another page: the answer comes once the user has turned away.
    if (behind && fault != Fault::Hang)
        failing.delay_ms = 800;
    program.service->set_fault(path, failing);
}

// One case: `row`'s route failing as `fault` while its page is in view (or, `behind`, while the user
// is on another page), then well again.
inline void check_view(Program &program, const Row &row, Fault fault, bool behind, const QString &path,
                       int asked, QWidget *view, const QStringList *chosen_before = nullptr);

// The page's own 刷新 (a button of the page around `view`), where it has one.
inline QAbstractButton *refresh_button(QWidget *view)
{
    QWidget *page = Shows::page_around(view);
    if (!page)
        return nullptr;
    for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
        const bool named = button->text() == QStringLiteral("刷新") ||
                           (button->text().isEmpty() && button->toolTip() == QStringLiteral("刷新"));
        if (named && button->isVisible() && button->isEnabled())
            return button;
    }
    return nullptr;
}

// The user chooses the first row of the first list of `view` that has rows (a holding, a fund).
inline void choose_first_row(QWidget *view)
{
    QList<QTreeWidget *> trees = view->findChildren<QTreeWidget *>();
    if (auto *self = qobject_cast<QTreeWidget *>(view))
        trees.prepend(self);
    for (QTreeWidget *tree : trees) {
        if (!tree->isVisible() || tree->topLevelItemCount() == 0)
            continue;
        const QRect row = tree->visualItemRect(tree->topLevelItem(0));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row.center());
        return;
    }
}

inline void wait_until_quiet();

// What brings a row's load: its view opening, the page's 刷新, the user's return to its page, the
// reload after the row's change (Row::change).
enum class Again { First, Refresh, Return, Change };

// A reload with the user's choices made: the row's view opened as the row does, its figures
// read, its first row chosen, then the route fails as the user clicks the page's 刷新 (comes back
// to the page from another, makes the row's change); the checks of a case follow, and the choices
// made before (after the change) are found kept.
inline void run_reload_case(Program &program, const Row &row, Fault fault, Again again)
{
    QVERIFY(program.ready());
    const auto reset = qScopeGuard([&program] { program.reset(); });
    const auto figures = row.figures ? row.figures : Shows::figures;
    QWidget *view = row.open(program);
    QVERIFY2(view, qPrintable(row.name + QStringLiteral(" did not open")));
    QPointer<QWidget> guard(view);
    QVERIFY2(QTest::qWaitFor([&] { return guard && figures(view); }, back_within_ms),
             qPrintable(row.name + QStringLiteral(": no figures before its reload")));
    choose_first_row(view);
    wait_until_quiet();
    QVERIFY(guard);
    const QStringList chosen = Shows::selection(program.page_of(view));
    QStringList chosen_now = chosen;
    QAbstractButton *refresh = again == Again::Refresh ? refresh_button(view) : nullptr;
    QVERIFY2(again != Again::Refresh || refresh, qPrintable(row.name + QStringLiteral(": no 刷新")));
    if (again == Again::Return) {
        program.turn_away(view);
        wait_until_quiet();
        QVERIFY(guard);
    }
    const QString path = program.path_of(row.route);
    fail_route(program, path, fault, false);
    for (const QString &other : row.also_failing)
        fail_route(program, program.path_of(other), fault, false);
    const int asked = program.service->request_count(path);
    if (again == Again::Change) {
        // What the user chose after the change is what the reload keeps.
        QVERIFY2(row.change(program, view),
                 qPrintable(row.name + QStringLiteral(": the change was not sent")));
        chosen_now = Shows::selection(program.page_of(view));
    } else if (refresh) {
        QTest::mouseClick(refresh, Qt::LeftButton);
    } else {
        QVERIFY2(program.turn_back(view),
                 qPrintable(row.name + QStringLiteral(": its page not back in view")));
    }
    check_view(program, row, fault, false, path, asked, view, &chosen_now);
}

inline void run_case(Program &program, const Row &row, Fault fault, bool behind)
{
    QVERIFY(program.ready());
    const auto reset = qScopeGuard([&program] { program.reset(); });
    const QString path = program.path_of(row.route);
    LocalService &service = program.service.service();
    int asked = 0;
    const auto fail = [&] {
        fail_route(program, path, fault, behind);
        for (const QString &other : row.also_failing)
            fail_route(program, program.path_of(other), fault, behind);
        asked = service.request_count(path);
    };
    const auto unreached = qScopeGuard([&program] { program.failing = {}; });
    if (row.fails_once_reached)
        program.failing = fail;
    else
        fail();

    if (row.open_modal) {
        bool opened = false;
        row.open_modal(program, [&](QWidget *view) {
            opened = true;
            QVERIFY2(!program.failing, qPrintable(row.name + QStringLiteral(": its screen not reached")));
            check_view(program, row, fault, false, path, asked, view);
        });
        QVERIFY2(opened, qPrintable(row.name + QStringLiteral(" did not open")));
        return;
    }
    QWidget *view = row.open(program);
    QVERIFY2(!program.failing, qPrintable(row.name + QStringLiteral(": its screen not reached")));
    check_view(program, row, fault, behind, path, asked, view);
}

// The checks of one case, from the moment `view` (null: it did not open) has been opened.
inline void check_view(Program &program, const Row &row, Fault fault, bool behind, const QString &path,
                       int asked, QWidget *view, const QStringList *chosen_before)
{
    // A reload the user asked for, the user's choices of before it given.
    const bool reload = chosen_before != nullptr;
    const auto figures = row.figures ? row.figures : Shows::figures;
    LocalService &service = program.service.service();
    QVERIFY2(view, qPrintable(row.name + QStringLiteral(" did not open")));
    QPointer<QWidget> guard(view);
    QVERIFY2(QTest::qWaitFor([&] { return service.request_count(path) > asked; }, 10000),
             qPrintable(row.name + QStringLiteral(" never asked ") + path));
    // A load the user waits for longer than half a second shows that it runs, until it ends.
    const bool held = fault == Fault::Hang && !behind;
    const bool sign = !held || QTest::qWaitFor([&] { return guard && Shows::loading(view); }, 1000);
    bool sign_lost = false;
    if (behind)
        program.turn_away(view);

    // The failure is told: in place, or (the page in view) in one box.
    const bool told = QTest::qWaitFor(
        [&] {
            if (!guard)
                return true;
            if (program.boxes.count() > 0 || Shows::failure_in_place(view))
                return true;
            sign_lost = sign_lost || (held && sign && !Shows::loading(view));
            return false;
        },
        told_within_ms);
    QVERIFY(guard);
    if (held) {
        SWEEP_KNOWN(Step::LoadingShown);
        QVERIFY2(sign && !sign_lost,
                 qPrintable(row.name + (sign ? QStringLiteral(": its sign went while it loaded")
                                             : QStringLiteral(": no sign that it loads"))));
    }
    QVERIFY(guard);
    SWEEP_KNOWN(Step::Told);
    QVERIFY2(told, qPrintable(row.name + QStringLiteral(": the failure is told nowhere")));
    // Whatever else its failure brings comes with it: the posted steps of its handler.
    Program::settle();
    SWEEP_KNOWN(Step::Told);
    QVERIFY2(program.boxes.count() <= 1, qPrintable(program.boxes.texts().join(QLatin1Char('|'))));
    // In place, whether a box came or not: its load's notice, with the reason.
    const bool reason_told = QTest::qWaitFor(
        [&] { return !guard || Shows::names_the_fault(Shows::reason_in_place(view), fault_name(fault)); },
        told_within_ms);
    QVERIFY(guard);
    SWEEP_KNOWN(Step::ReasonInPlace);
    QVERIFY2(reason_told,
             qPrintable(row.name + QStringLiteral(": no reason in place (") +
                        (Shows::failure_in_place(view) ? Shows::failure_in_place(view)->text()
                                                       : QStringLiteral("no notice of its load")) +
                        QLatin1Char(')')));
    if (behind) {
        SWEEP_KNOWN(Step::NoBoxOver);
        QVERIFY2(program.boxes.count() == 0 && Shows::failure_in_place(view),
                 qPrintable(QStringLiteral("boxes over another page: ") +
                            program.boxes.texts().join(QLatin1Char('|'))));
        QVERIFY2(program.turn_back(view),
                 qPrintable(row.name + QStringLiteral(": its page not back in view")));
    }
    SWEEP_KNOWN(Step::NotCurrent);
    QVERIFY2(!figures(view) || Shows::marked(view),
             qPrintable(row.name + QStringLiteral(": figures readable as current after the failure")));

    // The way back: a click in place (where the page loads again as the user comes back, once that
    // load has failed too).
    // The user clicks what is on screen: the notice once its view is laid out (cards built in the
    // turn before show and take their place in the next), not while it has no area yet.
    const bool in_place = QTest::qWaitFor(
        [&] {
            QWidget *notice = guard ? Shows::failure_in_place(view) : nullptr;
            return notice && !notice->rect().isEmpty();
        },
        told_within_ms);
    QVERIFY(guard);
    SWEEP_KNOWN(Step::WayBack);
    QVERIFY2(in_place, qPrintable(row.name + QStringLiteral(": no click in place to load again")));
    const QStringList chosen = reload ? *chosen_before : Shows::selection(program.page_of(view));
    const int boxes = program.boxes.count();
    service.clear_fault(path);
    for (const QString &other : row.also_failing)
        service.clear_fault(program.path_of(other));
    const int before = service.request_count(path);
    QWidget *click = Shows::failure_in_place(view);
    QTest::mouseClick(click, Qt::LeftButton, {}, click->rect().center());
    const bool back = QTest::qWaitFor(
        [&] {
            return guard && service.request_count(path) > before && figures(view) &&
                   !Shows::failure_in_place(view);
        },
        back_within_ms);
    SWEEP_KNOWN(Step::FiguresBack);
    QVERIFY2(back && program.boxes.count() == boxes,
             qPrintable(row.name + QStringLiteral(": the figures did not come back ") +
                        program.boxes.texts().join(QLatin1Char('|'))));
    const QStringList now = Shows::selection(program.page_of(view));
    QStringList lost;
    for (const QString &choice : chosen) {
        if (!now.contains(choice))
            lost << choice;
    }
    SWEEP_KNOWN(Step::SelectionKept);
    QVERIFY2(lost.isEmpty(), qPrintable(lost.join(QLatin1Char('|')) + QStringLiteral(" lost: ") +
                                        now.join(QLatin1Char('|'))));
}

// ---- the screens' routes, taken from the request log -------------------------------------------

// The stand-in's GET routes, to name the route a request's path is of.
class RouteNames
{
public:
    explicit RouteNames(const QList<RouteTable::Listed> &listing)
    {
        // A value in braces stands for one path segment, or part of one ("{name}.png").
        static const QRegularExpression value(QStringLiteral(R"(\\\{\w+\\\})"));
        for (const RouteTable::Listed &listed : listing) {
            if (listed.method != "GET")
                continue;
            QString pattern = QRegularExpression::escape(listed.path);
            const qsizetype values = pattern.count(value);
            pattern.replace(value, QStringLiteral("[^/]+"));
            patterns_.append(
                {listed.path, QRegularExpression(QRegularExpression::anchoredPattern(pattern)), values});
        }
    }

    // The route `path` is a path of ("/fund_ledger/7/holdings": "/fund_ledger/{ledger}/holdings"),
    // the one with the fewest values where several match; empty where none does.
    QString route_of(const QString &path) const
    {
        QString found;
        qsizetype fewest = -1;
        for (const Pattern &pattern : patterns_) {
            if ((fewest < 0 || pattern.values < fewest) && pattern.expression.match(path).hasMatch()) {
                found = pattern.route;
                fewest = pattern.values;
            }
        }
        return found;
    }

private:
    struct Pattern
    {
        QString route;
        QRegularExpression expression;
        qsizetype values;
    };
    QList<Pattern> patterns_;
};

// Waits until every request sent has been answered and what its answer brought has run.
inline void wait_until_quiet()
{
    for (int round = 0; round < 2; ++round) {
        (void)QTest::qWaitFor([] { return Program::quiet(); }, 10000);
        Program::settle();
    }
}

// What a screen sends, from the request log.
struct Sent
{
    QSet<QString> routes;    // as it is reached
    QSet<QString> refreshed; // on its page's 刷新, a row chosen first
    QSet<QString> returned;  // as the user comes back to its page from another
    QSet<QString> changed;   // after the row's change
    bool opened = false;     // the row's view was reached
};

// The GET routes of the request log from entry `from` on.
inline QSet<QString> routes_in_log(Program &program, qsizetype from, const RouteNames &names)
{
    QSet<QString> routes;
    const QList<ServiceRequest> log = program.service->requests();
    for (qsizetype index = from; index < log.size(); ++index) {
        if (log.at(index).method != "GET")
            continue;
        if (const QString route = names.route_of(log.at(index).path); !route.isEmpty())
            routes.insert(route);
    }
    return routes;
}

// The GET routes that `row`'s way to its view sends once its screen is reached (Program::reach),
// and those its page's 刷新 sends then, taken from the stand-in's request log, with nothing
// failing; the program is reset after.
inline Sent routes_sent(Program &program, const Row &row, const RouteNames &names)
{
    if (!row.open && !row.open_modal)
        return {};
    program.discovering = true;
    program.reached = program.service->request_count();
    const auto reset = qScopeGuard([&program] {
        program.discovering = false;
        program.reset();
    });
    Sent sent;
    if (row.open_modal) {
        // What the dialog sends while it is up (not what the page beneath reads once it closes).
        row.open_modal(program, [&](QWidget *view) {
            sent.opened = view != nullptr;
            wait_until_quiet();
            sent.routes = routes_in_log(program, program.reached, names);
        });
        return sent;
    }
    QWidget *view = row.open(program);
    wait_until_quiet();
    sent.routes = routes_in_log(program, program.reached, names);
    sent.opened = view != nullptr;
    if (!view)
        return sent;
    choose_first_row(view);
    wait_until_quiet();
    if (QAbstractButton *refresh = refresh_button(view)) {
        const int before = program.service->request_count();
        QTest::mouseClick(refresh, Qt::LeftButton);
        wait_until_quiet();
        sent.refreshed = routes_in_log(program, before, names);
    }
    program.turn_away(view);
    wait_until_quiet();
    const int away = program.service->request_count();
    if (program.turn_back(view)) {
        wait_until_quiet();
        sent.returned = routes_in_log(program, away, names);
    }
    if (row.change) {
        const int before = program.service->request_count();
        if (row.change(program, view)) {
            wait_until_quiet();
            sent.changed = routes_in_log(program, before, names);
        }
    }
    return sent;
}

// Whether a row of `rows` covers `route` as `screen` sends it.
inline bool covered(const QList<Row> &rows, const QString &screen, const QString &route)
{
    return std::any_of(rows.cbegin(), rows.cend(),
                       [&](const Row &row) { return row.screen == screen && row.route == route; });
}

// One case of a sweep: a row failing as `fault`, or a problem of the sweep's table.
struct Case
{
    QString name;
    int row = -1; // in the rows of the area
    Fault fault = Fault::Status500;
    bool behind = false;
    QString problem = {};       // not empty: the case fails with it
    Again again = Again::First; // what brings the load that fails
};

// The cases of a sweep, from what the program sends: each screen of `rows` is reached the way its
// rows reach it, and every GET route it sends (the stand-in's request log) is a case of that
// screen, failing with a 500 while the screen is in view and while the user is on another page;
// the first screen of a route (in the order of `every_row`, all rows of the sweep) fails it also
// cut half-way and hung. A route a screen sends that no row of the sweep covers, and a row whose
// screen never sends its route, are cases that fail, named.
inline QList<Case> derive_cases(Program &program, const QList<Row> &rows, const QList<Row> &every_row)
{
    QList<Case> cases;
    if (!program.ready())
        return {{QStringLiteral("the program"), -1, Fault::Status500, false,
                 QStringLiteral("the program did not start")}};
    const RouteNames names(program.service->routes());
    QMap<QString, QSet<QString>> sent; // by screen
    QList<bool> refreshes;             // by row: its page's 刷新 asks its route again
    QList<bool> returns;               // by row: the return to its page asks its route again
    QList<bool> changes;               // by row: its change's reload asks its route again
    QList<bool> opened;                // by row: its view was reached
    for (const Row &row : rows) {
        const Sent reads = routes_sent(program, row, names);
        refreshes << reads.refreshed.contains(row.route);
        returns << reads.returned.contains(row.route);
        changes << reads.changed.contains(row.route);
        opened << reads.opened;
        QSet<QString> routes = reads.routes;
        for (const Row &other : every_row) {
            if (!row.leads_to.isEmpty() && other.screen == row.leads_to)
                routes.remove(other.route);
        }
        sent[row.screen] += routes;
    }
    for (int index = 0; index < rows.size(); ++index) {
        const Row &row = rows.at(index);
        if (!row.open && !row.open_modal)
            continue;
        if (!opened.at(index)) {
            cases.append({row.screen + QLatin1Char(' ') + row.name + QStringLiteral(" not reached"), index,
                          Fault::Status500, false,
                          row.screen + QStringLiteral(": ") + row.name + QStringLiteral(" not reached")});
            continue;
        }
        if (row.route.isEmpty())
            continue; // reads nothing: what its screen sends needs rows of its own (below)
        const QString name = row.screen + QLatin1Char(' ') + row.route + QLatin1Char(' ') + row.name;
        if (!sent.value(row.screen).contains(row.route)) {
            cases.append({name + QStringLiteral(" never sent"), index, Fault::Status500, false,
                          row.screen + QStringLiteral(" never sends GET ") + row.route +
                              QStringLiteral(" (its row: ") + row.name + QLatin1Char(')')});
            continue;
        }
        const auto first = std::find_if(every_row.cbegin(), every_row.cend(),
                                        [&row](const Row &other) { return other.route == row.route; });
        QList<Fault> faults = {Fault::Status500};
        if (first == every_row.cend() || first->screen == row.screen)
            faults << Fault::CutHalfWay << Fault::Hang;
        for (const Fault fault : faults)
            cases.append({name + QLatin1Char(' ') + fault_name(fault), index, fault, false});
        // A dialog run modally is over its page: the user cannot turn to another.
        if (row.open)
            cases.append(
                {name + QStringLiteral(" 500, another page in view"), index, Fault::Status500, true});
        if (refreshes.at(index))
            cases.append({name + QStringLiteral(" 500 on 刷新, a row chosen"),
                          index,
                          Fault::Status500,
                          false,
                          {},
                          Again::Refresh});
        if (returns.at(index))
            cases.append({name + QStringLiteral(" 500 on the return to its page, a row chosen"),
                          index,
                          Fault::Status500,
                          false,
                          {},
                          Again::Return});
        if (changes.at(index))
            cases.append({name + QStringLiteral(" 500 on the reload after a change, a row chosen"),
                          index,
                          Fault::Status500,
                          false,
                          {},
                          Again::Change});
    }
    for (auto screen = sent.cbegin(); screen != sent.cend(); ++screen) {
        QStringList routes(screen.value().cbegin(), screen.value().cend());
        routes.sort();
        for (const QString &route : routes) {
            if (!covered(every_row, screen.key(), route))
                cases.append({screen.key() + QLatin1Char(' ') + route + QStringLiteral(" no row"), -1,
                              Fault::Status500, false,
                              screen.key() + QStringLiteral(" sends GET ") + route +
                                  QStringLiteral(", which no row of the sweep covers")});
        }
    }
    return cases;
}

// The table of a sweep (derive_cases).
inline void add_cases(Program &program, const QList<Row> &rows, const QList<Row> &every_row)
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("behind");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<int>("again");
    for (const Case &one : derive_cases(program, rows, every_row))
        QTest::newRow(qPrintable(one.name))
            << one.row << int(one.fault) << one.behind << one.problem << int(one.again);
}

} // namespace sweep
