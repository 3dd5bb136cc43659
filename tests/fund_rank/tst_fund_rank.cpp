// The ranking pages against the stand-in service: the requests each page sends, the followed-only
// filter, the type buttons, scroll paging (margin, in-flight guard, reload guard, retry of a failed
// page, superseded replies), the failure boxes and the formatting of the cells.
#include "fund_rank/exchange_fund_rank_widget.h"
#include "fund_rank/money_fund_rank_widget.h"
#include "fund_rank/open_fund_rank_widget.h"

#include "common/service_client.h"
#include "common/token_manager.h"
#include "components/delegated_table.h"
#include "components/msg_box.h"
#include "components/page_host.h"
#include "options/followed_set.h"

#include "client_idle.h"
#include "inert_row_check.h"
#include "list_page_test_host.h"
#include "local_service_fixture.h"
#include "sample_data.h"
#include "screen_pixels.h"
#include "service_fault.h"
#include "service_state.h"
#include "test_database.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHeaderView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

using json = nlohmann::ordered_json;

using list_page_test::column;
using list_page_test::StubHost;

const QString open_path = QStringLiteral("/fund_rank/open_fund_rank_pagination");
const QString by_type_path = QStringLiteral("/fund_rank/open_fund_rank_by_type");
const QString money_path = QStringLiteral("/fund_rank/money_fund_rank_pagination");
const QString exchange_path = QStringLiteral("/fund_rank/exchanged_fund_rank_pagination");

// How the user moves down the list.
enum class Move { End, PageDowns, ScrollBarGroove };

const auto make_page =
    list_page_test::make_page<OpenFundRankWidget, MoneyFundRankWidget, ExchangeFundRankWidget>;

QString path_of(const QString &kind)
{
    return kind == QLatin1String("open")    ? open_path
           : kind == QLatin1String("money") ? money_path
                                            : exchange_path;
}

} // namespace

Q_DECLARE_METATYPE(Move)

class TestFundRank : public list_page_test::ListPageTestBase
{
    Q_OBJECT

    // The open-end ranking, shown, with page 1 loaded.
    std::unique_ptr<OpenFundRankWidget> open_loaded_page()
    {
        auto page = std::make_unique<OpenFundRankWidget>(&host);
        page->resize(1200, 500);
        page->show();
        page->refresh();
        [&] { QTRY_COMPARE(page->table()->topLevelItemCount(), 100); }();
        return page;
    }

    static void scroll_to(PagedFundListPage *page, int below_max)
    {
        QScrollBar *bar = page->table()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 30);
        bar->setValue(bar->maximum() - below_max);
    }

