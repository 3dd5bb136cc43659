#include "fund_ledger/dialogs/net_value_lookup.h"

#include "common/json_text.h"
#include "common/service_client.h"
#include "components/simple_message_box.h"
#include "fund_ledger/dialogs/ledger_change_dialog.h"

#include <QNetworkReply>
#include <QWidget>

NetValueLookup::NetValueLookup(QWidget *dialog, QString network_prefix, QString parse_prefix, Found found)
    : QObject(dialog), dialog_(dialog), network_prefix_(std::move(network_prefix)),
      parse_prefix_(std::move(parse_prefix)), found_(std::move(found))
{
}

void NetValueLookup::cancel()
{
    generation_.next();
    if (reply_)
        reply_->abort();
}

void NetValueLookup::start(const QString &fund_code, const QDate &trade_date)
{
    cancel();
    const int generation = generation_.current();
    const QString date_text = trade_date.toString(QStringLiteral("yyyy-MM-dd"));

    net::ReplyCheck check = net::ReplyCheck::api(network_prefix_, false);
    check.parse_prefix = parse_prefix_;
    check.payload_optional = true;
    net::Endpoint endpoint =
        net::Endpoint::get(QStringLiteral("/fund/open_fund_history_net_value"),
                           net::make_query({{QStringLiteral("fund_code"), fund_code},
                                            {QStringLiteral("indicator"), QStringLiteral("单位净值走势")}}),
                           check);
    endpoint.timeout_ms = LedgerChangeDialog::request_timeout_ms();

    reply_ = net::call(
        endpoint, this,
        [this, generation, fund_code, trade_date, date_text](const net::ReplyResult &result) {
            if (!generation_.is_current(generation))
                return;
            const nlohmann::ordered_json &rows = result.payload;
            if (rows.is_null())
                return;
            if (!rows.is_array()) {
                MsgBox::error_box(dialog_, parse_prefix_ + QStringLiteral("data 不是列表"));
                return;
            }
            for (const nlohmann::ordered_json &row : rows) {
                if (row.is_null() || (row.is_object() && row.empty()))
                    continue;
                if (!row.is_object()) {
                    MsgBox::error_box(dialog_, parse_prefix_ + QStringLiteral("净值数据行格式错误"));
                    return;
                }
                auto date = row.find("净值日期");
                if (date == row.end() || !date->is_string() ||
                    QString::fromStdString(date->get<std::string>()) != date_text)
                    continue;
                auto value = row.find("单位净值");
                if (value == row.end() || value->is_null())
                    return;
                const QString text = json_text(*value);
                if (value->is_number() && value->get<double>() == 0)
                    return;
                if (value->is_string() && text.trimmed().isEmpty())
                    return;
                if (!value->is_number() && !value->is_string())
                    return;
                found_(fund_code, trade_date, text);
                return;
            }
        },
        [this, generation](const net::ReplyResult &result) {
            if (!generation_.is_current(generation))
                return;
            if (result.failed_at == net::Stage::Envelope || result.failed_at == net::Stage::Status)
                return; // a refusal of the look-up is silent
            MsgBox::error_box(dialog_, result.error);
        });
}
