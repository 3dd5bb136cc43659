#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>

class QDialog;
class QLabel;

// What the two fund detail windows share: the tab-bar style, the placement on the screen, the
// header's coloured figures and the rating stars.
namespace detail_window {

// The style sheet of both windows' tab bars.
QString tab_style();

// The window's rectangle on a screen of `screen` size: width and height the screen's times the
// fractions (truncated), centred (half-pixels dropped).
QRect placement(const QSize &screen, double width_fraction, double height_fraction);

// Places `dialog` by placement() on the primary screen (its whole size); without a screen a
// 1920x1080 screen is assumed.
void place_on_primary_screen(QDialog *dialog, double width_fraction, double height_fraction);

// A stored value as text: text unchanged, a number in its shortest form, nothing for no value.
QString value_text(const QVariant &value);

// The star string of a rating value: the number truncated toward zero and clamped to 0..5
// ("☆☆☆☆☆" to "★★★★★"); an empty value or one that is not a number gives no stars.
QString rating_stars(const QVariant &value);
QString rating_stars(int stars);

// The style word of a figure: "red" for zero and above, "green" below zero, an empty text when the
// value does not read as a number.
QString figure_color(const QVariant &value);

// Shows `value` in `label` as its text (followed by "%" for a rate), in red or green by its sign
// at 16px, or black when it is not a number.
void set_colored_number(QLabel *label, const QVariant &value, bool is_rate = false);

// A label for text from the service or the database (shown as plain text).
QLabel *plain_label(const QString &text = QString(), QWidget *parent = nullptr);

} // namespace detail_window
