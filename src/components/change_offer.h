#pragma once

#include <QString>

#include <functional>

class QAbstractButton;
class QAction;
class QWidget;

// The widgets' part of the one way changes go (services/change_sender.h): how a button offers a
// change, and how its outcome is told with its reload.
//
// A change pending or of unknown outcome is offered nowhere until its outcome is known: its
// buttons are disabled and look it (a `:disabled` rule of their own, whatever style sheet the page
// gives them) and carry a tip that says why. What became of a change is told once, where the
// program's one rule for boxes puts it (BoxPlace, Kind::Outcome): over the window that sent it while
// it stays open, else over the window beneath it (a dialog closing on its outcome leaves its box to
// its opener, so the box outlives the dialog).
namespace change_offer {

// Offers `button` for a change when `offered`; otherwise it is disabled, and where `pending_tip` is
// given (the change is pending or of unknown outcome) its tip says so; an offered button carries
// no such tip.
void offer(QAbstractButton *button, bool offered, const QString &pending_tip = {});

// The same for an entry of a menu: disabled (the menu greys it) with `pending_tip` as its tip where
// given, which its menu then shows; an offered entry carries no such tip.
void offer(QAction *entry, bool offered, const QString &pending_tip = {});

// The tip of a button whose change is pending or of unknown outcome.
QString pending_tip();

// The rule that greys a disabled button, added to its own style sheet.
QString disabled_rule();

// Keeps `button` offered by the program's pending set: while the change `key()` names is pending
// it is not offered (`tip`), else `offered()` decides. Follows every change of the set until the
// button goes.
void follow(QAbstractButton *button, std::function<QString()> key, std::function<bool()> offered,
            const QString &tip = pending_tip());

// How long a change's box waits for its reload once the change's answer (or its "outcome unknown")
// has come: a reload back by then is told in the same box, one still under way is said to be, and
// one that fails later tells it on its page, in place. About half a second; tests lengthen it.
constexpr int default_answer_wait_ms = 500;
int answer_wait_ms();
void set_answer_wait_ms(int wait_ms);

// `change` and the failure of its reload in one text: "已重新载入, 请核对" in `change` becomes
// "重新载入失败：<failure>, 请稍后刷新核对"; else "<change>; 重新载入失败：<failure>, 请稍后刷新".
QString with_failed_reload(const QString &change, const QString &failure);
// `change` told while its reload is still under way: "已重新载入, 请核对" in `change` becomes
// "正在重新载入, 载入后请在页面上核对"; else unchanged.
QString with_reload_under_way(const QString &change);

} // namespace change_offer
