#pragma once

#include "common/request_generation.h"
#include "fund_ledger/dialogs/ledger_change_dialog.h"
#include "services/ledger_id.h"

#include <QPoint>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QNetworkReply;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// One holding group ("组合详情"): its summed figures and funds. "添加资产" opens AddAssetDialog,
// "删除资产" takes the selected fund out of the group, "管理组合" renames the group and "解散组合"
// dissolves it (the dialog then ends Accepted). Each change is sent at once; while it is in flight
// the buttons are locked. A holding whose change is on its way (LedgerPending) is not offered for
// "删除资产" until its outcome is known.
class GroupDetailDialog : public LedgerChangeDialog
{
    Q_OBJECT

public:
    GroupDetailDialog(services::LedgerId ledger_id, qlonglong group_id, QWidget *parent = nullptr);

    // Runs a nested dialog (exec() by default); tests record the opening instead.
    std::function<int(QDialog *)> run_nested = [](QDialog *dialog) { return dialog->exec(); };

    // Reloads the group; a superseded reply is dropped and its request aborted, a reply that does
    // not read changes nothing. A reload that follows the change of `announced` tells its failure
    // with the change (AnnouncedReload).
    void load_group_detail(const std::shared_ptr<AnnouncedReload> &announced = {});

    services::LedgerId ledger_id = 0;
    qlonglong group_id = 0;
    services::HoldingGroup group_data;

    QLabel *group_name_label = nullptr;
    QLabel *total_asset_label = nullptr;
    QLabel *yesterday_profit_label = nullptr;
    QLabel *total_profit_label = nullptr;
    QListWidget *fund_list = nullptr;
    QPushButton *btn_add_asset = nullptr;
    QPushButton *btn_delete_asset = nullptr;
    QPushButton *btn_manage_group = nullptr;
    QPushButton *btn_dissolve = nullptr;
    QPushButton *btn_close = nullptr;

protected:
    void offer_changes() override;

private:
    void init_ui();
    void show_group(const services::HoldingGroup &data);
    void update_delete_button_state();
    // The holding of a row of the fund list, when it has an id.
    static std::optional<qint64> holding_of(const QListWidgetItem *item);
    // "管理组合" and "解散组合" while a change of the group is on its way (LedgerPending).
    void offer_group_changes();
    void show_context_menu(const QPoint &pos);
    void on_add_asset();
    void on_delete_asset();
    void on_manage_group();
    void on_dissolve_group();
    // The changes of those two once the user has agreed.
    void remove_asset(qlonglong holding_id);
    void dissolve_group();
    // Sends one change; on success `then` (the reload, or the close, of the change) and `done_text`
    // in a "成功" box with that reload (AnnouncedReload::tell_change); `unknown` when the outcome is unknown
    // (services/ledger_changes), a "提示" warning with the failure otherwise.
    void send_group_change(ChangeCall call, const QString &done_text, AnnouncedReload::Reload then,
                           services::Handler<QString> unknown);
    // A change of the group whose outcome is unknown: the group reloads, then one box says so
    // (`text`) and what became of the reload.
    void reload_after_unknown(const QString &text);
    // load_group_detail() as the reload of a change.
    AnnouncedReload::Reload detail_reload();
    void warn(const QString &text);

    RequestGeneration generation_;
    QPointer<QNetworkReply> load_;            // the group's load in flight
    AnnouncedReload::LoadSlot detail_reload_; // the change reloads it belongs to
};
