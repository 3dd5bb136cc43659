#pragma once

#include "services/ledger_changes.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

class AnnouncedReload;
class QAbstractButton;
class QAction;

// The ledger's face over the program's one set of changes on their way (PendingChanges): an edit or
// deletion of a transaction, a holding, a ledger or a group, and an add (a trade of a kind to a ledger, a
// ledger to the user's, a group to a ledger, holdings to a group), is pending from its sending until its
// outcome is known, whichever page or dialog sent it. While it is, no page offers that change again: its
// menu entries and buttons are disabled, look disabled and say why in their tip (offer(),
// change_offer::offer); an edit's or deletion's read "正在删除…" / "正在修改…", an add's keep their own
// text. Every sending path asks again before it sends (hold() refuses a second one).
//
// A change whose outcome is unknown stays pending for as long as its request is still heard
// (services::Unknown::still_open), until its late end. One whose outcome is unknown at once (a cut
// after sending) stays pending until the reload that follows it is back and shows what the service
// holds (the `reloads` of hold()). A change's context is its session's (the
// dialogs' watches, ledger_change_outcome::heard_beyond), not the page that sent it: closing the
// page ends nothing, the change stays pending until its answer or its limit; one whose context
// goes first (a log out) is no longer heard and ends with it. Entries are kept per user: a user
// signed in later sees none of another's.
class LedgerPending : public QObject
{
    Q_OBJECT

public:
    // The item a change changes. An add is keyed by what it adds to: Purchase, Redemption,
    // Conversion and Dividend (a trade of that kind) by the ledger's id, NewLedger by the user alone
    // (id 0), NewGroup by the ledger's id, Assignment (holdings added to a group) by the group's id;
    // an assignment holds each holding it moves too (Holding, an edit).
    enum class Kind {
        Ledger,
        Transaction,
        Holding,
        Group,
        Purchase,
        Redemption,
        Conversion,
        Dividend,
        NewLedger,
        NewGroup,
        Assignment
    };
    enum class Change { Edit, Delete, Add };

    // The program's one instance, made on the user-interface thread at its first use.
    static LedgerPending &instance();

    // The change of `kind` `id` by the signed-in user on its way, if one is.
    static std::optional<Change> pending(Kind kind, qint64 id);
    static bool is_pending(Kind kind, qint64 id) { return pending(kind, id).has_value(); }

    // Marks `change` of `kind` `id` by `user_id` as on its way; false, and nothing marked, when a
    // change of that item by that user is on its way already.
    static bool begin(const QVariant &user_id, Kind kind, qint64 id, Change change);
    // The change of `kind` `id` by `user_id` has a known outcome (or will never have one to tell).
    // It is no longer pending from now; pending_changed is sent at once, or from the event loop with
    // Qt::QueuedConnection (while the objects that listen may be half destroyed).
    static void end(const QVariant &user_id, Kind kind, qint64 id,
                    Qt::ConnectionType told = Qt::DirectConnection);

    // Begins `change` of `kind` `id` for the signed-in user and gives `handlers` that end it when
    // its outcome is known: done, failed, the late end of a request still heard after its
    // time-out, an unknown outcome of a request no longer heard (a cut) once `reloads`, the
    // reloads that follow the change, are back (at once without them), or `context` gone (the
    // request is then heard by nobody). Nothing, and nothing begun, when a change of the item is on
    // its way already: the caller sends nothing.
    static std::optional<services::ChangeHandlers> hold(Kind kind, qint64 id, Change change, QObject *context,
                                                        services::ChangeHandlers handlers,
                                                        std::shared_ptr<AnnouncedReload> reloads = {});

    // One change of an item sent as several requests (the assignments of holdings to one group):
    // the item is pending from begin_batch() until the batch has sent its last request (close())
    // and each request it held (share(), ended as hold() ends one) has its outcome known. False
    // when a change of the item was on its way already: nothing is held, and share() gives the
    // handlers as they are.
    class Batch
    {
    public:
        explicit operator bool() const { return !mark_.isNull(); }
        // `handlers` of one request of the batch, which end its part as hold() does.
        services::ChangeHandlers share(services::ChangeHandlers handlers,
                                       const std::shared_ptr<AnnouncedReload> &reloads = {}) const;
        // No request of the batch is left to send.
        void close() const;

    private:
        friend class LedgerPending;
        QPointer<QObject> mark_; // the hold, until every part has ended
        std::function<void()> own_;
    };
    static Batch begin_batch(Kind kind, qint64 id, Change change, QObject *context);

    // Offers `action` (`change` of `kind` `id`) as `text`, enabled when `enabled` and nothing of the
    // item is on its way; while the change itself is, it reads "正在删除…" or "正在修改…".
    static void offer(QAction *action, Kind kind, std::optional<qint64> id, Change change,
                      const QString &text, bool enabled = true);
    static void offer(QAbstractButton *button, Kind kind, std::optional<qint64> id, Change change,
                      const QString &text, bool enabled = true);
    // Keeps `button` offered (as offer() does) for `change` of `kind` `id` by the pending set, as
    // long as it lives.
    static void follow(QAbstractButton *button, Kind kind, qint64 id, Change change, const QString &text);
    // The text an action of `change` on `kind` `id` reads (above).
    static QString action_text(Kind kind, std::optional<qint64> id, Change change, const QString &text);
    // "正在删除…", "正在修改…", "正在添加…"
    static QString pending_text(Change change);

signals:
    // A change of `kind` `id` began or ended.
    void pending_changed(LedgerPending::Kind kind, qint64 id);

private:
    LedgerPending() = default;
};
