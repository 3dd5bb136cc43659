#include "components/fund_list_cells.h"

#include <QHeaderView>

#include "common/data_class.h"
#include "common/json_text.h"
#include "common/token_manager.h"
#include "options/option_config.h"

#include <QRegularExpression>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <cmath>
#include <limits>

namespace fund_list {

json map_row(const json &row, const FieldMapping &mapping)
{
    json record = json::object();
    for (const auto &[field, key] : mapping) {
        const auto it = row.find(key);
        record[field] = it == row.end() ? json() : *it;
    }
    return record;
}

QVariantMap record_map(const json &record)
{
    QVariantMap map;
    for (auto it = record.begin(); it != record.end(); ++it)
        map.insert(QString::fromStdString(it.key()), record_value_from_json(it.value()));
    return map;
}

QSet<QString> followed_codes()
{
    QSet<QString> codes;
    const QVariant user_id = TokenManager::instance().user_id();
    if (user_id.isNull() || !user_id.isValid())
        return codes;
    for (const QVariantMap &entry : OptionConfig::query_my_fund_list(user_id)) {
        const QString code = entry.value(QStringLiteral("fund_code")).toString();
        if (!code.isEmpty())
            codes.insert(code);
    }
    return codes;
}

void set_follow_mark(QTreeWidgetItem *item, const json &record, const QSet<QString> &followed)
{
    item->setData(0, Qt::UserRole, record_map(record));
    const auto code = record.find("fund_code");
    const bool is_followed = code != record.end() && code->is_string() &&
                             followed.contains(QString::fromStdString(code->get<std::string>()));
    if (is_followed) {
        static const QIcon star(QStringLiteral(":/assets/images/star.png"));
        item->setIcon(0, star);
        item->setTextAlignment(0, Qt::AlignCenter);
    }
    item->setData(0, Qt::UserRole + 1,
                  is_followed ? QStringLiteral("followed") : QStringLiteral("unfollowed"));
}

QString plain_text(const json &record, const char *field)
{
    const auto it = record.find(field);
    if (it == record.end() || it->is_null())
        return {};
    return json_text(*it);
}

void set_bold(QTreeWidgetItem *item, int column, const QString &text)
{
    item->setText(column, text);
    QFont font = item->font(column);
    font.setBold(true);
    item->setFont(column, font);
}

std::optional<double> read_float(const QString &text)
{
    const QString trimmed = text.trimmed();
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    static const QRegularExpression word(QStringLiteral("^([+-]?)(nan|inf|infinity)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (number.match(trimmed).hasMatch()) {
        bool ok = false;
        const double value = trimmed.toDouble(&ok);
        if (ok)
            return value;
        // Out of range: the sign still tells the colour.
        return trimmed.startsWith(u'-') ? -std::numeric_limits<double>::infinity()
                                        : std::numeric_limits<double>::infinity();
    }
    const auto match = word.match(trimmed);
    if (match.hasMatch()) {
        if (match.captured(2).compare(QStringLiteral("nan"), Qt::CaseInsensitive) == 0)
            return std::numeric_limits<double>::quiet_NaN();
        return match.captured(1) == QStringLiteral("-") ? -std::numeric_limits<double>::infinity()
                                                        : std::numeric_limits<double>::infinity();
    }
    return std::nullopt;
}

namespace {

QColor colour_of(std::optional<double> value)
{
    if (!value)
        return QColor(QStringLiteral("white"));
    return *value < 0 ? QColor(QStringLiteral("green")) : QColor(QStringLiteral("red"));
}

} // namespace

QColor sign_colour(const json &value)
{
    if (value.is_number())
        return colour_of(value.get<double>());
    if (value.is_string())
        return colour_of(read_float(QString::fromStdString(value.get<std::string>())));
    return colour_of(std::nullopt);
}

QColor sign_colour(const QString &text)
{
    return colour_of(read_float(text));
}

QColor yellow()
{
    return QColor(QStringLiteral("yellow"));
}

QColor rating_colour()
{
    return QColor(QStringLiteral("#FFB600"));
}

int parse_rating(const json &value)
{
    std::optional<double> number;
    if (value.is_number())
        number = value.get<double>();
    else if (value.is_string())
        number = read_float(QString::fromStdString(value.get<std::string>()));
    if (!number || !std::isfinite(*number))
        return 0;
    const double whole = std::trunc(*number);
    return whole < 0 || whole > 5 ? 0 : static_cast<int>(whole);
}

const QStringList &rating_stars()
{
    static const QStringList stars{QStringLiteral("☆☆☆☆☆"), QStringLiteral("★☆☆☆☆"), QStringLiteral("★★☆☆☆"),
                                   QStringLiteral("★★★☆☆"), QStringLiteral("★★★★☆"), QStringLiteral("★★★★★")};
    return stars;
}

void resize_columns(QTreeWidget *table)
{
    // Widths follow the rows in view: measuring every row of a long list on each page would hold
    // the window up for longer than the page takes to arrive.
    table->header()->setResizeContentsPrecision(0);
    for (int column = 0; column < table->columnCount(); ++column)
        table->resizeColumnToContents(column);
}

} // namespace fund_list
