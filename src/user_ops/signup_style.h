#pragma once

#include <QString>

class QLineEdit;
class QPushButton;

// The light look shared by the sign-in and registration forms: rounded fields with a small icon
// at their left edge and the gradient action button. The forms use it unless the stored theme
// is "dark", in which case they keep the toolkit's look.
namespace signup_style {

// True unless the theme stored in the settings file is "dark" (also true when none is stored).
bool use_light_style();

// Field sheet: outset 1px border, rounded corners, white background with `icon_path` at the
// left edge inside a 24-pixel padding, blue border while focused.
QString line_edit_sheet(const QString &text_color, const QString &icon_path);
// Gradient button from turquoise to blue-violet with white text.
QString action_button_sheet();

// The look of a sign-in form (user field, password or code field, action button), when the light
// style is in use.
void apply_login_form(QLineEdit *user_edit, QLineEdit *secret_edit, QPushButton *action_button);

} // namespace signup_style
