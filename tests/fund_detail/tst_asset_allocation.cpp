/*
 * Drives one FundIndividualHoldWidget per case against a local HTTP service and checks what its
 * asset allocation page shows. query_data() or a new choice in the year or quarter combo sends a
 * request to PATH; the reply then goes into the table, the bar chart, the percent bar and the
 * legend. Cases set a canned reply or a delay on the service before the request it is meant for,
 * then wait for a row count, a request count or a finished reply before comparing. The base class
 * renews the service, the fund code and the fixed clock for each case, so replies set in one do
 * not reach the next.
 */
#include "chart_animations.h"
#include "detail_test_parts.h"

#include "common/clock.h"
#include "common/service_client.h"
#include "components/msg_box.h"
#include "components/segmented_bar.h"
#include "fund_detail/fund_individual_hold_widget.h"
#include "fund_detail/holding_view.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <QValueAxis>

#include <nlohmann/json.hpp>

#include <cmath>

using json = nlohmann::ordered_json;

namespace {

// Request counts, canned replies and delays are all keyed by this path, so a request to another
// path does not disturb the counts.
const QString PATH = QStringLiteral("/fund/fund_individual_detail_hold");

// Reads the texts as displayed, in the table's current row order, so comparisons also check the
// sorting. detail_test::column has the same name but is not found by an unqualified call here.
QStringList column(const QTreeWidget *table, int col)
{
    QStringList cells;
    for (int i = 0; i < table->topLevelItemCount(); ++i)
        cells << table->topLevelItem(i)->text(col);
    return cells;
}

// Wraps `data` in a success reply. ordered_json writes the keys in the order they are assigned,
// and `data` may be any JSON value, which lets a case send a text where a list of rows belongs.
QByteArray envelope(const json &data)
{
    json body;
    body["code"] = 200;
    body["message"] = "success";
    body["data"] = data;
    return QByteArray::fromStdString(body.dump());
}

// The share is a json value so that a number, a text or an object reaches the page in exactly that
// form. The row has no quarter: that has to come from the page.
json asset(const char *name, const json &share)
{
    json row;
    row["资产类型"] = name;
    row["仓位占比"] = share;
    return row;
}

// The shares given to the bar, in its segment order, not the widths it draws; segment_rects() has
// those.
QList<double> ratios(const SegmentedBar *bar)
{
    QList<double> values;
    for (const SegmentedBar::Segment &segment : bar->segments())
        values << segment.ratio;
    return values;
}

} // namespace

// QTest runs init() and cleanup() around each data row as well as each plain case. The page and
// its spies are locals of the case, so they are gone before stop() takes the service down.
class TestAssetAllocation : public detail_test::HoldingsTestBase
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // QTest finds the rows of a case by name: the slot with the _data suffix feeds the slot
    // without it, so both must be renamed together.
    void requests_the_quarter_shown_data();
    void requests_the_quarter_shown();
    void year_change_sends_one_request();
    void shows_table_chart_bar_and_legend();
    void loads_from_the_service();
    void superseded_quarter_reply_is_dropped();
    void empty_reply_empties_the_page();
    void rows_not_objects_left_out();
    void failures_show_one_box_and_keep_the_page_data();
    void failures_show_one_box_and_keep_the_page();
    void extreme_shares_drawn_data();
    void extreme_shares_drawn();
    void unread_first_reply_draws_no_segments_data();
    void unread_first_reply_draws_no_segments();
};

// A failed check here keeps the case from running, so no page is built without a valid service.
void TestAssetAllocation::init()
{
    QVERIFY(start());
}

void TestAssetAllocation::cleanup()
{
    stop();
}

// Each row pairs a date with the last quarter end before it. Only February crosses into the
// previous year.
void TestAssetAllocation::requests_the_quarter_shown_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("quarter");
    QTest::newRow("february: last year's fourth quarter") << QDate(2026, 2, 10) << "2025-12-31";
    QTest::newRow("may") << QDate(2026, 5, 10) << "2026-03-31";
    QTest::newRow("august") << QDate(2026, 8, 10) << "2026-06-30";
    QTest::newRow("november") << QDate(2026, 11, 10) << "2026-09-30";
}

