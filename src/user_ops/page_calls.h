#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

// The context of a start-window page's service calls. When the start window is closed it drops
// the calls of every page: they are aborted unheard (no handler runs, no box comes up later), and
// the page gives back what it locked for them (`on_dropped`).
class PageCalls : public QObject
{
    Q_OBJECT

public:
    explicit PageCalls(QObject *page, std::function<void()> on_dropped = {});

    // The context to give the page's calls.
    QObject *context();
    // Aborts the calls made with the current context, unheard; later calls get a new context.
    void drop();

    // Drops the calls of every page below `window`.
    static void drop_all(QObject *window);

private:
    QPointer<QObject> context_;
    std::function<void()> on_dropped_;
};
