// The new-fund page against the stand-in service: cells and numbering, the kind buttons, the
// followed-only check box, a failed or empty kind after a good one, late answers, and the failure
// boxes.
#include "fund_data/new_publish_fund_widget.h"

#include "common/service_client.h"
#include "components/msg_box.h"
#include "options/followed_set.h"
#include "options/option_config.h"

#include "client_idle.h"
#include "fund_data_test_env.h"
#include "service_fault.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

namespace {
const QString path = QStringLiteral("/fund/fund_new_found_ths");

// The rows differ on purpose: the first has a time after its date and a decimal minimum, the
// second an unpadded date and whole numbers, the third an empty date and neither fee nor minimum.
// Other tests rely on the count of three and on the codes 000001 to 000003 in this order.
const char *three_rows =
    "{'code':200,'message':'','data':["
    "{'基金代码':'000001','基金名称':'甲','募集起始日':'2026-05-01 09:30:00','认购费率':1.2,"
    "'最低认购':10.0},"
    "{'基金代码':'000002','基金名称':'乙','募集起始日':'2026-5-1','认购费率':0,'最低认购':10},"
    "{'基金代码':'000003','基金名称':'丙','募集起始日':''}]}";
} // namespace

// Drives the page through its buttons and check box and reads back the table, funds() and the
// requests the service received. A test first sets the reply, fault or followed funds it needs,
// then calls refresh(). What needs a reply is awaited with QTRY, while the effect of the check box
// is compared at once, because the page redraws from the funds it holds. Comparing the request
// count before and after shows that such a redraw asked the service for nothing.
class TestNewPublishFundWidget : public QObject
{
    Q_OBJECT

    std::unique_ptr<FundDataTestEnv> env;
    // Declared after env so that it is destroyed first: the page is built on a pointer to env's
    // host.
    std::unique_ptr<NewPublishFundWidget> page;

    // Clicks the button itself, so the page's own handling of a choice runs. A text that matches
    // no button clicks nothing, and the caller's next wait then runs out.
    void click_kind(const QString &text)
    {
        for (QAbstractButton *button : page->kind_buttons()->buttons())
            if (button->text() == text)
                button->click();
    }

private slots:
    // The page is built but not loaded, which leaves the test free to prepare the service first.
    // When the check of env fails, QTest skips the test function.
    void init()
    {
        env = std::make_unique<FundDataTestEnv>();
        QVERIFY(env->valid());
        page = std::make_unique<NewPublishFundWidget>(&env->host);
    }

    // The page goes before the environment whose host it uses.
    void cleanup()
    {
        page.reset();
        env.reset();
    }

    void cells_and_progress()
    {
        env->svc().set_reply(path, 200, quoted(three_rows));
        // Both spies are attached before the load starts, so that no early signal is missed.
        QSignalSpy texts(page.get(), &BasicWidget::status_bar_text_changed);
        QSignalSpy progress(page.get(), &BasicWidget::status_bar_progress_updated);
        page->refresh();
        QTRY_COMPARE(page->table()->topLevelItemCount(), 3);
        QCOMPARE(env->svc().last_request(path).query_value("symbol"), QStringLiteral("全部"));
        // A plain tree: its rows keep the room of the branch marks.
        QVERIFY(page->table()->rootIsDecorated());
        QCOMPARE(column_texts(page->table(), 1), (QStringList{"0", "1", "2"}));
        // The time is cut off, but the date is not rewritten: "2026-05-01 09:30:00" becomes
        // "2026-05-01", "2026-5-1" keeps its single digits, and an empty text becomes "--".
        QCOMPARE(column_texts(page->table(), 5), (QStringList{"2026-05-01", "2026-5-1", "--"}));
        // None of the three rows carries this column's field, and a missing date reads "--" like
        // an empty one.
        QCOMPARE(column_texts(page->table(), 6), (QStringList{"--", "--", "--"}));
        // The percent sign is added to whatever the value reads as, so a missing fee gives "None%"
        // while a fee of 0 stays "0%".
        QCOMPARE(column_texts(page->table(), 9), (QStringList{"1.2%", "0%", "None%"}));
        QCOMPARE(column_texts(page->table(), 10), (QStringList{"10.0", "10", "None"}));
        QCOMPARE(page->table()->topLevelItem(0)->foreground(9).color(), QColor(Qt::blue));
        // The progress signal may carry other labels, so only the calls labelled as rendering are
        // collected.
        QList<int> render;
        for (const auto &call : progress)
            if (call.at(0).toString() == QStringLiteral("渲染新发基金:"))
                render.append(call.at(1).toInt());
        // One step per row, with the percentage cut and not rounded: 1 of 3 is 33, 2 of 3 is 66
        // (rounding would give 67), 3 of 3 is 100.
        QCOMPARE(render, (QList<int>{33, 66, 100}));
        QCOMPARE(texts.last().at(0).toString(), QStringLiteral("新发基金表格数据渲染完毕."));
    }

