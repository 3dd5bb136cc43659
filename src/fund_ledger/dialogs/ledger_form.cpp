#include "fund_ledger/dialogs/ledger_form.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <cmath>
#include <cstdio>

namespace ledger_form {

QDate confirm_date_for(const QDate &trade_date)
{
    QDate date = trade_date.addDays(1);
    while (date.dayOfWeek() == Qt::Saturday || date.dayOfWeek() == Qt::Sunday)
        date = date.addDays(1);
    return date;
}

bool is_number_text(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d*\\.?\\d+$"));
    return pattern.match(text.trimmed()).hasMatch();
}

std::optional<qint64> hundredths_half_up(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!is_number_text(trimmed))
        return std::nullopt;
    const qsizetype point = trimmed.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? trimmed : trimmed.left(point);
    const QString fraction = point < 0 ? QString() : trimmed.mid(point + 1);
    if (whole.size() > 15)
        return std::nullopt; // beyond what hundredths in 64 bits hold safely
    qint64 value = whole.isEmpty() ? 0 : whole.toLongLong();
    value *= 100;
    for (int i = 0; i < 2; ++i)
        value += (i < fraction.size() ? fraction.at(i).digitValue() : 0) * (i == 0 ? 10 : 1);
    if (fraction.size() > 2 && fraction.at(2).digitValue() >= 5)
        value += 1;
    return value;
}

QString hundredths_text(qint64 hundredths)
{
    const bool negative = hundredths < 0;
    const qint64 magnitude = negative ? -hundredths : hundredths;
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString two_decimals(double value)
{
    if (!std::isfinite(value))
        return QString();
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return QString::fromLatin1(buffer);
}

QValidator *decimal_validator(QObject *parent)
{
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d*\\.?\\d+$")), parent);
}

QValidator *code_validator(QObject *parent)
{
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d{0,6}$")), parent);
}

bool is_fund_code(const QString &code)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{6}$"));
    return pattern.match(code).hasMatch();
}

std::optional<QDate> record_date(const QString &text, QString *error)
{
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (date.isValid())
        return date;
    if (error)
        *error = QStringLiteral("解析日期失败: 日期应为 yyyy-MM-dd 格式: ") + text;
    return std::nullopt;
}

} // namespace ledger_form
