#include "box_queue.h"

#include "msg_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSplashScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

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
        MsgBox::fit_width(*this);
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

std::unique_ptr<QMessageBox> make_box(const BoxQueue::Box &content)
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

} // namespace

BoxQueue &BoxQueue::instance()
{
    static BoxQueue *queue = new BoxQueue; // lives to the end; deleting it at exit is not needed
    return *queue;
}

BoxQueue::BoxQueue()
{
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, &BoxQueue::pump);
}

void BoxQueue::add_box(Box box)
{
    Turn turn;
    turn.box = std::move(box);
    add(std::move(turn));
}

void BoxQueue::add_step(QWidget *window, std::function<void()> step)
{
    Turn turn;
    turn.window = window;
    turn.step = std::move(step);
    add(std::move(turn));
}

void BoxQueue::add(Turn turn)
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

void BoxQueue::reset()
{
    ++generation_;
    up_ = 0;
    if (record_.up)
        disconnect(record_.up->owner_gone);
    record_.up.reset();
    turns_.clear();
    deadline_.stop();
}

void BoxQueue::drop_waiting_boxes()
{
    std::erase_if(turns_, [](const Turn &turn) { return turn.box.has_value(); });
}

void BoxQueue::start_recording()
{
    record_ = Recording();
    record_.active = true;
    reset();
}

void BoxQueue::stop_recording()
{
    reset();
    record_ = Recording();
}

void BoxQueue::clear_records()
{
    record_.shown.clear();
    record_.lost.clear();
}

bool BoxQueue::answer_held(QMessageBox::StandardButton answer)
{
    if (!up_ || !record_.up || record_.up->turn != up_)
        return false;
    end_recorded(up_, answer);
    return true;
}

bool BoxQueue::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == popup_ && (event->type() == QEvent::Hide || event->type() == QEvent::Close)) {
        popup_gone();
        return QObject::eventFilter(watched, event);
    }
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

namespace {

bool on_screen(const QWidget *window)
{
    const QWindow *handle = window->window()->windowHandle();
    return handle && handle->isExposed();
}

// The context menu or combo's list open now, if any.
QWidget *open_popup()
{
    QWidget *popup = QApplication::activePopupWidget();
    if (!popup || !popup->isVisible())
        return nullptr;
    if (qobject_cast<QMenu *>(popup) || qobject_cast<QComboBox *>(popup->parentWidget()))
        return popup;
    return nullptr;
}

} // namespace

bool BoxQueue::popup_open()
{
    QWidget *popup = open_popup();
    if (!popup)
        return false;
    if (popup_ != popup) {
        if (popup_)
            popup_->removeEventFilter(this);
        popup_ = popup;
        popup->installEventFilter(this);
        connect(popup, &QObject::destroyed, this, &BoxQueue::popup_gone, Qt::UniqueConnection);
    }
    return true;
}

void BoxQueue::popup_gone()
{
    if (popup_)
        popup_->removeEventFilter(this);
    popup_ = nullptr;
    // Once the popup's own handling of its close is over (a menu hides before its entry runs).
    QMetaObject::invokeMethod(this, &BoxQueue::pump, Qt::QueuedConnection);
}

bool BoxQueue::step_ready(Turn &front)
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
    // Painted first: the step comes in a later turn of the event loop than the paint (a timer, so
    // that the timers due meanwhile go first).
    if (front.painted == Turn::Painted::Yes)
        return true;
    if (front.painted == Turn::Painted::NotYet) {
        front.painted = Turn::Painted::Awaited;
        QTimer::singleShot(1, Qt::PreciseTimer, this, [this, ticket = front.ticket] {
            if (!turns_.empty() && turns_.front().ticket == ticket)
                turns_.front().painted = Turn::Painted::Yes;
            pump();
        });
    }
    return false;
}

void BoxQueue::pump()
{
    if (pumping_)
        return;
    pumping_ = true;
    while (up_ == 0 && !turns_.empty()) {
        if (popup_open())
            break; // the next turn comes once the menu or list has closed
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
        Box box = std::move(*front.box);
        turns_.pop_front();
        open(std::move(box));
    }
    pumping_ = false;
}

