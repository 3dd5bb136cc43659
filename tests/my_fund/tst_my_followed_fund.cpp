// The followed-funds page against the stand-in service: filling and colours, the type filter,
// an empty list, failures of the list and of the unfollow, stale replies and the archive action.
#include "my_fund/my_followed_fund_widget.h"

#include "common/service_client.h"
#include "common/token_manager.h"
#include "components/fund_detail_opener.h"
#include "components/msg_box.h"
#include "options/followed_set.h"

#include "local_service_fixture.h"
#include "quoted_json.h"
#include "service_state.h"
#include "stub_page_host.h"
#include "test_database.h"

#include <QButtonGroup>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// The values are picked for their edges. Types: filter "QDII" must take "QDII" and "QDII-美元" but
// not "QDIIx", so a bare prefix match is too wide. Rates: gain, loss, null and zero. Dates: a UTC
// time late in the day, one with an offset, an unreadable word and one with microseconds. Changing
// an entry changes the expected columns in several tests.
const char *four_funds =
    "{'count':4,'funds':["
    "{'fund_code':'000001','fund_abbr':'甲','fund_type':'QDII','since_follow_return_rate':12.5,"
    "'followed_at':'2024-01-31T23:30:00.5+00:00'},"
    "{'fund_code':'000008','fund_abbr':'乙','fund_type':'QDII-美元','since_follow_return_rate':-0.8,"
    "'followed_at':'2024-02-01T00:00:00+08:00'},"
    "{'fund_code':'000015','fund_abbr':'丙','fund_type':'QDIIx','since_follow_return_rate':null,"
    "'followed_at':'yesterday'},"
    "{'fund_code':'000022','fund_abbr':'丁','fund_type':'股票型-普通','since_follow_return_rate':0,"
    "'followed_at':'2024-03-03T01:02:03.123456+00:00'}]}";

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so every row gets
// a new database, service and page, and request counts start again from zero.
class TestMyFollowedFund : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<LocalServiceFixture> service;
    // Declared before the page, which is given its address, so it is destroyed after the page. One
    // host serves all tests, since cleanup() does not renew it.
    StubPageHost host;
    std::unique_ptr<MyFollowedFundWidget> page;
    LocalServiceFixture::User user;

    // Reads the top-level rows in table order. Hidden items would be counted too, so the filter
    // checks expect filtered-out funds to be absent from the table, not merely hidden.
    QStringList column(int c) const
    {
        QStringList texts;
        for (int i = 0; i < page->table()->topLevelItemCount(); ++i)
            texts.append(page->table()->topLevelItem(i)->text(c));
        return texts;
    }

    // Returns once the request has reached the service, not once the page has handled the reply,
    // which is why callers follow it with a QTRY_ check. The count is cumulative within a test,
    // hence waiting for one more than before. A failed QVERIFY here leaves only this helper; the
    // calling test goes on.
    void refresh_and_wait()
    {
        const int before = service->service().request_count("/user/my_followed_funds");
        page->refresh();
        QVERIFY(service->wait_for_requests(before + 1, 5000, "/user/my_followed_funds"));
    }

    // Finds the button by its exact text. A text that matches no button clicks nothing and reports
    // nothing, so the caller's next check has to notice it.
    void click_type(const QString &text)
    {
        for (QAbstractButton *b : page->type_buttons()->buttons())
            if (b->text() == text)
                b->click();
    }

