#pragma once

#include "services/ledger_changes.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <functional>

class QAbstractButton;
class QBoxLayout;
class QDateEdit;
class QDialogButtonBox;
class QKeyEvent;
class QNetworkReply;

// A dialog that sends one change to the ledger service at a time.
//
// While a change is in flight its action buttons (OK, Cancel) are disabled and Cancel, Escape and
// the close button are ignored, so a change is never sent twice and never abandoned; the request
// has a time-out, after which the failure is shown and the buttons come back. The reply is judged
// by services/ledger_changes: the change counts as done only when the reply says so (the default
// is then accept()); a reply whose outcome is unknown closes the dialog too, so the opener reloads,
// and says so in one box.
//
// Return in a field does not send: it moves on to the next field. Only OK (clicked, or Return
// while it has the focus) sends.
//
// Openers run these dialogs on the stack (or delete them after exec()), so no late reply can reach
// a hidden dialog.
class LedgerChangeDialog : public QDialog
{
    Q_OBJECT

public:
    // The transfer time-out of every change and look-up these dialogs send (tests shorten it).
    static int request_timeout_ms();
    static void set_request_timeout_ms(int timeout_ms);

    bool is_submitting() const { return submitting_; }

    void reject() override;

protected:
    explicit LedgerChangeDialog(QWidget *parent = nullptr);

    // The buttons locked while a change is in flight.
    void set_action_buttons(const QList<QAbstractButton *> &buttons);

    // The OK ("确定") and Cancel ("取消") buttons at the end of `layout`: OK runs `on_ok` (it never
    // closes the dialog by itself), Cancel rejects; both are the action buttons.
    QDialogButtonBox *add_ok_cancel(QBoxLayout *layout, std::function<void()> on_ok);

    // Whether OK may send: nothing in flight and no refusal of the form (shown in a warning box).
    bool ready_to_send(const QString &refusal);

    // One change of services/ledger_changes, sent with this dialog as its context.
    using ChangeCall = std::function<QNetworkReply *(QObject *context, services::ChangeHandlers handlers)>;

    // Sends the change of `call`. A done change goes to `on_done` (accept() when empty); a failed
    // one shows its text in an error box, or goes to `on_failure` when given; an unknown outcome
    // goes to `on_unknown`, by default close_after_unknown(). Returns false (and sends nothing)
    // while another change is in flight.
    bool send_change(ChangeCall call, services::Handler<services::Changed> on_done = {},
                     services::FailureHandler on_failure = {}, std::function<void()> on_unknown = {});

    // The end of a change whose outcome is unknown: accept() (the opener reloads) and the one box
    // of report_unknown() on the opener.
    void close_after_unknown();

public:
    // Shows services::unknown_change_text() in one warning box on `parent` as soon as the event loop
    // runs again, that is after the closing dialog's opener has started its reload. A null parent
    // shows it unparented; a parent gone by then shows nothing.
    static void report_unknown(QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;

    // Locks or unlocks by hand (batches of several requests).
    void set_submitting(bool submitting);

    // The date fields OK needs: while one of them is empty (ledger_form::clear_date, a stored date
    // that did not read) OK is disabled and nothing is sent; choosing the date enables it.
    void set_required_dates(QAbstractButton *ok, const QList<QDateEdit *> &dates);
    // Whether every required date field holds a date.
    bool dates_chosen() const;
    // Enables OK by the rules above (after a fill with signals blocked).
    void update_ok_state();

private:
    QList<QPointer<QAbstractButton>> buttons_;
    QPointer<QAbstractButton> ok_button_;
    QList<QPointer<QDateEdit>> required_dates_;
    bool submitting_ = false;
};
