// Opens each market statistics page and the fund map in the main window against an in-process
// stand-in service and writes <out>/<tab key>.png for each, then the fund map of the ten largest
// companies (fund_map_top10.png) and of the first company alone (fund_map_funds.png). Run under a
// display (xvfb-run).
// Usage: market_stats_shot <out folder> [locale]
#include "main_interface/main_window.h"

#include "components/msg_box.h"
#include "fund_analysis/fund_map/fund_map_widget.h"
#include "fund_analysis/fund_map/tree_map_widget_v2.h"
#include "fund_data/fund_heavily_held_stock_widget.h"

#include "local_service.h"
#include "shot_support/shot_run.h"
#include "shot_support/shot_support.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QToolTip>

#include <cstdio>

using shot_support::grab;
using shot_support::settle;

int main(int argc, char *argv[])
{
    shot_support::ShotRun run(argc, argv);
    const QString &out = run.out;

    LocalService service(20000);
    if (!shot_support::ShotRun::serve(service))
        return 1;
    MsgBox::Recorder boxes; // a box never blocks the run; its texts are printed below

    MainWindow::set_start_window_factory([](MainWindow *) { return new QWidget(); });
    MainWindow window;
    window.resize(1400, 860);
    window.show();
    settle(500);

    bool ok = true;
    const QStringList keys = {
        QStringLiteral("fund_asset_allocation"), QStringLiteral("fund_heavily_held_stock"),
        QStringLiteral("fund_hold_structure"),   QStringLiteral("fund_industry_allocation"),
        QStringLiteral("fund_scale_change"),     QStringLiteral("fund_map_widget")};
    for (const QString &key : keys) {
        window.show_page(key);
        settle(2500);
        if (key == QStringLiteral("fund_heavily_held_stock")) {
            // The newest quarter may not be published yet: show one that is.
            if (auto *page = window.findChild<FundHeavilyHeldStockWidget *>())
                page->combo_report_date()->setCurrentText(QStringLiteral("20260331"));
            settle(1500);
        }
        if (key == QStringLiteral("fund_map_widget")) {
            if (auto *page = window.findChild<FundMapWidget *>()) {
                // One fund selected (a press on it), another one hovered.
                TreemapWidgetV2 *map = page->tree_map();
                auto move_to = [map](const QPointF &pos) {
                    QMouseEvent move(QEvent::MouseMove, pos, map->mapToGlobal(pos), Qt::NoButton,
                                     Qt::NoButton, Qt::NoModifier);
                    QApplication::sendEvent(map, &move);
                };
                const QPointF selected(map->width() / 4.0, map->height() / 4.0);
                move_to(selected);
                QMouseEvent press(QEvent::MouseButtonPress, selected, map->mapToGlobal(selected),
                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(map, &press);
                move_to(QPointF(map->width() / 3.0, map->height() / 3.0));
            }
            settle(800);
        }
        ok = grab(QDir(out).filePath(key + QStringLiteral(".png"))) && ok;
    }
    if (auto *page = window.findChild<FundMapWidget *>()) {
        QToolTip::hideText(); // the pointer leaves the map for the choosers
        page->filter_combo()->setCurrentIndex(2);
        settle(800);
        ok = grab(QDir(out).filePath(QStringLiteral("fund_map_top10.png"))) && ok;
        page->company_combo()->setCurrentIndex(1); // the first company's funds
        settle(800);
        ok = grab(QDir(out).filePath(QStringLiteral("fund_map_funds.png"))) && ok;
    } else {
        ok = false;
    }
    for (const QString &text : boxes.texts())
        std::printf("box: %s\n", qPrintable(text));
    MainWindow::set_start_window_factory({});
    std::printf("%s\n", ok ? "saved" : "failed");
    return ok ? 0 : 1;
}
