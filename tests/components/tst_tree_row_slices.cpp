#include "components/tree_row_slices.h"

#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

// A row that counts the rows alive, so a test sees every row deleted once.
class CountedRow : public QTreeWidgetItem
{
public:
    explicit CountedRow(const QString &text)
    {
        setText(0, text);
        ++alive;
    }
    ~CountedRow() override { --alive; }
    static inline int alive = 0;
};

TreeRowSlices::Make rows_named(const QString &prefix)
{
    return [prefix](qsizetype index) { return new CountedRow(prefix + QString::number(index)); };
}

QStringList texts(const QTreeWidget &tree)
{
    QStringList shown;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        shown << tree.topLevelItem(i)->text(0);
    return shown;
}

// Runs what the event loop holds now: queued calls, due timers, deferred deletes.
void run_queued()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QStringList named(const QString &prefix, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << prefix + QString::number(i);
    return list;
}

} // namespace

class TestTreeRowSlices : public QObject
{
    Q_OBJECT

private slots:
    void init() { CountedRow::alive = 0; }
    void list_replaces_the_rows_data();
    void list_replaces_the_rows();
    void tree_deleted_while_filling();
};

void TestTreeRowSlices::list_replaces_the_rows_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("at_once");
    QTest::addColumn<QString>("then"); // what happens before the event loop runs
    QTest::addColumn<int>("first");    // rows in the tree when replace() returns
    QTest::addColumn<QStringList>("last");

    QTest::newRow("long list") << 5000 << 200 << "" << 200 << named("a", 5000);
    QTest::newRow("list shorter than the first rows") << 50 << 200 << "" << 50 << named("a", 50);
    QTest::newRow("empty list") << 0 << 200 << "" << 0 << QStringList();
    QTest::newRow("nothing at once") << 10 << 0 << "" << 0 << named("a", 10);
    // A newer list while the first still comes: only the newer one's rows, never a mix.
    QTest::newRow("newer list meanwhile") << 5000 << 200 << "newer" << 200 << named("b", 300);
    // clear() (a log-out empties the search pop-up so): the rest of the list never comes.
    QTest::newRow("tree emptied meanwhile") << 5000 << 200 << "clear" << 0 << QStringList();
}

void TestTreeRowSlices::list_replaces_the_rows()
{
    QFETCH(int, count);
    QFETCH(int, at_once);
    QFETCH(QString, then);
    QFETCH(int, first);
    QFETCH(QStringList, last);

    QTreeWidget tree;
    tree.setUniformRowHeights(true);
    tree.show();
    // The rows of a search before, left in the tree.
    for (int i = 0; i < 1000; ++i)
        tree.addTopLevelItem(new CountedRow(QStringLiteral("old") + QString::number(i)));
    TreeRowSlices *slices = TreeRowSlices::of(&tree);
    QCOMPARE(TreeRowSlices::of(&tree), slices); // one per tree

    slices->replace(count, rows_named(QStringLiteral("a")), at_once);
    // The old rows are out at once; the first rows of the list are in.
    QCOMPARE(texts(tree), named(QStringLiteral("a"), std::min(count, at_once)));
    if (then == QLatin1String("newer"))
        slices->replace(300, rows_named(QStringLiteral("b")));
    else if (then == QLatin1String("clear"))
        tree.clear();
    QCOMPARE(tree.topLevelItemCount(), first);

    QTRY_VERIFY_WITH_TIMEOUT(slices->idle(), 20000);
    QCOMPARE(texts(tree), last);
    // Every row taken out (the old ones, the first list's) is deleted; the ones shown are alive.
    QCOMPARE(CountedRow::alive, int(last.size()));
    // Nothing more comes after: what is still queued runs.
    run_queued();
    QCOMPARE(texts(tree), last);
}

void TestTreeRowSlices::tree_deleted_while_filling()
{
    auto tree = std::make_unique<QTreeWidget>();
    for (int i = 0; i < 1000; ++i)
        tree->addTopLevelItem(new CountedRow(QStringLiteral("old") + QString::number(i)));
    TreeRowSlices::of(tree.get())->replace(5000, rows_named(QStringLiteral("a")));
    QVERIFY(TreeRowSlices::of(tree.get())->filling());
    tree.reset();
    // The rows in the tree, those taken out of it and those still to come: none left, none made later.
    QCOMPARE(CountedRow::alive, 0);
    run_queued();
    QCOMPARE(CountedRow::alive, 0);
}

QTEST_MAIN(TestTreeRowSlices)
#include "tst_tree_row_slices.moc"
