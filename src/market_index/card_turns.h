#pragma once

#include <QList>
#include <QObject>

#include <functional>
#include <vector>

// Builds a page's cards a few at a time, in later turns of the event loop, so that a page of many
// cards comes up at once and fills in rather than holding the window while every card is made and
// styled. The cards belong to sections (a tab, a row of the board); the replies that come for a
// section before its cards are all built are kept and shown, in the order they came, once they are.
// The market pages with boards of cards (the home page's board, 市场行情) build through it.
class CardTurns : public QObject
{
    Q_OBJECT

public:
    CardTurns(int sections, int cards_per_turn, QObject *parent);

    // Queues a card of `section`: `build` makes it and puts it in its place. Cards are built in the
    // order they were queued, a preferred section's first.
    void queue(int section, std::function<void()> build);
    // Asks for the next turn (once the queue is filled).
    void start();
    // The section's cards that are left are built first from now on (a tab the user turned to).
    void prefer(int section);
    // Builds the section's cards that are left, now.
    void build_now(int section);
    // Runs `fill` now when the section's cards are all built, otherwise once they are.
    void when_built(int section, std::function<void()> fill);

    bool all_built() const;
    bool section_built(int section) const;

    // While held, no card is built in a turn (a section asked for with build_now() still is);
    // release() goes on where it stopped.
    void hold();
    void release();

signals:
    // The last card has been built, and every reply kept for it shown.
    void all_cards_built();

private:
    struct Pending
    {
        int section;
        std::function<void()> build;
    };

    void schedule();
    void build_next();
    void build(Pending pending);

    int cards_per_turn_;
    QList<Pending> pending_;
    std::vector<int> left_;
    std::vector<QList<std::function<void()>>> kept_fills_;
    bool scheduled_ = false;
    bool held_ = false;
};
