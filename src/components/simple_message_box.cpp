#include "simple_message_box.h"

#include "common/utils.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSplashScreen>
#include <deque>

namespace {

struct RecordingState
{
    bool active = false;
    QList<MsgBox::Shown> shown;
    std::deque<QMessageBox::StandardButton> answers;
    std::function<void(QMessageBox &)> inspect;
};

RecordingState &recording()
{
    static RecordingState state;
    return state;
}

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

// Whether the box has no window on screen to stand over: no owner, or one that is hidden (the main
// window before a sign-in). The toolkit would put such a box at the screen's top left, or at its
// centre under the splash screen, which stays on top of every window.
bool stands_alone(const QMessageBox &box)
{
    const QWidget *owner = box.parentWidget() ? box.parentWidget()->window() : nullptr;
    return !owner || !owner->isVisible();
}

// The splash screen goes before a box that stands alone: a modal box under it would take every
// click, and nobody could see what it asks.
void close_splash_screens()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *splash = qobject_cast<QSplashScreen *>(top); splash && splash->isVisible())
            splash->close();
    }
}

// Centres a box that stands alone on the window the user sees (the start window), or on the screen.
void centre_alone(QMessageBox &box)
{
    const QWidget *anchor = nullptr;
    for (const QWidget *top : QApplication::topLevelWidgets()) {
        if (top == &box || !top->isVisible() || qobject_cast<const QSplashScreen *>(top))
            continue;
        const Qt::WindowType type = top->windowType();
        if (type != Qt::Window && type != Qt::Dialog)
            continue;
        if (!anchor || top == QApplication::activeWindow())
            anchor = top;
    }
    QRect area;
    if (anchor) {
        area = anchor->frameGeometry();
    } else {
        const QWidget *owner = box.parentWidget() ? box.parentWidget()->window() : nullptr;
        const QScreen *screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        area = screen->availableGeometry();
    }
    const QSize size = box.size();
    box.move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

// The program's box: one that stands alone is centred again once it has its final size, just before
// it comes up.
class ProgramBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        if (stands_alone(*this))
            centre_alone(*this);
    }
};

void one_button_box(QWidget *parent, const QString &title, const QString &text, QMessageBox::Icon icon)
{
    MsgBox::show_box(parent, icon, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

} // namespace

void MsgBox::prepare(QMessageBox &box, const QString &title, const QString &text)
{
    box.setWindowTitle(title);
    const QIcon logo(QStringLiteral(":/assets/icons/logo.png"));
    if (!logo.isNull() && !logo.availableSizes().isEmpty())
        box.setWindowIcon(logo);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    // The style puts the text flush against the box's right edge; it keeps as much room there as
    // the icon keeps on its left.
    if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        label->setContentsMargins(0, 0, 12, 0);
}

QMessageBox::StandardButton MsgBox::run(QMessageBox &box)
{
    RecordingState &state = recording();
    const bool alone = stands_alone(box);
    if (alone) {
        close_splash_screens();
        box.adjustSize();
        centre_alone(box);
    }
    if (!state.active)
        return static_cast<QMessageBox::StandardButton>(box.exec());

    if (state.inspect)
        state.inspect(box);
    Shown shown;
    shown.title = box.windowTitle();
    shown.text = box.text();
    shown.icon = box.icon();
    for (QAbstractButton *button : box.buttons())
        shown.button_texts << button->text();
    shown.has_window_icon = !box.windowIcon().isNull() && !box.windowIcon().availableSizes().isEmpty();
    shown.parent = box.parentWidget();

    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    if (!state.answers.empty()) {
        answer = state.answers.front();
        state.answers.pop_front();
    } else if (QPushButton *def = box.defaultButton()) {
        answer = box.standardButton(def);
    } else if (!box.buttons().isEmpty()) {
        answer = box.standardButton(box.buttons().first());
    }
    shown.answer = answer;
    state.shown.append(shown);
    return answer;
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
    one_button_box(parent, title, text, QMessageBox::NoIcon);
}

void MsgBox::install_error_reporter()
{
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

QMessageBox::StandardButton MsgBox::show_box(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                             const QString &text, QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton default_button)
{
    return show_box(parent, icon, title, text, buttons, default_button, {});
}

QMessageBox::StandardButton
MsgBox::show_box(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                 QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button,
                 const QList<QPair<QMessageBox::StandardButton, QString>> &button_texts)
{
    ProgramBox box(parent);
    prepare(box, title, text);
    box.setIcon(icon);
    box.setStandardButtons(buttons);
    if (default_button != QMessageBox::NoButton)
        box.setDefaultButton(default_button);
    // The one-button boxes always read "确定", whatever the language of the rest of the program.
    if (buttons == QMessageBox::Ok) {
        if (QAbstractButton *ok = box.button(QMessageBox::Ok))
            ok->setText(QStringLiteral("确定"));
    }
    for (const auto &[which, label] : button_texts) {
        if (QAbstractButton *button = box.button(which))
            button->setText(label);
    }
    return run(box);
}

QMessageBox::StandardButton MsgBox::question(QWidget *parent, const QString &title, const QString &text,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton default_button)
{
    return show_box(parent, QMessageBox::Question, title, text, buttons, default_button);
}

bool MsgBox::is_recording()
{
    return recording().active;
}

MsgBox::Recorder::Recorder()
{
    RecordingState &state = recording();
    state = RecordingState();
    state.active = true;
}

MsgBox::Recorder::~Recorder()
{
    recording() = RecordingState();
}

const QList<MsgBox::Shown> &MsgBox::Recorder::shown() const
{
    return recording().shown;
}

QStringList MsgBox::Recorder::texts() const
{
    QStringList out;
    for (const Shown &s : recording().shown)
        out << s.text;
    return out;
}

QStringList MsgBox::Recorder::titles() const
{
    QStringList out;
    for (const Shown &s : recording().shown)
        out << s.title;
    return out;
}

void MsgBox::Recorder::clear()
{
    recording().shown.clear();
}

void MsgBox::Recorder::answer(QMessageBox::StandardButton button)
{
    recording().answers.push_back(button);
}

void MsgBox::Recorder::on_box(std::function<void(QMessageBox &)> inspect)
{
    recording().inspect = std::move(inspect);
}
