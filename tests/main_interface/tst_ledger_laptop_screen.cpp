// The ledger page in the main window on a 1366x768 laptop screen (the offscreen platform made that
// size), at the window's size as it opens: its navigation stays in view, and each chart of
// "收益分析" shows its date and value axes, its tab bar every tab, without scrolling the page.
// (The other laptop-screen tests of the main window are in tst_laptop_screen.)

#include "laptop_screen.h"
#include "main_window_harness.h"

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
#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineSeries>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <nlohmann/json.hpp>

namespace {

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

bool wholly_seen(const QWidget *widget)
{
    return !in_window(widget).isEmpty() && seen_in_window(widget) == in_window(widget) &&
           widget->window()->rect().contains(in_window(widget));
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

// The height of a chart whose axis labels read (a squashed chart shows "…" for them).
constexpr int READABLE_CHART = 180;

} // namespace

class TestLedgerLaptopScreen : public QObject
{
    Q_OBJECT

private slots:
    void the_screen_is_a_laptop_screen()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->size(), LAPTOP_SCREEN);
    }

    // The ledger opened from the menu in the main window as it opens: the navigation's three
    // buttons are in view on every page of it, and every chart tab of "收益分析" has its whole
    // chart in view, tall enough to read its axes, with no page scrolling and no tab hidden
    // behind the tab bar's arrows.
    void ledger_navigation_and_charts_in_view()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        const LocalServiceFixture::User user = service.add_signed_in_user();
        service->with_state([&](ServiceState &state) {
            const int ledger = state
                                   .add_ledger(user.id, nlohmann::ordered_json{{"ledger_name", "默认账本"},
                                                                               {"description", ""}})
                                   .id;
            for (int i = 0; i < 14; ++i) {
                ServiceState::Holding *holding = state.holding_for_fund(
                    user.id, ledger, SampleData::fund_code(i), SampleData::fund_abbr(i));
                state.add_transaction(
                    *holding, nlohmann::ordered_json{{"fund_code", SampleData::fund_code(i).toStdString()},
                                                     {"trade_type", "申购"},
                                                     {"trade_date", "2026-01-05"},
                                                     {"trade_amount", 1000 + i},
                                                     {"trade_shares", 1000 + i},
                                                     {"trade_net_value", 1.0}});
            }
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
        QTRY_COMPARE(ledger->holding_widget->holding_tree->topLevelItemCount(), 14);

        const auto navigation_in_view = [ledger](const QString &where) {
            settle();
            for (QAbstractButton *button : ledger->nav_button_group->buttons())
                if (!wholly_seen(button))
                    return where + QStringLiteral(": ") + button->text() + QStringLiteral(" out of view");
            return QString();
        };
        QCOMPARE(navigation_in_view(QStringLiteral("持仓明细")), QString());

        QTest::mouseClick(ledger->nav_button_group->button(1), Qt::LeftButton);
        ProfitStatisticsWidget *analysis = ledger->profit_widget;
        QTabWidget *tabs = analysis->tab_widget;
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            settle();
            const QString name = tabs->tabText(tab);
            QCOMPARE(navigation_in_view(name), QString());
            // Every tab is in the bar's view: no arrows needed to reach one.
            QVERIFY2(tabs->tabBar()->tabRect(tabs->count() - 1).right() <= tabs->tabBar()->width(),
                     qPrintable(QStringLiteral("%1 > %2")
                                    .arg(tabs->tabBar()->tabRect(tabs->count() - 1).right())
                                    .arg(tabs->tabBar()->width())));
            for (QChartView *chart : tabs->currentWidget()->findChildren<QChartView *>()) {
                if (!chart->isVisible())
                    continue;
                // Drawn: its figures came (no notice over it).
                QTRY_VERIFY_WITH_TIMEOUT(
                    [chart] {
                        const auto *notice = chart->findChild<QWidget *>(QStringLiteral("view_notice"),
                                                                         Qt::FindDirectChildrenOnly);
                        return !notice || notice->isHidden();
                    }(),
                    10000);
                settle();
                save_shot(&w, QStringLiteral("ledger_analysis_%1").arg(tab));
                QVERIFY2(wholly_seen(chart), qPrintable(name + QStringLiteral(": chart not wholly in view")));
                QVERIFY2(chart->height() >= READABLE_CHART,
                         qPrintable(name + QStringLiteral(": chart %1 px high").arg(chart->height())));
            }
        }
        QCOMPARE(navigation_in_view(QStringLiteral("收益分析")), QString());
        // The calendar's six weeks may need more room than the window has: what scrolls then is the
        // page beside the navigation, which stays in view scrolled to the end.
        tabs->setCurrentIndex(6);
        settle();
        auto *scroll = ledger->findChild<QScrollArea *>(QStringLiteral("ledger_scroll"));
        QVERIFY(scroll);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QCOMPARE(navigation_in_view(QStringLiteral("收益日历, scrolled to the end")), QString());
        QTest::mouseClick(ledger->nav_button_group->button(2), Qt::LeftButton);
        QCOMPARE(navigation_in_view(QStringLiteral("交易记录")), QString());
        // Nothing of the page scrolls as a whole.
        for (QScrollArea *area : ledger->findChildren<QScrollArea *>(QStringLiteral("ledger_scroll")))
            QCOMPARE(area->verticalScrollBar()->maximum(), 0);
        w.hide();
    }
};

int main(int argc, char *argv[])
{
    return run_on_laptop_screen<TestLedgerLaptopScreen>(argc, argv);
}

#include "tst_ledger_laptop_screen.moc"
