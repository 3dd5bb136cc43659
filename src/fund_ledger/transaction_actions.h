#pragma once

#include "services/ledger_id.h"
#include "services/ledger_trades.h"

#include "fund_ledger/dialogs/announced_reload.h"

#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QDialog;
class QWidget;

// What the holdings page and the transactions page do alike with one stored transaction.
namespace transaction_actions {

// A record's id when it is a positive whole number.
std::optional<qlonglong> record_id(const std::optional<qint64> &id);

// Whether `transaction` can be edited: it has an id and a usable fund code (the edit sends the
// code). Deleting needs only the id.
bool editable(const services::LedgerTransaction &transaction);
// Whether `transaction` can be deleted: it has an id. A menu offers "删除" disabled otherwise, as
// it does "修改" for a record that cannot be edited.
bool deletable(const services::LedgerTransaction &transaction);

// The edit dialog of a transaction of `ledger_id`, chosen by its trade type (purchase,
// subscription, redemption, transfer out, dividend), on `parent`; a problem with the record's
// fields is shown in an error box on `parent` and the dialog still given. Null for a record that is
// not editable or of another type, or with a change on its way (pending()); a transfer in is
// refused with a warning box. The dialog's change is on its way while it is sent (LedgerPending). `reload` is
// the opener's reload after a change left in flight by closing the dialog (set_reload_after_close).
std::unique_ptr<QDialog> edit_dialog(const services::LedgerTransaction &transaction,
                                     services::OptionalLedgerId ledger_id, QWidget *parent,
                                     AnnouncedReload::Reload reload = {});

// Whether a change of `transaction` is on its way from any page (LedgerPending): it is then offered
// nowhere, neither for an edit nor for a deletion.
bool pending(const services::LedgerTransaction &transaction);
// The "修改" and "删除" entries of a transaction's menu: disabled for a record that cannot be edited
// or deleted, or while a change of it is on its way, the one on its way reading "正在修改…" or
// "正在删除…".
void offer_actions(QAction *modify, QAction *remove,
                   const std::optional<services::LedgerTransaction> &transaction);

// Asks the user on `page`, then the service, to delete `transaction`. A record with a change on its
// way (LedgerPending, from any page) is not asked for, nor sent once the answer comes; the deletion
// is on its way from its sending until its outcome is known. A done deletion runs `deleted`, then
// shows its information box once that reload has come back; a failed one shows its error box; one
// whose outcome is unknown (services/ledger_changes) runs `deleted` and then says so in one box.
// `deleted` runs then, and at the deletion's late end or recheck, as the deletion's reload
// (AnnouncedReload): a load it sends tells its failure with the deletion, in the deletion's box.
void delete_transaction(QWidget *page, const services::LedgerTransaction &transaction,
                        AnnouncedReload::Reload deleted);

} // namespace transaction_actions
