#pragma once

// The rows of the market pages: 市场首页 (index cards, boards and fund flows, the Shanghai Composite's
// day, the news) and 市场行情 (boards and fund flows), from the 理财主页 menu.

#include "sweep.h"

#include "market_index/market_distribution_widget.h"
#include "market_index/market_index_widget.h"
#include "market_index/modules/market_news_widget.h"
#include "market_index/modules/realtime_index_widget.h"
#include "market_index/modules/shanghai_composite_index_trend_widget.h"

#include <QRegularExpression>

namespace sweep {

// A part of 市场首页.
template <class Part> std::function<QWidget *(Program &)> home_part(Part *MarketIndexWidget::*part)
{
    return [part](Program &program) -> QWidget * {
        auto *page = program.open_page<MarketIndexWidget>(program.window->act_home_page);
        return page ? page->*part : nullptr;
    };
}

// Figures of a card: a quote or a change in one of its labels.
inline bool card_figures(QWidget *view)
{
    static const QRegularExpression number(QStringLiteral("\\d+\\.\\d+"));
    for (const QLabel *label : view->findChildren<QLabel *>()) {
        if (label->isVisibleTo(view) && number.match(label->text()).hasMatch())
            return true;
    }
    return Shows::figures(view);
}

inline QList<Row> market_rows()
{
    const QString stock = QStringLiteral("/stock_index/");
    const QString index = QStringLiteral("/index/");
    const auto cards = home_part(&MarketIndexWidget::widget_market_index);
    const auto trend = home_part(&MarketIndexWidget::widget_shanghai_composite_index_trend);
    const auto news = home_part(&MarketIndexWidget::widget_market_news);
    const auto board = menu(&MainWindow::act_market_distribution);
    return {
        {stock + "stock_zh_index_spot_sina", "市场首页 A股指数", cards, card_figures},
        {stock + "a_stock_index_from_sina", "市场首页 A股指数 (second source)", cards, card_figures},
        {stock + "stock_hk_index_spot_sina", "市场首页 港股指数", cards, card_figures},
        {stock + "hk_stock_index_from_em", "市场首页 港股指数 (second source)", cards, card_figures},
        {stock + "index_global_spot_em", "市场首页 美股指数", cards, card_figures},
        {stock + "usa_stock_index_from_em", "市场首页 美股指数 (second source)", cards, card_figures},
        {stock + "stock_board_industry_summary_ths", "市场行情 行业板块", board, card_figures},
        {stock + "stock_board_industry_name_em", "市场行情 行业板块 (second source)", board, card_figures},
        {stock + "stock_fund_flow_industry", "市场行情 行业资金流", board, card_figures},
        {stock + "stock_fund_flow_concept", "市场行情 概念资金流", board, card_figures},
        {QStringLiteral("/fund/trade_date"), "市场首页 上证指数 交易日", trend},
        {index + "index_zh_a_hist_min_em", "市场首页 上证指数 分时", trend},
        {index + "get_day_shang_zheng_trend", "市场首页 上证指数 当日走势", trend},
        {index + "stock_news_main_cx", "市场首页 财经新闻 (财新)", news},
        {index + "stock_news_em", "市场首页 财经新闻 (东财)", news},
    };
}

} // namespace sweep
