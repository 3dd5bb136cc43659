#pragma once

// The rows of the ledger page (基金账本 of the 我的基金 menu): the account summary it opens on, the
// ledger list, and a ledger's pages 持仓明细, 收益分析 and 交易记录.

#include "sweep.h"

#include "fund_ledger/account_summary_widget.h"
#include "fund_ledger/dialogs/asset_detail_dialog.h"
#include "fund_ledger/dialogs/group_detail_dialog.h"
#include "fund_ledger/dialogs/group_management_dialog.h"
#include "fund_ledger/dialogs/ledger_edit_dialog.h"
#include "fund_ledger/dialogs/new_group_dialog.h"
#include "fund_ledger/fund_ledger_widget.h"
#include "fund_ledger/holding_detail_widget.h"
#include "fund_ledger/ledger_selector_widget.h"
#include "fund_ledger/profit_statistics_widget.h"
#include "fund_ledger/transaction_record_widget.h"
#include "services/ledger.h"

#include <QButtonGroup>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

namespace sweep {

inline FundLedgerWidget *open_ledger_page(Program &program)
{
    return program.open_page<FundLedgerWidget>(program.window->act_fund_ledger);
}

// The ledger page with the program's ledger chosen and its page `nav` (0 持仓明细, 1 收益分析,
// 2 交易记录) clicked; `part` the view of it.
template <class Page>
std::function<QWidget *(Program &)> ledger_view(int nav, std::function<QWidget *(Page *)> part = {})
{
    return [nav, part](Program &program) -> QWidget * {
        FundLedgerWidget *page = open_ledger_page(program);
        if (!page)
            return nullptr;
        QComboBox *combo = page->ledger_selector->ledger_combo;
        const int index = [&] {
            int found = -1;
            (void)QTest::qWaitFor(
                [&] {
                    return (found = combo->findData(
                                QVariant::fromValue(services::LedgerId(program.ledger_id)))) >= 0;
                },
                10000);
            return found;
        }();
        if (index < 0 || !choose(combo, index))
            return nullptr;
        QTest::mouseClick(page->nav_button_group->button(nav), Qt::LeftButton);
        QWidget *shown = page->content_stack->currentWidget();
        auto *view = qobject_cast<Page *>(shown);
        if (!view)
            return nullptr;
        return part ? part(view) : view;
    };
}

// A part of the account summary the ledger page opens on.
inline std::function<QWidget *(Program &)> summary_part(std::function<QWidget *(AccountSummaryWidget *)> part)
{
    return [part](Program &program) -> QWidget * {
        FundLedgerWidget *page = open_ledger_page(program);
        QWidget *view = page ? part(page->account_summary_widget) : nullptr;
        // A part on a tab of the summary is seen once the user clicks its tab.
        QTabWidget *tabs = view ? Program::tabs_around(view) : nullptr;
        if (tabs && ancestor<AccountSummaryWidget>(tabs)) {
            int index = -1;
            for (int i = 0; i < tabs->count() && index < 0; ++i)
                index = tabs->widget(i)->isAncestorOf(view) ? i : -1;
            if (!Program::click_tab(tabs, index))
                return nullptr;
        }
        return view;
    };
}

// The tab `tab` of 收益分析 clicked.
inline std::function<QWidget *(Program &)> statistics_tab(QWidget *ProfitStatisticsWidget::*tab)
{
    return ledger_view<ProfitStatisticsWidget>(1, [tab](ProfitStatisticsWidget *page) -> QWidget * {
        const int index = page->tab_widget->indexOf(page->*tab);
        return Program::click_tab(page->tab_widget, index) ? page->*tab : nullptr;
    });
}

inline QList<Row> ledger_summary_rows()
{
    const QString ledger = QStringLiteral("/fund_ledger/");
    const QString user = QStringLiteral("/fund_ledger/user/{user}/");
    QList<Row> rows = {
        {ledger + "ledgers", "基金账本 账本列表",
         [](Program &program) -> QWidget * {
             FundLedgerWidget *page = open_ledger_page(program);
             return page ? page->ledger_selector : nullptr;
         },
         [](QWidget *view) {
             return qobject_cast<LedgerSelectorWidget *>(view)->ledger_combo->count() >= 2;
         }},
        {user + "ledger/statistics", "基金账本 账户汇总",
         summary_part([](AccountSummaryWidget *page) -> QWidget * {
             return page->market_value_value->parentWidget();
         }),
         [](QWidget *view) {
             auto *page = ancestor<AccountSummaryWidget>(view);
             return page && page->market_value_value->text() != QStringLiteral("--");
         }},
        {user + "ledgers-with-holdings", "基金账本 各账本基金",
         summary_part([](AccountSummaryWidget *page) -> QWidget * { return page->funds_table; })},
        {user + "yield-trend", "基金账本 汇总收益走势",
         summary_part([](AccountSummaryWidget *page) -> QWidget * { return page->trend_chart_view; })},
    };
    return rows;
}

inline QList<Row> ledger_page_rows()
{
    const QString ledger = QStringLiteral("/fund_ledger/");
    QList<Row> rows = {
        {ledger + "{ledger}/holdings", "持仓明细",
         ledger_view<HoldingDetailWidget>(0, [](HoldingDetailWidget *page) { return page->holding_tree; })},
        {ledger + "{ledger}/holding-groups", "持仓明细 分组显示",
         ledger_view<HoldingDetailWidget>(
             0,
             [](HoldingDetailWidget *page) -> QWidget * {
                 if (!QTest::qWaitFor([page] { return page->holding_tree->topLevelItemCount() > 0; }, 10000))
                     return nullptr;
                 return choose(page->mode_combo, 1) ? page->holding_tree : nullptr;
             })},
        {ledger + "{ledger}/transactions/fund/{code}", "持仓明细 交易记录",
         ledger_view<HoldingDetailWidget>(
             0,
             [](HoldingDetailWidget *page) -> QWidget * {
                 QTreeWidget *tree = page->holding_tree;
                 if (!QTest::qWaitFor([tree] { return tree->topLevelItemCount() > 0; }, 10000))
                     return nullptr;
                 const QRect row = tree->visualItemRect(tree->topLevelItem(0));
                 QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row.center());
                 return page->transaction_tree;
             })},
        {ledger + "{ledger}/holdings/profit-trend", "收益分析 收益走势",
         statistics_tab(&ProfitStatisticsWidget::profit_trend_tab)},
        {ledger + "{ledger}/holdings/market-value-trend", "收益分析 资产走势",
         statistics_tab(&ProfitStatisticsWidget::asset_trend_tab)},
        {ledger + "{ledger}/holdings/daily-profit", "收益分析 收益日历",
         statistics_tab(&ProfitStatisticsWidget::profit_calendar_tab), Shows::figures_in_labels},
        {ledger + "{ledger}/holdings/stock-portfolio", "收益分析 股票组合",
         statistics_tab(&ProfitStatisticsWidget::stock_portfolio_tab)},
        {ledger + "{ledger}/transactions_pagination", "交易记录", ledger_view<TransactionRecordWidget>(2)},
    };
    return rows;
}

