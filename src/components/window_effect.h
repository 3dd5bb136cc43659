#pragma once

#include <QtGlobal>
#include <functional>

class QWidget;

// Translucent window backdrops. The desktop window manager of Windows draws them; on every other
// system the calls do nothing and report false, and the window keeps its own painted background.
class WindowEffect
{
public:
    // System-backdrop attribute of the Windows desktop window manager and its values.
    static constexpr quint32 DWMWA_SYSTEMBACKDROP_TYPE = 38;
    static constexpr quint32 DWMSBT_NONE = 1;
    static constexpr quint32 DWMSBT_MAINWINDOW = 2;      // Mica
    static constexpr quint32 DWMSBT_TRANSIENTWINDOW = 3; // acrylic of transient windows
    static constexpr quint32 DWMSBT_TABBEDWINDOW = 4;

    // Observer called with (window, attribute, value) for every backdrop request, on every system,
    // before the platform call; tests use it to see what would be asked of the window manager.
    using RequestHook = std::function<void(QWidget *, quint32, quint32)>;

    explicit WindowEffect(QWidget *window);

    // Sets the system-backdrop attribute of `window`'s native window to `backdrop_type`.
    // Returns true when the request was handed to the window manager (Windows, native id not 0);
    // the window manager's answer is not examined.
    static bool setSystemBackdrop(QWidget *window, quint32 backdrop_type);

    // Acrylic material behind the window (frame extended into the client area, transient backdrop).
    bool setAcrylicEffect();
    // Mica material behind the window; `is_alt` asks for the tabbed variant.
    bool setMicaEffect(bool is_alt = false);
    // Removes any backdrop asked for earlier.
    bool removeBackgroundEffect();

    static void setRequestHook(RequestHook hook);

private:
    QWidget *window_;
};
