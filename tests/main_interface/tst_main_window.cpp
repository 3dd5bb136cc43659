// The main window's frame: tab area, status bar, sign-in hand-off, log out, menus and toolbar.
#include "main_window_harness.h"

#include "client_idle.h"
#include "common/token_manager.h"
#include "components/basic_widget.h"
#include "event_turns.h"
#include "fund_ledger/fund_ledger_widget.h"
#include "fund_ledger/holding_detail_widget.h"
#include "fund_ledger/ledger_selector_widget.h"
#include "fund_ledger/profit_statistics_widget.h"
#include "sample_data.h"
#include "service_state.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDate>
#include <QDockWidget>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <nlohmann/json.hpp>

namespace {

// A page that counts its refreshes and reports through the status signals; it keeps the host it was
// built with.
class FakePage : public BasicWidget
{
    Q_OBJECT

public:
    explicit FakePage(PageHost *host, QWidget *parent = nullptr) : BasicWidget(parent), host(host)
    {
        ++constructed;
    }
    PageHost *host;
    void refresh()
    {
        ++refreshes;
        emit status_bar_text_changed(QStringLiteral("开始请求基金排行数据..."));
        emit status_bar_progress_updated(QStringLiteral("查询基金排行:"), 45);
    }
    int refreshes = 0;
    static inline int constructed = 0;
};

// A page that says nothing when it opens.
class QuietPage : public BasicWidget
{
    Q_OBJECT

public:
    explicit QuietPage(PageHost *, QWidget *parent = nullptr) : BasicWidget(parent) {}
    void refresh() {}
};

const QString RANK_KEY = QStringLiteral("open_fund_rank_widget");
const QString COMPANY_KEY = QStringLiteral("fund_company_widget");
const QString MAP_KEY = QStringLiteral("fund_map_widget");
const QString LEDGER_KEY = QStringLiteral("fund_ledger_widget");
const QString RATING_KEY = QStringLiteral("fund_rating_widget");

// A 1366x768 laptop screen less its task bar.
const QSize LAPTOP_BUDGET(1280, 700);

// Whether the window, with what it holds now laid out, still fits the laptop screen: its own minimum,
// the minimum its layout asks for, and its size.
QString too_big_for_a_laptop(MainWindow &w)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    const auto over = [](QSize size) {
        return size.width() > LAPTOP_BUDGET.width() || size.height() > LAPTOP_BUDGET.height();
    };
    const QSize minimum = w.minimumSize();
    const QSize hint = w.minimumSizeHint();
    const QSize size = w.size();
    if (!over(minimum) && !over(hint) && !over(size))
        return QString();
    return QStringLiteral("minimum %1x%2, minimum hint %3x%4, size %5x%6")
        .arg(minimum.width())
        .arg(minimum.height())
        .arg(hint.width())
        .arg(hint.height())
        .arg(size.width())
        .arg(size.height());
}

// Signs a user of the stand-in in, every question of the window's start answered No.
void signed_in_saying_no(MainWindowHarness &h, LocalServiceFixture &service)
{
    for (int i = 0; i < 10; ++i)
        h.boxes.answer(QMessageBox::No);
    h.sign_in(service.add_signed_in_user());
}

// Counts the repaint requests a window's widgets had waiting (posted as they were shown).
class RepaintRequests : public QObject
{
public:
    explicit RepaintRequests(QWidget *window) : window_(window) { qApp->installEventFilter(this); }
    ~RepaintRequests() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateLater && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == window_)
            ++count;
        return false;
    }

