#pragma once

#include "services/ledger_changes.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <optional>

class QAbstractButton;
class QAction;

// The ledger's face over the program's one set of changes on their way (services::PendingChanges): an edit or
// deletion of a transaction, a holding, a ledger or a group is pending from its sending until its outcome is
// known, whichever page or dialog sent it. While it is, no page offers a change of that item: its menu
// entries and buttons read "正在删除…" / "正在修改…" and are disabled, look disabled and say why in their tip
// (offer(), change_offer::offer), and every sending path asks
// again before it sends (hold() refuses a second one).
//
// A change whose outcome is unknown stays pending for as long as its request is still heard
// (services::Unknown::still_open), until its late end. A change's context is its session's (the
// dialogs' watches, ledger_change_outcome::heard_beyond), not the page that sent it: closing the
// page ends nothing, the change stays pending until its answer or its limit; one whose context
// goes first (a log out) is no longer heard and ends with it. Entries are kept per user: a user
// signed in later sees none of another's.
class LedgerPending : public QObject
{
    Q_OBJECT

public:
    enum class Kind { Ledger, Transaction, Holding, Group };
    enum class Change { Edit, Delete };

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
    // its outcome is known: done, failed, an unknown outcome of a request no longer heard, the late
    // end of one still heard, or `context` gone (the request is then heard by nobody). Nothing,
    // and nothing begun, when a change of the item is on its way already: the caller sends nothing.
    static std::optional<services::ChangeHandlers> hold(Kind kind, qint64 id, Change change, QObject *context,
                                                        services::ChangeHandlers handlers);

    // Offers `action` (`change` of `kind` `id`) as `text`, enabled when `enabled` and nothing of the
    // item is on its way; while the change itself is, it reads "正在删除…" or "正在修改…".
    static void offer(QAction *action, Kind kind, std::optional<qint64> id, Change change,
                      const QString &text, bool enabled = true);
    static void offer(QAbstractButton *button, Kind kind, std::optional<qint64> id, Change change,
                      const QString &text, bool enabled = true);
    // The text an action of `change` on `kind` `id` reads (above).
    static QString action_text(Kind kind, std::optional<qint64> id, Change change, const QString &text);
    // "正在删除…", "正在修改…"
    static QString pending_text(Change change);

signals:
    // A change of `kind` `id` began or ended.
    void pending_changed(LedgerPending::Kind kind, qint64 id);

private:
    LedgerPending() = default;
};
