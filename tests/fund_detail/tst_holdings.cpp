/*
 * Drives the stock, bond and industry holdings pages of a fund against a test service and reads
 * back what they show. A test usually puts a reply, delay or fault into the service, then causes a
 * request with query_data() or a change of the year combo, lets the event loop run until the reply
 * is handled, and compares rows, table cells, bars and message boxes. The pages are mostly handled
 * through HoldingYearPage, so one test body serves several of them by way of data rows. Quarter
 * changes send nothing and are checked at once. The fixed expectations need a current date for
 * which 2025 is the first year offered and has three quarters.
 */
#include "chart_animations.h"
#include "client_idle.h"
#include "detail_test_parts.h"

#include "common/clock.h"
#include "common/service_client.h"
#include "components/msg_box.h"
#include "fund_detail/fund_bond_hold_widget.h"
#include "fund_detail/fund_detail_widget.h"
#include "fund_detail/fund_industry_hold_widget.h"
#include "fund_detail/fund_stock_hold_widget.h"
#include "fund_detail/holding_view.h"
#include "test_database.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QValueAxis>

#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

namespace {

// The signs "载入中…" shown in `area`: the badge over figures that stay readable, or the notice that
// covers a view without figures of its own.
QList<const QLabel *> loading_signs_in(const QWidget *area)
{
    QList<const QLabel *> signs;
    // isHidden() is about the label's own state, while isVisible() would also be false when a
    // parent is not on screen. A sign in a page that was never shown is therefore still found.
    for (const QLabel *label : area->findChildren<QLabel *>())
        if (!label->isHidden() && label->text() == QStringLiteral("载入中…"))
            signs << label;
    return signs;
}

// Test data rows carry this as an int, and the test functions cast it back with Page(page) before
// calling make_page() or path_of().
enum class Page { Stock, Bond, Industry };

// The paths serve both for planting replies and for counting requests, so they must equal what the
// pages ask for. With a different path a planted reply would not reach the page.
const QString STOCK_PATH = QStringLiteral("/fund/fund_portfolio_stock_hold");
const QString BOND_PATH = QStringLiteral("/fund/fund_portfolio_bond_hold");
const QString INDUSTRY_PATH = QStringLiteral("/fund/fund_portfolio_industry_allocation");

// Builds the page without a parent, so the caller's unique_ptr is its only owner and deletes it at
// the end of the test.
std::unique_ptr<HoldingYearPage> make_page(Page page, const QString &code)
{
    switch (page) {
    case Page::Stock:
        return std::make_unique<FundStockHoldWidget>(code);
    case Page::Bond:
        return std::make_unique<FundBondHoldWidget>(code);
    case Page::Industry:
        return std::make_unique<FundIndustryHoldWidget>(code);
    }
    // Reached only when an int cast to Page matches none of the enumerators; the switch has no
    // default.
    return nullptr;
}

// Anything that is neither Stock nor Bond gets the industry path, so a new enumerator needs its
// own branch here as well as in make_page().
QString path_of(Page page)
{
    return page == Page::Stock ? STOCK_PATH : page == Page::Bond ? BOND_PATH : INDUSTRY_PATH;
}

// Reads the cells from top to bottom, so comparing the result with a list checks the order of the
// rows as well as their text.
QStringList column(const QTreeWidget *table, int col)
{
    QStringList cells;
    for (int i = 0; i < table->topLevelItemCount(); ++i)
        cells << table->topLevelItem(i)->text(col);
    return cells;
}

// Gives an empty list both when the chart has no series and when its series has no bar set, so
// tests can treat the two as "no bars". Only the first set is read: one value per holding, in
// drawing order.
QList<double> bar_values(const HoldingYearPage &page)
{
    QList<double> values;
    const QBarSeries *series = page.bar_chart().series();
    if (!series || series->barSets().isEmpty())
        return values;
    const QBarSet *set = series->barSets().first();
    for (int i = 0; i < set->count(); ++i)
        values << set->at(i);
    return values;
}

// The share is taken as json so that a test can send it as text ("5.50") or as a number (5.5). The
// season is the whole text of the report, from which the row's quarter is told.
json stock_row(const QString &name, const json &share, const QString &season)
{
    json row;
    // Makes a six-digit code from the name: "6" and the hash's last five decimal digits, padded
    // with zeros. A remainder of 42 gives "600042". The code is text, since a number would be
    // shown as "--".
    row["股票代码"] = QStringLiteral("6%1").arg(qHash(name) % 100000, 5, 10, QLatin1Char('0')).toStdString();
    row["股票名称"] = name.toStdString();
    row["占净值比例"] = share;
    row["持股数"] = "12.5";
    row["持仓市值"] = "345.60";
    row["季度"] = season.toStdString();
    return row;
}

// Wraps the rows as a successful answer. The "code" in the body is separate from the HTTP status,
// which set_reply() takes on its own; the failure tests vary the two independently.
QByteArray envelope(const json &data)
{
    json body;
    body["code"] = 200;
    body["message"] = "success";
    body["data"] = data;
    return QByteArray::fromStdString(body.dump());
}

} // namespace

