#pragma once

#include "components/acrylic_window.h"

// Frameless window that asks the Windows desktop window manager for the Mica backdrop (or the
// transient-window material when `is_alt` is true). The request does nothing on other systems.
class MicaWindow : public AcrylicWindow
{
    Q_OBJECT

public:
    explicit MicaWindow(QWidget *parent = nullptr, bool is_alt = false);

    void setMicaEffectEnabled(bool enable);

    int backdropType() const { return backdrop_type_; }

private:
    int backdrop_type_;
};
