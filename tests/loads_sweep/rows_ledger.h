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
#include "fund_ledger/dialogs/transaction_dialog.h"
#include "fund_ledger/fund_ledger_widget.h"
#include "fund_ledger/holding_detail_widget.h"
#include "fund_ledger/ledger_selector_widget.h"
#include "fund_ledger/profit_statistics_widget.h"
#include "fund_ledger/transaction_record_widget.h"
#include "services/ledger.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTreeWidget>

#include <QtCharts/QLineSeries>

namespace sweep {

inline FundLedgerWidget *open_ledger_page(Program &program)
{
    return program.open_page<FundLedgerWidget>(program.window->act_fund_ledger);
}

// The ledger page with the program's ledger chosen and its page `nav` (0 持仓明细, 1 收益分析,
// 2 交易记录) clicked; `part` the view of it. `last`: choosing the page reaches the row's screen
// (Program::reach(true)), not a step after it.
template <class Page>
std::function<QWidget *(Program &)> ledger_view(int nav, std::function<QWidget *(Page *)> part = {},
                                                bool last = true)
{
    return [nav, part, last](Program &program) -> QWidget * {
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
        // The holdings are the page a ledger opens on: choosing the ledger reaches them; the other
        // pages are reached by their button.
        if (nav == 0)
            program.reach(last);
        if (index < 0 || !choose(combo, index))
            return nullptr;
        if (nav != 0)
            program.reach(last);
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

// `row` on `screen`, its route failing once the screen is reached (Row::fails_once_reached).
inline Row once_reached(const QString &screen, Row row)
{
    row = on(screen, std::move(row));
    row.fails_once_reached = true;
    return row;
}

// The tab `tab` of 收益分析 clicked.
inline std::function<QWidget *(Program &)> statistics_tab(QWidget *ProfitStatisticsWidget::*tab)
{
    return [tab](Program &program) -> QWidget * {
        return ledger_view<ProfitStatisticsWidget>(
            1,
            [&program, tab](ProfitStatisticsWidget *page) -> QWidget * {
                const int index = page->tab_widget->indexOf(page->*tab);
                program.reach(true);
                return Program::click_tab(page->tab_widget, index) ? page->*tab : nullptr;
            },
            false)(program);
    };
}

inline QList<Row> ledger_summary_rows()
{
    const QString ledger = QStringLiteral("/fund_ledger/");
    const QString user = QStringLiteral("/fund_ledger/user/{user}/");
    QList<Row> rows =
        on(QStringLiteral("ledger/账户汇总"),
           QList<Row>{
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
           });
    return rows;
}

inline QList<Row> ledger_page_rows()
{
    const QString ledger = QStringLiteral("/fund_ledger/");
    const QString analysis = QStringLiteral("ledger/收益分析/");
    QList<Row> rows =
        on(QStringLiteral("ledger/持仓明细"),
           QList<Row>{
               {ledger + "{ledger}/holdings", "持仓明细",
                ledger_view<HoldingDetailWidget>(
                    0, [](HoldingDetailWidget *page) { return page->holding_tree; })},
               {ledger + "{ledger}/holding-groups", "持仓明细 分组显示",
                ledger_view<HoldingDetailWidget>(
                    0,
                    [](HoldingDetailWidget *page) -> QWidget * {
                        if (!QTest::qWaitFor([page] { return page->holding_tree->topLevelItemCount() > 0; },
                                             10000))
                            return nullptr;
                        return choose(page->mode_combo, 1) ? page->holding_tree : nullptr;
                    })},
           });
    rows << on(QStringLiteral("ledger/持仓明细/交易记录"),
               Row{ledger + "{ledger}/transactions/fund/{code}", "持仓明细 交易记录",
                   [](Program &program) -> QWidget * {
                       return ledger_view<HoldingDetailWidget>(
                           0, [&program](HoldingDetailWidget *page) -> QWidget * {
                               QTreeWidget *tree = page->holding_tree;
                               if (!QTest::qWaitFor([tree] { return tree->topLevelItemCount() > 0; }, 10000))
                                   return nullptr;
                               program.reach();
                               const QRect row = tree->visualItemRect(tree->topLevelItem(0));
                               QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row.center());
                               return page->transaction_tree;
                           })(program);
                   }});
    rows << QList<Row>{
        // The page opens on its first tab.
        once_reached(analysis + "基金收益排行",
                     {ledger + "{ledger}/holdings", "收益分析 基金收益排行",
                      ledger_view<ProfitStatisticsWidget>(
                          1, [](ProfitStatisticsWidget *page) { return page->profit_rank_tab; })}),
        on(analysis + "收益走势", {ledger + "{ledger}/holdings/profit-trend", "收益分析 收益走势",
                                   statistics_tab(&ProfitStatisticsWidget::profit_trend_tab)}),
        on(analysis + "资产走势", {ledger + "{ledger}/holdings/market-value-trend", "收益分析 资产走势",
                                   statistics_tab(&ProfitStatisticsWidget::asset_trend_tab)}),
        once_reached(analysis + "基金占比", {ledger + "{ledger}/holdings", "收益分析 基金占比",
                                             statistics_tab(&ProfitStatisticsWidget::fund_ratio_tab)}),
        on(analysis + "收益日历",
           {ledger + "{ledger}/holdings/daily-profit", "收益分析 收益日历",
            statistics_tab(&ProfitStatisticsWidget::profit_calendar_tab), Shows::figures_in_labels}),
        on(analysis + "重仓分析", {ledger + "{ledger}/holdings/stock-portfolio", "收益分析 股票组合",
                                   statistics_tab(&ProfitStatisticsWidget::stock_portfolio_tab)}),
        // The allocation and the map show what the page's holdings read brought: nothing of their own.
        reads_nothing(analysis + "资产配置", "收益分析 资产配置",
                      statistics_tab(&ProfitStatisticsWidget::asset_allocation_tab)),
        reads_nothing(analysis + "资产地图", "收益分析 资产地图",
                      statistics_tab(&ProfitStatisticsWidget::asset_map_tab)),
        once_reached(analysis + "分组排名", {ledger + "{ledger}/holding-groups", "收益分析 分组排名",
                                             statistics_tab(&ProfitStatisticsWidget::group_rank_tab)}),
        on(QStringLiteral("ledger/交易记录"), {ledger + "{ledger}/transactions_pagination", "交易记录",
                                               ledger_view<TransactionRecordWidget>(2)}),
    };
    return rows;
}

// The holdings of the program's ledger on 持仓明细, once they came.
inline HoldingDetailWidget *holdings_page(Program &program)
{
    auto *tree = qobject_cast<QTreeWidget *>(ledger_view<HoldingDetailWidget>(
        0, [](HoldingDetailWidget *page) { return page->holding_tree; }, false)(program));
    if (!tree || !QTest::qWaitFor([tree] { return tree->topLevelItemCount() > 0; }, 10000))
        return nullptr;
    return ancestor<HoldingDetailWidget>(tree);
}

// 管理分组 of 持仓明细 (a dialog run with exec()), and in it `then`.
// `last`: the dialog is the screen reached (Program::reach(true)).
inline void in_group_management(Program &program, const std::function<void(GroupManagementDialog *)> &then,
                                bool last = false)
{
    HoldingDetailWidget *page = holdings_page(program);
    if (!page)
        return;
    if (last)
        program.reach(true);
    when_modal<GroupManagementDialog>([then](GroupManagementDialog *dialog) {
        then(dialog);
        dialog->reject();
    });
    QTest::mouseClick(page->btn_manage_group, Qt::LeftButton);
}

// A dialog's row: `route` read by the dialog on `screen` that `open` opens, into the view
// `part` picks of it.
using ModalOpen = std::function<void(Program &, const std::function<void(QWidget *)> &)>;
template <class D>
Row dialog_row(const QString &screen, const QString &route, const QString &name,
               std::function<ModalOpen(std::function<QWidget *(D *)>)> opener,
               std::function<QWidget *(D *)> part, std::function<bool(QWidget *)> figures = {})
{
    Row row{route, name};
    row.screen = screen;
    row.figures = std::move(figures);
    row.open_modal = opener(std::move(part));
    // The pages on the way to the dialog read some of its routes as well.
    row.fails_once_reached = true;
    return row;
}

// 资产详情 of the first holding's 详情 button.
inline ModalOpen asset_detail(std::function<QWidget *(AssetDetailDialog *)> part)
{
    return [part](Program &program, const std::function<void(QWidget *)> &check) {
        HoldingDetailWidget *page = holdings_page(program);
        if (!page)
            return;
        auto *button = qobject_cast<QPushButton *>(
            page->holding_tree->itemWidget(page->holding_tree->topLevelItem(0), 13));
        if (!button)
            return;
        when_modal<AssetDetailDialog>([check, part](AssetDetailDialog *dialog) {
            check(part(dialog));
            dialog->reject();
        });
        program.reach(true);
        QTest::mouseClick(button, Qt::LeftButton);
    };
}

// The dialog of the button `text` of 持仓明细 (not of a row), the first holding chosen.
template <class D> ModalOpen holding_button(const QString &text, std::function<QWidget *(D *)> part)
{
    return [text, part](Program &program, const std::function<void(QWidget *)> &check) {
        HoldingDetailWidget *page = holdings_page(program);
        if (!page)
            return;
        QTreeWidget *tree = page->holding_tree;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(tree->topLevelItem(0)).center());
        QPushButton *opener = nullptr;
        for (QPushButton *button : page->findChildren<QPushButton *>()) {
            if (button->text() == text && button->isVisible() && !tree->isAncestorOf(button))
                opener = button;
        }
        if (!opener)
            return;
        when_modal<D>([check, part](D *dialog) {
            check(part(dialog));
            dialog->reject();
        });
        program.reach(true);
        QTest::mouseClick(opener, Qt::LeftButton);
    };
}

// 加仓 of 持仓明细: its fund's net value of the day is looked up.
inline ModalOpen add_to_holding(std::function<QWidget *(TransactionDialog *)> part)
{
    return holding_button<TransactionDialog>(QStringLiteral("加仓"), std::move(part));
}

// A dialog of a button of 持仓明细 that reads nothing as it opens: the sweep checks that it sends
// no GET.
inline Row dialog_reads_nothing(const QString &button)
{
    Row row{QString(), button};
    row.screen = QStringLiteral("ledger/持仓明细/") + button;
    row.open_modal = holding_button<QDialog>(button, [](QDialog *dialog) -> QWidget * { return dialog; });
    return row;
}

// 管理分组 of 持仓明细.
inline ModalOpen group_management(std::function<QWidget *(GroupManagementDialog *)> part)
{
    return [part](Program &program, const std::function<void(QWidget *)> &check) {
        in_group_management(
            program, [check, part](GroupManagementDialog *dialog) { check(part(dialog)); }, true);
    };
}

// 管理分组's first group clicked: its 组合详情.
inline ModalOpen group_detail(std::function<QWidget *(GroupDetailDialog *)> part)
{
    return [part](Program &program, const std::function<void(QWidget *)> &check) {
        in_group_management(program, [&program, check, part](GroupManagementDialog *manage) {
            QListWidget *list = manage->group_list;
            if (!QTest::qWaitFor([list] { return list->count() > 0; }, 10000))
                return;
            when_modal<GroupDetailDialog>([check, part](GroupDetailDialog *dialog) {
                check(part(dialog));
                dialog->reject();
            });
            program.reach(true);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(0)).center());
        });
    };
}