// Qt Test runs the private slots as tests in the order declared. A slot whose name ends in _data
// fills the table for the slot of the same name without the ending, which then runs once per row.
class TestHoldings : public detail_test::HoldingsTestBase
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void year_and_quarter_lists_data();
    void year_and_quarter_lists();
    void stock_page_shows_the_ten_largest_of_the_quarter();
    void every_bar_keeps_its_own_name();
    void code_sent_as_a_number_is_no_code();
    void industry_page_matches_the_quarter_end_date();
    void each_page_loads_the_year_from_the_service_data();
    void each_page_loads_the_year_from_the_service();
    void superseded_year_reply_is_dropped();
    void unreadable_serial_number_keeps_the_rows_data();
    void unreadable_serial_number_keeps_the_rows();
    void fractional_serial_number_is_cut_data();
    void fractional_serial_number_is_cut();
    void empty_year_empties_the_page();
    void failures_show_one_box_and_keep_the_page_data();
    void failures_show_one_box_and_keep_the_page();
    void quarter_changes_while_the_bars_are_animated_data();
    void quarter_changes_while_the_bars_are_animated();
    void load_shows_a_busy_sign_until_it_ends_data();
    void load_shows_a_busy_sign_until_it_ends();

private:
    // Waits until `count` more replies of the process have finished.
    bool wait_replies(QSignalSpy &spy, int count)
    {
        // The count is the spy's total since it was created, not since the last call. The spy must
        // therefore exist before the request whose reply is awaited, and a second wait on the same
        // spy needs the higher total. Gives false after five seconds.
        return QTest::qWaitFor([&] { return spy.count() >= count; }, 5000);
    }
};

// Runs before each test function and again before each data row. When start() fails, the QVERIFY
// here keeps the test function from running without its service.
void TestHoldings::init()
{
    QVERIFY(start());
}

// Runs after each test function and data row, so each start() is matched by a stop() before the
// next one.
void TestHoldings::cleanup()
{
    stop();
}

void TestHoldings::year_and_quarter_lists_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("first_year");
    QTest::addColumn<QStringList>("first_year_quarters");

    // Newest quarter first: index 0 of the quarter combo is the latest one, which other tests rely
    // on when they select by index.
    const QStringList all{"4季度", "3季度", "2季度", "1季度"};
    QTest::newRow("january: last year, all quarters") << QDate(2026, 1, 15) << "2025年" << all;
    // The last day of a quarter does not yet count as past it: on March 31 the first quarter of
    // 2026 is missing, and with no quarter to offer, 2026 itself is left out of the years.
    QTest::newRow("march 31: still last year") << QDate(2026, 3, 31) << "2025年" << all;
    QTest::newRow("may") << QDate(2026, 5, 2) << "2026年" << QStringList{"1季度"};
    QTest::newRow("august") << QDate(2026, 8, 30) << "2026年" << QStringList{"2季度", "1季度"};
    QTest::newRow("november") << QDate(2026, 11, 1) << "2026年" << QStringList{"3季度", "2季度", "1季度"};
}

void TestHoldings::year_and_quarter_lists()
{
    QFETCH(QDate, today);
    QFETCH(QString, first_year);
    QFETCH(QStringList, first_year_quarters);

    const QStringList years = holding_view::year_entries(today);
    QCOMPARE(years.size(), 5);
    QCOMPARE(years.first(), first_year);
    // Five years in a row, newest first: with "2026年" at the top the last entry is 2026 - 4,
    // "2022年".
    QCOMPARE(years.last(), QStringLiteral("%1年").arg(holding_view::year_of_entry(first_year) - 4));
    QCOMPARE(holding_view::quarter_entries(holding_view::year_of_entry(first_year), today),
             first_year_quarters);
    // The second year is over on any of these dates, so it has all four quarters even when the
    // first year has just one.
    QCOMPARE(holding_view::quarter_entries(holding_view::year_of_entry(years.at(1)), today),
             (QStringList{"4季度", "3季度", "2季度", "1季度"}));
}

