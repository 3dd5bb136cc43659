#include "fund_ledger/ledger_view_format.h"

#include "common/json_read.h"
#include "common/json_text.h"
#include "options/row_check.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTreeWidgetItem>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>

namespace ledger_view {

namespace {

QString fixed(double value, int decimals)
{
    if (!std::isfinite(value))
        value = 0.0;
    return QString::number(value, 'f', decimals);
}

} // namespace

void paint_panel(QWidget *widget)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, widget->height());
    gradient.setColorAt(0, QColor(8, 49, 51));
    gradient.setColorAt(1, QColor(3, 28, 32));
    painter.setBrush(gradient);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(0, 0, widget->width(), widget->height()), 8, 8);
}

QString money_text(double value)
{
    return QStringLiteral("¥") + fixed(value, 2);
}

QString rate_text(double value)
{
    return fixed(value, 2) + QLatin1Char('%');
}

QString share_text(double value)
{
    return fixed(value, 2);
}

QString nav_text(double value)
{
    return fixed(value, 4);
}

double number_of(const nlohmann::ordered_json &object, const char *key, double fallback)
{
    const nlohmann::ordered_json *value = json_read::member(object, key);
    if (!value)
        return fallback;
    const std::optional<double> number = json_read::number(*value);
    return number && std::isfinite(*number) ? *number : fallback;
}

bool has_number(const nlohmann::ordered_json &object, const char *key)
{
    const nlohmann::ordered_json *value = json_read::member(object, key);
    return value && json_read::number(*value).has_value();
}

QString text_of(const nlohmann::ordered_json &object, const char *key, const QString &fallback)
{
    const nlohmann::ordered_json *value = json_read::member(object, key);
    if (!value)
        return fallback;
    if (value->is_string())
        return QString::fromStdString(value->get<std::string>());
    return json_text(*value);
}

bool is_shown_holding(const nlohmann::ordered_json &holding)
{
    if (!holding.is_object() || holding.empty())
        return false;
    const nlohmann::ordered_json *market_value = json_read::member(holding, "market_value");
    if (market_value && market_value->is_number() && market_value->get<double>() == 0.0)
        return false;
    return true;
}

bool check_holdings(const nlohmann::ordered_json &holdings, QString *error)
{
    using Kind = RowCheck::Kind;
    static const RowCheck::Columns columns{{"fund_code", Kind::FundCode},
                                           {"fund_abbr", Kind::Text},
                                           {"fund_type", Kind::Text},
                                           {"last_day_date", Kind::Text},
                                           {"market_value", Kind::Number},
                                           {"total_cost", Kind::Number},
                                           {"total_shares", Kind::Number},
                                           {"total_profit", Kind::Number},
                                           {"profit_rate", Kind::Number},
                                           {"yesterday_profit", Kind::Number},
                                           {"yesterday_profit_rate", Kind::Number},
                                           {"latest_net_value", Kind::Number}};
    if (!holdings.is_array())
        return true;
    int position = 0;
    for (const nlohmann::ordered_json &holding : holdings) {
        ++position;
        if (holding.is_null() || (holding.is_object() && holding.empty()))
            continue;
        // The code is the row's identity and must be there; a figure may be absent.
        RowCheck::Columns present;
        for (const RowCheck::Column &column : columns) {
            if (column.kind == Kind::FundCode || !holding.is_object() || holding.contains(column.key))
                present.append(column);
        }
        QString reason;
        if (!RowCheck::check(holding, present, &reason)) {
            if (error)
                *error = QStringLiteral("第 %1 条持仓: %2").arg(position).arg(reason);
            return false;
        }
    }
    return true;
}

void set_row_record(QTreeWidgetItem *item, const nlohmann::ordered_json &record)
{
    item->setData(0, Qt::UserRole, QVariant::fromValue(record));
}

nlohmann::ordered_json row_record(const QTreeWidgetItem *item)
{
    if (!item)
        return nullptr;
    const QVariant data = item->data(0, Qt::UserRole);
    if (!data.canConvert<nlohmann::ordered_json>())
        return nullptr;
    nlohmann::ordered_json record = data.value<nlohmann::ordered_json>();
    return record.is_object() ? record : nlohmann::ordered_json(nullptr);
}

std::optional<qint64> conversion_shares_hundredths(const nlohmann::ordered_json &record, const char *key)
{
    const nlohmann::ordered_json *value = json_read::member(record, key);
    if (!value || !json_read::number(*value))
        return 0;
    // The decimal text of the value (shortest form for numbers), cut after two decimals.
    QString text =
        value->is_string() ? QString::fromStdString(value->get<std::string>()).trimmed() : json_text(*value);
    if (text.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        text = QString::number(*json_read::number(*value), 'f', 6);
    if (text.startsWith(QLatin1Char('-')))
        return 0;
    if (text.startsWith(QLatin1Char('+')))
        text.remove(0, 1);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? text : text.left(point);
    QString fraction = point < 0 ? QString() : text.mid(point + 1);
    fraction = (fraction + QStringLiteral("00")).left(2);
    bool ok_whole = false;
    bool ok_fraction = false;
    const qint64 units = whole.isEmpty() ? 0 : whole.toLongLong(&ok_whole);
    const qint64 cents = fraction.toLongLong(&ok_fraction);
    if (!whole.isEmpty() && !ok_whole && whole.size() > 18 &&
        std::all_of(whole.cbegin(), whole.cend(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt; // digits beyond 64 bits
    if ((!whole.isEmpty() && !ok_whole) || !ok_fraction)
        return 0;
    if (units > (std::numeric_limits<qint64>::max() - 99) / 100)
        return std::nullopt;
    return units * 100 + cents;
}

QString shares_out_of_range_text()
{
    return QStringLiteral("份额超出可处理的范围");
}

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
    return unstyled ? unstyled : widget->window();
}

net::ReplyCheck reply_check(const QString &network_prefix, const QString &status_text,
                            const QString &parse_prefix, const QString &envelope_prefix)
{
    net::ReplyCheck check;
    check.network_prefix = network_prefix;
    check.status_text = status_text;
    check.parse_prefix = parse_prefix;
    check.envelope = net::Envelope::ApiResponse;
    check.envelope_prefix = envelope_prefix;
    check.payload_key = QStringLiteral("data");
    check.payload_optional = true;
    return check;
}

} // namespace ledger_view
