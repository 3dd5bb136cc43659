/*
 * Asks the user to confirm a deletion, then on OK passes the delete request to send_change, which
 * supplies the context and handlers for it. The constructor takes only the code and name for the
 * question, so the opener must set holding_id before OK can send.
 */
#include "fund_ledger/dialogs/delete_dialog.h"

#include "components/msg_box.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DeleteDialog::DeleteDialog(const QString &fund_code_, const QString &fund_name_, QWidget *parent)
    : LedgerChangeDialog(parent), fund_code(fund_code_), fund_name(fund_name_)
{
    setWindowTitle(QStringLiteral("确认删除"));
    setFixedSize(400, 200);
    auto *layout = new QVBoxLayout(this);
    question_label =
        new QLabel(QStringLiteral("确定要删除基金 '") + fund_name + QStringLiteral("' (") + fund_code +
                   QStringLiteral(") 的持仓记录吗？\n\n删除后，该基金的所有交易记录也将被清除。"));
    // Keeps a fund name containing markup characters literal; a QLabel otherwise guesses whether
    // its text is rich text.
    question_label->setTextFormat(Qt::PlainText);
    question_label->setWordWrap(true);
    question_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(question_label);
    button_box = add_ok_cancel(layout, [this] { on_ok(); });
}

void DeleteDialog::on_ok()
{
    // A second OK during a running request must not send the deletion twice.
    if (is_submitting())
        return;
    // An unset id and 0 are refused alike, before anything is sent.
    if (!holding_id || *holding_id == 0) {
        MsgBox::warning_box(this, QStringLiteral("持仓明细ID不能为空"));
        return;
    }
    const services::ChangeTexts texts{QStringLiteral("API请求失败: "), QStringLiteral("解析API响应失败:"),
                                      QStringLiteral("持仓记录删除失败: "), QString()};
    const qint64 holding = *holding_id;
    send_change([holding, texts](QObject *context, services::ChangeHandlers handlers) {
        return services::delete_holding(holding, texts, context, std::move(handlers));
    });
}
