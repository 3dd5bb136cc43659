#pragma once

#include <QAbstractButton>
#include <QColor>

// A caption button of the frameless title bar, drawn by hand: minimise, maximise/restore or close.
class TitleBarButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Kind { Minimize, Maximize, Close };

    explicit TitleBarButton(Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return kind_; }

    // Maximise button only: draws the restore glyph (two squares) while the window is maximised.
    void setMaxState(bool maximized);
    bool isMaxState() const { return max_state_; }

    void setNormalColor(const QColor &color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Kind kind_;
    bool max_state_ = false;
    bool hovered_ = false;
    QColor normal_color_{Qt::black};
};
