#include "ledger_module_widget.h"

#include "components/view_load.h"
#include "fund_ledger/ledger_view_format.h"

#include <QNetworkReply>

LedgerModuleWidget::LedgerModuleWidget(QWidget *parent) : QWidget(parent), view_load(ViewLoad::of(this, this))
{
    view_load->start(); // no figures before the first reply
    view_load->set_reload([this] { refresh(); });
}

void LedgerModuleWidget::set_ledger_id(services::OptionalLedgerId id)
{
    if (ledger_id != id) {
        supersede();
        clear_figures();
    }
    ledger_id = id;
}

void LedgerModuleWidget::clear_figures()
{
    clear_view();
    view_load->set_has_figures(false);
    view_load->start();
}

void LedgerModuleWidget::figures_shown()
{
    view_load->done();
}

bool LedgerModuleWidget::has_ledger() const
{
    return ledger_id.has_value();
}

int LedgerModuleWidget::start_request()
{
    supersede();
    // A view without figures says that they are on their way; figures shown stay readable.
    view_load->start();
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
    show_error(failure.text);
}

void LedgerModuleWidget::show_error(const QString &text)
{
    clear_view();
    emit status_text_changed(text);
    // The box only while this view is on screen with nothing of the program over it.
    LoadTell tell;
    tell.may_raise_box = !quiet_;
    tell.box_parent = ledger_view::box_parent(this);
    tell.heading = ViewLoad::load_failed_text();
    view_load->failed(text, tell);
}