private slots:
    void init() { QVERIFY(start()); }

    void cleanup() { stop(); }

    void first_request_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("path");
        QTest::newRow("open") << "open" << open_path;
        QTest::newRow("money") << "money" << money_path;
        QTest::newRow("exchange") << "exchange" << exchange_path;
    }

    // One request per start, the query in its fixed order, no token; rows numbered with their rank.
    void first_request()
    {
        QFETCH(QString, kind);
        QFETCH(QString, path);
        MsgBox::Recorder boxes;
        auto page = make_page(kind, &host);
        QSignalSpy status(page.get(), &BasicWidget::status_bar_text_changed);
        QCOMPARE(service->service().request_count(), 0);
        page->refresh();
        QTRY_VERIFY(page->table()->topLevelItemCount() > 0);
        QCOMPARE(service->service().request_count(path), 1);
        const ServiceRequest request = service->service().last_request(path);
        QCOMPARE(request.query.toString(), QStringLiteral("only_show_followed=false&page=1&page_size=100"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json;charset=UTF-8"));
        QVERIFY(!request.has_header("Authorization"));
        QCOMPARE(status.first().first().toString(), QStringLiteral("开始请求基金排行数据..."));
        QCOMPARE(status.last().first().toString(), QStringLiteral("请求基金排行数据完毕."));
        QTreeWidget *table = page->table();
        const int rank_column = kind == QLatin1String("money") ? 5 : 6;
        QCOMPARE(table->topLevelItem(0)->text(1), QStringLiteral("1"));
        QCOMPARE(table->topLevelItem(0)->text(rank_column),
                 QStringLiteral("1/%1").arg(page->total_fund_count()));
        QCOMPARE(DelegatedTable::row_fund_code(table->topLevelItem(0)), table->topLevelItem(0)->text(2));
        QCOMPARE(table->topLevelItem(0)->data(0, Qt::UserRole + 1).toString(), QStringLiteral("unfollowed"));
        QCOMPARE(boxes.count(), 0);
    }

    // Followed only: "true" with the token; only the followed funds, marked with the star.
    void followed_only()
    {
        const LocalServiceFixture::User user = service->add_signed_in_user();
        TokenManager::instance().set_token(user.token);
        TokenManager::instance().set_user_id(user.id);
        const QString followed_code = SampleData::fund_code(0); // an open-end fund
        service->service().with_state([&](ServiceState &state) {
            state.followed(user.id).append({followed_code, QStringLiteral("2026-05-20 10:00:00")});
        });
        QVERIFY(FollowedSet::add(user.id, followed_code, QVariant()));
        OpenFundRankWidget page(&host);
        page.refresh();
        QTRY_COMPARE(page.table()->topLevelItemCount(), 100);
        QCOMPARE(page.table()->topLevelItem(0)->data(0, Qt::UserRole + 1).toString(),
                 QStringLiteral("followed"));
        QVERIFY(!page.table()->topLevelItem(0)->icon(0).isNull());
        QVERIFY(page.table()->topLevelItem(1)->icon(0).isNull());

        page.followed_check_box()->setChecked(true);
        QTRY_COMPARE(page.table()->topLevelItemCount(), 1);
        const ServiceRequest request = service->service().last_request(open_path);
        QCOMPARE(request.query_value("only_show_followed"), QStringLiteral("true"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer ") + user.token.toUtf8());
        QCOMPARE(column(page.table(), 2), QStringList{followed_code});
        QCOMPARE(service->service().request_count(open_path), 2);
    }

    // A type button asks the by-type path with fund_type first; "全部" goes back to the list path.
    void type_buttons()
    {
        OpenFundRankWidget page(&host);
        page.refresh();
        QTRY_VERIFY(page.table()->topLevelItemCount() > 0);
        page.fund_type_group()->button(5)->click(); // QDII
        QTRY_VERIFY(service->service().request_count(by_type_path) == 1);
        QCOMPARE(service->service().last_request(by_type_path).query.toString(QUrl::FullyDecoded),
                 QStringLiteral("fund_type=QDII&only_show_followed=false&page=1&page_size=100"));
        QTRY_VERIFY(page.table()->topLevelItemCount() > 0);
        for (const QString &type : column(page.table(), 4))
            QVERIFY2(type.startsWith(QStringLiteral("QDII")), qPrintable(type));
        page.fund_type_group()->button(0)->click();
        QTRY_COMPARE(service->service().request_count(open_path), 2);
    }

    void scroll_margin_data()
    {
        QTest::addColumn<int>("below_max");
        QTest::addColumn<bool>("asks");
        QTest::newRow("20 below") << 20 << true;
        QTest::newRow("21 below") << 21 << false;
        QTest::newRow("at max") << 0 << true;
    }

    void scroll_margin()
    {
        QFETCH(int, below_max);
        QFETCH(bool, asks);
        auto page = open_loaded_page();
        scroll_to(page.get(), below_max);
        QCOMPARE(page->is_loading(), asks);
        if (asks) {
            QTRY_COMPARE(page->table()->topLevelItemCount(), 200);
            QCOMPARE(page->table()->topLevelItem(100)->text(1), QStringLiteral("101"));
            QCOMPARE(page->page_idx(), 2);
        }
        QCOMPARE(service->service().request_count(open_path), asks ? 2 : 1);
    }

    // While a page is on its way, scrolling asks for nothing more.
    void one_page_in_flight()
    {
        auto page = open_loaded_page();
        service->service().set_delay(open_path, 300, 1);
        scroll_to(page.get(), 0);
        page->table()->verticalScrollBar()->setValue(page->table()->verticalScrollBar()->maximum() - 5);
        page->table()->verticalScrollBar()->setValue(page->table()->verticalScrollBar()->maximum());
        QTRY_COMPARE(page->table()->topLevelItemCount(), 200);
        QCOMPARE(service->service().request_count(open_path), 2);
    }

    // A reload after scrolling asks for page 1 only, even when page 1 takes its time.
    void reload_asks_page_one_only()
    {
        auto page = open_loaded_page();
        scroll_to(page.get(), 0);
        QTRY_COMPARE(page->table()->topLevelItemCount(), 200);
        service->service().clear_requests();
        service->service().set_delay(open_path, 300, 1);
        page->refresh();
        QCOMPARE(page->table()->topLevelItemCount(), 0);
        QTRY_COMPARE(page->table()->topLevelItemCount(), 100);
        QTRY_VERIFY(client_idle()); // a page asked would have been answered by now
        const QList<ServiceRequest> requests = service->service().requests_to(open_path);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().query_value("page"), QStringLiteral("1"));
        QCOMPARE(column(page->table(), 1).first(), QStringLiteral("1"));
    }

    // A type change while the previous list is on its way: only the newer list is shown.
    void superseded_reply_dropped()
    {
        MsgBox::Recorder boxes;
        OpenFundRankWidget page(&host);
        service->service().set_delay(open_path, 400, 1);
        page.refresh();
        QVERIFY(service->wait_for_requests(1, 5000, open_path)); // then aborted by the click
        page.fund_type_group()->button(2)->click();              // 债券型, answered at once
        QTRY_VERIFY(page.table()->topLevelItemCount() > 0);
        QTRY_COMPARE(service->service().request_count(open_path), 1);
        // The late reply of the first list was aborted (were it only silenced, it would still be
        // awaited until it arrived, and then handled).
        QTRY_VERIFY(client_idle());
        for (const QString &type : column(page.table(), 4))
            QVERIFY2(type.startsWith(QStringLiteral("债券型")), qPrintable(type));
        QCOMPARE(column(page.table(), 1).first(), QStringLiteral("1"));
        QCOMPARE(boxes.count(), 0);
    }

    // Three type choices in a row while the lists hang: each choice aborts the load it supersedes,
    // so the last type is asked at once, its list is shown, and no superseded request stays open.
    void superseded_loads_aborted()
    {
        MsgBox::Recorder boxes;
        OpenFundRankWidget page(&host);
        page.refresh();
        QTRY_VERIFY(page.table()->topLevelItemCount() > 0);
        ServiceFault hang;
        hang.no_answer = true;
        hang.times = 2;
        service->service().set_fault(by_type_path, hang);
        const auto open_replies = [] {
            int open = 0;
            for (const QNetworkReply *reply : net::ServiceClient::manager()->findChildren<QNetworkReply *>())
                open += reply->isFinished() ? 0 : 1;
            return open;
        };
        // Each choice is made once the one before has reached the service.
        for (int button = 1; button <= 3; ++button) {
            page.fund_type_group()->button(button)->click();
            QVERIFY(service->wait_for_requests(button, 5000, by_type_path));
        }
        const QString last_type = page.fund_type_group()->button(3)->text();
        QCOMPARE(service->service().last_request(by_type_path).query_value("fund_type"), last_type);
        QTRY_VERIFY(page.table()->topLevelItemCount() > 0);
        for (const QString &type : column(page.table(), 4))
            QVERIFY2(type.startsWith(last_type), qPrintable(type));
        QTRY_COMPARE(open_replies(), 0);
        QCOMPARE(boxes.count(), 0);
    }

    // A failed scroll page shows one box and is asked for again by the next scroll.
    void failed_page_asked_again()
    {
        MsgBox::Recorder boxes;
        auto page = open_loaded_page();
        service->service().set_reply(open_path, 500, R"({"error":"boom"})", 1);
        scroll_to(page.get(), 0);
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.shown().first().title, QStringLiteral("异常"));
        QCOMPARE(boxes.shown().first().text, QStringLiteral("查询基金排行请求失败."));
        QCOMPARE(page->page_idx(), 1);
        QVERIFY(!page->is_loading());
        page->table()->verticalScrollBar()->setValue(page->table()->verticalScrollBar()->maximum() - 1);
        QTRY_COMPARE(page->table()->topLevelItemCount(), 200);
        QCOMPARE(service->service().last_request(open_path).query_value("page"), QStringLiteral("2"));
    }

    // A scroll page that fails after a reload replaced its load: no box, the new page 1 stays.
    void superseded_failure_is_silent()
    {
        MsgBox::Recorder boxes;
        auto page = open_loaded_page();
        ServiceFault fault;
        fault.status = 200;
        fault.body = R"({"code":500,"message":"忙"})";
        fault.delay_ms = 300;
        fault.times = 1;
        service->service().set_fault(open_path, fault);
        scroll_to(page.get(), 0);
        QTRY_VERIFY(page->is_loading());
        QVERIFY(service->wait_for_requests(2, 5000, open_path));
        page->refresh(); // answered at once; page 2 of the old load is aborted on its way
        QTRY_COMPARE(page->table()->topLevelItemCount(), 100);
        QTRY_VERIFY(!page->is_loading());
        QTRY_VERIFY(client_idle()); // page 2 of the old load has ended (aborted or handled)
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(page->page_idx(), 1);
        QVERIFY(!page->is_loading());
        QCOMPARE(page->table()->topLevelItemCount(), 100);
        QCOMPARE(service->service().request_count(open_path), 3);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        const QString open = QStringLiteral("异常");
        const QString error = QStringLiteral("错误:");
        QTest::newRow("network") << "open" << 404 << QByteArray("{}") << open << "查询基金排行请求失败.";
        QTest::newRow("status 204") << "money" << 204 << QByteArray() << open << "查询基金排行失败.";
        QTest::newRow("code as text") << "open" << 200 << QByteArray(R"({"code":"200","message":"m"})")
                                      << open << "查询基金排行失败:返回的 code 类型不正确";
        QTest::newRow("code 500") << "exchange" << 200 << QByteArray(R"({"code":500,"message":"忙"})")
                                  << error << "查询基金排行失败:忙";
        QTest::newRow("no message") << "exchange" << 200 << QByteArray(R"({"code":500})") << error
                                    << "查询基金排行失败:未知错误";
        QTest::newRow("page as word")
            << "money" << 200 << QByteArray(R"({"code":200,"result":{"page":"x","data":[{}]}})") << open
            << "解析基金排行数据异常:result 字段 page 不是整数";
    }

    // One box per failure with the page's title; nothing is added.
    void failures()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, title);
        QFETCH(QString, text);
        MsgBox::Recorder boxes;
        auto page = make_page(kind, &host);
        service->service().set_reply(path_of(kind), status, body);
        page->refresh();
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.shown().first().title, title);
        QCOMPARE(boxes.shown().first().text, text);
        QCOMPARE(page->table()->topLevelItemCount(), 0);
        QVERIFY(!page->is_loading());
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
        const ServiceFault cut = list_page_test::cut();
        const QString failed = QStringLiteral("查询基金排行请求失败: ");
        for (const char *kind : {"open", "money", "exchange"}) {
            QTest::addRow("%s, http 500", kind) << kind << answer(500, R"({"error":"boom"})")
                                                << failed + QStringLiteral("服务器内部错误（HTTP 500）");
            QTest::addRow("%s, cut", kind) << kind << cut << failed + QStringLiteral("连接在完整应答前中断");
        }
        QTest::newRow("network") << "open" << answer(404, "{}")
                                 << failed + QStringLiteral("请求的内容不存在（HTTP 404）");
        QTest::newRow("status 204") << "money" << answer(204, {})
                                    << QStringLiteral("查询基金排行失败: 服务返回了意外的状态（HTTP 204）");
        QTest::newRow("code as text") << "open" << answer(200, R"({"code":"200","message":"m"})")
                                      << QStringLiteral("查询基金排行失败:返回的 code 类型不正确");
        QTest::newRow("code 500") << "exchange" << answer(200, R"({"code":500,"message":"忙"})")
                                  << QStringLiteral("查询基金排行失败:忙");
        QTest::newRow("page as word")
            << "money" << answer(200, R"({"code":200,"result":{"page":"x","data":[{}]}})")
            << QStringLiteral("解析基金排行数据异常:result 字段 page 不是整数");
    }
    void failed_load_told_in_place()
    {
        QFETCH(QString, kind);
        QFETCH(ServiceFault, fault);
        QFETCH(QString, in_place);
        auto page = make_page(kind, &host);
        list_page_test::failed_load_told_in_place(page.get(), *service, path_of(kind), fault,
                                                  QStringLiteral("请求基金排行数据完毕."), in_place);
    }

    // The user chooses a row, clicks 刷新, and the list's load fails; once the service answers again,
    // the click on the failure in place loads the list, and the row chosen before is chosen again
    // (known by its fund code), the fund-type button as it was.
    void chosen_row_kept_through_a_failed_refresh_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("type"); // the fund-type button the user clicks first (empty: none)
        QTest::addColumn<int>("row");
        QTest::newRow("open, 股票型") << "open" << QStringLiteral("股票型") << 3;
        QTest::newRow("money") << "money" << QString() << 5;
        QTest::newRow("exchange") << "exchange" << QString() << 0;
    }
    void chosen_row_kept_through_a_failed_refresh()
    {
        QFETCH(QString, kind);
        QFETCH(QString, type);
        QFETCH(int, row);
        MsgBox::Recorder boxes;
        auto page = make_page(kind, &host);
        page->resize(1200, 500);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        page->refresh();
        DelegatedTable *table = page->table();
        QTRY_VERIFY(table->topLevelItemCount() > row);
        QTRY_VERIFY(!page->is_loading());
        if (!type.isEmpty()) {
            QAbstractButton *button = nullptr;
            for (QAbstractButton *b : page->fund_type_group()->buttons()) {
                if (b->text() == type)
                    button = b;
            }
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
            QTRY_VERIFY(!page->is_loading());
            QTRY_VERIFY(table->topLevelItemCount() > row);
        }
        const QString path = type.isEmpty() ? path_of(kind) : by_type_path;
        // The user chooses the row with the mouse.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualItemRect(table->topLevelItem(row)).center());
        QTRY_COMPARE(table->currentItem(), table->topLevelItem(row));
        QVERIFY(table->currentItem()->isSelected());
        const QString code = DelegatedTable::row_fund_code(table->currentItem());
        QVERIFY(!code.isEmpty());
        const QString checked =
            page->fund_type_group() ? page->fund_type_group()->checkedButton()->text() : QString();

        service->service().set_fault(path, list_page_test::answer(500, R"({"error":"boom"})"));
        auto *refresh = page->findChild<QAbstractButton *>(QStringLiteral("refresh_button"));
        QVERIFY(refresh);
        QTest::mouseClick(refresh, Qt::LeftButton);
        QTRY_VERIFY(ViewNotice::shown_on(table));
        ViewNotice *notice = ViewNotice::shown_on(table);
        QTRY_COMPARE(notice->state(), ViewNotice::State::Failed);
        QCOMPARE(table->topLevelItemCount(), 0);

        const int asked = service->service().request_count(path);
        QTest::mouseClick(notice, Qt::LeftButton);
        QTRY_COMPARE(service->service().request_count(path), asked + 1);
        QTRY_VERIFY(table->topLevelItemCount() > row);
        QVERIFY(!ViewNotice::shown_on(table));
        QTRY_VERIFY(table->currentItem());
        QCOMPARE(DelegatedTable::row_fund_code(table->currentItem()), code);
        QVERIFY(table->currentItem()->isSelected());
        QCOMPARE(table->selectedItems().size(), 1);
        if (page->fund_type_group())
            QCOMPARE(page->fund_type_group()->checkedButton()->text(), checked);
    }

    // Scrolling to the end of the open-end funds' list (the kind with more than one page) with page 2
    // failing: marked below the rows, with a click that asks for it again.
    void failed_next_page_marked()
    {
        auto page = make_page(QStringLiteral("open"), &host);
        list_page_test::failed_next_page_marked(
            page.get(), *service, path_of(QStringLiteral("open")),
            QStringLiteral("查询基金排行请求失败: 服务器内部错误（HTTP 500）"));
    }

    // Paging numbers the list cannot hold (a page or page size whose rows would be numbered beyond
    // int, a negative page count or count) refuse the reply with the parse text: no row, the position
    // stays, no page beyond int is asked for. A page the list can hold is numbered on, and the next
    // page is asked for only while it is below the page count.
    void hostile_numbers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("numbers"); // the paging members of the reply's result
        QTest::addColumn<QString>("text");       // the failure box; empty: the rows are shown
        QTest::addColumn<QString>("rank");       // the rank of the first row shown
        QTest::addColumn<QStringList>("asked");  // the pages asked for, once scrolled to the end
        QTest::newRow("count -1") << "open"
                                  << QByteArray(R"("page":1,"page_size":100,"page_count":2,"count":-1)")
                                  << "解析基金排行数据异常:result 字段 count 超出范围"
                                  << "" << QStringList{"1"};
        QTest::newRow("page at the int limit, no page count")
            << "open" << QByteArray(R"("page":2147483647,"page_size":100,"count":300)")
            << "解析基金排行数据异常:result 字段 page 超出范围"
            << "" << QStringList{"1"};
        QTest::newRow("page at the int limit, negative page count")
            << "money" << QByteArray(R"("page":2147483647,"page_count":-1,"count":300)")
            << "解析基金排行数据异常:result 字段 page_count 超出范围"
            << "" << QStringList{"1"};
        QTest::newRow("page 3 of pages of int size")
            << "open" << QByteArray(R"("page":3,"page_size":2147483647,"page_count":5,"count":300)")
            << "解析基金排行数据异常:result 字段 page_size 超出范围"
            << "" << QStringList{"1"};
        QTest::newRow("page 2 of 3") << "open"
                                     << QByteArray(R"("page":2,"page_size":60,"page_count":3,"count":150)")
                                     << ""
                                     << "61/150" << QStringList{"1", "3"};
        QTest::newRow("no page count") << "open" << QByteArray(R"("page":1,"page_size":100,"count":60)") << ""
                                       << "1/60" << QStringList{"1"};
    }

    void hostile_numbers()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, numbers);
        QFETCH(QString, text);
        QFETCH(QString, rank);
        QFETCH(QStringList, asked);
        const QByteArray rows = QByteArray::fromStdString(list_page_test::named_rows(0, 60).dump());
        service->service().set_reply(path_of(kind), 200,
                                     R"({"code":200,"message":"","result":{)" + numbers + R"(,"data":)" +
                                         rows + "}}");
        MsgBox::Recorder boxes;
        auto page = make_page(kind, &host);
        page->resize(1200, 500);
        page->show();
        page->refresh();
        if (!text.isEmpty()) {
            QTRY_COMPARE(boxes.count(), 1);
            QCOMPARE(boxes.shown().first().title, QStringLiteral("异常"));
            QCOMPARE(boxes.shown().first().text, text);
            QCOMPARE(page->table()->topLevelItemCount(), 0);
            QCOMPARE(page->page_idx(), 0);
            QVERIFY(!page->is_loading());
        } else {
            QTRY_COMPARE(page->table()->topLevelItemCount(), 60);
            QCOMPARE(page->table()->topLevelItem(0)->text(6), rank);
            QCOMPARE(boxes.count(), 0);
            scroll_to(page.get(), 0);
        }
        QTRY_VERIFY(client_idle()); // every page asked has been answered
        QStringList pages;
        for (const ServiceRequest &request : service->service().requests())
            if (request.path == path_of(kind))
                pages.append(request.query_value("page"));
        QCOMPARE(pages, asked);
    }

    // Empty data: silent, nothing added; a reply without `page` counts as the page asked for.
    void empty_and_pageless_replies()
    {
        MsgBox::Recorder boxes;
        OpenFundRankWidget page(&host);
        service->service().set_reply(open_path, 200, R"({"code":200,"result":{"page":1,"data":[]}})", 1);
        page.refresh();
        QTRY_COMPARE(service->service().request_count(open_path), 1);
        QTRY_VERIFY(!page.is_loading());
        QCOMPARE(page.table()->topLevelItemCount(), 0);
        QCOMPARE(boxes.count(), 0);

        service->service().set_reply(
            open_path, 200,
            R"({"code":200,"result":{"page_size":50,"page_count":3,"count":150,"data":[{"fund_code":"000001"}]}})",
            1);
        page.refresh();
        QTRY_COMPARE(page.table()->topLevelItemCount(), 1);
        QCOMPARE(page.page_idx(), 1);
        QCOMPARE(page.page_size(), 50);
        QCOMPARE(page.table()->topLevelItem(0)->text(6), QStringLiteral("1/150"));
    }

    // Elements of a page that are no objects are left out: the rows around them are shown,
    // numbered in their order, without a box, and the status line says how many were left out.
    void rows_not_objects_left_out()
    {
        MsgBox::Recorder boxes;
        OpenFundRankWidget page(&host);
        QSignalSpy status(&page, &BasicWidget::status_bar_text_changed);
        service->service().set_reply(
            open_path, 200,
            R"({"code":200,"result":{"page":1,"page_size":100,"page_count":1,"count":2,)"
            R"("data":[1,{"fund_code":"000001"},"x",null,{"fund_code":"000002"}]}})");
        page.refresh();
        QTRY_COMPARE(page.table()->topLevelItemCount(), 2);
        QCOMPARE(page.table()->topLevelItem(0)->text(1), QStringLiteral("1"));
        QCOMPARE(page.table()->topLevelItem(0)->text(2), QStringLiteral("000001"));
        QCOMPARE(page.table()->topLevelItem(1)->text(1), QStringLiteral("2"));
        QCOMPARE(page.table()->topLevelItem(1)->text(2), QStringLiteral("000002"));
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(status.last().first().toString(), QStringLiteral("已略去3条无法读取的记录."));
    }

    void page_size_back_to_default_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("open") << "open";
        QTest::newRow("money") << "money";
        QTest::newRow("exchange") << "exchange";
    }

    // A reply's page size holds for the requests after it; a reply without one sets it back to 100.
    void page_size_back_to_default()
    {
        QFETCH(QString, kind);
        const QString path = path_of(kind);
        auto page = make_page(kind, &host);
        page->resize(1200, 400);
        page->show();
        service->service().set_reply(
            path, 200, list_page_test::page_reply(list_page_test::named_rows(0, 50), 1, 4, 50), 1);
        page->refresh();
        QTRY_COMPARE(page->table()->topLevelItemCount(), 50);
        QCOMPARE(page->page_size(), 50);
        service->service().set_reply(
            path, 200,
            R"({"code":200,"result":{"page":1,"page_count":3,"count":300,"data":[{"fund_code":"000001"}]}})",
            1);
        page->refresh();
        QTRY_COMPARE(page->table()->topLevelItemCount(), 1);
        QCOMPARE(service->service().last_request(path).query_value("page_size"), QStringLiteral("50"));
        QCOMPARE(page->page_size(), 100);
        page->refresh();
        QTRY_COMPARE(service->service().request_count(path), 3);
        QCOMPARE(service->service().last_request(path).query_value("page_size"), QStringLiteral("100"));
    }

    void open_rate_cells_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colour");
        QTest::newRow("loss") << QByteArray("-0.5") << "-0.5%"
                              << "green";
        QTest::newRow("zero") << QByteArray("0") << "0%"
                              << "red";
        QTest::newRow("whole float") << QByteArray("2.0") << "2.0%"
                                     << "red";
        QTest::newRow("integer") << QByteArray("2") << "2%"
                                 << "red";
        QTest::newRow("nan text") << QByteArray("\"nan\"") << "--"
                                  << "red";
        QTest::newRow("None text") << QByteArray("\"None\"") << "--"
                                   << "white";
        QTest::newRow("null") << QByteArray("null") << "--"
                              << "white";
        QTest::newRow("empty") << QByteArray("\"\"") << "%"
                               << "white";
        QTest::newRow("word") << QByteArray("\"abc\"") << "abc%"
                              << "white";
        QTest::newRow("text number") << QByteArray("\" -1.25 \"") << " -1.25 %"
                                     << "green";
        // Texts read as numbers by their form: the colour tells which do.
        const QList<std::pair<const char *, const char *>> texts{
            {"1.", "red"},        {".5", "red"},        {"-.5", "green"},    {"+1e3", "red"},
            {"-1.5E-3", "green"}, {"1e", "white"},      {".", "white"},      {"-", "white"},
            {"e5", "white"},      {"1e+", "white"},     {"1.2.3", "white"},  {"1,5", "white"},
            {"- 1", "white"},     {"\uff11", "white"},  {"-inf", "green"},   {" +Infinity ", "red"},
            {"-NaN", "red"},      {"infinit", "white"}, {"-1e999", "green"}, {"1e999", "red"},
            {"0x10", "white"},    {"--1", "white"}};
        for (const auto &[text, colour] : texts) {
            QTest::newRow(qPrintable(QStringLiteral("text ") + QString::fromUtf8(text)))
                << QByteArray::fromStdString(json(text).dump()) << QString::fromUtf8(text) + "%" << colour;
        }
    }

    void open_rate_cells()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, text);
        QFETCH(QString, colour);
        QTreeWidgetItem item;
        OpenFundRankWidget::_set_colored_number(&item, 9, services::ListValue::from_json(value), true);
        QCOMPARE(item.text(9), text);
        QCOMPARE(item.foreground(9).color(), QColor(colour));
    }

    void other_table_cells_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colour");
        QTest::newRow("exchange gain") << "exchange" << QByteArray("12.5") << "12.5"
                                       << "red";
        QTest::newRow("exchange loss") << "exchange" << QByteArray("\"-0.87\"") << "-0.87"
                                       << "green";
        QTest::newRow("exchange nan") << "exchange" << QByteArray("\"nan\"") << "--"
                                      << "white";
        QTest::newRow("exchange empty") << "exchange" << QByteArray("\"\"") << "--"
                                        << "white";
        QTest::newRow("exchange None") << "exchange" << QByteArray("\"None\"") << "None"
                                       << "white";
        QTest::newRow("money loss") << "money" << QByteArray("-3.2") << "-3.2%"
                                    << "green";
        QTest::newRow("money None") << "money" << QByteArray("\"None\"") << "--"
                                    << "white";
        QTest::newRow("money null") << "money" << QByteArray("null") << "--"
                                    << "white";
    }

    void other_table_cells()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, value);
        QFETCH(QString, text);
        QFETCH(QString, colour);
        QTreeWidgetItem item;
        const services::ListValue parsed = services::ListValue::from_json(value);
        if (kind == QLatin1String("exchange"))
            ExchangeFundRankWidget::set_period_return(&item, 9, parsed);
        else
            MoneyFundRankWidget::_set_colored_number(&item, 9, parsed, true);
        QCOMPARE(item.text(9), text);
        QCOMPARE(item.foreground(9).color(), QColor(colour));
    }

    // Open-end fill details: "--" placeholders of the date, net values and fee; money "nan" return.
    void fill_placeholders()
    {
        service->service().set_reply(
            open_path, 200,
            R"({"code":200,"result":{"page":3,"page_size":100,"page_count":5,"count":480,"data":[
               {"fund_code":"000001","rank_date":"","unit_net_value":"None","unit_cumulative_net_value":"1.2",
                "daily_growth_rate":2.0,"service_fee":"nan"}]}})");
        OpenFundRankWidget page(&host);
        page.refresh();
        QTRY_COMPARE(page.table()->topLevelItemCount(), 1);
        QTreeWidgetItem *row = page.table()->topLevelItem(0);
        QCOMPARE(row->text(1), QStringLiteral("201"));
        QCOMPARE(row->text(6), QStringLiteral("201/480"));
        QCOMPARE(row->text(5), QStringLiteral("--"));
        QCOMPARE(row->text(7), QStringLiteral("--"));
        QVERIFY(row->font(7).bold());
        QCOMPARE(row->text(8), QStringLiteral("1.2"));
        QCOMPARE(row->text(9), QStringLiteral("2.0%"));
        QCOMPARE(row->text(10), QStringLiteral("--"));
        QCOMPARE(row->text(20), QStringLiteral("--"));
        QCOMPARE(row->foreground(2).color(), QColor(QStringLiteral("yellow")));
    }

    // A long name far below the rows in view, then a longer one on the next page: the name column
    // shows each of them whole.
    void long_names_fit_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("open") << "open";
        QTest::newRow("money") << "money";
        QTest::newRow("exchange") << "exchange";
    }

    void long_names_fit()
    {
        QFETCH(QString, kind);
        using list_page_test::fits;
        const QString longer = list_page_test::long_fund_name() + QStringLiteral("(人民币)");
        service->service().set_reply(
            path_of(kind), 200,
            list_page_test::page_reply(
                list_page_test::named_rows(0, 100, 90, list_page_test::long_fund_name()), 1, 2),
            1);
        auto page = make_page(kind, &host);
        page->resize(1200, 400);
        page->show();
        page->refresh();
        QTRY_COMPARE(page->table()->topLevelItemCount(), 100);
        QVERIFY(fits(page->table(), 3, list_page_test::long_fund_name()));
        service->service().set_reply(
            path_of(kind), 200,
            list_page_test::page_reply(list_page_test::named_rows(100, 100, 160, longer), 2, 2), 1);
        scroll_to(page.get(), 0);
        QTRY_COMPARE(page->table()->topLevelItemCount(), 200);
        QVERIFY(fits(page->table(), 3, longer));
    }

    void rows_without_code_shown_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("edit");  // of the stand-in's rows: "null", "dropped" or a JSON value
        QTest::addColumn<int>("row");       // the row edited (-1: every row)
        QTest::addColumn<QString>("shown"); // the code cell of an edited row
        QTest::newRow("open null") << "open"
                                   << "null" << 1 << "";
        QTest::newRow("money dropped") << "money"
                                       << "dropped" << 1 << "";
        QTest::newRow("exchange cut text") << "exchange"
                                           << "\"782\"" << 1 << "782";
        QTest::newRow("open every code a number") << "open"
                                                  << "19865" << -1 << "--";
        QTest::newRow("money every code a number") << "money"
                                                   << "19865" << -1 << "--";
        QTest::newRow("exchange one code a number") << "exchange"
                                                    << "5343" << 1 << "--";
        QTest::newRow("exchange every code null") << "exchange"
                                                  << "null" << -1 << "";
    }

    // A row without a readable six-digit code is shown in its place, numbered and ranked as the
    // others (an empty code cell for a null or missing code, "--" for a number, which is no fund code),
    // not followed; it can be neither followed nor opened. Codes sent as numbers leave no page empty.
    void rows_without_code_shown()
    {
        QFETCH(QString, kind);
        QFETCH(QString, edit);
        QFETCH(int, row);
        QFETCH(QString, shown);
        const QString path = path_of(kind);
        if (edit == QLatin1String("null"))
            service->service().set_null_keys(path, {QStringLiteral("fund_code")}, row);
        else if (edit == QLatin1String("dropped"))
            service->service().set_dropped_keys(path, {QStringLiteral("fund_code")}, row);
        else
            service->service().set_row_values(path, {{QStringLiteral("fund_code"), edit.toUtf8()}}, row);
        MsgBox::Recorder boxes;
        auto page = make_page(kind, &host);
        QSignalSpy status(page.get(), &BasicWidget::status_bar_text_changed);
        page->refresh();
        QTRY_COMPARE(page->table()->topLevelItemCount(), 100);
        QCOMPARE(status.last().first().toString(), QStringLiteral("请求基金排行数据完毕."));
        QCOMPARE(boxes.count(), 0);
        QTreeWidget *table = page->table();
        const int rank_column = kind == QLatin1String("money") ? 5 : 6;
        const int edited = row < 0 ? 0 : row;
        QTreeWidgetItem *item = table->topLevelItem(edited);
        QCOMPARE(item->text(1), QString::number(edited + 1));
        QCOMPARE(item->text(rank_column),
                 QStringLiteral("%1/%2").arg(edited + 1).arg(page->total_fund_count()));
        QCOMPARE(item->text(2), shown);
        QCOMPARE(item->foreground(2).color(), QColor(Qt::yellow));
        QVERIFY(!item->text(3).isEmpty()); // the short name
        if (row >= 0) {                    // the rows around it keep their codes
            for (const QTreeWidgetItem *other :
                 {table->topLevelItem(row - 1), table->topLevelItem(row + 1)}) {
                QCOMPARE(other->text(2).size(), 6);
                QCOMPARE(DelegatedTable::row_fund_code(other), other->text(2));
            }
        }
        verify_inert_row(page->table(), item, service->service());
    }

    void wrong_kinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::newRow("object rate") << "open"
                                     << "daily_growth_rate" << QByteArray(R"({"value":-0.04})") << 9 << "--";
        QTest::newRow("list rate") << "open"
                                   << "past_week" << QByteArray("[1,2]") << 10 << "--";
        QTest::newRow("true rate") << "open"
                                   << "custom" << QByteArray("true") << 19 << "--";
        QTest::newRow("object net value") << "open"
                                          << "unit_net_value" << QByteArray(R"({"v":1})") << 7 << "--";
        QTest::newRow("object type") << "open"
                                     << "fund_type" << QByteArray(R"({"name":"股票型"})") << 4 << "--";
        QTest::newRow("list fee") << "open"
                                  << "service_fee" << QByteArray("[]") << 20 << "--";
        QTest::newRow("number as text") << "open"
                                        << "unit_net_value" << QByteArray("\"1.2340\"") << 7 << "1.2340";
        QTest::newRow("null rate") << "open"
                                   << "past_month" << QByteArray("null") << 11 << "--";
        QTest::newRow("money object yield")
            << "money"
            << "annualized_yield_7_days" << QByteArray(R"({"v":1})") << 7 << "--";
        QTest::newRow("money list return") << "money"
                                           << "past_year" << QByteArray("[0.5]") << 13 << "--";
        QTest::newRow("money object earnings")
            << "money"
            << "earnings_per_ten_thousand_units" << QByteArray(R"({"v":1})") << 6 << "--";
        QTest::newRow("money null return") << "money"
                                           << "past_month" << QByteArray("null") << 10 << "--";
        QTest::newRow("exchange object return")
            << "exchange"
            << "past_week" << QByteArray(R"({"value":-0.04})") << 9 << "--";
        QTest::newRow("exchange object net value") << "exchange"
                                                   << "unit_net_value" << QByteArray("[1]") << 7 << "--";
        QTest::newRow("exchange number as text") << "exchange"
                                                 << "past_year" << QByteArray("\"-3.50\"") << 13 << "-3.50";
    }

    // A cell never shows the JSON of an object or a list: a value of the wrong kind shows "--".
    void wrong_kinds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, field);
        QFETCH(QByteArray, value);
        QFETCH(int, column);
        QFETCH(QString, text);
        json rows = list_page_test::named_rows(0, 1);
        rows[0][field.toStdString()] = json::parse(value.toStdString());
        service->service().set_reply(path_of(kind), 200, list_page_test::page_reply(rows));
        auto page = make_page(kind, &host);
        page->refresh();
        QTRY_COMPARE(page->table()->topLevelItemCount(), 1);
        QCOMPARE(page->table()->topLevelItem(0)->text(column), text);
    }

    // 债券型, a click on a row, then down to the end of the first page, which asks for page 2: the
    // rows that come into view are the rows painted (the window's pixels are what a fresh repaint
    // of the list shows), before and after page 2 is appended.
    void rows_moved_into_view_are_painted_data()
    {
        QTest::addColumn<Move>("move");
        QTest::addColumn<int>("row"); // the row clicked
        QTest::newRow("End from row 1") << Move::End << 0;
        QTest::newRow("End from row 3") << Move::End << 2;
        QTest::newRow("Page Down from row 1") << Move::PageDowns << 0;
        QTest::newRow("scroll bar from row 1") << Move::ScrollBarGroove << 0;
    }
    void rows_moved_into_view_are_painted()
    {
        QFETCH(Move, move);
        QFETCH(int, row);
        OpenFundRankWidget page(&host);
        page.resize(1200, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.refresh();
        DelegatedTable *table = page.table();
        QTRY_COMPARE(table->topLevelItemCount(), 100);
        QAbstractButton *bonds = page.fund_type_group()->button(2);
        QCOMPARE(bonds->text(), QStringLiteral("债券型"));
        QTest::mouseClick(bonds, Qt::LeftButton);
        QTRY_COMPARE(service->service().request_count(by_type_path), 1);
        QTRY_COMPARE(table->topLevelItemCount(), 100);
        QTRY_VERIFY(page.page_count() > 1);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualItemRect(table->topLevelItem(row)).center());
        QTRY_COMPARE(table->currentItem(), table->topLevelItem(row));
        QScrollBar *bar = table->verticalScrollBar();
        switch (move) {
        case Move::End:
            QTest::keyClick(table, Qt::Key_End);
            break;
        case Move::PageDowns:
            for (int i = 0; i < 20 && service->service().request_count(by_type_path) < 2; ++i) {
                QTest::keyClick(table, Qt::Key_PageDown);
                QCoreApplication::processEvents();
            }
            break;
        case Move::ScrollBarGroove:
            for (int i = 0; i < 20 && service->service().request_count(by_type_path) < 2; ++i) {
                const QPoint below(bar->width() / 2, bar->height() - 20);
                QTest::mousePress(bar, Qt::LeftButton, {}, below);
                QTest::mouseRelease(bar, Qt::LeftButton, {}, below);
                QCoreApplication::processEvents();
            }
            break;
        }
        QTRY_COMPARE(service->service().request_count(by_type_path), 2);
        QTRY_VERIFY(table->topLevelItemCount() > 100);
        QVERIFY(bar->value() > 0 && bar->value() < bar->maximum());
        const QTreeWidgetItem *top = table->itemAt(5, 5);
        QVERIFY(top && table->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(top)) > 50);
        QTRY_VERIFY_WITH_TIMEOUT(painted_as_it_shows(table->viewport()), 3000);
    }
};

QTEST_MAIN(TestFundRank)
#include "tst_fund_rank.moc"
