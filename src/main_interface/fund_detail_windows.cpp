#include "fund_detail_windows.h"

#include "components/fund_detail_opener.h"
#include "fund_detail/fund_detail_widget.h"
#include "money_fund_detail/money_fund_detail_widget.h"

#include <QString>

#include <optional>

namespace {

void open_detail_window(const QString &fund_code, std::optional<FundPrimaryClassification> type)
{
    if (type == FundPrimaryClassification::MoneyMarketFund) {
        MoneyFundDetailWidget window(fund_code);
        window.query_data();
        window.exec();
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
