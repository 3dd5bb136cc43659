/*
 * Asks for a line of text through one process-wide handler if set, otherwise through a modal Qt
 * dialog.
 */
#include "fund_ledger/dialogs/text_prompt.h"

#include <QInputDialog>
#include <QLineEdit>

namespace {
TextPrompt::Handler &handler()
{
    // Built on first call, so static initialisation order does not matter.
    static TextPrompt::Handler h;
    return h;
}
} // namespace

std::optional<QString> TextPrompt::get_text(QWidget *parent, const QString &title, const QString &label,
                                            const QString &initial)
{
    if (handler())
        return handler()(parent, title, label, initial);
    bool ok = false;
    const QString text = QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, &ok);
    // Accepting an empty field yields an empty string, not nullopt.
    if (!ok)
        return std::nullopt;
    return text;
}

void TextPrompt::set_handler(Handler h)
{
    handler() = std::move(h);
}
