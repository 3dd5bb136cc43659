/*
 * Builds rows that each tie one service route to the view it fills in a detail window. The helpers
 * return closures instead of widgets, because the rows are made before a window is open; the
 * window opens when a closure is called with the running Program. A closure returns the view, or
 * null if the page could not be reached. Where several routes feed one view, some rows add a
 * second closure that climbs from the view to its page and looks for what their own route brings.
 */
#pragma once

// The rows of the detail windows: each tab of the window of an open-end fund, the first tab of an
// exchange-traded and of a money-market fund's window, opened through the opener a list row's
// button ends in.

#include "sweep.h"

#include "fund_detail/cumulative_net_value_trend_widget.h"
#include "fund_detail/fund_analysis_widget.h"
#include "fund_detail/fund_announcement_widget.h"
#include "fund_detail/fund_dividend_widget.h"
#include "fund_detail/fund_manager_widget.h"
#include "fund_detail/fund_overview_widget.h"
#include "fund_detail/fund_performance_widget.h"
#include "fund_detail/fund_split_widget.h"
#include "fund_detail/unit_net_value_trend_widget.h"

#include <QLineSeries>
#include <QTreeWidget>

namespace sweep {

// The tab `tab` of the open-end fund's window; `part` picks the view of it the route fills.
template <class Page>
std::function<QWidget *(Program &)> detail_tab(const QString &tab, std::function<QWidget *(Page *)> part = {})
{
    // The tab name and `part` are captured by value, since the closure is called after this
    // function has returned.
    return [tab, part](Program &program) -> QWidget * {
        auto *page = qobject_cast<Page *>(program.open_detail(Program::fund_of(SampleData::Kind::OpenEnd),
                                                              FundPrimaryClassification::OpenEndFund, tab));
        // The cast gives null both when no page came back and when the page is of another class,
        // so `part` never receives a null page. With QWidget as Page, any widget passes the cast.
        if (!page)
            return nullptr;
        // An empty `part` tests as false, and then the whole page is the view.
        return part ? part(page) : page;
    };
}

// The first tab of the window of a fund of `kind`.
inline std::function<QWidget *(Program &)> first_tab(SampleData::Kind kind, FundPrimaryClassification type)
{
    // The two arguments must describe the same sort of fund: `kind` picks the sample fund and
    // `type` is the classification its window is opened with. The page is returned without a check
    // of its class.
    return [kind, type](Program &program) -> QWidget * {
        return program.open_detail(Program::fund_of(kind), type);
    };
}

// The user clicks the button `text` of `page` (a category, a range).
inline bool click_text(QWidget *page, const QString &text)
{
    // The text must match exactly. A button on a hidden page is passed over, because isVisible()
    // is false when an ancestor is hidden. Only the first match is clicked, and false means that
    // nothing was clicked.
    for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
        if (button->text() == text && button->isVisible()) {
            QTest::mouseClick(button, Qt::LeftButton);
            return true;
        }
    }
    return false;
}

// Makes a check that passes once the list has at least one top-level row. `tree` is asked again at
// each call, so a list that appears later is still found, and a null list counts as not filled.
inline std::function<bool(QWidget *)> rows_in(std::function<QTreeWidget *(QWidget *)> tree)
{
    return [tree](QWidget *view) {
        QTreeWidget *list = tree(view);
        return list && list->topLevelItemCount() > 0;
    };
}

// The announcements of category `button` of 基金公告.
inline std::function<QWidget *(Program &)> announcements(const QString &button)
{
    return [button](Program &program) -> QWidget * {
        auto *page = qobject_cast<FundAnnouncementWidget *>(
            program.open_detail(Program::fund_of(SampleData::Kind::OpenEnd),
                                FundPrimaryClassification::OpenEndFund, QStringLiteral("基金公告")));
        // Opening the tab starts a read of its own into this table, so the category is clicked
        // only once that read has brought rows. Without the wait, rows of the first read could be
        // taken for those of the category. After 10 seconds without a row the closure gives up and
        // returns null.
        if (!page ||
            !QTest::qWaitFor([page] { return page->tw_announcement->topLevelItemCount() > 0; }, 10000))
            return nullptr;
        // The three rows of this tab return the same table; they differ in their route and in
        // whether a category is clicked first.
        return click_text(page, button) ? page->tw_announcement : nullptr;
    };
}

// The tab `tab` of the window of a money-market fund.
inline std::function<QWidget *(Program &)> money_tab(const QString &tab)
{
    // No page class is asked for, so this serves tabs of different classes, and the view is the
    // page open_detail returns.
    return [tab](Program &program) {
        return program.open_detail(Program::fund_of(SampleData::Kind::MoneyMarket),
                                   FundPrimaryClassification::MoneyMarketFund, tab);
    };
}

