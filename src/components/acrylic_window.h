#pragma once

#include <QColor>

#include "components/frameless_window.h"

// Frameless window with a translucent acrylic backdrop on Windows. Elsewhere, where no system
// backdrop exists, it paints its background with the tint colour, fully opaque.
class AcrylicWindow : public FramelessWindow
{
    Q_OBJECT

public:
    explicit AcrylicWindow(QWidget *parent = nullptr);

    void setTintColor(const QColor &color);
    QColor tintColor() const { return tint_color_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor tint_color_{0xF2, 0xF2, 0xF2, 0x99};
};