// 管理分组's 新增组合.
inline ModalOpen new_group(std::function<QWidget *(NewGroupDialog *)> part)
{
    return [part](Program &program, const std::function<void(QWidget *)> &check) {
        in_group_management(program, [&program, check, part](GroupManagementDialog *manage) {
            when_modal<NewGroupDialog>([check, part](NewGroupDialog *dialog) {
                check(part(dialog));
                dialog->reject();
            });
            program.reach(true);
            QTest::mouseClick(manage->btn_new, Qt::LeftButton);
        });
    };
}

// Whether a label of `view` (a tile) shows a figure.
inline bool tile_figure(QWidget *view)
{
    auto *label = qobject_cast<QLabel *>(view);
    return label && label->text().contains(QRegularExpression(QStringLiteral("\\d")));
}

// The rows of the dialogs the ledger page opens: 资产详情 of a holding's 详情 button, 编辑 of 管理账本,
// a group of 管理分组 and its 新增组合.
inline QList<Row> ledger_dialog_rows()
{
    const QString ledger = QStringLiteral("/fund_ledger/");
    const QString detail = QStringLiteral("ledger/持仓明细/详情");
    const QString group_screen = QStringLiteral("ledger/GroupManagementDialog/组合列表");
    const QString new_screen = QStringLiteral("ledger/GroupManagementDialog/新增组合");
    QList<Row> rows = {
        dialog_row<AssetDetailDialog>(detail, ledger + "{ledger}/holdings/{code}/daily-profit",
                                      "资产详情 每日收益", asset_detail,
                                      [](AssetDetailDialog *dialog) { return dialog->profit_chart_view; }),
        // 持有天数 and 持仓占比 come from the ledger's holdings.
        dialog_row<AssetDetailDialog>(
            detail, ledger + "{ledger}/holdings", "资产详情 持仓占比", asset_detail,
            [](AssetDetailDialog *dialog) { return dialog->label_holding_percent; }, tile_figure),
        dialog_row<AssetDetailDialog>(detail, ledger + "{ledger}/transactions/fund/{code}",
                                      "资产详情 交易记录", asset_detail,
                                      [](AssetDetailDialog *dialog) { return dialog->transaction_tree; }),
        // 业绩走势's 沪深300 line: the index is held, and drawn beside the fund line where that is
        // drawn (it is cut to the fund's stored days: a fund whose kind no list here gives has none).
        dialog_row<AssetDetailDialog>(
            detail, QStringLiteral("/index/stock_zh_index_daily"), "资产详情 沪深300", asset_detail,
            [](AssetDetailDialog *dialog) { return dialog->index_line; },
            [](QWidget *view) {
                auto *dialog = ancestor<AssetDetailDialog>(view);
                return dialog && !dialog->compare_index_hist.isEmpty() &&
                       (!dialog->upper_series ||
                        (dialog->compare_series && dialog->compare_series->count() > 0));
            }),
        dialog_row<GroupDetailDialog>(
            group_screen, ledger + "holding-groups/{group}", "管理分组 组合详情", group_detail,
            [](GroupDetailDialog *dialog) { return dialog; },
            [](QWidget *view) {
                return qobject_cast<GroupDetailDialog *>(view)->group_name_label->text() ==
                       QStringLiteral("稳健组合");
            }),
        dialog_row<NewGroupDialog>(new_screen, ledger + "{ledger}/holdings/ungrouped", "管理分组 新增组合",
                                   new_group, [](NewGroupDialog *dialog) { return dialog->fund_list; }),
        // The net value of the day, looked up as 加仓 opens: told on the note beside its field. Its
        // answer is the value in the field, or the note that the day (today, whose value the service
        // publishes only later) has none.
        dialog_row<TransactionDialog>(
            QStringLiteral("ledger/持仓明细/加仓"), QStringLiteral("/fund/open_fund_history_net_value"),
            "加仓 当日净值", add_to_holding, [](TransactionDialog *dialog) { return dialog->nav_note; },
            [](QWidget *view) {
                auto *dialog = ancestor<TransactionDialog>(view);
                return dialog &&
                       (!dialog->nav_edit->text().isEmpty() ||
                        dialog->nav_note->text().endsWith(QStringLiteral(" 没有净值, 请输入当日净值")));
            }),
        dialog_reads_nothing(QStringLiteral("添加基金")),
        dialog_reads_nothing(QStringLiteral("赎回")),
        dialog_reads_nothing(QStringLiteral("转换")),
        dialog_reads_nothing(QStringLiteral("分红")),
        dialog_reads_nothing(QStringLiteral("删除")),
        // 管理分组 itself: its groups.
        dialog_row<GroupManagementDialog>(QStringLiteral("ledger/持仓明细/管理分组"),
                                          ledger + "{ledger}/holding-groups", "管理分组", group_management,
                                          [](GroupManagementDialog *dialog) { return dialog->group_list; }),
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
        Program *at = &program;
        when_modal<QDialog>([selector, check, ledger_id, program = at](QDialog *manage) {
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
                program->reach();
                QTest::mouseClick(selector->btn_edit, Qt::LeftButton);
            }
            manage->reject();
        });
        QTest::mouseClick(selector->btn_manage, Qt::LeftButton);
    };
    edit.screen = QStringLiteral("ledger/管理账本/编辑");
    rows << edit;
    return rows;
}

} // namespace sweep
