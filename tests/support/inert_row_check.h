#pragma once

#include "components/delegated_table.h"
#include "components/fund_detail_opener.h"

#include "client_idle.h"
#include "local_service.h"

#include <QAction>
#include <QMenu>
#include <QTreeWidgetItem>
#include <QtTest>

#include <memory>

// Checks that a row of a fund list table without a readable fund code is inert: it is not followed,
// it gives no fund code, its menu offers neither following nor the fund's archive, and triggering
// either action on it sends no request and opens no window. Fails the running test otherwise (check
// QTest::currentTestFailed() after the call).
inline void verify_inert_row(DelegatedTable *table, QTreeWidgetItem *item, LocalService &service)
{
    QVERIFY(item);
    QCOMPARE(item->data(0, Qt::UserRole + 1).toString(), QStringLiteral("unfollowed"));
    QVERIFY(item->icon(0).isNull());
    QCOMPARE(DelegatedTable::row_fund_code(item), QString());
    QCOMPARE(DelegatedTable::row_fund_code(item, true), QString());
    std::unique_ptr<QMenu> menu(table->build_context_menu(item));
    QVERIFY(menu);
    int enabled = 0;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator() && action->isEnabled())
            ++enabled;
    }
    QCOMPARE(enabled, 0);

    QStringList opened;
    FundDetailOpener::set_handler(
        [&opened](const QString &code, std::optional<FundPrimaryClassification>) { opened.append(code); });
    const int sent = service.request_count();
    table->setCurrentItem(item);
    table->_on_action_add_followed();
    table->on_action_view_archive();
    // With the client idle, a request made has been answered (and so recorded), and a window the
    // answer opens has been opened.
    QTRY_VERIFY(client_idle());
    FundDetailOpener::set_handler({});
    QCOMPARE(service.request_count(), sent);
    QCOMPARE(opened, QStringList());
}