void BoxQueue::open(Box content)
{
    const quint64 turn = ++next_turn_;
    up_ = turn;
    std::unique_ptr<QMessageBox> box = make_box(content);
    if (stands_alone(*box)) {
        close_splash_screens();
        box->adjustSize();
        centre_alone(*box);
    }
    if (record_.active) {
        record(*box, turn, content);
        return;
    }
    QMessageBox *shown = box.release();
    // The box is answered from its own buttons (or its owner goes with it while it is up).
    connect(shown, &QDialog::finished, this,
            [this, shown, turn, generation = generation_, answered = content.answered](int result) mutable {
                shown->deleteLater();
                if (generation != generation_)
                    return;
                end_turn(turn, static_cast<QMessageBox::StandardButton>(result), std::move(answered));
            });
    connect(shown, &QObject::destroyed, this,
            [this, turn, generation = generation_, answered = content.answered]() mutable {
                if (generation == generation_)
                    end_turn_after_destruction(turn, std::move(answered));
            });
    shown->setWindowModality(Qt::ApplicationModal);
    shown->show();
}

void BoxQueue::record(QMessageBox &box, quint64 turn, const Box &content)
{
    if (record_.inspect)
        record_.inspect(box);
    BoxRecord shown;
    shown.title = box.windowTitle();
    shown.text = box.text();
    shown.icon = box.icon();
    for (QAbstractButton *button : box.buttons())
        shown.button_texts << button->text();
    shown.has_window_icon = !box.windowIcon().isNull() && !box.windowIcon().availableSizes().isEmpty();
    shown.parent = box.parentWidget();
    shown.turn = turn;

    RecordedUp up;
    up.turn = turn;
    up.answered = content.answered;
    // On screen the box is its owner's child and goes with it.
    if (QWidget *owner = content.owner.data()) {
        up.owner_gone = connect(owner, &QObject::destroyed, this, [this, turn, generation = generation_] {
            if (generation == generation_)
                lose_recorded(turn);
        });
    }
    record_.up = std::move(up);

    if (record_.held) {
        record_.shown.append(shown);
        return;
    }
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    if (!record_.answers.empty()) {
        answer = record_.answers.front();
        record_.answers.pop_front();
    } else if (QPushButton *def = box.defaultButton()) {
        answer = box.standardButton(def);
    } else if (!box.buttons().isEmpty()) {
        answer = box.standardButton(box.buttons().first());
    }
    shown.answer = answer;
    record_.shown.append(shown);
    QMetaObject::invokeMethod(
        this,
        [this, turn, answer, generation = generation_] {
            if (generation != generation_)
                return;
            // No user answers a box before the windows already asked to go (a dialog closed as it
            // showed its box) are gone: they go first, and a box whose owner went with them is lost.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (generation == generation_)
                end_recorded(turn, answer);
        },
        Qt::QueuedConnection);
}

void BoxQueue::end_recorded(quint64 turn, QMessageBox::StandardButton answer)
{
    if (turn != up_ || !record_.up || record_.up->turn != turn)
        return; // ended already (lost)
    RecordedUp up = std::move(*record_.up);
    record_.up.reset();
    disconnect(up.owner_gone);
    for (BoxRecord &shown : record_.shown) {
        if (shown.turn == turn)
            shown.answer = answer;
    }
    end_turn(turn, answer, std::move(up.answered));
}

void BoxQueue::lose_recorded(quint64 turn)
{
    if (turn != up_ || !record_.up || record_.up->turn != turn)
        return;
    RecordedUp up = std::move(*record_.up);
    record_.up.reset();
    disconnect(up.owner_gone);
    for (qsizetype i = 0; i < record_.shown.size(); ++i) {
        if (record_.shown.at(i).turn == turn) {
            BoxRecord gone = record_.shown.takeAt(i);
            gone.answer = QMessageBox::NoButton;
            gone.parent = nullptr; // destroyed
            record_.lost.append(gone);
            break;
        }
    }
    end_turn_after_destruction(turn, std::move(up.answered));
}

void BoxQueue::end_turn_after_destruction(quint64 turn, Answered answered)
{
    // Heard while an owner is being destroyed: its answer function may still find the owner
    // through a QPointer (the guard clears only at the end of the destruction), so it runs from
    // the event loop, once the owner is gone. The turn stays until then.
    QMetaObject::invokeMethod(
        this,
        [this, turn, generation = generation_, answered = std::move(answered)]() mutable {
            if (generation == generation_)
                end_turn(turn, QMessageBox::NoButton, std::move(answered));
        },
        Qt::QueuedConnection);
}

void BoxQueue::end_turn(quint64 turn, QMessageBox::StandardButton answer, Answered answered)
{
    if (turn != up_)
        return; // told already
    up_ = 0;
    if (answered)
        answered(answer);
    pump();
}
