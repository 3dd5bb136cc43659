/*
 * Turns the stored theme name into a yes or no for the light look and, on yes, writes Qt style
 * sheets onto the widgets it is given.
 */
#include "signup_style.h"

#include "common/utils.h"

#include <QLineEdit>
#include <QPushButton>

namespace signup_style {

bool use_light_style()
{
    // The match is exact and case-sensitive: "dark" gives false, while "Dark" or an empty optional
    // gives true.
    const std::optional<QString> theme = Utils::load_theme_name();
    return !(theme && *theme == QLatin1String("dark"));
}

QString line_edit_sheet(const QString &text_color, const QString &icon_path)
{
    // Of the two padding declarations the later one wins, which keeps the text clear of the icon.
    // The two-argument arg() fills both places in one pass, so a percent sign in either value is
    // not expanded again.
    return QStringLiteral("QLineEdit{border-style: outset;border-width: 1px;border-color: rgb(221,221,221);"
                          "color:%1;border-radius:5px;padding: 1px 2px;"
                          "background-image: url(%2);background-color:white;"
                          "background-repeat: no-repeat;background-position: left;"
                          "padding: 2px 24px 2px 24px;}"
                          "QLineEdit:focus{border: 1px solid rgb(58,145,252);}")
        .arg(text_color, icon_path);
}

QString action_button_sheet()
{
    return QStringLiteral("QPushButton{background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, "
                          "stop:0 #17ead9,stop:0.5 #6078ea ,stop:1 #6078ea);"
                          "color: #ffffff;border: 1px solid #dcdfe6;padding: 10px;border-radius: 10px;}");
}

void apply_login_form(QLineEdit *user_edit, QLineEdit *secret_edit, QPushButton *action_button)
{
    if (!use_light_style())
        return;
    user_edit->setStyleSheet(
        line_edit_sheet(QStringLiteral("rgb(20,20,20)"), QStringLiteral(":/assets/images/login_user.png")));
    secret_edit->setStyleSheet(
        line_edit_sheet(QStringLiteral("rgb(21,21,21)"), QStringLiteral(":/assets/images/login_pass.png")));
    action_button->setStyleSheet(action_button_sheet());
}

} // namespace signup_style
