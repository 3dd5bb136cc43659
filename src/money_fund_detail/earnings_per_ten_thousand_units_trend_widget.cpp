#include "earnings_per_ten_thousand_units_trend_widget.h"

#include "components/view_load.h"
#include "fund_detail/detail_window_parts.h"
#include "fund_detail/trend_tab_parts.h"
#include "services/fund_history.h"

#include <QMetaObject>
#include <QNetworkReply>

MoneyFundEarningsPerTenThousandUnitsTrendWidget::MoneyFundEarningsPerTenThousandUnitsTrendWidget(
    const QString &fund_code, QWidget *parent)
    : MoneyFundTrendPage(fund_code, Series::EarningsPerTenThousandUnits, parent)
{
    connect(this, &MoneyFundTrendPage::reload_requested, this,
            &MoneyFundEarningsPerTenThousandUnitsTrendWidget::query_data);
    query_data();
}

void MoneyFundEarningsPerTenThousandUnitsTrendWidget::query_data()
{
    if (in_flight_) {
        show_stored_history();
        return;
    }
    fetch_money_fund_history_earnings(fund_code);
}

void MoneyFundEarningsPerTenThousandUnitsTrendWidget::fetch_money_fund_history_earnings(const QString &code)
{
    in_flight_ = true;
    download_started();
    emit history_requested();
    download_ = services::download_money_fund_earnings(
        code, this,
        [this](bool written) {
            in_flight_ = false;
            update_money_fund_history_earnings_local_db(written);
            // The stored series is read and shown in an event of its own after the write, so the
            // window is not held up by both at once.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    download_done(true);
                    emit history_stored();
                },
                Qt::QueuedConnection);
        },
        [this](const services::Failure &failure) {
            in_flight_ = false;
            const services::Failure told = trend_tab::with_reason(failure, download_.data());
            // A reply without a readable list of days (JSON that is no envelope, no data, rows that
            // are not objects) has no box.
            download_failed(told, failure.stage == services::Stage::Payload ? detail_window::TabBox::none()
                                                                            : detail_window::TabBox::error());
            emit history_failed(told);
        });
    detail_window::follow(view_load, download_.data());
}

void MoneyFundEarningsPerTenThousandUnitsTrendWidget::update_money_fund_history_earnings_local_db(
    bool written)
{
    if (!written)
        ViewLoad::tell(this, QStringLiteral("批量插入货币型基金历史净值数据失败。"));
}
