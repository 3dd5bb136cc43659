#include "earnings_per_ten_thousand_units_trend_widget.h"

#include "common/json_read.h"
#include "common/json_text.h"
#include "common/service_client.h"
#include "components/simple_message_box.h"
#include "fund_detail/trend_tab_parts.h"
#include "options/option_config.h"

namespace {

using json = nlohmann::ordered_json;

net::ReplyCheck earnings_check()
{
    net::ReplyCheck check = net::ReplyCheck::api(QString());
    check.network_prefix = QStringLiteral("查询基金万份收益请求失败.");
    check.network_detail = false;
    check.status_text = QStringLiteral("查询基金万份收益失败.");
    check.parse_prefix = QStringLiteral("解析基金万份收益数据异常:");
    check.envelope_prefix = QStringLiteral("查询基金万份收益失败:");
    check.missing_detail = QStringLiteral("未知错误");
    return check;
}

QString stored_text(const json &row, const char *key)
{
    const json *value = json_read::member(row, key);
    return value ? json_text(*value) : QString();
}

} // namespace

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
    net::call(
        net::Endpoint::get(QStringLiteral("/fund/money_fund_history_earnings"),
                           net::make_query({{QStringLiteral("fund_code"), code}}), earnings_check()),
        this,
        [this, code](const net::ReplyResult &result) {
            in_flight_ = false;
            std::optional<QList<QVariantList>> rows = rows_to_store(code, result.payload);
            if (!rows)
                return;
            // Storing and drawing run in an event of their own, after the reply and its parsed
            // body are released, so neither step holds the window up for long.
            QMetaObject::invokeMethod(
                this,
                [this, rows = std::move(*rows)]() {
                    update_money_fund_history_earnings_local_db(rows);
                    show_stored_history();
                },
                Qt::QueuedConnection);
        },
        [this](const net::ReplyResult &result) {
            in_flight_ = false;
            // Valid JSON that is not an envelope object, or an envelope without data: not shown.
            if ((result.failed_at == net::Stage::Envelope && !result.body.is_object()) ||
                result.failed_at == net::Stage::Payload)
                return;
            MsgBox::error_box(this, result.error);
        });
}

std::optional<QList<QVariantList>>
MoneyFundEarningsPerTenThousandUnitsTrendWidget::rows_to_store(const QString &fund_code, const json &data)
{
    if (!data.is_array())
        return std::nullopt;
    QList<QVariantList> rows;
    rows.reserve(static_cast<qsizetype>(data.size()));
    for (const json &row : data) {
        if (!row.is_object())
            return std::nullopt;
        const QString date = json_read::text(row, "净值日期").value_or(QString());
        if (!trend_tab::parse_day(date).isValid())
            continue;
        rows.append({fund_code, date, stored_text(row, "每万份收益"), stored_text(row, "7日年化收益率"),
                     stored_text(row, "申购状态"), stored_text(row, "赎回状态")});
    }
    return rows;
}

void MoneyFundEarningsPerTenThousandUnitsTrendWidget::update_money_fund_history_earnings_local_db(
    const QList<QVariantList> &rows)
{
    if (rows.isEmpty())
        return;
    if (!OptionConfig::batch_insert_money_fund_history_earnings(rows))
        MsgBox::error_box(this, QStringLiteral("批量插入货币型基金历史净值数据失败。"));
}
