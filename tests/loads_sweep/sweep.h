#pragma once

// The sweep over every read path of the service: for each GET route of the stand-in a row names the
// page or view that loads it and how the program opens it; the route fails (a 500, a reply cut
// half-way, a hang past the read limit) and recovers, and the sweep checks what the user sees:
// the failure told in place or in exactly one box (a box only for the page in view with nothing of
// the program's over it), nothing readable as current that is not, a click in place that loads
// again, and after it the figures back with the selection kept. The same row with the user gone on
// to another page before the failure comes checks that no box comes over that page.
//
// What a page shows is read in one place, `Shows` below (from the views' loads, ViewLoad, and from
// the notices of views not yet on it): change it there when the load component changes, never in a
// row.

#include "common/clock.h"
#include "common/service_client.h"
#include "common/token_manager.h"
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
#include "sample_data.h"
#include "service_fault.h"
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
#include <QProgressBar>
#include <QRegularExpression>
#include <QScopeGuard>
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
};

struct Row;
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

// The failure told in place over `view`: the widget a click on which loads again (null: none).
inline QWidget *failure_in_place(QWidget *view)
{
    for (ViewLoad *load : loads_over(view)) {
        if (load->state() == ViewLoad::State::Failed && on_its_page(load->notice(), view))
            return load->notice();
    }
    return notice_over(view, ViewNotice::State::Failed);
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
    if (auto *main = qobject_cast<MainWindow *>(view->window())) {
        if (main->progress_bar->isVisible() || main->progress_label->isVisible())
            return true;
        return main->notify_status_text->text().startsWith(QStringLiteral("开始"));
    }
    return false;
}

// Whether `view` shows figures: a list with rows, or a chart with points, slices or bars.
inline bool figures(QWidget *view)
{
    if (!view)
        return false;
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
            state.followed(user.id) = {{fund_code(), "2025-05-05T10:00:00.000000+00:00"}};
        });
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

    // The page of `action` (a menu command of the main window), opened by it.
    QWidget *open_page(QAction *action)
    {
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
        lookup->ensure_then_open(code, [code, type] { FundDetailOpener::open(code, type); });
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
        if (!tab.isEmpty() && !click_tab(tabs, tab))
            return nullptr;
        return tabs->currentWidget();
    }

    // Ends a case: every window and page the case opened closed, faults and boxes gone.
    void reset()
    {
        service->clear_faults();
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

inline const Known *known_for(const Row &row, Step step, Fault fault, bool behind)
{
    for (const Known &known : row.known) {
        if (known.step == step && (known.faults.isEmpty() || known.faults.contains(fault)) &&
            (!known.behind_only || behind) && (!known.in_view_only || !behind))
            return &known;
    }
    return nullptr;
}

// Marks the next check of `step` as a known fault of the row's page, where it is one.
#define SWEEP_KNOWN(step)                                                                                    \
    do {                                                                                                     \
        if (const Known *known = known_for(row, step, fault, behind))                                        \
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
                       int asked, QWidget *view);

inline void run_case(Program &program, const Row &row, Fault fault, bool behind)
{
    QVERIFY(program.ready());
    const auto reset = qScopeGuard([&program] { program.reset(); });
    const QString path = program.path_of(row.route);
    LocalService &service = program.service.service();
    fail_route(program, path, fault, behind);
    for (const QString &other : row.also_failing)
        fail_route(program, program.path_of(other), fault, behind);
    const int asked = service.request_count(path);

    if (row.open_modal) {
        bool opened = false;
        row.open_modal(program, [&](QWidget *view) {
            opened = true;
            check_view(program, row, fault, false, path, asked, view);
        });
        QVERIFY2(opened, qPrintable(row.name + QStringLiteral(" did not open")));
        return;
    }
    check_view(program, row, fault, behind, path, asked, row.open(program));
}

// The checks of one case, from the moment `view` (null: it did not open) has been opened.
inline void check_view(Program &program, const Row &row, Fault fault, bool behind, const QString &path,
                       int asked, QWidget *view)
{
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
    const QStringList chosen = Shows::selection(program.page_of(view));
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
    SWEEP_KNOWN(Step::SelectionKept);
    const QStringList now = Shows::selection(program.page_of(view));
    for (const QString &choice : chosen)
        QVERIFY2(now.contains(choice),
                 qPrintable(choice + QStringLiteral(" lost: ") + now.join(QLatin1Char('|'))));
}

// The table of a sweep: every row of `rows` that a page loads, failing each way, with its page in
// view, and failing with a 500 while the user is on another page.
inline void add_cases(const QList<Row> &rows)
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("behind");
    for (int index = 0; index < rows.size(); ++index) {
        const Row &row = rows.at(index);
        if (!row.open && !row.open_modal)
            continue;
        for (const Fault fault : {Fault::Status500, Fault::CutHalfWay, Fault::Hang}) {
            QTest::newRow(
                qPrintable(row.route + QLatin1Char(' ') + row.name + QLatin1Char(' ') + fault_name(fault)))
                << index << int(fault) << false;
        }
        // A dialog run modally is over its page: the user cannot turn to another.
        if (row.open)
            QTest::newRow(qPrintable(row.route + QLatin1Char(' ') + row.name +
                                     QStringLiteral(" 500, another page in view")))
                << index << int(Fault::Status500) << true;
    }
}

} // namespace sweep
