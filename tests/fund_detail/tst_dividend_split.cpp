// The dividend and split tabs against the stand-in service, and the announcement link.

#include "fund_detail/fund_dividend_widget.h"
#include "fund_detail/fund_split_widget.h"

#include "common/service_client.h"
#include "components/msg_box.h"
#include "components/site_links.h"
#include "detail_test_parts.h"
#include "local_service_fixture.h"
#include "temp_home.h"

#include <QDesktopServices>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

namespace {

// Drives the dividend page, the split page and the announcement links against a local service
// whose replies can be replaced per path. Most cases follow one path: build a page, call
// query_data(), let the event loop run until rows or finished replies arrive, then read the tree
// widgets. Web links that would leave the program land in a UrlCatcher, and message boxes are
// recorded, so both can be counted. Canned replies must be set before the query_data() meant to
// receive them, and init() and cleanup() rebuild the shared fixtures around each case and data
// row.
const QString fund_code = QStringLiteral("000001");
const QString dividend_path = QStringLiteral("/fund/fund_dividend_by_fund_code");
const QString announcement_path = QStringLiteral("/fund/fund_announcement_dividend_em");
const QString split_path = QStringLiteral("/fund/fund_split_by_fund_code");

using detail_test::column;

} // namespace

// Stands in for the browser. QDesktopServices calls open() by its name, so the method must stay a
// slot (or otherwise invokable) taking one QUrl, and renaming it means changing the strings in
// init() too.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls << url; }
};

class TestDividendSplit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void announcement_link_data();
    void announcement_link();
    void dividends_and_announcements();
    void announcement_click_opens_only_valid_links();
    void dividend_failures_are_silent();
    void splits_listed_with_four_decimals();
    void split_failures_data();
    void split_failures();

private:
    std::unique_ptr<TempHome> home_;
    std::unique_ptr<LocalServiceFixture> service_;
    std::unique_ptr<MsgBox::Recorder> boxes_;
    // QDesktopServices keeps just a plain pointer to this object, so it has to outlive the handler
    // registration.
    std::unique_ptr<UrlCatcher> catcher_;
};

void TestDividendSplit::init()
{
    home_ = std::make_unique<TempHome>();
    service_ = std::make_unique<LocalServiceFixture>(20);
    QVERIFY(service_->isValid());
    boxes_ = std::make_unique<MsgBox::Recorder>();
    catcher_ = std::make_unique<UrlCatcher>();
    // Both schemes are caught, so that even a link wrongly built on an http base would be counted
    // rather than opened on the desktop.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), catcher_.get(), "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), catcher_.get(), "open");
}

void TestDividendSplit::cleanup()
{
    // The handlers go first, while the catcher they point to still exists; the fixtures then go in
    // the reverse order of their creation.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    // The environment belongs to the whole process: a base address set by one case would otherwise
    // carry over into the next.
    qunsetenv("TAMREL_ANNOUNCEMENT_URL");
    catcher_.reset();
    boxes_.reset();
    service_.reset();
    home_.reset();
}

// Each row gives a base address, a fund code and a report id with the link they must produce; an
// empty link means the input is refused.
void TestDividendSplit::announcement_link_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("report_id");
    QTest::addColumn<QString>("link");
    const QString site = QStringLiteral("https://notice.example/gonggao/");
    QTest::newRow("good") << site << "000001"
                          << "AN2024_01-x" << site + "000001,AN2024_01-x.html";
    // The missing slash is added: ".../gonggao" with 123456 and 7 gives
    // ".../gonggao/123456,7.html".
    QTest::newRow("base without slash") << "https://notice.example/gonggao"
                                        << "123456"
                                        << "7" << site + "123456,7.html";
    // This row and the next three hold ids that could change the path, query or fragment of the
    // link, or leave it without an id.
    QTest::newRow("path in id") << site << "000001"
                                << "../x" << QString();
    QTest::newRow("query in id") << site << "000001"
                                 << "?a" << QString();
    QTest::newRow("fragment in id") << site << "000001"
                                    << "#" << QString();
    QTest::newRow("empty id") << site << "000001"
                              << "" << QString();
    QTest::newRow("short code") << site << "00001"
                                << "AN1" << QString();
    QTest::newRow("code with letter") << site << "00000a"
                                      << "AN1" << QString();
    // Six full-width digits have the right length and count as digits in Unicode, so this row
    // fails if the code check accepts more than ASCII 0 to 9.
    QTest::newRow("wide digits") << site << QString::fromUtf8("００００００") << "AN1" << QString();
    // An http base is passed over for the built-in one. The expected link is worked out while the
    // table is built, before announcement_link() sets the variable.
    QTest::newRow("http base ignored") << "http://notice.example/gonggao/"
                                       << "000001"
                                       << "AN1" << SiteLinks::announcement_base() + "000001,AN1.html";
}

