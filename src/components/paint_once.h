#pragma once

#include <QObject>

// A window is painted once as it comes up, not twice over. Each widget shown posts a request for
// its first repaint; when the window system's expose of a new window comes before those requests
// are handled (as it often does under X), the window is painted whole on the expose and then each
// widget again. Before any window's expose is handled, the requests waiting are taken in, so that
// paint covers them. One rule for every window of the program: install() once.
class PaintOnce : public QObject
{
    Q_OBJECT

public:
    // From now on, for every window of the application (again: nothing more).
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit PaintOnce(QObject *parent);
};
