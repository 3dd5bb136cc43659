#include "simple_message_box.h"

#include "common/utils.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSplashScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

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

// The boxes' turns, program-wide (the user-interface thread's): one box up at a time, the others
// waiting in the order they came. A box of one button and a step of when_on_screen() wait as
// entries; a question that holds its caller waits in an event loop of its own (a waiter). The
// waiters are nested in the order they came, so only the last one can return: it goes as soon as
// nothing is up and no entry came before it.
class BoxTurns : public QObject
{
public:
    static BoxTurns &instance()
    {
        static BoxTurns *turns = new BoxTurns; // lives to the end; deleting it at exit is not needed
        return *turns;
    }

    struct Entry
    {
        quint64 ticket = 0;
        std::function<void()> show;
        // The window that must be on screen first (when_on_screen), and since when it is awaited.
        bool needs_window = false;
        QPointer<QWidget> window;
        QElapsedTimer since;
        // The window found on screen (so painted), and a turn of the event loop gone since.
        enum class Painted { NotYet, Awaited, Yes } painted = Painted::NotYet;
    };
    using Painted = Entry::Painted;
    struct Waiter
    {
        quint64 ticket = 0;
        QEventLoop *loop = nullptr;
        int level = 0; // the event loop level while it waits
    };

    int open = 0;          // boxes up (shown and not answered yet)
    bool granted = false;  // the next box shows at once: an entry's turn has come
    bool draining = false; // drain() is on the stack
    std::deque<Entry> entries;
    std::vector<Waiter> waiters;
    quint64 next_ticket = 1;

    void reset()
    {
        for (const Waiter &waiter : waiters)
            waiter.loop->quit();
        open = 0;
        granted = false;
        entries.clear();
    }

    bool busy() const { return open > 0 || !entries.empty(); }

    void add(Entry entry)
    {
        entry.ticket = next_ticket++;
        if (entry.needs_window) {
            entry.since.start();
            if (entry.window && entry.window->windowHandle())
                entry.window->windowHandle()->installEventFilter(this);
        }
        entries.push_back(std::move(entry));
        schedule_drain();
    }

    // Waits in an event loop of its own until a question may come up.
    void wait_turn()
    {
        QEventLoop loop;
        const Waiter waiter{next_ticket++, &loop, QThread::currentThread()->loopLevel() + 1};
        waiters.push_back(waiter);
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, &loop, [this, waiter] {
            if (may_go(waiter))
                waiter.loop->quit();
        });
        poll.start();
        QMetaObject::invokeMethod(
            &loop,
            [this, waiter] {
                if (may_go(waiter))
                    waiter.loop->quit();
            },
            Qt::QueuedConnection);
        loop.exec();
        std::erase_if(waiters, [&waiter](const Waiter &w) { return w.ticket == waiter.ticket; });
    }

    // A box went down: the next one's turn.
    void closed()
    {
        if (open > 0)
            --open;
        schedule_drain();
    }

    void schedule_drain() { QMetaObject::invokeMethod(this, &BoxTurns::drain, Qt::QueuedConnection); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose)
            schedule_drain();
        return QObject::eventFilter(watched, event);
    }