void TestDividendSplit::announcement_link()
{
    QFETCH(QString, base);
    QFETCH(QString, code);
    QFETCH(QString, report_id);
    QFETCH(QString, link);
    // Set per row within one process, so the link code has to read the variable at the call and
    // not keep an earlier value.
    qputenv("TAMREL_ANNOUNCEMENT_URL", base.toUtf8());
    QCOMPARE(SiteLinks::announcement_page(code, report_id).toString(), link);
    QCOMPARE(SiteLinks::open_announcement_page(code, report_id), !link.isEmpty());
    // The catcher is new for each row, so the count is exactly this row's: one for a good link,
    // none for a refused one.
    QCOMPARE(catcher_->urls.size(), link.isEmpty() ? 0 : 1);
}

void TestDividendSplit::dividends_and_announcements()
{
    fund_detail::FundDividendWidget page(fund_code);
    // Building the page sends nothing; loading starts with query_data().
    QCOMPARE((*service_)->request_count(), 0);
    page.query_data();
    // Dividends and announcements come in two separate replies, so each list is waited for on its
    // own.
    QTRY_VERIFY(page.table->topLevelItemCount() > 0);
    QTRY_COMPARE(page.tw_announcement->topLevelItemCount(), 5);

    const QStringList years = column(page.table, 0);
    QCOMPARE(years.first(), QStringLiteral("2025"));
    QCOMPARE(page.table->topLevelItem(1)->text(3), QStringLiteral("每份派现金0.1元"));
    QVERIFY(column(page.table, 3).first().startsWith(QStringLiteral("每份派现金")));

    // Newest first; the two announcements of the same moment keep the reply's order.
    QCOMPARE(column(page.tw_announcement, 1),
             QStringList({"2025-12-08", "2025-12-08", "2024-12-06", "2023-12-05", "2022-11-30"}));
    QVERIFY(page.tw_announcement->topLevelItem(0)->text(0).endsWith(QStringLiteral("第2次分红公告")));
    QVERIFY(page.tw_announcement->topLevelItem(1)->text(0).endsWith(QStringLiteral("第4次分红公告")));

    // Reloading replaces the rows.
    const int dividends = page.table->topLevelItemCount();
    // The row count is the same before and after a reload, so waiting on it would pass at once on
    // the old rows. The spy, made before the query, waits for both replies instead.
    QSignalSpy finished(net::ServiceClient::manager(), &QNetworkAccessManager::finished);
    page.query_data();
    QTRY_COMPARE(finished.count(), 2);
    QCOMPARE(page.table->topLevelItemCount(), dividends);

    page.resize(998, 600);
    page.show();
    // Column widths follow the page's size only once the shown page has been laid out, hence the
    // retrying compare.
    QTRY_COMPARE(page.table->columnWidth(4), 199);
    QCOMPARE(page.tw_announcement->columnWidth(0), 500);
    QVERIFY(boxes_->texts().isEmpty());
}

