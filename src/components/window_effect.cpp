#include "components/window_effect.h"

#include <QWidget>

#ifdef Q_OS_WIN
#include <dwmapi.h>
#include <windows.h>
#endif

namespace {

WindowEffect::RequestHook &request_hook()
{
    static WindowEffect::RequestHook hook;
    return hook;
}

#ifdef Q_OS_WIN
// Extends the frame over the whole client area so the backdrop shows behind the window's content.
// False when the window has no native window.
bool extend_frame_into_client_area(QWidget *window)
{
    if (!window || window->winId() == 0)
        return false;
    const MARGINS margins{-1, -1, -1, -1};
    DwmExtendFrameIntoClientArea(reinterpret_cast<HWND>(window->winId()), &margins);
    return true;
}
#endif

} // namespace

WindowEffect::WindowEffect(QWidget *window) : window_(window) {}

void WindowEffect::setRequestHook(RequestHook hook)
{
    request_hook() = std::move(hook);
}

bool WindowEffect::setSystemBackdrop(QWidget *window, quint32 backdrop_type)
{
    if (!window)
        return false;
#ifdef Q_OS_WIN
    const WId id = window->winId();
    if (id == 0)
        return false;
    if (request_hook())
        request_hook()(window, DWMWA_SYSTEMBACKDROP_TYPE, backdrop_type);
    DWORD value = backdrop_type;
    // The answer is deliberately not examined: a system without the attribute keeps its look.
    DwmSetWindowAttribute(reinterpret_cast<HWND>(id), DWMWA_SYSTEMBACKDROP_TYPE, &value, sizeof(value));
    return true;
#else
    if (request_hook())
        request_hook()(window, DWMWA_SYSTEMBACKDROP_TYPE, backdrop_type);
    return false;
#endif
}

bool WindowEffect::setAcrylicEffect()
{
#ifdef Q_OS_WIN
    if (!extend_frame_into_client_area(window_))
        return false;
#endif
    return setSystemBackdrop(window_, DWMSBT_TRANSIENTWINDOW);
}

bool WindowEffect::setMicaEffect(bool is_alt)
{
#ifdef Q_OS_WIN
    if (!extend_frame_into_client_area(window_))
        return false;
#endif
    return setSystemBackdrop(window_, is_alt ? DWMSBT_TABBEDWINDOW : DWMSBT_MAINWINDOW);
}

bool WindowEffect::removeBackgroundEffect()
{
    return setSystemBackdrop(window_, DWMSBT_NONE);
}
