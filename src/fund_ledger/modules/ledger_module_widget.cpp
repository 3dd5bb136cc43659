#include "ledger_module_widget.h"

#include "components/failure_box.h"
#include "components/simple_message_box.h"
#include "fund_ledger/ledger_view_format.h"

#include <QNetworkReply>

LedgerModuleWidget::LedgerModuleWidget(QWidget *parent) : QWidget(parent) {}

void LedgerModuleWidget::set_ledger_id(services::OptionalLedgerId id)
{
    if (ledger_id != id) {
        supersede();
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
    supersede();
    return generation_.current();
}

void LedgerModuleWidget::hold_request(QNetworkReply *reply)
{
    request_ = reply;
}

void LedgerModuleWidget::supersede()
{
    generation_.supersede(request_);
    request_ = nullptr;
}

bool LedgerModuleWidget::is_current(int stamp) const
{
    return generation_.is_current(stamp);
}

void LedgerModuleWidget::show_failure(const services::Failure &failure)
{
    show_failure_box(ledger_view::box_parent(this), failure);
}

void LedgerModuleWidget::show_error(const QString &text)
{
    MsgBox::error_box(ledger_view::box_parent(this), text);
}