void TestDividendSplit::announcement_click_opens_only_valid_links()
{
    // The base has no final slash here, so the link expected below also depends on the slash being
    // added.
    qputenv("TAMREL_ANNOUNCEMENT_URL", "https://notice.example/gonggao");
    (*service_)->set_reply(
        announcement_path, 200,
        R"({"code":200,"data":[{"公告标题":"好","公告日期":"2024-03-01T15:30:00.000","报告ID":"AN1"},)"
        R"({"公告标题":"坏","公告日期":"2024-02-28T09:00:00","报告ID":"../x?a#"},)"
        R"({"公告标题":3,"公告日期":{"value":1},"报告ID":"AN3"}]})");
    fund_detail::FundDividendWidget page(fund_code);
    page.query_data();
    QTRY_COMPARE(page.tw_announcement->topLevelItemCount(), 3);
    // A title or date that is no text reads "--", as on the announcements tab.
    QCOMPARE(page.tw_announcement->topLevelItem(2)->text(0), QStringLiteral("--"));
    QCOMPARE(page.tw_announcement->topLevelItem(2)->text(1), QStringLiteral("--"));
    // Only the form with milliseconds is cut to its date: "2024-03-01T15:30:00.000" reads
    // "2024-03-01", while the stamp without them, checked next, stays whole.
    QCOMPARE(page.tw_announcement->topLevelItem(0)->text(1), QStringLiteral("2024-03-01"));
    // A stamp in another form is shown as received.
    QCOMPARE(page.tw_announcement->topLevelItem(1)->text(1), QStringLiteral("2024-02-28T09:00:00"));

    // The signal is emitted directly instead of clicking, which lets the case name the column: 1
    // here and 0 below, so a click beside the title opens the link too.
    emit page.tw_announcement->itemClicked(page.tw_announcement->topLevelItem(0), 1);
    QCOMPARE(catcher_->urls,
             QList<QUrl>({QUrl(QStringLiteral("https://notice.example/gonggao/000001,AN1.html"))}));
    emit page.tw_announcement->itemClicked(page.tw_announcement->topLevelItem(1), 0);
    // The id "../x?a#" gives no link, so the count stays at the one address from the first click.
    QCOMPARE(catcher_->urls.size(), 1);
}

// Loads good rows first, then two rounds of bad replies; the rows must survive both and no box may
// appear. The lists differ on an empty reply: announcements keep their five rows, dividends are
// cleared.
void TestDividendSplit::dividend_failures_are_silent()
{
    fund_detail::FundDividendWidget page(fund_code);
    page.query_data();
    QTRY_VERIFY(page.table->topLevelItemCount() > 0);
    QTRY_COMPARE(page.tw_announcement->topLevelItemCount(), 5);
    const int dividends = page.table->topLevelItemCount();

    QSignalSpy finished(net::ServiceClient::manager(), &QNetworkAccessManager::finished);
    (*service_)->set_reply(dividend_path, 500, R"({"error":"boom"})");
    (*service_)->set_reply(announcement_path, 200, R"({"code":200,"data":[]})");
    page.query_data();
    // Both replies must be in before the canned ones are changed, or a request of this round could
    // get the next round's answer. The spy's count runs on, so the second round ends at 4.
    QTRY_COMPARE(finished.count(), 2);
    (*service_)->set_reply(dividend_path, 200, R"({"code":500,"message":"x"})");
    (*service_)->set_reply(announcement_path, 200, R"({"code":200})");
    page.query_data();
    QTRY_COMPARE(finished.count(), 4);
    QCOMPARE(page.table->topLevelItemCount(), dividends);
    QCOMPARE(page.tw_announcement->topLevelItemCount(), 5);
    QVERIFY(boxes_->texts().isEmpty());

    // An empty dividend list empties the list; an unreadable record date shows "--".
    (*service_)->set_reply(dividend_path, 200,
                           R"({"code":200,"data":[{"record_date":"2024/06/01","dividend":"0.02"}]})");
    page.query_data();
    QTRY_COMPARE(page.table->topLevelItemCount(), 1);
    QCOMPARE(page.table->topLevelItem(0)->text(0), QStringLiteral("--"));
    QCOMPARE(page.table->topLevelItem(0)->text(3), QStringLiteral("每份派现金0.02元"));
    (*service_)->set_reply(dividend_path, 200, R"({"code":200,"data":[]})");
    page.query_data();
    QTRY_COMPARE(page.table->topLevelItemCount(), 0);
}

