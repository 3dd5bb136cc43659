#pragma once

#include "fund_ledger/dialogs/announced_reload.h"
#include "fund_ledger/dialogs/change_owners.h"
#include "fund_ledger/ledger_pending.h"
#include "services/ledger_changes.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QBoxLayout;
class QDateEdit;
class QDialogButtonBox;
class QKeyEvent;
class QNetworkReply;

// A dialog that sends one change to the ledger service at a time.
//
// While a change is in flight OK is disabled, so a change is never sent twice; the request has a
// time-out, after which the outcome is unknown (below): the dialog closes, so OK cannot send it a
// second time while the service may still store the first. Cancel, Escape and the close button
// still close the dialog, but never as a cancellation: the change has gone out and cannot be
// called back, so closing says so in one box on the opener (closed_in_flight_text()). The change
// is then not abandoned: its reply is judged by an object that outlives the dialog and every
// dialog that opened it, and the page too (the session's: it is heard until its total limit and
// stays pending until its answer or its limit; a log out ends it), which runs the reload of the
// nearest opener still open (set_reload_after_close, set_owners; the page's own once they have
// all closed) when the change was stored or its outcome is unknown, and shows a failure in one box
// there. Once the page has gone too, the outcome is told where the user is, once
// (ledger_change_outcome: over the ledger page on screen, which reloads, or the main window).
//
// A change told as timed out is still heard until the transfer's own limit: when it ends, whatever
// it says, the view is loaded again without a word (the dialog's own, set_late_reload, while it is
// still open; else the nearest opener's), so a change the service stored late shows where the user
// is sent to check it; where the limit cut it, once more services::recheck_after_cut_ms() later.
//
// Every reload that follows a change runs under the change's AnnouncedReload. The change's box comes
// with its answer, waiting for the reload only a moment (AnnouncedReload::answer_wait_ms()): it says
// what became of the change and, where the reload has ended by then, what became of the reload, else
// that it is under way; the reload's end shows on the page. A stored change without a box of its own
// says nothing when its reload came back in that moment. A change told as of unknown outcome that
// the service stored after all says so on the page's status line once its late reload is back.
//
// The reply is judged by services/ledger_changes: the change counts as done only when the reply
// says so (the default is then accept()); a reply whose outcome is unknown (an unreadable 2xx, or
// none before the time-out) closes the dialog too, so the opener reloads, and says so in one box.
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
    // The time-out of every change these dialogs send (after it the outcome is unknown) and of
    // their look-ups (services::ChangeSender::unknown_after_ms, the one limit of every change; tests shorten
    // it).
    static int request_timeout_ms();
    static void set_request_timeout_ms(int timeout_ms);

    bool is_submitting() const { return submitting_; }

    // QDialog::exec(); a change the dialog closed on waits with its box until exec() has returned
    // to the opener, which runs the change's reload (closing_reload()) next.
    int exec() override;

    // Closes the dialog, also while a change is in flight; then one box on the opener says that the
    // change was sent and the page will show its outcome (see above).
    void reject() override;

    // "更改已发送, 关闭窗口不会撤销它; 结果会显示在页面上"
    static QString closed_in_flight_text();

    // The page's status line once a change told as of unknown outcome turned out stored after all
    // and its reload has come back: "服务已保存此更改 (应答在超时之后到达), 已重新载入", or, where
    // that reload failed, "...; 重新载入失败, 请刷新".
    static QString stored_late_text(bool reload_failed);

    // What the opener does when a change left in flight by closing the dialog turns out stored, or
    // of unknown outcome, and when a change told as timed out ends after the dialog has closed:
    // usually its reload. Set before exec(); it runs only while the dialog's parent lives.
    void set_reload_after_close(AnnouncedReload::Reload reload);

    // The owners below the opener (the opener's own openers, down to the page): once the opener has
    // gone too, they hear of the change in its place. Without them the opener is the page. Set
    // before exec().
    void set_owners(ChangeOwners below);
    // The owners of this dialog's changes: its opener (the parent, with the reload set above), then
    // those below it. A dialog this one opens gets them under itself.
    ChangeOwners owners() const;

    // After the dialog closed on a change (stored, or of unknown outcome): the change's reloads,
    // which the opener's reload after exec() joins (AnnouncedReload::run), so the change's box tells
    // what became of both. Null otherwise.
    std::shared_ptr<AnnouncedReload> closing_reload() const { return closing_reload_; }

    // The item the dialog's change changes: from its sending until its outcome is known the change
    // is on its way (LedgerPending), and no page offers the item; while another change of it is,
    // OK sends nothing and says so (pending_refusal_text()). Set before exec(); for a dialog that
    // adds, the item is what it adds to (LedgerPending::Kind).
    void set_pending_change(LedgerPending::Kind kind, qint64 id, LedgerPending::Change change);
    // "这条记录的上一次更改还没有结果, 请等页面显示结果后再试"
    static QString pending_refusal_text();