    void kinds_and_followed_only()
    {
        QVERIFY(FollowedSet::add(env->user.id, "000002", "2026-01-01"));
        env->svc().set_reply(path, 200, quoted(three_rows));
        page->refresh();
        QTRY_COMPARE(page->table()->topLevelItemCount(), 3);
        const int sent = env->svc().request_count(path);
        page->followed_check()->setChecked(true);
        QCOMPARE(column_texts(page->table(), 2), QStringList{"000002"});
        // Numbers count the rows shown, not the places in the answer: 000002 is number 1 in the
        // full list and 0 once it stands alone.
        QCOMPARE(column_texts(page->table(), 1), QStringList{"0"});
        QCOMPARE(env->svc().request_count(path), sent); // no request
        page->followed_check()->setChecked(false);
        QCOMPARE(page->table()->topLevelItemCount(), 3);
    }

    void code_cells_data()
    {
        // The text is spliced unchanged into the reply, so a string value brings its own quotes;
        // without them it would be a number.
        QTest::addColumn<QByteArray>("code"); // the JSON of 基金代码
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("followed");
        QTest::newRow("text") << QByteArray("'005343'") << "005343" << true;
        // A number is no fund code (its leading zeros are lost): "--", as the ledger shows it, and
        // never matched against the followed funds.
        QTest::newRow("number") << QByteArray("5343") << "--" << false;
        // A null code leaves the cell blank, unlike a value of the wrong kind, which shows "--".
        QTest::newRow("null") << QByteArray("null") << "" << false;
        QTest::newRow("object") << QByteArray("{'c':'005343'}") << "--" << false;
    }

    void code_cells()
    {
        QFETCH(QByteArray, code);
        QFETCH(QString, shown);
        QFETCH(bool, followed);
        QVERIFY(FollowedSet::add(env->user.id, "005343", "2026-01-01"));
        // Both spellings are followed, so the number 5343 would be found whether it were turned
        // into text as it is or padded to six digits. The row must count as unfollowed all the
        // same.
        QVERIFY(FollowedSet::add(env->user.id, "5343", "2026-01-01"));
        env->svc().set_reply(
            path, 200,
            quoted("{'code':200,'message':'','data':[{'基金代码':" + code + ",'基金名称':'甲'}]}"));
        page->refresh();
        QTRY_COMPARE(page->table()->topLevelItemCount(), 1);
        QTreeWidgetItem *item = page->table()->topLevelItem(0);
        QCOMPARE(item->text(2), shown);
        QCOMPARE(item->foreground(2).color(), QColor(Qt::yellow));
        // The state behind the star is kept as text in this role of column 0, which can be
        // compared where an icon can only be tested for null.
        QCOMPARE(item->data(0, Qt::UserRole + 1).toString(), followed ? "followed" : "unfollowed");
        page->followed_check()->setChecked(true);
        QCOMPARE(page->table()->topLevelItemCount(), followed ? 1 : 0);
    }

    // The stars and the followed-only view follow the program's followed set, whichever page
    // changed it, without a request.
    void stars_follow_the_followed_set()
    {
        env->svc().set_reply(path, 200, quoted(three_rows));
        page->refresh();
        QTRY_COMPARE(page->table()->topLevelItemCount(), 3);
        const int sent = env->svc().request_count(path);
        // This pointer is used again after the fund is followed, so the page must update the star
        // on the existing item; rebuilding the rows would leave it dangling. Once the check box
        // has redrawn the table, the item is fetched anew.
        QTreeWidgetItem *third = page->table()->topLevelItem(2);
        QVERIFY(third->icon(0).isNull());
        QVERIFY(FollowedSet::add(env->user.id, "000003", "2026-01-01"));
        QTRY_COMPARE(third->data(0, Qt::UserRole + 1).toString(), QStringLiteral("followed"));
        QVERIFY(!third->icon(0).isNull());
        page->followed_check()->setChecked(true);
        QCOMPARE(column_texts(page->table(), 2), QStringList{"000003"});
        QVERIFY(FollowedSet::remove(env->user.id, "000003"));
        // Unfollowing the only fund in the followed-only view must take its row away, not just its
        // star.
        QTRY_COMPARE(page->table()->topLevelItemCount(), 0);
        page->followed_check()->setChecked(false);
        QCOMPARE(page->table()->topLevelItemCount(), 3);
        QVERIFY(page->table()->topLevelItem(2)->icon(0).isNull());
        QCOMPARE(env->svc().request_count(path), sent);
    }

