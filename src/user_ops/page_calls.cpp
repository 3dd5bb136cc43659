#include "page_calls.h"

PageCalls::PageCalls(QObject *page, std::function<void()> on_dropped)
    : QObject(page), on_dropped_(std::move(on_dropped))
{
}

QObject *PageCalls::context()
{
    if (!context_)
        context_ = new QObject(this);
    return context_;
}

void PageCalls::drop()
{
    // A call whose context is gone is aborted with its handlers disconnected.
    const bool had_context = context_;
    delete context_.data();
    if (had_context && on_dropped_)
        on_dropped_();
}

void PageCalls::drop_all(QObject *window)
{
    if (!window)
        return;
    for (PageCalls *calls : window->findChildren<PageCalls *>())
        calls->drop();
}
