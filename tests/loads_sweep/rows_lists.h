/*
 * Builds the table entries that tie a service route to the screen expected to read it and to the
 * user steps that lead there. The four row functions only assemble data: no page opens until a
 * row's callable is run with a Program. A plain row opens its page from a menu action, and a
 * filter row then works a control on that page and hands the page back. A step that cannot be
 * carried out gives nullptr instead of a view. Rows on the same page share a screen key, so one
 * page can account for several routes.
 */
#pragma once

// The rows of the list pages of the menus: rankings, net values, the directories (ratings,
// companies, managers, dividends, splits), the market statistics and the fund map.

#include "sweep.h"

#include "components/paged_fund_list_page.h"
#include "fund_analysis/fund_map/fund_map_widget.h"
#include "fund_analysis/fund_map/tree_map_widget_v2.h"
#include "fund_data/fund_company_widget.h"
#include "fund_data/fund_manager_widget.h"
#include "fund_data/fund_raging_widget.h"
#include "fund_data/year_records_widget.h"
#include "sample_fund_directory.h"

#include <QButtonGroup>

namespace sweep {

// Shared by the two "by type" rows of the open-ended funds, ranking and net value, which is why it
// takes the base PagedFundListPage. The page comes back only if the click on entry 1 of the type
// group succeeded; otherwise the result is nullptr.
inline QWidget *typed_list(PagedFundListPage *page)
{
    return click_button(page->fund_type_group(), 1) ? page : nullptr;
}

// Check for rows whose route fills a combo box. A single entry is not enough: a count of 1 gives
// false, 2 gives true. The row has to return the combo itself, because a page, or a null view,
// fails the cast and counts as not filled.
inline bool combo_filled(QWidget *view)
{
    auto *combo = qobject_cast<QComboBox *>(view);
    return combo && combo->count() > 1;
}

// The actions are given as pointers to members of MainWindow, so the table can be built without a
// window; the action is looked up on the window of the Program that runs the row.
inline QList<Row> list_rows()
{
    // The first two strings are route prefixes and the next two screen prefixes. The open-ended
    // pages appear twice under one screen key, once for the paginated route read on opening and
    // once for the by-type route read after typed_list. The exchange-traded net value page has a
    // by-type route too, but there opening the page is enough.
    const QString rank = QStringLiteral("/fund_rank/");
    const QString value = QStringLiteral("/fund_net_value/");
    const QString ranks = QStringLiteral("menu/基金排行/");
    const QString values = QStringLiteral("menu/基金净值/");
    return {
        on(ranks + "开放式基金排行",
           {rank + "open_fund_rank_pagination", "开放式基金排行", menu(&MainWindow::act_open_end_fund_rank)}),
        on(ranks + "开放式基金排行",
           {rank + "open_fund_rank_by_type", "开放式基金排行 by type",
            menu_then<PagedFundListPage>(&MainWindow::act_open_end_fund_rank, typed_list)}),
        on(ranks + "货币型基金排行",
           {rank + "money_fund_rank_pagination", "货币型基金排行", menu(&MainWindow::act_money_fund_rank)}),
        on(ranks + "场内交易基金排行", {rank + "exchanged_fund_rank_pagination", "场内交易基金排行",
                                        menu(&MainWindow::act_exchange_fund_rank)}),
        on(values + "开放式基金净值", {value + "open_fund_net_value_pagination", "开放式基金净值",
                                       menu(&MainWindow::act_open_end_fund_net_value)}),
        on(values + "开放式基金净值",
           {value + "open_fund_net_value_by_type", "开放式基金净值 by type",
            menu_then<PagedFundListPage>(&MainWindow::act_open_end_fund_net_value, typed_list)}),
        on(values + "货币型基金收益", {value + "money_fund_real_time_earnings_pagination", "货币型基金收益",
                                       menu(&MainWindow::act_money_fund_income)}),
        on(values + "场内交易基金净值", {value + "exchanged_fund_net_value_by_type", "场内交易基金净值",
                                         menu(&MainWindow::act_exchange_traded_fund_net_value)}),
        on(values + "REITs实时行情",
           {value + "reits_realtime_em", "REITs实时行情", menu(&MainWindow::act_reits_realtime_data)}),
    };
}

inline QList<Row> directory_rows()
{
    const QString fund = QStringLiteral("/fund/");
    const QString data = QStringLiteral("menu/基金数据/");
    QList<Row> rows = {
        on(data + "新发基金", {fund + "fund_new_found_ths", "新发基金", menu(&MainWindow::act_new_found)}),
    };
    // One screen with three routes: the list, the contents of its filter boxes, and the list
    // narrowed by a company. Passing a QList to on() puts the whole group under the same screen
    // key.
    rows << on(data + "基金评级",
               QList<Row>{
                   {fund + "fund_rating_all_pagination", "基金评级", menu(&MainWindow::act_fund_rating)},
                   {fund + "fund_company_and_type_for_rating", "基金评级 filter lists",
                    [](Program &program) -> QWidget * {
                        // Returns the company combo rather than the page, since combo_filled
                        // judges the widget it is given.
                        auto *page = program.open_page<FundRagingWidget>(program.window->act_fund_rating);
                        return page ? page->company_combo() : nullptr;
                    },
                    combo_filled},
                   {fund + "fund_rating_by_company_and_type", "基金评级 by company",
                    menu_then<FundRagingWidget>(&MainWindow::act_fund_rating,
                                                [](FundRagingWidget *page) -> QWidget * {
                                                    // Index 1 is the second entry, the lowest one that
                                                    // exists once combo_filled holds. The page is
                                                    // returned, not the combo, because the narrowed list
                                                    // is what this row looks at.
                                                    return choose(page->company_combo(), 1) ? page : nullptr;
                                                })},
               });
    rows << on(data + "基金公司",
               QList<Row>{
                   {fund + "fund_company_list_pagination", "基金公司", menu(&MainWindow::act_fund_company)},
                   {fund + "filter_fund_company_by_letter", "基金公司 by letter",
                    menu_then<FundCompanyWidget>(&MainWindow::act_fund_company,
                                                 [](FundCompanyWidget *page) -> QWidget * {
                                                     return choose(page->letter_combo(), 1) ? page : nullptr;
                                                 })},
               });
    return rows;
}

inline QList<Row> manager_and_record_rows()
{
    const QString fund = QStringLiteral("/fund/");
    const QString data = QStringLiteral("menu/基金数据/");
    QList<Row> rows =
        on(data + "基金经理",
           QList<Row>{
               {fund + "fund_manager_list_pagination", "基金经理", menu(&MainWindow::act_fund_manager)},
               {fund + "fund_company_name_list_for_manager", "基金经理 company list",
                [](Program &program) -> QWidget * {
                    // Opened by hand instead of through menu(), so that the view is the company
                    // combo that combo_filled expects.
                    auto *page =
                        program.open_page<fund_data::FundManagerWidget>(program.window->act_fund_manager);
                    return page ? page->company_combo() : nullptr;
                },
                combo_filled},
               {fund + "filter_fund_manager_by_letter", "基金经理 by letter",
                menu_then<fund_data::FundManagerWidget>(
                    &MainWindow::act_fund_manager,
                    [](fund_data::FundManagerWidget *page) -> QWidget * {
                        // The letter of a manager the service has.
                        const int letter =
                            page->letter_combo()->findText(sample_fund_directory::manager_letter(0));
                        // findText gives -1 for a letter that is not listed, and the first entry,
                        // 0, is turned down as well. In both cases choose is not called and the
                        // row yields nullptr; a letter found at 3, say, is chosen by that index.
                        return letter > 0 && choose(page->letter_combo(), letter) ? page : nullptr;
                    })},
               {fund + "filter_fund_manager_by_company", "基金经理 by company",
                menu_then<fund_data::FundManagerWidget>(&MainWindow::act_fund_manager,
                                                        [](fund_data::FundManagerWidget *page) -> QWidget * {
                                                            return choose(page->company_combo(), 1) ? page
                                                                                                    : nullptr;
                                                        })},
               {fund + "search_fund_manager_by_name", "基金经理 search",
                menu_then<fund_data::FundManagerWidget>(&MainWindow::act_fund_manager,
                                                        [](fund_data::FundManagerWidget *page) -> QWidget * {
                                                            // The search is driven by key events, as a user
                                                            // would type it. Return must come after the text, so
                                                            // that "QL" is complete in the field when the search
                                                            // is submitted. Unlike the combo rows, this step has
                                                            // no result to test, so the page is returned in any
                                                            // case.
                                                            QLineEdit *edit = page->search_edit();
                                                            edit->setFocus();
                                                            QTest::keyClicks(edit, QStringLiteral("QL"));
                                                            QTest::keyClick(edit, Qt::Key_Return);
                                                            return page;
                                                        })},
           });
    rows << on(
        data + "基金分红",
        QList<Row>{
            {fund + "fund_dividend_list_pagination", "基金分红", menu(&MainWindow::act_fund_dividend)},
            {fund + "fund_dividend_by_year", "基金分红 by year",
             menu_then<fund_data::YearRecordsWidget>(&MainWindow::act_fund_dividend,
                                                     [](fund_data::YearRecordsWidget *page) -> QWidget * {
                                                         // Dividends and splits use the same
                                                         // YearRecordsWidget, so their rows differ in the
                                                         // menu action and the route, not in the steps. Index
                                                         // 2 is the third entry of the year box, whereas the
                                                         // company filters take index 1.
                                                         return choose(page->year_combo(), 2) ? page
                                                                                              : nullptr;
                                                     })},
        });
    rows << on(
        data + "基金拆分",
        QList<Row>{
            {fund + "fund_split_list_pagination", "基金拆分", menu(&MainWindow::act_fund_split)},
            {fund + "fund_split_by_year", "基金拆分 by year",
             menu_then<fund_data::YearRecordsWidget>(&MainWindow::act_fund_split,
                                                     [](fund_data::YearRecordsWidget *page) -> QWidget * {
                                                         return choose(page->year_combo(), 2) ? page
                                                                                              : nullptr;
                                                     })},
        });
    rows << on(data + "基金分红排行", Row{fund + "fund_dividend_rank_pagination", "基金分红排行",
                                          menu(&MainWindow::act_fund_dividend_rank)});
    return rows;
}

inline QList<Row> market_stats_rows()
{
    const QString fund = QStringLiteral("/fund/");
    const QString data = QStringLiteral("menu/基金数据/");
    return {
        on(data + "规模变动",
           {fund + "fund_scale_change_em", "规模变动", menu(&MainWindow::act_fund_scale_change)}),
        on(data + "持有人结构",
           {fund + "fund_hold_structure_em", "持有人结构", menu(&MainWindow::act_fund_hold_structure)}),
        on(data + "基金重仓股",
           {fund + "fund_report_stock_cninfo", "基金重仓股", menu(&MainWindow::act_fund_heavily_held_stock)}),
        on(data + "基金行业配置", {fund + "fund_report_industry_allocation_cninfo", "基金行业配置",
                                   menu(&MainWindow::act_fund_industry_allocation)}),
        on(data + "基金资产配置", {fund + "fund_report_asset_allocation_cninfo", "基金资产配置",
                                   menu(&MainWindow::act_fund_asset_allocation)}),
        on(QStringLiteral("menu/基金分析/基金地图"),
           {fund + "fund_company_scale", "基金地图",
            [](Program &program) -> QWidget * {
                // The map's check casts its view to TreemapWidgetV2 and asks for its companies, so
                // this has to return the tree map and not the page around it. Opening the page is
                // not enough to pass: the map must hold at least one company.
                auto *page = program.open_page<FundMapWidget>(program.window->act_fund_map);
                return page ? page->tree_map() : nullptr;
            },
            [](QWidget *view) { return !qobject_cast<TreemapWidgetV2 *>(view)->companies().isEmpty(); }}),
    };
}

} // namespace sweep
