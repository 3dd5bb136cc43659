// The sweep of the laptop screen over the ledger page's views, with the log dock closed and open
// (the dialogs it opens: tst_screen_sweep_ledger_dialogs).
// (The sweep's table and checks: screen_sweep.h.)

#include "browser_catcher.h"
#include "screen_sweep.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using namespace screen_sweep;

class TestScreenSweepLedger : public QObject
{
    Q_OBJECT

    BrowserCatcher browser; // the browser is never opened

private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::primaryScreen()->size(), LAPTOP_SCREEN); }

    // The ledger page's views: the account summary's tabs, the navigation's pages, the analysis
    // tabs, a holding's records below the holdings.
    void views_data() { dock_data(); }
    void views()
    {
        QFETCH(bool, dock);
        sweep_ledger(dock, true, false);
    }
};

int main(int argc, char *argv[])
{
    return run_on_laptop_screen<TestScreenSweepLedger>(argc, argv);
}

#include "tst_screen_sweep_ledger.moc"
