// Rows handed to a shown directory table a slice at a time: the table looks exactly as if every row
// had come in one call, and rows that land below the view repaint nothing of it. The feeder of the
// slices: a list whose rest comes later, and rows taken out whose deleting is held off.
#include "event_turns.h"
#include "fund_data/directory_list.h"
#include "fund_data/row_feeder.h"

#include <QTest>

#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>
#include <utility>

using namespace fund_data;

namespace {

QList<QTreeWidgetItem *> make_rows(int first, int count)
{
    QList<QTreeWidgetItem *> rows;
    for (int i = first; i < first + count; ++i) {
        auto *row = new QTreeWidgetItem({QString::number(i), QStringLiteral("经理%1").arg(i)});
        row->addChild(new QTreeWidgetItem({QString(), QStringLiteral("基金%1").arg(i)}));
        rows.append(row);
    }
    return rows;
}

std::unique_ptr<QTreeWidget> shown_table()
{
    auto table = std::make_unique<QTreeWidget>();
    table->setColumnCount(2);
    table->setHeaderLabels({QStringLiteral("序号"), QStringLiteral("姓名")});
    table->setUniformRowHeights(true);
    table->resize(360, 300);
    table->show();
    if (!QTest::qWaitForWindowExposed(table.get()))
        return nullptr;
    return table;
}

// A row that counts the rows of its kind deleted.
struct CountedRow : QTreeWidgetItem
{
    static inline int deleted = 0;
    ~CountedRow() override { ++deleted; }
};

class PaintCount : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

class TestDirectoryRows : public QObject
{
    Q_OBJECT

private slots:
    void slices_look_like_one_fill_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("scrolled");
        QTest::addColumn<bool>("expanded");
        QTest::newRow("new rows below the view") << 40 << 40 << false << false;
        QTest::newRow("new rows in view") << 3 << 4 << false << false;
        QTest::newRow("view at the end") << 40 << 5 << true << false;
        QTest::newRow("last row open") << 3 << 4 << false << true;
    }

    void slices_look_like_one_fill()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, scrolled);
        QFETCH(bool, expanded);
        const auto sliced = shown_table();
        const auto whole = shown_table();
        QVERIFY(sliced && whole);

        append_rows(sliced.get(), make_rows(0, first));
        QCoreApplication::processEvents();
        if (expanded)
            sliced->topLevelItem(first - 1)->setExpanded(true);
        if (scrolled)
            sliced->verticalScrollBar()->setValue(sliced->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        append_rows(sliced.get(), make_rows(first, second));
        QCoreApplication::processEvents();

        append_rows(whole.get(), make_rows(0, first + second));
        if (expanded)
            whole->topLevelItem(first - 1)->setExpanded(true);
        QCoreApplication::processEvents();
        whole->verticalScrollBar()->setValue(sliced->verticalScrollBar()->value());
        QCoreApplication::processEvents();

        QCOMPARE(sliced->topLevelItemCount(), first + second);
        QCOMPARE(sliced->verticalScrollBar()->maximum(), whole->verticalScrollBar()->maximum());
        QCOMPARE(sliced->grab().toImage(), whole->grab().toImage());
    }

    void rows_below_the_view_repaint_nothing()
    {
        const auto table = shown_table();
        QVERIFY(table);
        append_rows(table.get(), make_rows(0, 40));
        // Whatever the first rows left queued (their layout, their paint) is done first.
        QVERIFY(!pending_paints_done(table->viewport()).isEmpty());
        const int maximum = table->verticalScrollBar()->maximum();
        PaintCount count;
        table->viewport()->installEventFilter(&count);
        PaintedRegion painted(table->viewport());
        append_rows(table.get(), make_rows(40, 40));
        QCoreApplication::processEvents();
        QCOMPARE(count.paints, 0);
        // Nor later: what the append marked for repaint is painted by the time a probe marked after
        // it is.
        const QRegion probe = pending_paints_done(table->viewport());
        QVERIFY(!probe.isEmpty());
        QCOMPARE(painted.painted, probe);
        // The scroll bar still follows the new length.
        QVERIFY(table->verticalScrollBar()->maximum() > maximum);
    }

    // A list whose rest comes later fills as far as its rows go, waits, and ends once complete; its
    // slices are told first and last as those of a list given whole.
    void list_waits_for_its_rest()
    {
        RowFeeder feeder;
        QList<int> made;
        QList<std::pair<bool, bool>> slices; // first, last
        feeder.feed(
            10,
            [&made](int index) {
                made.append(index);
                return new QTreeWidgetItem();
            },
            [&slices](const RowFeeder::Slice &slice) {
                slices.append({slice.first, slice.last});
                qDeleteAll(slice.rows);
            },
            4);
        QTRY_COMPARE(made, (QList<int>{0, 1, 2, 3}));
        QVERIFY(queued_work_done()); // the filling waits: nothing more is made
        QCOMPARE(made, (QList<int>{0, 1, 2, 3}));
        QVERIFY(!slices.isEmpty() && !slices.last().second);
        feeder.complete_last(10);
        QTRY_COMPARE(made.size(), 10);
        QCOMPARE(made.last(), 9);
        QTRY_VERIFY(slices.last().second);
        QVERIFY(slices.first().first);
        QCOMPARE(std::count_if(slices.cbegin(), slices.cend(), [](const auto &s) { return s.first; }), 1);
        QCOMPARE(std::count_if(slices.cbegin(), slices.cend(), [](const auto &s) { return s.second; }), 1);
    }

    // Rows taken out wait while their deleting is held off, and go once it is let go.
    void deleting_held_off()
    {
        RowFeeder feeder;
        CountedRow::deleted = 0;
        feeder.hold_deleting(true);
        feeder.discard({new CountedRow(), new CountedRow()});
        QVERIFY(queued_work_done());
        QCOMPARE(CountedRow::deleted, 0);
        feeder.hold_deleting(false);
        QTRY_COMPARE(CountedRow::deleted, 2);
    }
};

QTEST_MAIN(TestDirectoryRows)
#include "tst_directory_rows.moc"
