#pragma once

#include "services/market.h"

#include <QList>
#include <QString>

class IndexCardWidget;

// What the market pages show on their cards: the filling of the index and sector-board cards. A
// figure that is absent shows "--"; nothing absent is ever shown or ranked as 0.
namespace market_cards {

// One row of a sector board, ready for a card.
using BoardRow = services::BoardRow;

// Stable orderings by sort key, of the rows that have one.
QList<BoardRow> sorted_descending(const QList<BoardRow> &rows);
QList<BoardRow> sorted_ascending(const QList<BoardRow> &rows);

// Writes a row to a card.
void fill_card(IndexCardWidget *card, const BoardRow &row);

// The board of the overview: `top` rows (at most half the cards) from the head, the ranked rows
// of `rows` with the lowest sort key, lowest first, in the second half; cards no row reaches go
// back to their placeholders. Nothing to show in either half: nothing changes, and false.
bool fill_board_halves(const QList<IndexCardWidget *> &cards, const QList<BoardRow> &top,
                       const QList<BoardRow> &rows);
// The distribution page: rows in the given order from card 0 on; the cards after them go back to
// their placeholders. No rows: nothing changes, and false.
bool fill_board_head(const QList<IndexCardWidget *> &cards, const QList<BoardRow> &rows);

} // namespace market_cards