private:
    BoxTurns() = default;

    static bool on_screen(const QWidget *window)
    {
        const QWindow *handle = window->window()->windowHandle();
        return handle && handle->isExposed();
    }

    bool may_go(const Waiter &waiter) const
    {
        return open == 0 && !draining && !granted && !waiters.empty() &&
               waiters.back().ticket == waiter.ticket &&
               QThread::currentThread()->loopLevel() == waiter.level &&
               (entries.empty() || entries.front().ticket > waiter.ticket);
    }

    void drain()
    {
        if (draining || open > 0)
            return;
        draining = true;
        while (open == 0 && !entries.empty()) {
            Entry &front = entries.front();
            // A question that came before it and waits in the loop running now goes first.
            if (!waiters.empty() && waiters.back().ticket < front.ticket &&
                waiters.back().level == QThread::currentThread()->loopLevel()) {
                waiters.back().loop->quit();
                break;
            }
            if (front.needs_window) {
                if (!front.window || !front.window->isVisible()) {
                    entries.pop_front(); // the window went before its turn
                    continue;
                }
                if (!on_screen(front.window) && front.since.elapsed() < 3000) {
                    if (QWindow *handle = front.window->windowHandle())
                        handle->installEventFilter(this);
                    QTimer::singleShot(100, this, [this] { drain(); });
                    break;
                }
                // Painted first: the step comes in a later turn of the event loop than the paint
                // (a timer, so that the timers due meanwhile go first).
                if (front.painted != Painted::Yes) {
                    if (front.painted == Painted::NotYet) {
                        front.painted = Painted::Awaited;
                        QTimer::singleShot(1, Qt::PreciseTimer, this, [this, ticket = front.ticket] {
                            if (!entries.empty() && entries.front().ticket == ticket)
                                entries.front().painted = Painted::Yes;
                            drain();
                        });
                    }
                    break;
                }
            }
            std::function<void()> show = std::move(front.show);
            entries.pop_front();
            granted = true;
            show();
            granted = false;
        }
        draining = false;
        if (open == 0 && !waiters.empty() && waiters.back().level == QThread::currentThread()->loopLevel() &&
            (entries.empty() || entries.front().ticket > waiters.back().ticket))
            waiters.back().loop->quit();
    }
};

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
    // Nothing waits for its answer: while another box is up it waits for its turn as an entry.
    MsgBox::ask(parent, icon, title, text, QMessageBox::Ok, QMessageBox::Ok, {}, {});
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

bool MsgBox::must_wait()
{
    BoxTurns &turns = BoxTurns::instance();
    if (turns.granted) {
        turns.granted = false; // this box is the one whose turn has come
        return false;
    }
    return turns.busy();
}

QMessageBox::StandardButton MsgBox::run(QMessageBox &box)
{
    BoxTurns &turns = BoxTurns::instance();
    // A recorded box is up only while its inspection runs, below this call on the stack: this box
    // cannot wait for it, so it is recorded at once.
    if (must_wait() && !(recording().active && turns.open > 0))
        turns.wait_turn();
    // Up from now until it is answered: a box that comes meanwhile waits for its turn.
    ++turns.open;
    bool up = true;
    const auto went_down = [&turns, &up] {
        if (up) {
            up = false;
            turns.closed();
        }
    };
    QObject::connect(&box, &QDialog::finished, &box, went_down);

    RecordingState &state = recording();
    const bool alone = stands_alone(box);
    if (alone) {
        close_splash_screens();
        box.adjustSize();
        centre_alone(box);
    }
    if (!state.active) {
        const auto answer = static_cast<QMessageBox::StandardButton>(box.exec());
        went_down();
        return answer;
    }

    if (state.inspect)
        state.inspect(box);
    went_down();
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

void MsgBox::ask(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                 QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button,
                 const QList<QPair<QMessageBox::StandardButton, QString>> &button_texts,
                 std::function<void(QMessageBox::StandardButton)> answered)
{
    BoxTurns &turns = BoxTurns::instance();
    if (turns.granted || !turns.busy()) {
        const QMessageBox::StandardButton answer =
            show_box(parent, icon, title, text, buttons, default_button, button_texts);
        if (answered)
            answered(answer);
        return;
    }
    // Its owner may be gone by its turn: then it stands alone, over the window the user sees.
    BoxTurns::Entry entry;
    entry.show = [owner = QPointer<QWidget>(parent), icon, title, text, buttons, default_button, button_texts,
                  answered = std::move(answered)] {
        const QMessageBox::StandardButton answer =
            show_box(owner.data(), icon, title, text, buttons, default_button, button_texts);
        if (answered)
            answered(answer);
    };
    turns.add(std::move(entry));
}

void MsgBox::when_on_screen(QWidget *window, std::function<void()> step)
{
    BoxTurns::Entry entry;
    entry.needs_window = true;
    entry.window = window;
    entry.show = std::move(step);
    BoxTurns::instance().add(std::move(entry));
}

bool MsgBox::waiting()
{
    const BoxTurns &turns = BoxTurns::instance();
    return turns.busy() || !turns.waiters.empty();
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
    BoxTurns::instance().reset();
}

MsgBox::Recorder::~Recorder()
{
    recording() = RecordingState();
    // What a test left waiting is not shown after it.
    BoxTurns::instance().reset();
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
