#include "ledger_module_widget.h"

#include "ledger_request.h"

#include "components/failure_box.h"
#include "components/service_call.h"
#include "components/simple_message_box.h"
#include "fund_ledger/ledger_view_format.h"

#include <nlohmann/json.hpp>

LedgerModuleWidget::LedgerModuleWidget(QWidget *parent) : QWidget(parent) {}

void LedgerModuleWidget::set_ledger_id(services::OptionalLedgerId id)
{
    if (ledger_id != id) {
        generation_.next();
        ledger_changed();
    }
    ledger_id = id;
}

bool LedgerModuleWidget::has_ledger() const
{
    return ledger_id.has_value();
}

int LedgerModuleWidget::start_request()
{
    return generation_.next();
}

bool LedgerModuleWidget::is_current(int stamp) const
{
    return generation_.is_current(stamp);
}

void LedgerModuleWidget::show_failure(const services::Failure &failure)
{
    show_failure_box(ledger_view::box_parent(this), failure);
}

void LedgerModuleWidget::fetch_ledger_data(const QString &tail, const net::ReplyCheck &check,
                                           PayloadHandler show)
{
    const int generation = generation_.next();
    net::call(
        ledger_request::get(QStringLiteral("/fund_ledger/") + net::path_segment(*ledger_id) + tail, check),
        this,
        [this, generation, prefix = check.parse_prefix,
         show = std::move(show)](const net::ReplyResult &result) {
            if (!generation_.is_current(generation))
                return;
            QString error;
            if (!show(result.payload, &error))
                MsgBox::error_box(ledger_view::box_parent(this), prefix + error);
        },
        [this, generation](const net::ReplyResult &result) {
            if (generation_.is_current(generation))
                net::show_failure(ledger_view::box_parent(this), result);
        });
}