    void failed_or_empty_kind_shows_no_other_kind_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("failed") << 500 << QByteArray("{}") << "查询新发基金请求失败.";
        QTest::newRow("empty") << 200 << quoted("{'code':200,'message':'','data':[]}") << "查询新发基金为空.";
    }

    // A kind that fails or comes back empty after a good one leaves the table empty, ticked or not:
    // the check box never draws the good answer of the other kind under this kind's button.
    void failed_or_empty_kind_shows_no_other_kind()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QVERIFY(FollowedSet::add(env->user.id, "000002", "2026-01-01"));
        env->svc().set_reply(path, 200, quoted(three_rows), 1);
        page->refresh();
        QTRY_COMPARE(page->table()->topLevelItemCount(), 3);

        // Recording starts after the good load, so the one box counted below belongs to the second
        // kind.
        MsgBox::Recorder boxes;
        env->svc().set_reply(path, status, body);
        click_kind(QStringLiteral("将发行"));
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.texts().at(0), text);
        QCOMPARE(boxes.titles().at(0), QStringLiteral("异常"));
        QCOMPARE(env->svc().last_request(path).query_value("symbol"), QStringLiteral("将发行"));
        QCOMPARE(page->table()->topLevelItemCount(), 0);
        const int sent = env->svc().request_count(path);
        // 000002 is followed and was in the good answer, so a page still holding that answer would
        // show one row here. Unticking would likewise bring back all three.
        page->followed_check()->setChecked(true);
        QCOMPARE(page->table()->topLevelItemCount(), 0);
        page->followed_check()->setChecked(false);
        QCOMPARE(page->table()->topLevelItemCount(), 0);
        QVERIFY(page->funds().isEmpty());
        QCOMPARE(env->svc().request_count(path), sent); // no request
    }

    void answer_replaces_list_drawn_during_load_data()
    {
        // The state before the load; the test flips it while the answer is on its way. A row that
        // starts with false therefore ends ticked and shows only the followed 000005, and one that
        // starts with true ends with both funds.
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QStringList>("codes"); // shown once the answer is in
        QTest::newRow("ticked during the load") << false << QStringList{"000005"};
        QTest::newRow("unticked during the load") << true << QStringList{"000004", "000005"};
    }

    // The check box changed while a kind is on its way draws nothing (the list received before is
    // another kind's); the answer then fills the table, filtered as the box says, numbered from 0.
    void answer_replaces_list_drawn_during_load()
    {
        QFETCH(bool, checked);
        QFETCH(QStringList, codes);
        // 000002 is only in the first answer and 000005 only in the second, so the filtered view
        // has something to show from either and a mix-up would be seen.
        QVERIFY(FollowedSet::add(env->user.id, "000002", "2026-01-01"));
        QVERIFY(FollowedSet::add(env->user.id, "000005", "2026-01-01"));
        env->svc().set_reply(path, 200, quoted(three_rows), 1);
        page->followed_check()->setChecked(checked);
        page->refresh();
        // Waits on funds() and not on the table, whose row count depends on the box: one row when
        // ticked, three when not.
        QTRY_COMPARE(int(page->funds().size()), 3);

        ServiceFault late;
        late.status = 200;
        late.body = quoted("{'code':200,'message':'','data':[{'基金代码':'000004','基金名称':'丁'},"
                           "{'基金代码':'000005','基金名称':'戊'}]}");
        // The delay keeps the answer away while the checks after the click look at the state in
        // between.
        late.delay_ms = 300;
        late.times = 1;
        env->svc().set_fault(path, late);
        click_kind(QStringLiteral("将发行"));
        // The choice itself empties the table, before any reply.
        QCOMPARE(page->table()->topLevelItemCount(), 0);
        page->followed_check()->setChecked(!checked);
        // Meanwhile nothing of the kind received before is drawn.
        QCOMPARE(page->table()->topLevelItemCount(), 0);
        QVERIFY(page->funds().isEmpty());
        QTRY_COMPARE(int(page->funds().size()), 2);
        // No further wait stands between the funds and the table, so the page has to draw the rows
        // in the same step that stores the funds.
        QCOMPARE(column_texts(page->table(), 2), codes);
        // The expected numbers run over the rows shown: when ticked, 000005 is second in the
        // answer but numbered 0.
        QStringList numbers;
        for (int i = 0; i < codes.size(); ++i)
            numbers.append(QString::number(i));
        QCOMPARE(column_texts(page->table(), 1), numbers);
    }

    void late_answer_of_another_kind_is_dropped()
    {
        env->svc().set_delay(path, 300, 1);
        page->refresh(); // "全部", answered late
        // The first request must have reached the service before the next kind is chosen, so that
        // the single delay is spent on it and not on the request of the click.
        QVERIFY(env->service->wait_for_requests(1, 5000, path));
        click_kind(QStringLiteral("发行中"));
        QTRY_VERIFY(page->table()->topLevelItemCount() > 0);
        QTRY_VERIFY(client_idle()); // the late answer has come and gone (or was aborted)
        QCOMPARE(page->symbol(), QStringLiteral("发行中"));
        const int shown = page->table()->topLevelItemCount();
        // Rows and stored funds must agree, so a late answer may change neither of them.
        QCOMPARE(shown, int(page->funds().size()));
        QVERIFY(shown < 140); // only the funds being issued
    }

    // A kind chosen while the one before hangs: the earlier request is aborted at once, unheard,
    // and the new kind's list is shown.
    void superseded_kind_aborted()
    {
        MsgBox::Recorder boxes;
        ServiceFault hang;
        hang.no_answer = true;
        // Only the first request hangs; the one sent by the click is answered as usual.
        hang.times = 1;
        env->svc().set_fault(path, hang);
        page->refresh(); // "全部", never answered
        QVERIFY(env->service->wait_for_requests(1, 5000, path));
        click_kind(QStringLiteral("发行中"));
        QTRY_VERIFY(page->table()->topLevelItemCount() > 0);
        QCOMPARE(env->svc().last_request(path).query_value("symbol"), QStringLiteral("发行中"));
        // Replies are children of the manager that made them, so its unfinished children are the
        // requests still under way.
        const auto open_replies = [] {
            int open = 0;
            for (const QNetworkReply *reply : net::ServiceClient::manager()->findChildren<QNetworkReply *>())
                open += reply->isFinished() ? 0 : 1;
            return open;
        };
        // The service never answers the first request, so the count can drop to 0 only when the
        // client ends that request itself.
        QTRY_COMPARE(open_replies(), 0);
        // An aborted request is no failure to the user and must bring no box.
        QCOMPARE(boxes.count(), 0);
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind");
        QTest::newRow("code") << quoted("{'code':500,'message':'忙'}") << "查询新发基金失败:忙"
                              << "critical";
        QTest::newRow("code no message") << quoted("{'code':500}") << "查询新发基金失败:None"
                                         << "critical";
        // A null message reads "None", the same as a missing one.
        QTest::newRow("code null message") << quoted("{'code':500,'message':null}") << "查询新发基金失败:None"
                                           << "critical";
        QTest::newRow("not json") << QByteArray("<") << "解析新发基金数据异常:返回内容不是有效的 JSON"
                                  << "critical";
        QTest::newRow("empty") << quoted("{'code':200,'message':'','data':[]}") << "查询新发基金为空."
                               << "warning";
        // An answer without data counts as empty and only warns, whereas data of the wrong type,
        // in the next row, is a parse failure.
        QTest::newRow("no data") << quoted("{'code':200,'message':''}") << "查询新发基金为空."
                                 << "warning";
        QTest::newRow("data not list")
            << quoted("{'code':200,'message':'','data':{'a':1}}") << "解析新发基金数据异常:data 不是列表"
            << "critical";
    }

    void failures()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QFETCH(QString, kind);
        env->svc().set_reply(path, 200, body);
        MsgBox::Recorder boxes;
        page->refresh();
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.texts().at(0), text);
        // Any kind other than "warning" stands for the critical icon.
        QCOMPARE(boxes.shown().at(0).icon, kind == "warning" ? QMessageBox::Warning : QMessageBox::Critical);
        QCOMPARE(page->table()->topLevelItemCount(), 0);
    }
};

// The page is a widget and needs a QApplication, which this macro creates when Qt Widgets is
// linked.
QTEST_MAIN(TestNewPublishFundWidget)
#include "tst_new_publish_fund_widget.moc"
