// The main window on a 1366x768 laptop screen (the offscreen platform made that size), as it comes
// and goes: the home page's charts stay readable with the log dock open, at every size the window
// allows and after a log out and a new sign-in; the market boards that scroll show their scroll
// bars; the window comes back where it was, its frame on the screen, after a log out and a sign-in
// and after it was closed and brought forward again.
#include "laptop_screen.h"
#include "main_window_harness.h"

#include "components/index_card.h"
#include "market_index/market_distribution_widget.h"
#include "market_index/market_index_widget.h"
#include "market_index/modules/realtime_index_widget.h"
#include "market_index/modules/shanghai_composite_index_trend_widget.h"

#include <QAction>
#include <QApplication>
#include <QBarSeries>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

namespace {

// A plot of the volume bars in which their heights can be told apart (squeezed, it is a strip of a
// few pixels with nothing to read).
constexpr int READABLE_STRIP = 40;
// The price chart's plot, likewise.
constexpr int READABLE_PLOT = 100;

void save_shot(QWidget *window, const QString &name)
{
    if (const QString dir = qEnvironmentVariable("TAMREL_SHOT_DIR"); !dir.isEmpty())
        window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The home page open in `w` (opened from its menu command when it is not the current tab).
MarketIndexWidget *home_page(MainWindow &w)
{
    if (auto *home = qobject_cast<MarketIndexWidget *>(w.tabs_view->currentWidget()))
        return home;
    w.act_home_page->trigger();
    return qobject_cast<MarketIndexWidget *>(w.tabs_view->currentWidget());
}

// The pixels of a chart's plot, as the screen shows it, that `drawn` takes for its series.
template <class Drawn> int series_pixels(QChartView *view, Drawn drawn)
{
    const QImage image = view->grab().toImage();
    const QRect plot = view->mapFromScene(view->chart()->plotArea()).boundingRect().intersected(image.rect());
    int pixels = 0;
    for (int y = plot.top(); y <= plot.bottom(); ++y) {
        for (int x = plot.left(); x <= plot.right(); ++x)
            pixels += drawn(image.pixelColor(x, y)) ? 1 : 0;
    }
    return pixels;
}

// The volume bars' red or green.
int bar_pixels(ShanghaiCompositeIndexTrendWidget *trend)
{
    return series_pixels(trend->volume_chart_view, [](const QColor &c) {
        return (c.red() > 150 && c.green() < 90 && c.blue() < 90) ||
               (c.green() > 150 && c.red() < 90 && c.blue() < 90);
    });
}

// The price area's blue.
int price_pixels(ShanghaiCompositeIndexTrendWidget *trend)
{
    return series_pixels(trend->chart_view,
                         [](const QColor &c) { return c.blue() > 150 && c.red() < 60 && c.green() < 140; });
}

// Whether the home page's charts are drawn readable: both plots high enough, the volume bars in
// sight.
bool charts_readable(MainWindow &w, QString *seen)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    MarketIndexWidget *home = qobject_cast<MarketIndexWidget *>(w.tabs_view->currentWidget());
    if (!home)
        return false;
    ShanghaiCompositeIndexTrendWidget *trend = home->widget_shanghai_composite_index_trend;
    const int strip = int(trend->volume_chart->plotArea().height());
    const int plot = int(trend->chart->plotArea().height());
    const int bars = trend->volume_chart->series().isEmpty() ? 0 : bar_pixels(trend);
    const int prices = trend->chart->series().isEmpty() ? 0 : price_pixels(trend);
    *seen =
        QStringLiteral("volume plot %1 px, price plot %2 px, bar pixels %3, price pixels %4, window %5x%6")
            .arg(strip)
            .arg(plot)
            .arg(bars)
            .arg(prices)
            .arg(w.width())
            .arg(w.height());
    return trend->volume_chart_view->isVisible() && strip >= READABLE_STRIP && plot >= READABLE_PLOT &&
           bars > 0 && prices > 0;
}

// Waits (generously) until the home page's charts are readable; fails with what was seen.
#define VERIFY_CHARTS_READABLE(w, what)                                                                      \
    do {                                                                                                     \
        QString seen;                                                                                        \
        QTRY_VERIFY2_WITH_TIMEOUT(charts_readable(w, &seen), qPrintable(QString(what) + ": " + seen),        \
                                  10000);                                                                    \
    } while (false)

// The room the window has on the screen.
QRect screen_room()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void the_screen_is_a_laptop_screen()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->size(), LAPTOP_SCREEN);
    }

    // The home page's price chart and volume bars are drawn readable with the log dock open (it
    // opens with the synchronisation), at the size the window opens with, at its smallest and
    // maximised; and again after a log out, a new sign-in and the page's 刷新.
    void charts_readable_with_the_log_open_data()
    {
        QTest::addColumn<QString>("size");
        QTest::newRow("as it opens") << QStringLiteral("opens");
        QTest::newRow("at its smallest") << QStringLiteral("smallest");
        QTest::newRow("maximised") << QStringLiteral("maximised");
    }
    void charts_readable_with_the_log_open()
    {
        QFETCH(QString, size);
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        const LocalServiceFixture::User user = service.add_signed_in_user();
        MainWindowHarness h;
        MainWindow &w = *h.window;
        for (int i = 0; i < 40; ++i)
            h.boxes.answer(QMessageBox::No);
        h.sign_in(user);
        w.show_main_window();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (size == QLatin1String("smallest"))
            w.resize(w.minimumSize());
        else if (size == QLatin1String("maximised"))
            w.showMaximized();
        QVERIFY(home_page(w));
        VERIFY_CHARTS_READABLE(w, "before the log opens");

        // 数据同步 opens the log below the pages.
        w.act_data_sync->trigger();
        QTRY_VERIFY(w.dock_log->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(w.act_data_sync->isEnabled(), 60000); // the run has ended
        VERIFY_CHARTS_READABLE(w, "with the log open");
        save_shot(&w, QStringLiteral("home_with_log_") + size);

        // 注销登录, and a new sign-in: the log is still open.
        w.act_log_out->trigger();
        QTRY_VERIFY(!w.isVisible());
        h.sign_in(user);
        w.show_main_window();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.dock_log->isVisible());
        QVERIFY(home_page(w));
        VERIFY_CHARTS_READABLE(w, "after a new sign-in");
        auto *refresh = home_page(w)->findChild<QPushButton *>(QStringLiteral("btn_refresh"));
        QVERIFY(refresh);
        const int asked = service->request_count(QStringLiteral("/fund/trade_date"));
        QTest::mouseClick(refresh, Qt::LeftButton);
        QTRY_VERIFY(service->request_count(QStringLiteral("/fund/trade_date")) > asked);
        VERIFY_CHARTS_READABLE(w, "after its refresh");
        save_shot(&w, QStringLiteral("home_again_") + size);
        w.hide();
    }

    // A board of cards longer than its tab shows its scroll bar (市场行情's 90 cards a tab, of
    // which some 24 fit the window), and the bar takes the user to the last card; no card is cut
    // at the side. The home page's board, in its column, likewise when it is longer than the column.
    void boards_show_that_they_scroll_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("tab");
        QTest::newRow("市场行情, 涨跌幅") << QStringLiteral("市场行情") << 0;
        QTest::newRow("市场行情, 主力净流入") << QStringLiteral("市场行情") << 1;
        QTest::newRow("市场行情, 概念") << QStringLiteral("市场行情") << 2;
        QTest::newRow("市场首页") << QStringLiteral("市场首页") << 0;
    }
    void boards_show_that_they_scroll()
    {
        QFETCH(QString, page);
        QFETCH(int, tab);
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        const LocalServiceFixture::User user = service.add_signed_in_user();
        MainWindowHarness h;
        MainWindow &w = *h.window;
        for (int i = 0; i < 20; ++i)
            h.boxes.answer(QMessageBox::No);
        h.sign_in(user);
        w.show_main_window();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QList<IndexCardWidget *> cards;
        QScrollArea *board = nullptr;
        bool must_scroll = false;
        if (page == QStringLiteral("市场行情")) {
            w.act_market_distribution->trigger();
            auto *market = qobject_cast<MarketDistributionWidget *>(w.tabs_view->currentWidget());
            QVERIFY(market);
            QTRY_VERIFY_WITH_TIMEOUT(market->all_cards_built(), 20000);
            market->tabs_industry->setCurrentIndex(tab);
            const QList<IndexCardWidget *> *lists[] = {
                &market->industry_cards, &market->industry_capital_inflow_cards, &market->concept_cards};
            cards = *lists[tab];
            must_scroll = true;
        } else {
            w.act_home_page->trigger();
            auto *home = qobject_cast<MarketIndexWidget *>(w.tabs_view->currentWidget());
            QVERIFY(home);
            QTRY_VERIFY_WITH_TIMEOUT(home->widget_market_index->all_cards_built(), 20000);
            cards = home->widget_market_index->findChildren<IndexCardWidget *>();
        }
        QVERIFY(!cards.isEmpty());
        // The scroll area the cards are in.
        for (QWidget *up = cards.first()->parentWidget(); up && !board; up = up->parentWidget())
            board = qobject_cast<QScrollArea *>(up);
        QVERIFY(board);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        save_shot(&w, QStringLiteral("board_") + page + QString::number(tab));
        QWidget *content = board->widget();
        const bool longer = content->height() > board->viewport()->height();
        if (must_scroll)
            QVERIFY2(longer, qPrintable(QStringLiteral("board %1 px in a view of %2 px")
                                            .arg(content->height())
                                            .arg(board->viewport()->height())));
        if (!longer) {
            QVERIFY(!board->verticalScrollBar()->isVisible());
            return;
        }
        QScrollBar *bar = board->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible());
        QVERIFY(bar->width() > 0);
        // No card is cut at the side.
        QVERIFY(content->width() <= board->viewport()->width() || board->horizontalScrollBar()->isVisible());
        // The bar takes the user to the last card.
        IndexCardWidget *last = nullptr;
        for (IndexCardWidget *card : cards) {
            if (!card->isVisible())
                continue; // on a tab not in view
            if (!last || card->mapTo(content, QPoint(0, 0)).y() > last->mapTo(content, QPoint(0, 0)).y())
                last = card;
        }
        QVERIFY(last);
        const auto last_in_view = [&] {
            const QRect seen(last->mapTo(board->viewport(), QPoint(0, 0)), last->size());
            return board->viewport()->rect().contains(seen);
        };
        QVERIFY(!last_in_view());
        QTest::keyClick(bar, Qt::Key_End);
        QTRY_VERIFY(last_in_view());
        w.hide();
    }

    // The window comes back where it was, its frame on the screen: after 注销登录 and a new
    // sign-in, and after it was closed and a later start of the program brought it forward; also
    // when the window system moved it to 0,0 while it was hidden (its title bar above the screen).
    void comes_back_where_it_was_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("moved_while_hidden");
        QTest::newRow("log out, sign in") << QStringLiteral("log out") << false;
        QTest::newRow("log out, sign in, moved while hidden") << QStringLiteral("log out") << true;
        QTest::newRow("closed, brought forward") << QStringLiteral("close") << false;
        QTest::newRow("closed, brought forward, moved while hidden") << QStringLiteral("close") << true;
    }
    void comes_back_where_it_was()
    {
        QFETCH(QString, way);
        QFETCH(bool, moved_while_hidden);
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        const LocalServiceFixture::User user = service.add_signed_in_user();
        MainWindowHarness h;
        MainWindow &w = *h.window;
        for (int i = 0; i < 20; ++i)
            h.boxes.answer(QMessageBox::No);
        h.sign_in(user);
        w.show_main_window();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY2(screen_room().contains(w.frameGeometry().topLeft()),
                 qPrintable(QStringLiteral("first shown at %1,%2")
                                .arg(w.frameGeometry().x())
                                .arg(w.frameGeometry().y())));
        // The user puts it elsewhere.
        const QPoint put(140, 30);
        w.move(put);
        QTRY_COMPARE(w.frameGeometry().topLeft(), put);
        const QSize size = w.size();

        if (way == QLatin1String("log out"))
            w.act_log_out->trigger();
        else
            w.close();
        QTRY_VERIFY(!w.isVisible());
        if (moved_while_hidden) {
            // What a window system may do with a hidden window (letting go of its frame): its
            // place taken as the screen's corner.
            w.move(QPoint(0, 0));
        }
        if (way == QLatin1String("log out")) {
            h.sign_in(user);
            w.show_main_window();
        } else {
            w.bring_to_front();
        }
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_COMPARE(w.frameGeometry().topLeft(), put);
        QCOMPARE(w.size(), size);
        QVERIFY(screen_room().contains(w.frameGeometry().topLeft()));
        w.hide();
    }

    // A window left with only its title bar on the screen (dragged down or aside) comes back there;
    // one whose title bar had left the screen comes back with it on the screen.
    void title_bar_kept_on_the_screen_data()
    {
        QTest::addColumn<QPoint>("put");
        QTest::addColumn<QPoint>("back");
        QTest::newRow("low, title on the screen") << QPoint(200, 650) << QPoint(200, 650);
        QTest::newRow("right, title on the screen") << QPoint(1200, 40) << QPoint(1200, 40);
        QTest::newRow("title above the screen") << QPoint(200, -30) << QPoint(200, 0);
        QTest::newRow("below the screen") << QPoint(200, 900) << QPoint(200, 768 - 40);
        QTest::newRow("right of the screen") << QPoint(1500, 40) << QPoint(1366 - 120, 40);
    }
    void title_bar_kept_on_the_screen()
    {
        QFETCH(QPoint, put);
        QFETCH(QPoint, back);
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        const LocalServiceFixture::User user = service.add_signed_in_user();
        MainWindowHarness h;
        MainWindow &w = *h.window;
        for (int i = 0; i < 20; ++i)
            h.boxes.answer(QMessageBox::No);
        h.sign_in(user);
        w.show_main_window();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.move(put);
        QTRY_COMPARE(w.frameGeometry().topLeft(), put);
        w.close();
        QTRY_VERIFY(!w.isVisible());
        w.bring_to_front();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_COMPARE(w.frameGeometry().topLeft(), back);
        w.hide();
    }
};

int main(int argc, char *argv[])
{
    return run_on_laptop_screen<TestWindowPlacement>(argc, argv);
}

#include "tst_window_placement.moc"
