#pragma once

#include <QEvent>
#include <QObject>

// Counts the paint events one widget (or a view's viewport) receives.
class WidgetPaints : public QObject
{
public:
    explicit WidgetPaints(QObject *widget) { widget->installEventFilter(this); }

    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