// The holdings of the program's ledger on 持仓明细, once they came.
inline HoldingDetailWidget *holdings_page(Program &program)
{
    auto *tree = qobject_cast<QTreeWidget *>(ledger_view<HoldingDetailWidget>(
        0, [](HoldingDetailWidget *page) { return page->holding_tree; })(program));
    if (!tree || !QTest::qWaitFor([tree] { return tree->topLevelItemCount() > 0; }, 10000))
        return nullptr;
    return ancestor<HoldingDetailWidget>(tree);
}

// 管理分组 of 持仓明细 (a dialog run with exec()), and in it `then`.
inline void in_group_management(Program &program, const std::function<void(GroupManagementDialog *)> &then)
{
    HoldingDetailWidget *page = holdings_page(program);
    if (!page)
        return;
    when_modal<GroupManagementDialog>([then](GroupManagementDialog *dialog) {
        then(dialog);
        dialog->reject();
    });
    QTest::mouseClick(page->btn_manage_group, Qt::LeftButton);
}

// The rows of the dialogs the ledger page opens: 资产详情 of a holding's 详情 button, 编辑 of 管理账本,
// a group of 管理分组 and its 新增组合.
inline QList<Row> ledger_dialog_rows()
{
    const QString ledger = QStringLiteral("/fund_ledger/");
    Row asset_detail{ledger + "{ledger}/holdings/{code}/daily-profit", "资产详情 每日收益"};
    asset_detail.open_modal = [](Program &program, const std::function<void(QWidget *)> &check) {
        HoldingDetailWidget *page = holdings_page(program);
        if (!page)
            return;
        auto *button = qobject_cast<QPushButton *>(
            page->holding_tree->itemWidget(page->holding_tree->topLevelItem(0), 13));
        if (!button)
            return;
        when_modal<AssetDetailDialog>([check](AssetDetailDialog *dialog) {
            check(dialog->profit_chart_view);
            dialog->reject();
        });
        QTest::mouseClick(button, Qt::LeftButton);
    };
    Row edit{ledger + "ledger/{ledger}", "管理账本 编辑"};
    edit.figures = [](QWidget *view) {
        return !qobject_cast<LedgerEditDialog *>(view)->name_edit->text().isEmpty();
    };
    edit.open_modal = [](Program &program, const std::function<void(QWidget *)> &check) {
        FundLedgerWidget *page = open_ledger_page(program);
        if (!page)
            return;
        LedgerSelectorWidget *selector = page->ledger_selector;
        const int ledger_id = program.ledger_id;
        when_modal<QDialog>([selector, check, ledger_id](QDialog *manage) {
            QListWidget *list = selector->ledger_list;
            QListWidgetItem *chosen = nullptr;
            (void)QTest::qWaitFor(
                [&] {
                    for (int i = 0; list && i < list->count() && !chosen; ++i) {
                        if (list->item(i)->data(Qt::UserRole) ==
                            QVariant::fromValue(services::LedgerId(ledger_id)))
                            chosen = list->item(i);
                    }
                    return chosen != nullptr;
                },
                10000);
            if (chosen) {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualItemRect(chosen).center());
                when_modal<LedgerEditDialog>([check](LedgerEditDialog *dialog) {
                    check(dialog);
                    dialog->reject();
                });
                QTest::mouseClick(selector->btn_edit, Qt::LeftButton);
            }
            manage->reject();
        });
        QTest::mouseClick(selector->btn_manage, Qt::LeftButton);
    };
    Row group{ledger + "holding-groups/{group}", "管理分组 组合详情"};
    group.figures = [](QWidget *view) {
        return qobject_cast<GroupDetailDialog *>(view)->group_name_label->text() ==
               QStringLiteral("稳健组合");
    };
    group.open_modal = [](Program &program, const std::function<void(QWidget *)> &check) {
        in_group_management(program, [check](GroupManagementDialog *manage) {
            QListWidget *list = manage->group_list;
            if (!QTest::qWaitFor([list] { return list->count() > 0; }, 10000))
                return;
            when_modal<GroupDetailDialog>([check](GroupDetailDialog *dialog) {
                check(dialog);
                dialog->reject();
            });
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(0)).center());
        });
    };
    Row add{ledger + "{ledger}/holdings/ungrouped", "管理分组 新增组合"};
    add.open_modal = [](Program &program, const std::function<void(QWidget *)> &check) {
        in_group_management(program, [check](GroupManagementDialog *manage) {
            when_modal<NewGroupDialog>([check](NewGroupDialog *dialog) {
                check(dialog->fund_list);
                dialog->reject();
            });
            QTest::mouseClick(manage->btn_new, Qt::LeftButton);
        });
    };
    return {asset_detail, edit, group, add};
}

} // namespace sweep
