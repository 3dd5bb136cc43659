// Filter results longer than a screenful on the directory pages, against the stand-in service: the
// pages that draw rows as they come get the first screenful before the rest is read, the company
// page gets the result whole; either way the table ends with every row once, in the reply's order,
// numbered on, and the page tells what it tells once.
#include "fund_data/fund_company_widget.h"
#include "fund_data/fund_dividend_widget.h"
#include "fund_data/fund_manager_widget.h"
#include "fund_data/fund_raging_widget.h"

#include "components/delegated_table.h"
#include "components/msg_box.h"
#include "services/directory.h"

#include "client_idle.h"
#include "fund_data_test_env.h"

#include <QComboBox>
#include <QEvent>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using namespace fund_data;

namespace {

QByteArray code_of(int i)
{
    return QByteArray::number(i).rightJustified(6, '0');
}

// A filter reply of `count` rows of `row(i)`, the one at `odd` (when >= 0) a number instead.
QByteArray rows_reply(int count, int odd, const std::function<QByteArray(int)> &row)
{
    QByteArrayList items;
    for (int i = 0; i < count; ++i)
        items.append(i == odd ? QByteArray::number(i) : row(i));
    return "{\"code\":200,\"message\":\"\",\"result\":{\"data\":[" + items.join(',') + "]}}";
}

QByteArray managers_reply(int count)
{
    QByteArrayList members;
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        members.append("\"m" + n + "\":[{\"manager_id\":" + n + ",\"name\":\"经理" + n +
                       "\",\"company\":\"甲\",\"fund_code\":\"" + code_of(i) + "\",\"fund_abbr\":\"基金\"}]");
    }
    return "{\"code\":200,\"message\":\"\",\"result\":{\"data\":{" + members.join(',') + "}}}";
}

// A page opened and refreshed as the main window does, with its table and the chooser of its filter.
struct Opened
{
    std::unique_ptr<BasicWidget> page;
    QTreeWidget *table = nullptr;
    QComboBox *combo = nullptr;
};

using Opener = std::function<Opened(FundDataTestEnv &env)>;

template <typename P> Opener opener(QComboBox *(P::*chooser)() const)
{
    return [chooser](FundDataTestEnv &env) {
        std::unique_ptr<P> page = open_page<P>(env, {1000, 400});
        page->refresh();
        Opened opened;
        opened.table = page->table();
        opened.combo = (page.get()->*chooser)();
        opened.page = std::move(page);
        return opened;
    };
}

// The number a text ends with ("经理12", "000012").
int number_in(const QString &text)
{
    qsizetype start = text.size();
    while (start > 0 && text.at(start - 1).isDigit())
        --start;
    return text.mid(start).toInt();
}

QByteArray fund_row(int i)
{
    return "{\"fund_code\":\"" + code_of(i) + "\",\"fund_abbr\":\"基金" + QByteArray::number(i) + "\"}";
}

// The rows a table held at each of its paints that showed rows.
class PaintedRows : public QObject
{
public:
    explicit PaintedRows(QTreeWidget *table) : table_(table) { table->viewport()->installEventFilter(this); }
    QList<int> counts;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && table_->topLevelItemCount() > 0)
            counts.append(table_->topLevelItemCount());
        return false;
    }

private:
    QTreeWidget *table_;
};

} // namespace

Q_DECLARE_METATYPE(Opener)

class TestDirectoryFilters : public QObject
{
    Q_OBJECT

    std::unique_ptr<FundDataTestEnv> env;

private slots:
    void init()
    {
        env = std::make_unique<FundDataTestEnv>();
        QVERIFY(env->valid());
    }

    void cleanup() { env.reset(); }

    void long_result_drawn_once_in_order_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("number_column"); // -1: none
        QTest::addColumn<int>("first_number");
        QTest::addColumn<int>("key_column"); // rises down the table
        QTest::addColumn<QStringList>("told");

