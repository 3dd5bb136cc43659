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

// One PUT /fund_ledger/holdings/<id>/group per holding, all at once; each reply is judged by its
// `code`. `done` runs once, after the last reply, with the ids that were assigned and the failure
// texts ("添加基金到组合失败: " + detail) of the others.
void assign(QObject *context, qlonglong group_id, const QList<qlonglong> &holding_ids,
            std::function<void(const QList<qlonglong> &assigned, const QStringList &failures)> done);

} // namespace group_assignment
