#include "fund_ledger/dialogs/ledger_change_dialog.h"

#include "components/simple_message_box.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QPushButton>

namespace {
int g_timeout_ms = 10000;
}

int LedgerChangeDialog::request_timeout_ms()
{
    return g_timeout_ms;
}

void LedgerChangeDialog::set_request_timeout_ms(int timeout_ms)
{
    g_timeout_ms = timeout_ms;
}

LedgerChangeDialog::LedgerChangeDialog(QWidget *parent) : QDialog(parent) {}

void LedgerChangeDialog::reject()
{
    if (submitting_)
        return; // the change in flight decides how the dialog ends
    QDialog::reject();
}

void LedgerChangeDialog::set_action_buttons(const QList<QAbstractButton *> &buttons)
{
    buttons_.clear();
    for (QAbstractButton *button : buttons)
        buttons_.append(button);
}

void LedgerChangeDialog::set_submitting(bool submitting)
{
    submitting_ = submitting;
    for (const QPointer<QAbstractButton> &button : buttons_) {
        if (button)
            button->setEnabled(!submitting);
    }
}

QDialogButtonBox *LedgerChangeDialog::add_ok_cancel(QBoxLayout *layout, std::function<void()> on_ok)
{
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(box, &QDialogButtonBox::accepted, this, std::move(on_ok));
    connect(box, &QDialogButtonBox::rejected, this, &LedgerChangeDialog::reject);
    layout->addWidget(box);
    set_action_buttons({box->button(QDialogButtonBox::Ok), box->button(QDialogButtonBox::Cancel)});
    return box;
}

bool LedgerChangeDialog::ready_to_send(const QString &refusal)
{
    if (submitting_)
        return false;
    if (!refusal.isEmpty()) {
        MsgBox::warning_box(this, refusal);
        return false;
    }
    return true;
}

bool LedgerChangeDialog::send_change(net::Endpoint endpoint,
                                     std::function<void(const net::ReplyResult &)> on_done,
                                     std::function<void(const net::ReplyResult &)> on_failure)
{
    if (submitting_)
        return false;
    endpoint.timeout_ms = request_timeout_ms();
    set_submitting(true);
    net::call(
        endpoint, this,
        [this, on_done](const net::ReplyResult &result) {
            set_submitting(false);
            if (on_done)
                on_done(result);
            else
                accept();
        },
        [this, on_failure](const net::ReplyResult &result) {
            set_submitting(false);
            if (on_failure)
                on_failure(result);
            else
                MsgBox::error_box(this, result.error);
        });
    return true;
}
