#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// A window that blocks others (a modal dialog or window, such as a fund's detail window over the
// main window) and the windows it blocks are minimised and brought back together: the user is never
// left with a window that ignores every click and nothing on screen to say why. Minimising the
// blocking window minimises the windows it blocks; bringing back one of those while it is
// minimised brings it back above them. One rule for every window of the program: install() once.
class BlockingWindows : public QObject
{
    Q_OBJECT

public:
    // Watches every window of the application from now on (again: nothing more).
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit BlockingWindows(QObject *parent);
    // The window that blocks `window` now (the innermost modal window above it), or null.
    static QWidget *blocker_of(const QWidget *window);
    void blocker_minimised(QWidget *blocker);
    void restored(QWidget *window);

    // The windows minimised with a blocking window, brought back with it.
    QPointer<QWidget> blocker_;
    QList<QPointer<QWidget>> minimised_with_;
    bool following_ = false; // while this changes windows' states itself
};
