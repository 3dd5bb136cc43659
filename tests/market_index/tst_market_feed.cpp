// The request frame the market pages share: a refresh drops what the page asked before, and a
// feed that times out is reported without reading its closed reply.
#include "market_index/market_feed.h"

#include "common/service_client.h"
#include "components/basic_widget.h"
#include "services/market.h"

#include "local_service_fixture.h"

#include <QHash>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

using IndexCall = QNetworkReply *(*)(QObject *, services::Handler<QList<services::IndexQuote>>,
                                     services::FailureHandler);
// The three calls share one signature, so the test can send them in a loop, with the index in this
// list as the key of each reply.
const QList<IndexCall> INDEX_FEEDS{services::fetch_zh_index_spot, services::fetch_hk_index_spot,
                                   services::fetch_usa_index_spot};
const QList<market_feed::FundFlowCall> FLOW_FEEDS{services::fetch_industry_fund_flow,
                                                  services::fetch_concept_fund_flow};

} // namespace

class TestMarketFeed : public QObject
{
    Q_OBJECT

private slots:
    // The default time-out belongs to ServiceClient, not to a page, so the 200 ms set below would
    // carry over into the next row. Restoring it here also covers a row that stopped at a failed
    // check.
    void cleanup() { net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS); }

    void refresh_drops_earlier_requests()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        // Only the index routes hang; the trade dates asked for later still get their answer.
        service->set_no_answer(QStringLiteral("/stock_index/*"));
        BasicWidget page;
        QSignalSpy texts(&page, &BasicWidget::status_bar_text_changed);
        RequestGeneration generation;
        QHash<int, QPointer<QNetworkReply>> in_flight;

        generation.next();
        QList<QPointer<QNetworkReply>> earlier;
        for (int feed = 0; feed < INDEX_FEEDS.size(); ++feed) {
            market_feed::send_frame_request(&page, generation, in_flight[feed], INDEX_FEEDS.at(feed),
                                            QStringLiteral("查询:"), QStringLiteral("查询指数"),
                                            [](const QList<services::IndexQuote> &) {});
            // A QPointer turns null when its reply is deleted, so the check after the refresh can
            // look at it either way.
            earlier.append(in_flight[feed]);
        }
        // The refresh must meet requests already pending at the service, not ones still waiting to
        // be sent.
        QVERIFY(service.wait_for_requests(2, 5000));

        // The refresh asks the trade dates; everything of the earlier load ends at once, unreported.
        generation.next();
        bool filled = false;
        // Key -1 is not used by the loop, so the slot passed here holds none of the earlier
        // replies.
        market_feed::send_frame_request(&page, generation, in_flight[-1], services::fetch_trade_dates,
                                        QStringLiteral("查询交易日期:"), QStringLiteral("查询交易日期"),
                                        [&filled](const QList<QDateTime> &) { filled = true; });
        // Checked without a wait: each earlier reply must already be deleted or finished.
        for (const QPointer<QNetworkReply> &reply : earlier)
            QVERIFY(!reply || reply->isFinished());
        QTRY_VERIFY_WITH_TIMEOUT(filled, 10000);
        // Waiting for the dates ran the event loop, so a late report from a dropped request would
        // have been counted by now.
        QCOMPARE(texts.count(), 0);
    }

    // A failed feed reads in the program's language, and a timed-out one is not read after its abort.
    void failed_feed_reads_readably_data()
    {
        QTest::addColumn<bool>("hang");
        QTest::addColumn<QString>("text");
        QTest::newRow("time-out") << true << "请求行业资金流数据失败: 请求超时";
        QTest::newRow("server error") << false << "请求行业资金流数据失败: 服务器内部错误（HTTP 500）";
    }
    void failed_feed_reads_readably()
    {
        QFETCH(bool, hang);
        QFETCH(QString, text);
        // Reading a closed reply makes Qt print this warning, which fails the row. It has to be
        // set before the requests go out.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("device not open")));
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        ServiceFault fault;
        fault.no_answer = hang;
        fault.status = hang ? 0 : 500;
        fault.body = R"({"detail":"Internal Server Error"})";
        service->set_fault(QStringLiteral("/stock_index/*"), fault);
        // Set before the requests are sent; 200 ms leaves ample room in the 5000 ms wait below.
        net::ServiceClient::set_default_timeout(200);
        BasicWidget page;
        QSignalSpy texts(&page, &BasicWidget::status_bar_text_changed);
        RequestGeneration generation;
        generation.next();
        QHash<int, QPointer<QNetworkReply>> in_flight;
        // Both feeds get the name "行业", so one expected text fits the two reports.
        for (int feed = 0; feed < FLOW_FEEDS.size(); ++feed)
            market_feed::send_fund_flow_request(&page, generation, in_flight[feed], FLOW_FEEDS.at(feed),
                                                QStringLiteral("行业"),
                                                [](const QList<services::BoardRow> &) {});
        QTRY_COMPARE_WITH_TIMEOUT(texts.count(), FLOW_FEEDS.size(), 5000);
        for (const QList<QVariant> &shown : std::as_const(texts))
            QCOMPARE(shown.first().toString(), text);
    }
};

QTEST_MAIN(TestMarketFeed)
#include "tst_market_feed.moc"
