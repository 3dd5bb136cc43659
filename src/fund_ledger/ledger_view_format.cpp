/*
 * Turns ledger figures into the texts, tiles and rows of the ledger view, showing "--" where a
 * value is missing or unreadable so that it is not mistaken for a zero. Holdings and transactions
 * are attached to tree rows whole and read back from there, so later actions work on the record
 * and not on its displayed text. Share amounts for a conversion are cut to whole hundredths by way
 * of their decimal text. The functions keep no state between calls.
 */
#include "fund_ledger/ledger_view_format.h"

#include "components/trend_chart.h"
#include "fund_ledger/summary_item_widget.h"
#include "services/number_display.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTreeWidgetItem>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>

namespace ledger_view {

// Has to run inside the paint event of `widget`, as Qt lets a widget be painted only there.
void paint_panel(QWidget *widget)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    // Both ends share x = 0, so the colour runs from top to bottom over the current height.
    QLinearGradient gradient(0, 0, 0, widget->height());
    gradient.setColorAt(0, QColor(8, 49, 51));
    gradient.setColorAt(1, QColor(3, 28, 32));
    painter.setBrush(gradient);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(0, 0, widget->width(), widget->height()), 8, 8);
}

QString money_text(double value)
{
    return services::money_text(value);
}

QString rate_text(double value)
{
    return services::percent_text(value);
}

QString share_text(double value)
{
    return services::fixed_text(value, 2);
}

QString nav_text(double value)
{
    return services::net_value_text(value);
}

QString card_money_text(double value)
{
    // NaN and infinities, such as the result of an overflowing division, become dashes.
    return std::isfinite(value) ? QStringLiteral("¥") + trend_chart::figure_text(value, 2)
                                : QStringLiteral("--");
}

// `value` is already in percent: 25 stands for 25 %, not 0.25.
QString card_rate_text(double value)
{
    return std::isfinite(value) ? trend_chart::figure_text(value, 2) + QLatin1Char('%')
                                : QStringLiteral("--");
}

bool reads_dashes(const services::LedgerFigure &figure)
{
    // A no-value text is read as absent (not present) but was sent as a text.
    return figure.unreadable() || (!figure.present && figure.as_text);
}

// An absent figure that was not sent as a text still goes to `format`, through or_zero(); only
// those reads_dashes() picks out become dashes.
QString figure_text(const services::LedgerFigure &figure, QString (*format)(double))
{
    return reads_dashes(figure) ? QStringLiteral("--") : format(figure.or_zero());
}

void show_totals(const HoldingTotals &totals, SummaryItemWidget *total_asset, SummaryItemWidget *total_profit,
                 SummaryItemWidget *total_profit_rate, SummaryItemWidget *daily_profit)
{
    const QString none = QStringLiteral("--");
    auto show_money = [&none](SummaryItemWidget *tile, const std::optional<double> &value, bool coloured) {
        if (!value)
            tile->set_value(none);
        else if (coloured)
            tile->set_value(card_money_text(*value), *value > 0);
        else
            tile->set_value(card_money_text(*value));
    };
    show_money(total_asset, totals.market_value, false);
    show_money(total_profit, totals.total_profit, true);
    // Dashes when the cost is unknown, or when it is positive but the profit is not known. This
    // test comes first so that the next branch can read both optionals.
    if (!totals.total_cost || (*totals.total_cost > 0 && !totals.total_profit)) {
        total_profit_rate->set_value(none);
    } else if (*totals.total_cost > 0) {
        // A profit of 50 on a cost of 200 gives 25. The flag is false for a rate of exactly zero
        // as well as for a loss.
        const double rate = *totals.total_profit / *totals.total_cost * 100.0;
        total_profit_rate->set_value(card_rate_text(rate), rate > 0);
    } else {
        // A cost of zero or below allows no division, so the rate reads zero even when the profit
        // is unknown.
        total_profit_rate->set_value(QStringLiteral("0.00%"));
    }
    show_money(daily_profit, totals.daily_profit, true);
}

void show_no_totals(SummaryItemWidget *total_asset, SummaryItemWidget *total_profit,
                    SummaryItemWidget *total_profit_rate, SummaryItemWidget *daily_profit)
{
    for (SummaryItemWidget *tile : {total_asset, total_profit, total_profit_rate, daily_profit})
        tile->set_value(QStringLiteral("--"));
}

QString unreadable_rows_text(qsizetype rows)
{
    return rows > 0 ? QStringLiteral("%1条记录含无法读取的数值").arg(rows) : QString();
}

