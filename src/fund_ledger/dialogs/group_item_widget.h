#pragma once

#include "services/ledger_changes.h"

#include <QWidget>
#include <optional>

class QLabel;

// One row of the group list: the group's name, the date of its figures and its summed asset,
// yesterday's profit and cumulative profit (profits red at or above 0, green below).
class GroupItemWidget : public QWidget
{
    Q_OBJECT

public:
    explicit GroupItemWidget(const services::HoldingGroup &group_data, QWidget *parent = nullptr);

    services::HoldingGroup group_data;
    std::optional<qlonglong> group_id;

    QLabel *name_label = nullptr;
    QLabel *date_label = nullptr;
    QLabel *asset_label = nullptr;
    QLabel *yesterday_label = nullptr;
    QLabel *profit_label = nullptr;

private:
    void init_ui();
};
