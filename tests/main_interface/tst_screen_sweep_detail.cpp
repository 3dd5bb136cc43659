// The sweep of the laptop screen over every tab of the two detail windows, opened as the program
// opens them, with the log dock closed and open.
// (The sweep's table and checks: screen_sweep.h.)

#include "browser_catcher.h"
#include "screen_sweep.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using namespace screen_sweep;

class TestScreenSweepDetail : public QObject
{
    Q_OBJECT

    BrowserCatcher browser; // the browser is never opened

private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::primaryScreen()->size(), LAPTOP_SCREEN); }

    // Each tab of the two detail windows, opened as the program opens them.
    void detail_windows_data() { dock_data(); }
    void detail_windows()
    {
        QFETCH(bool, dock);
        Session s;
        MainWindow &w = *s.h->window;
        show(w, dock);
        Sweep sweep(s.service, w, dock);
        const std::pair<QString, int> windows[] = {{QStringLiteral("detail/"), 0},
                                                   {QStringLiteral("money detail/"), 3}};
        for (const auto &window_of : windows) {
            const QString prefix = window_of.first;
            const int fund = window_of.second;
            const QString code = SampleData::fund_code(fund);
            const bool money = fund == 3;
            const bool opened = with_next_window(
                [code, money] {
                    FundDetailOpener::open(code, money ? FundPrimaryClassification::MoneyMarketFund
                                                       : FundPrimaryClassification::OpenEndFund);
                },
                [&](QWidget *window) {
                    auto *tabs = window->findChild<QTabWidget *>();
                    QVERIFY(tabs);
                    for (int tab = 0; tab < tabs->count(); ++tab) {
                        const QString key = prefix + tabs->tabText(tab);
                        if (!sweep.row(key))
                            continue;
                        tabs->setCurrentIndex(tab);
                        wait_for_quiet(s.service);
                        sweep.problems << check_window_tabs(
                            window, key + (dock ? QStringLiteral(" (log open)") : QString()), s.service,
                            {tabs});
                    }
                });
            QVERIFY(opened);
        }
        sweep.all_met(QStringLiteral("detail/"));
        sweep.all_met(QStringLiteral("money detail/"));
        SWEEP_VERIFY(sweep);
    }
};

int main(int argc, char *argv[])
{
    return run_on_laptop_screen<TestScreenSweepDetail>(argc, argv);
}

#include "tst_screen_sweep_detail.moc"