private slots:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        QVERIFY(db->isValid());
        service = std::make_unique<LocalServiceFixture>();
        QVERIFY(service->isValid());
        user = service->add_signed_in_user();
        // Token and user id live in a process-wide singleton, so they are set anew for the user
        // just added to this run's service.
        TokenManager::instance().set_token(user.token);
        TokenManager::instance().set_user_id(user.id);
        page = std::make_unique<MyFollowedFundWidget>(&host);
    }

    void cleanup()
    {
        // The handler set by archive() holds a reference to a local list that is already gone
        // here. Clearing it in cleanup() also covers a test that returned early on a failed check.
        // The rest is released in the reverse order of init(), the page before the service and
        // database.
        FundDetailOpener::set_handler({});
        page.reset();
        service.reset();
        db.reset();
    }

    void fill_colours_and_filter()
    {
        QCOMPARE(service->service().request_count("/user/my_followed_funds"), 0); // nothing before refresh
        service->service().set_reply("/user/my_followed_funds", 200, q(four_funds));
        MsgBox::Recorder boxes;
        click_type("QDII"); // before any list: stays empty
        QCOMPARE(page->table()->topLevelItemCount(), 0);
        refresh_and_wait();
        // The checked filter stays applied after the refresh.
        QTRY_COMPARE(column(1), (QStringList{"000001", "000008"}));
        QCOMPARE(page->type_buttons()->checkedButton()->text(), QStringLiteral("QDII"));
        // The checks after this click do not wait, so the filter has to be applied synchronously,
        // from funds the page already holds.
        click_type("全部");
        QCOMPARE(column(0), (QStringList{"1", "2", "3", "4"}));
        // A rate of null and a rate of 0 both show as dashes: 000015 and 000022 give the last two
        // entries.
        QCOMPARE(column(4), (QStringList{"12.5%", "-0.8%", "--", "--"}));
        // The date is taken as received, without a shift to local time: 23:30 UTC on 31 January
        // would be 1 February at +08:00, yet 2024-01-31 is expected. Text that is not a date is
        // shown unchanged.
        QCOMPARE(column(5), (QStringList{"2024-01-31", "2024-02-01", "yesterday", "2024-03-03"}));
        QTreeWidgetItem *first = page->table()->topLevelItem(0);
        QCOMPARE(first->foreground(1).color(), QColor(Qt::yellow));
        QCOMPARE(first->foreground(4).color(), QColor(Qt::red));
        // The named colour "green" is (0, 128, 0), while Qt::green is (0, 255, 0), so the constant
        // would not match.
        QCOMPARE(page->table()->topLevelItem(1)->foreground(4).color(), QColor(0x00, 0x80, 0x00));
        QCOMPARE(page->table()->topLevelItem(2)->foreground(4).color(), QColor(Qt::white));
        // "股票型" has to find 000022, whose type is "股票型-普通", by the part before the hyphen.
        click_type("股票型");
        QCOMPARE(column(1), QStringList{"000022"});
        QCOMPARE(boxes.count(), 0);
    }

    void colours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("gain") << "12.5%" << QColor(Qt::red);
        QTest::newRow("loss") << "-0.8%" << QColor(0x00, 0x80, 0x00); // the named colour "green"
        // Zero counts with the gains here. The list itself never gets this far with a 0, as it
        // shows dashes for it.
        QTest::newRow("zero") << "0%" << QColor(Qt::red);
        QTest::newRow("dashes") << "--" << QColor(Qt::white);
        QTest::newRow("word") << "abc%" << QColor(Qt::white);
        QTest::newRow("empty") << "" << QColor(Qt::white);
    }

    void colours()
    {
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        // The item belongs to no tree, and the colouring method is static, so this test needs no
        // list loaded.
        QTreeWidgetItem item;
        MyFollowedFundWidget::set_colored_number(&item, 4, text);
        QCOMPARE(item.text(4), text);
        QCOMPARE(item.foreground(4).color(), colour);
    }

    void empty_list_clears()
    {
        service->service().set_reply("/user/my_followed_funds", 200, q(four_funds), 1);
        refresh_and_wait();
        QTRY_COMPARE(page->table()->topLevelItemCount(), 4);
        // A count of 0 is accepted without a "funds" key and empties the page. With a count of 1
        // the same omission is an error, as the "funds missing" row of list_failures_data()
        // expects.
        service->service().set_reply("/user/my_followed_funds", 200, q("{'count':0}"));
        refresh_and_wait();
        QTRY_COMPARE(page->table()->topLevelItemCount(), 0);
        // The held list must be emptied as well as the table, or the next filter click could bring
        // the old rows back.
        QVERIFY(page->funds().empty());
    }

    void list_failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        // The body is a perfectly good list, so this row shows that the status alone makes the
        // page refuse it.
        QTest::newRow("201") << 201 << q(four_funds) << "请求关注的基金失败.";
        QTest::newRow("500") << 500 << q("{'error':'boom'}")
                             << "请求关注的基金失败: 服务器内部错误（HTTP 500）";
        QTest::newRow("not json") << 200 << QByteArray("<html>")
                                  << "解析关注的基金响应失败: 返回内容不是有效的 JSON";
        QTest::newRow("error key") << 200 << q("{'error':'no user'}") << "响应交易记录返回错误: no user";
        QTest::newRow("funds missing") << 200 << q("{'count':1}") << "解析关注的基金响应失败: funds 不是列表";
        QTest::newRow("funds not list")
            << 200 << q("{'count':1,'funds':{}}") << "解析关注的基金响应失败: funds 不是列表";
    }

    // A list is loaded first so that there is something to keep: a failed refresh must report once
    // and leave the table and the held funds as they were.
    void list_failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        service->service().set_reply("/user/my_followed_funds", 200, q(four_funds), 1);
        refresh_and_wait();
        QTRY_COMPARE(page->table()->topLevelItemCount(), 4);
        MsgBox::Recorder boxes;
        service->service().set_reply("/user/my_followed_funds", status, body);
        refresh_and_wait();
        // Waiting for the box proves the failure was handled. Checking the four rows alone would
        // pass even before the reply arrived.
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.texts(), QStringList{text});
        QCOMPARE(page->table()->topLevelItemCount(), 4);
        QCOMPARE(int(page->funds().size()), 4);
    }

    // The two replies differ in size, four funds against none, so the row count tells which one
    // the page kept.
    void older_refresh_is_dropped()
    {
        ServiceFault slow;
        slow.status = 200;
        slow.body = q(four_funds);
        slow.delay_ms = 400;
        slow.times = 1;
        service->service().set_fault("/user/my_followed_funds", slow);
        page->refresh();
        // The first request must arrive before the reply is changed below, otherwise it could be
        // answered with the empty list and nothing would be slow.
        QVERIFY(service->wait_for_requests(1, 5000, "/user/my_followed_funds"));
        service->service().set_reply("/user/my_followed_funds", 200, q("{'count':0,'funds':[]}"));
        page->refresh();
        QVERIFY(service->wait_for_requests(2, 5000, "/user/my_followed_funds"));
        // Both replies handled and released: the slow, older one came last and was dropped.
        QTRY_COMPARE_WITH_TIMEOUT(net::ServiceClient::manager()->findChildren<QNetworkReply *>().size(), 0,
                                  5000);
        QCOMPARE(page->table()->topLevelItemCount(), 0);
    }

    void unfollow_deletes_the_local_row_then_reloads()
    {
        // The lists come from the service's own state instead of a fixed reply, so the unfollow
        // really changes what the reload returns.
        service->service().with_state([this](ServiceState &state) {
            state.followed(user.id) = {{"000008", "2025-05-05 10:00:00"}, {"000015", "2025-06-06 11:00:00"}};
        });
        QVERIFY(FollowedSet::add(user.id, "000008", "2025-05-05"));
        refresh_and_wait();
        QTRY_COMPARE(column(1), (QStringList{"000008", "000015"}));
        MsgBox::Recorder boxes;
        page->table()->setCurrentItem(page->table()->topLevelItem(0));
        page->on_action_add_followed();
        // The code is marked pending before any reply is handled, which is what lets the second
        // call below be ignored. The request count of 1, checked after the reload, confirms it.
        QVERIFY(page->is_pending("000008"));
        page->on_action_add_followed(); // ignored while the first is in flight
        QTRY_COMPARE(column(1), QStringList{"000015"});
        QCOMPARE(service->service().request_count("/user/follow_fund/000008"), 1);
        QCOMPARE(boxes.count(), 0);
        // The reload brought the local list in line with the service's.
        const QList<QVariantMap> local = OptionConfig::query_my_fund_list(user.id);
        QCOMPARE(local.size(), 1);
        // The test itself stored only 000008 locally, so the row for 000015 can only come from the
        // page taking over the service's list.
        QCOMPARE(local.first().value("fund_code").toString(), QStringLiteral("000015"));
    }

    void unfollow_failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("error key") << 200 << q("{'error':'x','message':'稍后再试'}")
                                   << "取消关注的基金失败:稍后再试";
        // The value of "error" is not shown to the user: the text comes from "message", and
        // without one a fixed "未知错误" stands in.
        QTest::newRow("error key without message")
            << 200 << q("{'error':'x'}") << "取消关注的基金失败:未知错误";
    }

    void unfollow_failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        service->service().set_reply("/user/my_followed_funds", 200, q(four_funds));
        refresh_and_wait();
        QTRY_COMPARE(page->table()->topLevelItemCount(), 4);
        QVERIFY(FollowedSet::add(user.id, "000001", "2025-05-05"));
        service->service().set_reply("/user/follow_fund/000001", status, body);
        MsgBox::Recorder boxes;
        page->table()->setCurrentItem(page->table()->topLevelItem(0));
        page->on_action_add_followed();
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.texts(), QStringList{text});
        // Whatever the refusal says, the service's list decides: it is asked again, and the local
        // list follows it.
        QTRY_COMPARE(service->service().request_count("/user/my_followed_funds"), 2);
        QTRY_COMPARE(OptionConfig::query_my_fund_list(user.id).size(), 4);
        // Checked again after the reload, which must not add a box of its own.
        QCOMPARE(boxes.count(), 1);
    }

    void context_menu()
    {
        std::unique_ptr<QMenu> menu(page->build_context_menu(nullptr));
        // With no row under the cursor the method still returns a menu, only an empty one. The
        // caller owns it, hence the unique_ptr.
        QVERIFY(menu->actions().isEmpty());
        QTreeWidgetItem item;
        menu.reset(page->build_context_menu(&item));
        QCOMPARE(menu->actions().size(), 3);
        QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("取消关注"));
        QVERIFY(menu->actions().at(1)->isSeparator());
        QCOMPARE(menu->actions().at(2)->text(), QStringLiteral("查看基金档案"));
        QVERIFY(menu->actions().at(0)->icon().isNull());
    }

    void archive()
    {
        QList<QPair<QString, FundPrimaryClassification>> opened;
        FundDetailOpener::set_handler(
            [&opened](const QString &code, std::optional<FundPrimaryClassification> type) {
                // A missing type is recorded as UnknownFund, so the comparison with
                // MoneyMarketFund below also proves that a type was passed.
                opened.append({code, type.value_or(FundPrimaryClassification::UnknownFund)});
            });
        service->service().set_reply("/user/my_followed_funds", 200, q(four_funds));
        refresh_and_wait();
        QTRY_COMPARE(page->table()->topLevelItemCount(), 4);
        MsgBox::Recorder boxes;
        // Not in the local archive: a warning, no request.
        page->table()->setCurrentItem(page->table()->topLevelItem(0));
        page->on_action_view_archive();
        QCOMPARE(boxes.texts(), QStringList{"未知的基金类型。"});
        QCOMPARE(service->service().request_count("/fund/fund_overview"), 0);
        // A money-market fund of the archive: fetched, stored, opened in its window.
        QVERIFY(TestDatabase::exec("INSERT INTO fund_archive (fund_code, fund_abbr, fund_type) "
                                   "VALUES ('000008', '乙', '货币型')"));
        page->table()->setCurrentItem(page->table()->topLevelItem(1));
        page->on_action_view_archive();
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first, QStringLiteral("000008"));
        // The service lists 000008 as "QDII-美元" while the archive row says "货币型", so the type used
        // to open the window comes from the local archive and not from the followed list.
        QCOMPARE(opened.first().second, FundPrimaryClassification::MoneyMarketFund);
        QVERIFY(OptionConfig::query_open_fund_overview("000008"));
        // Still only the warning from the first attempt; the successful opening adds no box.
        QCOMPARE(boxes.count(), 1);
    }
};

QTEST_MAIN(TestMyFollowedFund)
#include "tst_my_followed_fund.moc"
