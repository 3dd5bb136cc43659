#pragma once

#include <QList>
#include <QPair>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QWidget>

// Self-painted bar chart of named values: gains rise in red, losses hang down in green, zeros are a
// grey sliver on the zero line; title above, a symmetric value axis of five levels on the left,
// slanted names below and the value at every non-zero bar.
class CustomBarChart : public QWidget
{
    Q_OBJECT

public:
    explicit CustomBarChart(QWidget *parent = nullptr);

    // Replaces the bars. Each value is a number or a text holding a decimal number; any other value
    // (or a value that is not finite) refuses the whole list: false is returned, `error` tells why,
    // the previous bars stay and nothing is repainted.
    bool set_data(const QList<QPair<QString, QVariant>> &data, QString *error = nullptr);

    // Geometry of the current size and data, as the paint uses it.
    QRectF chart_rect() const;
    double center_y() const;
    double max_value() const;
    double value_range() const;
    // Rectangle of bar `index` (bar layout of the current size; empty for an invalid index).
    QRectF bar_rect(int index) const;
    // The value written at bar `index`: two decimals, or exponent form where those would not fit
    // above a bar (empty for an invalid index).
    QString value_label(int index) const;

    QList<QPair<QString, double>> data;
    double bar_width = 40;
    double spacing = 20;
    QString title = QStringLiteral("基金日收益排行");

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double computed_bar_width() const;
};
