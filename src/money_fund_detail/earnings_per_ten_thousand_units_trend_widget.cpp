#include "earnings_per_ten_thousand_units_trend_widget.h"

#include "components/busy_sign.h"
#include "components/failure_box.h"
#include "components/simple_message_box.h"
#include "services/fund_history.h"

#include <QMetaObject>
#include <QNetworkReply>

MoneyFundEarningsPerTenThousandUnitsTrendWidget::MoneyFundEarningsPerTenThousandUnitsTrendWidget(
    const QString &fund_code, QWidget *parent)
    : MoneyFundTrendPage(fund_code, Series::EarningsPerTenThousandUnits, parent)
{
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
    QNetworkReply *reply = services::download_money_fund_earnings(
        code, this,
        [this](bool written) {
            in_flight_ = false;
            update_money_fund_history_earnings_local_db(written);
            // The stored series is read and shown in an event of its own after the write, so the
            // window is not held up by both at once.
            QMetaObject::invokeMethod(
                this, [this] { show_stored_history(); }, Qt::QueuedConnection);
        },
        [this](const services::Failure &failure) {
            in_flight_ = false;
            // A reply without a readable list of days (JSON that is no envelope, no data, rows that
            // are not objects) is not shown.
            if (failure.stage == services::Stage::Payload)
                return;
            show_failure_box(this, failure);
        });
    BusySign::of(this)->follow(reply);
}

void MoneyFundEarningsPerTenThousandUnitsTrendWidget::update_money_fund_history_earnings_local_db(
    bool written)
{
    if (!written)
        MsgBox::error_box(this, QStringLiteral("批量插入货币型基金历史净值数据失败。"));
}