// A stock or bond code sent as a number has lost its leading zeros: it reads "--".
void TestHoldings::code_sent_as_a_number_is_no_code()
{
    const QString q3 = QStringLiteral("2025年3季度股票投资明细");
    // The shares fall from 9.80 to 5 so that sorting by share keeps the rows in the order written
    // here, and the expected codes can be listed in the same order.
    json data =
        json::array({stock_row("甲", "9.80", q3), stock_row("乙", "7.50", q3), stock_row("丙", "5", q3)});
    data[0]["股票代码"] = 1941;
    // The same digits as text keep their zeros and are shown unchanged, which tells a wrong kind
    // of value apart from an unusual code.
    data[1]["股票代码"] = "001941";
    data[2]["股票代码"] = json::object({{"value", 1941}});
    service->service().set_reply(STOCK_PATH, 200, envelope(data));
    FundStockHoldWidget stocks(code);
    stocks.query_data();
    QTRY_COMPARE(stocks.table()->topLevelItemCount(), 3);
    QCOMPARE(column(stocks.table(), 1), (QStringList{"--", "001941", "--"}));

    json bond;
    bond["序号"] = 1;
    bond["债券代码"] = 19001;
    bond["债券名称"] = "国债";
    bond["占净值比例"] = "5";
    bond["季度"] = "2025年3季度债券投资明细";
    // The bond page reads its own field names, so the rule is checked there with a separate reply.
    service->service().set_reply(path_of(Page::Bond), 200, envelope(json::array({bond})));
    const std::unique_ptr<HoldingYearPage> bonds = make_page(Page::Bond, code);
    bonds->query_data();
    QTRY_COMPARE(bonds->table()->topLevelItemCount(), 1);
    QCOMPARE(column(bonds->table(), 1), QStringList{"--"});
}

