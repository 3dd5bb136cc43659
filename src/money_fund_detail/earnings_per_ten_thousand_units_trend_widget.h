#pragma once

#include "money_fund_trend_page.h"

#include "common/request_generation.h"

#include <nlohmann/json.hpp>

// The money-market window's tab "基金收益走势": every load downloads the fund's daily earnings
// history, stores the days not yet stored (insert-or-ignore) and shows the whole stored series.
// While a download is under way a new load only re-reads the local database. Days without a valid
// date are not stored; a real zero is stored as "0", never as an empty value.
class MoneyFundEarningsPerTenThousandUnitsTrendWidget : public MoneyFundTrendPage
{
    Q_OBJECT

public:
    explicit MoneyFundEarningsPerTenThousandUnitsTrendWidget(const QString &fund_code,
                                                             QWidget *parent = nullptr);

    void query_data();

    // The stored rows of a reply's data (fund code, date, earnings, yield, purchase and redemption
    // status, as texts; an absent or null value as the empty text); rows without a valid
    // "yyyy-MM-dd" date are left out. Nothing when `data` is not a list of objects.
    static std::optional<QList<QVariantList>> rows_to_store(const QString &fund_code,
                                                            const nlohmann::ordered_json &data);

private:
    void fetch_money_fund_history_earnings(const QString &code);
    void update_money_fund_history_earnings_local_db(const QList<QVariantList> &rows);

    bool in_flight_ = false;
};
