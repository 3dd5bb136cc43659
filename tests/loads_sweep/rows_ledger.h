#pragma once

// The rows of the ledger page (基金账本 of the 我的基金 menu): the account summary it opens on, the
// ledger list, and a ledger's pages 持仓明细, 收益分析 and 交易记录.

#include "sweep.h"

#include "fund_ledger/account_summary_widget.h"
#include "fund_ledger/fund_ledger_widget.h"
#include "fund_ledger/holding_detail_widget.h"
#include "fund_ledger/ledger_selector_widget.h"
#include "fund_ledger/profit_statistics_widget.h"
#include "fund_ledger/transaction_record_widget.h"
#include "services/ledger.h"

#include <QButtonGroup>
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
                [&] { return (found = combo->findData(QVariant::fromValue(services::LedgerId(program.ledger_id)))) >= 0; },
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
        return page ? part(page->account_summary_widget) : nullptr;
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
         [](QWidget *view) { return qobject_cast<LedgerSelectorWidget *>(view)->ledger_combo->count() >= 2; }},
        {user + "ledger/statistics", "基金账本 账户汇总",
         summary_part([](AccountSummaryWidget *page) -> QWidget * { return page->market_value_value->parentWidget(); }),
         [](QWidget *view) {
             auto *page = ancestor<AccountSummaryWidget>(view);
             return page && page->market_value_value->text() != QStringLiteral("--");
         }},
        {user + "ledgers-with-holdings", "基金账本 各账本基金",
         summary_part([](AccountSummaryWidget *page) -> QWidget * { return page->funds_table; })},
        {user + "yield-trend", "基金账本 汇总收益走势",
         summary_part([](AccountSummaryWidget *page) -> QWidget * { return page->trend_chart_view; })},
    };
    known_faults(rows, ledger + "ledgers",
                 {{Step::Told, "基金账本: a hung load of its ledger list is told nowhere", {Fault::Hang}},
                  {Step::Told, "基金账本: a failure of its ledger list behind another page is told nowhere", {}, true},
                  {Step::WayBack, "基金账本: a failed load of its ledger list has no click in place", {}, false, true}});
    known_faults(rows, user + "ledger/statistics",
                 {{Step::Told, "账户汇总: a failure of its totals behind another page is told nowhere", {}, true},
                  {Step::WayBack, "账户汇总: a failed load of its totals has no click in place", {}, false, true}});
    known_faults(rows, user + "ledgers-with-holdings",
                 {{Step::WayBack, "账户汇总: a failed load of its funds list has no click in place", {}, false, true}});
    known_faults(rows, user + "yield-trend",
                 {{Step::WayBack, "账户汇总: a failed load of its yield trend has no click in place", {}, false, true}});
    return rows;
}

inline QList<Row> ledger_page_rows()
{
    const QString ledger = QStringLiteral("/fund_ledger/");
    QList<Row> rows = {
        {ledger + "{ledger}/holdings", "持仓明细",
         ledger_view<HoldingDetailWidget>(0, [](HoldingDetailWidget *page) { return page->holding_tree; })},
        {ledger + "{ledger}/holding-groups", "持仓明细 分组显示",
         ledger_view<HoldingDetailWidget>(0,
                                          [](HoldingDetailWidget *page) -> QWidget * {
                                              if (!QTest::qWaitFor(
                                                      [page] { return page->holding_tree->topLevelItemCount() > 0; },
                                                      10000))
                                                  return nullptr;
                                              return choose(page->mode_combo, 1) ? page->holding_tree : nullptr;
                                          })},
        {ledger + "{ledger}/transactions/fund/{code}", "持仓明细 交易记录",
         ledger_view<HoldingDetailWidget>(0,
                                          [](HoldingDetailWidget *page) -> QWidget * {
                                              QTreeWidget *tree = page->holding_tree;
                                              if (!QTest::qWaitFor([tree] { return tree->topLevelItemCount() > 0; },
                                                                   10000))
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
    known_faults(rows, ledger + "{ledger}/holding-groups",
                 {{Step::NotCurrent, "持仓明细: a failed switch to 分组显示 leaves the listed rows readable and unmarked", {}, false, true}});
    return rows;
}

} // namespace sweep
