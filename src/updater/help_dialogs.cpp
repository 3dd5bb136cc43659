/*
 * Holds two callbacks that other modules register and runs them on request, so a window can open a
 * dialog without depending on its module. Until a callback is registered, opening it returns
 * false. The update dialog is built here directly.
 */
#include "help_dialogs.h"

#include "update_dialog.h"

namespace {

// A static inside the function is made on first use, so registering works even during the static
// initialisation of another source file.
std::function<void()> &about_opener()
{
    static std::function<void()> opener;
    return opener;
}

std::function<void(QWidget *)> &discuss_opener()
{
    static std::function<void(QWidget *)> opener;
    return opener;
}

} // namespace

void HelpDialogs::set_about_opener(std::function<void()> opener)
{
    about_opener() = std::move(opener);
}

bool HelpDialogs::open_about()
{
    if (!about_opener())
        return false;
    about_opener()();
    return true;
}

void HelpDialogs::set_discuss_opener(std::function<void(QWidget *parent)> opener)
{
    discuss_opener() = std::move(opener);
}

bool HelpDialogs::open_discuss(QWidget *parent)
{
    if (!discuss_opener())
        return false;
    discuss_opener()(parent);
    return true;
}

bool HelpDialogs::open_update()
{
#ifdef Q_OS_WIN
    UpdateDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.exec();
    return true;
#else
    return false;
#endif
}
