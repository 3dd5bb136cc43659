#include "fund_ledger/dialogs/ledger_change_dialog.h"

#include "components/basic_widget.h"
#include "components/box_place.h"
#include "components/followed_funds_settle.h"
#include "components/msg_box.h"
#include "components/user_session.h"
#include "fund_ledger/dialogs/ledger_form.h"
#include "fund_ledger/ledger_change_outcome.h"
#include "services/change_sender.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <utility>

LedgerChangeDialog::ChangeWatch::ChangeWatch(LedgerChangeDialog *dialog_)
    : dialog(dialog_), owners(dialog_->owners()), failure_box(dialog_->failure_box_)
{
    // The change is the session's: it is heard until its limit whichever dialogs and pages close
    // meanwhile, and a log out ends it.
    setParent(UserSession::context());
}

int LedgerChangeDialog::request_timeout_ms()
{
    return services::ChangeSender::unknown_after_ms();
}

void LedgerChangeDialog::set_request_timeout_ms(int timeout_ms)
{
    services::ChangeSender::set_unknown_after_ms(timeout_ms);
}

LedgerChangeDialog::LedgerChangeDialog(QWidget *parent) : QDialog(parent) {}

void LedgerChangeDialog::reject()
{
    if (submitting_ && !closed_in_flight_) {
        // Its watch judges the reply for the opener. Closing cancels nothing: the user is told so,
        // in the opener's box of changes, which the change's own box joins when it comes meanwhile.
        closed_in_flight_ = true;
        tell_unknown_outcome(parentWidget(), closed_in_flight_text());
    }
    QDialog::reject();
}

QString LedgerChangeDialog::closed_in_flight_text()
{
    return QStringLiteral("更改已发送, 关闭窗口不会撤销它; 结果会显示在页面上");
}

QString LedgerChangeDialog::stored_late_text(bool reload_failed)
{
    const QString stored = QStringLiteral("服务已保存此更改 (应答在超时之后到达)");
    return reload_failed ? stored + QStringLiteral("; 重新载入失败, 请刷新")
                         : stored + QStringLiteral(", 已重新载入");
}

void LedgerChangeDialog::set_reload_after_close(AnnouncedReload::Reload reload)
{
    reload_after_close_ = std::move(reload);
}

void LedgerChangeDialog::set_owners(ChangeOwners below)
{
    owners_below_ = std::move(below);
}

ChangeOwners LedgerChangeDialog::owners() const
{
    return owners_below_.under(parentWidget(), reload_after_close_);
}

void LedgerChangeDialog::set_pending_change(LedgerPending::Kind kind, qint64 id, LedgerPending::Change change)
{
    pending_change_ = PendingChange{kind, id, change};
}

QString LedgerChangeDialog::pending_refusal_text()
{
    return QStringLiteral("这条记录的上一次更改还没有结果, 请等页面显示结果后再试");
}

void LedgerChangeDialog::set_late_reload(AnnouncedReload::Reload reload)
{
    late_reload_ = std::move(reload);
}

void LedgerChangeDialog::set_failure_box(FailureBox box)
{
    failure_box_ = std::move(box);
}

void LedgerChangeDialog::show_failure(const QString &text)
{
    if (failure_box_)
        failure_box_(this, text);
    else
        MsgBox::error_box(this, text);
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
    if (!submitting)
        offer_changes();
    update_ok_state();
}

