#pragma once

#include <QWidget>
#include <optional>

class QLabel;

// Card for one market figure: name, main value and its change in absolute terms and in percent,
// a rise in red and a fall in green. In rate mode the main value is itself a percentage.
class IndexCardWidget : public QWidget
{
    Q_OBJECT

public:
    // `width` 0 leaves the width to the layout; otherwise the card's width is fixed to it.
    explicit IndexCardWidget(const QString &name, int width = 0, bool value_rate = false);

    void set_data(const QString &name, double n_value, std::optional<double> increase_value = std::nullopt,
                  std::optional<double> increase_percent = std::nullopt);

    const QString name;
    const int card_width;
    const bool value_rate;

    QLabel *lb_name = nullptr;
    QLabel *lb_value = nullptr;
    QLabel *lb_increase_value = nullptr;
    QLabel *lb_increase_percent = nullptr;

private:
    void init_ui();
};
