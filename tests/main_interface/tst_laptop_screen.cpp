// The main window and its pages on a 1366x768 laptop screen (the offscreen platform made that
// size): what the user needs stays in view. Every page, window and dialog the program opens is
// swept in tst_screen_sweep_*.
#include "client_idle.h"
#include "laptop_screen.h"
#include "main_window_harness.h"

#include "components/fund_detail_opener.h"
#include "fund_ledger/dialogs/group_management_dialog.h"
#include "fund_ledger/fund_ledger_widget.h"
#include "fund_ledger/holding_detail_widget.h"
#include "fund_ledger/ledger_selector_widget.h"
#include "main_interface/fund_detail_windows.h"
#include "market_index/market_index_widget.h"
#include "market_index/modules/shanghai_composite_index_trend_widget.h"
#include "sample_data.h"
#include "service_state.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QChartView>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QHash>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QRect>
#include <QRegion>
#include <QScopeGuard>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace {

// The height of a chart whose axis labels read (a collapsed chart shows "…" for each of them).
constexpr int READABLE_CHART = 180;

// A ledger of `funds` holdings, each bought once, for `user`; its id.
int add_ledger(LocalServiceFixture &service, const LocalServiceFixture::User &user, int funds)
{
    int ledger = 0;
    // Six months before the stand-in's own day, whatever the date the test runs.
    const std::string bought = service->today().addMonths(-6).toString(Qt::ISODate).toStdString();
    service->with_state([&](ServiceState &state) {
        ledger =
            state
                .add_ledger(user.id, nlohmann::ordered_json{{"ledger_name", "默认账本"}, {"description", ""}})
                .id;
        for (int i = 0; i < funds; ++i) {
            ServiceState::Holding *holding =
                state.holding_for_fund(user.id, ledger, SampleData::fund_code(i), SampleData::fund_abbr(i));
            state.add_transaction(
                *holding, nlohmann::ordered_json{{"fund_code", SampleData::fund_code(i).toStdString()},
                                                 {"trade_type", "申购"},
                                                 {"trade_date", bought},
                                                 {"trade_amount", 1000.0},
                                                 {"trade_shares", 1000.0},
                                                 {"trade_net_value", 1.0}});
        }
    });
    return ledger;
}

// The part of `widget` the user sees, in the coordinates of its window (each parent clips it, a
// scroll area's viewport too): empty when none of it is.
QRect seen_in_window(const QWidget *widget)
{
    if (!widget->isVisible())
        return QRect();
    QRect seen = widget->rect();
    for (const QWidget *w = widget; !w->isWindow(); w = w->parentWidget())
        seen = seen.translated(w->pos()).intersected(w->parentWidget()->rect());
    return seen;
}

// The whole of `widget` in its window's coordinates.
QRect in_window(const QWidget *widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
}

