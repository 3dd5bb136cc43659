// The net-value pages and the REITs quotes against the stand-in service: requests (path, query order,
// token for followed-only), paging at the very end of the scroll range, the reload guard, stale
// replies, dated headers, the cell rules and the failure boxes.
#include "fund_net_value/exchange_traded_fund_net_value_widget.h"
#include "fund_net_value/money_fund_real_time_income_widget.h"
#include "fund_net_value/open_end_fund_net_value_widget.h"
#include "fund_net_value/reits_realtime_data_widget.h"

#include "common/clock.h"
#include "common/token_manager.h"
#include "components/delegated_table.h"
#include "components/fund_list_cells.h"
#include "components/msg_box.h"
#include "components/page_host.h"

#include "../fund_rank/list_page_test_host.h"
#include "client_idle.h"
#include "inert_row_check.h"
#include "local_service_fixture.h"
#include "sample_data.h"
#include "service_state.h"
#include "test_database.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

using json = nlohmann::ordered_json;

using list_page_test::column;
using list_page_test::StubHost;

// The tests set replies and delays under this path and look up the widget's requests by it, so it
// has to equal the path the open-end page asks for. Otherwise a prepared reply goes unused and the
// request checks look in the wrong place.
const QString open_path = QStringLiteral("/fund_net_value/open_fund_net_value_pagination");
const QString open_type_path = QStringLiteral("/fund_net_value/open_fund_net_value_by_type");
const QString money_path = QStringLiteral("/fund_net_value/money_fund_real_time_earnings_pagination");
const QString exchange_path = QStringLiteral("/fund_net_value/exchanged_fund_net_value_by_type");
const QString reits_path = QStringLiteral("/fund_net_value/reits_realtime_em");

// The three paged widgets fill the helper's template, and a test picks one by the kind string that
// path_of also takes, so the two must agree on the kinds. The REITs page is not among them and is
// built directly in its tests.
const auto make_page = list_page_test::make_page<OpenEndFundNetValueWidget, MoneyFundRealTimeIncomeWidget,
                                                 ExchangeTradedFundNetValueWidget>;

// A kind other than "open" or "money" falls through to the exchange path, so a mistyped kind gives
// no error here. The tests that also run "reits" branch off before calling this.
QString path_of(const QString &kind)
{
    return kind == QLatin1String("open")    ? open_path
           : kind == QLatin1String("money") ? money_path
                                            : exchange_path;
}

} // namespace

// Qt Test runs each test slot once for every row of the slot with the same name and "_data", with
// init() and cleanup() around each run. The widgets are locals of the test slots or owned by them,
// so they are gone before cleanup() stops what start() set up. The class adds no members; service
// and host come from the base.
class TestFundNetValue : public list_page_test::ListPageTestBase
{
    Q_OBJECT

private slots:
    // The QVERIFY matters: when it fails in init(), Qt Test leaves out the test slot for that row,
    // so no test goes on to use a service that did not start.
    void init() { QVERIFY(start()); }

    void cleanup() { stop(); }

