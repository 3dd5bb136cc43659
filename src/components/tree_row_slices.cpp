#include "components/tree_row_slices.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <algorithm>

namespace {

// Rows made per slice: a few milliseconds, so that a slice, its handing over and the paint after it
// stay short on a loaded machine, and a list of 20,000 rows still takes few turns.
constexpr qint64 slice_ns = 4'000'000;
// Deleting old rows waits until the list is in; its slices are short, so that what the user does
// meanwhile is hardly held up.
constexpr qint64 delete_slice_ns = 2'000'000;

} // namespace

TreeRowSlices *TreeRowSlices::of(QTreeWidget *tree)
{
    if (auto *own = tree->findChild<TreeRowSlices *>(QString(), Qt::FindDirectChildrenOnly))
        return own;
    return new TreeRowSlices(tree);
}

TreeRowSlices::TreeRowSlices(QTreeWidget *tree) : QObject(tree), tree_(tree)
{
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &TreeRowSlices::run);
    // clear() empties the tree: the list still being filled goes with its rows.
    connect(tree->model(), &QAbstractItemModel::modelAboutToBeReset, this, &TreeRowSlices::drop_list);
}

TreeRowSlices::~TreeRowSlices()
{
    qDeleteAll(discarded_);
}

void TreeRowSlices::replace(qsizetype count, Make make, qsizetype at_once)
{
    drop_list();
    discarded_ += tree_->invisibleRootItem()->takeChildren();
    make_ = std::move(make);
    count_ = std::max<qsizetype>(count, 0);
    add_rows(std::min(count_, std::max<qsizetype>(at_once, 0)), -1);
    if (!idle())
        timer_.start();
}

void TreeRowSlices::drop_list()
{
    make_ = nullptr;
    count_ = 0;
    next_ = 0;
}

void TreeRowSlices::run()
{
    if (filling())
        add_rows(count_, slice_ns);
    else
        delete_slice();
    if (!idle())
        timer_.start();
}

void TreeRowSlices::add_rows(qsizetype end, qint64 budget_ns)
{
    QList<QTreeWidgetItem *> rows;
    QElapsedTimer clock;
    clock.start();
    while (next_ < end) {
        if (QTreeWidgetItem *row = make_(next_++))
            rows.append(row);
        if (budget_ns >= 0 && clock.nsecsElapsed() >= budget_ns)
            break;
    }
    if (!filling())
        make_ = nullptr; // the list's texts go once its last row is made
    tree_->addTopLevelItems(rows);
}

void TreeRowSlices::delete_slice()
{
    QElapsedTimer clock;
    clock.start();
    while (!discarded_.isEmpty() && clock.nsecsElapsed() < delete_slice_ns)
        delete discarded_.takeLast();
}
