/*
 * Brings the many forms of message box down to ask(), which packs its arguments into a
 * BoxQueue::Box and hands it to the one queue; nothing here opens a dialog or waits for an answer.
 * The short forms differ in title, icon, buttons and whether an answer function goes along.
 * Recorder has no fields of its own: it switches the queue into recording, steers it and reads
 * back what it kept. fit_width() stands apart and works on a box that already exists.
 */
#include "msg_box.h"

#include "box_queue.h"
#include "common/utils.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QScreen>

#include <algorithm>

#include <functional>
#include <optional>
#include <utility>

namespace {

QMessageBox::Icon icon_for(MsgBoxType type)
{
    switch (type) {
    case MsgBoxType::Critical:
        return QMessageBox::Critical;
    case MsgBoxType::Warning:
        return QMessageBox::Warning;
    case MsgBoxType::Question:
        return QMessageBox::Question;
    case MsgBoxType::Information:
        return QMessageBox::Information;
    }
    // Reached only with a value outside the enum, as the switch has a case for each kind.
    return QMessageBox::NoIcon;
}

QMessageBox::Icon icon_for(const QString &type)
{
    if (type == QLatin1String("critical"))
        return QMessageBox::Critical;
    if (type == QLatin1String("warning"))
        return QMessageBox::Warning;
    if (type == QLatin1String("question"))
        return QMessageBox::Question;
    return QMessageBox::Information;
}

// What a title bar keeps beside a window's title: the window's icon (24 px), its three buttons (46 px
// each, as wide as a Windows title bar draws them) and a margin on either side.
constexpr int title_bar_controls = 24 + 3 * 46 + 2 * 8;

void one_button_box(QWidget *parent, const QString &title, const QString &text, QMessageBox::Icon icon)
{
    // The empty list leaves the button's text unchanged here, and the empty function means nobody
    // hears the answer.
    MsgBox::ask(parent, icon, title, text, QMessageBox::Ok, QMessageBox::Ok, {}, {});
}

} // namespace

void MsgBox::fit_width(QMessageBox &box)
{
    // The title in the larger of the title-bar font the toolkit measures with and the box's own
    // font in bold (what window systems draw titles in).
    QFont bold = box.font();
    bold.setBold(true);
    const int title = std::max(
        QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(box.windowTitle()),
        QFontMetrics(bold).horizontalAdvance(box.windowTitle()));
    // The controls add 24 + 138 + 16 = 178 px: a title 200 px wide needs 378, so a box of 300 px
    // grows to 378 and one of 400 px stays as it is.
    int needed = title + title_bar_controls;
    // The cap comes last, so on a screen narrower than the title needs, the screen wins. Without a
    // screen the width has no cap.
    if (const QScreen *screen = box.screen())
        needed = std::min(needed, screen->availableGeometry().width());
    // Only ever widens. The toolkit gives a message box a fixed size, which would hold a plain
    // resize() to the old width, so the fixed size itself is replaced; the height is kept.
    if (box.width() < needed)
        box.setFixedSize(needed, box.height());
}

void MsgBox::simple_message_box(QWidget *parent, const QString &title, const QString &text,
                                MsgBoxType box_type)
{
    one_button_box(parent, title, text, icon_for(box_type));
}

void MsgBox::simple_message_box(QWidget *parent, const QString &title, const QString &text,
                                const QString &box_type)
{
    one_button_box(parent, title, text, icon_for(box_type));
}

void MsgBox::simple_message_box(QWidget *parent, const QString &title, const QString &text, std::nullopt_t)
{
    // NoIcon is passed directly, since the text form of icon_for() turns anything it does not know
    // into the information icon.
    one_button_box(parent, title, text, QMessageBox::NoIcon);
}

void MsgBox::install_error_reporter()
{
    // The lambda captures nothing, so it depends on no object's lifetime. The reporter gives the
    // parent last, the box takes it first.
    Utils::set_error_reporter([](const QString &title, const QString &text, QWidget *parent) {
        simple_message_box(parent, title, text, MsgBoxType::Critical);
    });
}

