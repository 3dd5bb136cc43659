#include "fund_ledger/dialogs/ledger_edit_dialog.h"

#include "common/clock.h"
#include "common/json_read.h"
#include "common/token_manager.h"
#include "components/simple_message_box.h"
#include "fund_ledger/dialogs/ledger_reply.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

bool signed_in()
{
    const QVariant id = TokenManager::instance().user_id();
    return id.isValid() && !id.isNull() && !id.toString().isEmpty() && id.toString() != QStringLiteral("0");
}

// The user id as the sign-in reply carried it: a number stays a number.
nlohmann::ordered_json user_id_json()
{
    const QVariant id = TokenManager::instance().user_id();
    bool ok = false;
    const qlonglong number = id.toLongLong(&ok);
    if (ok && id.typeId() != QMetaType::QString)
        return number;
    return id.toString().toStdString();
}

} // namespace

LedgerEditDialog::LedgerEditDialog(const QString &mode_, std::optional<qlonglong> ledger_id_, QWidget *parent)
    : LedgerChangeDialog(parent), mode(mode_), ledger_id(ledger_id_)
{
    init_ui();
    setStyleSheet(QStringLiteral("QDialog {background-color:#fefefe;}"));
}

void LedgerEditDialog::init_ui()
{
    setWindowTitle(mode == QStringLiteral("create") ? QStringLiteral("新建账本")
                                                    : QStringLiteral("编辑账本"));
    setFixedSize(400, 250);
    auto *layout = new QVBoxLayout(this);
    auto *name_row = new QHBoxLayout;
    name_row->addWidget(new QLabel(QStringLiteral("账本名称:")));
    name_edit = new QLineEdit;
    name_edit->setPlaceholderText(QStringLiteral("请输入账本名称"));
    name_row->addWidget(name_edit, 1);
    layout->addLayout(name_row);
    auto *desc_row = new QHBoxLayout;
    desc_row->addWidget(new QLabel(QStringLiteral("备注:")));
    desc_edit = new QTextEdit;
    desc_edit->setAcceptRichText(false);
    desc_edit->setPlaceholderText(QStringLiteral("请输入账本备注"));
    desc_edit->setFixedHeight(100);
    desc_row->addWidget(desc_edit, 1);
    layout->addLayout(desc_row);
    button_box = add_ok_cancel(layout, [this] { on_ok(); });

    if (mode == QStringLiteral("edit") && ledger_id && *ledger_id != 0)
        load_ledger_data();
}

void LedgerEditDialog::set_form_enabled(bool enabled)
{
    name_edit->setEnabled(enabled);
    desc_edit->setEnabled(enabled);
    button_box->button(QDialogButtonBox::Ok)->setEnabled(enabled);
}

void LedgerEditDialog::load_ledger_data()
{
    loaded_ = false;
    set_form_enabled(false);
    if (!signed_in()) {
        MsgBox::warning_box(this, QStringLiteral("请先登录"));
        return;
    }
    // Judged by the network error and `code`, as the changes are.
    net::ReplyCheck check = net::ReplyCheck::api(QStringLiteral("加载账本数据失败: "), false);
    check.payload_optional = true;
    net::Endpoint endpoint =
        net::Endpoint::get(QStringLiteral("/fund_ledger/ledger/%1").arg(net::path_segment(*ledger_id)), {},
                           check, net::Auth::Token);
    endpoint.timeout_ms = request_timeout_ms();
    net::call(
        endpoint, this,
        [this](const net::ReplyResult &result) {
            const nlohmann::ordered_json &data = result.payload;
            if (data.is_null() || (data.is_object() && data.empty())) {
                loaded_ = true; // nothing stored to show; the fields start empty
                set_form_enabled(true);
                return;
            }
            const std::optional<QString> name =
                data.is_object() ? json_read::text(data, "ledger_name") : std::nullopt;
            const std::optional<QString> description =
                data.is_object() ? json_read::text(data, "description") : std::nullopt;
            if (!name || !description) {
                MsgBox::error_box(this, QStringLiteral("加载账本数据失败: 账本数据缺少名称或备注"));
                return;
            }
            name_edit->setText(*name);
            desc_edit->setPlainText(*description);
            loaded_ = true;
            set_form_enabled(true);
        },
        [this](const net::ReplyResult &result) { MsgBox::error_box(this, result.error); });
}

void LedgerEditDialog::on_ok()
{
    if (is_submitting() || !loaded_)
        return;
    if (!signed_in()) {
        MsgBox::warning_box(this, QStringLiteral("请先登录"));
        return;
    }
    const QString name = name_edit->text().trimmed();
    if (name.isEmpty()) {
        MsgBox::warning_box(this, QStringLiteral("账本名称不能为空"));
        return;
    }
    const bool create = mode == QStringLiteral("create");
    if (!create && (!ledger_id || *ledger_id == 0)) {
        MsgBox::warning_box(this, QStringLiteral("账本ID不能为空"));
        return;
    }
    const std::string now = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    if (create)
        body["user_id"] = user_id_json();
    body["ledger_name"] = name.toStdString();
    body["description"] = desc_edit->toPlainText().trimmed().toStdString();
    if (create)
        body["created_date"] = now;
    body["updated_date"] = now;
    const net::ReplyCheck check = ledger_reply::change_check(create ? QStringLiteral("账本创建失败: ")
                                                                    : QStringLiteral("账本更新失败: "));
    send_change(
        create
            ? net::Endpoint::post(QStringLiteral("/fund_ledger/ledger"), body, check, net::Auth::Token)
            : net::Endpoint::put(QStringLiteral("/fund_ledger/ledger/%1").arg(net::path_segment(*ledger_id)),
                                 body, check, net::Auth::Token));
}
