#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

// Puts a long list of top-level rows into a tree without holding the window up. The tree's old rows
// leave it at once (their deletion waits for later turns, a slice at a time); the first rows of the
// new list, a screenful and more, are in the tree when replace() returns, so what the user sees first
// is there at once; the others follow from a zero-delay timer, a few milliseconds of rows per turn,
// each slice handed to the tree in one call, so the window paints and answers between slices. A newer
// list, or the tree emptied by clear(), drops the rows of the list still to come.
//
//   auto rows = std::make_shared<QList<Texts>>(read());
//   TreeRowSlices::of(tree)->replace(rows->size(), [rows](qsizetype i) { return make_item(rows->at(i)); });
class TreeRowSlices : public QObject
{
    Q_OBJECT

public:
    // Makes row `index` of the list (called in order, each index once).
    using Make = std::function<QTreeWidgetItem *(qsizetype index)>;

    // Rows in the tree when replace() returns, unless asked otherwise: more than a tall window shows.
    static constexpr qsizetype at_once_rows = 200;

    // The one of `tree`, made on first use: a child of the tree, deleted with it (and with it the rows
    // still to come or to be deleted).
    static TreeRowSlices *of(QTreeWidget *tree);

    ~TreeRowSlices() override;

    // Replaces the tree's top-level rows with the `count` rows `make` makes, in order; the first
    // `at_once` of them are in the tree on return. The caller turns the tree's sorting off first.
    void replace(qsizetype count, Make make, qsizetype at_once = at_once_rows);

    // Whether rows of the last list are still to come.
    bool filling() const { return next_ < count_; }
    // Whether nothing is left to do: every row of the last list in, every old row deleted.
    bool idle() const { return !filling() && discarded_.isEmpty(); }

private:
    explicit TreeRowSlices(QTreeWidget *tree);

    void drop_list();
    void run();
    // Makes the rows up to `end` (or fewer, once `budget_ns` is spent) and hands them to the tree.
    void add_rows(qsizetype end, qint64 budget_ns);
    void delete_slice();

    QTreeWidget *tree_;
    Make make_;
    qsizetype count_ = 0;
    qsizetype next_ = 0;
    QList<QTreeWidgetItem *> discarded_;
    QTimer timer_;
};
