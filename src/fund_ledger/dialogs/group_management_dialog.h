#pragma once

#include "common/request_generation.h"
#include "fund_ledger/dialogs/announced_reload.h"
#include "fund_ledger/dialogs/change_owners.h"
#include "services/ledger_id.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

class QListWidget;
class QNetworkReply;
class QListWidgetItem;
class QPushButton;
class ViewLoad;

// The holding groups of one ledger ("管理分组"), each as a GroupItemWidget row with its summed
// figures. A click opens the group (GroupDetailDialog), "新增组合" makes a new one
// (NewGroupDialog); the list reloads after either. The dialog changes nothing itself and never
// accepts. A change sent from it is kept by the page below it (set_owners), which reloads once the
// change ends after this dialog has closed. While the list loads it says so over the rows; a load
// that failed says so in their place, and a click on that notice loads the list again.
class GroupManagementDialog : public QDialog
{
    Q_OBJECT

public:
    explicit GroupManagementDialog(services::LedgerId ledger_id, QWidget *parent = nullptr);

    // Runs a nested dialog (exec() by default); tests record the opening instead.
    std::function<int(QDialog *)> run_nested = [](QDialog *dialog) { return dialog->exec(); };

    // The page this dialog was opened on, with its reload: the owner of every change made from here.
    void set_owners(ChangeOwners page);

    // Reloads the list; a superseded reply is dropped and its request aborted. A reload that follows
    // the change of `announced` tells its failure with the change (AnnouncedReload).
    void load_groups(const std::shared_ptr<AnnouncedReload> &announced = {});

    services::LedgerId ledger_id = 0;
    QListWidget *group_list = nullptr;
    ViewLoad *list_load = nullptr; // of the list: its sign while it loads, its failure
    QPushButton *btn_new = nullptr;
    QPushButton *btn_close = nullptr;

private:
    void init_ui();
    void on_group_item_clicked(QListWidgetItem *item);
    void show_group_detail(qlonglong group_id);
    void on_new_group();
    // load_groups() as the reload of a nested dialog's change.
    AnnouncedReload::Reload list_reload();

    RequestGeneration generation_;
    QPointer<QNetworkReply> load_; // the list's load in flight
    ChangeOwners owners_below_;
    bool loaded_ = false; // a list was shown
};