// One route can stand in several rows: open_fund_history_net_value fills both 单位净值走势 and 累计收益率走势.
// The screen and the route together pick a row for a known fault. The fault listed for
// detail/累计收益率走势 with that route marks the row of the fund's own curve, but not the index row of
// the same screen, whose route differs, nor the 单位净值走势 row, whose screen differs.
inline QList<Row> detail_trend_rows()
{
    const QString fund = QStringLiteral("/fund/");
    // The screen names keep the three kinds of window apart by how they begin. A known fault given
    // for "detail/" would cover detail/分红送配 but not money detail/基金收益走势, since with_known compares
    // from the start of the name.
    QList<Row> rows = {
        on(QStringLiteral("detail/单位净值走势"),
           {fund + "open_fund_history_net_value", "单位净值走势",
            detail_tab<FundUnitNetValueTrendWidget>(
                QString(), [](FundUnitNetValueTrendWidget *page) { return page->figures; })}),
        on(QStringLiteral("exchange detail/单位净值走势"),
           {fund + "exchange_fund_history_net_value", "场内基金 单位净值走势",
            first_tab(SampleData::Kind::ExchangeTraded, FundPrimaryClassification::ExchangeTradedFund)}),
        on(QStringLiteral("money detail/基金收益走势"),
           {fund + "money_fund_history_earnings", "货币基金 万份收益走势",
            first_tab(SampleData::Kind::MoneyMarket, FundPrimaryClassification::MoneyMarketFund)}),
        on(QStringLiteral("detail/累计收益率走势"),
           {QStringLiteral("/index/stock_zh_index_daily"), "累计收益率走势 沪深300",
            detail_tab<FundCumulativeNetValueTrendWidget>(
                QStringLiteral("累计收益率走势"),
                [](FundCumulativeNetValueTrendWidget *page) { return page->figures; }),
            [](QWidget *view) {
                // The fund's own curve is drawn in the same `figures` view, so a filled view does
                // not prove that the index arrived. This check asks for at least one point in the
                // comparison series, and a page or series that is missing counts as not loaded.
                auto *page = ancestor<FundCumulativeNetValueTrendWidget>(view);
                return page && page->_compare_series && page->_compare_series->count() > 0;
            }}),
        // The fund's own curve of the tab.
        on(QStringLiteral("detail/累计收益率走势"),
           {fund + "open_fund_history_net_value", "累计收益率走势 累计收益率",
            detail_tab<FundCumulativeNetValueTrendWidget>(
                QStringLiteral("累计收益率走势"),
                [](FundCumulativeNetValueTrendWidget *page) { return page->figures; })}),
        on(QStringLiteral("detail/分红送配"),
           {fund + "fund_dividend_by_fund_code", "分红送配 分红",
            detail_tab<fund_detail::FundDividendWidget>(
                QStringLiteral("分红送配"),
                [](fund_detail::FundDividendWidget *page) { return page->table; })}),
        on(QStringLiteral("detail/分红送配"),
           {fund + "fund_announcement_dividend_em", "分红送配 公告",
            detail_tab<fund_detail::FundDividendWidget>(
                QStringLiteral("分红送配"),
                [](fund_detail::FundDividendWidget *page) { return page->tw_announcement; })}),
        on(QStringLiteral("detail/基金拆分"),
           {fund + "fund_split_by_fund_code", "基金拆分",
            detail_tab<fund_detail::FundSplitWidget>(
                QStringLiteral("基金拆分"),
                [](fund_detail::FundSplitWidget *page) { return page->split_table; })}),
    };
    // The money-market fund's yields come with its first tab's read.
    rows << reads_nothing(QStringLiteral("money detail/7日年化收益率走势"), "货币基金 7日年化收益率走势",
                          money_tab(QStringLiteral("7日年化收益率走势")));
    return rows;
}

