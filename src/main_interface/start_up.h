#pragma once

#include <QString>

#include <memory>
#include <vector>

class MainWindow;
class QApplication;
class QSplashScreen;
#include <QTranslator>

// The steps the program runs before its event loop: the language, the translation catalogues,
// the splash screen and the whole start-up sequence.
namespace start_up {

// The locale name for this start: startup/language of <home>/zodururoze/config/config.ini when it is
// set and not "default"; otherwise "zh_CN", whatever the machine's locale (none set included).
QString get_locale_from_settings();

// Loads and installs, in this order, the catalogues user_ops_, main_interface_, options_, ai_,
// updater_ and qt_ + locale + ".qm" from `directory` (default: <program folder>/translations).
// Catalogues that are missing or do not load are skipped. The caller keeps the result for the run.
std::vector<std::unique_ptr<QTranslator>> setup_translators(QApplication &app, const QString &locale,
                                                            const QString &directory = {});

// The language step of the start: the catalogues of get_locale_from_settings() installed by
// setup_translators() from `directory` (default: <program folder>/translations).
std::vector<std::unique_ptr<QTranslator>> install_language(QApplication &app, const QString &directory = {});

// Shows the splash picture with a progress bar that fills in ten steps of `step_ms` milliseconds,
// processing events throughout, and returns it still shown with the bar full. Within that fixed
// progress it loads the fonts the start window and the main window's status text are drawn in, and
// what the first sign-in meets: the home page and its index chart, built and painted once out of
// sight (asking the service nothing) and deleted, and the message boxes' icons.
std::unique_ptr<QSplashScreen> create_splash_screen(QApplication &app, int step_ms = 100);

// Closes the splash once the window that the start-up shows is on screen: the start window, while
// the main window stays hidden until a sign-in (the main window when it is shown instead). It waits
// up to a second for that window to be exposed; a hidden one is never waited for.
void finish_splash(QSplashScreen &splash, MainWindow &window);

// Maps the Windows CJK families ("Microsoft YaHei", "微软雅黑") to the installed CJK fonts.
void install_font_substitutions();

// The refusal of a second start: the information box "提示:" / "塔梅基金实例已在运行中!".
void show_already_running_box();

// The whole start-up sequence and the event loop; returns the process exit status.
int run(int &argc, char **argv);

} // namespace start_up
