#include "components/index_card.h"

#include "components/trend_chart.h"

#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <array>

namespace {

// The widest figure a card writes: a level such as 1234567.89. Past that a figure is written in
// exponent form ("1.00e+20"), so that it cannot widen its card, and with it the board's column.
constexpr int FIGURE_CHARS = 10;

QString number_text(double value)
{
    return trend_chart::figure_text(value, 2, FIGURE_CHARS);
}

QString signed_text(double value)
{
    return value < 0 ? number_text(value) : QStringLiteral("+") + number_text(value);
}

constexpr int VALUE_PX = 18;
constexpr int CHANGE_PX = 11;

const QColor RISE_BACKGROUND(0xf9, 0xbd, 0xbb);
const QColor FALL_BACKGROUND(0xa3, 0xe9, 0xa4);
// Texts on the page's black background (a card without a background of its own): the caption and
// "--" of a placeholder, and a figure whose direction is not known.
const QColor NEUTRAL_COLOUR(0xc0, 0xc0, 0xc0);
const QColor RISE_COLOUR(Qt::red);
const QColor FALL_COLOUR(0x00, 0x80, 0x00); // "green" of the style sheets

// Text colour of a figure: green when it falls, red otherwise.
QColor colour_of(bool falling)
{
    return falling ? FALL_COLOUR : RISE_COLOUR;
}

// A card's label: it paints no background of its own, whatever background the page's style sheet
// gives its widgets, so the card's shows through it; its size is a font of its own and its colour a
// palette colour. No label has a style sheet: moving a board of cards restyles none of them, and a
// refresh that turns a figure from a rise to a fall repaints the label without polishing it again.
// An invalid colour is the default text colour.
class FigureLabel : public QLabel
{
public:
    FigureLabel(const QString &text, int font_px, QWidget *parent) : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setText(text);
        default_colour_ = palette().color(QPalette::WindowText);
        setAttribute(Qt::WA_NoSystemBackground, true);
        if (font_px != 0) {
            QFont sized = font();
            sized.setPixelSize(font_px);
            setFont(sized);
        }
    }

    void set_colour(const QColor &colour)
    {
        colour_ = colour;
        apply_colour();
    }

protected:
    bool event(QEvent *event) override
    {
        const bool done = QLabel::event(event);
        // A new polish (a new parent or style) gives the label back the palette it had before.
        if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange)
            apply_colour();
        return done;
    }

private:
    void apply_colour()
    {
        const QColor wanted = colour_.isValid() ? colour_ : default_colour_;
        if (palette().color(QPalette::WindowText) == wanted)
            return;
        QPalette shown = palette();
        shown.setColor(QPalette::WindowText, wanted);
        setPalette(shown);
    }

    QColor colour_;
    QColor default_colour_;
};

FigureLabel *figure_label(QLabel *label)
{
    return static_cast<FigureLabel *>(label);
}

} // namespace

IndexCardWidget::IndexCardWidget(const QString &name, int width, bool value_rate)
    : QWidget(nullptr), name(name), card_width(width), value_rate(value_rate)
{
    init_ui();
}

QString IndexCardWidget::tone() const
{
    return tone_;
}

void IndexCardWidget::apply_look(const QString &tone, const std::array<std::optional<QColor>, 4> &colours)
{
    if (tone_ != tone) {
        tone_ = tone;
        update();
    }
    const std::array<QLabel *, 4> labels{lb_name, lb_value, lb_increase_value, lb_increase_percent};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (colours[i])
            figure_label(labels[i])->set_colour(*colours[i]);
    }
}

void IndexCardWidget::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (tone_.isEmpty())
        return;
    // The card's background, over the page's black.
    QPainter painter(this);
    painter.fillRect(rect(), tone_ == QLatin1String("fall") ? FALL_BACKGROUND : RISE_BACKGROUND);
}

void IndexCardWidget::init_ui()
{
    lb_name = new FigureLabel(name, 0, this);
    lb_value = new FigureLabel(QStringLiteral("--"), VALUE_PX, this);
    lb_increase_value = new FigureLabel(QStringLiteral("--"), CHANGE_PX, this);
    lb_increase_percent = new FigureLabel(QStringLiteral("--"), CHANGE_PX, this);

    auto *layout = new QVBoxLayout;
    layout->addWidget(lb_name, 0, Qt::AlignCenter);
    layout->addWidget(lb_value, 0, Qt::AlignCenter);
    auto *row = new QHBoxLayout;
    row->addWidget(lb_increase_value);
    row->addWidget(lb_increase_percent);
    layout->addLayout(row);
    setLayout(layout);

    if (card_width != 0)
        setFixedWidth(card_width);
    // Lets the page's style sheet paint the card's whole background, not only behind the labels.
    setAttribute(Qt::WA_StyledBackground, true);
    show_placeholder_look();
}