// fund_basic_info has two rows here, one for the open-end window and one for the money-market
// window. They are told apart by screen, and the second gives Shows::figures_in_labels instead of
// a check of its own.
inline QList<Row> detail_tab_rows()
{
    const QString fund = QStringLiteral("/fund/");
    // The four holdings and allocation tabs use QWidget as their page class and name no part, so
    // their view is the whole page, whatever its class.
    QList<Row> rows = {
        on(QStringLiteral("detail/基金业绩"),
           {fund + "fund_individual_achievement_xq", "基金业绩",
            detail_tab<FundPerformanceWidget>(
                QStringLiteral("基金业绩"),
                [](FundPerformanceWidget *page) { return page->table_performance; })}),
        on(QStringLiteral("detail/基金分析"),
           {fund + "fund_individual_analysis_xq_df", "基金分析 风险",
            detail_tab<FundAnalysisWidget>(QStringLiteral("基金分析"),
                                           [](FundAnalysisWidget *page) { return page->risk_figures; })}),
        on(QStringLiteral("detail/基金分析"),
           {fund + "fund_individual_profit_probability_xq", "基金分析 盈利概率",
            detail_tab<FundAnalysisWidget>(QStringLiteral("基金分析"),
                                           [](FundAnalysisWidget *page) { return page->table_profit; })}),
        on(QStringLiteral("detail/基金概况"),
           {fund + "fund_basic_info", "基金概况",
            detail_tab<FundOverviewWidget>(QStringLiteral("基金概况"),
                                           [](FundOverviewWidget *page) { return page->profile; }),
            [](QWidget *view) {
                // The check takes "--" as the label's unfilled state. Any other text counts as
                // loaded, so a change of that placeholder in the page has to be made here too, or
                // the check would pass before the data arrives.
                auto *page = ancestor<FundOverviewWidget>(view);
                return page && page->lb_invest_target->text() != QStringLiteral("--");
            }}),
        on(QStringLiteral("detail/基金持仓"),
           {fund + "fund_portfolio_stock_hold", "基金持仓", detail_tab<QWidget>(QStringLiteral("基金持仓"))}),
        on(QStringLiteral("detail/债券持仓"),
           {fund + "fund_portfolio_bond_hold", "债券持仓", detail_tab<QWidget>(QStringLiteral("债券持仓"))}),
        on(QStringLiteral("detail/行业配置"), {fund + "fund_portfolio_industry_allocation", "行业配置",
                                               detail_tab<QWidget>(QStringLiteral("行业配置"))}),
        on(QStringLiteral("detail/资产配置"), {fund + "fund_individual_detail_hold", "资产配置",
                                               detail_tab<QWidget>(QStringLiteral("资产配置"))}),
        on(QStringLiteral("detail/基金经理"),
           {fund + "fund_manager_basic_info", "基金经理 简介",
            detail_tab<fund_detail::FundManagerWidget>(
                QStringLiteral("基金经理"), [](fund_detail::FundManagerWidget *page) { return page->intro; }),
            [](QWidget *view) {
                // This row and the next one share the `intro` view but have different routes. Each
                // looks at a label of its own, here the introduction text, so that the answer of
                // one route is not taken for the answer of the other.
                auto *page = ancestor<fund_detail::FundManagerWidget>(view);
                return page && !page->label_intro->text().isEmpty();
            }}),
        on(QStringLiteral("detail/基金经理"),
           {fund + "get_fund_manager_by_fund_code", "基金经理 任职",
            detail_tab<fund_detail::FundManagerWidget>(
                QStringLiteral("基金经理"), [](fund_detail::FundManagerWidget *page) { return page->intro; }),
            [](QWidget *view) {
                // The counterpart for the manager's record: the best income label must have text,
                // whether or not the introduction has arrived.
                auto *page = ancestor<fund_detail::FundManagerWidget>(view);
                return page && !page->label_best_income->text().isEmpty();
            }}),
        on(QStringLiteral("detail/基金经理"),
           {fund + "get_fund_manager_current_funds_by_fund_code", "基金经理 现任基金",
            detail_tab<fund_detail::FundManagerWidget>(
                QStringLiteral("基金经理"),
                [](fund_detail::FundManagerWidget *page) { return page->manager_table; })}),
        on(QStringLiteral("detail/基金公告"),
           {fund + "fund_announcement_all", "基金公告",
            detail_tab<FundAnnouncementWidget>(
                QStringLiteral("基金公告"),
                [](FundAnnouncementWidget *page) { return page->tw_announcement; })}),
        on(QStringLiteral("detail/基金公告"), {fund + "fund_announcement_report_em", "基金公告 定期公告",
                                               announcements(QStringLiteral("定期公告"))}),
        on(QStringLiteral("detail/基金公告"),
           {fund + "fund_announcement_personnel_em_df", "基金公告 人事调整",
            announcements(QStringLiteral("人事调整"))}),
    };
    // The money-market fund's overview.
    rows << on(QStringLiteral("money detail/基金概况"),
               Row{fund + "fund_basic_info", "货币基金 基金概况", money_tab(QStringLiteral("基金概况")),
                   Shows::figures_in_labels});
    return rows;
}

} // namespace sweep
