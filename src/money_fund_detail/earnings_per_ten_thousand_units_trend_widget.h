#pragma once

#include "money_fund_trend_page.h"

#include "services/failure.h"

#include <QPointer>

class QNetworkReply;

// The money-market window's tab "基金收益走势": every load downloads the fund's daily earnings
// history, stores the days not yet stored (insert-or-ignore) and shows the whole stored series.
// While a download is under way a new load only re-reads the local database. Days without a valid
// date are not stored; a real zero is stored as "0", never as an empty value. The download's start,
// its stored days and its failure (with its reason) are told (history_*) to the tab that reads
// them too.
class MoneyFundEarningsPerTenThousandUnitsTrendWidget : public MoneyFundTrendPage
{
    Q_OBJECT

public:
    explicit MoneyFundEarningsPerTenThousandUnitsTrendWidget(const QString &fund_code,
                                                             QWidget *parent = nullptr);

    void query_data();
    // Whether a download is on its way.
    bool downloading() const { return in_flight_; }

signals:
    void history_requested();
    void history_stored();
    void history_failed(const services::Failure &failure);

private:
    void fetch_money_fund_history_earnings(const QString &code);
    // After the download stored its days: the failure box when the write failed.
    void update_money_fund_history_earnings_local_db(bool written);

    bool in_flight_ = false;
    QPointer<QNetworkReply> download_; // the download on its way (its failure's reason)
};