void TestHoldings::stock_page_shows_the_ten_largest_of_the_quarter()
{
    // Twelve stocks of the third quarter in no order (a tie at 5.5, a text "7.50", one unreadable
    // share), and two of the second quarter.
    const QString q3 = QStringLiteral("2025年3季度股票投资明细");
    const QString q2 = QStringLiteral("2025年2季度股票投资明细");
    json data = json::array();
    data.push_back(stock_row("丙", "3.10", q3));
    data.push_back(stock_row("甲", "9.80", q3));
    data.push_back(stock_row("并列一", "5.50", q3));
    data.push_back(stock_row("乙", "7.50", q3));
    // The largest share of all, but of another quarter: it would head the table if the ten were
    // chosen before the quarter was filtered.
    data.push_back(stock_row("二季度", "20.00", q2));
    // Equal to the "5.50" above although sent as a number. The tie must keep the order received,
    // so this row comes fourth, after 并列一.
    data.push_back(stock_row("并列二", 5.5, q3));
    data.push_back(stock_row("丁", "2.00", q3));
    data.push_back(stock_row("戊", "1.00", q3));
    data.push_back(stock_row("己", "0.90", q3));
    // A share that cannot be read ranks below 0.60. Of the twelve rows of the quarter, this one
    // and 壬 are the two that do not fit into ten.
    data.push_back(stock_row("不明", "n/a", q3));
    data.push_back(stock_row("庚", "0.80", q3));
    data.push_back(stock_row("辛", "0.70", q3));
    data.push_back(stock_row("壬", "0.60", q3));
    data.push_back(stock_row("二季度乙", "1.00", q2));
    service->service().set_reply(STOCK_PATH, 200, envelope(data));

    FundStockHoldWidget page(code);
    QCOMPARE(page.combo_year()->currentText(), QStringLiteral("2025年"));
    // The quarters are filled in by a handled reply, so the combo is empty until the first load
    // ends, while the year is already chosen.
    QCOMPARE(page.combo_quarter()->count(), 0);
    page.query_data();
    QTRY_COMPARE(page.table()->topLevelItemCount(), 10);

    const ServiceRequest request = service->service().last_request(STOCK_PATH);
    QCOMPARE(request.query_value("symbol"), code);
    QCOMPARE(request.query_value("year"), QStringLiteral("2025"));
    // All 14 rows received are kept, both quarters and the unreadable share included; the filter
    // and the limit of ten apply only to what is shown.
    QCOMPARE(page.hold_list().size(), 14);
    QCOMPARE(page.combo_quarter()->currentText(), QStringLiteral("3季度"));

    const QStringList names{"甲", "乙", "并列一", "并列二", "丙", "丁", "戊", "己", "庚", "辛"};
    QCOMPARE(column(page.table(), 2), names);
    QCOMPARE(column(page.table(), 0), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    // The cell keeps the form in which the share was sent: the text "7.50" retains its last zero,
    // while the number 5.5 becomes "5.5%".
    QCOMPARE(page.table()->topLevelItem(1)->text(3), QStringLiteral("7.50%"));
    QCOMPARE(page.table()->topLevelItem(3)->text(3), QStringLiteral("5.5%"));
    QCOMPARE(page.table()->topLevelItem(0)->text(6), q3);
    QCOMPARE(bar_values(page), (QList<double>{9.8, 7.5, 5.5, 5.5, 3.1, 2.0, 1.0, 0.9, 0.8, 0.7}));
    QCOMPARE(page.bar_chart().axis_x()->categories(), names);
    // The value axis ends exactly at the largest share of the quarter shown, not at the 20.00 of
    // the second quarter.
    QCOMPARE(page.bar_chart().axis_y()->max(), 9.8);
    QCOMPARE(page.bar_chart().axis_y()->labelFormat(), QStringLiteral("%.2f%%"));

    // A quarter change filters what was received: no request.
    const int requests = service->service().request_count(STOCK_PATH);
    // The table is compared straight after the change, without waiting: filtering has to be
    // finished when setCurrentIndex() returns.
    page.combo_quarter()->setCurrentIndex(1);
    QCOMPARE(column(page.table(), 2), (QStringList{"二季度", "二季度乙"}));
    // A quarter without rows: empty table, an empty chart (no bars and no axis whose title would
    // stand apart from any plot).
    page.combo_quarter()->setCurrentIndex(2);
    QCOMPARE(page.table()->topLevelItemCount(), 0);
    QVERIFY(bar_values(page).isEmpty());
    QCOMPARE(page.bar_chart().axis_x(), nullptr);
    QCOMPARE(page.bar_chart().axis_y(), nullptr);
    QCOMPARE(service->service().request_count(STOCK_PATH), requests);
}

// Two holdings of one short name (an A and an H share) and holdings without a name: the category
// axis drops repeated and empty names, which would move every later bar onto another holding's name.
// A name of the wrong kind shows "--", in the table and under its bar.
void TestHoldings::every_bar_keeps_its_own_name()
{
    const QString q3 = QStringLiteral("2025年3季度股票投资明细");
    // The shares fall from row to row, so the rows stay in this order and each expected name can
    // be matched with its bar by position.
    json data = json::array();
    data.push_back(stock_row("平安", "9.00", q3));
    data.push_back(stock_row("平安", "6.00", q3));
    data.push_back(stock_row("", "5.00", q3));
    json nameless = stock_row("无名", "4.00", q3);
    // A missing name and the empty one above it must both come out as an empty cell, unlike the
    // object below.
    nameless.erase("股票名称");
    data.push_back(nameless);
    data.push_back(stock_row("<b>乙</b>", "3.00", q3));
    data.push_back(stock_row("平安", "2.00", q3));
    json wrong_kind = stock_row("对象", "1.00", q3);
    wrong_kind["股票名称"] = {{"value", "丙"}};
    data.push_back(wrong_kind);
    service->service().set_reply(STOCK_PATH, 200, envelope(data));

    // Declared before the window so that it is destroyed after it.
    TestDatabase database;
    QVERIFY(database.isValid());
    FundDetailWidget window(code);
    window.tabs_view->setCurrentIndex(5);
    // Read only after the tab was selected, because the page is built when its tab is first shown.
    auto *page = qobject_cast<FundStockHoldWidget *>(window.tabs_view->widget(5));
    QVERIFY(page);
    QTRY_COMPARE(page->table()->topLevelItemCount(), 7);

    // A name of the wrong kind (an object) shows "--".
    const QStringList names{"平安", "平安", "", "", "<b>乙</b>", "平安", "--"};
    QCOMPARE(column(page->table(), 2), names);
    QCOMPARE(bar_values(*page), (QList<double>{9.0, 6.0, 5.0, 4.0, 3.0, 2.0, 1.0}));
    // One category per bar, each reading its own holding's name (escaped for the axis's rich text).
    const QStringList categories = page->bar_chart().axis_x()->categories();
    QCOMPARE(categories.size(), 7);
    QStringList shown;
    // The labels are made distinct with zero-width spaces, which the eye does not see but the axis
    // counts as different text. They are taken out here to compare the readable part; the loop
    // copies each label because remove() changes it.
    for (QString category : categories)
        shown << category.remove(QChar(0x200B));
    QCOMPARE(shown, (QStringList{"平安", "平安", "", "", "&lt;b&gt;乙&lt;/b&gt;", "平安", "--"}));
    detail_test::save_shot(window, 5, QStringLiteral("holding_bars_shared_names"));
}

void TestHoldings::industry_page_matches_the_quarter_end_date()
{
    json data = json::array();
    // The serial number is json so that rows can send it as a number or as text; the other values
    // are always text.
    auto add = [&data](const json &serial, const char *name, const char *share, const char *deadline) {
        json row;
        row["序号"] = serial;
        row["行业类别"] = name;
        row["占净值比例"] = share;
        row["市值"] = "100.00";
        row["截止时间"] = deadline;
        data.push_back(row);
    };
    add(1, "制造业", "40.00", "2025-09-30");
    add("3", "金融业", "12.00", "2025-09-30");
    add(2, "采矿业", "30.00", "2025-06-30");
    // Same day and month as the chosen quarter but a year earlier: the whole date has to match, so
    // this row stays out of the table.
    add(4, "教育", "1.00", "2024-09-30");
    service->service().set_reply(INDUSTRY_PATH, 200, envelope(data));

    FundIndustryHoldWidget page(code);
    page.query_data();
    QTRY_COMPARE(page.table()->topLevelItemCount(), 2);
    QCOMPARE(column(page.table(), 1), (QStringList{"制造业", "金融业"}));
    QCOMPARE(column(page.table(), 4), (QStringList{"2025-09-30", "2025-09-30"}));
    // Index 1 also shows that hold_list() keeps the order received: sorted by share, the second
    // row would be 采矿业 (30.00) with number 2.
    QCOMPARE(page.hold_list().at(1).id, 3); // "序号" as a text of digits
    page.combo_quarter()->setCurrentIndex(1);
    QCOMPARE(column(page.table(), 1), (QStringList{"采矿业"}));
}

void TestHoldings::each_page_loads_the_year_from_the_service_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("period_ending");
    // The bond and stock reports name the quarter in words, the industry rows by its last day;
    // each text is what the rows of the third quarter must carry.
    QTest::newRow("stock") << int(Page::Stock) << "2025年3季度股票投资明细";
    QTest::newRow("bond") << int(Page::Bond) << "2025年3季度债券投资明细";
    QTest::newRow("industry") << int(Page::Industry) << "2025-09-30";
}

