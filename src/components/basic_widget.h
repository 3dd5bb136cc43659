#pragma once

#include <QWidget>

// Base of every content page: paints a black background and declares the three signals through
// which a page reports to the main window's status bar. Pages add their own constructor and refresh().
class BasicWidget : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

signals:
    void status_bar_text_changed(const QString &text);
    void status_bar_progress_updated(const QString &label, int percent);
    void status_bar_progress_finished();

protected:
    void paintEvent(QPaintEvent *event) override;
};
