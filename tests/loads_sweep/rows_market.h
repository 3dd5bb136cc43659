#pragma once

// The rows of the market pages: 市场首页 (index cards, boards and fund flows, the Shanghai Composite's
// day, the news) and 市场行情 (boards and fund flows), from the 理财主页 menu.

#include "sweep.h"

#include "market_index/market_distribution_widget.h"
#include "market_index/market_index_widget.h"
#include "market_index/modules/market_news_widget.h"
#include "market_index/modules/realtime_index_widget.h"
#include "market_index/modules/shanghai_composite_index_trend_widget.h"

namespace sweep {

// A part of 市场首页.
template <class Part> std::function<QWidget *(Program &)> home_part(Part *MarketIndexWidget::*part)
{
    return [part](Program &program) -> QWidget * {
        auto *page = program.open_page<MarketIndexWidget>(program.window->act_home_page);
        return page ? page->*part : nullptr;
    };
}

// `row` with the other source of its feed failing too.
inline Row with_partner(Row row, const QString &partner)
{
    row.also_failing = {partner};
    return row;
}

// The second source of a feed: its row is the first source's, which fails both at once.
inline Row second_source(const QString &route, const QString &name, const QString &first, const QString &test)
{
    Row row;
    row.route = route;
    row.name = name;
    row.covered_elsewhere = QStringLiteral("the row of ") + first + QStringLiteral(" in ") + test +
                            QStringLiteral(", which fails both sources at once");
    return row;
}

// A board tab of 市场行情, turned to as the user does once the page is open.
inline std::function<QWidget *(Program &)> board_tab(const QString &title)
{
    return [title](Program &program) -> QWidget * {
        auto *page = program.open_page<MarketDistributionWidget>(program.window->act_market_distribution);
        if (!page || !Program::click_tab(page->tabs_industry, title))
            return nullptr;
        return page->tabs_industry->currentWidget();
    };
}

// A board tab of 市场首页's index board, turned to as the user does once the page is open.
inline std::function<QWidget *(Program &)> home_board_tab(const QString &title)
{
    return [title](Program &program) -> QWidget * {
        auto *page = program.open_page<MarketIndexWidget>(program.window->act_home_page);
        QTabWidget *tabs = page ? page->widget_market_index->tabs_industry : nullptr;
        if (!tabs || !Program::click_tab(tabs, title))
            return nullptr;
        return tabs->currentWidget();
    };
}

const QString home_screen = QStringLiteral("menu/理财主页/市场首页");
const QString market_screen = QStringLiteral("menu/理财主页/市场行情");

inline QList<Row> market_card_rows()
{
    const QString stock = QStringLiteral("/stock_index/");
    const auto cards = home_part(&MarketIndexWidget::widget_market_index);
    const auto board = menu(&MainWindow::act_market_distribution);
    const QString test = QStringLiteral("loads_sweep_tst_market_cards");
    const QList<Row> home = {
        with_partner(
            {stock + "stock_zh_index_spot_sina", "市场首页 A股指数", cards, Shows::figures_in_labels},
            stock + "a_stock_index_from_sina"),
        second_source(stock + "a_stock_index_from_sina", "市场首页 A股指数 线路二",
                      stock + "stock_zh_index_spot_sina", test),
        with_partner(
            {stock + "stock_hk_index_spot_sina", "市场首页 港股指数", cards, Shows::figures_in_labels},
            stock + "hk_stock_index_from_em"),
        second_source(stock + "hk_stock_index_from_em", "市场首页 港股指数 线路二",
                      stock + "stock_hk_index_spot_sina", test),
        with_partner({stock + "index_global_spot_em", "市场首页 美股指数", cards, Shows::figures_in_labels},
                     stock + "usa_stock_index_from_em"),
        second_source(stock + "usa_stock_index_from_em", "市场首页 美股指数 线路二",
                      stock + "index_global_spot_em", test),
    };
    const QList<Row> market = {
        with_partner({stock + "stock_board_industry_summary_ths", "市场行情 行业板块", board,
                      Shows::figures_in_labels},
                     stock + "stock_board_industry_name_em"),
        second_source(stock + "stock_board_industry_name_em", "市场行情 行业板块 线路二",
                      stock + "stock_board_industry_summary_ths", test),
    };
    // 市场首页 shows the same boards below its cards.
    const QList<Row> home_board = {
        with_partner({stock + "stock_board_industry_summary_ths", "市场首页 行业板块",
                      home_board_tab(QStringLiteral("涨跌幅")), Shows::figures_in_labels},
                     stock + "stock_board_industry_name_em"),
        second_source(stock + "stock_board_industry_name_em", "市场首页 行业板块 线路二",
                      stock + "stock_board_industry_summary_ths", test),
    };
    return on(home_screen, home) + on(market_screen, market) + on(home_screen, home_board);
}

inline QList<Row> market_flow_and_news_rows()
{
    const QString stock = QStringLiteral("/stock_index/");
    const QString index = QStringLiteral("/index/");
    const auto news = home_part(&MarketIndexWidget::widget_market_news);
    const QList<Row> market = {
        {stock + "stock_fund_flow_industry", "市场行情 行业资金流", board_tab(QStringLiteral("主力净流入")),
         Shows::figures_in_labels},
        {stock + "stock_fund_flow_concept", "市场行情 概念资金流", board_tab(QStringLiteral("概念")),
         Shows::figures_in_labels},
    };
    const QList<Row> home = {
        {stock + "stock_fund_flow_industry", "市场首页 行业资金流",
         home_board_tab(QStringLiteral("主力净流入")), Shows::figures_in_labels},
        {stock + "stock_fund_flow_concept", "市场首页 概念资金流", home_board_tab(QStringLiteral("概念")),
         Shows::figures_in_labels},
        // The news come from 财新, or from 东财 where 财新 has none.
        with_partner({index + "stock_news_main_cx", "市场首页 财经新闻", news}, index + "stock_news_em"),
        second_source(index + "stock_news_em", "市场首页 财经新闻 东财", index + "stock_news_main_cx",
                      QStringLiteral("loads_sweep_tst_market_flows_and_news")),
    };
    return on(market_screen, market) + on(home_screen, home);
}

inline QList<Row> market_trend_rows()
{
    const QString index = QStringLiteral("/index/");
    const auto trend = home_part(&MarketIndexWidget::widget_shanghai_composite_index_trend);
    const QList<Row> rows = {
        {QStringLiteral("/fund/trade_date"), "市场首页 上证指数 交易日", trend},
        // The chart comes from the minutes, or from the day's trend where they have none.
        with_partner({index + "index_zh_a_hist_min_em", "市场首页 上证指数 分时", trend},
                     index + "get_day_shang_zheng_trend"),
        second_source(index + "get_day_shang_zheng_trend", "市场首页 上证指数 当日走势",
                      index + "index_zh_a_hist_min_em", QStringLiteral("loads_sweep_tst_market_trend")),
    };
    return on(home_screen, rows);
}

} // namespace sweep
