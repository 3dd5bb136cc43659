#include "fund_ledger/dialogs/ledger_change_dialog.h"

#include "components/failure_box.h"
#include "components/simple_message_box.h"
#include "fund_ledger/dialogs/ledger_form.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

int LedgerChangeDialog::request_timeout_ms()
{
    return services::ledger_timeout_ms();
}

void LedgerChangeDialog::set_request_timeout_ms(int timeout_ms)
{
    services::set_ledger_timeout_ms(timeout_ms);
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
    update_ok_state();
}

void LedgerChangeDialog::set_required_dates(QAbstractButton *ok, const QList<QDateEdit *> &dates)
{
    ok_button_ = ok;
    required_dates_.clear();
    for (QDateEdit *edit : dates) {
        required_dates_.append(edit);
        connect(edit, &QDateEdit::dateChanged, this, &LedgerChangeDialog::update_ok_state);
    }
    update_ok_state();
}

bool LedgerChangeDialog::dates_chosen() const
{
    for (const QPointer<QDateEdit> &edit : required_dates_) {
        if (edit && !ledger_form::has_date(edit))
            return false;
    }
    return true;
}

void LedgerChangeDialog::update_ok_state()
{
    if (!ok_button_)
        return;
    const bool chosen = dates_chosen();
    ok_button_->setEnabled(!submitting_ && chosen);
    ok_button_->setToolTip(chosen ? QString() : QStringLiteral("请先选择日期"));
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
    if (submitting_ || !dates_chosen())
        return false;
    if (!refusal.isEmpty()) {
        MsgBox::warning_box(this, refusal);
        return false;
    }
    return true;
}

bool LedgerChangeDialog::send_change(ChangeCall call, services::Handler<services::Changed> on_done,
                                     services::FailureHandler on_failure, std::function<void()> on_unknown)
{
    if (submitting_)
        return false;
    set_submitting(true);
    services::ChangeHandlers handlers;
    handlers.done = [this, on_done](const services::Changed &changed) {
        set_submitting(false);
        if (on_done)
            on_done(changed);
        else
            accept();
    };
    handlers.unknown = [this, on_unknown] {
        set_submitting(false);
        if (on_unknown)
            on_unknown();
        else
            close_after_unknown();
    };
    handlers.failed = [this, on_failure](const services::Failure &failure) {
        set_submitting(false);
        if (on_failure)
            on_failure(failure);
        else
            show_failure_box(this, failure);
    };
    call(this, std::move(handlers));
    return true;
}

void LedgerChangeDialog::close_after_unknown()
{
    report_unknown(parentWidget());
    accept();
}

void LedgerChangeDialog::report_unknown(QWidget *parent)
{
    // Bound to the parent: a parent that is gone by then shows nothing.
    QObject *context = parent ? static_cast<QObject *>(parent) : QCoreApplication::instance();
    QTimer::singleShot(0, context,
                       [parent] { MsgBox::warning_box(parent, services::unknown_change_text()); });
}

void LedgerChangeDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A field let Return through (a button that has the focus takes it itself): never the
        // dialog's default button, which would send the change; the focus moves on instead.
        if (!qobject_cast<QAbstractButton *>(focusWidget()))
            focusNextChild();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
