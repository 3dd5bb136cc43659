// The holder structure page against the stand-in service: the "比列" keys under "比例" headers,
// plain rows, no status texts, and its failure boxes (a body that is not JSON included).
#include "fund_data/fund_hold_structure_widget.h"

#include "components/custom_tree_widget_item.h"
#include "components/msg_box.h"

#include "local_service_fixture.h"
#include "market_stats_test_support.h"

#include <QTest>

namespace {
// Loads the holder structure table once per test and compares cells, boxes and status events with
// what the service sent. The successful load uses a ServedPage, which bundles service, box
// recorder, page and log; the other tests need a reply of their own and set it before refresh().
// Failures are table-driven: failures_data() pairs a status and body with the expected box title
// and text, and failures() runs each pair on a page that has to stay empty.
const QString path = QStringLiteral("/fund/fund_hold_structure_em");
}

class TestFundHoldStructure : public QObject
{
    Q_OBJECT

    NullHost host;

private slots:
    void fills_table_from_service()
    {
        ServedPage<FundHoldStructureWidget> served(&host);
        // Binding by reference names the members of served itself, so they live as long as served
        // does.
        auto &[service, boxes, page, log] = served;
        QVERIFY(service.isValid());
        page.refresh();
        QTRY_VERIFY(page.fund_table()->topLevelItemCount() > 10);
        QCOMPARE(boxes.count(), 0);
        const QTreeWidget *table = page.fund_table();
        QCOMPARE(table->headerItem()->text(3), QStringLiteral("机构持有比例"));
        // The cast gives null for a plain QTreeWidgetItem, which is what the rows have to be.
        QVERIFY(!dynamic_cast<CustomTreeWidgetItem *>(table->topLevelItem(0)));
        QCOMPARE(table->topLevelItem(0)->text(3), QStringLiteral("12.0%"));
        QCOMPARE(table->topLevelItem(1)->text(1), QStringLiteral("2025-06-30"));
        // The percent sign is added to whatever text the value gives, so a value that is not there
        // reads "None%".
        QCOMPARE(table->topLevelItem(1)->text(5), QStringLiteral("None%"));
        QCOMPARE(table->topLevelItem(0)->foreground(2).color(), QColor("yellow"));
        // The page keeps one record for each row shown. The cast is needed because QCOMPARE wants
        // both sides to have the same type.
        QCOMPARE(page.fund_list().size(), static_cast<size_t>(table->topLevelItemCount()));
        // The load's sign and its end, the only status texts of a load that came whole.
        QCOMPARE(log.with_prefix(QStringLiteral("text:")),
                 (QStringList{QStringLiteral("text:开始查询持有人结构..."),
                              QStringLiteral("text:查询持有人结构完毕.")}));
        // The progress ends, then the status line says the load's end.
        QCOMPARE(log.events.mid(log.events.size() - 2),
                 (QStringList{QStringLiteral("finished"), QStringLiteral("text:查询持有人结构完毕.")}));
    }

    void header_spelling_is_not_read()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        // The share comes under the key "机构持有比例", spelled like the header. The page reads the
        // service's spelling with "比列", so the 40.5 must not appear.
        service->set_reply(path, 200,
                           q("{'code':200,'data':[{'截止日期':'2024-06-30','机构持有比例':40.5}]}"));
        MsgBox::Recorder boxes;
        FundHoldStructureWidget page(&host);
        page.refresh();
        QTRY_COMPARE(page.fund_table()->topLevelItemCount(), 1);
        QCOMPARE(page.fund_table()->topLevelItem(0)->text(3), QStringLiteral("None%"));
        // This column has no percent sign, so its absent value is a bare "None".
        QCOMPARE(page.fund_table()->topLevelItem(0)->text(2), QStringLiteral("None"));
    }

    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("http 500") << 500 << QByteArray("{}") << "错误:"
                                  << "查询持有人结构失败.";
        QTest::newRow("http 204") << 204 << QByteArray() << "错误:"
                                  << "查询持有人结构失败.";
        // A body that is not JSON, and JSON that is not an object as in the next row, give the
        // same text as an HTTP error.
        QTest::newRow("not json") << 200 << QByteArray("not json") << "错误:"
                                  << "查询持有人结构失败.";
        QTest::newRow("not an object") << 200 << QByteArray("[1,2]") << "错误:"
                                       << "查询持有人结构失败.";
        QTest::newRow("code 500") << 200 << q("{'code':500,'message':'维护中'}") << "错误:"
                                  << "查询持有人结构失败:维护中";
        // An absent message is still appended, as the text "None".
        QTest::newRow("code without message") << 200 << q("{'code':500}") << "错误:"
                                              << "查询持有人结构失败:None";
        // An empty result is a warning, not an error, and a null data is treated just like an
        // empty list.
        QTest::newRow("empty data") << 200 << q("{'code':200,'data':[]}") << "警告:"
                                    << "查询持有人结构为空.";
        QTest::newRow("data null") << 200 << q("{'code':200,'data':null}") << "警告:"
                                   << "查询持有人结构为空.";
    }

    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, title);
        QFETCH(QString, text);
        refresh_to_one_box<FundHoldStructureWidget>(&host, path, status, body, [&](auto &shown) {
            // Whole lists are compared, so a second box would fail the test as well.
            QCOMPARE(shown.boxes.titles(), QStringList{title});
            QCOMPARE(shown.boxes.texts(), QStringList{text});
            QCOMPARE(shown.page.fund_table()->topLevelItemCount(), 0);
        });
    }

    void unreachable_service()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        // There is no status or body to hand to refresh_to_one_box() in this case, so the test
        // sets up its own page. The box has to match the one for an HTTP error.
        service->set_drop(path);
        MsgBox::Recorder boxes;
        FundHoldStructureWidget page(&host);
        page.refresh();
        QTRY_COMPARE(boxes.texts(), QStringList{QStringLiteral("查询持有人结构失败.")});
    }
};

QTEST_MAIN(TestFundHoldStructure)
#include "tst_fund_hold_structure_widget.moc"
