/*
 * Orders table rows by the number that the sort column's text stands for. The tree's sort calls
 * operator<, which takes the column and direction from the tree and compares through value_at;
 * that parses a cell once and keeps the result until setData marks it as out of date. The
 * direction is needed because Qt sorts downwards by swapping the operands, which would otherwise
 * bring the cells without a number to the top.
 */
#include "components/custom_tree_widget_item.h"

#include <QHeaderView>
#include <QTreeWidget>

#include <QLocale>

#include <limits>

bool CustomTreeWidgetItem::operator<(const QTreeWidgetItem &other) const
{
    QTreeWidget *tree = treeWidget();
    // A row outside a tree has no sort column to go by.
    if (!tree)
        return QTreeWidgetItem::operator<(other);
    const int column = tree->sortColumn();
    const Qt::SortOrder order = tree->header() ? tree->header()->sortIndicatorOrder() : Qt::AscendingOrder;
    // A row of another class has no kept numbers, so both texts are parsed anew.
    const auto *custom = dynamic_cast<const CustomTreeWidgetItem *>(&other);
    if (!custom)
        return compare_special_column(text(column), other.text(column), order);
    return less_than(*this, *custom, column, order);
}

bool CustomTreeWidgetItem::less_than(const CustomTreeWidgetItem &a, const CustomTreeWidgetItem &b, int column,
                                     Qt::SortOrder order)
{
    const auto [value_a, valid_a] = a.value_at(column);
    const auto [value_b, valid_b] = b.value_at(column);
    const bool ascending = order == Qt::AscendingOrder;
    if (valid_a && valid_b)
        return value_a < value_b;
    if (!valid_a && !valid_b)
        return false;
    // Upwards, "5" is less than "--"; downwards, "--" is less than "5". Either way "--" ends up
    // last.
    if (!valid_a)
        return !ascending;
    return ascending;
}

void CustomTreeWidgetItem::setData(int column, int role, const QVariant &value)
{
    QTreeWidgetItem::setData(column, role, value);
    // Display and edit role share one text in a QTreeWidgetItem, so either can change the number.
    // A column beyond the list has not been parsed yet and has nothing to forget.
    if (column < 0 || column >= parsed_.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return;
    parsed_[column].known = false;
}

std::pair<double, bool> CustomTreeWidgetItem::value_at(int column) const
{
    if (column < 0)
        return parse_value(text(column));
    // Grows the list on first use, although the method is const: parsed_ is mutable. This must
    // come before the reference below is taken, as resizing can move the elements.
    if (column >= parsed_.size())
        parsed_.resize(column + 1);
    Parsed &parsed = parsed_[column];
    if (!parsed.known) {
        const auto [number_value, number] = parse_value(text(column));
        parsed = {number_value, number, true};
    }
    return {parsed.value, parsed.number};
}

// The same order as less_than, for bare texts and with nothing kept.
bool CustomTreeWidgetItem::compare_special_column(const QString &a, const QString &b, Qt::SortOrder order)
{
    const auto [value_a, valid_a] = parse_value(a);
    const auto [value_b, valid_b] = parse_value(b);
    const bool ascending = order == Qt::AscendingOrder;
    if (valid_a && valid_b)
        return value_a < value_b;
    if (!valid_a && !valid_b)
        return false;
    if (!valid_a)
        return !ascending;
    return ascending;
}

std::pair<double, bool> CustomTreeWidgetItem::parse_value(const QString &text)
{
    QString t = text.trimmed();
    // All "%" signs at the end go, and the figure is not divided: "12.5%" gives 12.5.
    while (t.endsWith(QLatin1Char('%')))
        t.chop(1);
    if (t == QLatin1String("--"))
        return {0.0, false};
    // Blanks left in front of the removed "%" signs do not count.
    t = t.trimmed();
    if (t.isEmpty())
        return {0.0, false};

    // Ordinary decimal forms with optional sign and exponent, and the words for infinity and
    // not-a-number; the whole text must be used. Only ASCII is accepted (no grouping, no units).
    // Anything outside ASCII fails the character test (toLatin1 turns what it cannot hold into '?').
    const QByteArray bytes = t.toLatin1();
    for (char c : bytes) {
        // Letters are let through for the exponent and the words below; commas and inner blanks
        // are refused.
        const bool allowed = (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' ||
                             (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!allowed)
            return {0.0, false};
    }
    QString body = t.toLower();
    double sign = 1.0;
    // The sign is split off so that "-inf" and "+inf" match the plain word.
    if (body.startsWith(QLatin1Char('+')) || body.startsWith(QLatin1Char('-'))) {
        sign = body.startsWith(QLatin1Char('-')) ? -1.0 : 1.0;
        body = body.mid(1);
    }
    if (body == QLatin1String("inf") || body == QLatin1String("infinity"))
        return {sign * std::numeric_limits<double>::infinity(), true};
    if (body == QLatin1String("nan"))
        return {std::numeric_limits<double>::quiet_NaN(), true};
    // Letters other than the exponent mark make it no number (hex forms, units, words).
    for (QChar c : body) {
        if (c.isLetter() && c != QLatin1Char('e'))
            return {0.0, false};
    }
    bool ok = false;
    // Parses the text with its sign, in the C locale, so the system's language does not matter. A
    // date such as "2024-01-05" passes the character tests and is refused here.
    const double value = QLocale::c().toDouble(t, &ok);
    if (!ok)
        return {0.0, false};
    return {value, true};
}
