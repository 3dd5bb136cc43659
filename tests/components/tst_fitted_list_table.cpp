// The list table whose columns fit the widest text of all rows: rows far below the view, bold and
// iconed cells, pages appended, rows replaced and changed, each against Qt's own measure of every row.
#include "components/fitted_list_table.h"

#include "components/custom_tree_widget_item.h"
#include "components/delegated_table.h"
#include "components/fund_list_cells.h"
#include "services/fund_lists.h"

#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIcon>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTest>

namespace {

// Row `i` of a list: a number, a name whose length and script vary from row to row (wide Chinese
// characters and narrow Latin ones, so a longer text is not always a wider one), a bold figure.
QString sample_name(int i)
{
    const int length = 2 + (i * 7) % 11;
    return i % 3 == 0 ? QString(length, QChar(0x57FA)) : QString(length * 2, u'i');
}

QTreeWidgetItem *sample_row(int i)
{
    auto *item = new CustomTreeWidgetItem();
    item->setText(0, QString::number(i + 1));
    item->setText(1, sample_name(i));
    item->setText(2, QString::number(i * 1.25, 'f', i % 5));
    QFont bold;
    bold.setBold(true);
    item->setFont(2, bold);
    return item;
}

// The cells of a row made by list columns that tell its widths as they fill it: the row number, a
// name as sample_row() makes it (`long_name` for row `long_row`), a bold figure, a mark with a star
// before it in some rows, and a cell the fill sets itself (read from the row).
int long_row = -1;
const QString long_name = QStringLiteral("易方达沪深300交易型开放式指数发起式证券投资基金联接A");

void fill_name(QTreeWidgetItem *item, int column, const services::ListRecord &, const char *,
               const fund_list::RowContext &row)
{
    const int i = row.page.number(row.index).toInt() - 1;
    row.page.set_text(item, column, i == long_row ? long_name : sample_name(i));
}

void fill_figure(QTreeWidgetItem *item, int column, const services::ListRecord &, const char *,
                 const fund_list::RowContext &row)
{
    row.page.set_bold(item, column, QString::number(row.index * 3.5, 'f', row.index % 4));
}

void fill_mark(QTreeWidgetItem *item, int column, const services::ListRecord &, const char *,
               const fund_list::RowContext &row)
{
    const bool star = row.index % 7 == 0;
    if (star) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::yellow);
        item->setIcon(column, QIcon(pixmap));
    }
    row.page.widths()->text(item, column, QStringLiteral("★"), nullptr, star);
    item->setText(column, QStringLiteral("★"));
}

void fill_own(QTreeWidgetItem *item, int column, const services::ListRecord &, const char *,
              const fund_list::RowContext &row)
{
    item->setText(column, QString(1 + row.index % 9, u'M'));
    QFont italic;
    italic.setItalic(true);
    item->setFont(column, italic);
}

const fund_list::Columns &made_columns()
{
    static const fund_list::Columns columns{{"序号", 0, nullptr, fund_list::fill_number},
                                            {"名称", 0, nullptr, fill_name},
                                            {"数值", 0, nullptr, fill_figure},
                                            {"关注", 0, nullptr, fill_mark},
                                            {"其他", 0, nullptr, fill_own}};
    return columns;
}

QList<QTreeWidgetItem *> sample_rows(int first, int count)
{
    QList<QTreeWidgetItem *> rows;
    for (int i = first; i < first + count; ++i)
        rows.append(sample_row(i));
    return rows;
}

// The widths Qt gives when it measures every row of the same rows in a plain tree.
QList<int> measured_by_qt(const QTreeWidget &fitted)
{
    QTreeWidget plain;
    plain.setColumnCount(fitted.columnCount());
    plain.setHeaderItem(fitted.headerItem()->clone());
    plain.setFont(fitted.font());
    plain.resize(fitted.size());
    QList<QTreeWidgetItem *> copies;
    for (int i = 0; i < fitted.topLevelItemCount(); ++i)
        copies.append(fitted.topLevelItem(i)->clone());
    plain.addTopLevelItems(copies);
    plain.header()->setResizeContentsPrecision(-1);
    plain.header()->setStretchLastSection(false);
    plain.show();
    QList<int> widths;
    for (int column = 0; column < plain.columnCount(); ++column) {
        plain.resizeColumnToContents(column);
        widths.append(plain.columnWidth(column));
    }
    return widths;
}

