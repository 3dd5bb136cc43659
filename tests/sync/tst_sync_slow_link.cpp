// A synchronisation on a slow link: a bulk list that keeps coming at a rate above the floor takes
// far longer than any time-out, and the synchronisation still finishes with every list stored.
#include "services/sync/fund_data_sync.h"

#include "common/service_client.h"
#include "components/msg_box.h"
#include "local_service_fixture.h"
#include "sample_data.h"
#include "test_database.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class TestSyncSlowLink : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS);
        net::ServiceClient::set_read_floor(0, 0);
    }

    // The net-value list paced at 4 kB/s, four times the floor, comes in some 5 s: five times the
    // time-out, and more than any total limit a read once had (four time-outs).
    void paced_list_completes()
    {
        TestDatabase db;
        QVERIFY(db.isValid());
        LocalServiceFixture service(60);
        QVERIFY(service.isValid());
        MsgBox::Recorder boxes;
        const QString path = QStringLiteral("/fund/open_fund_net_value_list");
        const QByteArray &list = service->sample_data().bulk_body(SampleData::BulkList::OpenFundNetValue);
        const int rate = 4096;
        QVERIFY2(list.size() > 4 * rate, QByteArray::number(list.size()));
        service->set_pace(path, rate);
        net::ServiceClient::set_default_timeout(1000);
        net::ServiceClient::set_read_floor(1024, 1000);

        FundDataSync sync;
        QSignalSpy finished(&sync, &FundDataSync::sync_finished);
        QElapsedTimer clock;
        clock.start();
        sync.start_sync_data();
        QVERIFY(finished.wait(40000));
        QCOMPARE(finished.first().at(0).toBool(), true);
        QCOMPARE(boxes.texts(), QStringList());
        QVERIFY2(clock.elapsed() > 4 * net::ServiceClient::default_timeout(),
                 QByteArray::number(clock.elapsed()));
        QCOMPARE(service->body_bytes_sent(path), qint64(list.size()));
        QCOMPARE(service->request_count(path), 1);
        for (const QString &table : TestDatabase::sync_tables())
            QVERIFY2(TestDatabase::count(table) > 0, qPrintable(table));
    }
};

QTEST_MAIN(TestSyncSlowLink)
#include "tst_sync_slow_link.moc"