        QTest::newRow("managers of a company")
            << opener<FundManagerWidget>(&FundManagerWidget::company_combo)
            << "/fund/filter_fund_manager_by_company" << managers_reply(260) << 260 << -1 << 0 << 0
            << QStringList{"开始请求基金经理数据...", "请求基金经理数据完毕.", "开始渲染基金经理表格...",
                           "基金经理表格渲染完毕."};
        QTest::newRow("ratings of a type")
            << opener<FundRagingWidget>(&FundRagingWidget::type_combo)
            << "/fund/fund_rating_by_company_and_type" << rows_reply(260, 150, fund_row) << 259 << 1 << 0 << 2
            << QStringList{"开始请求基金评级数据...", "请求基金评级数据完毕.", "已略去1条无法读取的记录."};
        QTest::newRow("dividends of a year")
            << opener<FundDividendWidget>(&FundDividendWidget::year_combo) << "/fund/fund_dividend_by_year"
            << rows_reply(260, 10, fund_row) << 259 << 1 << 1 << 2
            << QStringList{"开始查询基金分红...", "查询基金分红完毕.", "已略去1条无法读取的记录."};
        QTest::newRow("companies of a letter")
            << opener<FundCompanyWidget>(&FundCompanyWidget::letter_combo)
            << "/fund/filter_fund_company_by_letter"
            << rows_reply(260, -1, [](int i) { return "{\"name\":\"公司" + QByteArray::number(i) + "\"}"; })
            << 260 << 0 << 1 << 1 << QStringList{};
    }

    void long_result_drawn_once_in_order()
    {
        QFETCH(Opener, open);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, rows);
        QFETCH(int, number_column);
        QFETCH(int, first_number);
        QFETCH(int, key_column);
        QFETCH(QStringList, told);

        Opened opened = open(*env);
        QTreeWidget *table = opened.table;
        QComboBox *combo = opened.combo;
        // The page's own first load is in, and its choosers are filled.
        QTRY_VERIFY(table->topLevelItemCount() > 0 && combo->count() > 1);
        QTRY_VERIFY(client_idle()); // and every reply of it is handled

        env->svc().set_reply(path, 200, body);
        MsgBox::Recorder boxes;
        QSignalSpy texts(opened.page.get(), &BasicWidget::status_bar_text_changed);
        combo->setCurrentIndex(1);
        QTRY_COMPARE(table->topLevelItemCount(), rows);
        // The filter's reply, read on the list's own thread, is handled whole.
        QTRY_VERIFY(client_idle(opened.page.get()));
        QCOMPARE(table->topLevelItemCount(), rows);
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(env->svc().request_count(path), 1);
        for (int i = 0; i < rows; ++i) {
            if (number_column >= 0)
                QCOMPARE(table->topLevelItem(i)->text(number_column), QString::number(first_number + i));
            if (i > 0)
                QVERIFY2(number_in(table->topLevelItem(i - 1)->text(key_column)) <
                             number_in(table->topLevelItem(i)->text(key_column)),
                         qPrintable(table->topLevelItem(i)->text(key_column)));
        }
        QStringList shown_texts;
        for (const QList<QVariant> &text : std::as_const(texts))
            shown_texts.append(text.first().toString());
        QCOMPARE(shown_texts, told);
    }

    // A result drawn as it comes shows its first screenful before its rest is read (the rest then
    // takes no processor from that paint); a page that paints nothing (hidden) gets its rest at once.
    // Either way every row comes.
    void rest_after_the_first_screenful_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("shown") << true;
        QTest::newRow("hidden") << false;
    }

    void rest_after_the_first_screenful()
    {
        QFETCH(bool, shown);
        Opened opened = opener<FundDividendWidget>(&FundDividendWidget::year_combo)(*env);
        QTreeWidget *table = opened.table;
        QComboBox *combo = opened.combo;
        QTRY_VERIFY(table->topLevelItemCount() > 0 && combo->count() > 1);
        env->svc().set_reply(QStringLiteral("/fund/fund_dividend_by_year"), 200,
                             rows_reply(2000, -1, fund_row));
        if (!shown)
            opened.page->hide();
        PaintedRows painted(table);
        combo->setCurrentIndex(1);
        QTRY_COMPARE_WITH_TIMEOUT(table->topLevelItemCount(), 2000, 20000);
        if (shown) {
            QVERIFY(!painted.counts.isEmpty());
            QVERIFY2(painted.counts.first() <= services::FIRST_ROWS,
                     qPrintable(QString::number(painted.counts.first())));
        } else {
            QVERIFY(painted.counts.isEmpty());
        }
    }
};

QTEST_MAIN(TestDirectoryFilters)
#include "tst_directory_filters.moc"
