// The sweep of the laptop screen over the dialogs the ledger page opens (its buttons, row buttons,
// context menus, and the dialogs they open), with the log dock closed and open.
// (The sweep's table and checks: screen_sweep.h.)

#include "browser_catcher.h"
#include "screen_sweep.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using namespace screen_sweep;

class TestScreenSweepLedgerDialogs : public QObject
{
    Q_OBJECT

    BrowserCatcher browser; // the browser is never opened

private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::primaryScreen()->size(), LAPTOP_SCREEN); }

    // The dialogs the ledger page's buttons, row buttons and context menus open, and the dialogs
    // they open in turn.
    void dialogs_data() { dock_data(); }
    void dialogs()
    {
        QFETCH(bool, dock);
        sweep_ledger(dock, false, true);
    }
};

int main(int argc, char *argv[])
{
    return run_on_laptop_screen<TestScreenSweepLedgerDialogs>(argc, argv);
}

#include "tst_screen_sweep_ledger_dialogs.moc"
