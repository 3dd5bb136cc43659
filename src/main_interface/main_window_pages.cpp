// The page behind each tab key. Every page library is included plainly here and linked by name in
// CMakeLists.txt, so a misspelt name fails the build. Every page is built
// with `page_of<Page>()`, that is `new Page(PageHost *)`: pages reach the main window only through
// components/page_host.h.
#include "main_window.h"

#include "components/basic_widget.h"
#include "fund_analysis/fund_map/fund_map_widget.h"
#include "fund_data/fund_asset_allocation_widget.h"
#include "fund_data/fund_company_widget.h"
#include "fund_data/fund_dividend_rank_widget.h"
#include "fund_data/fund_dividend_widget.h"
#include "fund_data/fund_heavily_held_stock_widget.h"
#include "fund_data/fund_hold_structure_widget.h"
#include "fund_data/fund_industry_allocation_widget.h"
#include "fund_data/fund_manager_widget.h"
#include "fund_data/fund_raging_widget.h"
#include "fund_data/fund_scale_change_widget.h"
#include "fund_data/fund_split_widget.h"
#include "fund_data/new_publish_fund_widget.h"
#include "fund_ledger/fund_ledger_widget.h"
#include "fund_net_value/exchange_traded_fund_net_value_widget.h"
#include "fund_net_value/money_fund_real_time_income_widget.h"
#include "fund_net_value/open_end_fund_net_value_widget.h"
#include "fund_net_value/reits_realtime_data_widget.h"
#include "fund_rank/exchange_fund_rank_widget.h"
#include "fund_rank/money_fund_rank_widget.h"
#include "fund_rank/open_fund_rank_widget.h"
#include "market_index/market_distribution_widget.h"
#include "market_index/market_index_widget.h"
#include "my_fund/my_followed_fund_widget.h"

#include <QHash>

namespace {

using Factories = QHash<QString, MainWindow::PageFactory>;

// Gives access to the one table of factories set at run time through register_page. It is kept
// apart from the built-in table, so an override can be taken back without losing the page it
// replaced. There is no lock around it, so look-ups and registrations must not run at the same
// time on different threads.
Factories &factories()
{
    // Built on the first call, so a register_page that runs during static initialisation still
    // finds a constructed table.
    static Factories table;
    return table;
}

// Pairs each tab key with a factory; page_factory runs this once and keeps the result. Keys are
// matched exactly, case included. A key inserted twice would keep just the later factory, without
// an error.
Factories built_in_pages()
{
    Factories table;
    table.insert(QStringLiteral("market_index_widget"), MainWindow::page_of<MarketIndexWidget>());
    table.insert(QStringLiteral("market_distribution_widget"),
                 MainWindow::page_of<MarketDistributionWidget>());
    table.insert(QStringLiteral("my_followed_fund_widget"), MainWindow::page_of<MyFollowedFundWidget>());
    table.insert(QStringLiteral("fund_ledger_widget"), MainWindow::page_of<FundLedgerWidget>());
    table.insert(QStringLiteral("open_end_fund_net_value_widget"),
                 MainWindow::page_of<OpenEndFundNetValueWidget>());
    table.insert(QStringLiteral("money_fund_real_time_income_widget"),
                 MainWindow::page_of<MoneyFundRealTimeIncomeWidget>());
    table.insert(QStringLiteral("exchange_traded_fund_net_value_widget"),
                 MainWindow::page_of<ExchangeTradedFundNetValueWidget>());
    table.insert(QStringLiteral("reits_realtime_data_widget"),
                 MainWindow::page_of<ReitsRealtimeDataWidget>());
    table.insert(QStringLiteral("open_fund_rank_widget"), MainWindow::page_of<OpenFundRankWidget>());
    table.insert(QStringLiteral("money_fund_rank_widget"), MainWindow::page_of<MoneyFundRankWidget>());
    table.insert(QStringLiteral("exchange_fund_rank_widget"), MainWindow::page_of<ExchangeFundRankWidget>());
    // The key, not the class name, is what a look-up must match: here, on the next line and for
    // the keys without a _widget ending, one can't be derived from the other.
    table.insert(QStringLiteral("new_found_widget"), MainWindow::page_of<NewPublishFundWidget>());
    table.insert(QStringLiteral("fund_rating_widget"), MainWindow::page_of<FundRagingWidget>());
    table.insert(QStringLiteral("fund_company_widget"), MainWindow::page_of<FundCompanyWidget>());
    table.insert(QStringLiteral("fund_manager_widget"), MainWindow::page_of<fund_data::FundManagerWidget>());
    table.insert(QStringLiteral("fund_dividend_widget"),
                 MainWindow::page_of<fund_data::FundDividendWidget>());
    table.insert(QStringLiteral("fund_split_widget"), MainWindow::page_of<fund_data::FundSplitWidget>());
    table.insert(QStringLiteral("fund_dividend_rank_widget"), MainWindow::page_of<FundDividendRankWidget>());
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

// Looks in the registered table first and the built-in one second, so a registered factory wins
// for its key. The factory is returned by value, and a later register_page does not change one
// already handed out.
MainWindow::PageFactory MainWindow::page_factory(const QString &tab_key)
{
    static const Factories built_in = built_in_pages();
    // constFind and constEnd leave the shared table undetached, which keeps the two iterators
    // comparable.
    const auto registered = factories().constFind(tab_key);
    if (registered != factories().constEnd())
        return registered.value();
    // An unknown key gives a default-constructed, empty factory rather than an error, so test the
    // result before calling it.
    return built_in.value(tab_key);
}

// Overrides or adds the page of a key for later look-ups. For example, after registering a factory
// for "fund_map_widget", page_factory returns that one; registering an empty factory for the same
// key brings FundMapWidget back.
void MainWindow::register_page(const QString &tab_key, PageFactory factory)
{
    // An empty factory is never stored: page_factory returns whatever entry it finds, so an empty
    // one would hide the built-in page. Removing a key that was not registered does nothing.
    if (factory)
        factories().insert(tab_key, std::move(factory));
    else
        factories().remove(tab_key);
}
