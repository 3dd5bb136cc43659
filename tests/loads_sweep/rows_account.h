#pragma once

// The rows of the signed-in user's own reads outside the ledger (我关注的基金 of the 我的基金 menu), and
// the fund overview the program reads before it opens the detail window of a fund it has not
// stored (查看基金档案 of a list row's menu).

#include "sweep.h"

#include "components/delegated_table.h"
#include "my_fund/my_followed_fund_widget.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>

namespace sweep {

// The user right-clicks row `index` of `table` and picks 查看基金档案 from its menu.
inline bool archive_from_row_menu(QTreeWidget *table, int index,
                                  const QString &entry = QStringLiteral("查看基金档案"))
{
    const QRect row = table->visualItemRect(table->topLevelItem(index));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row.center());
    bool picked = false;
    QTimer::singleShot(0, table, [&picked, entry] {
        (void)QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions()) {
            if (action->text() == entry) {
                picked = true;
                menu->hide();
                action->trigger();
            }
        }
    });
    QContextMenuEvent right(QContextMenuEvent::Mouse, row.center(),
                            table->viewport()->mapToGlobal(row.center()));
    QApplication::sendEvent(table->viewport(), &right);
    return picked;
}

// 我关注的基金; its change: the user unfollows the last fund of the list from its row's menu (the
// service stores it, and the page reads the list again), then chooses the first fund.
inline Row followed_funds_row()
{
    Row row{QStringLiteral("/user/my_followed_funds"), "我关注的基金",
            menu(&MainWindow::act_my_followed_fund)};
    row.change = [](Program &, QWidget *view) {
        auto *page = ancestor<MyFollowedFundWidget>(view);
        QTreeWidget *table = page ? page->table() : nullptr;
        const int count = table ? table->topLevelItemCount() : 0;
        if (count < 2 || !archive_from_row_menu(table, count - 1, QStringLiteral("取消关注")))
            return false;
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualItemRect(table->topLevelItem(0)).center());
        return true;
    };
    return row;
}

inline QList<Row> account_rows()
{
    QList<Row> rows = {
        on(QStringLiteral("menu/我的基金/我关注的基金"), followed_funds_row()),
        {QStringLiteral("/fund/fund_overview"), "开放式基金排行 a row's 查看基金档案",
         [](Program &program) -> QWidget * {
             QWidget *page = program.open_page(program.window->act_open_end_fund_rank);
             auto *table = page ? page->findChild<DelegatedTable *>() : nullptr;
             if (!table || !QTest::qWaitFor([table] { return table->topLevelItemCount() > 0; }, 10000))
                 return nullptr;
             // A fund whose overview is not stored yet (an earlier case stored it): it is asked for.
             if (!TestDatabase::exec(QStringLiteral("DELETE FROM fund_overview")))
                 return nullptr;
             return archive_from_row_menu(table, 0) ? table : nullptr;
         },
         // What the look-up brings: the detail window.
         [](QWidget *) { return FundDetailOpener::window_open(); }},
    };
    rows.last().screen = QStringLiteral("menu/基金排行/开放式基金排行");
    // What the detail window it opens sends is that window's.
    rows.last().leads_to = QStringLiteral("detail/单位净值走势");
    return rows;
}

} // namespace sweep
