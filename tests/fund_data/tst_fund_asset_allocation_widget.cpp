// The asset allocation page against the stand-in service: the table and its texts, the status
// texts and progress, the failure boxes, and a refresh that supersedes an earlier one.
#include "fund_data/fund_asset_allocation_widget.h"

#include "common/service_client.h"
#include "components/custom_tree_widget_item.h"
#include "components/msg_box.h"

#include "local_service_fixture.h"
#include "market_stats_test_support.h"

#include <QHeaderView>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {
const QString path = QStringLiteral("/fund/fund_report_asset_allocation_cninfo");
}

// Qt Test runs the private slots one by one and feeds a slot from the one with the same name plus
// "_data", where there is one. The tests share the host member, which outlives the pages because
// those are locals of the slots. The answer to refresh() comes in through the event loop, so
// results are awaited with the QTRY macros, which keep that loop running while they poll.
class TestFundAssetAllocation : public QObject
{
    Q_OBJECT

    NullHost host;

private slots:
    void fills_table_from_service()
    {
        ServedPage<FundAssetAllocationWidget> served(&host);
        // Bound by reference: the four names are parts of `served`, not copies, and stay valid as
        // long as it does.
        auto &[service, boxes, page, log] = served;
        QVERIFY(service.isValid());
        QCOMPARE(service->request_count(path), 0); // nothing before refresh
        page.refresh();
        QTRY_VERIFY(page.stock_table()->topLevelItemCount() > 20);
        QCOMPARE(boxes.count(), 0);
        const QTreeWidget *table = page.stock_table();
        QCOMPARE(table->columnCount(), 7);
        QCOMPARE(table->headerItem()->text(3), QStringLiteral("股票权益类占净资产比例(%)"));
        QCOMPARE(table->columnWidth(3), 180);
        QVERIFY(!table->isSortingEnabled());
        QVERIFY(dynamic_cast<CustomTreeWidgetItem *>(table->topLevelItem(0)));
        QCOMPARE(column_texts(table, 0).first(), QStringLiteral("1"));
        // The stand-in's 19-character periods show their date; 12.0, "45.37" and a missing share.
        QCOMPARE(table->topLevelItem(0)->text(1), QStringLiteral("2026-03-31"));
        // A number keeps its one decimal place, a text is taken as it stands, and an absent share
        // still gets the percent sign, hence "None%".
        QCOMPARE(table->topLevelItem(2)->text(3), QStringLiteral("12.0%"));
        QCOMPARE(table->topLevelItem(4)->text(3), QStringLiteral("45.37%"));
        QCOMPARE(table->topLevelItem(3)->text(5), QStringLiteral("None%"));
        QCOMPARE(table->topLevelItem(0)->foreground(1).color(), QColor("yellow"));
        QCOMPARE(table->topLevelItem(0)->foreground(2).color(), QColor("yellow"));
        // The row's first cell carries the record as a map keyed by the service's field names, not
        // by the header texts.
        QVERIFY(table->topLevelItem(0)->data(0, Qt::UserRole).toMap().contains(QStringLiteral("报告期")));
        // Log entries begin with their kind, so the filter leaves the status texts in the order
        // they came, without the progress entries between them.
        const QStringList texts = log.with_prefix(QStringLiteral("text:"));
        QCOMPARE(texts, (QStringList{"text:开始请求资产配置数据...", "text:资产配置数据请求完毕.",
                                     "text:开始渲染资产配置数据...", "text:资产配置数据渲染完毕."}));
        QVERIFY(log.events.contains(QStringLiteral("progress:渲染资产配置:100")));
    }

    // Every header is shown whole: a column is at least as wide as its header needs.
    void headers_shown_whole()
    {
        ServedPage<FundAssetAllocationWidget> served(&host);
        auto &[service, boxes, page, log] = served;
        QVERIFY(service.isValid());
        page.resize(1200, 600);
        page.show();
        // The page has to be on screen before widths are read, so that the header is laid out with
        // its real font and style.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.refresh();
        QTRY_VERIFY(page.stock_table()->topLevelItemCount() > 0);
        const QTreeWidget *table = page.stock_table();
        const QHeaderView *header = table->header();
        // sectionSizeHint() is the width the header text needs. On failure the message names the
        // column and both widths.
        for (int c = 0; c < table->columnCount(); ++c)
            QVERIFY2(header->sectionSizeHint(c) <= table->columnWidth(c),
                     qPrintable(QStringLiteral("%1: %2 > %3")
                                    .arg(table->headerItem()->text(c))
                                    .arg(header->sectionSizeHint(c))
                                    .arg(table->columnWidth(c))));
    }

