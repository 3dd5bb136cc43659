// The industry allocation page against the stand-in service: the report-date combo, one request
// per date, a date change that supersedes a late reply, and the failure boxes.
#include "fund_data/fund_industry_allocation_widget.h"

#include "common/clock.h"
#include "common/service_client.h"
#include "components/msg_box.h"

#include "local_service_fixture.h"
#include "market_stats_test_support.h"

#include <QComboBox>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

namespace {
// Checks a page that loads a whole report date with a single request and loads again when the
// combo's date changes. The dates offered follow from the fixed Clock, and a new choice makes any
// reply still under way worthless. The supersede test therefore delays the first reply and looks
// at the rows only after both replies have ended. The failure rows expect one box each and an
// empty table.
const QString path = QStringLiteral("/fund/fund_report_industry_allocation_cninfo");
}

class TestFundIndustryAllocation : public QObject
{
    Q_OBJECT

    NullHost host;

private slots:
    void init() { Clock::set_fixed(QDate(2026, 5, 26)); }
    void cleanup() { Clock::reset(); }

    void report_dates_and_first_load()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        MsgBox::Recorder boxes;
        FundIndustryAllocationWidget page(&host);
        // The combo is filled on construction, newest date first and selected, with the first
        // quarter of 2017 at the end.
        QCOMPARE(page.combo_report_date()->currentText(), QStringLiteral("20260331"));
        QCOMPARE(page.combo_report_date()->itemText(page.combo_report_date()->count() - 1),
                 QStringLiteral("20170331"));
        QCOMPARE(service->request_count(path), 0); // filling the combo asks for nothing
        page.refresh();
        QTRY_COMPARE(page.stock_table()->topLevelItemCount(), 19);
        // Only the date is sent; unlike a paged list, there is no page parameter.
        QCOMPARE(service->last_request(path).query.toString(), QStringLiteral("date=20260331"));
        const QTreeWidget *table = page.stock_table();
        QCOMPARE(table->topLevelItem(0)->text(1), QStringLiteral("A"));
        QCOMPARE(table->topLevelItem(0)->text(3), QStringLiteral("2026-03-31"));
        QCOMPARE(table->topLevelItem(5)->text(5), QStringLiteral("12.0"));
        // The sign follows the value's text even where there is no value, as against "1.5%" in the
        // row below.
        QCOMPARE(table->topLevelItem(7)->text(6), QStringLiteral("None%"));
        QCOMPARE(table->topLevelItem(8)->text(6), QStringLiteral("1.5%"));
        QCOMPARE(table->topLevelItem(0)->foreground(2).color(), QColor("yellow"));
        QCOMPARE(boxes.count(), 0);
    }

    void date_change_supersedes_late_reply()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        // Only the first request is held back, by 600 ms, so the reply for the second date can
        // overtake it.
        service->set_delay(path, 600, 1);
        MsgBox::Recorder boxes;
        FundIndustryAllocationWidget page(&host);
        // The manager also emits finished for an aborted reply, so two signals mean that both
        // loads are over, however the first one ended.
        QSignalSpy finished(net::ServiceClient::manager(), &QNetworkAccessManager::finished);
        page.refresh();
        // The first request must have reached the service before the date changes, or the delay
        // could fall on the second one.
        QVERIFY(service.wait_for_requests(1, 5000, path));
        page.combo_report_date()->setCurrentText(QStringLiteral("20251231"));
        QCOMPARE(page.stock_table()->topLevelItemCount(), 0);
        // Reading the rows any earlier could miss old rows that arrive late.
        QTRY_COMPARE(finished.count(), 2);
        // Exactly 19 rows, all with the new date: rows of the late reply would add to the count or
        // show 2026-03-31.
        QCOMPARE(column_texts(page.stock_table(), 3), QStringList(19, QStringLiteral("2025-12-31")));
        QCOMPARE(service->request_count(path), 2);
    }

    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("http 404") << 404 << QByteArray("{}") << "查询基金行业配置请求失败.";
        QTest::newRow("http 204") << 204 << QByteArray() << "查询基金行业配置失败.";
        // JSON that breaks off gets the parse text, whereas a readable body with a bad code gets
        // the service's message.
        QTest::newRow("not json") << 200 << QByteArray("{")
                                  << "解析基金行业配置数据异常:返回内容不是有效的 JSON";
        QTest::newRow("code 500") << 200 << q("{'code':500,'message':'x'}") << "查询基金行业配置失败:x";
        QTest::newRow("code 500 without message") << 200 << q("{'code':500}") << "查询基金行业配置失败:None";
        QTest::newRow("empty") << 200 << q("{'code':200,'data':[]}") << "查询基金行业配置为空.";
    }

    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        refresh_to_one_box<FundIndustryAllocationWidget>(&host, path, status, body, [&](auto &shown) {
            QCOMPARE(shown.boxes.texts().first(), text);
            QCOMPARE(shown.page.stock_table()->topLevelItemCount(), 0);
            // Drawing must not even begin after a failure, so no progress event with the rendering
            // label may be logged.
            QVERIFY(shown.log.with_prefix(QStringLiteral("progress:渲染")).isEmpty());
        });
    }
};

QTEST_MAIN(TestFundIndustryAllocation)
#include "tst_fund_industry_allocation_widget.moc"