void TestAssetAllocation::requests_the_quarter_shown()
{
    QFETCH(QDate, today);
    QFETCH(QString, quarter);
    // Overrides the date set by start(), and must come before the page is built, because the
    // constructor already fills the quarter combo by the clock.
    Clock::set_fixed(today);
    FundIndividualHoldWidget page(code);
    QCOMPARE(service->service().request_count(PATH), 0); // building the page sends nothing
    page.query_data();
    QVERIFY(service->wait_for_requests(1, 5000, PATH));
    QCOMPARE(service->service().last_request(PATH).query_value("quarter"), quarter);
    QCOMPARE(service->service().last_request(PATH).query_value("symbol"), code);
    QCOMPARE(page.selected_season(), quarter);
}

// Changing the year also refills the quarter combo, here from three entries to four, and that
// refill must not send a request of its own.
void TestAssetAllocation::year_change_sends_one_request()
{
    FundIndividualHoldWidget page(code);
    // The clock stands at 20 November 2025, so 2025 has three ended quarters, newest first: index
    // 0 is 2025-09-30 and index 2 is 2025-03-31.
    QCOMPARE(page.combo_quarter()->count(), 3);
    page.combo_year()->setCurrentIndex(2); // 2023
    // It reaches the service before the next year replaces (aborts) it.
    QVERIFY(service->wait_for_requests(1, 5000, PATH));
    page.combo_year()->setCurrentIndex(1); // 2024
    QVERIFY(service->wait_for_requests(2, 5000, PATH));
    QTRY_COMPARE(page.table()->topLevelItemCount(), 4);
    const QList<ServiceRequest> requests = service->service().requests_to(PATH);
    // One request for each year change, each for the fourth quarter, the newest of a full year. A
    // second request caused by refilling the combo would show up here.
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).query_value("quarter"), QStringLiteral("2023-12-31"));
    QCOMPARE(requests.at(1).query_value("quarter"), QStringLiteral("2024-12-31"));
    QCOMPARE(page.combo_quarter()->count(), 4);

    // With four quarters of 2024 listed newest first, index 2 is the end of June.
    page.combo_quarter()->setCurrentIndex(2);
    QVERIFY(service->wait_for_requests(3, 5000, PATH));
    QCOMPARE(service->service().last_request(PATH).query_value("quarter"), QStringLiteral("2024-06-30"));
}

// Follows one reply through all four views, then a second one to show that nothing of the first
// quarter stays behind.
void TestAssetAllocation::shows_table_chart_bar_and_legend()
{
    // A bond fund, shares as numbers and texts, a fifth asset type.
    service->service().set_reply(
        PATH, 200,
        envelope(json::array({asset("股票", "3"), asset("其他", 1.5), asset("债券", "85.50"),
                              asset("权证", "0.5"), asset("现金", 10)})));
    FundIndividualHoldWidget page(code);
    page.query_data();
    QTRY_COMPARE(page.table()->topLevelItemCount(), 5);

    QCOMPARE(column(page.table(), 0), (QStringList{"1", "2", "3", "4", "5"}));
    // Rows are sorted by falling share whether it came as number or text: 85.5, 10, 3, 1.5, 0.5.
    // The first column is the rank after sorting.
    QCOMPARE(column(page.table(), 1), (QStringList{"债券", "现金", "股票", "其他", "权证"}));
    QCOMPARE(column(page.table(), 2), (QStringList{"85.50%", "10%", "3%", "1.5%", "0.5%"}));
    // The rows sent carry no quarter, so this column shows the one the page asked for.
    QCOMPARE(column(page.table(), 3), QStringList(5, QStringLiteral("2025-09-30")));

    const QBarSet *set = page.bar_chart().series()->barSets().first();
    QCOMPARE(set->count(), 5);
    // The chart plots the parsed number, while the table keeps the text "85.50" with its trailing
    // zero.
    QCOMPARE(set->at(0), 85.5);
    QCOMPARE(page.bar_chart().axis_x()->categories().first(), QStringLiteral("债券"));
    // The axis ends at the largest share, not at a fixed 100.
    QCOMPARE(page.bar_chart().axis_y()->max(), 85.5);

    // The bar keeps its fixed order and widens "其他" by the fifth type; the legend shows the four
    // classes' own figures.
    QCOMPARE(ratios(page.percent_bar()), (QList<double>{3.0, 85.5, 10.0, 2.0}));
    QCOMPARE(page.percent_bar()->segments().at(0).color, QColor("#E74C3C"));
    QCOMPARE(page.percent_bar()->segments().at(3).color, QColor("#9B59B6"));
    QCOMPARE(page.legend_values(), (QStringList{"3.0%", "85.5%", "10.0%", "1.5%"}));

    // A later quarter resets every class from its own rows: a class without a row reads 0.0%, a
    // class whose share cannot be read reads "--" and has no width.
    service->service().set_reply(
        PATH, 200,
        envelope(json::array({asset("股票", 90), asset("现金", "x"), asset("其他", json::object())})));
    page.combo_quarter()->setCurrentIndex(1);
    // The drop from five rows to three marks the arrival of the second reply; the checks below
    // would otherwise read the first quarter.
    QTRY_COMPARE(page.table()->topLevelItemCount(), 3);
    QCOMPARE(page.legend_values(), (QStringList{"90.0%", "0.0%", "--", "--"}));
    QCOMPARE(ratios(page.percent_bar()), (QList<double>{90.0, 0.0, 0.0, 0.0}));
    QCOMPARE(column(page.table(), 2),
             (QStringList{"90%", "x%", "--"})); // a text share shows as received; none "--"
    QCOMPARE(column(page.table(), 3), QStringList(3, QStringLiteral("2025-06-30")));
}