void TestHoldings::each_page_loads_the_year_from_the_service()
{
    QFETCH(int, page);
    QFETCH(QString, period_ending);

    // Created before the page so that a message box from the very first load is counted too.
    MsgBox::Recorder boxes;
    const std::unique_ptr<HoldingYearPage> widget = make_page(Page(page), code);
    widget->query_data();
    QTRY_COMPARE(widget->table()->topLevelItemCount(), 10);
    QCOMPARE(boxes.count(), 0);
    QVERIFY(widget->hold_list().size() > 30); // every report of the year, more than ten rows each
    QCOMPARE(widget->combo_quarter()->count(), 3);
    // Larger than any share, so the first row passes and each later one is measured against the
    // row before it.
    double previous = 1e9;
    for (const HoldingRow &row : widget->shown_rows()) {
        QCOMPARE(row.period, period_ending);
        // The same reading as a number with zero for unreadable text, so such a row may only stand
        // at the end of the falling order.
        const double share = holding_view::share_or_zero(row.share);
        QVERIFY(share <= previous);
        previous = share;
    }
    QCOMPARE(bar_values(*widget).size(), 10);
}

void TestHoldings::superseded_year_reply_is_dropped()
{
    FundStockHoldWidget page(code);
    // Set up before the first request so that both replies are counted.
    QSignalSpy finished(net::ServiceClient::manager(), &QNetworkAccessManager::finished);
    service->service().set_delay(STOCK_PATH, 400, 1); // the first request (2025) answers last
    page.query_data();
    // The delay is meant for the 2025 request alone. Changing the year before that request has
    // arrived could let the 2024 one take the delay, and the replies would no longer cross.
    QVERIFY(service->wait_for_requests(1, 5000, STOCK_PATH));
    page.combo_year()->setCurrentIndex(1); // 2024
    // Waits for both requests to finish, so the checks below run when the late one has had its
    // chance to overwrite the page.
    QVERIFY(wait_replies(finished, 2));

    QCOMPARE(service->service().request_count(STOCK_PATH), 2);
    // 2024 is complete and starts with its fourth quarter; had the 2025 reply won, this would read
    // "3季度".
    QCOMPARE(page.combo_quarter()->currentText(), QStringLiteral("4季度"));
    QVERIFY(!page.hold_list().isEmpty());
    for (const HoldingRow &row : page.hold_list())
        QVERIFY2(row.period.startsWith(QStringLiteral("2024年")), qPrintable(row.period));
    QCOMPARE(page.table()->topLevelItemCount(), 10);
}

