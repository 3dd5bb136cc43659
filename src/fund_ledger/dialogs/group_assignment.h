#pragma once

#include "services/ledger_changes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class AnnouncedReload;
class QObject;
class QWidget;

// The assignment of holdings to a group that the new-group and add-asset dialogs share.
namespace group_assignment {

// The warning box of the group dialogs (title "提示") on `parent`.
void warn(QWidget *parent, const QString &text);

// What became of a batch of assignments.
struct Assigned
{
    QList<qlonglong> assigned;  // the service said so
    QStringList failures;       // "添加基金到组合失败: " + detail, one per failed request
    QList<qlonglong> uncertain; // of unknown outcome (an unreadable 2xx, a time-out): may be assigned
    QString unknown_text;       // the text that tells the first of those, empty without one
};

// What a sender does to the handlers of each request before it goes (LedgerChangeDialog::follow).
using Follow = std::function<services::ChangeHandlers(services::ChangeHandlers)>;

// One assignment (services::assign_holding_group) per holding, all at once; each reply is judged
// as a ledger change. `done` runs once, after the last reply (one told as timed out counts as
// answered); each request's handlers go through `follow` first. Each assignment is on its way
// (LedgerPending, an edit of the holding) from its sending until its outcome is known (one cut:
// until `reloads`, the reloads that follow the batch, are back), and so is the batch, an add to the
// group, until each of them is; a holding whose change is on its way already is not sent, and
// counts as failed (with LedgerChangeDialog::pending_refusal_text()).
void assign(QObject *context, qlonglong group_id, const QList<qlonglong> &holding_ids,
            std::function<void(const Assigned &result)> done, const Follow &follow,
            const std::shared_ptr<AnnouncedReload> &reloads = {});

} // namespace group_assignment
