// The sweep of the laptop screen over the dialogs the ledger page opens (its buttons, row buttons,
// context menus, and the dialogs they open), with the log dock closed and open.
// (The sweep's table and checks: screen_sweep.h.)

#include "screen_sweep.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QUrl>

using namespace screen_sweep;

class TestScreenSweepLedgerDialogs : public QObject
{
    Q_OBJECT

public slots:
    void open_url(const QUrl &) {}

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->size(), LAPTOP_SCREEN);
        // The browser is never opened.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open_url");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open_url");
    }

    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }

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