void TestDividendSplit::splits_listed_with_four_decimals()
{
    fund_detail::FundSplitWidget page(fund_code);
    QCOMPARE(page.split_table->columnCount(), 6);
    page.query_data();
    QTRY_COMPARE(page.split_table->topLevelItemCount(), 3);
    QCOMPARE(column(page.split_table, 0), QStringList({"0", "1", "2"}));
    QCOMPARE(column(page.split_table, 1), QStringList({fund_code, fund_code, fund_code}));
    QCOMPARE(column(page.split_table, 5), QStringList({"2.0000", "1.0235", "1.5000"}));
    QVERIFY(page.split_table->topLevelItem(0)->font(5).bold());
    QVERIFY(page.split_list && page.split_list->size() == 3);
    QVERIFY(boxes_->texts().isEmpty());

    // A conversion that is not a number shows "--" and the rows after it are still listed.
    (*service_)->set_reply(split_path, 200,
                           R"({"code":200,"data":[{"fund_code":"000001","split_conversion":"abc"},)"
                           R"({"fund_code":"000001","split_conversion":1.23456},)"
                           R"({"fund_code":"000001","split_conversion":1e300}]})");
    page.query_data();
    // Past the column's width a conversion is written in exponent form.
    QTRY_COMPARE(column(page.split_table, 5), QStringList({"--", "1.2346", "1.0000e+300"}));
    // Each table row keeps its row object.
    const QVariantMap kept = page.split_table->topLevelItem(0)->data(0, Qt::UserRole).toMap();
    // The row object keeps the value as received, "abc", although the cell shows "--".
    QCOMPARE(kept, (QVariantMap{{"fund_code", "000001"}, {"split_conversion", "abc"}}));
    // The reply carries just two fields; this column has no value and reads "None".
    QCOMPARE(page.split_table->topLevelItem(0)->text(2), QStringLiteral("None"));
}

// An empty text means that no box is expected. A refusing status brings the fixed sentence, a
// refusing code adds the service's message, and a body that is not a JSON object stays silent.
void TestDividendSplit::split_failures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::newRow("HTTP 500") << 500 << QByteArray(R"({"error":"x"})") << "查询基金拆分失败.";
    QTest::newRow("code 500") << 200 << QByteArray(R"({"code":500,"message":"维护中"})")
                              << "查询基金拆分失败:维护中";
    // The code must be a number: the text "200" is refused even though the rest of the reply is
    // well formed.
    QTest::newRow("code as text") << 200 << QByteArray(R"({"code":"200","data":[]})")
                                  << "查询基金拆分失败:返回的 code 类型不正确";
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << QString();
    QTest::newRow("JSON but no object") << 200 << QByteArray(R"([{"code":200}])") << QString();
    QTest::newRow("a text") << 200 << QByteArray(R"("x")") << QString();
}

void TestDividendSplit::split_failures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    fund_detail::FundSplitWidget page(fund_code);
    page.query_data();
    // The good load comes first so that the three rows found at the end show that the failure left
    // the table alone. It also ends before the spy is made, so one finished reply is the failing
    // one.
    QTRY_COMPARE(page.split_table->topLevelItemCount(), 3);

    (*service_)->set_reply(split_path, status, body);
    QSignalSpy finished(net::ServiceClient::manager(), &QNetworkAccessManager::finished);
    page.query_data();
    QTRY_COMPARE(finished.count(), 1);
    if (text.isEmpty()) {
        QCOMPARE(boxes_->count(), 0);
    } else {
        // Checked before first() is called on the lists below, since first() must not be used on
        // an empty list; a failed compare leaves the function here.
        QCOMPARE(boxes_->count(), 1);
        QCOMPARE(boxes_->texts().first(), text);
        QCOMPARE(boxes_->titles().first(), QStringLiteral("异常"));
        QCOMPARE(boxes_->shown().first().icon, QMessageBox::Critical);
    }
    QCOMPARE(page.split_table->topLevelItemCount(), 3);
}

// Supplies main(). The moc output has to be included in this source because the Q_OBJECT classes
// are declared here and not in a header.
QTEST_MAIN(TestDividendSplit)
#include "tst_dividend_split.moc"