bool is_shown_holding(const services::LedgerHolding &holding)
{
    if (holding.entry != services::LedgerHolding::Entry::Holding)
        return false;
    const services::LedgerFigure &market_value = holding.market_value;
    // Only a zero sent as a number hides the holding; an absent market value, or a zero sent as a
    // text, keeps it in view.
    return !(market_value.present && !market_value.as_text && market_value.number == 0.0);
}

void set_row_holding(QTreeWidgetItem *item, const services::LedgerHolding &holding)
{
    // Holdings and transactions use the same column and role, so a row carries one or the other
    // and a second call replaces the first.
    item->setData(0, Qt::UserRole, QVariant::fromValue(holding));
}

std::optional<services::LedgerHolding> row_holding(const QTreeWidgetItem *item)
{
    if (!item)
        return std::nullopt;
    const QVariant data = item->data(0, Qt::UserRole);
    // Keeps a row without a stored holding from yielding a default-constructed one.
    if (!data.canConvert<services::LedgerHolding>())
        return std::nullopt;
    return data.value<services::LedgerHolding>();
}

void set_row_transaction(QTreeWidgetItem *item, const services::LedgerTransaction &transaction)
{
    item->setData(0, Qt::UserRole, QVariant::fromValue(transaction));
}

std::optional<services::LedgerTransaction> row_transaction(const QTreeWidgetItem *item)
{
    if (!item)
        return std::nullopt;
    const QVariant data = item->data(0, Qt::UserRole);
    if (!data.canConvert<services::LedgerTransaction>())
        return std::nullopt;
    return data.value<services::LedgerTransaction>();
}

// Cuts instead of rounding, so the result never exceeds the text: "12.349" gives 1234, "5" gives
// 500 and ".5" gives 50. Working on the text avoids binary errors of multiplying a double by 100.
// Zero stands for absent, negative or non-numeric input, while nullopt means only that the amount
// is too large, so callers must tell the two apart.
std::optional<qint64> conversion_shares_hundredths(const services::LedgerFigure &shares)
{
    if (!shares.present || !shares.number)
        return 0;
    // The decimal text of the value (shortest form for numbers), cut after two decimals.
    QString text = shares.as_text ? shares.shown.trimmed() : shares.shown;
    // Exponent notation cannot be split at the point, so it is written out first: 1e-7 becomes
    // "0.000000" and ends as 0.
    if (text.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        text = QString::number(*shares.number, 'f', 6);
    if (text.startsWith(QLatin1Char('-')))
        return 0;
    if (text.startsWith(QLatin1Char('+')))
        text.remove(0, 1);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? text : text.left(point);
    QString fraction = point < 0 ? QString() : text.mid(point + 1);
    // Padding before the cut gives exactly two digits: "5" becomes "50", "349" becomes "34".
    fraction = (fraction + QStringLiteral("00")).left(2);
    bool ok_whole = false;
    bool ok_fraction = false;
    const qint64 units = whole.isEmpty() ? 0 : whole.toLongLong(&ok_whole);
    const qint64 cents = fraction.toLongLong(&ok_fraction);
    // Any 18 digits fit in 64 bits, so a failed conversion of a longer, all-digit text means
    // overflow and not bad input.
    if (!whole.isEmpty() && !ok_whole && whole.size() > 18 &&
        std::all_of(whole.cbegin(), whole.cend(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt; // digits beyond 64 bits
    if ((!whole.isEmpty() && !ok_whole) || !ok_fraction)
        return 0;
    // Leaves room for the multiplication by 100 and up to 99 hundredths, so the sum below cannot
    // overflow.
    if (units > (std::numeric_limits<qint64>::max() - 99) / 100)
        return std::nullopt;
    return units * 100 + cents;
}

QString shares_out_of_range_text()
{
    return QStringLiteral("份额超出可处理的范围");
}

// Finds the nearest widget, from `widget` up to its window, that has no style sheet on itself or
// above it within that window. With a styled panel between a plain widget and a plain window, the
// panel discards the widget and the window is returned.
QWidget *box_parent(QWidget *widget)
{
    if (!widget)
        return nullptr;
    QWidget *unstyled = nullptr;
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (!w->styleSheet().isEmpty())
            unstyled = nullptr; // reached by this style sheet: look higher up
        else if (!unstyled)
            unstyled = w;
        if (w->isWindow())
            break;
    }
    // When the window itself is styled no candidate is left, and the window serves anyway.
    return unstyled ? unstyled : widget->window();
}

} // namespace ledger_view
