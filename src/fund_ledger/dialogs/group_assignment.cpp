#include "fund_ledger/dialogs/group_assignment.h"

#include "components/msg_box.h"
#include "fund_ledger/dialogs/ledger_change_dialog.h"
#include "fund_ledger/ledger_pending.h"

#include <memory>
#include <optional>

namespace group_assignment {

void warn(QWidget *parent, const QString &text)
{
    MsgBox::show_box(parent, QMessageBox::Warning, QStringLiteral("提示"), text);
}

void assign(QObject *context, qlonglong group_id, const QList<qlonglong> &holding_ids,
            std::function<void(const Assigned &result)> done, const Follow &follow,
            const std::shared_ptr<AnnouncedReload> &reloads)
{
    struct Batch
    {
        int left = 0;
        Assigned result;
    };
    auto batch = std::make_shared<Batch>();
    batch->left = int(holding_ids.size());
    if (holding_ids.isEmpty()) {
        done({});
        return;
    }
    const services::ChangeTexts texts = services::ChangeTexts::one(QStringLiteral("添加基金到组合失败: "));
    // The group is added to from the first sending until every assignment's outcome is known: no
    // page offers to add to it meanwhile (添加资产).
    const LedgerPending::Batch adding = LedgerPending::begin_batch(LedgerPending::Kind::Assignment, group_id,
                                                                   LedgerPending::Change::Add, context);
    for (const qlonglong id : holding_ids) {
        auto answered = [batch, done] {
            if (--batch->left == 0)
                done(batch->result);
        };
        services::ChangeHandlers handlers;
        handlers.done = [batch, id, answered](const services::Changed &) {
            batch->result.assigned.append(id);
            answered();
        };
        handlers.unknown = [batch, id, answered](const services::Unknown &unknown) {
            batch->result.uncertain.append(id);
            if (batch->result.unknown_text.isEmpty())
                batch->result.unknown_text = unknown.text;
            answered();
        };
        handlers.failed = [batch, answered](const services::Failure &failure) {
            batch->result.failures.append(failure.text);
            answered();
        };
        // The holding's group is on its way from the sending until its outcome is known, like every
        // other ledger change: meanwhile no page offers it for 删除, 移出 or another assignment. A
        // holding whose change from elsewhere is on its way already is not sent again.
        std::optional<services::ChangeHandlers> held =
            LedgerPending::hold(LedgerPending::Kind::Holding, id, LedgerPending::Change::Edit, context,
                                follow ? follow(std::move(handlers)) : std::move(handlers), reloads);
        if (!held) {
            batch->result.failures.append(texts.refused + LedgerChangeDialog::pending_refusal_text());
            answered();
            continue;
        }
        services::assign_holding_group(id, group_id, texts, context, adding.share(std::move(*held), reloads));
    }
    adding.close();
}

} // namespace group_assignment
