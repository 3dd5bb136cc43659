#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>

class QTreeWidgetItem;

namespace fund_data {

// Fills a table a slice at a time from a zero-delay timer, so that a long list never holds the
// window up: each slice makes rows for a few milliseconds and hands them to the table in one call;
// between slices the window paints and answers the user. Lists are filled one after another, in
// the order they were given.
//
// Rows taken out of a table are deleted the same way, a slice at a time, once no list is waiting:
// emptying a long table costs the window next to nothing.
class RowFeeder : public QObject
{
    Q_OBJECT

public:
    // The rows one slice made, in list order; `first` and `last` tell the slice's place in its list.
    // A list of no rows gives one empty slice that is both first and last.
    struct Slice
    {
        QList<QTreeWidgetItem *> rows;
        bool first = false;
        bool last = false;
    };
    // Makes row `index` of a list (nullptr: the list shows nothing for it).
    using Make = std::function<QTreeWidgetItem *(int index)>;
    // Puts one slice into the table (and does whatever follows a slice: column widths, texts).
    using Add = std::function<void(const Slice &slice)>;

    explicit RowFeeder(QObject *parent = nullptr);
    // Rows not handed over yet and rows still to be deleted are deleted here.
    ~RowFeeder() override;

    // Queues a list of `count` rows, of which the first `ready` can be made now (all of them when
    // `ready` is -1): the list waits at row `ready` until complete_last() says the rest can be made.
    void feed(int count, Make make, Add add, int ready = -1);
    // Every row of the list queued last can be made now; it holds `count` rows.
    void complete_last(int count);
    // Drops every list not completely filled (a newer list replaces them).
    void stop();
    // Deletes `rows`, detached from any table, while no list is waiting.
    void discard(QList<QTreeWidgetItem *> rows);
    // Holds the deleting off (while the rows of a new list are on their way and need the cores), or
    // lets it go on.
    void hold_deleting(bool held);

    bool filling() const { return !lists_.empty(); }

    // Whether every feeder hands each list over in one slice, whatever its length (off by default;
    // a measurement of the slices against one bulk fill turns it on).
    static void set_whole_lists(bool whole);

private:
    struct List
    {
        int count = 0;
        int next = 0;
        int ready = 0; // rows that can be made now
        Make make;
        Add add;
    };
    // Whether the first list has rows to make now (or its last slice to give).
    bool can_fill() const;
    bool can_delete() const;
    void run();
    void fill_slice();
    void delete_slice();

    std::deque<List> lists_;
    QList<QTreeWidgetItem *> discarded_;
    int generation_ = 0; // raised by stop(): a slice under way stops handing out rows
    bool deleting_held_ = false;
    qint64 add_ns_per_row_ = 0; // what handing one row to the table cost in the last slice
    QTimer timer_;
};

} // namespace fund_data