    // Three records make the steps countable: the percentage is cut, not rounded, so record 2 of 3
    // gives 66 (from 66.67) and the last one reaches exactly 100.
    void fill_progress_per_percent()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        service->set_reply(path, 200,
                           q("{'code':200,'message':'ok','data':[{'报告期':'2024-03-31'},{'报告期':null},"
                             "{'报告期':''}]}"));
        // Declared before the page, so it is destroyed after it and is in place for as long as the
        // page could show a box.
        MsgBox::Recorder boxes;
        FundAssetAllocationWidget page(&host);
        StatusLog log(&page);
        page.refresh();
        QTRY_COMPARE(page.stock_table()->topLevelItemCount(), 3);
        // A null period and an empty one both show "--", and neither costs the record its row.
        QCOMPARE(column_texts(page.stock_table(), 1), (QStringList{"2024-03-31", "--", "--"}));
        // The key is absent from all three records, which shows as "None", unlike the "--" of an
        // empty period.
        QCOMPARE(column_texts(page.stock_table(), 2), (QStringList{"None", "None", "None"}));
        // The slice below is taken relative to this text, so the entries of the request phase
        // before it do not matter.
        const int start =
            static_cast<int>(log.events.indexOf(QStringLiteral("text:开始渲染资产配置数据...")));
        // The order matters as well as the values: "finished" comes after the last percentage and
        // before the closing text.
        QCOMPARE(log.events.mid(start + 1, 5),
                 (QStringList{"progress:渲染资产配置:33", "progress:渲染资产配置:66",
                              "progress:渲染资产配置:100", "finished", "text:资产配置数据渲染完毕."}));
    }

    // Elements of the list that are no objects are left out: the rows around them are shown,
    // numbered in their order, without a box, and the status line ends with how many were left out.
    void rows_not_objects_left_out()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        // Of the six elements, 1, 'x', null and [] are no objects, which makes the 4 in the last
        // status text; the two objects become rows 1 and 2.
        service->set_reply(path, 200,
                           q("{'code':200,'message':'ok','data':[1,{'报告期':'2024-03-31'},'x',null,"
                             "{'报告期':'2024-06-30'},[]]}"));
        MsgBox::Recorder boxes;
        FundAssetAllocationWidget page(&host);
        StatusLog log(&page);
        page.refresh();
        QTRY_COMPARE(page.stock_table()->topLevelItemCount(), 2);
        QCOMPARE(column_texts(page.stock_table(), 0), (QStringList{"1", "2"}));
        QCOMPARE(column_texts(page.stock_table(), 1), (QStringList{"2024-03-31", "2024-06-30"}));
        QCOMPARE(boxes.count(), 0);
        // Read without another wait, so the closing texts must already be out when the wait above
        // sees the two rows.
        const QStringList texts = log.with_prefix(QStringLiteral("text:"));
        QCOMPARE(texts, (QStringList{"text:开始请求资产配置数据...", "text:资产配置数据请求完毕.",
                                     "text:开始渲染资产配置数据...", "text:资产配置数据渲染完毕.",
                                     "text:已略去4条无法读取的记录."}));
    }

    // Each row gives one record with a single field, the column that shows the field, and the cell
    // text expected there.
    void wrong_kinds_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::newRow("object share") << q("{'股票权益类占净资产比例':{'v':1}}") << 3 << "--";
        QTest::newRow("list count") << q("{'基金覆盖家数':[1,2]}") << 2 << "--";
        QTest::newRow("list period") << q("{'报告期':['2024-03-31 00:00:00']}") << 1 << "--";
        QTest::newRow("object scale") << q("{'基金市场净资产规模':{}}") << 6 << "--";
        QTest::newRow("empty list share") << q("{'现金货币类占净资产比例':[]}") << 5 << "--";
        // The counterexample: a number sent as text is readable, so it is shown with its percent
        // sign and not as "--".
        QTest::newRow("text share") << q("{'现金货币类占净资产比例':'3.5'}") << 5 << "3.5%";
    }

    // A value of the wrong kind (an object or a list) shows "--", never its JSON text.
    void wrong_kinds()
    {
        QFETCH(QByteArray, row);
        QFETCH(int, column);
        QFETCH(QString, text);
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        // The record fetched from the data row is put into an otherwise successful reply, so the
        // field under test is the one thing that can go wrong.
        service->set_reply(path, 200, "{\"code\":200,\"message\":\"ok\",\"data\":[" + row + "]}");
        MsgBox::Recorder boxes;
        FundAssetAllocationWidget page(&host);
        page.refresh();
        QTRY_COMPARE(page.stock_table()->topLevelItemCount(), 1);
        QCOMPARE(page.stock_table()->topLevelItem(0)->text(column), text);
        QCOMPARE(boxes.count(), 0);
    }

    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // A 500 is reported as a failed request ("请求失败"), while the 204 below, a success status
        // without a body, is reported as a failed query ("失败").
        QTest::newRow("http 500") << 500 << QByteArray("{}") << "错误:"
                                  << "查询基金资产配置请求失败.";
        QTest::newRow("http 204") << 204 << QByteArray() << "错误:"
                                  << "查询基金资产配置失败.";
        QTest::newRow("not json") << 200 << QByteArray("<html>") << "错误:"
                                  << "解析基金资产配置数据异常:返回内容不是有效的 JSON";
        QTest::newRow("code 500") << 200 << q("{'code':500,'message':'维护中'}") << "错误:"
                                  << "查询基金资产配置失败:维护中";
        QTest::newRow("code without message") << 200 << q("{'code':500}") << "错误:"
                                              << "查询基金资产配置失败:None";
        // The reply holds a record, yet it is refused: a code of the wrong type counts as a
        // failure even when its text reads 200.
        QTest::newRow("code as text") << 200 << q("{'code':'200','data':[{}]}") << "错误:"
                                      << "查询基金资产配置失败:返回的 code 类型不正确";
        // An empty list and a missing data member are treated alike, as a warning and not as an
        // error.
        QTest::newRow("empty data") << 200 << q("{'code':200,'data':[]}") << "警告:"
                                    << "查询基金资产配置为空.";
        QTest::newRow("no data") << 200 << q("{'code':200}") << "警告:"
                                 << "查询基金资产配置为空.";
        QTest::newRow("data not a list") << 200 << q("{'code':200,'data':{'报告期':'2024-03-31'}}") << "错误:"
                                         << "解析基金资产配置数据异常:data 不是记录列表";
    }

    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, title);
        QFETCH(QString, text);
        // A failing QCOMPARE returns from the lambda, not from this slot; the checks after it in
        // the lambda are then skipped.
        refresh_to_one_box<FundAssetAllocationWidget>(&host, path, status, body, [&](auto &shown) {
            QCOMPARE(shown.boxes.titles().first(), title);
            QCOMPARE(shown.boxes.texts().first(), text);
            // No failure leaves a row behind, not even the code-as-text reply that carries one
            // record.
            QCOMPARE(shown.page.stock_table()->topLevelItemCount(), 0);
        });
    }

    void second_refresh_supersedes_first()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        // The limit of 1 leaves the second answer undelayed, so it overtakes the first.
        service->set_delay(path, 600, 1); // the first answer comes late
        MsgBox::Recorder boxes;
        FundAssetAllocationWidget page(&host);
        // Set up before the first refresh, so that both replies are counted.
        QSignalSpy finished(net::ServiceClient::manager(), &QNetworkAccessManager::finished);
        page.refresh();
        // The first request must have reached the service before the click; otherwise the delay
        // could fall on the second one.
        QVERIFY(service.wait_for_requests(1, 5000, path));
        page.refresh_button()->click();
        QTRY_VERIFY(page.stock_table()->topLevelItemCount() > 0);
        const int rows = page.stock_table()->topLevelItemCount();
        // The manager also emits finished for an aborted reply, so the count reaches 2 whether the
        // page lets the first one run or cancels it.
        QTRY_COMPARE(finished.count(), 2); // the late first answer has arrived and is dropped
        QCOMPARE(page.stock_table()->topLevelItemCount(), rows);
        // Numbering starts at 1 for a fresh fill, so rows added by the late answer would bring a
        // second "1".
        QCOMPARE(column_texts(page.stock_table(), 0).count(QStringLiteral("1")), 1);
        QCOMPARE(boxes.count(), 0);
    }
};

// Supplies main() with an application object and runs the slots. The .moc include below is needed
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestFundAssetAllocation)
#include "tst_fund_asset_allocation_widget.moc"