void LedgerChangeDialog::set_required_dates(QAbstractButton *ok, const QList<QDateEdit *> &dates)
{
    ok_button_ = ok;
    required_dates_.clear();
    for (QDateEdit *edit : dates) {
        required_dates_.append(edit);
        ledger_form::on_date_state_changed(edit, this, [this]() { update_ok_state(); });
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
    const QString reading = chosen ? figures_pending() : QString();
    ok_button_->setEnabled(!submitting_ && chosen && reading.isEmpty());
    ok_button_->setToolTip(chosen ? reading : QStringLiteral("请先选择日期"));
}

QDialogButtonBox *LedgerChangeDialog::add_ok_cancel(QBoxLayout *layout, std::function<void()> on_ok)
{
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(box, &QDialogButtonBox::accepted, this, std::move(on_ok));
    connect(box, &QDialogButtonBox::rejected, this, &LedgerChangeDialog::reject);
    layout->addWidget(box);
    set_action_buttons({box->button(QDialogButtonBox::Ok)});
    return box;
}

bool LedgerChangeDialog::ready_to_send(const QString &refusal)
{
    if (submitting_ || !dates_chosen() || !figures_pending().isEmpty())
        return false;
    if (!refusal.isEmpty()) {
        MsgBox::warning_box(this, refusal);
        return false;
    }
    return true;
}

LedgerChangeDialog::ChangeWatch *LedgerChangeDialog::begin_change()
{
    closed_in_flight_ = false;
    set_submitting(true);
    auto *watch = new ChangeWatch(this);
    change_reload_ = watch->announced;
    return watch;
}

services::ChangeHandlers LedgerChangeDialog::follow(ChangeWatch *watch, services::ChangeHandlers handlers)
{
    handlers.unknown = [watch, unknown = std::move(handlers.unknown)](const services::Unknown &told) {
        if (told.still_open)
            ++watch->still_open; // before the handler settles the change
        if (unknown)
            unknown(told);
    };
    handlers.late_stored = [watch] { watch->stored_late = true; };
    handlers.late = [watch] { heard_late(watch); };
    // Cut by the transfer's limit: the view is loaded once more later, as the service may still
    // store the change; the watch is gone by then, so the session keeps the timer.
    handlers.again = [dialog = watch->dialog, owners = watch->owners, announced = watch->announced] {
        if (dialog && dialog->isVisible())
            AnnouncedReload::run(announced, dialog->late_reload_);
        else if (owners.alive())
            AnnouncedReload::run(announced, owners.nearest_reload());
        else
            ledger_change_outcome::reload_ledger_page();
    };
    handlers.again_context = UserSession::context();
    return handlers;
}

std::function<services::ChangeHandlers(services::ChangeHandlers)>
LedgerChangeDialog::follower(ChangeWatch *watch)
{
    return [watch](services::ChangeHandlers handlers) { return follow(watch, std::move(handlers)); };
}

void LedgerChangeDialog::heard_late(ChangeWatch *watch)
{
    --watch->still_open;
    // Whatever it says, the change may have been stored meanwhile: the view the user checks is
    // loaded again, silently (the box was shown at the time-out).
    LedgerChangeDialog *dialog = watch->dialog;
    // Its last change has ended: a dialog still open takes the next one.
    if (dialog && watch->settled && watch->still_open == 0)
        dialog->set_submitting(false);
    if (dialog && dialog->isVisible()) {
        AnnouncedReload::run(watch->announced, dialog->late_reload_);
    } else if (!watch->owners.alive()) {
        // Every window of the change has gone: the ledger page on screen, if one is, shows what
        // the service holds now and says on its status line that the change was stored.
        const bool stored = std::exchange(watch->stored_late, false);
        if (ledger_change_outcome::reload_ledger_page() && stored) {
            if (auto *page = qobject_cast<BasicWidget *>(ledger_change_outcome::ledger_page()))
                emit page->status_bar_text_changed(
                    QStringLiteral("服务已保存此更改 (应答在超时之后到达), 正在重新载入"));
        }
    } else {
        AnnouncedReload::run(watch->announced, watch->owners.nearest_reload());
    }
    // Its box said the outcome was unknown: the page's status line says that it was stored once
    // the page shows it (the reload's own texts come first).
    if (std::exchange(watch->stored_late, false)) {
        const QPointer<BasicWidget> page = qobject_cast<BasicWidget *>(watch->owners.page());
        watch->announced->when_back([page](bool failed) {
            if (page)
                emit page->status_bar_text_changed(stored_late_text(failed));
        });
    }
    if (watch->settled && watch->still_open == 0)
        watch->deleteLater();
}

LedgerChangeDialog *LedgerChangeDialog::settle(ChangeWatch *watch, const Outcome &outcome)
{
    watch->settled = true;
    if (watch->still_open == 0)
        watch->deleteLater();
    LedgerChangeDialog *dialog = watch->dialog;
    // A change told as timed out is still on its way: a dialog that stays open sends nothing more
    // until it ends (heard_late), so the same change cannot go twice.
    if (dialog && watch->still_open == 0)
        dialog->set_submitting(false);
    if (dialog && !dialog->closed_in_flight_)
        return dialog;
    // Closed while the change was in flight: what the opener would have done, done by the nearest
    // owner still open (the page once every dialog has closed). Once the page has gone too, the
    // change is told where the user is (the ledger page on screen, which reloads, or the main
    // window).
    const bool away = !watch->owners.alive();
    const bool changed = outcome.stored || !outcome.unknown.isEmpty();
    QWidget *parent = away ? BoxPlace::of(ledger_change_outcome::ledger_page(), BoxPlace::Kind::Session).owner
                           : watch->owners.nearest();
    const bool reloading = away && changed && ledger_change_outcome::reload_ledger_page();
    for (const QString &text : outcome.failures) {
        if (watch->failure_box)
            watch->failure_box(parent, text);
        else
            MsgBox::error_box(parent, text);
    }
    // What became of the change is told with its reload (AnnouncedReload::tell_change).
    if (!outcome.unknown.isEmpty())
        watch->announced->tell_change(
            parent, away ? ledger_change_outcome::as_told_away(outcome.unknown, reloading) : outcome.unknown,
            AnnouncedReload::unknown_box());
    else if (outcome.stored && away)
        // No view of the change's page shows it: a box says so.
        watch->announced->tell_change(
            parent, AnnouncedReload::stored_text(),
            [](QWidget *page, const QString &text) { MsgBox::information_box(page, text); });
    else if (outcome.stored)
        watch->announced->tell_change(parent, AnnouncedReload::stored_text());
    if (changed)
        AnnouncedReload::run(watch->announced,
                             away ? AnnouncedReload::Reload() : watch->owners.nearest_reload());
    return nullptr;
}

void LedgerChangeDialog::finish_batch(const Outcome &outcome,
                                      const std::function<void(const QString &)> &warn,
                                      const QString &success)
{
    if (!outcome.failures.isEmpty()) {
        for (const QString &failure : outcome.failures)
            warn(failure);
        // Others of the batch may have been stored: the views reload and that is said too. The
        // dialog stays open for the failed ones (an assignment sent again does no harm).
        if (!outcome.unknown.isEmpty()) {
            change_reload_->tell_change(this, outcome.unknown,
                                        [warn](QWidget *, const QString &text) { warn(text); });
            AnnouncedReload::run(change_reload_, reload_after_close_);
            AnnouncedReload::run(change_reload_, late_reload_);
        }
        return;
    }
    if (!outcome.unknown.isEmpty()) {
        close_after_unknown(outcome.unknown);
        return;
    }
    closing_reload_ = change_reload_;
    change_reload_->tell_change(parentWidget(), success, [](QWidget *page, const QString &text) {
        MsgBox::show_box(page, QMessageBox::Information, QStringLiteral("成功"), text);
    });
    hold_for_opener();
    accept();
}

bool LedgerChangeDialog::send_change(ChangeCall call, services::Handler<services::Changed> on_done,
                                     services::FailureHandler on_failure,
                                     services::Handler<QString> on_unknown)
{
    if (submitting_)
        return false;
    ChangeWatch *watch = begin_change();
    services::ChangeHandlers handlers;
    handlers.done = [watch, on_done](const services::Changed &changed) {
        LedgerChangeDialog *dialog = settle(watch, Outcome{true, {}, {}});
        if (!dialog)
            return;
        // Stored: the opener's reload after the dialog closes is the change's, and a failure of it
        // is told as the reload of a stored change (a dialog that tells its own success says so).
        dialog->closing_reload_ = watch->announced;
        watch->announced->tell_change(dialog->parentWidget(), AnnouncedReload::stored_text());
        const QPointer<LedgerChangeDialog> closing(dialog);
        if (on_done)
            on_done(changed);
        else
            dialog->accept();
        if (closing && !closing->isVisible())
            closing->hold_for_opener();
    };
    handlers.unknown = [watch, on_unknown](const services::Unknown &unknown) {
        LedgerChangeDialog *dialog = settle(watch, Outcome{false, unknown.text, {}});
        if (!dialog)
            return;
        // A dialog that reloads its own view does so as the change's reload (change_reload()).
        if (on_unknown)
            on_unknown(unknown.text);
        else
            dialog->close_after_unknown(unknown.text);
    };
    handlers.failed = [watch, on_failure](const services::Failure &failure) {
        LedgerChangeDialog *dialog = settle(watch, Outcome{false, {}, {failure.text}});
        if (!dialog)
            return;
        if (on_failure)
            on_failure(failure);
        else
            dialog->show_failure(failure.text);
    };
    services::ChangeHandlers followed = follow(watch, std::move(handlers));
    // On its way until its outcome is known (its request still heard after a time-out included);
    // the watch is the request's context. The same item's change from anywhere else still on its
    // way: nothing goes a second time, and the user is told so.
    if (pending_change_) {
        // A cut (its outcome unknown at once) stays pending until the reload that follows is back.
        std::optional<services::ChangeHandlers> held =
            LedgerPending::hold(pending_change_->kind, pending_change_->id, pending_change_->change, watch,
                                std::move(followed), watch->announced);
        if (!held) {
            delete watch;
            set_submitting(false);
            MsgBox::warning_box(this, pending_refusal_text());
            return false;
        }
        followed = std::move(*held);
    }
    call(watch, std::move(followed));
    return true;
}

void LedgerChangeDialog::close_after_unknown(const QString &text)
{
    // Told on the opener once the reload it runs after exec() has come back.
    closing_reload_ = change_reload_;
    change_reload_->tell_change(parentWidget(), text, AnnouncedReload::unknown_box());
    hold_for_opener();
    accept();
}

int LedgerChangeDialog::exec()
{
    in_exec_ = true;
    const int result = QDialog::exec();
    in_exec_ = false;
    // Back in the opener, which runs the reload of the change the dialog closed on next.
    if (closing_reload_)
        closing_reload_->release();
    return result;
}

void LedgerChangeDialog::hold_for_opener()
{
    if (in_exec_ && closing_reload_)
        closing_reload_->hold();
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