void TestAssetAllocation::loads_from_the_service()
{
    MsgBox::Recorder boxes;
    FundIndividualHoldWidget page(code);
    page.query_data();
    QTRY_COMPARE(page.table()->topLevelItemCount(), 4);
    QCOMPARE(boxes.count(), 0);
    double sum = 0;
    for (double ratio : ratios(page.percent_bar()))
        sum += ratio;
    // The four sample shares must add up to a whole within half a percent.
    QVERIFY(qAbs(sum - 100.0) < 0.5);
}

void TestAssetAllocation::superseded_quarter_reply_is_dropped()
{
    FundIndividualHoldWidget page(code);
    QSignalSpy finished(net::ServiceClient::manager(), &QNetworkAccessManager::finished);
    // Set before query_data(), so that the one delayed reply is that of the first quarter.
    service->service().set_delay(PATH, 400, 1);
    page.query_data(); // 2025-09-30, answers last
    // Without this wait the second request could arrive first and take the delay, and no late
    // reply would be tested.
    QVERIFY(service->wait_for_requests(1, 5000, PATH));
    page.combo_quarter()->setCurrentIndex(1); // 2025-06-30
    // Waits for both replies to end, since checking after the first could pass before the late one
    // had its chance to overwrite the page. Qt reports an aborted reply as finished too, so the
    // count reaches two either way.
    QVERIFY(QTest::qWaitFor([&] { return finished.count() >= 2; }, 5000));

    QCOMPARE(page.selected_season(), QStringLiteral("2025-06-30"));
    QCOMPARE(column(page.table(), 3), QStringList(4, QStringLiteral("2025-06-30")));
    // The rows held behind the table must belong to the new quarter as well, not just the
    // displayed texts.
    for (const FundIndividualHold &row : page.hold_list())
        QCOMPARE(row.quarter.toString(), QStringLiteral("2025-06-30"));
}

void TestAssetAllocation::empty_reply_empties_the_page()
{
    FundIndividualHoldWidget page(code);
    page.query_data();
    // Starts from four rows, so that the later count of zero can only come from the empty reply.
    QTRY_COMPARE(page.table()->topLevelItemCount(), 4);
    service->service().set_reply(PATH, 200, envelope(json::array()));
    page.combo_quarter()->setCurrentIndex(2);
    QTRY_COMPARE(page.table()->topLevelItemCount(), 0);
    QVERIFY(page.hold_list().isEmpty());
    // The chart is left with no series at all, not with one that has no bars.
    QCOMPARE(page.bar_chart().series(), nullptr);
    QCOMPARE(ratios(page.percent_bar()), (QList<double>{0, 0, 0, 0}));
}

