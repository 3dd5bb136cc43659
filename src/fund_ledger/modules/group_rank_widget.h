#pragma once

#include "ledger_module_widget.h"

#include <QList>
#include <QPair>
#include <QString>

#include <nlohmann/json_fwd.hpp>
#include <optional>

class CustomBarChart;

// Ranks one ledger's holding groups by profit rate (Σ profit ÷ Σ cost × 100) in a bar chart.
class GroupRankWidget : public LedgerModuleWidget
{
    Q_OBJECT

public:
    explicit GroupRankWidget(QWidget *parent = nullptr);

    // Asks for the ledger's groups (nothing without a ledger id other than 0).
    void refresh();

    // The ranking of the group rows, best first (stable for equal rates); a group without a name
    // is left out, a cost sum that is not positive gives 0. Empty with `error` set when a row or a
    // holding is not an object, or an amount is not a number.
    static std::optional<QList<QPair<QString, double>>> ranking(const nlohmann::ordered_json &groups,
                                                                QString *error = nullptr);

    CustomBarChart *custom_bar_chart = nullptr;

private:
    void init_ui();
    void fetch_group_rank();
};
