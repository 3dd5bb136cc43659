#include "fund_ledger/dialogs/group_management_dialog.h"

#include "common/service_client.h"
#include "components/simple_message_box.h"
#include "fund_ledger/dialogs/group_detail_dialog.h"
#include "fund_ledger/dialogs/group_item_widget.h"
#include "fund_ledger/dialogs/ledger_change_dialog.h"
#include "fund_ledger/dialogs/new_group_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <vector>

GroupManagementDialog::GroupManagementDialog(qlonglong ledger_id_, QWidget *parent)
    : QDialog(parent), ledger_id(ledger_id_)
{
    init_ui();
    load_groups();
}

void GroupManagementDialog::init_ui()
{
    setWindowTitle(QStringLiteral("管理分组"));
    setFixedSize(800, 600);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("分组列表:"));
    title->setStyleSheet(QStringLiteral("font-size: 12px;"));
    layout->addWidget(title);
    group_list = new QListWidget;
    connect(group_list, &QListWidget::itemClicked, this, &GroupManagementDialog::on_group_item_clicked);
    layout->addWidget(group_list);
    auto *buttons = new QHBoxLayout;
    btn_new = new QPushButton(QStringLiteral("新增组合"));
    btn_close = new QPushButton(QStringLiteral("关闭"));
    connect(btn_new, &QPushButton::clicked, this, &GroupManagementDialog::on_new_group);
    connect(btn_close, &QPushButton::clicked, this, &GroupManagementDialog::reject);
    buttons->addWidget(btn_new);
    buttons->addStretch();
    buttons->addWidget(btn_close);
    layout->addLayout(buttons);
}

void GroupManagementDialog::load_groups()
{
    const int generation = generation_.next();
    auto warn = [this](const QString &text) {
        MsgBox::show_box(this, QMessageBox::Warning, QStringLiteral("提示"), text);
    };
    // Judged by the network error and `code`, as the ledger's changes are.
    net::ReplyCheck check = net::ReplyCheck::api(QStringLiteral("加载分组失败: "), false);
    check.payload_optional = true;
    net::Endpoint endpoint =
        net::Endpoint::get(QStringLiteral("/fund_ledger/%1/holding-groups").arg(net::path_segment(ledger_id)),
                           {}, check, net::Auth::Token);
    endpoint.timeout_ms = LedgerChangeDialog::request_timeout_ms();
    net::call(
        endpoint, this,
        [this, generation, warn](const net::ReplyResult &result) {
            if (!generation_.is_current(generation))
                return;
            const nlohmann::ordered_json &data = result.payload;
            if (!data.is_null() && !data.is_array()) {
                warn(QStringLiteral("加载分组失败: data 不是列表"));
                return;
            }
            // Every row is read before the list is touched: a bad record keeps the previous list.
            std::vector<std::unique_ptr<GroupItemWidget>> rows;
            if (data.is_array()) {
                for (const nlohmann::ordered_json &group : data) {
                    if (group.is_object() && group.value("group_name", nlohmann::ordered_json()) == "未分组")
                        continue;
                    QString error;
                    std::unique_ptr<GroupItemWidget> row = GroupItemWidget::create(group, &error);
                    if (!row) {
                        warn(QStringLiteral("加载分组失败: ") + error);
                        return;
                    }
                    rows.push_back(std::move(row));
                }
            }
            group_list->setUpdatesEnabled(false);
            group_list->clear();
            for (std::unique_ptr<GroupItemWidget> &row : rows) {
                auto *item = new QListWidgetItem;
                item->setSizeHint(row->sizeHint());
                group_list->addItem(item);
                group_list->setItemWidget(item, row.release());
            }
            group_list->setUpdatesEnabled(true);
        },
        [this, generation, warn](const net::ReplyResult &result) {
            if (generation_.is_current(generation))
                warn(result.error);
        });
}

void GroupManagementDialog::on_group_item_clicked(QListWidgetItem *item)
{
    auto *row = qobject_cast<GroupItemWidget *>(group_list->itemWidget(item));
    if (row && row->group_id)
        show_group_detail(*row->group_id);
}

void GroupManagementDialog::show_group_detail(qlonglong group_id)
{
    GroupDetailDialog dialog(ledger_id, group_id, this);
    run_nested(&dialog);
    load_groups();
}

void GroupManagementDialog::on_new_group()
{
    NewGroupDialog dialog(ledger_id, this);
    run_nested(&dialog);
    load_groups();
}
