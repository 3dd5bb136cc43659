// The page behind each tab key. A page module that is part of the build gives its command a page;
// the commands of pages not built in stay disabled.
//
// Each `__has_include` block below stands for a page library that is not in the tree yet, and only
// for that. The change that adds a page library replaces its block by a plain include, its #ifdef by
// a plain table entry, and links the library by name in CMakeLists.txt: a page that exists is never
// switched on by the presence of a header, so a misspelt name fails the build. Every page is built
// with `page_of<Page>()`, that is `new Page(PageHost *)`: pages reach the main window only through
// components/page_host.h.
#include "main_window.h"

#include "components/basic_widget.h"
#include "fund_analysis/fund_map/fund_map_widget.h"
#include "fund_data/fund_asset_allocation_widget.h"
#include "fund_data/fund_heavily_held_stock_widget.h"
#include "fund_data/fund_hold_structure_widget.h"
#include "fund_data/fund_industry_allocation_widget.h"
#include "fund_data/fund_scale_change_widget.h"
#include "my_fund/my_followed_fund_widget.h"

#include <QHash>

#if __has_include("market_index/market_index_widget.h")
#include "market_index/market_index_widget.h"
#define TAMREL_PAGE_MARKET_INDEX 1
#endif
#if __has_include("market_index/market_distribution_widget.h")
#include "market_index/market_distribution_widget.h"
#define TAMREL_PAGE_MARKET_DISTRIBUTION 1
#endif
#if __has_include("fund_ledger/fund_ledger_widget.h")
#include "fund_ledger/fund_ledger_widget.h"
#define TAMREL_PAGE_FUND_LEDGER 1
#endif
#if __has_include("fund_net_value/open_end_fund_net_value_widget.h")
#include "fund_net_value/open_end_fund_net_value_widget.h"
#define TAMREL_PAGE_OPEN_END_FUND_NET_VALUE 1
#endif
#if __has_include("fund_net_value/money_fund_real_time_income_widget.h")
#include "fund_net_value/money_fund_real_time_income_widget.h"
#define TAMREL_PAGE_MONEY_FUND_INCOME 1
#endif
#if __has_include("fund_net_value/exchange_traded_fund_net_value_widget.h")
#include "fund_net_value/exchange_traded_fund_net_value_widget.h"
#define TAMREL_PAGE_EXCHANGE_TRADED_FUND_NET_VALUE 1
#endif
#if __has_include("fund_net_value/reits_realtime_data_widget.h")
#include "fund_net_value/reits_realtime_data_widget.h"
#define TAMREL_PAGE_REITS 1
#endif
#if __has_include("fund_rank/open_fund_rank_widget.h")
#include "fund_rank/open_fund_rank_widget.h"
#define TAMREL_PAGE_OPEN_FUND_RANK 1
#endif
#if __has_include("fund_rank/money_fund_rank_widget.h")
#include "fund_rank/money_fund_rank_widget.h"
#define TAMREL_PAGE_MONEY_FUND_RANK 1
#endif
#if __has_include("fund_rank/exchange_fund_rank_widget.h")
#include "fund_rank/exchange_fund_rank_widget.h"
#define TAMREL_PAGE_EXCHANGE_FUND_RANK 1
#endif
#if __has_include("fund_data/new_publish_fund_widget.h")
#include "fund_data/new_publish_fund_widget.h"
#define TAMREL_PAGE_NEW_FOUND 1
#endif
#if __has_include("fund_data/fund_raging_widget.h")
#include "fund_data/fund_raging_widget.h"
#define TAMREL_PAGE_FUND_RATING 1
#endif
#if __has_include("fund_data/fund_company_widget.h")
#include "fund_data/fund_company_widget.h"
#define TAMREL_PAGE_FUND_COMPANY 1
#endif
#if __has_include("fund_data/fund_manager_widget.h")
#include "fund_data/fund_manager_widget.h"
#define TAMREL_PAGE_FUND_MANAGER 1
#endif
#if __has_include("fund_data/fund_dividend_widget.h")
#include "fund_data/fund_dividend_widget.h"
#define TAMREL_PAGE_FUND_DIVIDEND 1
#endif
#if __has_include("fund_data/fund_split_widget.h")
#include "fund_data/fund_split_widget.h"
#define TAMREL_PAGE_FUND_SPLIT 1
#endif
#if __has_include("fund_data/fund_dividend_rank_widget.h")
#include "fund_data/fund_dividend_rank_widget.h"
#define TAMREL_PAGE_FUND_DIVIDEND_RANK 1
#endif

