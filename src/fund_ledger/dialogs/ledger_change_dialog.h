#pragma once

#include "common/service_client.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <functional>

class QAbstractButton;
class QBoxLayout;
class QDialogButtonBox;

// A dialog that sends one change to the ledger service at a time.
//
// While a change is in flight its action buttons (OK, Cancel) are disabled and Cancel, Escape and
// the close button are ignored, so a change is never sent twice and never abandoned; the request
// has a time-out, after which the failure is shown and the buttons come back. The change counts as
// done only when the reply's `code` says so; the default is then accept().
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

    // Sends `endpoint` (its time-out set here). A passed reply goes to `on_done` (accept() when
    // empty); a failed one shows result.error in an error box, or goes to `on_failure` when given.
    // Returns false (and sends nothing) while another change is in flight.
    bool send_change(net::Endpoint endpoint, std::function<void(const net::ReplyResult &)> on_done = {},
                     std::function<void(const net::ReplyResult &)> on_failure = {});

    // Locks or unlocks by hand (batches of several requests).
    void set_submitting(bool submitting);

private:
    QList<QPointer<QAbstractButton>> buttons_;
    bool submitting_ = false;
};
