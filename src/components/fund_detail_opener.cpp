/*
 * Passes requests to open a fund's detail window to one installed handler, and reports whether the
 * window registered with it is still visible.
 */
#include "fund_detail_opener.h"

#include <QPointer>
#include <QWidget>

#include <utility>

namespace {

FundDetailOpener::Handler &current_handler()
{
    static FundDetailOpener::Handler handler;
    return handler;
}

QPointer<QWidget> &open_window()
{
    // A QPointer, so a window deleted in the meantime reads as null and window_open() returns
    // false.
    static QPointer<QWidget> window;
    return window;
}

} // namespace

void FundDetailOpener::open(const QString &fund_code, std::optional<FundPrimaryClassification> type)
{
    if (current_handler())
        current_handler()(fund_code, type);
}

void FundDetailOpener::set_handler(Handler handler)
{
    current_handler() = std::move(handler);
}

void FundDetailOpener::set_open_window(QWidget *window)
{
    open_window() = window;
}

bool FundDetailOpener::window_open()
{
    const QWidget *window = open_window().data();
    return window && window->isVisible();
}
