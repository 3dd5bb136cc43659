#include "simple_message_box.h"

#include "common/utils.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSplashScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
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

void prepare(QMessageBox &box, const QString &title, const QString &text)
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

// What a box is made of, kept until its turn (its owner may go meanwhile).
struct BoxContent
{
    QPointer<QWidget> owner;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton default_button = QMessageBox::NoButton;
    QList<QPair<QMessageBox::StandardButton, QString>> button_texts;
    MsgBox::Answered answered;
};

std::unique_ptr<QMessageBox> make_box(const BoxContent &content)
{
    auto box = std::make_unique<ProgramBox>(content.owner.data());
    prepare(*box, content.title, content.text);
    box->setIcon(content.icon);
    box->setStandardButtons(content.buttons);
    if (content.default_button != QMessageBox::NoButton)
        box->setDefaultButton(content.default_button);
    // The one-button boxes always read "确定", whatever the language of the rest of the program.
    if (content.buttons == QMessageBox::Ok) {
        if (QAbstractButton *ok = box->button(QMessageBox::Ok))
            ok->setText(QStringLiteral("确定"));
    }
    for (const auto &[which, label] : content.button_texts) {
        if (QAbstractButton *button = box->button(which))
            button->setText(label);
    }
    return box;
}

struct RecordingState
{
    bool active = false;
    bool held = false;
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
// waiting in one first-in first-out list. A box's turn opens it and returns; its `finished` (or,
// while recording, the queued call that answers it) ends the turn: its answer function runs, then
// the next turn comes. Nothing here waits in an event loop.
class BoxQueue : public QObject
{
public:
    static BoxQueue &instance()
    {
        static BoxQueue *queue = new BoxQueue; // lives to the end; deleting it at exit is not needed
        return *queue;
    }

    struct Turn
    {
        // A box, or else a step that waits for its window (when_on_screen).
        std::optional<BoxContent> box;
        std::function<void()> step;
        quint64 ticket = 0;
        QPointer<QWidget> window;
        QElapsedTimer since;
        // The window found on screen (so painted), and a turn of the event loop gone since.
        enum class Painted { NotYet, Awaited, Yes } painted = Painted::NotYet;
    };
    using Painted = Turn::Painted;

    bool waiting() const { return up_ != 0 || !turns_.empty(); }
    bool up() const { return up_ != 0; }

    void add(Turn turn)
    {
        turn.ticket = ++next_ticket_;
        if (!turn.box)
            turn.since.start();
        if (insert_at_ >= 0) {
            // Shown by a step whose turn it is: before every turn that waits.
            turns_.insert(turns_.begin() + insert_at_, std::move(turn));
            ++insert_at_;
        } else {
            turns_.push_back(std::move(turn));
        }
        pump();
    }

    // Drops every turn and forgets the box up (a recorder's start and end): nothing a test left
    // comes after it.
    void reset()
    {
        ++generation_;
        up_ = 0;
        held_answered_ = {};
        turns_.clear();
        deadline_.stop();
    }

    // Drops the boxes that wait for their turn (not the one up, nor the steps that wait for a
    // window): their answer functions are not called.
    void drop_waiting_boxes()
    {
        std::erase_if(turns_, [](const Turn &turn) { return turn.box.has_value(); });
    }

