/*
 * Drives the ledger form from opening to submission. The constructor builds the widgets, and
 * editing an existing ledger then runs load_ledger_data(), whose handlers fill and unlock the
 * fields. on_ok() validates the texts, packs them into LedgerFields and hands send_change() a
 * callable that starts the create or update request. loaded_ links the two halves: a load clears
 * it, a current successful reply sets it, and on_ok() does nothing while it is false.
 */
#include "fund_ledger/dialogs/ledger_edit_dialog.h"

#include "common/clock.h"
#include "common/token_manager.h"
#include "components/msg_box.h"
#include "components/view_load.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// An id of 0 counts as signed out, just as a null or empty one does, whether stored as a number or
// as text.
bool signed_in()
{
    const QVariant id = TokenManager::instance().user_id();
    return id.isValid() && !id.isNull() && !id.toString().isEmpty() && id.toString() != QStringLiteral("0");
}

} // namespace

// mode and ledger_id are set before init_ui() runs, which reads both to choose the title and
// decide whether to load.
LedgerEditDialog::LedgerEditDialog(const QString &mode_, services::OptionalLedgerId ledger_id_,
                                   QWidget *parent)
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
    // The fields are the view of the ledger's load: covered while it runs and after it failed.
    form_view = new QWidget(this);
    auto *form_layout = new QVBoxLayout(form_view);
    form_layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form_view);
    auto *name_row = new QHBoxLayout;
    name_row->addWidget(new QLabel(QStringLiteral("账本名称:")));
    name_edit = new QLineEdit;
    name_edit->setPlaceholderText(QStringLiteral("请输入账本名称"));
    name_row->addWidget(name_edit, 1);
    form_layout->addLayout(name_row);
    auto *desc_row = new QHBoxLayout;
    desc_row->addWidget(new QLabel(QStringLiteral("备注:")));
    desc_edit = new QTextEdit;
    desc_edit->setAcceptRichText(false);
    desc_edit->setPlaceholderText(QStringLiteral("请输入账本备注"));
    desc_edit->setFixedHeight(100);
    desc_row->addWidget(desc_edit, 1);
    form_layout->addLayout(desc_row);
    // The buttons sit in the outer layout, outside form_view, so covering the fields leaves them
    // uncovered and set_form_enabled() has to lock OK itself.
    button_box = add_ok_cancel(layout, [this] { on_ok(); });

    // Comes last because loading locks name_edit, desc_edit and button_box, which must exist by
    // then. Without a usable id no load starts and loaded_ stays true, so on_ok() gets as far as
    // reporting the missing id.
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
    // Cleared on reloads too, so on_ok() stays blocked until the new reply arrives.
    loaded_ = false;
    set_form_enabled(false);
    if (!signed_in()) {
        MsgBox::warning_box(this, QStringLiteral("请先登录"));
        return;
    }
    // "载入中…" over the fields at once; a failure there with a click that loads again, and its box
    // while the dialog is the window the user is in.
    ViewLoad *load = ViewLoad::of(form_view, this);
    load->set_reload([this] { load_ledger_data(); });
    // Taken before the request starts so that both handlers can capture it and recognise whether
    // their load is still the current one.
    const int generation = load_generation_.supersede(load_);
    load->start();
    load_ = services::fetch_ledger(
        *ledger_id, this,
        [this, load, generation](const std::optional<services::LedgerInfo> &ledger) {
            // A late reply of a superseded load must not replace the texts or unlock the form.
            if (!load_generation_.is_current(generation))
                return;
            load->done();
            if (ledger) {
                name_edit->setText(ledger->ledger_name);
                desc_edit->setPlainText(ledger->description);
            } // else nothing stored to show: the fields start empty
            loaded_ = true;
            set_form_enabled(true);
        },
        // The fields stay locked after a failed load: OK on an empty form would overwrite the stored
        // name and remark with nothing.
        [this, load, generation](const services::Failure &failure) {
            if (load_generation_.is_current(generation))
                load->failed(failure.text);
        });
}

void LedgerEditDialog::on_ok()
{
    // In create mode nothing clears loaded_, so only a submission under way stops OK here.
    if (is_submitting() || !loaded_)
        return;
    if (!signed_in()) {
        MsgBox::warning_box(this, QStringLiteral("请先登录"));
        return;
    }
    // Trimmed first, so a name of blanks alone is refused as empty.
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
    const QString now = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    services::LedgerFields fields;
    if (create)
        fields.user_id = TokenManager::instance().user_id();
    fields.ledger_name = name;
    fields.description = desc_edit->toPlainText().trimmed();
    fields.created_date = now;
    fields.updated_date = now;
    const services::ChangeTexts texts = services::ChangeTexts::one(create ? QStringLiteral("账本创建失败：")
                                                                          : QStringLiteral("账本更新失败："));
    // The fallback 0 can only occur when creating, where the id is not used; an update without an
    // id was refused above.
    const services::LedgerId ledger = ledger_id.value_or(0);
    // Captures by value, so the request does not depend on the locals of on_ok(); send_change()
    // supplies the context and the handlers.
    send_change([create, ledger, fields, texts](QObject *context, services::ChangeHandlers handlers) {
        return create ? services::create_ledger(fields, texts, context, std::move(handlers))
                      : services::update_ledger(ledger, fields, texts, context, std::move(handlers));
    });
}
