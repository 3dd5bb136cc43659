// The scale change page against the stand-in service: its values as sent, and its "异常" boxes,
// including a body that is not a JSON object (reported, not passed over in silence).
#include "fund_data/fund_scale_change_widget.h"

#include "components/msg_box.h"

#include "local_service_fixture.h"
#include "market_stats_test_support.h"
#include "service_fault.h"

#include <QLabel>
#include <QTest>

namespace {
// Canned replies, faults and request counts are all keyed by this route. It must stay the one the
// page asks for, or the replies set here would not reach it.
const QString path = QStringLiteral("/fund/fund_scale_change_em");
}

// Each load is started with refresh() and its reply arrives through the event loop, so checks made
// straight after refresh() see the state before the reply, and the QTRY macros wait for the state
// after it. The test object, and with it the host, lives through all the tests; the service and
// the page are locals of a test.
class TestFundScaleChange : public QObject
{
    Q_OBJECT

    NullHost host;

private slots:
    void fills_table_from_service()
    {
        ServedPage<FundScaleChangeWidget> served(&host);
        // The names bind by position, so they must keep the order of ServedPage's members.
        auto &[service, boxes, page, log] = served;
        QVERIFY(service.isValid());
        page.refresh();
        QTRY_VERIFY(page.fund_table()->topLevelItemCount() > 20);
        QCOMPARE(boxes.count(), 0);
        const QTreeWidget *table = page.fund_table();
        QCOMPARE(table->headerItem()->text(6), QStringLiteral("期末净资产(亿元)"));
        QCOMPARE(table->topLevelItem(0)->text(1), QStringLiteral("2026-03-31"));
        // Figures are not brought to a fixed number of decimals: 12.5 gains no second one and
        // 300000.0 keeps its zero.
        QCOMPARE(table->topLevelItem(0)->text(6), QStringLiteral("12.5"));
        QCOMPARE(table->topLevelItem(1)->text(5), QStringLiteral("300000.0"));
        QCOMPARE(table->topLevelItem(2)->text(6), QStringLiteral("None"));
        QCOMPARE(table->topLevelItem(0)->foreground(2).color(), QColor("yellow"));
    }

    void refresh_shows_rows_once()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        service->set_reply(path, 200,
                           q("{'code':200,'data':[{'截止日期':'2024-06-30 00:00:00','基金家数':812}]}"));
        MsgBox::Recorder boxes;
        FundScaleChangeWidget page(&host);
        page.refresh();
        QTRY_COMPARE(page.fund_table()->topLevelItemCount(), 1);
        const int asked = service->request_count(path);
        page.refresh();
        QCOMPARE(page.fund_table()->topLevelItemCount(), 1); // kept until the reply decides
        // The table holds one row before and after the second reply, so the row count alone cannot
        // show that a second load ran; the request count does.
        QTRY_COMPARE(service->request_count(path), asked + 1);
        QTRY_COMPARE(page.fund_table()->topLevelItemCount(), 1);
        // Rows added to the old ones instead of replacing them would give 812 twice here.
        QCOMPARE(column_texts(page.fund_table(), 2), QStringList{"812"});
    }

    // A refresh that fails keeps the rows until its reply, then says so over them; a click on that
    // notice loads again.
    void failed_refresh_says_so_in_place()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        service->set_reply(path, 200,
                           q("{'code':200,'data':[{'截止日期':'2024-06-30 00:00:00','基金家数':812}]}"));
        MsgBox::Recorder boxes;
        FundScaleChangeWidget page(&host);
        page.resize(900, 600);
        // isVisible() is true only when the parents are shown too, so the notice can be tested
        // only on a page that is shown.
        page.show();
        page.refresh();
        QTRY_COMPARE(page.fund_table()->topLevelItemCount(), 1);
        // Looked up anew on each call, because the label may not exist until a load has something
        // to say; null and hidden both count as no notice.
        const auto notice = [&page] {
            return page.fund_table()->findChild<QLabel *>(QStringLiteral("view_notice"),
                                                          Qt::FindDirectChildrenOnly);
        };
        QVERIFY(!notice() || !notice()->isVisible());
        ServiceFault failing;
        failing.delay_ms = 800;
        failing.status = 500;
        failing.body = "{}";
        service->set_fault(path, failing);
        page.refresh();
        QCOMPARE(page.fund_table()->topLevelItemCount(), 1); // until the reply decides
        QTRY_COMPARE_WITH_TIMEOUT(boxes.count(), 1, 10000);
        QCOMPARE(page.fund_table()->topLevelItemCount(), 1);
        QVERIFY(notice() && notice()->isVisible());
        QVERIFY2(notice()->text().contains(QStringLiteral("重新载入失败")), qPrintable(notice()->text()));
        // Notice and viewport are both children of the table, so their geometries share its
        // coordinates and compare directly.
        QVERIFY(notice()->geometry().contains(page.fund_table()->viewport()->geometry()));
        // The good reply has to be in place before the click, since the click itself starts the
        // load.
        service->set_reply(path, 200,
                           q("{'code':200,'data':[{'截止日期':'2024-06-30 00:00:00','基金家数':812}]}"));
        QTest::mouseClick(notice(), Qt::LeftButton);
        QTRY_VERIFY(!notice()->isVisible());
        QCOMPARE(page.fund_table()->topLevelItemCount(), 1);
        // Still the box of the failed refresh: the load that recovers adds none.
        QCOMPARE(boxes.count(), 1);
    }

    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("text");
        // A data row must stream exactly the type of its column, which is int here, so the icons
        // are converted from the enum.
        const int critical = QMessageBox::Critical;
        QTest::newRow("http 500") << 500 << QByteArray("{}") << critical << "查询规模变动失败.";
        QTest::newRow("not json") << 200 << QByteArray("<html>") << critical << "查询规模变动失败.";
        // This body is valid JSON but no object, and ends in the same text as one that does not
        // parse.
        QTest::newRow("not an object") << 200 << QByteArray("\"text\"") << critical << "查询规模变动失败.";
        QTest::newRow("code 500") << 200 << q("{'code':500,'message':'维护中'}") << critical
                                  << "查询规模变动失败:维护中";
        QTest::newRow("code without message")
            << 200 << q("{'code':500}") << critical << "查询规模变动失败:None";
        QTest::newRow("empty data") << 200 << q("{'code':200,'data':[]}") << int(QMessageBox::Warning)
                                    << "查询规模变动为空.";
    }

    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, icon);
        QFETCH(QString, text);
        refresh_to_one_box<FundScaleChangeWidget>(&host, path, status, body, [&](auto &shown) {
            // Comparing the whole list also proves that there was exactly one box.
            QCOMPARE(shown.boxes.titles(), QStringList{QStringLiteral("异常")});
            QCOMPARE(int(shown.boxes.shown().first().icon), icon);
            QCOMPARE(shown.boxes.texts(), QStringList{text});
            QCOMPARE(shown.page.fund_table()->topLevelItemCount(), 0);
        });
    }
};

QTEST_MAIN(TestFundScaleChange)
#include "tst_fund_scale_change_widget.moc"
