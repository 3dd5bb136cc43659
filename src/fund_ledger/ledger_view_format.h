#pragma once

#include "services/ledger.h"
#include "services/ledger_trades.h"

#include <QColor>
#include <QMetaType>
#include <QString>

#include <optional>

class QTreeWidgetItem;
class QWidget;
class SummaryItemWidget;

// The records the ledger lists keep on their rows.
Q_DECLARE_METATYPE(services::LedgerHolding)
Q_DECLARE_METATYPE(services::LedgerTransaction)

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

// The program's forms of each kind (services/number_display), as the ledger's cells take them:
// money (services::money_text, ¥-12.30), rates (services::percent_text, -3.10%), shares (two
// decimals) and net values (services::net_value_text, four decimals). Each reads "--" for a value
// that is not finite (a sum past the largest double).
QString money_text(double value);
QString rate_text(double value);
QString share_text(double value);
QString nav_text(double value);

// Money and rates on a card or a chart label, places of limited width: as money_text and rate_text
// while the number takes at most 12 characters, in exponent form past that ("¥1.00e+20"); "--" for
// a sum that is no longer finite.
QString card_money_text(double value);
QString card_rate_text(double value);

// Whether a figure's own cell reads "--": a value of the wrong kind (LedgerFigure::unreadable), or a
// no-value text ("", blanks, "-", "--"). Such a cell gets no colour. A missing or null figure is not
// one: it keeps what its list shows for an absent value.
bool reads_dashes(const services::LedgerFigure &figure);

// The text of a figure cell: "--" where reads_dashes, else `format` of the figure (a missing or
// null one counts as 0).
QString figure_text(const services::LedgerFigure &figure, QString (*format)(double));

// The totals of a ledger's holdings: the market value as every ledger total counts it
// (services::holdings_market_value); each other sum leaves out only its own figures that cannot be
// read (the holding's other figures still count). A total of which no holding's figure reads is
// empty (services::holdings_sum). Entries that hold no fund add nothing.
struct HoldingTotals
{
    std::optional<double> market_value = 0.0;
    std::optional<double> total_cost = 0.0;
    std::optional<double> total_profit = 0.0;
    std::optional<double> daily_profit = 0.0;
};
template <class Holdings> HoldingTotals holding_totals(const Holdings &holdings)
{
    using services::LedgerHolding;
    HoldingTotals totals;
    totals.market_value = services::holdings_market_value(holdings);
    totals.total_cost = services::holdings_sum(holdings, &LedgerHolding::total_cost);
    totals.total_profit = services::holdings_sum(holdings, &LedgerHolding::total_profit);
    totals.daily_profit = services::holdings_sum(holdings, &LedgerHolding::yesterday_profit);
    return totals;
}

// Shows `totals` on a ledger's four tiles: 总资产 (uncoloured), 总收益, 总收益率 (the profit over
// the cost; "0.00%" uncoloured without a cost) and 日收益, each red above 0, else green. An empty
// total reads "--" uncoloured, as does a rate worked out from one.
void show_totals(const HoldingTotals &totals, SummaryItemWidget *total_asset, SummaryItemWidget *total_profit,
                 SummaryItemWidget *total_profit_rate, SummaryItemWidget *daily_profit);
// The same tiles while no totals are known (before the ledger's holdings are read, and after their
// read failed): each "--", uncoloured; never a made-up ¥0.00, which only a ledger holding nothing
// shows.
void show_no_totals(SummaryItemWidget *total_asset, SummaryItemWidget *total_profit,
                    SummaryItemWidget *total_profit_rate, SummaryItemWidget *daily_profit);

// The status line of a list whose reply held rows with values of the wrong kind:
// "3条记录含无法读取的数值"; empty for none.
QString unreadable_rows_text(qsizetype rows);
// The number of such rows among `records` (anything with a member `unreadable`).
template <class List> qsizetype unreadable_rows(const List &records)
{
    qsizetype count = 0;
    for (const auto &record : records)
        count += record.unreadable ? 1 : 0;
    return count;
}

// Whether a holding is shown as a row of the list: a holding (not an empty entry) whose market
// value was not sent as the number 0 (a missing market value is shown).
bool is_shown_holding(const services::LedgerHolding &holding);

// The record a row carries in column 0 under Qt::UserRole; nothing for a row without one (a
// heading row) or without a row.
void set_row_holding(QTreeWidgetItem *item, const services::LedgerHolding &holding);
std::optional<services::LedgerHolding> row_holding(const QTreeWidgetItem *item);
void set_row_transaction(QTreeWidgetItem *item, const services::LedgerTransaction &transaction);
std::optional<services::LedgerTransaction> row_transaction(const QTreeWidgetItem *item);

// Available shares for a conversion in hundredths, never above what is held: the shares'
// decimal text cut (not rounded) to two places. 2.675 gives 267; missing or no number gives 0;
// a figure beyond what hundredths in 64 bits hold gives nothing (the caller refuses it with
// shares_out_of_range_text()).
std::optional<qint64> conversion_shares_hundredths(const services::LedgerFigure &shares);
QString shares_out_of_range_text();

// The parent for a message box about `widget`: the nearest of it and its ancestors that no style
// sheet reaches (none set on it or above it), else its window. A box there has the application's
// normal look, not the dark look a page gives its own widgets; it is centred on the same window.
QWidget *box_parent(QWidget *widget);

} // namespace ledger_view