void IndexCardWidget::show_placeholder_look()
{
    // The card has no background of its own and stands on the page's black: its texts must not be
    // black as well.
    apply_look(QString(), {NEUTRAL_COLOUR, NEUTRAL_COLOUR, NEUTRAL_COLOUR, NEUTRAL_COLOUR});
}

void IndexCardWidget::reset()
{
    lb_name->setText(name);
    lb_value->setText(QStringLiteral("--"));
    lb_increase_value->setText(QStringLiteral("--"));
    lb_increase_percent->setText(QStringLiteral("--"));
    setAutoFillBackground(false);
    show_placeholder_look();
}

void IndexCardWidget::set_figures(const QString &name, std::optional<double> n_value,
                                  std::optional<double> increase_value,
                                  std::optional<double> increase_percent)
{
    lb_name->setText(name);

    // A rate card follows its own value, any other card its change (or, without one, its percent).
    const std::optional<double> decider =
        value_rate ? n_value : (increase_value ? increase_value : increase_percent);
    QString tone;
    std::array<std::optional<QColor>, 4> looks;
    if (decider) {
        const bool falling = *decider < 0;
        tone = falling ? QStringLiteral("fall") : QStringLiteral("rise");
        setAutoFillBackground(true);
        looks[0] = QColor();
        if (n_value) {
            lb_value->setText(value_rate ? signed_text(*n_value) + QStringLiteral("%")
                                         : number_text(*n_value));
            looks[1] = colour_of(falling);
        } else {
            lb_value->setText(QStringLiteral("--"));
            looks[1] = QColor();
        }
    } else {
        setAutoFillBackground(false);
        looks[0] = NEUTRAL_COLOUR;
        lb_value->setText(n_value ? number_text(*n_value) : QStringLiteral("--"));
        looks[1] = NEUTRAL_COLOUR;
    }

    if (value_rate) {
        lb_increase_value->hide();
        lb_increase_percent->hide();
        apply_look(tone, looks);
        return;
    }
    // The lower lines on the card's background, or on black when it has none.
    const QColor absent = decider ? QColor() : NEUTRAL_COLOUR;
    auto show_line = [&absent](QLabel *label, std::optional<double> figure, const QString &suffix) {
        if (figure) {
            label->setText(signed_text(*figure) + suffix);
            return colour_of(*figure < 0);
        }
        label->setText(QStringLiteral("--"));
        return absent;
    };
    looks[2] = show_line(lb_increase_value, increase_value, QString());
    looks[3] = show_line(lb_increase_percent, increase_percent, QStringLiteral("%"));
    apply_look(tone, looks);
}

void IndexCardWidget::set_data(const QString &name, double n_value, std::optional<double> increase_value,
                               std::optional<double> increase_percent)
{
    lb_name->setText(name);

    // A rate card follows its own value, any other card its change; without a change the
    // background stays as it was.
    const bool falling = value_rate ? n_value < 0 : increase_value && *increase_value < 0;
    const QString tone = value_rate || increase_value
                             ? (falling ? QStringLiteral("fall") : QStringLiteral("rise"))
                             : this->tone();
    std::array<std::optional<QColor>, 4> looks;
    // The caption is black on a coloured card and light on the page's black.
    looks[0] = tone.isEmpty() ? NEUTRAL_COLOUR : QColor();

    lb_value->setText(value_rate ? signed_text(n_value) + QStringLiteral("%") : number_text(n_value));
    looks[1] = colour_of(falling);

    // A label hidden once stays hidden: a card shows the same kind of figure all its life.
    if (!increase_value) {
        lb_increase_value->hide();
    } else {
        lb_increase_value->setText(signed_text(*increase_value));
        looks[2] = colour_of(*increase_value < 0);
    }
    if (!increase_percent) {
        lb_increase_percent->hide();
    } else {
        lb_increase_percent->setText(signed_text(*increase_percent) + QStringLiteral("%"));
        looks[3] = colour_of(*increase_percent < 0);
    }
    apply_look(tone, looks);

    setAutoFillBackground(true);
}