protected:
    explicit LedgerChangeDialog(QWidget *parent = nullptr);

    // The buttons locked while a change is in flight (never the one that closes the dialog).
    void set_action_buttons(const QList<QAbstractButton *> &buttons);
    // Offers the action buttons again once no change of the dialog is in flight: a dialog whose
    // buttons change items that may be pending from elsewhere (LedgerPending) offers those again
    // by the pending set, so none looks offered while its change waits.
    virtual void offer_changes() {}

    // The OK ("确定") and Cancel ("取消") buttons at the end of `layout`: OK runs `on_ok` (it never
    // closes the dialog by itself) and is the action button, Cancel rejects.
    QDialogButtonBox *add_ok_cancel(QBoxLayout *layout, std::function<void()> on_ok);

    // Whether OK may send: nothing in flight and no refusal of the form (shown in a warning box).
    bool ready_to_send(const QString &refusal);

    // One change of services/ledger_changes, sent with the context of its watch.
    using ChangeCall = std::function<QNetworkReply *(QObject *context, services::ChangeHandlers handlers)>;

    // Sends the change of `call`; while a change of the item set with set_pending_change() is on
    // its way from elsewhere (LedgerPending::hold refuses), nothing is sent and a box says so.
    // While the dialog waits for it: a done change goes to `on_done`
    // (accept() when empty); a failed one shows its text in the failure box, or goes to
    // `on_failure` when given; an unknown outcome goes to `on_unknown` with the text that tells
    // it, by default close_after_unknown(). Once the dialog was closed, settle() does the opener's
    // part instead. Returns false (and sends nothing) while another change is in flight.
    bool send_change(ChangeCall call, services::Handler<services::Changed> on_done = {},
                     services::FailureHandler on_failure = {}, services::Handler<QString> on_unknown = {});

    // The end of a change whose outcome is unknown: accept() (the opener reloads) and one box with
    // `text` on the opener with that reload (AnnouncedReload::tell_change).
    void close_after_unknown(const QString &text);

    // The reloads of the change in flight (or of the last one ended): a dialog that tells its own
    // change and reloads its own view does both through it.
    const std::shared_ptr<AnnouncedReload> &change_reload() const { return change_reload_; }

    void keyPressEvent(QKeyEvent *event) override;

    // The box of a failed change on `parent` (the dialog, or the opener once it is closed); the
    // usual error box unless a dialog sets its own.
    using FailureBox = std::function<void(QWidget *parent, const QString &text)>;
    void set_failure_box(FailureBox box);
    void show_failure(const QString &text);

    // What the dialog reloads itself when a change told as timed out ends while it is still open
    // (by default nothing: the opener reloads once it closes).
    void set_late_reload(AnnouncedReload::Reload reload);

    // The keeper of one change (or batch of changes) in flight. It outlives the dialog, its
    // openers and the page: a child of the session (UserSession::context()); deleted once its
    // change has ended. It is the context of the change's requests, so the replies are still judged
    // after the dialogs and the page have gone, and dropped at a log out.
    class ChangeWatch : public QObject
    {
    public:
        explicit ChangeWatch(LedgerChangeDialog *dialog);

        QPointer<LedgerChangeDialog> dialog;
        ChangeOwners owners;
        // The reloads of this change (at once, late, after a cut): one failure told for them all.
        std::shared_ptr<AnnouncedReload> announced = std::make_shared<AnnouncedReload>();
        FailureBox failure_box;
        // Requests told as timed out that are still heard: the watch stays until they end.
        int still_open = 0;
        // One of them was stored after all (its reply came after the box of its unknown outcome).
        bool stored_late = false;
        bool settled = false;
    };

    // `handlers` of a request sent under `watch`: a request told as timed out keeps the watch until
    // it ends, and its end reloads (see the class comment).
    static services::ChangeHandlers follow(ChangeWatch *watch, services::ChangeHandlers handlers);
    // The same as a function, for senders of several requests (group_assignment::assign).
    static std::function<services::ChangeHandlers(services::ChangeHandlers)> follower(ChangeWatch *watch);

    // How a change (or a batch) ended.
    struct Outcome
    {
        bool stored = false;  // the service stored (some of) it
        QString unknown;      // (some of) it has an unknown outcome: the text that tells it
        QStringList failures; // one text per failed request
    };

    // Starts a change sent by hand (batches of several requests): locks OK and gives the context to
    // send the requests with. Every change begun ends in exactly one settle().
    ChangeWatch *begin_change();

    // Ends the change of `watch`: the dialog when it still waits for it (OK unlocked again, or, for
    // a change told as timed out and still heard, once it ends; the caller goes on), else null:
    // the dialog was closed meanwhile (or is gone), and the opener's part is done here: its reload
    // when something was stored or is unknown, the failure boxes, then the box of an unknown
    // outcome. The watch goes once no request of it is still heard.
    static LedgerChangeDialog *settle(ChangeWatch *watch, const Outcome &outcome);

    // The end of a batch the dialog still waits for (after settle() returned it): each failure in
    // `warn`, and then, where others of the batch have an unknown outcome, a reload (the opener's
    // and the dialog's own) and that outcome in `warn` too with it; else an unknown outcome closes
    // the dialog (close_after_unknown); else accept() and `success` in an information box ("成功")
    // on the opener with its reload (AnnouncedReload::tell_change).
    void finish_batch(const Outcome &outcome, const std::function<void(const QString &)> &warn,
                      const QString &success);

    // The date fields OK needs: while one of them is empty (ledger_form::clear_date, a stored date
    // that did not read) OK is disabled and nothing is sent; choosing the date enables it.
    void set_required_dates(QAbstractButton *ok, const QList<QDateEdit *> &dates);
    // Whether every required date field holds a date.
    bool dates_chosen() const;
    // Enables OK by the rules above (after a fill with signals blocked).
    void update_ok_state();
    // What a form still reads for the figures it derives from what the user typed (a net value
    // of the chosen date and fund): while it is not empty, OK is disabled with it as its tip.
    virtual QString figures_pending() const { return {}; }

private:
    QList<QPointer<QAbstractButton>> buttons_;
    QPointer<QAbstractButton> ok_button_;
    QList<QPointer<QDateEdit>> required_dates_;
    bool submitting_ = false;
    bool closed_in_flight_ = false; // closed by the user while the change was in flight
    AnnouncedReload::Reload reload_after_close_;
    ChangeOwners owners_below_;
    // The reloads of the change in flight, and of the one the dialog closed on.
    std::shared_ptr<AnnouncedReload> change_reload_;
    std::shared_ptr<AnnouncedReload> closing_reload_;
    AnnouncedReload::Reload late_reload_;
    FailureBox failure_box_;
    struct PendingChange
    {
        LedgerPending::Kind kind;
        qint64 id;
        LedgerPending::Change change;
    };
    std::optional<PendingChange> pending_change_;

    bool in_exec_ = false;

    // Locks or unlocks OK.
    void set_submitting(bool submitting);
    // The box of the change the dialog closes on waits for the opener (AnnouncedReload::hold()).
    void hold_for_opener();

    // The end of a request of `watch` told as timed out.
    static void heard_late(ChangeWatch *watch);
};
