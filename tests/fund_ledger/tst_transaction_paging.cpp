// The paging of a ledger's transaction records against the stand-in service, with paging numbers the
// list cannot hold: such a reply is refused with the parse text, shows no row and asks for no page
// beyond int; a page the list can hold is shown and the next one asked for while it is below the
// page count.
#include "fund_ledger/transaction_record_widget.h"

#include "client_idle.h"
#include "ledger_test_env.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <memory>

class TestTransactionPaging : public QObject
{
    Q_OBJECT

    std::unique_ptr<LedgerTestEnv> env;

    QString pagination_path() const
    {
        return QStringLiteral("/fund_ledger/%1/transactions_pagination").arg(env->ledger_id);
    }

    // The records page of the ledger, shown, as the ledger page opens it.
    std::unique_ptr<TransactionRecordWidget> records_page()
    {
        auto page = std::make_unique<TransactionRecordWidget>();
        page->resize(1000, 400);
        page->show();
        page->set_ledger_id(env->ledger_id);
        return page;
    }

    // The pages asked for, in order.
    QStringList asked_pages() const
    {
        QStringList pages;
        for (const ServiceRequest &request : env->service->requests_to(pagination_path()))
            pages.append(request.query_value("page"));
        return pages;
    }

private slots:
    void init()
    {
        env = std::make_unique<LedgerTestEnv>();
        QVERIFY(env->isValid());
    }

    void cleanup() { env.reset(); }

    void hostile_numbers_data()
    {
        QTest::addColumn<QByteArray>("numbers"); // the paging members of the reply's result
        QTest::addColumn<QString>("text");       // the failure box; empty: the rows are shown
        QTest::addColumn<QStringList>("asked");  // the pages asked for, once scrolled to the end
        QTest::newRow("page at the int limit, negative page count")
            << QByteArray(R"("page":2147483647,"page_size":100,"page_count":-1)")
            << "解析交易记录响应失败: result 字段 page_count 超出范围" << QStringList{"1"};
        QTest::newRow("page at the int limit, 100 a page")
            << QByteArray(R"("page":2147483647,"page_size":100,"page_count":2147483647)")
            << "解析交易记录响应失败: result 字段 page 超出范围" << QStringList{"1"};
        QTest::newRow("page 0") << QByteArray(R"("page":0,"page_size":100,"page_count":3)")
                                << "解析交易记录响应失败: result 字段 page 超出范围" << QStringList{"1"};
        QTest::newRow("negative page size")
            << QByteArray(R"("page":1,"page_size":-100,"page_count":3)")
            << "解析交易记录响应失败: result 字段 page_size 超出范围" << QStringList{"1"};
        QTest::newRow("page 2 of 3") << QByteArray(R"("page":2,"page_size":60,"page_count":3)") << ""
                                     << QStringList{"1", "3"};
        QTest::newRow("last page") << QByteArray(R"("page":3,"page_size":60,"page_count":3)") << ""
                                   << QStringList{"1"};
    }

    void hostile_numbers()
    {
        QFETCH(QByteArray, numbers);
        QFETCH(QString, text);
        QFETCH(QStringList, asked);
        QByteArray rows;
        for (int i = 0; i < 60; ++i)
            rows +=
                QStringLiteral(R"(%1{"id":%2,"fund_code":"000001","fund_abbr":"甲基金","trade_type":"申购",)"
                               R"("trade_date":"2026-05-01","trade_amount":100,"trade_shares":100})")
                    .arg(i == 0 ? "" : ",")
                    .arg(i + 1)
                    .toUtf8();
        env->service->set_reply(pagination_path(), 200,
                                R"({"code":200,"message":"","result":{)" + numbers + R"(,"data":[)" + rows +
                                    "]}}");
        auto page = records_page();
        QSignalSpy texts(page.get(), &BasicWidget::status_bar_text_changed);
        page->refresh();
        if (!text.isEmpty()) {
            QTRY_COMPARE(env->boxes.count(), 1);
            QCOMPARE(env->boxes.texts().at(0), text);
            QCOMPARE(texts.last().at(0).toString(), text);
            QCOMPARE(page->transaction_tree->topLevelItemCount(), 0);
            QCOMPARE(page->paging.page(), 0);
            QVERIFY(!page->paging.in_flight());
        } else {
            QTRY_COMPARE(page->transaction_tree->topLevelItemCount(), 60);
        }
        QScrollBar *bar = page->transaction_tree->verticalScrollBar();
        if (bar->maximum() > 0 || QTest::qWaitFor([bar] { return bar->maximum() > 0; }, 500))
            bar->setValue(bar->maximum());
        QTRY_VERIFY(client_idle()); // a page asked would have reached the service
        QTRY_COMPARE(asked_pages(), asked);
        QCOMPARE(env->boxes.count(), text.isEmpty() ? 0 : 1);
    }
};

QTEST_MAIN(TestTransactionPaging)
#include "tst_transaction_paging.moc"