void TestHoldings::unreadable_serial_number_keeps_the_rows_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QByteArray>("serial");
    // An empty array means that the key is left out altogether. The other rows hold raw JSON, so a
    // text value carries its own quotation marks.
    QTest::newRow("bond: missing") << int(Page::Bond) << QByteArray();
    QTest::newRow("bond: text") << int(Page::Bond) << QByteArray(R"("三")");
    QTest::newRow("bond: fractional text") << int(Page::Bond) << QByteArray(R"("2.5")");
    QTest::newRow("bond: object") << int(Page::Bond) << QByteArray(R"({"value":2})");
    QTest::newRow("industry: null") << int(Page::Industry) << QByteArray("null");
}

// Nothing shown uses a row's serial number: a row whose number cannot be read is shown with the
// others, without a box.
void TestHoldings::unreadable_serial_number_keeps_the_rows()
{
    QFETCH(int, page);
    QFETCH(QByteArray, serial);

    MsgBox::Recorder boxes;
    const std::unique_ptr<HoldingYearPage> widget = make_page(Page(page), code);
    widget->query_data();
    QTRY_COMPARE(widget->table()->topLevelItemCount(), 10);

    // A reply of the next year whose last element has no readable serial number.
    json good;
    // One row holds the fields of both the bond and the industry page, so the same reply fits
    // whichever page is tested.
    good["序号"] = 1;
    good["债券代码"] = "190001";
    good["债券名称"] = "好";
    good["行业类别"] = "好";
    good["占净值比例"] = "50.00";
    good["季度"] = "2024年4季度债券投资明细";
    good["截止时间"] = "2024-12-31";
    json bad = good;
    bad.erase("序号");
    bad["债券名称"] = "坏";
    bad["行业类别"] = "坏";
    // Lower than the 50.00 of the good row, so the unreadable row has to come second in the table.
    bad["占净值比例"] = "20.00";
    if (!serial.isEmpty())
        bad["序号"] = json::parse(serial.toStdString());
    // Created after the first load has ended, so a count of one stands for the reply to the year
    // change.
    QSignalSpy finished(net::ServiceClient::manager(), &QNetworkAccessManager::finished);
    service->service().set_reply(path_of(Page(page)), 200, envelope(json::array({good, bad})));
    widget->combo_year()->setCurrentIndex(1);
    QVERIFY(wait_replies(finished, 1));

    QCOMPARE(boxes.count(), 0);
    QCOMPARE(widget->hold_list().size(), 2);
    // The first column counts the rows shown; it reads "2" for the row that has no usable serial
    // number.
    QCOMPARE(column(widget->table(), 0), (QStringList{"1", "2"}));
    QStringList categories;
    for (const HoldingRow &row : widget->hold_list())
        categories << row.category;
    QCOMPARE(categories, (QStringList{"好", "坏"}));
    QCOMPARE(widget->table()->topLevelItemCount(), 2);
    QCOMPARE(widget->combo_quarter()->currentText(), QStringLiteral("4季度"));
}

void TestHoldings::fractional_serial_number_is_cut_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QByteArray>("serial");
    // QFETCH needs the exact type of the column, hence long long here and the LL on the values.
    QTest::addColumn<long long>("id");
    QTest::newRow("bond: 2.5") << int(Page::Bond) << QByteArray("2.5") << 2LL;
    QTest::newRow("bond: 3.0") << int(Page::Bond) << QByteArray("3.0") << 3LL;
    // Cut, not rounded: 7.9 gives 7, where rounding would give 8.
    QTest::newRow("industry: 7.9") << int(Page::Industry) << QByteArray("7.9") << 7LL;
}

void TestHoldings::fractional_serial_number_is_cut()
{
    QFETCH(int, page);
    QFETCH(QByteArray, serial);
    QFETCH(long long, id);

    json row;
    row["序号"] = json::parse(serial.toStdString());
    row["债券代码"] = "190001";
    row["债券名称"] = "国债";
    row["行业类别"] = "制造业";
    row["占净值比例"] = "50.00";
    row["季度"] = "2025年3季度债券投资明细";
    row["截止时间"] = "2025-09-30";
    service->service().set_reply(path_of(Page(page)), 200, envelope(json::array({row})));

    MsgBox::Recorder boxes;
    const std::unique_ptr<HoldingYearPage> widget = make_page(Page(page), code);
    widget->query_data();
    QTRY_COMPARE(widget->table()->topLevelItemCount(), 1);
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(widget->hold_list().first().id, id);
    // The row's place again, not its serial number: "1" although the id is 2, 3 or 7.
    QCOMPARE(column(widget->table(), 0), QStringList{"1"});
}

