// The sweep of the laptop screen over every entry of the main window's menus and tool bar: each page
// and window they open, with the log dock closed and open.
// (The sweep's table and checks: screen_sweep.h.)

#include "browser_catcher.h"
#include "screen_sweep.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using namespace screen_sweep;

class TestScreenSweepMenus : public QObject
{
    Q_OBJECT

    BrowserCatcher browser; // the browser is never opened

private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::primaryScreen()->size(), LAPTOP_SCREEN); }

    // Every entry of the main window's menus and of its tool bar.
    void menus_data() { dock_data(); }
    void menus()
    {
        QFETCH(bool, dock);
        Session s;
        MainWindow &w = *s.h->window;
        show(w, dock);
        Sweep sweep(s.service, w, dock);
        sweep.swept << w.tabs_view;
        QList<std::pair<QString, QAction *>> entries;
        for (QAction *bar_entry : w.menuBar()->actions()) {
            if (!bar_entry->menu())
                continue;
            const QString menu = entry_text(bar_entry->text());
            for (QAction *action : bar_entry->menu()->actions())
                if (!action->isSeparator() && !action->menu())
                    entries.append(
                        {QStringLiteral("menu/") + menu + QLatin1Char('/') + entry_text(action->text()),
                         action});
        }
        QList<QAction *> in_menus;
        for (const auto &entry : entries)
            in_menus << entry.second;
        for (QAction *action : w.toolbar->actions())
            if (!action->isSeparator() && !in_menus.contains(action) && !action->text().isEmpty())
                entries.append({QStringLiteral("toolbar/") + entry_text(action->text()), action});
        // Log out last: it ends the session.
        std::stable_partition(entries.begin(), entries.end(), [](const auto &entry) {
            return !entry.first.endsWith(QLatin1String("/Log out"));
        });
        for (const auto &entry : entries) {
            const QString &key = entry.first;
            QAction *action = entry.second;
            const Row *r = sweep.row(key);
            if (!r || r->opens == Opens::Nothing)
                continue;
            if (r->opens == Opens::Page) {
                QWidget *before = w.tabs_view->currentWidget();
                action->trigger();
                if (w.tabs_view->currentWidget() == before && before)
                    sweep.problems << key + QStringLiteral(": no page opened");
                sweep.check_main(key);
            } else {
                if (key.endsWith(QLatin1String("/Log out")))
                    MainWindow::set_start_window_factory({});
                sweep.check_opened(key, [action] { action->trigger(); });
            }
        }
        sweep.all_met(QStringLiteral("menu/"));
        sweep.all_met(QStringLiteral("toolbar/"));
        SWEEP_VERIFY(sweep);
    }
};

int main(int argc, char *argv[])
{
    return run_on_laptop_screen<TestScreenSweepMenus>(argc, argv);
}

#include "tst_screen_sweep_menus.moc"
