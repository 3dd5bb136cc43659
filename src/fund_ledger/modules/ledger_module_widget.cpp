#include "ledger_module_widget.h"

#include "components/failure_box.h"
#include "components/view_notice.h"
#include "fund_ledger/ledger_view_format.h"

#include <QNetworkReply>

LedgerModuleWidget::LedgerModuleWidget(QWidget *parent) : QWidget(parent), notice(new ViewNotice(this))
{
    notice->show_loading(); // no figures before the first reply
    connect(notice, &ViewNotice::reload_requested, this, [this] { refresh(); });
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
    notice->show_loading();
}

void LedgerModuleWidget::figures_shown()
{
    notice->clear();
}

bool LedgerModuleWidget::has_ledger() const
{
    return ledger_id.has_value();
}

int LedgerModuleWidget::start_request()
{
    supersede();
    // A view without figures says that they are on their way; figures shown stay until replaced.
    if (notice->state() != ViewNotice::State::None)
        notice->show_loading();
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
    clear_view();
    notice->show_failed(ViewNotice::load_failed_text(), failure.text);
    emit status_text_changed(failure.text);
    // The box only while this view is on screen with no dialog over it; its notice says it anyway.
    if (!quiet_)
        show_load_failure(this, failure, {}, ledger_view::box_parent(this));
}

void LedgerModuleWidget::show_error(const QString &text)
{
    clear_view();
    notice->show_failed(ViewNotice::load_failed_text(), text);
    emit status_text_changed(text);
    if (!quiet_)
        show_load_failure(this, text, {}, ledger_view::box_parent(this));
}
