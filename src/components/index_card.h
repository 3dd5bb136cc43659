#pragma once

#include <QColor>
#include <QWidget>
#include <array>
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

    // A reading whose figures are all known; a change or percent not given hides its line.
    void set_data(const QString &name, double n_value, std::optional<double> increase_value = std::nullopt,
                  std::optional<double> increase_percent = std::nullopt);
    // A reading from a feed row, where any figure may be absent: an absent figure shows "--" in the
    // placeholder colour, never 0. A rate card keeps its two lower lines hidden. The colours follow
    // the figure that decides them (the value on a rate card, the change otherwise); without it the
    // card has no background.
    void set_figures(const QString &name, std::optional<double> n_value, std::optional<double> increase_value,
                     std::optional<double> increase_percent);
    // Back to the placeholder: the caption and "--" three times, no background.
    void reset();

    // The card's colour: "rise", "fall", or "" (no background of its own).
    QString tone() const;

    const QString name;
    const int card_width;
    const bool value_rate;

    QLabel *lb_name = nullptr;
    QLabel *lb_value = nullptr;
    QLabel *lb_increase_value = nullptr;
    QLabel *lb_increase_percent = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void init_ui();
    void show_placeholder_look();
    // Sets the tone and the text colours given (a label without one keeps its own; an invalid
    // colour is the default text colour). Neither polishes anything again: a refresh only repaints.
    void apply_look(const QString &tone, const std::array<std::optional<QColor>, 4> &colours);

    QString tone_;
};
