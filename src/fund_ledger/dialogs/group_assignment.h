#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <nlohmann/json.hpp>

class QObject;

// The two service calls the new-group and add-asset dialogs share.
namespace group_assignment {

// GET /fund_ledger/<ledger_id>/holdings/ungrouped. `on_rows` gets the whole list (every element an
// object) or `on_failure` one text: `prefix` + the detail.
void load_ungrouped(QObject *context, qlonglong ledger_id, const QString &prefix,
                    std::function<void(const nlohmann::ordered_json &rows)> on_rows,
                    std::function<void(const QString &text)> on_failure);

// What became of a batch of assignments.
struct Assigned
{
    QList<qlonglong> assigned;  // the service said so
    QStringList failures;       // "添加基金到组合失败: " + detail, one per failed holding
    QList<qlonglong> uncertain; // answered with an unreadable 2xx: may or may not be assigned
};

// One PUT /fund_ledger/holdings/<id>/group per holding, all at once; each reply is judged as a
// ledger change (ledger_reply). `done` runs once, after the last reply.
void assign(QObject *context, qlonglong group_id, const QList<qlonglong> &holding_ids,
            std::function<void(const Assigned &result)> done);

} // namespace group_assignment
