#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

// A one-line text question (QInputDialog::getText). Tests replace the asking with set_handler so
// that no modal loop runs; the handler gets the same arguments.
class TextPrompt
{
public:
    using Handler = std::function<std::optional<QString>(QWidget *parent, const QString &title,
                                                         const QString &label, const QString &initial)>;

    TextPrompt() = delete;

    // The text entered, or empty when the user cancelled.
    static std::optional<QString> get_text(QWidget *parent, const QString &title, const QString &label,
                                           const QString &initial);
    // An empty handler restores the real dialog.
    static void set_handler(Handler handler);
};
