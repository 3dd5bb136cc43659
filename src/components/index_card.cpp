#include "components/index_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString RISE_BACKGROUND = QStringLiteral("background-color: #f9bdbb;");
const QString FALL_BACKGROUND = QStringLiteral("background-color: #a3e9a4;");

QString number_text(double value)
{
    return QString::number(value, 'f', 2);
}

QString signed_text(double value)
{
    return value < 0 ? number_text(value) : QStringLiteral("+") + number_text(value);
}

// Text colour of a figure: green when it falls, red otherwise.
QString colour_style(bool falling, int font_px)
{
    return QStringLiteral("color: %1; font-size: %2px;")
        .arg(falling ? QStringLiteral("green") : QStringLiteral("red"))
        .arg(font_px);
}

// Texts on the page's black background (a card without a background of its own): the caption and
// "--" of a placeholder, and a figure whose direction is not known.
const QString NEUTRAL_COLOUR = QStringLiteral("color: #c0c0c0;");

QString neutral_style(int font_px)
{
    return NEUTRAL_COLOUR + QStringLiteral(" font-size: %1px;").arg(font_px);
}

constexpr int VALUE_PX = 18;
constexpr int CHANGE_PX = 11;

// A style sheet is set only when it changes: setting one polishes the widget again, which costs
// far more than the figures themselves on a board of many cards refreshed often.
void restyle(QWidget *widget, const QString &style)
{
    if (widget->styleSheet() != style)
        widget->setStyleSheet(style);
}

QLabel *plain_label(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

} // namespace

IndexCardWidget::IndexCardWidget(const QString &name, int width, bool value_rate)
    : QWidget(nullptr), name(name), card_width(width), value_rate(value_rate)
{
    init_ui();
}

void IndexCardWidget::init_ui()
{
    lb_name = plain_label(name, this);
    lb_value = plain_label(QStringLiteral("--"), this);
    lb_increase_value = plain_label(QStringLiteral("--"), this);
    lb_increase_percent = plain_label(QStringLiteral("--"), this);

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
    // Lets the card's own style sheet paint its whole background, not only behind the labels.
    setAttribute(Qt::WA_StyledBackground, true);
    show_placeholder_look();
}

void IndexCardWidget::show_placeholder_look()
{
    // The card has no background of its own and stands on the page's black: its texts must not be
    // black as well.
    restyle(lb_name, NEUTRAL_COLOUR);
    restyle(lb_value, neutral_style(VALUE_PX));
    restyle(lb_increase_value, neutral_style(CHANGE_PX));
    restyle(lb_increase_percent, neutral_style(CHANGE_PX));
}

void IndexCardWidget::reset()
{
    lb_name->setText(name);
    lb_value->setText(QStringLiteral("--"));
    lb_increase_value->setText(QStringLiteral("--"));
    lb_increase_percent->setText(QStringLiteral("--"));
    restyle(this, QString());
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
    if (decider) {
        const bool falling = *decider < 0;
        restyle(this, falling ? FALL_BACKGROUND : RISE_BACKGROUND);
        setAutoFillBackground(true);
        restyle(lb_name, QString());
        if (n_value) {
            lb_value->setText(value_rate ? signed_text(*n_value) + QStringLiteral("%")
                                         : number_text(*n_value));
            restyle(lb_value, colour_style(falling, VALUE_PX));
        } else {
            lb_value->setText(QStringLiteral("--"));
            restyle(lb_value, QStringLiteral("font-size: %1px;").arg(VALUE_PX));
        }
    } else {
        restyle(this, QString());
        setAutoFillBackground(false);
        restyle(lb_name, NEUTRAL_COLOUR);
        lb_value->setText(n_value ? number_text(*n_value) : QStringLiteral("--"));
        restyle(lb_value, neutral_style(VALUE_PX));
    }

    if (value_rate) {
        lb_increase_value->hide();
        lb_increase_percent->hide();
        return;
    }
    // The lower lines on the card's background, or on black when it has none.
    const QString absent =
        decider ? QStringLiteral("font-size: %1px;").arg(CHANGE_PX) : neutral_style(CHANGE_PX);
    auto show_line = [&absent](QLabel *label, std::optional<double> figure, const QString &suffix) {
        if (figure) {
            label->setText(signed_text(*figure) + suffix);
            restyle(label, colour_style(*figure < 0, CHANGE_PX));
        } else {
            label->setText(QStringLiteral("--"));
            restyle(label, absent);
        }
    };
    show_line(lb_increase_value, increase_value, QString());
    show_line(lb_increase_percent, increase_percent, QStringLiteral("%"));
}

void IndexCardWidget::set_data(const QString &name, double n_value, std::optional<double> increase_value,
                               std::optional<double> increase_percent)
{
    lb_name->setText(name);

    // A rate card follows its own value, any other card its change; without a change the
    // background stays as it was.
    const bool falling = value_rate ? n_value < 0 : increase_value && *increase_value < 0;
    if (value_rate || increase_value)
        restyle(this, falling ? FALL_BACKGROUND : RISE_BACKGROUND);
    // The caption is black on a coloured card and light on the page's black.
    restyle(lb_name, styleSheet().isEmpty() ? NEUTRAL_COLOUR : QString());

    lb_value->setText(value_rate ? signed_text(n_value) + QStringLiteral("%") : number_text(n_value));
    restyle(lb_value, colour_style(falling, VALUE_PX));

    // A label hidden once stays hidden: a card shows the same kind of figure all its life.
    if (!increase_value) {
        lb_increase_value->hide();
    } else {
        lb_increase_value->setText(signed_text(*increase_value));
        restyle(lb_increase_value, colour_style(*increase_value < 0, CHANGE_PX));
    }
    if (!increase_percent) {
        lb_increase_percent->hide();
    } else {
        lb_increase_percent->setText(signed_text(*increase_percent) + QStringLiteral("%"));
        restyle(lb_increase_percent, colour_style(*increase_percent < 0, CHANGE_PX));
    }

    setAutoFillBackground(true);
}