    // The held recorded box is answered.
    bool answer_held(QMessageBox::StandardButton answer)
    {
        if (!up_ || !held_answered_)
            return false;
        MsgBox::Answered answered = std::move(*held_answered_);
        held_answered_.reset();
        RecordingState &state = recording();
        if (!state.shown.isEmpty())
            state.shown.last().answer = answer;
        end_turn(up_, answer, std::move(answered));
        return true;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Expose:
        case QEvent::Show:
        case QEvent::Hide:
            if (!turns_.empty() && !turns_.front().box)
                QMetaObject::invokeMethod(this, &BoxQueue::pump, Qt::QueuedConnection);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    BoxQueue()
    {
        deadline_.setSingleShot(true);
        connect(&deadline_, &QTimer::timeout, this, &BoxQueue::pump);
    }

    static bool on_screen(const QWidget *window)
    {
        const QWindow *handle = window->window()->windowHandle();
        return handle && handle->isExposed();
    }

    // Whether the step at the front may run now; if not, what brings its turn back is armed.
    bool step_ready(Turn &front)
    {
        constexpr int longest_wait_ms = 3000;
        if (!on_screen(front.window) && front.since.elapsed() < longest_wait_ms) {
            QWidget *top = front.window->window();
            top->installEventFilter(this);
            if (QWindow *handle = top->windowHandle())
                handle->installEventFilter(this);
            deadline_.start(int(std::max<qint64>(1, longest_wait_ms - front.since.elapsed())));
            return false;
        }
        deadline_.stop();
        // Painted first: the step comes in a later turn of the event loop than the paint (a timer,
        // so that the timers due meanwhile go first).
        if (front.painted == Painted::Yes)
            return true;
        if (front.painted == Painted::NotYet) {
            front.painted = Painted::Awaited;
            QTimer::singleShot(1, Qt::PreciseTimer, this, [this, ticket = front.ticket] {
                if (!turns_.empty() && turns_.front().ticket == ticket)
                    turns_.front().painted = Painted::Yes;
                pump();
            });
        }
        return false;
    }

    // Gives the next turn when none is up.
    void pump()
    {
        if (pumping_)
            return;
        pumping_ = true;
        while (up_ == 0 && !turns_.empty()) {
            Turn &front = turns_.front();
            if (!front.box) {
                if (!front.window || !front.window->isVisible()) {
                    turns_.pop_front(); // the window went before its turn
                    continue;
                }
                if (!step_ready(front))
                    break;
                std::function<void()> step = std::move(front.step);
                turns_.pop_front();
                // The boxes the step shows come before every turn that waits, in their order.
                insert_at_ = 0;
                step();
                insert_at_ = -1;
                continue;
            }
            BoxContent content = std::move(*front.box);
            turns_.pop_front();
            open(std::move(content));
        }
        pumping_ = false;
    }

    void open(BoxContent content)
    {
        const quint64 turn = ++next_turn_;
        up_ = turn;
        std::unique_ptr<QMessageBox> box = make_box(content);
        if (stands_alone(*box)) {
            close_splash_screens();
            box->adjustSize();
            centre_alone(*box);
        }
        RecordingState &state = recording();
        if (state.active) {
            record(*box, turn, std::move(content.answered));
            return;
        }
        QMessageBox *shown = box.release();
        // The box is answered from its own buttons (or its owner goes with it while it is up).
        connect(
            shown, &QDialog::finished, this,
            [this, shown, turn, generation = generation_, answered = content.answered](int result) mutable {
                shown->deleteLater();
                if (generation != generation_)
                    return;
                end_turn(turn, static_cast<QMessageBox::StandardButton>(result), std::move(answered));
            });
        connect(shown, &QObject::destroyed, this,
                [this, turn, generation = generation_, answered = content.answered]() mutable {
                    if (generation == generation_)
                        end_turn(turn, QMessageBox::NoButton, std::move(answered));
                });
        shown->setWindowModality(Qt::ApplicationModal);
        shown->show();
    }

    void record(QMessageBox &box, quint64 turn, MsgBox::Answered answered)
    {
        RecordingState &state = recording();
        if (state.inspect)
            state.inspect(box);
        MsgBox::Shown shown;
        shown.title = box.windowTitle();
        shown.text = box.text();
        shown.icon = box.icon();
        for (QAbstractButton *button : box.buttons())
            shown.button_texts << button->text();
        shown.has_window_icon = !box.windowIcon().isNull() && !box.windowIcon().availableSizes().isEmpty();
        shown.parent = box.parentWidget();
        if (state.held) {
            state.shown.append(shown);
            held_answered_ = std::move(answered);
            return;
        }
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
        QMetaObject::invokeMethod(
            this,
            [this, turn, answer, generation = generation_, answered = std::move(answered)]() mutable {
                if (generation == generation_)
                    end_turn(turn, answer, std::move(answered));
            },
            Qt::QueuedConnection);
    }

    // The box of `turn` was answered: its answer function runs, then the next turn comes.
    void end_turn(quint64 turn, QMessageBox::StandardButton answer, MsgBox::Answered answered)
    {
        if (turn != up_)
            return; // told already
        up_ = 0;
        if (answered)
            answered(answer);
        pump();
    }

    std::deque<Turn> turns_;
    quint64 up_ = 0; // the turn of the box up, 0 for none
    quint64 next_turn_ = 0;
    quint64 next_ticket_ = 0;
    quint64 generation_ = 0; // grows at each reset: what an earlier one left is not heard
    int insert_at_ = -1;     // where the boxes of a step that runs go, -1 outside a step
    bool pumping_ = false;
    std::optional<MsgBox::Answered> held_answered_;
    QTimer deadline_; // a step's window that is slow to come up
};

void one_button_box(QWidget *parent, const QString &title, const QString &text, QMessageBox::Icon icon)
{
    MsgBox::ask(parent, icon, title, text, QMessageBox::Ok, QMessageBox::Ok, {}, {});
}

} // namespace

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

void MsgBox::show_box(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                      QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button)
{
    ask(parent, icon, title, text, buttons, default_button, {}, {});
}

void MsgBox::ask(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                 QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button,
                 const QList<QPair<QMessageBox::StandardButton, QString>> &button_texts, Answered answered)
{
    BoxQueue::Turn turn;
    turn.box =
        BoxContent{parent, icon, title, text, buttons, default_button, button_texts, std::move(answered)};
    BoxQueue::instance().add(std::move(turn));
}

void MsgBox::question(QWidget *parent, const QString &title, const QString &text,
                      QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button,
                      Answered answered)
{
    ask(parent, QMessageBox::Question, title, text, buttons, default_button, {}, std::move(answered));
}

void MsgBox::question(QWidget *parent, const QString &title, const QString &text, Answered answered)
{
    question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton,
             std::move(answered));
}

void MsgBox::when_on_screen(QWidget *window, std::function<void()> step)
{
    BoxQueue::Turn turn;
    turn.window = window;
    turn.step = std::move(step);
    BoxQueue::instance().add(std::move(turn));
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
    return recording().active;
}

MsgBox::Recorder::Recorder()
{
    RecordingState &state = recording();
    state = RecordingState();
    state.active = true;
    BoxQueue::instance().reset();
}

MsgBox::Recorder::~Recorder()
{
    recording() = RecordingState();
    // What a test left waiting is not shown after it.
    BoxQueue::instance().reset();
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

void MsgBox::Recorder::hold(bool held)
{
    recording().held = held;
}

bool MsgBox::Recorder::up() const
{
    return BoxQueue::instance().up();
}

bool MsgBox::Recorder::answer_up(QMessageBox::StandardButton button)
{
    return BoxQueue::instance().answer_held(button);
}
