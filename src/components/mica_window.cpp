/*
 * Fixes the backdrop material at construction and keeps it as a number, so turning the effect off
 * and on again asks for the same material.
 */
#include "components/mica_window.h"

MicaWindow::MicaWindow(QWidget *parent, bool is_alt)
    : AcrylicWindow(parent), backdrop_type_(static_cast<int>(is_alt ? WindowEffect::DWMSBT_TRANSIENTWINDOW
                                                                    : WindowEffect::DWMSBT_MAINWINDOW))
{
    setMicaEffectEnabled(true);
}

void MicaWindow::setMicaEffectEnabled(bool enable)
{
    WindowEffect::setSystemBackdrop(this, enable ? static_cast<quint32>(backdrop_type_)
                                                 : WindowEffect::DWMSBT_NONE);
}
