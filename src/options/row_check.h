#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

// Checks rows that come from the service before anything of them is stored. A row is usable when it
// is a JSON object that holds its fund code, a text of six digits, and whose other values are values
// a column can hold: a text, a number, true or false, or null. The batch writes store each as the
// table keeps it (as received, or as its text), so a word where a figure is expected ("免费") or a
// number where a name is expected is kept, not refused. Only the earnings per 10,000 units are
// converted to a number when stored, so there a text must read as one. A value the row lacks, or
// null, is accepted everywhere but in the fund code (the row is stored with null there); an object or
// an array is accepted nowhere. Keys the table does not store are ignored.
//
// The synchronisation judges value by value (fits()): a row whose fund code fits is stored, and a value
// that does not fit its column is stored as a value the row lacks, so one figure costs only itself.
class RowCheck
{
public:
    RowCheck() = delete;

    enum class Kind {
        FundCode, // a text of six digits
        Value,    // a text, a number, true or false, or null
        Number, // a number, a numeric text ("1.25", "-0.8%"), a no-value mark ("", "-", "--", "---"), or null
    };

    struct Column
    {
        const char *key;
        Kind kind;
    };
    using Columns = QList<Column>;

    // True when `element` is a usable row; otherwise false with the reason in `error`, naming the key
    // and what it holds ("缺少字段 fund_code", "字段 fund_code 应为六位数字文本, 实为 number 123").
    static bool check(const nlohmann::ordered_json &element, const Columns &columns,
                      QString *error = nullptr);

    // The first element of a fund-overview reply: "基金代码" is a text whose first six characters are
    // digits. Only the code identifies an overview; the other members are not checked here (one that
    // cannot be stored is stored as null, see services::readers::fund_overview).
    static bool check_fund_overview(const nlohmann::ordered_json &element, QString *error = nullptr);

    // Whether one value is of the kind a column takes (the test check() makes of each column).
    static bool fits(const nlohmann::ordered_json &value, Kind kind);
    // The reason a value does not fit ("字段 service_fee 应为文本或数值, 实为 object {}").
    static QString misfit_text(const char *key, const nlohmann::ordered_json &value, Kind kind);

    // A text of exactly six digits.
    static bool is_fund_code(const QString &text);
    // A decimal number after trimming, optionally followed by "%"; "nan" and "inf" are not numbers.
    static bool is_numeric_text(const QString &text);
    // A no-value mark after trimming: nothing, or one to three hyphens ("", "-", "--", "---").
    static bool is_no_value_text(const QString &text);
};
