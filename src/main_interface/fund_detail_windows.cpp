#include "fund_detail_windows.h"

#include "components/fund_detail_opener.h"
#include "fund_detail/fund_detail_widget.h"

// Detail windows not yet part of the tree are taken in when their header exists; the change that
// adds one replaces its block by a plain include and links its library in CMakeLists.txt.
#if __has_include("money_fund_detail/money_fund_detail_widget.h")
#include "money_fund_detail/money_fund_detail_widget.h"
#define TAMREL_HAVE_MONEY_FUND_DETAIL 1
#endif

#include <QString>

#include <optional>

namespace {

void open_detail_window(const QString &fund_code, std::optional<FundPrimaryClassification> type)
{
    if (type == FundPrimaryClassification::MoneyMarketFund) {
#ifdef TAMREL_HAVE_MONEY_FUND_DETAIL
        MoneyFundDetailWidget window(fund_code);
        window.query_data();
        window.exec();
#endif
        return;
    }
    FundDetailWidget window(fund_code, type.value_or(FundPrimaryClassification::UnknownFund));
    window.query_data();
    window.exec();
}

} // namespace

void FundDetailWindows::install()
{
    FundDetailOpener::set_handler(open_detail_window);
}
