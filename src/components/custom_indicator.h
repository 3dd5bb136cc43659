#pragma once

#include <QColor>
#include <QWidget>

// Small gauge for a value from 0 to 100: a thick line in four quarters, drawn in the active colour
// up to the value and in the background colour beyond it, with a triangle pointing at the value.
class CustomIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit CustomIndicator(QWidget *parent = nullptr, const QColor &color_bg = QColor(255, 182, 193),
                             const QColor &color_active = QColor(255, 0, 0));

    // Stores the value clamped to 0..100 and repaints.
    void set_value(double value);
    double value() const { return value_; }

    const QColor color_bg;
    const QColor color_active;
    const int line_height = 4;
    const int gap = 10;
    const int tri_size = 10;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double value_ = 0;
};
