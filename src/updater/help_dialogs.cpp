#include "help_dialogs.h"

#include "update_dialog.h"

namespace {

std::function<void()> &about_opener()
{
    static std::function<void()> opener;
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