void TestHoldings::empty_year_empties_the_page()
{
    // Filled with a normal year first; on a new page an empty table would prove nothing.
    FundBondHoldWidget page(code);
    page.query_data();
    QTRY_COMPARE(page.table()->topLevelItemCount(), 10);

    service->service().set_reply(BOND_PATH, 200, envelope(json::array()));
    // The third entry, 2023. An empty list is a valid answer, so it replaces the old rows, unlike
    // the failures tested below.
    page.combo_year()->setCurrentIndex(2);
    QTRY_COMPARE(page.table()->topLevelItemCount(), 0);
    QVERIFY(page.hold_list().isEmpty());
    QVERIFY(bar_values(page).isEmpty());
    QCOMPARE(page.combo_quarter()->count(), 4); // the quarters of the year shown
}

void TestHoldings::failures_show_one_box_and_keep_the_page_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text"); // empty: no box

    // A refusal inside the body. Sent with HTTP 200, its message is shown after the page's own
    // text; sent with 203, the status decides first and the message is not used.
    const QByteArray refused = R"({"code":500,"message":"维护中","data":[]})";
    const QByteArray no_message = R"({"code":404,"data":[]})";
    QTest::newRow("stock: envelope") << int(Page::Stock) << 200 << refused
                                     << "查询远程基金持仓数据失败:维护中";
    QTest::newRow("stock: envelope without message")
        << int(Page::Stock) << 200 << no_message << "查询远程基金持仓数据失败:未知错误";
    QTest::newRow("stock: status") << int(Page::Stock) << 203 << refused << "查询基金持仓失败";
    QTest::newRow("stock: http error")
        << int(Page::Stock) << 502 << QByteArray("{}") << "数据请求失败:网关错误（HTTP 502）";
    // Bodies that cannot be read as an answer fail without a box, but the page must keep its rows
    // all the same.
    QTest::newRow("stock: not json") << int(Page::Stock) << 200 << QByteArray("<html>") << QString();
    QTest::newRow("stock: data not a list")
        << int(Page::Stock) << 200 << QByteArray(R"({"code":200,"data":{}})") << QString();
    QTest::newRow("bond: envelope") << int(Page::Bond) << 200 << refused << "查询远程债券持仓数据失败:维护中";
    QTest::newRow("bond: status") << int(Page::Bond) << 203 << refused << "查询债券持仓失败";
    QTest::newRow("industry: envelope")
        << int(Page::Industry) << 200 << refused << "查询远程行业配置数据失败:维护中";
    QTest::newRow("industry: status") << int(Page::Industry) << 203 << refused << "查询行业配置失败";
}

void TestHoldings::failures_show_one_box_and_keep_the_page()
{
    QFETCH(int, page);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);

    MsgBox::Recorder boxes;
    const std::unique_ptr<HoldingYearPage> widget = make_page(Page(page), code);
    widget->query_data();
    QTRY_COMPARE(widget->table()->topLevelItemCount(), 10);
    // Remembered from the good load, so that a partly applied reply would show as a changed number
    // of rows.
    const int rows = int(widget->hold_list().size());

    QSignalSpy finished(net::ServiceClient::manager(), &QNetworkAccessManager::finished);
    service->service().set_reply(path_of(Page(page)), status, body);
    // The failing request is the one for 2024; the load of 2025 before it was answered normally.
    widget->combo_year()->setCurrentIndex(1);
    QVERIFY(wait_replies(finished, 1));

    if (text.isEmpty()) {
        QCOMPARE(boxes.count(), 0);
    } else {
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.titles().first(), QStringLiteral("错误:"));
        QCOMPARE(boxes.shown().first().icon, QMessageBox::Critical);
        QCOMPARE(boxes.texts().first(), text);
    }
    QCOMPARE(widget->hold_list().size(), rows);
    QCOMPARE(widget->table()->topLevelItemCount(), 10);
    // The quarters also stay those of the last good load: for 2024 the combo would start with
    // "4季度".
    QCOMPARE(widget->combo_quarter()->currentText(), QStringLiteral("3季度"));
}

void TestHoldings::quarter_changes_while_the_bars_are_animated_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("title");
    // The number is the tab's place in the window. The title is compared before use, so a moved
    // tab fails there and not further on with a wrong page.
    QTest::newRow("stock") << 5 << "基金持仓";
    QTest::newRow("bond") << 6 << "债券持仓";
    QTest::newRow("industry") << 7 << "行业配置";
}

