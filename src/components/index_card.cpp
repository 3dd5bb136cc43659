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

    lb_value->setText(value_rate ? signed_text(n_value) + QStringLiteral("%") : number_text(n_value));
    restyle(lb_value, colour_style(falling, 18));

    // A label hidden once stays hidden: a card shows the same kind of figure all its life.
    if (!increase_value) {
        lb_increase_value->hide();
    } else {
        lb_increase_value->setText(signed_text(*increase_value));
        restyle(lb_increase_value, colour_style(*increase_value < 0, 11));
    }
    if (!increase_percent) {
        lb_increase_percent->hide();
    } else {
        lb_increase_percent->setText(signed_text(*increase_percent) + QStringLiteral("%"));
        restyle(lb_increase_percent, colour_style(*increase_percent < 0, 11));
    }

    setAutoFillBackground(true);
}
