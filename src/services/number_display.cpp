/*
 * Turns figures into display text. fixed_text does the rounding for money, percentages and net
 * values, whose functions add symbols around its result, so a value that is not finite leaves each
 * of them as a bare "--".
 */
#include "services/number_display.h"

#include "common/json_text.h"
#include "services/ledger.h"

#include <QLatin1Char>

#include <algorithm>
#include <cmath>

namespace services {

QString number_display(double value)
{
    return float_text(value);
}

QString fixed_text(double value, int decimals)
{
    if (!std::isfinite(value))
        return QStringLiteral("--");
    // A negative value that rounds to zero keeps its sign (-0.004 reads -0.00): the sign says it is
    // a loss, as its colour does.
    return QString::number(value, 'f', std::max(decimals, 0));
}

QString money_text(double value, Grouping grouping)
{
    const QString fixed = fixed_text(value, 2);
    if (!std::isfinite(value))
        return fixed;
    if (grouping == Grouping::None)
        return QStringLiteral("¥") + fixed;
    // The sign is cut off before grouping; counted as a digit, it would turn -123.00 into
    // -,123.00.
    const bool negative = fixed.startsWith(QLatin1Char('-'));
    const qsizetype point = fixed.indexOf(QLatin1Char('.'));
    const QString digits = fixed.mid(negative ? 1 : 0, point - (negative ? 1 : 0));
    QString grouped;
    // A comma goes before a digit when the digits from it to the end are a multiple of three:
    // 1234567 breaks at i = 1 (6 left) and i = 4 (3 left), giving 1,234,567.
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += QLatin1Char(',');
        grouped += digits.at(i);
    }
    return QStringLiteral("¥") + (negative ? QStringLiteral("-") : QString()) + grouped + fixed.mid(point);
}

QString percent_text(double value, int decimals)
{
    const QString fixed = fixed_text(value, decimals);
    return std::isfinite(value) ? fixed + QLatin1Char('%') : fixed;
}

QString percent_text(const QString &shown)
{
    return is_no_value_text(shown) ? QStringLiteral("--") : shown + QLatin1Char('%');
}

QString net_value_text(double value)
{
    return fixed_text(value, 4);
}

} // namespace services