private:
    QWidget *window_;
};

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        for (const QString &key : {RANK_KEY, MAP_KEY, LEDGER_KEY, RATING_KEY})
            MainWindow::register_page(key, MainWindow::page_of<FakePage>());
    }

    void cleanupTestCase()
    {
        for (const QString &key : {RANK_KEY, MAP_KEY, LEDGER_KEY, RATING_KEY})
            MainWindow::register_page(key, {});
    }

    void construction_leaves_window_hidden_with_start_window()
    {
        MainWindowHarness h;
        MainWindow &w = *h.window;
        QVERIFY(!w.isVisible());
        QCOMPARE(h.start_windows, 1);
        QVERIFY(w.start_window && w.start_window->isVisible());
        QCOMPARE(w.windowTitle(), QStringLiteral("塔梅基金"));
        QCOMPARE(w.tabs_view->objectName(), QStringLiteral("fund_tabs"));
        QVERIFY(w.tabs_view->tabsClosable());
        QCOMPARE(w.notify_status_text->text(), QStringLiteral("欢迎使用塔梅基金!"));
        QCOMPARE(w.dock_log->objectName(), QStringLiteral("dock_log"));
        QVERIFY(w.dock_log->isHidden());
        QCOMPARE(w.internal_version, 202605261);
        QCOMPARE(w.theme_name, QStringLiteral("default"));
        QCOMPARE(w.data_context(), QStringLiteral("remote"));
        QVERIFY(!w.selected_fund_primary_type.has_value());
        QCOMPARE(h.boxes.count(), 0);

        // 85 % of the screen, centred on the primary screen.
        const QSize screen = QGuiApplication::primaryScreen()->size();
        const QSize size(int(screen.width() * 0.85), int(screen.height() * 0.85));
        QCOMPARE(w.size(), size);
        QCOMPARE(w.pos(), QPoint((screen.width() - size.width()) / 2, (screen.height() - size.height()) / 2));
    }

    void one_tab_per_key_refreshed_once()
    {
        MainWindowHarness h;
        MainWindow &w = *h.window;
        QVERIFY(w.act_open_end_fund_rank->isEnabled());
        // The toolbar and the menu hold the same action.
        QVERIFY(w.toolbar->actions().contains(w.act_open_end_fund_rank));
        QVERIFY(w.mn_fund_rank->actions().contains(w.act_open_end_fund_rank));

        w.act_open_end_fund_rank->trigger();
        QCOMPARE(w.tabs_view->count(), 1);
        auto *page = qobject_cast<FakePage *>(w.tabs_view->widget(0));
        QVERIFY(page);
        QCOMPARE(page->objectName(), RANK_KEY);
        QCOMPARE(w.tabs_view->tabText(0), QStringLiteral("开放式基金排行"));
        QCOMPARE(page->refreshes, 1);
        // The first load's status texts reached the status bar.
        QCOMPARE(w.notify_status_text->text(), QStringLiteral("开始请求基金排行数据..."));
        QCOMPARE(w.progress_label->text(), QStringLiteral("查询基金排行:"));
        QCOMPARE(w.progress_bar->value(), 45);
        emit page->status_bar_progress_finished();
        QVERIFY(w.progress_label->isHidden());
        QVERIFY(w.progress_bar->isHidden());

        w.act_fund_map->trigger();
        QCOMPARE(w.tabs_view->count(), 2);
        QCOMPARE(w.tabs_view->currentIndex(), 1);
        w.act_open_end_fund_rank->trigger();
        QCOMPARE(w.tabs_view->count(), 2);
        QCOMPARE(w.tabs_view->currentWidget(), page);
        QCOMPARE(page->refreshes, 1);
    }

    void closed_tab_is_destroyed_and_rebuilt()
    {
        MainWindowHarness h;
        MainWindow &w = *h.window;
        w.act_fund_map->trigger();
        QPointer<QWidget> first = w.tabs_view->widget(0);
        emit w.tabs_view->tabCloseRequested(0);
        QCOMPARE(w.tabs_view->count(), 0);
        QTRY_VERIFY(first.isNull());
        w.act_fund_map->trigger();
        QCOMPARE(w.tabs_view->count(), 1);
        QCOMPARE(qobject_cast<FakePage *>(w.tabs_view->widget(0))->refreshes, 1);
    }

    void context_commands_close_tabs()
    {
        MainWindowHarness h;
        MainWindow &w = *h.window;
        w.act_open_end_fund_rank->trigger();
        w.act_fund_map->trigger();
        w.act_fund_ledger->trigger();
        w.act_fund_rating->trigger();
        w.tabs_view->setCurrentIndex(2);
        QWidget *current = w.tabs_view->currentWidget();

        w.on_action_tab_close_other();
        QCOMPARE(w.tabs_view->count(), 1);
        QCOMPARE(w.tabs_view->currentWidget(), current);
        w.on_action_tab_close();
        QCOMPARE(w.tabs_view->count(), 0);
        // With no tab open each command does nothing.
        w.on_action_tab_close();
        w.on_action_tab_close_other();
        w.on_action_tab_close_all();
        QCOMPARE(w.tabs_view->count(), 0);
    }

    void status_bar_operations()
    {
        MainWindowHarness h;
        MainWindow &w = *h.window;
        w.update_status_bar_progress(QStringLiteral("查询基金排行:"), 45);
        QVERIFY(!w.progress_label->isHidden());
        QCOMPARE(w.progress_bar->value(), 45);
        w.update_status_bar_progress(QStringLiteral("x"), 150); // out of range: value kept
        QCOMPARE(w.progress_bar->value(), 45);
        w.finish_status_bar_progress();
        QVERIFY(w.progress_label->isHidden());
        QVERIFY(w.progress_bar->isHidden());
        QCOMPARE(w.notify_status_text->text(), QStringLiteral("欢迎使用塔梅基金!"));
        w.set_notify_status_text(QStringLiteral("a"));
        QCOMPARE(w.notify_status_text->text(), QStringLiteral("a"));
        w.update_status_bar(QStringLiteral("b"));
        QCOMPARE(w.notify_status_text->text(), QStringLiteral("b"));
    }

    // A download's progress moves the bar without a paint of its own (the bar asks for one at once):
    // the bar is repainted with the window's next paint, so each step of each download does not
    // paint and flush it at once.
    void progress_steps_wait_for_the_next_paint()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        MainWindowHarness h;
        MainWindow &w = *h.window;
        signed_in_saying_no(h, service);
        w.show_main_window();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.update_status_bar_progress(QStringLiteral("查询:"), 10);
        QTRY_VERIFY(w.progress_bar->isVisible());
        QVERIFY(QTest::qWaitFor([&w] { return !w.progress_bar->visibleRegion().isEmpty(); }));

        PaintedRegion bar(w.progress_bar);
        w.update_status_bar_progress(QStringLiteral("查询:"), 60);
        QVERIFY(bar.painted.isEmpty());
        QCOMPARE(w.progress_bar->value(), 60);
        QTRY_VERIFY(!bar.painted.isEmpty());
    }

    // The status bar speaks for the page in view: a new page does not show the previous page's
    // text (a page that has said nothing shows the welcome), a page out of view does not write
    // over it, and a page brought back shows its own.
    void status_bar_speaks_for_the_page_in_view()
    {
        MainWindow::register_page(COMPANY_KEY, MainWindow::page_of<QuietPage>());
        const auto unregister = qScopeGuard([] { MainWindow::register_page(COMPANY_KEY, {}); });
        MainWindowHarness h;
        MainWindow &w = *h.window;
        w.act_open_end_fund_rank->trigger();
        BasicWidget *rank = qobject_cast<BasicWidget *>(w.tabs_view->currentWidget());
        QVERIFY(rank);
        QCOMPARE(w.notify_status_text->text(), QStringLiteral("开始请求基金排行数据..."));
        emit rank->status_bar_text_changed(QStringLiteral("请求基金排行数据完毕."));

        w.act_fund_company->trigger();
        QCOMPARE(w.tabs_view->currentWidget()->objectName(), COMPANY_KEY);
        QCOMPARE(w.notify_status_text->text(), QStringLiteral("欢迎使用塔梅基金!"));
        emit rank->status_bar_text_changed(QStringLiteral("查询基金排行失败."));
        QCOMPARE(w.notify_status_text->text(), QStringLiteral("欢迎使用塔梅基金!"));

        w.tabs_view->setCurrentWidget(rank);
        QCOMPARE(w.notify_status_text->text(), QStringLiteral("查询基金排行失败."));
    }

    // A change's outcome heard late by the page it was made on, once the user has turned to another
    // page of the ledger, is not said over that page: the page that said it shows it when it is in
    // view again, its own newer texts first.
    void late_outcome_not_said_over_the_next_page()
    {
        MainWindow::register_page(LEDGER_KEY, {});
        const auto fake_again =
            qScopeGuard([] { MainWindow::register_page(LEDGER_KEY, MainWindow::page_of<FakePage>()); });
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        const LocalServiceFixture::User user = service.add_signed_in_user();
        service->with_state([&](ServiceState &state) {
            const int ledger = state
                                   .add_ledger(user.id, nlohmann::ordered_json{{"ledger_name", "默认账本"},
                                                                               {"description", ""}})
                                   .id;
            ServiceState::Holding *holding =
                state.holding_for_fund(user.id, ledger, SampleData::fund_code(0), SampleData::fund_abbr(0));
            state.add_transaction(
                *holding, nlohmann::ordered_json{{"fund_code", SampleData::fund_code(0).toStdString()},
                                                 {"trade_type", "申购"},
                                                 {"trade_date", "2026-01-05"},
                                                 {"trade_amount", 1000},
                                                 {"trade_shares", 1000},
                                                 {"trade_net_value", 1.0}});
        });
        MainWindowHarness h;
        MainWindow &w = *h.window;
        h.sign_in(user);
        for (int i = 0; i < 20; ++i)
            h.boxes.answer(QMessageBox::No);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.act_fund_ledger->trigger();
        auto *ledger = qobject_cast<FundLedgerWidget *>(w.tabs_view->currentWidget());
        QVERIFY(ledger);
        QComboBox *ledgers = ledger->ledger_selector->ledger_combo;
        QTRY_COMPARE(ledgers->count(), 2);
        ledgers->setCurrentIndex(1);
        QTRY_COMPARE(ledger->holding_widget->holding_tree->topLevelItemCount(), 1);
        QTRY_VERIFY(client_idle());

        // A purchase on 持仓明细 was told as timed out; the user turns to 交易记录, which loads.
        QTest::mouseClick(ledger->nav_button_group->button(2), Qt::LeftButton);
        QTRY_VERIFY(client_idle());
        const QString own = w.notify_status_text->text();

        // The purchase's answer comes late: 持仓明细, out of view, says that it was stored.
        const QString stored = QStringLiteral("服务已保存此更改 (应答在超时之后到达), 已重新载入");
        emit ledger->holding_widget->status_bar_text_changed(stored);
        QCOMPARE(w.notify_status_text->text(), own);

        // Back on 持仓明细, what it said is there to read, unless its reload has said more since.
        QSignalSpy said(ledger->holding_widget, &BasicWidget::status_bar_text_changed);
        QTest::mouseClick(ledger->nav_button_group->button(0), Qt::LeftButton);
        QCOMPARE(w.notify_status_text->text(), said.isEmpty() ? stored : said.last().at(0).toString());
        QTRY_VERIFY(client_idle());
    }

    void page_reaches_the_main_window_through_its_host()
    {
        MainWindowHarness h;
        MainWindow &w = *h.window;
        w.act_open_end_fund_rank->trigger();
        auto *page = qobject_cast<FakePage *>(w.tabs_view->widget(0));
        QVERIFY(page);
        PageHost *host = page->host;
        QCOMPARE(host, static_cast<PageHost *>(&w));
        QCOMPARE(host->host_widget(), &w);

        // Another page by its tab key, with its command's title; an open one is only brought forward.
        host->show_page(MAP_KEY);
        QCOMPARE(w.tabs_view->count(), 2);
        QCOMPARE(w.tabs_view->currentWidget()->objectName(), MAP_KEY);
        QCOMPARE(w.tabs_view->tabText(1), QStringLiteral("基金地图"));
        host->show_page(RANK_KEY);
        QCOMPARE(w.tabs_view->count(), 2);
        QCOMPARE(w.tabs_view->currentWidget(), page);
        QCOMPARE(page->refreshes, 1);
        // A key without a page in this build opens nothing.
        host->show_page(QStringLiteral("no_such_widget"));
        QCOMPARE(w.tabs_view->count(), 2);

        host->update_status_bar(QStringLiteral("c"));
        QCOMPARE(w.notify_status_text->text(), QStringLiteral("c"));
        host->update_status_bar_progress(QStringLiteral("查询:"), 30);
        QCOMPARE(w.progress_label->text(), QStringLiteral("查询:"));
        QCOMPARE(w.progress_bar->value(), 30);
        host->finish_status_bar_progress();
        QVERIFY(w.progress_bar->isHidden());

        QVERIFY(host->access_token().isEmpty());
        QVERIFY(host->signed_in_user().isEmpty());
        w.set_userinfo(services::UserInfo::from_fields({{"access_token", "tok-9"}, {"username", "u"}}));
        w.set_data_context(QStringLiteral("local"));
        QCOMPARE(host->access_token(), QStringLiteral("tok-9"));
        QCOMPARE(host->signed_in_user().value(QStringLiteral("username")).toString(), QStringLiteral("u"));
        QCOMPARE(host->data_context(), QStringLiteral("local"));
    }

    // Each widget shown asks for its first repaint in a posted event. When the window system's
    // expose of the new window comes before those requests are handled (as it often does under X),
    // they are taken in before the expose is: its paint covers them, and they do not repaint each
    // widget, the whole window, a second time. The home page's window as the sign-in shows it.
    void expose_first_takes_in_the_repaints_asked_for()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        MainWindowHarness h;
        MainWindow &w = *h.window;
        signed_in_saying_no(h, service);
        w.show_market_index_widget();
        QVERIFY(w.find_widget_for_tabs(QStringLiteral("market_index_widget")));
        w.show_main_window();
        QVERIFY(w.windowHandle());

        // The expose, as the window system sends it, before the loop has handled anything.
        QExposeEvent expose(QRegion(QRect(QPoint(), w.size())));
        QCoreApplication::sendEvent(w.windowHandle(), &expose);
        RepaintRequests waiting(&w);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
        QCOMPARE(waiting.count, 0);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }

    void sign_in_fills_login_state_and_log_out_empties_it()
    {
        MainWindowHarness h;
        MainWindow &w = *h.window;
        w.set_userinfo(services::UserInfo::from_fields({{"access_token", "tok-1"},
                                                        {"token_type", "bearer"},
                                                        {"user_id", 7},
                                                        {"username", "13800000001"},
                                                        {"extra", 1}}));
        TokenManager &tm = TokenManager::instance();
        QCOMPARE(tm.token(), QStringLiteral("tok-1"));
        QCOMPARE(w.token, tm.token());
        QCOMPARE(tm.token_type(), QStringLiteral("bearer"));
        QCOMPARE(tm.user_id().toInt(), 7);
        QCOMPARE(tm.user_name(), QStringLiteral("13800000001"));
        QCOMPARE(w.user_info.value(QStringLiteral("extra")).toInt(), 1);

        w.set_data_context(QStringLiteral("remote"));
        QVERIFY(w.tabs_view->styleSheet().contains(QStringLiteral("#FFEC4C")));
        QCOMPARE(tm.theme_name(), QStringLiteral("default")); // stored at construction

        w.act_fund_map->trigger();
        w.act_fund_ledger->trigger();
        QPointer<QWidget> page = w.tabs_view->widget(0);
        w.act_log_out->trigger();
        QVERIFY(tm.token().isNull());
        QVERIFY(tm.token_type().isNull());
        QVERIFY(!tm.user_id().isValid());
        QVERIFY(tm.user_name().isNull());
        QVERIFY(w.token.isNull());
        QVERIFY(w.user_info.isEmpty());
        QCOMPARE(w.tabs_view->count(), 0);
        QTRY_VERIFY(page.isNull());
        QCOMPARE(h.start_windows, 2);
        QVERIFY(!w.isVisible());

        // A missing username leaves the name empty.
        w.set_userinfo(services::UserInfo::from_fields({{"access_token", "tok-2"}}));
        QCOMPARE(tm.token(), QStringLiteral("tok-2"));
        QVERIFY(tm.user_name().isNull());
        QVERIFY(!tm.user_id().isValid());
    }

    void log_outs_keep_one_start_window_alive()
    {
        MainWindowHarness h;
        MainWindow &w = *h.window;
        auto alive_start_windows = [] {
            int alive = 0;
            for (QWidget *widget : QApplication::topLevelWidgets())
                alive += widget->objectName() == QLatin1String("start_window");
            return alive;
        };
        QCOMPARE(alive_start_windows(), 1);
        for (int round = 0; round < 2; ++round) {
            w.start_window->close(); // as a sign-in does
            w.set_userinfo(services::UserInfo::from_fields({{"access_token", "tok"}}));
            w.act_log_out->trigger();
            QVERIFY(w.start_window && w.start_window->isVisible());
        }
        QCOMPARE(h.start_windows, 3);
        QTRY_COMPARE(alive_start_windows(), 1);
    }

    // Closing the start window with nobody signed in ends the program: no window would be left to
    // end it from. The close a sign-in makes, and a start window a log out replaces, end nothing.
    void closing_start_window_unsigned_ends_program()
    {
        MainWindowHarness h;
        MainWindow &w = *h.window;
        w.start_window->close(); // as a sign-in does, then hands its answer over
        w.set_userinfo(services::UserInfo::from_fields({{"access_token", "tok"}}));
        QCoreApplication::processEvents();
        QCOMPARE(h.quits, 0);
        w.act_log_out->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(h.quits, 0);
        QVERIFY(w.start_window && w.start_window->isVisible());
        w.start_window->close();
        QTRY_COMPARE(h.quits, 1);
        QCOMPARE(h.start_windows, 2);
        // A start window that comes forward again is watched as before.
        w.bring_to_front();
        QVERIFY(w.start_window->isVisible());
        w.start_window->close();
        QTRY_COMPARE(h.quits, 2);
    }

    void later_start_brings_start_window_or_main_window_forward()
    {
        MainWindowHarness h;
        MainWindow &w = *h.window;
        TokenManager::instance().set_token(QString());
        w.start_window->hide();
        w.bring_to_front();
        QVERIFY(w.start_window->isVisible());
        QVERIFY(!w.isVisible());

        TokenManager::instance().set_token(QStringLiteral("tok"));
        h.boxes.answer(QMessageBox::No); // empty archive question
        w.bring_to_front();
        QVERIFY(w.isVisible());
        TokenManager::instance().set_token(QString());
        w.hide();
    }

    // Every page of the menus open, the ledger page on each of its views (the account summary, a
    // ledger's three pages, each analysis tab, a holding's records) and the log dock open: the window
    // still fits a 1366x768 laptop screen with its task bar. What does not fit scrolls in its page.
    void every_page_open_fits_a_laptop_screen()
    {
        for (const QString &key : {RANK_KEY, MAP_KEY, LEDGER_KEY, RATING_KEY})
            MainWindow::register_page(key, {});
        const auto fakes_again = qScopeGuard([] {
            for (const QString &key : {RANK_KEY, MAP_KEY, LEDGER_KEY, RATING_KEY})
                MainWindow::register_page(key, MainWindow::page_of<FakePage>());
        });
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        const LocalServiceFixture::User user = service.add_signed_in_user();
        service->with_state([&user](ServiceState &state) {
            const int ledger = state
                                   .add_ledger(user.id, nlohmann::ordered_json{{"ledger_name", "默认账本"},
                                                                               {"description", ""}})
                                   .id;
            const std::string bought =
                LocalServiceFixture::today().addMonths(-6).toString(Qt::ISODate).toStdString();
            for (int i = 0; i < 3; ++i) {
                ServiceState::Holding *holding = state.holding_for_fund(
                    user.id, ledger, SampleData::fund_code(i), SampleData::fund_abbr(i));
                state.add_transaction(
                    *holding, nlohmann::ordered_json{{"fund_code", SampleData::fund_code(i).toStdString()},
                                                     {"trade_type", "申购"},
                                                     {"trade_date", bought},
                                                     {"trade_amount", 1000.0},
                                                     {"trade_shares", 1000.0},
                                                     {"trade_net_value", 1.0}});
            }
        });
        MainWindowHarness h;
        MainWindow &w = *h.window;
        h.sign_in(user);
        for (int i = 0; i < 100; ++i)
            h.boxes.answer(QMessageBox::No);
        w.resize(1000, 600);
        w.show();
        w.dock_log->show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(too_big_for_a_laptop(w), QString());

        // Every page command of the menus, the way the user opens them.
        for (QAction *menu : w.menubar->actions()) {
            if (menu->menu() == w.mn_help)
                continue;
            for (QAction *command : menu->menu()->actions()) {
                if (command->isSeparator() || command == w.act_log_out || command == w.act_exit)
                    continue;
                command->trigger();
                QTRY_VERIFY(client_idle()); // the page has loaded
                QVERIFY2(too_big_for_a_laptop(w).isEmpty(),
                         qPrintable(command->text() + QStringLiteral(": ") + too_big_for_a_laptop(w)));
            }
        }

        // The ledger page: the account summary with its cards, then the ledger's pages.
        w.act_fund_ledger->trigger();
        auto *ledger = qobject_cast<FundLedgerWidget *>(w.tabs_view->currentWidget());
        QVERIFY(ledger);
        QComboBox *ledgers = ledger->ledger_selector->ledger_combo;
        QTRY_COMPARE(ledgers->count(), 2);
        QTRY_VERIFY(client_idle()); // the summary's replies
        QVERIFY2(too_big_for_a_laptop(w).isEmpty(),
                 qPrintable(QStringLiteral("账户汇总: ") + too_big_for_a_laptop(w)));
        ledgers->setCurrentIndex(1);
        QTreeWidget *holdings = ledger->holding_widget->holding_tree;
        QTRY_COMPARE(holdings->topLevelItemCount(), 3);
        QTest::mouseClick(holdings->viewport(), Qt::LeftButton, {},
                          holdings->visualItemRect(holdings->topLevelItem(0)).center());
        QTRY_VERIFY(ledger->holding_widget->transaction_tree->isVisible());
        QTRY_COMPARE(ledger->holding_widget->transaction_tree->topLevelItemCount(), 1);
        QVERIFY2(too_big_for_a_laptop(w).isEmpty(),
                 qPrintable(QStringLiteral("持仓明细: ") + too_big_for_a_laptop(w)));
        for (int page : {1, 2}) {
            ledger->nav_button_group->button(page)->click();
            QTRY_VERIFY(client_idle());
            QVERIFY2(too_big_for_a_laptop(w).isEmpty(),
                     qPrintable(ledger->nav_button_group->button(page)->text() + QStringLiteral(": ") +
                                too_big_for_a_laptop(w)));
            if (page != 1)
                continue;
            QTabWidget *analysis = ledger->profit_widget->tab_widget;
            for (int tab = 0; tab < analysis->count(); ++tab) {
                analysis->setCurrentIndex(tab);
                QTRY_VERIFY(client_idle());
                QVERIFY2(too_big_for_a_laptop(w).isEmpty(),
                         qPrintable(analysis->tabText(tab) + QStringLiteral(": ") + too_big_for_a_laptop(w)));
            }
        }
        ledgers->setCurrentIndex(0);
        QTRY_VERIFY(client_idle());
        QVERIFY2(too_big_for_a_laptop(w).isEmpty(),
                 qPrintable(QStringLiteral("账户汇总: ") + too_big_for_a_laptop(w)));
        if (const QString dir = qEnvironmentVariable("TAMREL_SHOT_DIR"); !dir.isEmpty())
            w.grab().save(dir + QStringLiteral("/main_window_every_page.png"));
        // The window kept the size it was given.
        QCOMPARE(w.size(), QSize(1000, 600));
        qInfo("the window's minimum with every page open: %dx%d", w.minimumSize().width(),
              w.minimumSize().height());
        w.hide();
    }

    void menus_in_order_with_their_entries()
    {
        MainWindowHarness h;
        MainWindow &w = *h.window;
        const QList<QAction *> menus = w.menubar->actions();
        QStringList titles;
        for (QAction *menu : menus)
            titles << menu->text();
        QCOMPARE(titles, (QStringList{"理财主页(&F)", "我的基金(&M)", "基金净值(&V)", "基金排行(&R)",
                                      "基金数据(&D)", "基金分析(&A)", "Help(&H)"}));

        auto texts = [](QMenu *menu) {
            QStringList out;
            for (QAction *a : menu->actions())
                out << (a->isSeparator() ? QStringLiteral("—") : a->text());
            return out;
        };
        QCOMPARE(texts(w.mn_file), (QStringList{"市场首页", "市场行情", "—", "Log out", "Exit"}));
        QCOMPARE(texts(w.mn_fund_net_value),
                 (QStringList{"开放式基金净值", "货币型基金收益", "场内交易基金净值", "—", "REITs实时行情"}));
        QCOMPARE(texts(w.mn_fund_data),
                 (QStringList{"新发基金", "基金评级", "—", "基金公司", "基金经理", "—", "基金分红",
                              "基金拆分", "基金分红排行", "—", "规模变动", "持有人结构", "—", "基金重仓股",
                              "基金行业配置", "基金资产配置"}));
        QCOMPARE(texts(w.mn_help), (QStringList{"About ZoduruRoze", "Check update", "—", "Feedback",
                                                "Visit website", "Visit blog"}));
        QCOMPARE(w.act_exit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
        QVERIFY(!w.act_log_out->icon().isNull());

        // Toolbar: sync, home, followed, ledger, net value, rank and the search box at the end.
        QVERIFY(!w.toolbar->isMovable());
        QCOMPARE(w.toolbar->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        QStringList bar;
        for (QAction *a : w.toolbar->actions())
            bar << (a->isSeparator() ? QStringLiteral("—") : a->text());
        QCOMPARE(bar.mid(0, 10), (QStringList{"数据同步", "—", "市场首页", "—", "我关注的基金", "基金账本",
                                              "—", "开放式基金净值", "开放式基金排行", "—"}));
        QCOMPARE(w.edit_search->size(), QSize(350, 30));
        QCOMPARE(w.edit_search->placeholderText(), QStringLiteral("基金代码/名称/拼音"));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
