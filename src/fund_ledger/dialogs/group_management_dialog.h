#pragma once

#include "common/request_generation.h"
#include "services/ledger_id.h"

#include <QDialog>
#include <functional>

class QListWidget;
class QListWidgetItem;
class QPushButton;

// The holding groups of one ledger ("管理分组"), each as a GroupItemWidget row with its summed
// figures. A click opens the group (GroupDetailDialog), "新增组合" makes a new one
// (NewGroupDialog); the list reloads after either. The dialog changes nothing itself and never
// accepts.
class GroupManagementDialog : public QDialog
{
    Q_OBJECT

public:
    explicit GroupManagementDialog(services::LedgerId ledger_id, QWidget *parent = nullptr);

    // Runs a nested dialog (exec() by default); tests record the opening instead.
    std::function<int(QDialog *)> run_nested = [](QDialog *dialog) { return dialog->exec(); };

    // Reloads the list; a superseded reply is dropped.
    void load_groups();

    services::LedgerId ledger_id = 0;
    QListWidget *group_list = nullptr;
    QPushButton *btn_new = nullptr;
    QPushButton *btn_close = nullptr;

private:
    void init_ui();
    void on_group_item_clicked(QListWidgetItem *item);
    void show_group_detail(qlonglong group_id);
    void on_new_group();

    RequestGeneration generation_;
};