// Elements that are no objects are left out; the quarter shows the rows around them, without a box.
void TestAssetAllocation::rows_not_objects_left_out()
{
    MsgBox::Recorder boxes;
    service->service().set_reply(
        PATH, 200,
        envelope(json::array({1, asset("股票", 60), "x", nullptr, json::array(), asset("债券", 40)})));
    FundIndividualHoldWidget page(code);
    page.query_data();
    QTRY_COMPARE(page.table()->topLevelItemCount(), 2);
    QCOMPARE(column(page.table(), 1), (QStringList{"股票", "债券"}));
    QCOMPARE(column(page.table(), 2), (QStringList{"60%", "40%"}));
    // Four of the six elements are dropped before they reach the list, not merely hidden in the
    // table.
    QCOMPARE(page.hold_list().size(), 2);
    QCOMPARE(boxes.count(), 0);
}

void TestAssetAllocation::failures_show_one_box_and_keep_the_page_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::newRow("envelope") << 200 << QByteArray(R"({"code":500,"message":"维护中"})")
                              << "查询远程资产配置数据失败:维护中";
    QTest::newRow("envelope without message")
        << 200 << QByteArray(R"({"code":"200"})") << "查询远程资产配置数据失败:返回的 code 类型不正确";
    QTest::newRow("status") << 204 << QByteArray() << "查询资产配置失败";
    QTest::newRow("http error") << 500 << QByteArray("{}") << "数据请求失败:服务器内部错误（HTTP 500）";
    QTest::newRow("not json") << 200 << QByteArray("oops") << QString();
}

void TestAssetAllocation::failures_show_one_box_and_keep_the_page()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);

    MsgBox::Recorder boxes;
    FundIndividualHoldWidget page(code);
    page.query_data();
    QTRY_COMPARE(page.table()->topLevelItemCount(), 4);
    const QStringList legend = page.legend_values();

    // Created after the first load, so its count starts at zero and the first finished reply is
    // the failing one.
    QSignalSpy finished(net::ServiceClient::manager(), &QNetworkAccessManager::finished);
    service->service().set_reply(PATH, status, body);
    page.combo_quarter()->setCurrentIndex(1);
    QVERIFY(QTest::qWaitFor([&] { return finished.count() >= 1; }, 5000));

    // A data row with no expected text asks for no box; the page must still keep its data.
    if (text.isEmpty()) {
        QCOMPARE(boxes.count(), 0);
    } else {
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.titles().first(), QStringLiteral("错误:"));
        QCOMPARE(boxes.texts().first(), text);
    }
    QCOMPARE(page.table()->topLevelItemCount(), 4);
    QCOMPARE(page.legend_values(), legend);
    // The combo now stands at 2025-06-30, yet the rows keep the quarter they were loaded for.
    QCOMPARE(column(page.table(), 3), QStringList(4, QStringLiteral("2025-09-30")));
}

void TestAssetAllocation::extreme_shares_drawn_data()
{
    QTest::addColumn<QByteArray>("rows");
    // Which of the bar's four segments (stock, bond, cash, other) are drawn, and whether alike.
    QTest::addColumn<QList<bool>>("drawn");
    QTest::addColumn<bool>("equal");
    const std::string largest = "1.7976931348623157e308";
    const auto rows = [](const std::string &list) { return QByteArray::fromStdString(list); };
    // The sum of the four is past the largest double and becomes infinite, so widths taken as
    // share over plain sum would all be zero.
    QTest::newRow("four at the largest double")
        << rows("[{\"资产类型\":\"股票\",\"仓位占比\":" + largest + "},{\"资产类型\":\"债券\",\"仓位占比\":" +
                largest + "},{\"资产类型\":\"现金\",\"仓位占比\":" + largest +
                "},{\"资产类型\":\"其他\",\"仓位占比\":" + largest + "}]")
        << QList<bool>{true, true, true, true} << true;
    // The two types outside the four classes both count as other: 1e308 + 1e308 overflows although
    // each fits. Stock and other are drawn, but not alike.
    QTest::newRow("other types past the largest double")
        << rows("[{\"资产类型\":\"股票\",\"仓位占比\":1e308},{\"资产类型\":\"权证\",\"仓位占比\":\"1e308\"},"
                "{\"资产类型\":\"基金\",\"仓位占比\":1e308}]")
        << QList<bool>{true, false, false, true} << false;
    // At 1e20 neighbouring doubles are 16384 apart, so adding a small margin to such a value
    // leaves it unchanged.
    QTest::newRow("flat 1e20 as text") << rows("[{\"资产类型\":\"股票\",\"仓位占比\":\"1e20\"},{\"资产类型\":"
                                               "\"债券\",\"仓位占比\":\"1e20\"}]")
                                       << QList<bool>{true, true, false, false} << true;
}