namespace {

using Factories = QHash<QString, MainWindow::PageFactory>;

Factories &factories()
{
    static Factories table;
    return table;
}

Factories built_in_pages()
{
    Factories table;
#ifdef TAMREL_PAGE_MARKET_INDEX
    table.insert(QStringLiteral("market_index_widget"), MainWindow::page_of<MarketIndexWidget>());
#endif
#ifdef TAMREL_PAGE_MARKET_DISTRIBUTION
    table.insert(QStringLiteral("market_distribution_widget"),
                 MainWindow::page_of<MarketDistributionWidget>());
#endif
    table.insert(QStringLiteral("my_followed_fund_widget"), MainWindow::page_of<MyFollowedFundWidget>());
#ifdef TAMREL_PAGE_FUND_LEDGER
    table.insert(QStringLiteral("fund_ledger_widget"), MainWindow::page_of<FundLedgerWidget>());
#endif
#ifdef TAMREL_PAGE_OPEN_END_FUND_NET_VALUE
    table.insert(QStringLiteral("open_end_fund_net_value_widget"),
                 MainWindow::page_of<OpenEndFundNetValueWidget>());
#endif
#ifdef TAMREL_PAGE_MONEY_FUND_INCOME
    table.insert(QStringLiteral("money_fund_real_time_income_widget"),
                 MainWindow::page_of<MoneyFundRealTimeIncomeWidget>());
#endif
#ifdef TAMREL_PAGE_EXCHANGE_TRADED_FUND_NET_VALUE
    table.insert(QStringLiteral("exchange_traded_fund_net_value_widget"),
                 MainWindow::page_of<ExchangeTradedFundNetValueWidget>());
#endif
#ifdef TAMREL_PAGE_REITS
    table.insert(QStringLiteral("reits_realtime_data_widget"),
                 MainWindow::page_of<ReitsRealtimeDataWidget>());
#endif
#ifdef TAMREL_PAGE_OPEN_FUND_RANK
    table.insert(QStringLiteral("open_fund_rank_widget"), MainWindow::page_of<OpenFundRankWidget>());
#endif
#ifdef TAMREL_PAGE_MONEY_FUND_RANK
    table.insert(QStringLiteral("money_fund_rank_widget"), MainWindow::page_of<MoneyFundRankWidget>());
#endif
#ifdef TAMREL_PAGE_EXCHANGE_FUND_RANK
    table.insert(QStringLiteral("exchange_fund_rank_widget"), MainWindow::page_of<ExchangeFundRankWidget>());
#endif
#ifdef TAMREL_PAGE_NEW_FOUND
    table.insert(QStringLiteral("new_found_widget"), MainWindow::page_of<NewPublishFundWidget>());
#endif
#ifdef TAMREL_PAGE_FUND_RATING
    table.insert(QStringLiteral("fund_rating_widget"), MainWindow::page_of<FundRagingWidget>());
#endif
#ifdef TAMREL_PAGE_FUND_COMPANY
    table.insert(QStringLiteral("fund_company_widget"), MainWindow::page_of<FundCompanyWidget>());
#endif
#ifdef TAMREL_PAGE_FUND_MANAGER
    table.insert(QStringLiteral("fund_manager_widget"), MainWindow::page_of<fund_data::FundManagerWidget>());
#endif
#ifdef TAMREL_PAGE_FUND_DIVIDEND
    table.insert(QStringLiteral("fund_dividend_widget"),
                 MainWindow::page_of<fund_data::FundDividendWidget>());
#endif
#ifdef TAMREL_PAGE_FUND_SPLIT
    table.insert(QStringLiteral("fund_split_widget"), MainWindow::page_of<fund_data::FundSplitWidget>());
#endif
#ifdef TAMREL_PAGE_FUND_DIVIDEND_RANK
    table.insert(QStringLiteral("fund_dividend_rank_widget"), MainWindow::page_of<FundDividendRankWidget>());
#endif
    table.insert(QStringLiteral("fund_scale_change"), MainWindow::page_of<FundScaleChangeWidget>());
    table.insert(QStringLiteral("fund_hold_structure"), MainWindow::page_of<FundHoldStructureWidget>());
    table.insert(QStringLiteral("fund_heavily_held_stock"),
                 MainWindow::page_of<FundHeavilyHeldStockWidget>());
    table.insert(QStringLiteral("fund_industry_allocation"),
                 MainWindow::page_of<FundIndustryAllocationWidget>());
    table.insert(QStringLiteral("fund_asset_allocation"), MainWindow::page_of<FundAssetAllocationWidget>());
    table.insert(QStringLiteral("fund_map_widget"), MainWindow::page_of<FundMapWidget>());
    return table;
}

} // namespace

MainWindow::PageFactory MainWindow::page_factory(const QString &tab_key)
{
    static const Factories built_in = built_in_pages();
    const auto registered = factories().constFind(tab_key);
    if (registered != factories().constEnd())
        return registered.value();
    return built_in.value(tab_key);
}

void MainWindow::register_page(const QString &tab_key, PageFactory factory)
{
    if (factory)
        factories().insert(tab_key, std::move(factory));
    else
        factories().remove(tab_key);
}
