#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QWidget>

// Thin bar of four coloured segments side by side whose widths follow relative weights.
class SegmentedBar : public QWidget
{
    Q_OBJECT

public:
    struct Segment
    {
        QColor color;
        double ratio;
    };

    static constexpr int SEGMENT_COUNT = 4;

    explicit SegmentedBar(QWidget *parent = nullptr);

    // Colour of segment `index` (0 to 3); other indexes are ignored.
    void set_segment_color(int index, const QColor &color);
    // The four weights at once; negative weights count as 0. A list that does not hold exactly four
    // values is refused: false, `error` = "必须提供4个宽度比例值", nothing changes.
    bool set_all_width_ratios(const QList<double> &ratios, QString *error = nullptr);

    const QList<Segment> &segments() const { return segments_; }
    // Rectangles of the segments that are drawn at the current size, left to right.
    QList<QRectF> segment_rects() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void update_opaque();
    double largest_ratio() const;
    // The sum of the weights as shares of the largest (0 when every weight is 0).
    double total_ratio() const;

    QList<Segment> segments_;
};
