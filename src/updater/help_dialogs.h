#pragma once

#include <functional>

class QWidget;

// Opens the help dialogs from windows whose module cannot depend on the module that holds them
// (the start window opens the about box of the main window's module).
class HelpDialogs
{
public:
    HelpDialogs() = delete;

    // The about box's opener, registered by the module that holds it.
    static void set_about_opener(std::function<void()> opener);
    // Runs the registered about box modally; false when none is registered.
    static bool open_about();

    // The discussion-group page's opener, registered by the module that holds the page. It runs
    // a "Need help" dialog with `parent` as its parent.
    static void set_discuss_opener(std::function<void(QWidget *parent)> opener);
    // Runs the registered discussion-group dialog modally; false when none is registered.
    static bool open_discuss(QWidget *parent);

    // The update dialog, modal (Windows only): false where it is not offered.
    static bool open_update();
};
