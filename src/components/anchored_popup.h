#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Turns a widget into a frameless list window that hangs under an anchor field (a search box)
// without taking the keyboard or the mouse: the field keeps the focus, so the user can keep typing,
// and every click elsewhere goes where it was aimed. The list closes on Esc, on a mouse press outside
// it (the press then goes on to its target), when the focus moves to another widget, when the
// anchor's window moves, resizes, hides or is blocked by a modal window, and when the application
// loses the activity. The list's own clicks (choosing a row) reach it unchanged.
class AnchoredPopup : public QObject
{
    Q_OBJECT

public:
    // Sets the window flags of `popup` (it keeps its parent) and watches it; owned by `popup`.
    AnchoredPopup(QWidget *popup, QWidget *anchor);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool inside_popup(const QObject *object) const;
    void on_application_state_changed();

    QPointer<QWidget> popup_;
    QPointer<QWidget> anchor_;
    bool watching_ = false;
};
