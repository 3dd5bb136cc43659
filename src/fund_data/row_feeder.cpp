#include "fund_data/row_feeder.h"

#include <QElapsedTimer>
#include <QTreeWidgetItem>

#include <algorithm>

namespace fund_data {

namespace {

// Work per slice, the rows made and handed to the table: short enough that the window keeps up
// with the user (a slice and the paint after it stay within a frame), long enough that a list takes
// few slices. The handing over and the column fit of the first and last slice can run past the
// budget by several milliseconds, so the budget leaves room for them. A list's first slice is
// shorter: it holds the rows in view, which then show without waiting for more.
constexpr qint64 first_slice_ns = 3'000'000;
constexpr qint64 slice_ns = 6'000'000;
// Deleting rows waits behind everything else; its slices are short so that a reply or a list that
// comes meanwhile is hardly held up.
constexpr qint64 delete_slice_ns = 2'000'000;

bool whole_lists = false;

} // namespace

RowFeeder::RowFeeder(QObject *parent) : QObject(parent)
{
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &RowFeeder::run);
}

RowFeeder::~RowFeeder()
{
    timer_.stop();
    qDeleteAll(discarded_);
}

void RowFeeder::set_whole_lists(bool whole)
{
    whole_lists = whole;
}

void RowFeeder::feed(int count, Make make, Add add, int ready)
{
    count = std::max(count, 0);
    ready = ready < 0 ? count : std::min(ready, count);
    lists_.push_back({count, 0, ready, std::move(make), std::move(add)});
    timer_.start();
}

void RowFeeder::complete_last(int count)
{
    if (lists_.empty())
        return;
    List &list = lists_.back();
    list.count = std::max(count, list.next);
    list.ready = list.count;
    timer_.start();
}

bool RowFeeder::can_fill() const
{
    if (lists_.empty())
        return false;
    const List &list = lists_.front();
    return list.next < list.ready || list.ready == list.count;
}

void RowFeeder::stop()
{
    ++generation_;
    lists_.clear();
}

void RowFeeder::discard(QList<QTreeWidgetItem *> rows)
{
    if (rows.isEmpty())
        return;
    discarded_ += rows;
    if (can_delete() && !timer_.isActive())
        timer_.start();
}

void RowFeeder::hold_deleting(bool held)
{
    deleting_held_ = held;
    if (!held && !discarded_.isEmpty() && !timer_.isActive())
        timer_.start();
}

bool RowFeeder::can_delete() const
{
    return !deleting_held_ && !discarded_.isEmpty();
}

void RowFeeder::run()
{
    // A list waiting for the rest of its rows lets the deleting go on meanwhile.
    if (can_fill())
        fill_slice();
    else if (can_delete())
        delete_slice();
    if ((can_fill() || can_delete()) && !timer_.isActive())
        timer_.start();
}

void RowFeeder::fill_slice()
{
    // The list leaves the queue while its rows are made: what the callbacks do to the queue (a
    // stop, a newer list) then stays consistent.
    List list = std::move(lists_.front());
    lists_.pop_front();
    const int generation = generation_;
    Slice slice;
    slice.first = list.next == 0;
    const qint64 budget = slice.first ? first_slice_ns : slice_ns;
    // Handing rows to the table costs too, per row about what the slices before cost: the slice
    // ends when its rows made so far and their handing over would fill the budget.
    const qint64 add_per_row = add_ns_per_row_;
    QElapsedTimer clock;
    clock.start();
    while (list.next < list.ready) {
        QTreeWidgetItem *row = list.make(list.next++);
        if (generation != generation_) {
            delete row;
            qDeleteAll(slice.rows);
            return;
        }
        if (row)
            slice.rows.append(row);
        if (!whole_lists && clock.nsecsElapsed() + (slice.rows.size() + 1) * add_per_row >= budget)
            break;
    }
    slice.last = list.next >= list.count;
    const Add add = list.add;
    if (!slice.last)
        lists_.push_front(std::move(list));
    const qint64 made = clock.nsecsElapsed();
    add(slice);
    // A slice between the first and the last hands its rows over as the next ones will (the first
    // and the last also fit the columns).
    if (!slice.first && !slice.last && !slice.rows.isEmpty())
        add_ns_per_row_ = (clock.nsecsElapsed() - made) / slice.rows.size();
}

void RowFeeder::delete_slice()
{
    QElapsedTimer clock;
    clock.start();
    while (!discarded_.isEmpty() && clock.nsecsElapsed() < delete_slice_ns)
        delete discarded_.takeLast();
}

} // namespace fund_data
