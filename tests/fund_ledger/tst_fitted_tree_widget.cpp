// The fitted tree measures its columns like Qt's own tree does when that one measures every row:
// the same widths with and without a style sheet, with indentation, and with rows that are not
// shown (hidden, or under a collapsed row) left out.

#include "fund_ledger/fitted_tree_widget.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

const QString LONG_TEXT =
    QStringLiteral("一个很长很长很长很长很长很长很长很长很长的名字 wider than every shown cell");

const QString ITEM_STYLE =
    QStringLiteral("QTreeWidget{font-size:12px;font-family:微软雅黑;border-style: outset;padding: 1px 2px;}"
                   "QTreeView::item{height:25px;padding:2px;border-bottom:1px solid #404040;}"
                   "QHeaderView::section{padding: 6px 4px;font-size:12px;}");

// Fills `tree` with `groups` top-level rows of `children` rows each: codes, names of several
// lengths and scripts, money and rate texts of one shape, and (when asked) a hidden row and a
// collapsed group whose texts are wider than all others.
void fill(QTreeWidget *tree, int groups, int children, bool with_unshown)
{
    tree->setColumnCount(5);
    tree->setHeaderLabels({QStringLiteral("代码"), QStringLiteral("名称"), QStringLiteral("市值"),
                           QStringLiteral("收益率"), QStringLiteral("日期")});
    QList<QTreeWidgetItem *> top;
    for (int g = 0; g < groups; ++g) {
        auto *group = new QTreeWidgetItem(QStringList{QStringLiteral("账本%1").arg(g)});
        for (int c = 0; c < children; ++c) {
            const int n = g * children + c;
            QString name = QStringLiteral("示例基金%1").arg(n);
            if (n % 37 == 5)
                name += QStringLiteral("混合A");
            if (n % 53 == 7)
                name = QStringLiteral("Wide Mmm Www Fund %1").arg(n);
            new QTreeWidgetItem(
                group,
                QStringList{
                    QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')), name,
                    QStringLiteral("¥%1.%2").arg(1000 + n % 977).arg(n % 100, 2, 10, QLatin1Char('0')),
                    QStringLiteral("%1%").arg((n % 40) - 20.25, 0, 'f', 2), QStringLiteral("2026-05-25")});
        }
        top.append(group);
    }
    if (with_unshown) {
        auto *hidden_parent = top.first();
        auto *hidden = new QTreeWidgetItem(hidden_parent, QStringList(5, LONG_TEXT));
        auto *collapsed = new QTreeWidgetItem(QStringList{QStringLiteral("收起")});
        new QTreeWidgetItem(collapsed, QStringList(5, LONG_TEXT));
        top.append(collapsed);
        tree->addTopLevelItems(top);
        tree->expandAll();
        hidden->setHidden(true);
        collapsed->setExpanded(false);
        return;
    }
    tree->addTopLevelItems(top);
    tree->expandAll();
}

} // namespace

class TestFittedTreeWidget : public QObject
{
    Q_OBJECT

private slots:
    void same_widths_as_qt_data();
    void same_widths_as_qt();
    void row_widgets_count();
    void empty_tree();
};

void TestFittedTreeWidget::same_widths_as_qt_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("decorated");
    QTest::addColumn<bool>("with_unshown");
    QTest::addColumn<int>("groups");
    QTest::newRow("plain") << QString() << true << false << 6;
    QTest::newRow("style sheet") << ITEM_STYLE << true << false << 6;
    QTest::newRow("no root decoration") << ITEM_STYLE << false << false << 3;
    QTest::newRow("hidden and collapsed rows left out") << ITEM_STYLE << true << true << 6;
}

void TestFittedTreeWidget::same_widths_as_qt()
{
    QFETCH(QString, style);
    QFETCH(bool, decorated);
    QFETCH(bool, with_unshown);
    QFETCH(int, groups);
    // At most 1,000 rows: Qt's tree then measures every one of them.
    QTreeWidget reference;
    FittedTreeWidget fitted;
    for (QTreeWidget *tree : {static_cast<QTreeWidget *>(&reference), static_cast<QTreeWidget *>(&fitted)}) {
        tree->setStyleSheet(style);
        tree->setRootIsDecorated(decorated);
        tree->resize(900, 400);
        tree->header()->setStretchLastSection(false);
        fill(tree, groups, 150, with_unshown);
        for (int column = 0; column < tree->columnCount(); ++column)
            tree->resizeColumnToContents(column);
    }
    const int long_width = QFontMetrics(fitted.font()).horizontalAdvance(LONG_TEXT);
    for (int column = 0; column < fitted.columnCount(); ++column) {
        // Public through the base class only.
        const int expected = static_cast<QAbstractItemView &>(reference).sizeHintForColumn(column);
        QCOMPARE(fitted.sizeHintForColumn(column), expected);
        QCOMPARE(fitted.header()->sectionSize(column), reference.header()->sectionSize(column));
        QVERIFY(fitted.header()->sectionSize(column) < long_width);
    }
}

// A column whose cells hold widgets (the holdings page's row buttons) is as wide as Qt makes it:
// the widest of the widgets and the texts.
void TestFittedTreeWidget::row_widgets_count()
{
    QTreeWidget reference;
    FittedTreeWidget fitted;
    for (QTreeWidget *tree : {static_cast<QTreeWidget *>(&reference), static_cast<QTreeWidget *>(&fitted)}) {
        tree->setStyleSheet(ITEM_STYLE);
        tree->resize(900, 400);
        tree->header()->setStretchLastSection(false);
        fill(tree, 2, 40, false);
        QTreeWidgetItem *group = tree->topLevelItem(0);
        for (int c = 0; c < group->childCount(); c += 3) {
            auto *button = new QPushButton(QStringLiteral("详情"));
            button->setFixedWidth(80 + c);
            tree->setItemWidget(group->child(c), 4, button);
        }
        tree->show();
        for (int column = 0; column < tree->columnCount(); ++column)
            tree->resizeColumnToContents(column);
    }
    for (int column = 0; column < fitted.columnCount(); ++column)
        QCOMPARE(fitted.header()->sectionSize(column), reference.header()->sectionSize(column));
    QVERIFY(fitted.header()->sectionSize(4) >= 80 + 39);
}

void TestFittedTreeWidget::empty_tree()
{
    FittedTreeWidget fitted;
    fitted.setColumnCount(2);
    QCOMPARE(fitted.sizeHintForColumn(0), -1);
    // A tree of hidden rows only shows nothing either.
    fitted.addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    fitted.topLevelItem(0)->setHidden(true);
    QCOMPARE(fitted.sizeHintForColumn(1), -1);
}

QTEST_MAIN(TestFittedTreeWidget)
#include "tst_fitted_tree_widget.moc"
