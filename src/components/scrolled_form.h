#pragma once

class QScrollArea;
class QWidget;

// A dialog's form that scrolls when the screen is too low for it, above a button row that stays in
// view. The area asks for the whole form as its size (a window shown without a size of its own is
// bounded by its screen), and for the form's width but only a few lines of it as its minimum, so
// the dialog can always shrink to the screen while its buttons stay visible below the form.
namespace scrolled_form {

// A frameless scroll area around `form` (its parent from now on), never scrolling sideways.
QScrollArea *wrap(QWidget *form, QWidget *parent = nullptr);

// Sizes `window` (a dialog holding such a form) at least `width` wide and as high as its whole
// form where its screen has room, a laptop screen's room (720) at most, with its title bar: the
// form scrolls only in what the screen cannot show.
void fit_to_screen(QWidget *window, int width);

} // namespace scrolled_form
