#pragma once

#include <QWidget>
#include <nlohmann/json.hpp>
#include <optional>

class QLabel;

// One row of the group list: the group's name, the date of its figures and its summed asset,
// yesterday's profit and cumulative profit (profits red at or above 0, green below).
//
// Build it with create(), which reads the whole record first: a record that does not read gives
// no row, so a list is never left half-built.
class GroupItemWidget : public QWidget
{
    Q_OBJECT

public:
    // `group_data` must read (see create()); a figure that does not read counts 0 here.
    explicit GroupItemWidget(const nlohmann::ordered_json &group_data, QWidget *parent = nullptr);

    // The row of a group record, or null with `error` set when the record does not read (not an
    // object, holdings not a list, a figure that is no number).
    static std::unique_ptr<GroupItemWidget> create(const nlohmann::ordered_json &group_data, QString *error);

    nlohmann::ordered_json group_data;
    std::optional<qlonglong> group_id;

    QLabel *name_label = nullptr;
    QLabel *date_label = nullptr;
    QLabel *asset_label = nullptr;
    QLabel *yesterday_label = nullptr;
    QLabel *profit_label = nullptr;

private:
    void init_ui();
};
