// The fund rating page against the stand-in service: the paged list and its cells, the company
// and type choosers (raw names sent, one filter request per choice, refills run no filter), the
// filter result numbering, late page replies, and the failure boxes.
#include "fund_data/fund_raging_widget.h"

#include "components/delegated_table.h"
#include "components/simple_message_box.h"
#include "fund_data/initials_combo.h"

#include "fund_data_test_env.h"
#include "sample_data.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

namespace {
const QString page_path = QStringLiteral("/fund/fund_rating_all_pagination");
const QString filter_path = QStringLiteral("/fund/fund_rating_by_company_and_type");
const QString lists_path = QStringLiteral("/fund/fund_company_and_type_for_rating");

nlohmann::ordered_json row_with(const char *json)
{
    return nlohmann::ordered_json::parse(json);
}
} // namespace

class TestFundRagingWidget : public QObject
{
    Q_OBJECT

    std::unique_ptr<FundDataTestEnv> env;
    std::unique_ptr<FundRagingWidget> page;

    void open_and_load()
    {
        page->refresh();
        QTRY_COMPARE(page->table()->topLevelItemCount(), 100);
        QTRY_VERIFY(page->company_combo()->count() > 1);
    }

private slots:
    void init()
    {
        env = std::make_unique<FundDataTestEnv>();
        QVERIFY(env->valid());
        page = open_page<FundRagingWidget>(*env, {1000, 400});
    }

    void cleanup()
    {
        page.reset();
        env.reset();
    }

