// The heavily held stocks page against the stand-in service: the quarter-end report dates,
// paging by scroll with rows numbered across pages, a restart while scrolled, and the failures.
#include "fund_data/fund_heavily_held_stock_widget.h"

#include "common/clock.h"
#include "components/msg_box.h"
#include "components/view_notice.h"

#include "local_service_fixture.h"
#include "market_stats_test_support.h"

#include <QComboBox>
#include <QScrollBar>
#include <QTest>

namespace {
// Checks that the page loads its rows page by page as the table is scrolled, and that a failed
// page leaves the rows already loaded in place. The paging tests build a service, a box recorder
// and a widget, call refresh() and wait for the first 100 rows. Only then do they replace the
// canned reply and scroll, so that the replacement meets page 2 and not page 1. Replies arrive
// through the event loop, hence the QTRY_ waits before results are read. The report dates depend
// on Clock, which init() fixes and cleanup() resets around each test.
const QString path = QStringLiteral("/fund/fund_report_stock_cninfo");

QString page_of(const ServiceRequest &request)
{
    return request.query_value(QStringLiteral("page"));
}
} // namespace

class TestFundHeavilyHeldStock : public QObject
{
    Q_OBJECT

    NullHost host;

    // Scrolls to the end once the view has taken its rows into its scroll range.
    static void scroll_to_end(FundHeavilyHeldStockWidget &page)
    {
        // The scroll range is updated later than the item count, so a jump made at once could stop
        // at an outdated maximum. Maximum plus page step is roughly the number of rows: with 100
        // rows the wait ends when the sum reaches 99. If it times out, the macro returns from this
        // helper only and the bar is not moved.
        QScrollBar *bar = page.stock_table()->verticalScrollBar();
        const int rows = page.stock_table()->topLevelItemCount();
        QTRY_VERIFY(bar->maximum() + bar->pageStep() >= rows - 1);
        bar->setValue(bar->maximum());
    }

private slots:
    // With this date the newest quarter end is 31 March 2026, which is where 20260331 in the
    // expected queries comes from. The fixed date is static state, so cleanup() has to undo it
    // after each test.
    void init() { Clock::set_fixed(QDate(2026, 5, 26)); }
    void cleanup() { Clock::reset(); }

