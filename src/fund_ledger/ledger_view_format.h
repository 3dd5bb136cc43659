#pragma once

#include "common/reply_check.h"

#include <QColor>
#include <QMetaType>
#include <QString>
#include <nlohmann/json.hpp>

class QTreeWidgetItem;
class QWidget;

Q_DECLARE_METATYPE(nlohmann::ordered_json)

// Texts, colours and row records shared by the ledger pages (holdings page, account summary).
namespace ledger_view {

// Foregrounds of the figure cells.
inline const QColor yellow{255, 255, 0};
inline const QColor red{255, 0, 0};
inline const QColor green{0, 255, 0};
inline const QColor white{255, 255, 255};
inline const QColor gain{0xff, 0x44, 0x44};
inline const QColor loss{0x4c, 0xaf, 0x50};

// Paints the dark panel with rounded corners behind a figure tile or a ledger card (from a
// paintEvent of `widget`).
void paint_panel(QWidget *widget);

// "¥" + two decimals, minus sign after the currency sign (¥-12.30); no grouping.
QString money_text(double value);
// Two decimals + "%" (-3.10%).
QString rate_text(double value);
// Two decimals (shares).
QString share_text(double value);
// Four decimals (net values).
QString nav_text(double value);

// A member read as a number: a number, or a text that reads whole as a decimal number;
// absent, null and anything else give `fallback`.
double number_of(const nlohmann::ordered_json &object, const char *key, double fallback = 0.0);
// Whether the member is present as a number (or a number text).
bool has_number(const nlohmann::ordered_json &object, const char *key);
// A member as text: a text unchanged, absent or null gives `fallback`, any other value its display text.
QString text_of(const nlohmann::ordered_json &object, const char *key, const QString &fallback = {});

// Whether a holding is shown as a row: an object with keys whose market value is not zero
// (a missing market value is shown).
bool is_shown_holding(const nlohmann::ordered_json &holding);

// Checks the holdings of a reply before any of them is shown, as every service row is checked
// (options/row_check.h): each entry that is not empty (null or {}) is an object whose
// `fund_code` is a text of six digits and whose figures, where present, are numbers or numeric
// texts (null or a no-value mark shows as 0) and whose texts are texts. False with the reason in
// `error` ("第 2 条持仓: 字段 market_value 应为…") at the first entry that is not.
bool check_holdings(const nlohmann::ordered_json &holdings, QString *error);

// The record a row carries in column 0 under Qt::UserRole (an object; null when none).
void set_row_record(QTreeWidgetItem *item, const nlohmann::ordered_json &record);
nlohmann::ordered_json row_record(const QTreeWidgetItem *item);

// Available shares for a conversion in hundredths, never above what is held: the shares'
// decimal text cut (not rounded) to two places. 2.675 gives 267; missing or no number gives 0;
// a figure beyond what hundredths in 64 bits hold gives nothing (the caller refuses it with
// shares_out_of_range_text()).
std::optional<qint64> conversion_shares_hundredths(const nlohmann::ordered_json &record, const char *key);
QString shares_out_of_range_text();

// The parent for a message box about `widget`: the nearest of it and its ancestors that no style
// sheet reaches (none set on it or above it), else its window. A box there has the application's
// normal look, not the dark look a page gives its own widgets; it is centred on the same window.
QWidget *box_parent(QWidget *widget);

// A reply check with one text per step (network prefix + error, status text alone, parse prefix
// + parser text, envelope prefix + message or "未知错误"). A missing `data` is an empty payload.
net::ReplyCheck reply_check(const QString &network_prefix, const QString &status_text,
                            const QString &parse_prefix, const QString &envelope_prefix);

} // namespace ledger_view
