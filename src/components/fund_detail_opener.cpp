#include "fund_detail_opener.h"

#include <utility>

namespace {

FundDetailOpener::Handler &current_handler()
{
    static FundDetailOpener::Handler handler;
    return handler;
}

} // namespace

void FundDetailOpener::open(const QString &fund_code, std::optional<FundPrimaryClassification> type)
{
    if (current_handler())
        current_handler()(fund_code, type);
}

void FundDetailOpener::set_handler(Handler handler)
{
    current_handler() = std::move(handler);
}