// A holdings tab as the detail window shows it: quarter changes in quick succession, each while the
// bars drawn by the one before are still animated. Each change leaves one series in the chart; the
// series it replaced is not deleted under its running animation, only after it; and the window closes
// cleanly in the middle of an animation.
void TestHoldings::quarter_changes_while_the_bars_are_animated()
{
    QFETCH(int, tab);
    QFETCH(QString, title);
    TestDatabase database;
    QVERIFY(database.isValid());
    MsgBox::Recorder boxes;
    // Outlives the window's block. A QPointer turns null when its series is deleted, which lets
    // the test watch for the deletion without owning the series.
    QList<QPointer<QBarSeries>> replaced;
    {
        FundDetailWidget window(code);
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.tabs_view->tabText(tab), title);
        window.tabs_view->setCurrentIndex(tab); // the tab's page is built when it is first shown
        auto *page = qobject_cast<HoldingYearPage *>(window.tabs_view->widget(tab));
        QVERIFY(page);
        QTRY_COMPARE(page->table()->topLevelItemCount(), 10);
        QChart *chart = page->chart_view()->chart();
        QCOMPARE(chart->animationOptions(), QChart::SeriesAnimations);
        const int quarters = page->combo_quarter()->count();
        QCOMPARE(quarters, 3);
        for (int round = 1; round <= 7; ++round) {
            const QPointer<QBarSeries> shown = page->bar_chart().series();
            QVERIFY(shown);
            // With three quarters the rounds choose 1, 2, 0, 1, 2, 0, 1. No choice repeats the one
            // before, which matters because a combo set to its current index reports no change and
            // nothing would be redrawn.
            page->combo_quarter()->setCurrentIndex(round % quarters);
            QVERIFY2(shown, "a series was deleted while its bars were animated");
            // The old series must have left the chart while it still exists; the next lines check
            // that just the new one took its place.
            QVERIFY(!chart->series().contains(shown.data()));
            QCOMPARE(chart->series().size(), 1);
            QCOMPARE(chart->series().first(), page->bar_chart().series());
            // One category and one value axis: axes left over from earlier drawings would add up
            // with each round.
            QCOMPARE(chart->axes().size(), 2);
            replaced.append(shown);
            // The next choice comes in the midst of the bars' animation.
            QTRY_VERIFY(chart_animating(chart));
        }
        // The replaced series go once their animations are over.
        for (const QPointer<QBarSeries> &series : std::as_const(replaced))
            QTRY_VERIFY(!series);
        // The last round ended at index 1, so this is a real change and starts one more animation.
        page->combo_quarter()->setCurrentIndex(0);
        // Closed while the last drawing is still animated.
        QTRY_VERIFY(chart_animating(chart));
    }
    QTRY_VERIFY(client_idle()); // nothing the window asked is left to tell
    QCOMPARE(boxes.count(), 0);
}

// The tab says that its year is on its way ("载入中…" over the table) from the request until its
// reply, answered or failed, has been handled.
void TestHoldings::load_shows_a_busy_sign_until_it_ends_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("answered"); // answered after a while; else refused (500)
    for (const auto &[name, page] : {std::pair{"stock", Page::Stock}, std::pair{"bond", Page::Bond},
                                     std::pair{"industry", Page::Industry}}) {
        QTest::addRow("%s, answered", name) << int(page) << true;
        QTest::addRow("%s, failed", name) << int(page) << false;
    }
}

void TestHoldings::load_shows_a_busy_sign_until_it_ends()
{
    QFETCH(int, page);
    QFETCH(bool, answered);
    const QString path = path_of(Page(page));
    // Both cases wait 400 ms before the service replies, so that a failure too leaves time in
    // which the sign can be seen.
    ServiceFault fault;
    if (answered) {
        fault.delay_ms = 400;
    } else {
        fault.status = 500;
        fault.body = R"({"error":"boom"})";
        fault.delay_ms = 400;
    }
    service->service().set_fault(path, fault);
    MsgBox::Recorder boxes;
    const std::unique_ptr<HoldingYearPage> widget = make_page(Page(page), code);
    widget->resize(800, 600);
    widget->show();
    widget->query_data();
    // Checked before the event loop runs again, so query_data() itself must put up the sign;
    // exactly one, not a badge and a notice together.
    QCOMPARE(loading_signs_in(widget->figures()).size(), 1);
    QVERIFY(service->wait_for_requests(1, 5000, path));
    // The end of the load shows differently: rows appear after an answer, a message box after a
    // failure. The sign has to be gone by that moment, without further waiting.
    if (answered)
        QTRY_VERIFY_WITH_TIMEOUT(widget->table()->topLevelItemCount() > 0, 10000);
    else
        QTRY_VERIFY_WITH_TIMEOUT(boxes.count() > 0, 10000);
    QVERIFY(loading_signs_in(widget->figures()).isEmpty());
}

// Supplies main() with a QApplication, which widgets need, and runs the slots. The moc output is
// included below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestHoldings)
#include "tst_holdings.moc"