QList<int> widths_of(const QTreeWidget &table)
{
    QList<int> widths;
    for (int column = 0; column < table.columnCount(); ++column)
        widths.append(table.columnWidth(column));
    return widths;
}

} // namespace

class TestFittedListTable : public QObject
{
    Q_OBJECT

    std::unique_ptr<FittedListTable> table;

    void fit() { fund_list::resize_columns(table.get()); }

private slots:
    void init()
    {
        table = std::make_unique<FittedListTable>();
        table->setColumnCount(3);
        table->setHeaderLabels({QStringLiteral("序号"), QStringLiteral("名称"), QStringLiteral("数值")});
        table->header()->setStretchLastSection(false); // every width its contents' own
        table->resize(500, 200);                       // a few rows in view
        table->show();
    }

    void cleanup() { table.reset(); }

    void widest_row_anywhere_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("icon");
        QTest::newRow("first row") << 0 << false << false;
        QTest::newRow("far below the view") << 930 << false << false;
        QTest::newRow("last row") << 999 << false << false;
        QTest::newRow("bold, far below") << 640 << true << false;
        QTest::newRow("with an icon, far below") << 700 << false << true;
    }

    // A long name anywhere in a list of 1,000 rows decides the column's width; every column is as
    // wide as Qt makes it when it measures every row.
    void widest_row_anywhere()
    {
        QFETCH(int, row);
        QFETCH(bool, bold);
        QFETCH(bool, icon);
        QList<QTreeWidgetItem *> rows = sample_rows(0, 1000);
        const QString long_name = QStringLiteral("易方达沪深300交易型开放式指数发起式证券投资基金联接A");
        rows.at(row)->setText(1, long_name);
        if (bold) {
            QFont font;
            font.setBold(true);
            rows.at(row)->setFont(1, font);
        }
        if (icon) {
            QPixmap star(16, 16);
            star.fill(Qt::yellow);
            rows.at(row)->setIcon(1, QIcon(star));
        }
        table->addTopLevelItems(rows);
        fit();
        QFont font = rows.at(row)->font(1).resolve(table->font());
        QVERIFY(table->columnWidth(1) > QFontMetrics(font).horizontalAdvance(long_name));
        QCOMPARE(widths_of(*table), measured_by_qt(*table));
    }

    // Pages appended one after another: after each, the columns fit every row so far.
    void pages_appended()
    {
        for (int page = 0; page < 5; ++page) {
            table->addTopLevelItems(sample_rows(page * 100, 100));
            if (page == 3)
                table->topLevelItem(370)->setText(1, QString(40, QChar(0x91D1)));
            fit();
            QCOMPARE(widths_of(*table), measured_by_qt(*table));
        }
        QVERIFY(table->columnWidth(1) >
                QFontMetrics(table->font()).horizontalAdvance(QString(40, QChar(0x91D1))));
    }

    // Rows replaced by shorter ones, a cell changed in place, rows taken out and the table sorted:
    // the widths follow the rows the table holds.
    void rows_replaced_changed_and_sorted()
    {
        table->addTopLevelItems(sample_rows(0, 300));
        table->topLevelItem(250)->setText(1, QString(50, u'W'));
        fit();
        const int wide = table->columnWidth(1);
        QCOMPARE(widths_of(*table), measured_by_qt(*table));

        table->clear();
        table->addTopLevelItems(sample_rows(0, 300));
        fit();
        QVERIFY(table->columnWidth(1) < wide);
        QCOMPARE(widths_of(*table), measured_by_qt(*table));

        table->topLevelItem(120)->setText(1, QString(60, u'W'));
        fit();
        QVERIFY(table->columnWidth(1) > wide);
        QCOMPARE(widths_of(*table), measured_by_qt(*table));

        // A row that is not among the widest, then the widest one, taken out.
        delete table->takeTopLevelItem(5);
        table->addTopLevelItems(sample_rows(400, 3));
        fit();
        QCOMPARE(widths_of(*table), measured_by_qt(*table));
        delete table->takeTopLevelItem(119);
        table->sortItems(2, Qt::DescendingOrder);
        table->addTopLevelItems(sample_rows(300, 50));
        fit();
        QCOMPARE(widths_of(*table), measured_by_qt(*table));
    }

    void rows_measured_as_made_data()
    {
        QTest::addColumn<int>("before");    // rows the table holds already, fitted as usual
        QTest::addColumn<int>("widest");    // the made row with the long name, counted from the first
        QTest::addColumn<bool>("new_font"); // the table's font changes while the rows are made
        QTest::newRow("first fill, widest far below") << 0 << 870 << false;
        QTest::newRow("page appended, widest in it") << 300 << 340 << false;
        QTest::newRow("page appended, widest before it") << 300 << -1 << false;
        QTest::newRow("table font changed meanwhile") << 300 << 380 << true;
    }

    // Rows whose cells were estimated as they were made fit the columns as if every row were
    // measured; the fit reads none of them again (a cell changed behind the table's back stays
    // unseen), unless the table's font changed meanwhile.
    void rows_measured_as_made()
    {
        QFETCH(int, before);
        QFETCH(int, widest);
        QFETCH(bool, new_font);
        table->setColumnCount(int(made_columns().size()));
        table->setHeaderLabels(fund_list::headers(made_columns()));
        if (before > 0) {
            table->addTopLevelItems(sample_rows(0, before));
            if (widest < 0)
                table->topLevelItem(before / 2)->setText(1, long_name);
            fit();
        }
        long_row = widest;
        const int count = before == 0 ? 1000 : 100;
        const fund_list::PageRows page(before, 0, table.get());
        const QList<QTreeWidgetItem *> rows =
            fund_list::make_rows(made_columns(), QList<services::ListRecord>(count), page);
        long_row = -1;
        if (new_font) {
            QFont font = table->font();
            font.setPointSize(font.pointSize() + 3);
            table->setFont(font);
        }
        table->add_measured_rows(*page.widths(), [&] { table->addTopLevelItems(rows); });
        {
            const QSignalBlocker unseen(table->model());
            rows.at(count / 2 + 1)->setText(4, QString(80, u'M'));
        }
        fit();
        QCOMPARE(table->columnWidth(4) > 300, new_font);

        rows.at(count / 2 + 1)->setText(4, QString(81, u'M'));
        fit();
        QVERIFY(table->columnWidth(1) > QFontMetrics(table->font()).horizontalAdvance(long_name));
        QCOMPARE(widths_of(*table), measured_by_qt(*table));
    }

    // Characters whose codes are 256 apart share a slot of the advance cache; each keeps its own
    // advance. Rows that mix a wide character with many narrow ones of its slot are not the widest:
    // the row of wide characters alone is.
    void characters_sharing_an_advance_slot()
    {
        const QChar wide(0x4E2B);   // 丫
        const QChar narrow(0x012B); // ī
        const QFontMetricsF metrics(table->font());
        QVERIFY(metrics.horizontalAdvance(wide) > 2 * metrics.horizontalAdvance(narrow));
        QList<QTreeWidgetItem *> rows = sample_rows(0, 200);
        for (int row = 10; row < 16; ++row)
            rows.at(row)->setText(1, QString(wide) + QString(30, narrow));
        rows.at(150)->setText(1, QString(20, wide));
        table->addTopLevelItems(rows);
        fit();
        QCOMPARE(widths_of(*table), measured_by_qt(*table));
        QVERIFY(table->columnWidth(1) > metrics.horizontalAdvance(QString(20, wide)));
    }

    // The fund list table of the list pages fits its columns the same way, its style sheet included.
    void delegated_table_fits_every_row()
    {
        QWidget page;
        auto *list = new DelegatedTable(&page, {});
        list->setColumnCount(4);
        list->setHeaderLabels({QStringLiteral("关注"), QStringLiteral("序号"), QStringLiteral("基金代码"),
                               QStringLiteral("基金简称")});
        page.resize(600, 200);
        list->resize(600, 200);
        page.show();
        QList<QTreeWidgetItem *> rows;
        for (int i = 0; i < 500; ++i) {
            auto *item = new CustomTreeWidgetItem();
            item->setText(1, QString::number(i + 1));
            item->setText(2, QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
            item->setText(
                3, i == 420 ? QStringLiteral("广发中证全指信息技术交易型开放式指数证券投资基金发起式联接C")
                            : QStringLiteral("基金%1").arg(i));
            rows.append(item);
        }
        list->append_rows(rows);
        fund_list::resize_columns(list);
        const QFont font = list->font();
        QVERIFY(list->columnWidth(3) > QFontMetrics(font).horizontalAdvance(rows.at(420)->text(3)));
    }
};

QTEST_MAIN(TestFittedListTable)
#include "tst_fitted_list_table.moc"
