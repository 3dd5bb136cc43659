#pragma once

#include "services/failure.h"

#include <QString>
#include <functional>

class QWidget;

// The usual box of a failed service call: an error box on `parent` with the failure's whole text.
void show_failure_box(QWidget *parent, const services::Failure &failure);

// Whether a failure of a load of `page` may come as a box: no other page of its window is in view
// in its place (the page is shown, or its window is not on screen at all), its window is not
// minimised, and no dialog of the user's is open over it (a box of the box queue is none: the next
// box waits for it).
bool load_failure_may_box(const QWidget *page);

// The failure of a load of `page` (the view or page whose figures it brings), told where the user
// is: as a box (on `box_parent`, `page` by default) while load_failure_may_box(page); otherwise
// `in_place` shows it on its page (its notice with the reason and a click that loads again; empty
// where the page shows it in place already), and the page's status line (a BasicWidget's) says it.
// A background load never raises a box over another page or over a dialog the user is typing in.
// Returns whether a box was shown.
bool show_load_failure(QWidget *page, const QString &text, const std::function<void()> &in_place,
                       QWidget *box_parent = nullptr);
bool show_load_failure(QWidget *page, const services::Failure &failure, const std::function<void()> &in_place,
                       QWidget *box_parent = nullptr);
