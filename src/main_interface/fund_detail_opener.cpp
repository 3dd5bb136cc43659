#include "fund_detail_opener.h"

#if __has_include("fund_detail/fund_detail_widget.h")
#include "fund_detail/fund_detail_widget.h"
#define TAMREL_HAVE_FUND_DETAIL 1
#endif
#if __has_include("money_fund_detail/money_fund_detail_widget.h")
#include "money_fund_detail/money_fund_detail_widget.h"
#define TAMREL_HAVE_MONEY_FUND_DETAIL 1
#endif

#include <utility>

namespace {

FundDetailOpener::Handler &current_handler()
{
    static FundDetailOpener::Handler handler;
    return handler;
}

void open_built_in(const QString &fund_code, std::optional<FundPrimaryClassification> type)
{
    if (type == FundPrimaryClassification::MoneyMarketFund) {
#ifdef TAMREL_HAVE_MONEY_FUND_DETAIL
        MoneyFundDetailWidget window(fund_code);
        window.query_data();
        window.exec();
#endif
        return;
    }
#ifdef TAMREL_HAVE_FUND_DETAIL
    FundDetailWidget window(fund_code, type.value_or(FundPrimaryClassification::UnknownFund));
    window.query_data();
    window.exec();
#else
    Q_UNUSED(fund_code);
#endif
}

} // namespace

void FundDetailOpener::open(const QString &fund_code, std::optional<FundPrimaryClassification> type)
{
    if (current_handler())
        current_handler()(fund_code, type);
    else
        open_built_in(fund_code, type);
}

void FundDetailOpener::set_handler(Handler handler)
{
    current_handler() = std::move(handler);
}

bool FundDetailOpener::has_detail_windows()
{
#if defined(TAMREL_HAVE_FUND_DETAIL) || defined(TAMREL_HAVE_MONEY_FUND_DETAIL)
    return true;
#else
    return false;
#endif
}
