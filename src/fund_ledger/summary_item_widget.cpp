/*
 * Stacks a caption label over a value label; set_value() later replaces the value's text and picks
 * its colour from three style sheets shared by every tile, while painting draws only the panel
 * behind them.
 */
#include "fund_ledger/summary_item_widget.h"

#include "fund_ledger/ledger_view_format.h"

#include <QLabel>
#include <QVBoxLayout>

// Each of the three sheets repeats size and weight because setStyleSheet() replaces the label's
// whole sheet.
const QString SummaryItemWidget::neutral_style =
    QStringLiteral("color:#ffffff; font-size:18px; font-weight:bold;");
const QString SummaryItemWidget::gain_style =
    QStringLiteral("color:#ff4444; font-size:18px; font-weight:bold;");
const QString SummaryItemWidget::loss_style =
    QStringLiteral("color:#4caf50; font-size:18px; font-weight:bold;");

SummaryItemWidget::SummaryItemWidget(const QString &title_text, const QString &value_text, QWidget *parent)
    : QWidget(parent), title(title_text), value(value_text)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 15, 15, 15);

    title_label = new QLabel(title, this);
    // Qt's default format guesses rich text from the content; plain text shows a "<" or "&"
    // literally.
    title_label->setTextFormat(Qt::PlainText);
    title_label->setStyleSheet(QStringLiteral("color:#ffffff; font-size:12px;"));
    layout->addWidget(title_label);

    value_label = new QLabel(value, this);
    value_label->setTextFormat(Qt::PlainText);
    value_label->setStyleSheet(neutral_style);
    layout->addWidget(value_label);
}

void SummaryItemWidget::set_value(const QString &value_text, std::optional<bool> flag)
{
    value = value_text;
    value_label->setText(value);
    // This tests whether a flag was given, not its value: a flag holding false goes on to
    // loss_style. Without one, is_positive keeps what an earlier call stored.
    if (!flag) {
        value_label->setStyleSheet(neutral_style);
        return;
    }
    is_positive = *flag;
    value_label->setStyleSheet(is_positive ? gain_style : loss_style);
}

void SummaryItemWidget::paintEvent(QPaintEvent *)
{
    // The labels are child widgets, which Qt paints after their parent, so the panel stays beneath
    // them.
    ledger_view::paint_panel(this);
}
