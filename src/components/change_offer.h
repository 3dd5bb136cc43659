#pragma once

#include <QString>

#include <functional>

class QAbstractButton;
class QWidget;

// The widgets' part of the one way changes go (services/change_sender.h): how a button offers a
// change, and where its outcome is told.
//
// A change pending or of unknown outcome is offered nowhere until its outcome is known: its
// buttons are disabled and look it (a `:disabled` rule of their own, whatever style sheet the page
// gives them) and carry a tip that says why. What became of a change is told once, where the user
// is: over the window that sent it while it stays open, else over the window beneath it (a dialog
// closing on its outcome leaves its box to its opener, so the box outlives the dialog).
namespace change_offer {

// Offers `button` for a change when `offered`; otherwise it is disabled, and where `pending_tip` is
// given (the change is pending or of unknown outcome) its tip says so; an offered button carries
// no such tip.
void offer(QAbstractButton *button, bool offered, const QString &pending_tip = {});

// The tip of a button whose change is pending or of unknown outcome.
QString pending_tip();

// The rule that greys a disabled button, added to its own style sheet.
QString disabled_rule();

// Keeps `button` offered by the program's pending set: while the change `key()` names is pending
// it is not offered (`tip`), else `offered()` decides. Follows every change of the set until the
// button goes.
void follow(QAbstractButton *button, std::function<QString()> key, std::function<bool()> offered,
            const QString &tip = pending_tip());

// Where a change's outcome is told: `sender` while it is on screen and not closing on that outcome
// (`closing` false), else the window beneath it (its parent widget), else the active window.
QWidget *where_told(QWidget *sender, bool closing);

} // namespace change_offer