    void quarter_end_dates_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("newest");
        QTest::addColumn<int>("count");
        // 2017 to 2025 give 9 * 4 = 36 quarter ends, and 31 March 2026 makes 37.
        QTest::newRow("after a quarter end") << QDate(2026, 5, 26) << "20260331" << 37;
        // The quarter end that falls on today itself counts, so June is added to the 37 above.
        QTest::newRow("on a quarter end") << QDate(2026, 6, 30) << "20260630" << 38;
        // The fourth quarter of 2025 is not over yet: 4 * 8 + 3 = 35 dates, against 36 on 31
        // December.
        QTest::newRow("15 December") << QDate(2025, 12, 15) << "20250930" << 4 * (2025 - 2017) + 3;
        QTest::newRow("31 December") << QDate(2025, 12, 31) << "20251231" << 4 * (2025 - 2017) + 4;
        QTest::newRow("first of 2017") << QDate(2017, 3, 31) << "20170331" << 1;
    }

    void quarter_end_dates()
    {
        QFETCH(QDate, today);
        QFETCH(QString, newest);
        QFETCH(int, count);
        // Replaces the date set by init(). It has to come before the page is built, because the
        // combo is read below without a refresh().
        Clock::set_fixed(today);
        const QStringList dates = FundHeavilyHeldStockWidget::generate_quarter_end_dates(2017);
        QCOMPARE(dates.size(), count);
        // The generated list runs from oldest to newest, the reverse of the combo's order.
        QCOMPARE(dates.first(), QStringLiteral("20170331"));
        QCOMPARE(dates.last(), newest);
        FundHeavilyHeldStockWidget page(&host);
        QCOMPARE(page.combo_report_date()->currentText(), newest); // newest first and selected
    }

    void pages_by_scroll()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        MsgBox::Recorder boxes;
        FundHeavilyHeldStockWidget page(&host);
        // A fixed height far too small for 100 rows gives the table a scroll range, which the
        // paging depends on.
        page.resize(900, 500);
        page.show();
        StatusLog log(&page);
        page.refresh();
        QTRY_COMPARE(page.stock_table()->topLevelItemCount(), 100);
        // The whole query is compared, so an additional parameter or another order would fail
        // here.
        QCOMPARE(service->last_request(path).query.toString(), QStringLiteral("date=20260331&page=1"));
        QVERIFY(!service->last_request(path).has_header("Authorization"));
        // The date goes out as 20260331 but is shown with dashes.
        QCOMPARE(page.stock_table()->topLevelItem(0)->text(3), QStringLiteral("2026-03-31"));
        QCOMPARE(page.stock_table()->topLevelItem(5)->text(6), QStringLiteral("None"));
        QCOMPARE(page.stock_table()->topLevelItem(0)->foreground(1).color(), QColor("yellow"));
        QVERIFY(log.events.contains(QStringLiteral("text:完成查询基金重仓股.")));

        // Far from the end: nothing.
        page.stock_table()->verticalScrollBar()->setValue(page.stock_table()->verticalScrollBar()->maximum() -
                                                          21);
        QCOMPARE(service->request_count(path), 1);
        scroll_to_end(page);
        scroll_to_end(page); // while page 2 is in flight nothing more goes out
        QTRY_COMPARE(page.stock_table()->topLevelItemCount(), 200);
        QCOMPARE(service->request_count(path), 2);
        QCOMPARE(page_of(service->last_request(path)), QStringLiteral("2"));
        // Numbering goes on from the earlier page: index 100 is the first row of page 2 and shows
        // 101.
        QCOMPARE(page.stock_table()->topLevelItem(100)->text(0), QStringLiteral("101"));
        scroll_to_end(page);
        // The last page is a short one: 100 + 100 + 55 rows.
        QTRY_COMPARE(page.stock_table()->topLevelItemCount(), 255);
        QCOMPARE(page.stock_table()->topLevelItem(254)->text(0), QStringLiteral("255"));
        scroll_to_end(page); // every page shown
        // A scroll bar reports only a change of value, so it goes to the top first; the next jump
        // to the end is then a real scroll.
        page.stock_table()->verticalScrollBar()->setValue(0);
        scroll_to_end(page);
        // Three requests for three pages: reaching the end again after the last page asks for
        // nothing.
        QCOMPARE(service->request_count(path), 3);

        // A restart while scrolled: one request for page 1, and the next scroll asks for page 2.
        QVERIFY(page.stock_table()->verticalScrollBar()->value() > 0);
        // Choosing another date starts the load by itself, with no refresh() call.
        page.combo_report_date()->setCurrentText(QStringLiteral("20251231"));
        QCOMPARE(page.stock_table()->verticalScrollBar()->value(), 0); // at the top at once
        QTRY_VERIFY(page.stock_table()->topLevelItemCount() == 100);
        // Three requests before plus one for the new date. The bar's jump to the top and the
        // refilling of the table must not ask for a further page.
        QCOMPARE(service->request_count(path), 4);
        QCOMPARE(service->last_request(path).query.toString(), QStringLiteral("date=20251231&page=1"));
        QCOMPARE(page.stock_table()->topLevelItem(0)->text(0), QStringLiteral("1"));
        scroll_to_end(page);
        QTRY_COMPARE(page.stock_table()->topLevelItemCount(), 200);
        // The page counter started over with the new date; had it been kept, this scroll would not
        // ask for page 2.
        QCOMPARE(page_of(service->last_request(path)), QStringLiteral("2"));
        QCOMPARE(page.stock_table()->topLevelItem(100)->text(0), QStringLiteral("101"));
        QCOMPARE(boxes.count(), 0);
    }

    // Rows are numbered on across pages of the page's own size (100), whatever the reply's
    // page_size says.
    void row_numbers_from_the_own_page_size()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        MsgBox::Recorder boxes;
        FundHeavilyHeldStockWidget page(&host);
        page.resize(900, 500);
        page.show();
        page.refresh();
        QTRY_COMPARE(page.stock_table()->topLevelItemCount(), 100);
        // Set only after page 1 has come. Numbering by the reply's page_size would make the first
        // new row (2 - 1) * 20 + 1 = 21; by the page's own size it is 100 + 1 = 101.
        service->set_reply(path, 200,
                           q("{'code':200,'results':{'page':2,'page_size':20,'page_count':3,"
                             "'data':[{'股票代码':'600001'},{'股票代码':'600002'}]}}"));
        scroll_to_end(page);
        QTRY_COMPARE(page.stock_table()->topLevelItemCount(), 102);
        QCOMPARE(page.stock_table()->topLevelItem(100)->text(0), QStringLiteral("101"));
        QCOMPARE(page.stock_table()->topLevelItem(101)->text(0), QStringLiteral("102"));
        QCOMPARE(boxes.count(), 0);
    }

    // Elements of a page that are no objects are left out: the stocks around them are appended,
    // numbered on, without a box, and the status line says how many were left out.
    void rows_not_objects_left_out()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        MsgBox::Recorder boxes;
        FundHeavilyHeldStockWidget page(&host);
        page.resize(900, 500);
        page.show();
        page.refresh();
        QTRY_COMPARE(page.stock_table()->topLevelItemCount(), 100);
        // Attached after the first load, so that the log holds the texts of page 2 alone.
        StatusLog log(&page);
        // Five elements, of which 1, 'x' and null are no objects: two rows are added and three are
        // reported as left out.
        service->set_reply(path, 200,
                           q("{'code':200,'results':{'page':2,'page_count':3,"
                             "'data':[1,{'股票代码':'600001'},'x',null,{'股票代码':'600002'}]}}"));
        scroll_to_end(page);
        QTRY_COMPARE(page.stock_table()->topLevelItemCount(), 102);
        QCOMPARE(page.stock_table()->topLevelItem(100)->text(0), QStringLiteral("101"));
        // Only kept rows are counted: 600002 is the fifth element of the reply, yet its number is
        // 102 and not 105.
        QCOMPARE(page.stock_table()->topLevelItem(101)->text(0), QStringLiteral("102"));
        QCOMPARE(page.stock_table()->topLevelItem(101)->text(1), QStringLiteral("600002"));
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(log.with_prefix(QStringLiteral("text:")),
                 (QStringList{"text:开始查询基金重仓股...", "text:完成查询基金重仓股.",
                              "text:已略去3条无法读取的记录."}));
    }

    void failed_page_is_asked_again()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        MsgBox::Recorder boxes;
        FundHeavilyHeldStockWidget page(&host);
        page.resize(900, 500);
        page.show();
        page.refresh();
        QTRY_COMPARE(page.stock_table()->topLevelItemCount(), 100);
        // The HTTP status is 200 here and the failure lies in the body's code. The last argument
        // limits this reply to one request, so the second attempt gets the usual page 2.
        service->set_reply(path, 200, q("{'code':500,'message':'忙'}"), 1);
        scroll_to_end(page);
        QTRY_COMPARE(boxes.texts(), QStringList{QStringLiteral("查询基金重仓股失败:忙")});
        QCOMPARE(page.stock_table()->topLevelItemCount(), 100); // rows stay
        // Leaving the end and coming back is what triggers the second attempt.
        page.stock_table()->verticalScrollBar()->setValue(0);
        scroll_to_end(page);
        QTRY_COMPARE(page.stock_table()->topLevelItemCount(), 200);
        // Still page 2: a failure must not advance the page counter, or 100 stocks would be
        // skipped.
        QCOMPARE(page_of(service->last_request(path)), QStringLiteral("2"));
    }

    // Page 2 failing with HTTP 500 is marked below the rows, with its reason; the status line ends
    // with it, never with the end of the query; a click on the mark asks for page 2 again and the
    // mark goes once it came.
    void failed_page_marked_below_the_rows()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        MsgBox::Recorder boxes;
        FundHeavilyHeldStockWidget page(&host);
        page.resize(900, 500);
        page.show();
        page.refresh();
        QTRY_COMPARE(page.stock_table()->topLevelItemCount(), 100);
        StatusLog log(&page);
        service->set_reply(path, 500, q("{'error':'boom'}"), 1);
        scroll_to_end(page);
        // The box carries the short text only; the reason with the HTTP status is in the mark and
        // in the status line.
        QTRY_COMPARE(boxes.texts(), QStringList{QStringLiteral("查询基金重仓股请求失败.")});
        auto *footer = page.findChild<QWidget *>(QStringLiteral("next_page_footer"));
        QVERIFY(footer);
        QTRY_VERIFY(footer->isVisible());
        ViewNotice *notice = ViewNotice::shown_on(footer);
        QVERIFY(notice);
        const QString with_reason = QStringLiteral("查询基金重仓股请求失败: 服务器内部错误（HTTP 500）");
        QCOMPARE(notice->text(),
                 QStringLiteral("第2页载入失败\n") + with_reason + QStringLiteral("\n(点击此处重新载入)"));
        // The footer gets its place from the layout, which may settle only after it is shown, so
        // the position is waited for.
        QTRY_VERIFY(footer->geometry().top() > page.stock_table()->geometry().bottom());
        QCOMPARE(page.stock_table()->topLevelItemCount(), 100); // rows stay, readable
        // The notice belongs to the footer and must not cover the table, whose rows remain usable.
        QVERIFY(!ViewNotice::shown_on(page.stock_table()));
        const QStringList texts = log.with_prefix(QStringLiteral("text:"));
        QVERIFY2(texts.contains(QStringLiteral("text:") + with_reason), qPrintable(texts.join(u'|')));
        QVERIFY2(!texts.contains(QStringLiteral("text:完成查询基金重仓股.")), qPrintable(texts.join(u'|')));

        QTest::mouseClick(notice, Qt::LeftButton);
        QTRY_COMPARE(page.stock_table()->topLevelItemCount(), 200);
        QCOMPARE(page_of(service->last_request(path)), QStringLiteral("2"));
        QTRY_VERIFY(!footer->isVisible());
        // Still the one box of the failure: the successful retry adds none.
        QCOMPARE(boxes.count(), 1);
    }

    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        // An HTTP error and a 204, which is a success status without a body, give different texts:
        // the first names the request as failed, the second does not.
        QTest::newRow("http 500") << 500 << QByteArray("{}") << "查询基金重仓股请求失败.";
        QTest::newRow("http 204") << 204 << QByteArray() << "查询基金重仓股失败.";
        QTest::newRow("not json") << 200 << QByteArray("oops")
                                  << "解析基金重仓股数据异常:返回内容不是有效的 JSON";
        QTest::newRow("code 500") << 200 << q("{'code':500,'message':'x'}") << "查询基金重仓股失败:x";
        QTest::newRow("empty") << 200 << q("{'code':200,'results':{'page_count':0,'data':[]}}")
                               << "查询基金重仓股为空.";
        // The rows are read from "results"; under "result" they are not found, so the reply counts
        // as empty although it holds an element.
        QTest::newRow("singular result")
            << 200 << q("{'code':200,'result':{'page_count':1,'data':[{}]}}") << "查询基金重仓股为空.";
        // An unreadable page_count fails the whole reply, and the one element in data is not shown
        // either.
        QTest::newRow("page_count text") << 200 << q("{'code':200,'results':{'page_count':'x','data':[{}]}}")
                                         << "解析基金重仓股数据异常:page_count 不是整数";
    }

    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        refresh_to_one_box<FundHeavilyHeldStockWidget>(&host, path, status, body, [&](auto &shown) {
            QCOMPARE(shown.boxes.texts().first(), text);
            QCOMPARE(shown.page.stock_table()->topLevelItemCount(), 0);
        });
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its generated moc
// code has to be included below.
QTEST_MAIN(TestFundHeavilyHeldStock)
#include "tst_fund_heavily_held_stock_widget.moc"
