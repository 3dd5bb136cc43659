#pragma once

#include "services/ledger_id.h"
#include "services/ledger_trades.h"

#include "fund_ledger/dialogs/announced_reload.h"

#include <QSet>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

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
// not editable or of another type; a transfer in is refused with a warning box. `reload` is the opener's
// reload after a change left in flight by closing the dialog (set_reload_after_close).
std::unique_ptr<QDialog> edit_dialog(const services::LedgerTransaction &transaction,
                                     services::OptionalLedgerId ledger_id, QWidget *parent,
                                     AnnouncedReload::Reload reload = {});

// Asks the user on `page`, then the service, to delete `transaction`. `deleting` holds the ids whose
// deletion is in flight: such a record is not asked for again. A done deletion runs `deleted`, then
// shows its information box once that reload has come back; a failed one shows its error box; one
// whose outcome is unknown (services/ledger_changes) runs `deleted` and then says so in one box.
// `deleted` runs then, and at the deletion's late end or recheck, as the deletion's reload
// (AnnouncedReload): a load it sends tells its failure with the deletion, in the deletion's box.
void delete_transaction(QWidget *page, const services::LedgerTransaction &transaction,
                        QSet<qlonglong> &deleting, AnnouncedReload::Reload deleted);

} // namespace transaction_actions