    void ratings_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("stars");
        QTest::newRow("4") << QByteArray("4") << "★★★★☆";
        QTest::newRow("text 4.9") << QByteArray("\"4.9\"") << "★★★★☆";
        QTest::newRow("5") << QByteArray("5") << "★★★★★";
        QTest::newRow("0") << QByteArray("0") << "☆☆☆☆☆";
        QTest::newRow("null") << QByteArray("null") << "☆☆☆☆☆";
        QTest::newRow("empty") << QByteArray("\"\"") << "☆☆☆☆☆";
        QTest::newRow("x") << QByteArray("\"x\"") << "☆☆☆☆☆";
        QTest::newRow("-1") << QByteArray("-1") << "☆☆☆☆☆";
        QTest::newRow("6, held at five") << QByteArray("6") << "★★★★★";
        QTest::newRow("7.5, held at five") << QByteArray("7.5") << "★★★★★";
        QTest::newRow("list") << QByteArray("[1]") << "☆☆☆☆☆";
    }

    void ratings()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, stars);
        const auto row = nlohmann::ordered_json::parse("{\"r\":" + value.toStdString() + "}");
        QCOMPARE(FundRagingWidget::rating_text(row, "r"), stars);
        QCOMPARE(FundRagingWidget::rating_text(row_with("{}"), "r"), QStringLiteral("☆☆☆☆☆"));
    }

    void fees()
    {
        QCOMPARE(FundRagingWidget::fee_text(row_with(R"({"f":1})"), "f"), QStringLiteral("1.00"));
        QCOMPARE(FundRagingWidget::fee_text(row_with(R"({"f":"0.6"})"), "f"), QStringLiteral("0.60"));
        QCOMPARE(FundRagingWidget::fee_text(row_with(R"({"f":null})"), "f"), QStringLiteral("0.00"));
        QCOMPARE(FundRagingWidget::fee_text(row_with(R"({"f":"1.5%"})"), "f"), QStringLiteral("0.00"));
        QCOMPARE(FundRagingWidget::fee_text(row_with("{}"), "f"), QStringLiteral("0.00"));
    }

    void initials_entries()
    {
        QCOMPARE(fund_data::initials_entry(QStringLiteral("股票型")), QStringLiteral("G-股票型"));
        QCOMPARE(fund_data::initials_entry(QStringLiteral("abc基金")), QStringLiteral("A-abc基金"));
        QComboBox combo;
        fund_data::fill_initials_combo(&combo, QStringLiteral("全部基金类型"),
                                       {QStringLiteral("债券型"), QString(), QStringLiteral("中短债"),
                                        QStringLiteral("9号"), QStringLiteral("A+B基金")});
        QStringList texts;
        for (int i = 0; i < combo.count(); ++i)
            texts.append(combo.itemText(i));
        // Code point order: digits before letters; 中 (U+4E2D) before 债 (U+503A); the empty name left out.
        QCOMPARE(texts, (QStringList{"全部基金类型", "9-9号", "A-A+B基金", "Z-中短债", "Z-债券型"}));
        QCOMPARE(combo.itemData(2).toString(), QStringLiteral("A+B基金"));
    }

    void page_rows()
    {
        open_and_load();
        QTreeWidgetItem *first = page->table()->topLevelItem(0);
        QCOMPARE(first->text(1), QStringLiteral("1"));
        QCOMPARE(first->text(2), SampleData::fund_code(0));
        QVERIFY(first->text(7).endsWith(QStringLiteral("家")));
        QVERIFY(first->font(7).bold());
        QCOMPARE(first->text(8).size(), 5);
        QCOMPARE(first->foreground(8).color(), QColor(Qt::yellow));
        QVERIFY(first->text(12).contains(QLatin1Char('.')));
        QCOMPARE(page->company_combo()->itemText(0), QStringLiteral("全部基金公司"));
        QCOMPARE(page->type_combo()->itemText(0), QStringLiteral("全部基金类型"));
    }

    void one_filter_request_per_choice()
    {
        // "刷新" before the lists arrive, then the lists, then one choice: one filter request.
        env->svc().set_delay(lists_path, 300, 1);
        page->refresh();
        page->findChild<QPushButton *>("refresh_button")->click();
        QTRY_VERIFY(page->company_combo()->count() > 1);
        QTRY_COMPARE(page->table()->topLevelItemCount(), 100);
        QCOMPARE(env->svc().request_count(filter_path), 0); // filling ran no filter
        const QString company = SampleData::fund_company(3);
        page->company_combo()->setCurrentIndex(entry_of(page->company_combo(), company));
        QVERIFY(env->service->wait_for_requests(1, 5000, filter_path));
        QTRY_VERIFY(page->table()->topLevelItemCount() > 0);
        QTest::qWait(100);
        QCOMPARE(env->svc().request_count(filter_path), 1);
        const ServiceRequest request = env->svc().last_request(filter_path);
        QCOMPARE(request.query_value("fund_company"), company); // the raw name
        QCOMPARE(request.query_value("fund_type"), QString());
        QVERIFY(request.query.hasQueryItem("fund_type"));
        QCOMPARE(page->table()->topLevelItem(0)->text(1), QStringLiteral("0")); // filter counts from 0
        for (const QString &name : column_texts(page->table(), 6))
            QCOMPARE(name, company);
        // A later refresh refills both lists on their all entries, without a filter request.
        page->refresh();
        QTRY_COMPARE(page->table()->topLevelItemCount(), 100);
        QTRY_COMPARE(page->company_combo()->currentIndex(), 0);
        QCOMPARE(env->svc().request_count(filter_path), 1);
    }

    void late_page_does_not_join_filter()
    {
        page->refresh();
        QTRY_VERIFY(page->type_combo()->count() > 1);
        QTRY_COMPARE(page->table()->topLevelItemCount(), 100);
        env->svc().set_delay(page_path, 300);
        page->findChild<QPushButton *>("refresh_button")->click(); // page 1, answered late
        const QString type = SampleData::fund_type(0);
        page->type_combo()->setCurrentIndex(entry_of(page->type_combo(), type));
        QTRY_VERIFY(page->table()->topLevelItemCount() > 0);
        QTest::qWait(500);
        for (const QString &shown : column_texts(page->table(), 4))
            QCOMPARE(shown, type);
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("code") << quoted("{'code':400,'message':'参数错误'}") << "错误:"
                              << "查询基金评级失败:参数错误";
        QTest::newRow("empty") << quoted("{'code':200,'message':'','result':{'page':1,'data':[]}}") << "警告:"
                               << "查询基金评级为空.";
        QTest::newRow("not json") << QByteArray("nope") << "错误:"
                                  << "解析基金评级数据异常:";
    }

    void failures()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, title);
        QFETCH(QString, text);
        env->svc().set_reply(page_path, 200, body);
        MsgBox::Recorder boxes;
        page->refresh();
        QTRY_COMPARE(boxes.count(), 1);
        QVERIFY2(boxes.texts().at(0).startsWith(text), qPrintable(boxes.texts().at(0)));
        QCOMPARE(boxes.titles().at(0), title);
        QCOMPARE(page->table()->topLevelItemCount(), 0);
    }
};

QTEST_MAIN(TestFundRagingWidget)
#include "tst_fund_raging_widget.moc"
