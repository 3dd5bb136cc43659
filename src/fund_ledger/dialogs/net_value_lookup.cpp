#include "fund_ledger/dialogs/net_value_lookup.h"

#include "components/msg_box.h"
#include "components/view_load.h"
#include "fund_ledger/dialogs/ledger_change_dialog.h"
#include "services/fund_history.h"

#include <QNetworkReply>
#include <QWidget>

NetValueLookup::NetValueLookup(QWidget *dialog, services::ContentType content_type, QString network_prefix,
                               QString parse_prefix, Found found)
    : QObject(dialog), dialog_(dialog), content_type_(content_type),
      network_prefix_(std::move(network_prefix)), parse_prefix_(std::move(parse_prefix)),
      found_(std::move(found))
{
}

void NetValueLookup::cancel()
{
    pending_ = false;
    generation_.supersede(reply_);
}

void NetValueLookup::start(const QString &fund_code, const QDate &trade_date)
{
    cancel();
    const int generation = generation_.current();
    const QString date_text = trade_date.toString(QStringLiteral("yyyy-MM-dd"));
    pending_ = true;
    // The end of this look-up without a value.
    const auto missing = [this, fund_code, trade_date] {
        pending_ = false;
        if (missing_)
            missing_(fund_code, trade_date);
    };

    services::HistoryTexts texts;
    texts.request_failed = network_prefix_;
    texts.request_detail = true;
    texts.status = network_prefix_;
    texts.parse = parse_prefix_;
    texts.envelope = network_prefix_;
    texts.rows = parse_prefix_;

    reply_ = services::fetch_unit_net_value_history(
        fund_code, this,
        [this, generation, fund_code, trade_date, date_text,
         missing](const QList<services::HistoryDay> &days) {
            if (!generation_.is_current(generation))
                return;
            using Kind = services::HistoryFigure::Kind;
            for (const services::HistoryDay &day : days) {
                if (day.date.kind != Kind::Text || day.date.text != date_text)
                    continue;
                const services::HistoryFigure &value = day.unit;
                // Absent, zero, blank or neither number nor text: no net value.
                if ((value.kind == Kind::Number && value.number == 0.0) ||
                    (value.kind == Kind::Text && value.text.trimmed().isEmpty()) ||
                    (value.kind != Kind::Number && value.kind != Kind::Text)) {
                    missing();
                    return;
                }
                pending_ = false;
                found_(fund_code, trade_date, value.text);
                return;
            }
            missing();
        },
        [this, generation, missing](const services::Failure &failure) {
            if (!generation_.is_current(generation))
                return;
            // A refusal of the look-up, or a reply without data, is silent.
            if (failure.stage != services::Stage::Envelope && failure.stage != services::Stage::Status &&
                failure.stage != services::Stage::Payload)
                ViewLoad::tell(dialog_, failure.text);
            missing();
        },
        texts, LedgerChangeDialog::request_timeout_ms(), content_type_);
}