// Shares at the ends of what a double holds: the page opens and draws, the bar chart's axis is
// finite and non-empty, and the segments that have a share tile the whole bar.
void TestAssetAllocation::extreme_shares_drawn()
{
    QFETCH(QByteArray, rows);
    QFETCH(QList<bool>, drawn);
    QFETCH(bool, equal);
    // `rows` is already JSON text and is inserted as it stands. The reply has no message, which a
    // success does not need.
    service->service().set_reply(PATH, 200, "{\"code\":200,\"data\":" + rows + "}");
    MsgBox::Recorder boxes;
    FundIndividualHoldWidget page(code);
    page.resize(1000, 700);
    page.show();
    page.query_data();
    QTRY_VERIFY(page.table()->topLevelItemCount() > 0);
    // Frames of the series animation painted while it runs, then the whole page drawn.
    QTRY_VERIFY(chart_animating(page.chart_view()->chart()));
    QVERIFY(!pending_paints_done(page.chart_view()->viewport()).isEmpty());
    QVERIFY(!page.grab().isNull());
    QCOMPARE(boxes.count(), 0);

    const QValueAxis *axis = page.bar_chart().axis_y();
    QVERIFY(std::isfinite(axis->min()) && std::isfinite(axis->max()) && axis->min() < axis->max());

    const QList<QRectF> rects = page.percent_bar()->segment_rects();
    // Once some class has a share, the list has an entry for each of the four, with a null
    // rectangle for a class that is not drawn.
    QCOMPARE(rects.size(), 4);
    double right = 0;
    QList<double> widths;
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(!rects[i].isNull(), drawn[i]);
        if (!drawn[i])
            continue;
        QVERIFY2(std::isfinite(rects[i].width()), qPrintable(QString::number(i)));
        // Each drawn segment starts where the previous drawn one ended. Skipped classes leave
        // `right` alone, so in the second data row the other segment begins at the end of stock.
        QCOMPARE(rects[i].left(), right);
        right = rects[i].right();
        widths.append(rects[i].width());
    }
    QCOMPARE(right, double(page.percent_bar()->width()));
    if (equal) {
        for (const double width : std::as_const(widths))
            QCOMPARE(width, widths.first());
    }
}

// A first reply that cannot be read (its data a text) or fails draws no segment: no four equal
// shares in colours of no legend entry; the bar keeps the legend's colours for the shares to come.
void TestAssetAllocation::unread_first_reply_draws_no_segments_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("data a text") << 200 << envelope("股票");
    QTest::newRow("http error") << 500 << QByteArray("{}");
}

void TestAssetAllocation::unread_first_reply_draws_no_segments()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    MsgBox::Recorder boxes;
    service->service().set_reply(PATH, status, body);
    FundIndividualHoldWidget page(code);
    page.resize(600, 500);
    page.show();
    QSignalSpy finished(net::ServiceClient::manager(), &QNetworkAccessManager::finished);
    page.query_data();
    QVERIFY(QTest::qWaitFor([&] { return finished.count() >= 1; }, 5000));
    // Handles events still queued after the reply finished, so that the page has reacted before
    // the bar is read.
    QCoreApplication::processEvents();
    QCOMPARE(ratios(page.percent_bar()), (QList<double>{0, 0, 0, 0}));
    // With every share zero the list itself is empty, unlike the null entries given when only some
    // classes are missing.
    QVERIFY(page.percent_bar()->segment_rects().isEmpty());
    const QStringList colours = {"#E74C3C", "#3498DB", "#F1C40F", "#9B59B6"};
    for (int i = 0; i < colours.size(); ++i)
        QCOMPARE(page.percent_bar()->segments().at(i).color, QColor(colours[i]));
}

QTEST_MAIN(TestAssetAllocation)
#include "tst_asset_allocation.moc"
