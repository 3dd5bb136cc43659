#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

class IndexCardWidget;
class QGridLayout;

// What the market pages show on their cards: the figures of feed rows and the filling of the index
// and sector-board cards. A figure that is missing, null, of another type or not a number ("-"
// included) is absent and shows "--"; nothing absent is ever shown or ranked as 0.
namespace market_cards {

using json = nlohmann::ordered_json;

// A figure of a feed row: a JSON number or a decimal text. Nothing for anything else, and for a
// row that is not an object.
std::optional<double> figure(const json &row, const char *key);
// A percentage: as figure, and a text may end in "%" ("-1.5%").
std::optional<double> percent_figure(const json &row, const char *key);
// The name member of a row: a text as it is, "" when missing or null, "--" for another type.
QString name_of(const json &row, const char *key);

// One row of a sector board, ready for a card.
struct BoardRow
{
    QString name;
    std::optional<double> value;
    std::optional<double> change;
    std::optional<double> percent;
    std::optional<double> sort_key; // what the board ranks by; a row without one is never ranked
};

enum class BoardFeed { IndustrySummary, IndustryName, IndustryCapital, Concept };

// The rows of a sector-board reply in reply order (every element that is an object; a payload that
// is not a list gives none).
QList<BoardRow> board_rows(const json &payload, BoardFeed feed);

// Stable orderings by sort key, of the rows that have one.
QList<BoardRow> sorted_descending(const QList<BoardRow> &rows);
QList<BoardRow> sorted_ascending(const QList<BoardRow> &rows);

// Writes a row to a card.
void fill_card(IndexCardWidget *card, const BoardRow &row);

// Builds `count` cards captioned prefix + 1..count (no fixed width) into a new grid of
// `columns`, card i at row i / columns, column i % columns, and lists them in `cards`.
QGridLayout *build_card_grid(QList<IndexCardWidget *> &cards, const QString &prefix, int count, int columns,
                             bool value_rate);

// The board of the overview: `top` rows (at most half the cards) from the head, the ranked rows
// of `rows` with the lowest sort key, lowest first, in the second half; cards no row reaches go
// back to their placeholders. Nothing to show in either half: nothing changes, and false.
bool fill_board_halves(const QList<IndexCardWidget *> &cards, const QList<BoardRow> &top,
                       const QList<BoardRow> &rows);
// The distribution page: rows in the given order from card 0 on; the cards after them go back to
// their placeholders. No rows: nothing changes, and false.
bool fill_board_head(const QList<IndexCardWidget *> &cards, const QList<BoardRow> &rows);

} // namespace market_cards