    // The query keeps %1 open, and requests() fills it with "false" for the first request and
    // "true" for the second. The whole query is compared as one string, so the order of its parts
    // counts, and the exchange kind has its fund_type in front.
    void requests_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("query");
        QTest::newRow("open") << "open"
                              << "only_show_followed=%1&page=1&page_size=100";
        QTest::newRow("money") << "money"
                               << "only_show_followed=%1&page=1&page_size=100";
        QTest::newRow("exchange") << "exchange"
                                  << "fund_type=场内交易基金&only_show_followed=%1&page=1&page_size=100";
    }

    // The first request of each page, then the followed-only one with the token (all three pages).
    void requests()
    {
        QFETCH(QString, kind);
        QFETCH(QString, query);
        // The user is signed in before the first refresh on purpose. The plain list must go out
        // without the token although one is there, which shows that it is the followed-only box,
        // not the sign-in, that adds the header.
        const LocalServiceFixture::User user = service->add_signed_in_user();
        TokenManager::instance().set_token(user.token);
        TokenManager::instance().set_user_id(user.id);
        // The recorder is declared ahead of the page. Locals are destroyed in reverse order, so it
        // outlives the widget.
        MsgBox::Recorder boxes;
        auto page = make_page(kind, &host);
        page->refresh();
        // One full page is 100 rows, matching page_size=100 in the query. Waiting for the rows
        // means the request read next has been both sent and answered.
        QTRY_COMPARE(page->table()->topLevelItemCount(), 100);
        ServiceRequest request = service->service().last_request(path_of(kind));
        // FullyDecoded turns percent escapes back into characters, so the Chinese fund type can be
        // compared in readable form.
        QCOMPARE(request.query.toString(QUrl::FullyDecoded), query.arg("false"));
        QVERIFY(!request.has_header("Authorization"));
        // The header carries the dates of the first row.
        QVERIFY(page->table()->headerItem()->text(5).startsWith(SampleData::last_day_date()) ||
                page->table()->headerItem()->text(4).startsWith(SampleData::last_day_date()));

        // Ticking the box has to start the load by itself, as the test does not call refresh()
        // again. Waiting for a count of 2 keeps last_request() from returning the first request.
        page->followed_check_box()->setChecked(true);
        QTRY_COMPARE(service->service().request_count(path_of(kind)), 2);
        request = service->service().last_request(path_of(kind));
        QCOMPARE(request.query.toString(QUrl::FullyDecoded), query.arg("true"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer ") + user.token.toUtf8());
        // The request count rises when the service receives the request, before the page has
        // handled the answer. Without this wait the row count below could be read too early, and a
        // table still being loaded could pass for the empty list.
        QTRY_VERIFY(!page->is_loading());
        QCOMPARE(page->table()->topLevelItemCount(), 0); // the user follows nothing
        QCOMPARE(boxes.count(), 0);
    }

    // Paging asks for the next page only at the very end; a failed page is asked for again.
    void paging_at_end()
    {
        MsgBox::Recorder boxes;
        OpenEndFundNetValueWidget page(&host);
        page.resize(1200, 500);
        // The height is kept small and the page is shown so that 100 rows do not fit. The scroll
        // bar then gets a range, without which there would be no end to scroll to.
        page.show();
        page.refresh();
        QTRY_COMPARE(page.table()->topLevelItemCount(), 100);
        QScrollBar *bar = page.table()->verticalScrollBar();
        // The range is waited for because the view may lay out its rows later than the moment they
        // are added.
        QTRY_VERIFY(bar->maximum() > 10);
        // One step short of the end must not load. The check is made right after the move, without
        // a wait, so a load started by the scroll itself would be seen.
        bar->setValue(bar->maximum() - 1);
        QVERIFY(!page.is_loading());
        // The last argument limits the failure to one request, so the second try for page 2 gets
        // the service's normal list. It is set after page 1 has arrived, so that page 2 is the one
        // to fail.
        service->service().set_reply(open_path, 500, "{}", 1);
        bar->setValue(bar->maximum());
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.shown().first().title, QStringLiteral("错误:"));
        QCOMPARE(boxes.shown().first().text, QStringLiteral("查询基金净值请求失败."));
        // The bar already stands at its maximum, and setting an unchanged value emits no signal.
        // Stepping back by one and forward again makes a real move to the end, which triggers the
        // second try.
        bar->setValue(bar->maximum() - 1);
        bar->setValue(bar->maximum());
        QTRY_COMPARE(page.table()->topLevelItemCount(), 200);
        // The failed try must not advance the paging: page 2 is asked for again, not page 3.
        QCOMPARE(service->service().last_request(open_path).query_value("page"), QStringLiteral("2"));
        // Item 100 is the first row of page 2. Its number is 101, so numbering runs on across
        // pages instead of starting again at 1.
        QCOMPARE(page.table()->topLevelItem(100)->text(1), QStringLiteral("101"));

        // A reload after scrolling asks for page 1 only.
        service->service().clear_requests();
        // The delay keeps the reload in flight for 300 ms while the bar has just been at the end
        // of 200 rows. If a scroll event in that time asked for a page, it would show as a second
        // request in the count below.
        service->service().set_delay(open_path, 300, 1);
        page.refresh();
        QTRY_COMPARE(page.table()->topLevelItemCount(), 100);
        QCOMPARE(service->service().requests_to(open_path).size(), 1);
    }

    // Clicking "ETF" while the first list is pending: the table holds only the ETF list.
    void stale_list_dropped()
    {
        ExchangeTradedFundNetValueWidget page(&host);
        // The 400 ms delay applies to the first request alone. It leaves time for the click below
        // to come while that list is still pending, and the ETF list that follows is not held up.
        service->service().set_delay(exchange_path, 400, 1);
        page.refresh();
        // The first list has reached the service; the click aborts it.
        QVERIFY(service->wait_for_requests(1, 5000, exchange_path));
        // The click goes through the real button, so the test covers the way from the button group
        // to the new request. The count of 2 then shows that a pending load does not block a
        // change of type.
        page.fund_type_group()->button(1)->click();
        QTRY_COMPARE(service->service().request_count(exchange_path), 2);
        QTRY_VERIFY(page.table()->topLevelItemCount() > 0);
        // The first list was aborted: were it only silenced, its late answer would still be awaited.
        QTRY_VERIFY(client_idle());
        // Column 3 holds the fund names. A leftover row of the first list would give itself away
        // here by a name without the ETF ending.
        for (const QString &name : column(page.table(), 3))
            QVERIFY2(name.endsWith(QStringLiteral("ETF")), qPrintable(name));
        // The first row being number 1 shows that the ETF list starts a table of its own and was
        // not added below other rows.
        QCOMPARE(column(page.table(), 1).first(), QStringLiteral("1"));
    }

    // Headers before any reply carry the two weekdays before today; a first row without dates keeps them.
    void dated_headers()
    {
        // The clock is set before the widgets are built, since their headers are checked right
        // after construction with no refresh. The chosen day is a Monday, so the two weekdays
        // before it are Friday and Thursday, and the weekend has to be skipped.
        Clock::set_fixed(QDateTime(QDate(2026, 5, 25), QTime(9, 0)));
        MoneyFundRealTimeIncomeWidget money(&host);
        QCOMPARE(money.table()->headerItem()->text(4), QStringLiteral("2026-05-22-万份收益"));
        QCOMPARE(money.table()->headerItem()->text(8), QStringLiteral("2026-05-21-7日年化%"));
        ExchangeTradedFundNetValueWidget exchange(&host);
        QCOMPARE(exchange.table()->headerItem()->text(5), QStringLiteral("2026-05-22单位净值"));
        QCOMPARE(exchange.table()->headerItem()->text(13), QStringLiteral("折旧率"));
        // The record carries a code and a growth rate but no dates, so it gives the header nothing
        // to replace its dates with. The later check of column 5 relies on that.
        service->service().set_reply(exchange_path, 200,
                                     R"({"code":200,"result":{"page":1,"page_size":100,"page_count":1,
                                        "data":[{"fund_code":"000007","daily_growth_rate":"-0.30%"}]}})");
        exchange.refresh();
        QTRY_COMPARE(exchange.table()->topLevelItemCount(), 1);
        QCOMPARE(exchange.table()->headerItem()->text(5), QStringLiteral("2026-05-22单位净值"));
        QTreeWidgetItem *row = exchange.table()->topLevelItem(0);
        // The rate arrives as text and is shown as received: "-0.30%" keeps its last zero and gets
        // no second percent sign. Its minus still has to be read as a number, because the cell is
        // coloured green for a fall.
        QCOMPARE(row->text(10), QStringLiteral("-0.30%"));
        QCOMPARE(row->foreground(10).color(), QColor(QStringLiteral("green")));
        // The fields missing from the record take placeholders by kind: "--" for a figure and five
        // empty stars for a rating.
        QCOMPARE(row->text(9), QStringLiteral("--"));
        QCOMPARE(row->text(11), QStringLiteral("☆☆☆☆☆"));
    }

    // Every page of rows stops the open-end table's last column from stretching, whether or not its
    // first record has both dates.
    void open_end_last_column_fixed_with_any_first_record()
    {
        OpenEndFundNetValueWidget page(&host);
        // This is checked before the load so that the opposite result at the end is known to come
        // from the fill, not from the way the table is built.
        QVERIFY(page.table()->header()->stretchLastSection());
        service->service().set_reply(open_path, 200,
                                     R"({"code":200,"result":{"page":1,"page_size":100,"page_count":1,
                                        "data":[{"fund_code":"000007","today_date":"2026-05-22"}]}})");
        page.refresh();
        QTRY_COMPARE(page.table()->topLevelItemCount(), 1);
        QVERIFY(!page.table()->header()->stretchLastSection());
    }

    // The values are raw JSON, so the escaped quotes make a text and a bare 5 a number. Fractions
    // are cut, not rounded: 4.6 gives 4 stars. Results stay within 0 and 5, so "-1" gives 0 and
    // "6" gives 5. "nan" and "inf" are listed because number parsers often accept them; here they
    // count as no rating, and "inf" does not become five stars.
    void ratings_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("stars");
        QTest::newRow("empty") << QByteArray("\"\"") << 0;
        QTest::newRow("word") << QByteArray("\"abc\"") << 0;
        QTest::newRow("nan") << QByteArray("\"nan\"") << 0;
        QTest::newRow("inf") << QByteArray("\"inf\"") << 0;
        QTest::newRow("negative") << QByteArray("\"-1\"") << 0;
        QTest::newRow("six, held at five") << QByteArray("\"6\"") << 5;
        QTest::newRow("4.6") << QByteArray("\"4.6\"") << 4;
        QTest::newRow("five") << QByteArray("5") << 5;
        QTest::newRow("null") << QByteArray("null") << 0;
    }

    void ratings()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, stars);
        QCOMPARE(fund_list::parse_rating(services::ListValue::from_json(value)), stars);
    }

    // is_rate decides on the percent sign, also for the placeholder: a rate of 0 shows "--%" while
    // a plain 0.0 shows "--". A text that already ends in "%" does not get another. The colour
    // follows the sign: red above zero, green below, white for zero or absent.
    void open_values_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("is_rate");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colour");
        QTest::newRow("rate") << QByteArray("1.25") << true << "1.25%"
                              << "red";
        QTest::newRow("rate with %") << QByteArray("\"1.25%\"") << true << "1.25%"
                                     << "red";
        QTest::newRow("zero rate") << QByteArray("0") << true << "--%"
                                   << "white";
        QTest::newRow("absent rate") << QByteArray("null") << true << "--%"
                                     << "white";
        QTest::newRow("fall") << QByteArray("-0.012") << false << "-0.012"
                              << "green";
        QTest::newRow("zero value") << QByteArray("0.0") << false << "--"
                                    << "white";
        // A whole number sent with a decimal point keeps it: 2.0 is shown as "2.0", not shortened
        // to "2".
        QTest::newRow("whole") << QByteArray("2.0") << false << "2.0"
                               << "red";
    }

    void open_values()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, is_rate);
        QFETCH(QString, text);
        QFETCH(QString, colour);
        // The item belongs to no tree, which is enough because the two static functions need just
        // an item and a column. The value is first turned into text and then written with its
        // colour, the same two steps in the same order for each data row.
        QTreeWidgetItem item;
        OpenEndFundNetValueWidget::_set_colored_number(
            &item, 9, OpenEndFundNetValueWidget::_format_value(services::ListValue::from_json(value)),
            is_rate);
        QCOMPARE(item.text(9), text);
        QCOMPARE(item.foreground(9).color(), QColor(colour));
    }

    // The REITs quotes: one fill, figures, colours, turnover in 万; a second refresh while one runs is
    // ignored.
    void reits_fill()
    {
        MsgBox::Recorder boxes;
        ReitsRealtimeDataWidget page(&host);
        // A fault with status 200 is no failure; it is used here because it sets the body and the
        // delay together.
        ServiceFault fault;
        fault.status = 200;
        fault.delay_ms = 200;
        // The three quotes mix figures, zeros, a text where a number belongs, and missing keys.
        // Turnover is divided by 10000 for the 万 unit: 12345678 gives 1234.57 after rounding to
        // two decimals, and 1e300 gives 1e296. The third quote has its rate as the text "1.2" and
        // no price.
        fault.body = R"({"code":200,"data":[
            {"代码":"180101","名称":"甲REIT","最新价":3.456,"涨跌额":-0.012,"涨跌幅":-0.35,"成交量":120,
             "成交额":12345678,"开盘价":3.5,"最高价":3.6,"最低价":3.4,"昨收":3.468},
            {"代码":"180102","名称":"乙REIT","最新价":0,"涨跌额":0,"涨跌幅":0,"成交额":"x"},
            {"代码":"508001","涨跌幅":"1.2","涨跌额":0.05,"成交额":1e300}]})";
        service->service().set_fault(reits_path, fault);
        page.refresh();
        page.refresh(); // ignored: one in flight
        // Three rows alone do not prove that the second refresh was ignored, since a second fill
        // could end with the same three. The checks that follow therefore wait for the client to
        // fall idle and then count the requests.
        QTRY_COMPARE(page.table()->topLevelItemCount(), 3);
        QTRY_VERIFY(client_idle()); // a second list asked would have been answered by now
        QCOMPARE(page.table()->topLevelItemCount(), 3);
        QCOMPARE(service->service().request_count(reits_path), 1);
        QCOMPARE(column(page.table(), 0), (QStringList{"1", "2", "3"}));
        QCOMPARE(column(page.table(), 1), (QStringList{"180101", "180102", "508001"}));
        // The second quote has a price of 0 and the third has none, and both show the same
        // placeholder.
        QCOMPARE(column(page.table(), 3), (QStringList{"3.456", "--", "--"}));
        QCOMPARE(column(page.table(), 5), (QStringList{"-0.35%", "--", "1.2%"}));
        // The column is fitted to its contents: a figure past its width is written in exponent form.
        QCOMPARE(column(page.table(), 7), (QStringList{"1234.57万", "--", "1.00e+296万"}));
        QCOMPARE(column(page.table(), 6), (QStringList{"120", "--", "--"}));
        // A fall is green and a rise is red. For an unchanged figure the brush style is compared
        // instead of a colour, since a cell that was given no colour has no brush at all.
        QCOMPARE(page.table()->topLevelItem(0)->foreground(4).color(), QColor(QStringLiteral("#00FF00")));
        QCOMPARE(page.table()->topLevelItem(2)->foreground(5).color(), QColor(QStringLiteral("#FF0000")));
        QCOMPARE(page.table()->topLevelItem(1)->foreground(5).style(), Qt::NoBrush);
        QVERIFY(page.table()->topLevelItem(0)->font(3).bold());
        QCOMPARE(boxes.count(), 0);
    }

    // The fault column names the way the figures are altered. "null" and "absent" have calls of
    // their own and need no value; "value" writes the given JSON bytes, so "0" and "0.0" stay
    // distinct forms of zero.
    void reits_empty_figures_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("null") << "null" << QByteArray();
        QTest::newRow("absent") << "absent" << QByteArray();
        QTest::newRow("false") << "value" << QByteArray("false");
        QTest::newRow("empty text") << "value" << QByteArray("\"\"");
        QTest::newRow("zero") << "value" << QByteArray("0");
        QTest::newRow("zero as decimal") << "value" << QByteArray("0.0");
    }

    // The stand-in's first quote with every figure absent, null, false, "" or zero: each figure
    // cell shows "--" (never "None" or "None%"), the change cells uncoloured; the next quote keeps
    // its figures.
    void reits_empty_figures()
    {
        QFETCH(QString, fault);
        QFETCH(QByteArray, value);
        // These are the nine figures of a quote, shown in cells 3 to 11. The code and the name are
        // left out, so the row can still be recognised by its code further down.
        const QStringList keys{"最新价", "涨跌额", "涨跌幅", "成交量", "成交额",
                               "开盘价", "最高价", "最低价", "昨收"};
        if (fault == QLatin1String("null")) {
            service->service().set_null_keys(reits_path, keys, 0);
        } else if (fault == QLatin1String("absent")) {
            service->service().set_dropped_keys(reits_path, keys, 0);
        } else {
            QList<QPair<QString, QByteArray>> values;
            for (const QString &key : keys)
                values.append({key, value});
            // The last argument is the row to edit. With 0 only the first quote changes, and the
            // second serves as the untouched one for comparison.
            service->service().set_row_values(reits_path, values, 0);
        }
        MsgBox::Recorder boxes;
        ReitsRealtimeDataWidget page(&host);
        page.refresh();
        QTRY_COMPARE(page.table()->topLevelItemCount(), 12);
        const QTreeWidgetItem *first = page.table()->topLevelItem(0);
        QStringList figures;
        for (int cell = 3; cell < 12; ++cell)
            figures << first->text(cell);
        QCOMPARE(figures, QStringList(9, QStringLiteral("--")));
        QCOMPARE(first->foreground(4).style(), Qt::NoBrush);
        QCOMPARE(first->foreground(5).style(), Qt::NoBrush);
        QCOMPARE(first->text(1), QStringLiteral("180100"));
        // The second quote still ending in a percent sign shows that the placeholders of the first
        // row are not a result of the whole list being unreadable.
        QVERIFY(page.table()->topLevelItem(1)->text(5).endsWith(QLatin1Char('%')));
        QCOMPARE(boxes.count(), 0);
    }

    // A failed load is told as what it is: the status line ends with its failure and its reason, and
    // never says the reply's "完毕."; the list says it in place, with the reason (the refusing status,
    // the cut), and a click that loads again.
    void failed_load_told_in_place_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<ServiceFault>("fault");
        QTest::addColumn<QString>("in_place");
        using list_page_test::answer;
        using list_page_test::cut;
        // This wording belongs to requests that fail on the way or come back with an HTTP error,
        // with the reason added after the colon. The rows for an odd status, a refusing code and
        // an unreadable body expect other wording, so the stage that failed can be told from the
        // text.
        const QString failed = QStringLiteral("查询基金净值请求失败: ");
        // The two request failures run on all three kinds. The other failures below run on one
        // kind each.
        for (const char *kind : {"open", "money", "exchange"}) {
            QTest::addRow("%s, http 500", kind) << kind << answer(500, R"({"error":"boom"})")
                                                << failed + QStringLiteral("服务器内部错误（HTTP 500）");
            QTest::addRow("%s, cut", kind)
                << kind << cut() << failed + QStringLiteral("连接在完整应答前中断");
        }
        QTest::newRow("open, network")
            << "open" << answer(404, "{}") << failed + QStringLiteral("请求的内容不存在（HTTP 404）");
        // 204 is a success status in HTTP, so it does not count as a failed request. It is still
        // not the expected answer, hence the separate text naming an unexpected status.
        QTest::newRow("money, status 204")
            << "money" << answer(204, {})
            << QStringLiteral("查询基金净值失败: 服务返回了意外的状态（HTTP 204）");
        // Here HTTP succeeds and the refusal sits in the body. The service's own message, 忙, is
        // shown after the colon.
        QTest::newRow("exchange, code 500") << "exchange" << answer(200, R"({"code":500,"message":"忙"})")
                                            << QStringLiteral("查询基金净值失败:忙");
        QTest::newRow("open, not JSON") << "open" << answer(200, "<html>")
                                        << QStringLiteral("解析基金净值数据异常:返回内容不是有效的 JSON");
    }
    void failed_load_told_in_place()
    {
        QFETCH(QString, kind);
        QFETCH(ServiceFault, fault);
        QFETCH(QString, in_place);
        auto page = make_page(kind, &host);
        // The helper gets a plain pointer, and the page stays owned by this slot until the helper
        // is done. The text ending in 完毕 is the success message that must not appear after a
        // failure.
        list_page_test::failed_load_told_in_place(page.get(), *service, path_of(kind), fault,
                                                  QStringLiteral("请求基金净值数据完毕."), in_place);
    }

    // Scrolling to the end of the open-end funds' list (the kind with more than one page) with page 2
    // failing: marked below the rows, with a click that asks for it again.
    void failed_next_page_marked()
    {
        auto page = make_page(QStringLiteral("open"), &host);
        list_page_test::failed_next_page_marked(
            page.get(), *service, path_of(QStringLiteral("open")),
            QStringLiteral("查询基金净值请求失败: 服务器内部错误（HTTP 500）"));
    }

    // Each row gets one stage further than the row before: the request fails, the status is
    // unexpected, the body carries a refusing code, and finally the code is good but data is a
    // number instead of a list.
    void reits_failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("network") << 500 << QByteArray("{}") << "查询REITs实时数据请求失败.";
        QTest::newRow("status") << 204 << QByteArray() << "查询REITs实时数据失败.";
        QTest::newRow("code") << 200 << QByteArray(R"({"code":500,"message":"忙"})")
                              << "查询REITs实时数据失败:忙";
        QTest::newRow("data not list")
            << 200 << QByteArray(R"({"code":200,"data":5})") << "解析REITs实时数据异常:data 不是列表";
    }

    void reits_failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        MsgBox::Recorder boxes;
        ReitsRealtimeDataWidget page(&host);
        service->service().set_reply(reits_path, status, body);
        page.refresh();
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.shown().first().title, QStringLiteral("错误:"));
        QCOMPARE(boxes.shown().first().text, text);
        QCOMPARE(page.table()->topLevelItemCount(), 0);
        // A failure has to end the loading state as well. A refresh during a running load is
        // ignored, as reits_fill shows, so a page stuck in loading could not be loaded again.
        QVERIFY(!page.is_loading());
    }

    // Elements of the quotes that are no objects are left out: the quotes around them are shown in
    // their order, without a box, and the status line says how many were left out.
    // The REITs quotes too: the status line ends with the failure, the list says it in place.
    void reits_failed_load_told_in_place_data()
    {
        QTest::addColumn<ServiceFault>("fault");
        QTest::addColumn<QString>("in_place");
        using list_page_test::answer;
        using list_page_test::cut;
        // The box in reits_failures ends this message with a full stop, while the list adds the
        // reason after a colon. The two expected texts therefore differ for the same failure.
        const QString failed = QStringLiteral("查询REITs实时数据请求失败: ");
        QTest::newRow("http 500") << answer(500, "{}")
                                  << failed + QStringLiteral("服务器内部错误（HTTP 500）");
        QTest::newRow("cut") << cut() << failed + QStringLiteral("连接在完整应答前中断");
        QTest::newRow("status") << answer(204, {})
                                << QStringLiteral("查询REITs实时数据失败: 服务返回了意外的状态（HTTP 204）");
        QTest::newRow("code") << answer(200, R"({"code":500,"message":"忙"})")
                              << QStringLiteral("查询REITs实时数据失败:忙");
        QTest::newRow("data not list") << answer(200, R"({"code":200,"data":5})")
                                       << QStringLiteral("解析REITs实时数据异常:data 不是列表");
    }
    void reits_failed_load_told_in_place()
    {
        QFETCH(ServiceFault, fault);
        QFETCH(QString, in_place);
        ReitsRealtimeDataWidget page(&host);
        list_page_test::failed_load_told_in_place(&page, *service, reits_path, fault,
                                                  QStringLiteral("请求REITs实时数据完毕."), in_place);
    }

    void reits_rows_not_objects_left_out()
    {
        // The call makes three proper quotes, coded 100000 to 100002. The edits below turn them
        // into an empty array, the first quote, the number 1, the second quote, the third quote
        // and a null: six elements, three of them unreadable.
        json rows = list_page_test::named_rows(0, 3, -1, QString(), "代码", "名称");
        rows.insert(rows.begin() + 1, 1);
        rows.insert(rows.begin(), json::array());
        rows.push_back(nullptr);
        MsgBox::Recorder boxes;
        ReitsRealtimeDataWidget page(&host);
        // The spy is attached before refresh() so that it sees the status texts of the whole load;
        // the last one is compared below.
        QSignalSpy status(&page, &BasicWidget::status_bar_text_changed);
        service->service().set_reply(reits_path, 200,
                                     QByteArray::fromStdString(json{{"code", 200}, {"data", rows}}.dump()));
        page.refresh();
        QTRY_COMPARE(page.table()->topLevelItemCount(), 3);
        QCOMPARE(page.table()->topLevelItem(0)->text(1), QStringLiteral("100000"));
        QCOMPARE(page.table()->topLevelItem(2)->text(1), QStringLiteral("100002"));
        // The third quote is the fifth element received but is numbered 3, so the numbers count
        // the rows shown and leave no gaps for the elements left out.
        QCOMPARE(page.table()->topLevelItem(2)->text(0), QStringLiteral("3"));
        QCOMPARE(boxes.count(), 0);
        QVERIFY(!status.isEmpty());
        QCOMPARE(status.last().first().toString(), QStringLiteral("已略去3条无法读取的记录."));
    }

    void long_names_fit_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("open") << "open";
        QTest::newRow("money") << "money";
        QTest::newRow("exchange") << "exchange";
        QTest::newRow("reits") << "reits";
    }

    // A long name far below the rows in view (and on the paged lists, a longer one on the next
    // page): the name column shows each of them whole.
    void long_names_fit()
    {
        QFETCH(QString, kind);
        using list_page_test::fits;
        using list_page_test::long_fund_name;
        using list_page_test::named_rows;
        using list_page_test::page_reply;
        if (kind == QLatin1String("reits")) {
            // The long name sits at index 90 of 100, far below what a page 400 pixels high shows.
            // A column fitted to the visible rows alone would be too narrow for it.
            const json rows = named_rows(0, 100, 90, long_fund_name(), "代码", "名称");
            service->service().set_reply(
                reits_path, 200, QByteArray::fromStdString(json{{"code", 200}, {"data", rows}}.dump()));
            ReitsRealtimeDataWidget page(&host);
            page.resize(1200, 400);
            page.show();
            page.refresh();
            QTRY_COMPARE(page.table()->topLevelItemCount(), 100);
            QVERIFY(fits(page.table(), 2, long_fund_name()));
            return;
        }
        const QString longer = long_fund_name() + QStringLiteral("(人民币)");
        // The reply says page 1 of 2, which is what lets the page ask for more at the end of the
        // scroll range. It is valid for one request, so the reply for page 2 can be set later.
        service->service().set_reply(path_of(kind), 200,
                                     page_reply(named_rows(0, 100, 90, long_fund_name()), 1, 2), 1);
        auto page = make_page(kind, &host);
        page->resize(1200, 400);
        page->show();
        page->refresh();
        QTRY_COMPARE(page->table()->topLevelItemCount(), 100);
        QVERIFY(fits(page->table(), 3, long_fund_name()));
        // This must be set before the bar reaches its end, as that move sends the request. The
        // index 160 counts from the start of the list, so the longer name lies in the 61st row of
        // the second page, again out of view.
        service->service().set_reply(path_of(kind), 200, page_reply(named_rows(100, 100, 160, longer), 2, 2),
                                     1);
        QScrollBar *bar = page->table()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 10);
        bar->setValue(bar->maximum());
        QTRY_COMPARE(page->table()->topLevelItemCount(), 200);
        // The column was already fitted to the first long name, so this holds only if adding a
        // page widens it again.
        QVERIFY(fits(page->table(), 3, longer));
    }

    // Each row names a field, the JSON put into it, the cell that shows it and the text expected
    // there. Objects, lists and a bare true give "--", while a figure sent as text is kept as
    // received, so "2.5000" does not lose its zeros.
    void malformed_rows_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("cell");
        QTest::addColumn<QString>("text");
        QTest::newRow("open object value")
            << "open"
            << "last_day_unit_net_value" << QByteArray(R"({"value":1.02})") << 5 << "--";
        QTest::newRow("open list growth") << "open"
                                          << "daily_growth_value" << QByteArray("[1]") << 9 << "--";
        QTest::newRow("open object type") << "open"
                                          << "fund_type" << QByteArray(R"({"a":1})") << 4 << "--";
        QTest::newRow("open number as text")
            << "open"
            << "last_day_cumulative_net_value" << QByteArray("\"2.5000\"") << 6 << "2.5000";
        QTest::newRow("open true status") << "open"
                                          << "purchase_status" << QByteArray("true") << 12 << "--";
        QTest::newRow("money object yield")
            << "money"
            << "last_day_seven_day_annualized_yield" << QByteArray(R"({"value":-0.04})") << 5 << "--";
        QTest::newRow("money null value") << "money"
                                          << "last_day_net_asset_value" << QByteArray("null") << 6 << "--";
        QTest::newRow("money list manager") << "money"
                                            << "fund_manager" << QByteArray("[\"甲\"]") << 13 << "--";
        QTest::newRow("exchange list price") << "exchange"
                                             << "market_price" << QByteArray("[1.5]") << 12 << "--";
        QTest::newRow("exchange object rate")
            << "exchange"
            << "daily_growth_rate" << QByteArray(R"({"v":1})") << 10 << "--";
        QTest::newRow("reits object price") << "reits"
                                            << "最新价" << QByteArray(R"({"value":3.2})") << 3 << "--";
        QTest::newRow("reits list name") << "reits"
                                         << "名称" << QByteArray("[1]") << 2 << "--";
        // A number is no fund code (its leading zeros are lost): "--", as the ledger shows it.
        QTest::newRow("open code as number") << "open"
                                             << "fund_code" << QByteArray("782") << 2 << "--";
        QTest::newRow("exchange code as number") << "exchange"
                                                 << "fund_code" << QByteArray("5343") << 2 << "--";
        // A code sent as text is shown as received even when it is too short, unlike the number
        // 782 above, which gives "--". It still lacks six digits, so the row must not be followed
        // or opened.
        QTest::newRow("money code cut") << "money"
                                        << "fund_code" << QByteArray("\"782\"") << 2 << "782";
        QTest::newRow("exchange code null") << "exchange"
                                            << "fund_code" << QByteArray("null") << 2 << "";
        // The REITs page treats a numeric code differently from the fund lists and shows its
        // digits.
        QTest::newRow("reits code as number") << "reits"
                                              << "代码" << QByteArray("508001") << 1 << "508001";
    }

    // The middle one of three rows carries `value` in `field`: a value of the wrong kind shows "--",
    // never its JSON; a row without a readable six-digit code is shown in its place, and a list page
    // can neither follow nor open it.
    void malformed_rows()
    {
        QFETCH(QString, kind);
        QFETCH(QString, field);
        QFETCH(QByteArray, value);
        QFETCH(int, cell);
        QFETCH(QString, text);
        const bool reits = kind == QLatin1String("reits");
        json rows = list_page_test::named_rows(0, 3, -1, QString(), reits ? "代码" : "fund_code",
                                               reits ? "名称" : "fund_abbr");
        // Parsing the value lets one data column carry any JSON kind, and assigning by key
        // replaces the field or adds it if the row lacks it. Rows 0 and 2 stay as they were for
        // comparison.
        rows[1][field.toStdString()] = json::parse(value.toStdString());
        MsgBox::Recorder boxes;
        std::unique_ptr<BasicWidget> page;
        QTreeWidget *table = nullptr;
        // This stays null for the REITs page, which has no follow or open action tested here, and
        // so doubles as the condition for the check at the end.
        DelegatedTable *list_table = nullptr;
        if (reits) {
            service->service().set_reply(
                reits_path, 200, QByteArray::fromStdString(json{{"code", 200}, {"data", rows}}.dump()));
            auto reits_page = std::make_unique<ReitsRealtimeDataWidget>(&host);
            table = reits_page->table();
            reits_page->refresh();
            // Moving the pointer hands over ownership but leaves the widget where it is, so the
            // table pointer taken above stays valid.
            page = std::move(reits_page);
        } else {
            service->service().set_reply(path_of(kind), 200, list_page_test::page_reply(rows));
            auto list_page = make_page(kind, &host);
            table = list_table = list_page->table();
            list_page->refresh();
            page = std::move(list_page);
        }
        QSignalSpy status(page.get(), &BasicWidget::status_bar_text_changed);
        QTRY_COMPARE(table->topLevelItemCount(), 3);
        QCOMPARE(table->topLevelItem(1)->text(cell), text);
        // The row after the altered one keeps its code and its number 3, so the odd record neither
        // vanished nor stopped the fill.
        QCOMPARE(table->topLevelItem(2)->text(reits ? 1 : 2), QStringLiteral("100002"));
        QCOMPARE(table->topLevelItem(2)->text(0 + (reits ? 0 : 1)), QStringLiteral("3"));
        QCOMPARE(boxes.count(), 0);
        if (list_table && field == QLatin1String("fund_code"))
            verify_inert_row(list_table, table->topLevelItem(1), service->service());
    }

    // Apart from "null" and "dropped", the edit is itself the JSON value to write, so 508001
    // without quotes is a number. A row of -1 edits the whole list, which covers the case where no
    // row has a usable code.
    void rows_without_code_shown_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("edit");  // of the stand-in's rows: "null", "dropped" or a JSON value
        QTest::addColumn<int>("row");       // the row edited (-1: every row)
        QTest::addColumn<QString>("shown"); // the code cell of an edited row
        QTest::newRow("reits null") << "reits"
                                    << "null" << 0 << "";
        QTest::newRow("reits dropped") << "reits"
                                       << "dropped" << 4 << "";
        QTest::newRow("reits every code a number") << "reits"
                                                   << "508001" << -1 << "508001";
        QTest::newRow("open null") << "open"
                                   << "null" << 1 << "";
        QTest::newRow("money every code a number") << "money"
                                                   << "19865" << -1 << "--";
        QTest::newRow("exchange dropped") << "exchange"
                                          << "dropped" << 1 << "";
    }

    // The stand-in's own lists with codes edited away: every row is shown in its place, the code cell
    // empty, as received, or "--" for a number on a fund list, in yellow; a list page can neither
    // follow nor open such a row.
    void rows_without_code_shown()
    {
        QFETCH(QString, kind);
        QFETCH(QString, edit);
        QFETCH(int, row);
        QFETCH(QString, shown);
        const bool reits = kind == QLatin1String("reits");
        const QString path = reits ? reits_path : path_of(kind);
        const QString key = reits ? QStringLiteral("代码") : QStringLiteral("fund_code");
        if (edit == QLatin1String("null"))
            service->service().set_null_keys(path, {key}, row);
        else if (edit == QLatin1String("dropped"))
            service->service().set_dropped_keys(path, {key}, row);
        else
            service->service().set_row_values(path, {{key, edit.toUtf8()}}, row);
        MsgBox::Recorder boxes;
        std::unique_ptr<BasicWidget> page;
        QTreeWidget *table = nullptr;
        DelegatedTable *list_table = nullptr;
        if (reits) {
            auto reits_page = std::make_unique<ReitsRealtimeDataWidget>(&host);
            table = reits_page->table();
            reits_page->refresh();
            page = std::move(reits_page);
        } else {
            auto list_page = make_page(kind, &host);
            table = list_table = list_page->table();
            list_page->refresh();
            page = std::move(list_page);
        }
        QTRY_COMPARE(table->topLevelItemCount(), reits ? 12 : 100);
        QCOMPARE(boxes.count(), 0);
        // When the whole list is edited, the first row is inspected in place of the others.
        const int edited = row < 0 ? 0 : row;
        const int code_column = reits ? 1 : 2;
        QTreeWidgetItem *item = table->topLevelItem(edited);
        QCOMPARE(item->text(reits ? 0 : 1), QString::number(edited + 1));
        QCOMPARE(item->text(code_column), shown);
        QCOMPARE(item->foreground(code_column).color(), QColor(Qt::yellow));
        QVERIFY(!item->text(code_column + 1).isEmpty()); // the name
        // The next row still has a code of six characters, so the edit touched one row. This
        // cannot be asked when the whole list was edited.
        if (row >= 0)
            QCOMPARE(table->topLevelItem(row + 1)->text(code_column).size(), 6);
        if (list_table)
            verify_inert_row(list_table, item, service->service());
    }

    // Against the stand-in's own list: every quote shown, the idle one with placeholders.
    void reits_stand_in()
    {
        ReitsRealtimeDataWidget page(&host);
        page.refresh();
        QTRY_COMPARE(page.table()->topLevelItemCount(), 12);
        // The quote at index 5 is the idle one, and its price cell shows the placeholder although
        // its row is listed with the rest.
        QCOMPARE(page.table()->topLevelItem(5)->text(3), QStringLiteral("--"));
    }
};

// The macro supplies main() with the application object that widgets need before they can be
// built. The moc output is included below it because the Q_OBJECT class is declared in this source
// file and not in a header.
QTEST_MAIN(TestFundNetValue)
#include "tst_fund_net_value.moc"
