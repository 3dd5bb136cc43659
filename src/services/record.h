#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <utility>

// The rows that list and statistics replies bring: named members, each kept as the page shows it.
namespace services {

// One member of a service row.
struct Value
{
    enum class Kind {
        Absent,  // the row lacks the member
        Null,    // null
        Text,    // a text
        Integer, // a whole JSON number
        Real,    // a floating JSON number
        Boolean, // true or false
        Other,   // an object or a list
    };
    Kind kind = Kind::Absent;
    // The display text of a present value: the text itself; a number by the display rule of numbers
    // (digits, or the shortest form that keeps ".0" for whole floating values); "True"/"False";
    // "--" for an object or a list, which has no text to show. Empty when absent or null.
    QString text;
    // The value as a number: a JSON number, or a text that reads whole as a decimal number.
    std::optional<double> number;

    // A value other than absent and null.
    bool present() const { return kind != Kind::Absent && kind != Kind::Null; }
    // A value a cell can show: a text, a number or nothing (an object, a list or true/false cannot).
    bool cell_value() const { return kind != Kind::Boolean && kind != Kind::Other; }
    // The text of a text value; nothing for any other kind.
    std::optional<QString> text_value() const
    {
        return kind == Kind::Text ? std::optional<QString>(text) : std::nullopt;
    }
    // The value kept in item data: a text, a 64-bit whole number, a double or a bool; an invalid
    // QVariant for absent or null; "--" for an object or a list.
    QVariant variant() const;
};

// A row of a reply: its members in the service's order.
class Record
{
public:
    Record() = default;

    // Adds member `name` (UTF-8).
    void append(QByteArray name, Value value) { fields_.append({std::move(name), std::move(value)}); }
    // The member `name` (UTF-8); an absent value when the row lacks it.
    const Value &value(const char *name) const;
    bool isEmpty() const { return fields_.isEmpty(); }
    qsizetype size() const { return fields_.size(); }
    const QList<std::pair<QByteArray, Value>> &fields() const { return fields_; }

    // The row as item data keeps it: member name -> Value::variant().
    QVariantMap map() const;

private:
    QList<std::pair<QByteArray, Value>> fields_;
};

// The text of a fund code: the member's text when it is six digits.
std::optional<QString> fund_code(const Record &record, const char *name = "fund_code");

// A row read from the text of a JSON object the way replies are read (an empty record for
// anything else), and a value read from the text of a JSON value (absent when it is no JSON):
// for checking the display rules of the pages.
Record read_record(const QByteArray &json_text);
Value read_value(const QByteArray &json_text);

} // namespace services
