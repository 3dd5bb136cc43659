#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class QLabel;

// A figure tile: a caption over one large value on a dark rounded gradient panel. The value is
// white without a flag, red (#ff4444) for a gain and green (#4caf50) for a loss; the caller decides.
class SummaryItemWidget : public QWidget
{
    Q_OBJECT

public:
    SummaryItemWidget(const QString &title, const QString &value, QWidget *parent = nullptr);

    void set_value(const QString &value, std::optional<bool> is_positive = std::nullopt);

    QString title;
    QString value;
    bool is_positive = false;
    QLabel *title_label = nullptr;
    QLabel *value_label = nullptr;

    static const QString neutral_style;
    static const QString gain_style;
    static const QString loss_style;

protected:
    void paintEvent(QPaintEvent *event) override;
};
