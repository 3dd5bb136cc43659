/*
 * Spreads the building of queued cards over timer turns and keeps each section's fills until its
 * cards exist. queue() only records a card and counts it in left_; start() arms the first timer,
 * and each turn arms the next while cards remain. Timed and immediate builds both go through
 * build(), which lowers the count and runs the kept fills at zero.
 */
#include "market_index/card_turns.h"

#include <QTimer>

#include <algorithm>
#include <utility>

// At least one card per turn: with zero, a turn would build nothing and schedule() would arm
// timers endlessly.
CardTurns::CardTurns(int sections, int cards_per_turn, QObject *parent)
    : QObject(parent), cards_per_turn_(std::max(1, cards_per_turn)),
      left_(std::size_t(std::max(0, sections)), 0), kept_fills_(std::size_t(std::max(0, sections)))
{
}

void CardTurns::hold()
{
    held_ = true;
}

void CardTurns::release()
{
    held_ = false;
    schedule();
}

void CardTurns::queue(int section, std::function<void()> build)
{
    if (section < 0 || std::size_t(section) >= left_.size())
        return;
    pending_.append({section, std::move(build)});
    ++left_[std::size_t(section)];
}

void CardTurns::start()
{
    schedule();
}

void CardTurns::schedule()
{
    if (held_ || scheduled_ || pending_.isEmpty())
        return;
    scheduled_ = true;
    // A timer, not a queued call: the timers due meanwhile (the window's own, its show and paint)
    // go between two turns.
    QTimer::singleShot(1, Qt::PreciseTimer, this, [this] {
        // Cleared first so that build_next() can arm the following turn. held_ is tested again
        // because hold() may come after the timer was armed.
        scheduled_ = false;
        if (!held_)
            build_next();
    });
}

void CardTurns::build_next()
{
    // With 7 cards queued and 3 per turn, the turns build 3, 3 and 1.
    for (int built = 0; built < cards_per_turn_ && !pending_.isEmpty(); ++built)
        build(pending_.takeFirst());
    schedule();
}

void CardTurns::prefer(int section)
{
    // A stable partition: the section's cards first, each part in its order.
    std::stable_partition(pending_.begin(), pending_.end(),
                          [section](const Pending &pending) { return pending.section == section; });
    schedule();
}

void CardTurns::build_now(int section)
{
    for (qsizetype i = 0; i < pending_.size();) {
        // takeAt() moves the next card into place i, so i advances only past cards left in the
        // queue.
        if (pending_.at(i).section == section)
            build(pending_.takeAt(i));
        else
            ++i;
    }
}

void CardTurns::build(Pending pending)
{
    if (pending.build)
        pending.build();
    const std::size_t section = std::size_t(pending.section);
    if (--left_[section] > 0)
        return;
    // The section is whole: the replies kept for it are shown, in the order they came.
    const QList<std::function<void()>> fills = std::exchange(kept_fills_[section], {});
    for (const std::function<void()> &fill : fills)
        fill();
    if (pending_.isEmpty())
        emit all_cards_built();
}

void CardTurns::when_built(int section, std::function<void()> fill)
{
    if (section < 0 || std::size_t(section) >= left_.size())
        return;
    // A section with no cards queued also counts zero, so its fill runs at once.
    if (left_[std::size_t(section)] == 0)
        fill();
    else
        kept_fills_[std::size_t(section)].append(std::move(fill));
}

bool CardTurns::all_built() const
{
    return pending_.isEmpty();
}

bool CardTurns::section_built(int section) const
{
    return section >= 0 && std::size_t(section) < left_.size() && left_[std::size_t(section)] == 0;
}
