// A window that blocks the main window, opened as the program opens it, is never left minimised on
// its own: minimised, it takes the main window with it; the main window brought back brings it back
// above it, so the user always sees why the main window takes no clicks.

#include "screen_sweep.h"

#include <QAction>
#include <QTest>

using namespace screen_sweep;

class TestBlockingWindows : public QObject
{
    Q_OBJECT

private slots:
    void minimised_and_restored_together_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("kind");
        QTest::newRow("detail window") << QStringLiteral("detail") << QStringLiteral("FundDetailWidget");
        QTest::newRow("money-market detail window")
            << QStringLiteral("money detail") << QStringLiteral("MoneyFundDetailWidget");
        QTest::newRow("about dialog") << QStringLiteral("about") << QStringLiteral("AboutDialog");
    }

    void minimised_and_restored_together()
    {
        QFETCH(QString, window);
        QFETCH(QString, kind);
        Session s;
        MainWindow &w = *s.h->window;
        show(w, false);
        std::function<void()> open;
        if (window == QStringLiteral("about"))
            open = [&w] { w.act_about->trigger(); };
        else
            open = [window] {
                FundDetailOpener::open(SampleData::fund_code(window == QStringLiteral("detail") ? 0 : 3),
                                       window == QStringLiteral("detail")
                                           ? FundPrimaryClassification::OpenEndFund
                                           : FundPrimaryClassification::MoneyMarketFund);
            };
        QString opened;
        bool main_minimised = false;
        bool blocker_back = false;
        bool main_back = false;
        const bool closed = with_next_window(open, [&](QWidget *blocker) {
            opened = QString::fromLatin1(blocker->metaObject()->className());
            QVERIFY(blocker->windowModality() != Qt::NonModal);
            QVERIFY(!w.isMinimized());
            // Its title bar's minimise.
            blocker->showMinimized();
            main_minimised = QTest::qWaitFor([&w] { return w.isMinimized(); }, 5000);
            // The main window brought back from the task bar.
            w.setWindowState((w.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
            blocker_back =
                QTest::qWaitFor([blocker] { return blocker->isVisible() && !blocker->isMinimized(); }, 5000);
            main_back = !w.isMinimized();
            // Minimised again and brought back itself: the main window comes back beneath it.
            blocker->showMinimized();
            main_minimised = main_minimised && QTest::qWaitFor([&w] { return w.isMinimized(); }, 5000);
            blocker->setWindowState((blocker->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
            main_back = main_back && QTest::qWaitFor([&w] { return !w.isMinimized(); }, 5000);
        });
        QVERIFY(closed);
        QCOMPARE(opened, kind);
        QVERIFY2(main_minimised, "the blocking window was minimised alone");
        QVERIFY2(blocker_back, "the main window came back blocked, its blocking window still minimised");
        QVERIFY(main_back);
    }
};

int main(int argc, char *argv[])
{
    return run_on_laptop_screen<TestBlockingWindows>(argc, argv);
}

#include "tst_blocking_windows.moc"