void MsgBox::error_box(QWidget *parent, const QString &text)
{
    one_button_box(parent, QStringLiteral("错误:"), text, QMessageBox::Critical);
}

void MsgBox::warning_box(QWidget *parent, const QString &text)
{
    one_button_box(parent, QStringLiteral("警告:"), text, QMessageBox::Warning);
}

void MsgBox::information_box(QWidget *parent, const QString &text)
{
    one_button_box(parent, QStringLiteral("提示:"), text, QMessageBox::Information);
}

void MsgBox::show_box(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                      QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button)
{
    ask(parent, icon, title, text, buttons, default_button, {}, {});
}

void MsgBox::ask(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                 QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button,
                 const QList<QPair<QMessageBox::StandardButton, QString>> &button_texts, Answered answered)
{
    // The fields are filled by position, so a change in their order in BoxQueue::Box must be
    // followed here.
    BoxQueue::instance().add_box(
        BoxQueue::Box{parent, icon, title, text, buttons, default_button, button_texts, std::move(answered)});
}

void MsgBox::question(QWidget *parent, const QString &title, const QString &text,
                      QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button,
                      Answered answered)
{
    ask(parent, QMessageBox::Question, title, text, buttons, default_button, {}, std::move(answered));
}

void MsgBox::question(QWidget *parent, const QString &title, const QString &text, Answered answered)
{
    // NoButton names no default. A caller that wants Yes or No preselected uses the longer form.
    question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton,
             std::move(answered));
}

void MsgBox::when_on_screen(QWidget *window, std::function<void()> step)
{
    // The step goes into the same queue as the boxes, which is what lets it keep its place among
    // them.
    BoxQueue::instance().add_step(window, std::move(step));
}

void MsgBox::drop_waiting()
{
    BoxQueue::instance().drop_waiting_boxes();
}

bool MsgBox::waiting()
{
    return BoxQueue::instance().waiting();
}

bool MsgBox::is_recording()
{
    return BoxQueue::instance().recording();
}

MsgBox::Recorder::Recorder()
{
    // This switches the one queue, not something of this object: with two recorders alive, the
    // first to be destroyed would call stop_recording() for both.
    BoxQueue::instance().start_recording();
}

MsgBox::Recorder::~Recorder()
{
    // What a test left waiting is not shown after it.
    BoxQueue::instance().stop_recording();
}

const QList<MsgBox::Shown> &MsgBox::Recorder::shown() const
{
    // A reference to the queue's own list, not a copy: boxes that come later can change it under a
    // caller that keeps it. texts() and titles() build lists of their own.
    return BoxQueue::instance().recorded();
}

const QList<MsgBox::Shown> &MsgBox::Recorder::lost() const
{
    return BoxQueue::instance().lost();
}

QStringList MsgBox::Recorder::texts() const
{
    QStringList out;
    for (const Shown &s : shown())
        out << s.text;
    return out;
}

QStringList MsgBox::Recorder::titles() const
{
    QStringList out;
    for (const Shown &s : shown())
        out << s.title;
    return out;
}

QStringList MsgBox::Recorder::lost_texts() const
{
    QStringList out;
    for (const Shown &s : lost())
        out << s.text;
    return out;
}

void MsgBox::Recorder::clear()
{
    BoxQueue::instance().clear_records();
}

void MsgBox::Recorder::answer(QMessageBox::StandardButton button)
{
    // Without hold(), the box is answered from a queued call, so the answer has to be here before
    // control goes back to the event loop; after that the default button has been used.
    BoxQueue::instance().queue_answer(button);
}

void MsgBox::Recorder::on_box(std::function<void(QMessageBox &)> inspect)
{
    BoxQueue::instance().set_inspector(std::move(inspect));
}

void MsgBox::Recorder::hold(bool held)
{
    BoxQueue::instance().set_held(held);
}

bool MsgBox::Recorder::up() const
{
    return BoxQueue::instance().up();
}

bool MsgBox::Recorder::answer_up(QMessageBox::StandardButton button)
{
    return BoxQueue::instance().answer_held(button);
}
