#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMessageBox>
#include <QMetaObject>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <optional>

class QEvent;
class QWidget;

// What the queue records of a box while a test records them (MsgBox::Recorder).
struct BoxRecord
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList button_texts;
    bool has_window_icon = false;
    QWidget *parent = nullptr;
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    quint64 turn = 0; // the box's turn in the queue
};

// The program's one queue of message boxes (the user-interface thread's): one box up at a time,
// the others waiting in one first-in first-out list, each with its owner, texts, buttons and answer
// function. A box's turn opens it (application-modal) and returns; its `finished` ends the turn: its
// answer function runs, then the next turn comes. A box whose owner goes while it is up goes with
// it, and its answer function hears NoButton. Nothing here waits in an event loop or polls. Besides
// boxes, a turn may be a step that waits for its window to be on screen (MsgBox::when_on_screen):
// the boxes the step shows come before every turn that waits.
//
// No turn comes while a context menu or a combo's list is open: a box would come up over it, and
// the click meant for the menu would land on the box. The queue watches that popup and goes on
// once it has closed.
//
// Recording (MsgBox::Recorder): no box is put on screen; each is recorded in its turn and answered
// (with a queued answer, its default button or its first button) from a queued call, or, while
// held, when the test answers it. Its turn ends as the user's would, after what was already asked to
// be deleted has gone: a box whose owner is destroyed before its turn ends is moved from the boxes
// recorded to the boxes lost, as it would be gone from the screen, and its answer function hears
// NoButton.
class BoxQueue : public QObject
{
public:
    using Answered = std::function<void(QMessageBox::StandardButton)>;

    // A box as it was asked for, kept until its turn (its owner may go meanwhile: the box then
    // stands alone).
    struct Box
    {
        QPointer<QWidget> owner;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons = QMessageBox::Ok;
        QMessageBox::StandardButton default_button = QMessageBox::NoButton;
        QList<QPair<QMessageBox::StandardButton, QString>> button_texts;
        Answered answered;
    };

    static BoxQueue &instance();

    void add_box(Box box);
    // Runs `step` in its turn once `window` is on screen; a window hidden or gone by then drops it.
    void add_step(QWidget *window, std::function<void()> step);

    // Whether a box is up, or a box or a step waits for its turn.
    bool waiting() const { return up_ != 0 || !turns_.empty(); }
    bool up() const { return up_ != 0; }
    // Drops the boxes that wait for their turn (not the one up, nor the steps that wait for a
    // window): their answer functions are not called.
    void drop_waiting_boxes();

    // Recording: starting and stopping drop every turn and forget the box up, so nothing a test
    // left comes after it.
    void start_recording();
    void stop_recording();
    bool recording() const { return record_.active; }
    const QList<BoxRecord> &recorded() const { return record_.shown; }
    const QList<BoxRecord> &lost() const { return record_.lost; }
    void clear_records();
    void queue_answer(QMessageBox::StandardButton button) { record_.answers.push_back(button); }
    void set_inspector(std::function<void(QMessageBox &)> inspect) { record_.inspect = std::move(inspect); }
    void set_held(bool held) { record_.held = held; }
    // Answers the recorded box that is up (held); false when none is.
    bool answer_held(QMessageBox::StandardButton answer);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    BoxQueue();

    struct Turn
    {
        // A box, or else a step that waits for its window.
        std::optional<Box> box;
        std::function<void()> step;
        quint64 ticket = 0;
        QPointer<QWidget> window;
        QElapsedTimer since;
        // The window found on screen (so painted), and a turn of the event loop gone since.
        enum class Painted { NotYet, Awaited, Yes } painted = Painted::NotYet;
    };

    // The recorded box up: its owner and what hears its answer.
    struct RecordedUp
    {
        quint64 turn = 0;
        Answered answered;
        QMetaObject::Connection owner_gone;
    };

    struct Recording
    {
        bool active = false;
        bool held = false;
        QList<BoxRecord> shown;
        QList<BoxRecord> lost;
        std::deque<QMessageBox::StandardButton> answers;
        std::function<void(QMessageBox &)> inspect;
        std::optional<RecordedUp> up;
    };

    void add(Turn turn);
    void reset();
    bool step_ready(Turn &front);
    // Whether a context menu or a combo's list is open; the queue then waits for it to close.
    bool popup_open();
    void popup_gone();
    void pump();
    void open(Box box);
    void record(QMessageBox &shown, quint64 turn, const Box &box);
    // The recorded box of `turn` ends its turn with `answer`, or as lost when its owner is gone.
    void end_recorded(quint64 turn, QMessageBox::StandardButton answer);
    void lose_recorded(quint64 turn);
    void end_turn(quint64 turn, QMessageBox::StandardButton answer, Answered answered);
    // end_turn(NoButton) from the event loop: for a box whose owner is being destroyed.
    void end_turn_after_destruction(quint64 turn, Answered answered);

    std::deque<Turn> turns_;
    quint64 up_ = 0; // the turn of the box up, 0 for none
    quint64 next_turn_ = 0;
    quint64 next_ticket_ = 0;
    quint64 generation_ = 0; // grows at each reset: what an earlier one left is not heard
    int insert_at_ = -1;     // where the boxes of a step that runs go, -1 outside a step
    bool pumping_ = false;
    Recording record_;
    QTimer deadline_;         // a step's window that is slow to come up
    QPointer<QWidget> popup_; // the popup the queue waits for
};
