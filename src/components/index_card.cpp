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

    if (value_rate)
        setStyleSheet(n_value < 0 ? FALL_BACKGROUND : RISE_BACKGROUND);
    else if (increase_value)
        setStyleSheet(*increase_value < 0 ? FALL_BACKGROUND : RISE_BACKGROUND);

    if (value_rate) {
        lb_value->setText(signed_text(n_value) + QStringLiteral("%"));
        lb_value->setStyleSheet(n_value < 0 ? QStringLiteral("color: green; font-size: 18px;")
                                            : QStringLiteral("color: red; font-size: 18px;"));
    } else {
        lb_value->setText(number_text(n_value));
        const bool falling = increase_value && *increase_value < 0;
        lb_value->setStyleSheet(falling ? QStringLiteral("color: green; font-size: 18px;")
                                        : QStringLiteral("color: red; font-size: 18px;"));
    }

    // A label hidden once stays hidden: a card shows the same kind of figure all its life.
    if (!increase_value) {
        lb_increase_value->hide();
    } else {
        lb_increase_value->setText(signed_text(*increase_value));
        lb_increase_value->setStyleSheet(*increase_value < 0
                                             ? QStringLiteral("color: green; font-size: 11px;")
                                             : QStringLiteral("color: red; font-size: 11px;"));
    }
    if (!increase_percent) {
        lb_increase_percent->hide();
    } else {
        lb_increase_percent->setText(signed_text(*increase_percent) + QStringLiteral("%"));
        lb_increase_percent->setStyleSheet(*increase_percent < 0
                                               ? QStringLiteral("color: green; font-size: 11px;")
                                               : QStringLiteral("color: red; font-size: 11px;"));
    }

    setAutoFillBackground(true);
}
