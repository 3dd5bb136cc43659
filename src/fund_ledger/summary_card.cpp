/*
 * Builds a ledger's card as a column of labels whose texts and colours are fixed at construction.
 * The constructor hands its arguments straight to init_ui, which turns each figure into text and a
 * matching style through the helpers above it and keeps pointers only to the labels that carry
 * values. The figures themselves are not stored, so showing other ones takes a new card. Painting
 * only draws the panel behind the labels.
 */
#include "fund_ledger/summary_card.h"

#include "fund_ledger/ledger_view_format.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The label starts without a parent; the card takes ownership once the label sits in a layout
// installed on it. Plain text is forced because QLabel otherwise guesses the format, and a text
// such as "<b>x</b>" would lose its tags and turn bold.
QLabel *plain_label(const QString &text, const QString &style)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    return label;
}

QFrame *separator()
{
    auto *line = new QFrame();
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The colour goes into the style sheet as given, so it has to be a valid style sheet colour in
// Latin-1.
QString value_style(const char *colour)
{
    return QStringLiteral("color: ") + QString::fromLatin1(colour) +
           QStringLiteral("; font-size: 16px; font-weight: bold;");
}

// Red at 0 and above, green below; white for an amount that reads "--".
QString figure_style(const services::LedgerFigure &amount)
{
    // Tested before the sign, since the comparison below yields red or green whatever it gets and
    // would colour a "--" like a real amount.
    if (ledger_view::reads_dashes(amount))
        return value_style("#ffffff");
    return value_style(amount.or_zero() >= 0 ? "#ff4444" : "#4caf50");
}

// An amount and its rate: "¥12.30 (1.50%)".
QString amount_and_rate(const services::LedgerFigure &amount, const services::LedgerFigure &rate)
{
    using namespace ledger_view;
    // Each part is formatted on its own, so an unreadable rate still leaves its amount legible, as
    // in "¥12.30 (--)".
    return figure_text(amount, card_money_text) + QStringLiteral(" (") + figure_text(rate, card_rate_text) +
           QLatin1Char(')');
}

} // namespace

SummaryCard::SummaryCard(const QString &ledger_name, const services::LedgerFigure &market_value,
                         const services::LedgerFigure &profit, const services::LedgerFigure &profit_rate,
                         const services::LedgerFigure &yesterday_profit,
                         const services::LedgerFigure &yesterday_profit_rate,
                         std::optional<long long> positive_funds, std::optional<long long> negative_funds,
                         QWidget *parent)
    : QWidget(parent)
{
    init_ui(ledger_name, market_value, profit, profit_rate, yesterday_profit, yesterday_profit_rate,
            positive_funds, negative_funds);
}

// Runs once per card: Qt refuses a second layout on a widget that already has one.
void SummaryCard::init_ui(const QString &ledger_name, const services::LedgerFigure &market_value,
                          const services::LedgerFigure &profit, const services::LedgerFigure &profit_rate,
                          const services::LedgerFigure &yesterday_profit,
                          const services::LedgerFigure &yesterday_profit_rate,
                          std::optional<long long> positive_funds, std::optional<long long> negative_funds)
{
    using namespace ledger_view;
    const QString caption_style = QStringLiteral("color: #ffffff; font-size: 12px;");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 15, 15, 15);
    layout->setSpacing(10);

    // The ledger name is the user's own text: shown as plain text.
    name_label =
        plain_label(ledger_name, QStringLiteral("color: #ffffff; font-size: 16px; font-weight: bold;"));
    layout->addWidget(name_label);
    layout->addWidget(separator());

    auto *market_value_layout = new QHBoxLayout();
    market_value_layout->addWidget(plain_label(QStringLiteral("市值: "), caption_style));
    // Yellow whatever the sign, unlike the profits below; only a dashed value turns white.
    market_value_label = plain_label(figure_text(market_value, card_money_text),
                                     value_style(reads_dashes(market_value) ? "#ffffff" : "#ffff00"));
    market_value_layout->addWidget(market_value_label);
    market_value_layout->addStretch();
    // The row's labels get the card as their parent here, when the row joins a layout that is
    // already installed on it.
    layout->addLayout(market_value_layout);

    auto *profit_layout = new QHBoxLayout();
    profit_layout->addWidget(plain_label(QStringLiteral("收益: "), caption_style));
    // The colour follows the amount alone: a profit of -0.01 is green even if its rate rounds to
    // zero.
    profit_label = plain_label(amount_and_rate(profit, profit_rate), figure_style(profit));
    profit_layout->addWidget(profit_label);
    profit_layout->addStretch();
    layout->addLayout(profit_layout);

    auto *yesterday_layout = new QHBoxLayout();
    yesterday_layout->addWidget(plain_label(QStringLiteral("昨日收益: "), caption_style));
    yesterday_label =
        plain_label(amount_and_rate(yesterday_profit, yesterday_profit_rate), figure_style(yesterday_profit));
    yesterday_layout->addWidget(yesterday_label);
    yesterday_layout->addStretch();
    layout->addLayout(yesterday_layout);
    layout->addWidget(separator());

    auto *arrow_layout = new QHBoxLayout();
    arrow_layout->addStretch();
    QLabel *up = plain_label(QStringLiteral("↑"), QStringLiteral("color: #ff4444; font-size: 14px;"));
    up->setToolTip(QStringLiteral("上涨基金数"));
    arrow_layout->addWidget(up);
    // A count that could not be read is no count: "--", never 0.
    auto count_text = [](const std::optional<long long> &count) {
        // Tests whether a count is present, not its value, so a count of 0 still reads "0".
        return count ? QString::number(*count) : QStringLiteral("--");
    };
    positive_label = plain_label(count_text(positive_funds),
                                 QStringLiteral("color: #ff4444; font-size: 14px; font-weight: bold;"));
    arrow_layout->addWidget(positive_label);
    arrow_layout->addSpacing(20);
    QLabel *down = plain_label(QStringLiteral("↓"), QStringLiteral("color: #4caf50; font-size: 14px;"));
    down->setToolTip(QStringLiteral("下跌基金数"));
    arrow_layout->addWidget(down);
    negative_label = plain_label(count_text(negative_funds),
                                 QStringLiteral("color: #4caf50; font-size: 14px; font-weight: bold;"));
    arrow_layout->addWidget(negative_label);
    // Together with the stretch that opens the row, this keeps the arrows and counts centred.
    arrow_layout->addStretch();
    layout->addLayout(arrow_layout);
}

// Qt paints a parent before its children, so the panel stays behind the labels.
void SummaryCard::paintEvent(QPaintEvent *)
{
    ledger_view::paint_panel(this);
}
