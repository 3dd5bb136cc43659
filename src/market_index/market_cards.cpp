#include "market_index/market_cards.h"

#include "components/index_card.h"

#include <algorithm>

namespace market_cards {

namespace {

QList<BoardRow> ranked(const QList<BoardRow> &rows)
{
    QList<BoardRow> out;
    out.reserve(rows.size());
    for (const BoardRow &row : rows) {
        if (row.sort_key)
            out.append(row);
    }
    return out;
}

} // namespace

QList<BoardRow> sorted_descending(const QList<BoardRow> &rows)
{
    QList<BoardRow> out = ranked(rows);
    std::stable_sort(out.begin(), out.end(),
                     [](const BoardRow &a, const BoardRow &b) { return *a.sort_key > *b.sort_key; });
    return out;
}

QList<BoardRow> sorted_ascending(const QList<BoardRow> &rows)
{
    QList<BoardRow> out = ranked(rows);
    std::stable_sort(out.begin(), out.end(),
                     [](const BoardRow &a, const BoardRow &b) { return *a.sort_key < *b.sort_key; });
    return out;
}

void fill_card(IndexCardWidget *card, const BoardRow &row)
{
    card->set_figures(row.name, row.value, row.change, row.percent);
}

bool fill_board_halves(const QList<IndexCardWidget *> &cards, const QList<BoardRow> &top,
                       const QList<BoardRow> &rows)
{
    const QList<BoardRow> lowest = sorted_ascending(rows);
    if (top.isEmpty() && lowest.isEmpty())
        return false;
    // A card this reply does not reach goes back to its caption rather than keeping an earlier
    // reply's figures: the route label names this reply's route, so no other route's figures may
    // stand under it.
    const int half = int(cards.size()) / 2;
    for (int k = 0; k < half; ++k) {
        if (k < top.size())
            fill_card(cards.at(k), top.at(k));
        else
            cards.at(k)->reset();
        if (k < lowest.size())
            fill_card(cards.at(k + half), lowest.at(k));
        else
            cards.at(k + half)->reset();
    }
    return true;
}

bool fill_board_head(const QList<IndexCardWidget *> &cards, const QList<BoardRow> &rows)
{
    if (rows.isEmpty())
        return false;
    // As on the overview: the cards after the rows go back to their captions, so no other route's
    // figures stand under this route's label.
    for (int i = 0; i < cards.size(); ++i) {
        if (i < rows.size())
            fill_card(cards.at(i), rows.at(i));
        else
            cards.at(i)->reset();
    }
    return true;
}

} // namespace market_cards