void save_shot(QWidget *window, const QString &name)
{
    if (const QString dir = qEnvironmentVariable("TAMREL_SHOT_DIR"); !dir.isEmpty())
        window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

class TestLaptopScreen : public QObject
{
    Q_OBJECT

private slots:
    void the_screen_is_a_laptop_screen()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->size(), LAPTOP_SCREEN);
    }

    // The holdings page's actions are in view without scrolling, and stay where they are when a
    // holding is chosen and its records open below the list.
    void ledger_actions_stay_in_view_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("as it opens on 1366x768") << QSize();
        QTest::newRow("maximised on 1366x768") << QSize(1366, 690);
        QTest::newRow("on 1600x1000") << QSize(1600, 920);
    }

    void ledger_actions_stay_in_view()
    {
        QFETCH(QSize, window);
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        const LocalServiceFixture::User user = service.add_signed_in_user();
        add_ledger(service, user, 14);
        MainWindowHarness h;
        MainWindow &w = *h.window;
        h.sign_in(user);
        for (int i = 0; i < 20; ++i)
            h.boxes.answer(QMessageBox::No);
        if (window.isValid())
            w.resize(window);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        const QSize shown = w.size();
        w.act_fund_ledger->trigger();
        auto *ledger = qobject_cast<FundLedgerWidget *>(w.tabs_view->currentWidget());
        QVERIFY(ledger);
        QComboBox *ledgers = ledger->ledger_selector->ledger_combo;
        QTRY_COMPARE(ledgers->count(), 2);
        ledgers->setCurrentIndex(1);
        HoldingDetailWidget *page = ledger->holding_widget;
        QTreeWidget *holdings = page->holding_tree;
        QTRY_COMPARE(holdings->topLevelItemCount(), 14);
        settle();
        save_shot(&w, QStringLiteral("ledger_holdings_%1").arg(QTest::currentDataTag()).replace(' ', '_'));

        // The window kept its size: no page pushed its bottom off the screen.
        QTRY_COMPARE_WITH_TIMEOUT(w.size(), shown, 5000);
        const QList<QWidget *> controls{ledgers,          page->btn_add,          page->btn_increase,
                                        page->btn_redeem, page->btn_convert,      page->btn_dividend,
                                        page->btn_delete, page->btn_manage_group, page->mode_combo};
        QList<QRect> before;
        for (QWidget *control : controls) {
            QVERIFY2(seen_in_window(control) == in_window(control) && w.rect().contains(in_window(control)),
                     qPrintable(control->objectName() + QStringLiteral(" / ") +
                                (qobject_cast<QPushButton *>(control)
                                     ? qobject_cast<QPushButton *>(control)->text()
                                     : QStringLiteral("selector"))));
            before << in_window(control);
        }

        QTest::mouseClick(holdings->viewport(), Qt::LeftButton, {},
                          holdings->visualItemRect(holdings->topLevelItem(3)).center());
        QTRY_VERIFY(page->transaction_tree->isVisible());
        QTRY_COMPARE(page->transaction_tree->topLevelItemCount(), 1);
        settle();
        save_shot(&w, QStringLiteral("ledger_records_%1").arg(QTest::currentDataTag()).replace(' ', '_'));
        for (int i = 0; i < controls.size(); ++i) {
            QCOMPARE(in_window(controls[i]), before[i]);
            QCOMPARE(seen_in_window(controls[i]), before[i]);
        }
        // The chosen holding is still in view.
        QVERIFY(holdings->viewport()->rect().intersects(holdings->visualItemRect(holdings->currentItem())));
        w.hide();
    }

    // The home page's index chart keeps a readable height while the log dock is open (it opens
    // with every synchronisation).
    void index_chart_readable_with_the_log_open()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        const LocalServiceFixture::User user = service.add_signed_in_user();
        MainWindowHarness h;
        MainWindow &w = *h.window;
        h.sign_in(user);
        for (int i = 0; i < 20; ++i)
            h.boxes.answer(QMessageBox::No);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QSize shown = w.size();
        w.act_home_page->trigger();
        auto *home = qobject_cast<MarketIndexWidget *>(w.tabs_view->currentWidget());
        QVERIFY(home);
        QChartView *chart = home->widget_shanghai_composite_index_trend->chart_view;
        // The page's loads answered and what they brought laid out.
        QTRY_VERIFY(client_idle(&w));
        settle();
        save_shot(&w, QStringLiteral("home"));
        QVERIFY2(chart->height() >= READABLE_CHART, qPrintable(QString::number(chart->height())));

        w.dock_log->show();
        settle();
        // The dock's own fitting (queued as it shows) done and laid out.
        QVERIFY(queued_work_done());
        settle();
        save_shot(&w, QStringLiteral("home_with_log"));
        QVERIFY2(chart->height() >= READABLE_CHART, qPrintable(QString::number(chart->height())));
        QCOMPARE(seen_in_window(chart), in_window(chart));
        QVERIFY(w.dock_log->height() >= 80);
        QTRY_COMPARE_WITH_TIMEOUT(w.size(), shown, 5000);
        w.hide();
    }
};

int main(int argc, char *argv[])
{
    return run_on_laptop_screen<TestLaptopScreen>(argc, argv);
}

#include "tst_laptop_screen.moc"
