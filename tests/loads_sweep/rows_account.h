#pragma once

// The rows of the signed-in user's own reads outside the ledger: 我关注的基金 of the 我的基金 menu, and
// the fund overview the program reads before it opens the detail window of a fund it has not
// stored (a row of the followed funds, opened with a double click).

#include "sweep.h"

#include "my_fund/my_followed_fund_widget.h"

#include <QTreeWidget>

namespace sweep {

inline QList<Row> account_rows()
{
    return {
        {QStringLiteral("/user/my_followed_funds"), "我关注的基金", menu(&MainWindow::act_my_followed_fund)},
        {QStringLiteral("/fund/fund_overview"), "我关注的基金 a fund's detail window",
         [](Program &program) -> QWidget * {
             auto *page = program.open_page<MyFollowedFundWidget>(program.window->act_my_followed_fund);
             if (!page)
                 return nullptr;
             QTreeWidget *table = page->table();
             if (!QTest::qWaitFor([table] { return table->topLevelItemCount() > 0; }, 10000))
                 return nullptr;
             const QRect row = table->visualItemRect(table->topLevelItem(0));
             QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, row.center());
             return page;
         }},
    };
}

} // namespace sweep
