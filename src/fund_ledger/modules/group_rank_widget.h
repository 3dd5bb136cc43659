#pragma once

#include "ledger_module_widget.h"

#include "services/ledger_analysis.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class CustomBarChart;

// Ranks one ledger's holding groups by profit rate (Σ profit ÷ Σ cost × 100) in a bar chart.
class GroupRankWidget : public LedgerModuleWidget
{
    Q_OBJECT

public:
    explicit GroupRankWidget(QWidget *parent = nullptr);

    // Asks for the ledger's groups (nothing without a ledger id other than 0).
    void refresh() override;

    // The ranking of the groups, best first (stable for equal rates); a group without a name is
    // left out, a cost sum that is not positive gives 0. A group whose rate is not finite (sums past
    // the largest double) has no place on the chart: it alone is left out. Never empty today; `error`
    // is kept for the chart's own refusal.
    static std::optional<QList<QPair<QString, double>>> ranking(const QList<services::GroupProfit> &groups,
                                                                QString *error = nullptr);

    CustomBarChart *custom_bar_chart = nullptr;

protected:
    void clear_view() override;

private:
    void init_ui();
    void fetch_group_rank();
};
