// The stars after the followed funds could not be read at sign-in: the follow marks of every list
// and the page 我关注的基金 say that they may be outdated, with the reason, until the list is read
// again (a click on the page's line, its own load, the next read); a log out ends a read under way.
#include "main_window_harness.h"

#include "client_idle.h"
#include "local_service_fixture.h"
#include "service_fault.h"
#include "service_state.h"

#include "common/service_client.h"
#include "components/delegated_table.h"
#include "components/msg_box.h"
#include "options/followed_set.h"
#include "options/option_config.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>

namespace {

const QString followed_list_path = QStringLiteral("/user/my_followed_funds");
const QString empty_question = QStringLiteral("本地数据库为空，请确认是否立即同步数据？");
const QString sign_in_failed = QStringLiteral("查询我的基金失败.");
const QString page_failed = QStringLiteral("请求关注的基金失败: ");
// Followed on the service; followed only in the local list (unfollowed elsewhere since).
const QString listed = QStringLiteral("000001");
const QString stale = QStringLiteral("000008");

bool settled()
{
    return client_idle() && !MsgBox::waiting();
}

QTreeWidgetItem *list_row(QTreeWidget *table, const QString &code)
{
    for (int i = 0; i < table->topLevelItemCount(); ++i) {
        if (DelegatedTable::row_fund_code(table->topLevelItem(i)) == code)
            return table->topLevelItem(i);
    }
    return nullptr;
}

bool starred(QTreeWidgetItem *row)
{
    return row && DelegatedTable::row_followed(row) && !row->icon(0).isNull();
}

// The tool tip the pointer brings up resting on the follow mark (column 0) of `row` (empty: none).
QString mark_tip(QTreeWidget *table, QTreeWidgetItem *row)
{
    // The tip of an earlier look goes first.
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000))
        return QStringLiteral("an earlier tip stays up");
    const QRect rect = table->visualItemRect(row);
    const QPoint at(table->header()->sectionViewportPosition(0) + table->header()->sectionSize(0) / 2,
                    rect.center().y());
    QHelpEvent help(QEvent::ToolTip, at, table->viewport()->mapToGlobal(at));
    QApplication::sendEvent(table->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

QString outdated_tip(const QString &reason)
{
    return QStringLiteral("关注状态可能不是最新：") + reason +
           QStringLiteral("\n在「我关注的基金」中可重新读取。");
}

QString outdated_line(const QString &reason)
{
    return QStringLiteral("关注状态可能不是最新：") + reason + QStringLiteral("\n（点击此处重新读取）");
}

// The line of 我关注的基金 that says the stars may be outdated (null when the page has none).
QLabel *outdated_notice(QWidget *page)
{
    return page ? page->findChild<QLabel *>(QStringLiteral("outdated_stars_notice")) : nullptr;
}

} // namespace

Q_DECLARE_METATYPE(ServiceFault)

class TestFollowedStars : public QObject
{
    Q_OBJECT

    std::unique_ptr<LocalServiceFixture> service;
    std::unique_ptr<MainWindowHarness> h;
    LocalServiceFixture::User user;

    // The user signs in with a password, as the start window hands over, while the read of the
    // followed funds meets `fault`; the empty-database question is answered 否.
    void sign_in(const ServiceFault &fault)
    {
        service->service().set_fault(followed_list_path, fault);
        h->boxes.answer(QMessageBox::No);
        h->sign_in(user);
        h->window->set_data_context(QStringLiteral("remote"));
        h->window->update_my_followed_funds();
        h->window->show_market_index_widget();
        h->window->show_main_window();
        QVERIFY(service->wait_for_requests(1, 5000, followed_list_path));
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 20000);
    }

    // Opens the page of `action` as its menu entry does, and waits until its loads have ended.
    QWidget *open(QAction *action)
    {
        action->trigger();
        QWidget *page = h->window->tabs_view->currentWidget();
        if (!QTest::qWaitFor([] { return settled(); }, 20000))
            return nullptr;
        return page;
    }

    QTreeWidget *rank_table()
    {
        QWidget *page = open(h->window->act_open_end_fund_rank);
        auto *table = page ? page->findChild<DelegatedTable *>() : nullptr;
        if (!table || !list_row(table, listed) || !list_row(table, stale))
            return nullptr;
        return table;
    }

private slots:
    void init()
    {
        service = std::make_unique<LocalServiceFixture>();
        QVERIFY(service->isValid());
        h = std::make_unique<MainWindowHarness>();
        user = service->add_signed_in_user();
        service->service().with_state([this](ServiceState &state) {
            state.followed(user.id) = {{listed, "2025-05-05T10:00:00.000000+00:00"}};
        });
        // The local list from an earlier sign-in: the fund since unfollowed on another computer.
        QVERIFY(
            FollowedSet::add_rows({{QString::number(user.id), stale, "2024-01-01T00:00:00.000000+00:00"}}));
    }

    void cleanup()
    {
        net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS);
        QToolTip::hideText();
        h.reset();
        service.reset();
    }

    // The read at sign-in fails: the stars of a list say why they may be outdated, and so does
    // 我关注的基金; after the service heals, a click on its line reads the list again, and the mark
    // goes from every star, which shows the service's list.
    void stars_say_they_may_be_outdated_until_read_again_data()
    {
        QTest::addColumn<ServiceFault>("fault");
        QTest::addColumn<int>("limit_ms"); // the read's limit; 0: the usual one
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QStringList>("sign_in_boxes"); // after the start question
        QTest::addColumn<QStringList>("page_boxes");    // when 我关注的基金 opens

        ServiceFault status;
        status.status = 500;
        status.body = "{}";
        QTest::newRow("HTTP 500") << status << 0
                                  << sign_in_failed + QStringLiteral("服务器内部错误（HTTP 500）")
                                  << QStringList{sign_in_failed}
                                  << QStringList{page_failed + QStringLiteral("服务器内部错误（HTTP 500）")};
        ServiceFault cut;
        cut.cut_after_half_body = true;
        QTest::newRow("cut half-way") << cut << 0 << sign_in_failed + QStringLiteral("连接在完整应答前中断")
                                      << QStringList{sign_in_failed}
                                      << QStringList{page_failed + QStringLiteral("连接在完整应答前中断")};
        ServiceFault hung;
        hung.no_answer = true;
        QTest::newRow("hung past its limit")
            << hung << 1500 << sign_in_failed + QStringLiteral("请求超时") << QStringList{sign_in_failed}
            << QStringList{page_failed + QStringLiteral("请求超时")};
        // A list with a record that cannot be read ends the read without a box (the page shows the
        // records it can read, and does not store them).
        ServiceFault unreadable;
        unreadable.status = 200;
        unreadable.body = R"({"count":1,"funds":[1]})";
        QTest::newRow("a record that cannot be read")
            << unreadable << 0 << QStringLiteral("解析我的基金数据异常:第 1 条记录没有可读的基金代码")
            << QStringList() << QStringList();
    }
    void stars_say_they_may_be_outdated_until_read_again()
    {
        QFETCH(ServiceFault, fault);
        QFETCH(int, limit_ms);
        QFETCH(QString, reason);
        QFETCH(QStringList, sign_in_boxes);
        QFETCH(QStringList, page_boxes);
        if (limit_ms > 0)
            net::ServiceClient::set_default_timeout(limit_ms);

        sign_in(fault);
        // The main window is what the user looks at: the failure comes in its box, after the start
        // question, as before.
        QCOMPARE(h->boxes.texts(), QStringList{empty_question} + sign_in_boxes);
        h->boxes.clear();

        // A list's stars are the local list's, and every mark says it may be outdated.
        QTreeWidget *table = rank_table();
        QVERIFY(table);
        QVERIFY(starred(list_row(table, stale)));
        QVERIFY(!starred(list_row(table, listed)));
        QCOMPARE(mark_tip(table, list_row(table, stale)), outdated_tip(reason));
        QCOMPARE(mark_tip(table, list_row(table, listed)), outdated_tip(reason));

        // 我关注的基金, opened by its menu while the service still fails: its own load fails in place,
        // and its line says the stars may be outdated, with a click that reads them again.
        QWidget *page = open(h->window->act_my_followed_fund);
        QVERIFY(page);
        QCOMPARE(page->objectName(), QStringLiteral("my_followed_fund_widget"));
        QLabel *notice = outdated_notice(page);
        QVERIFY(notice);
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->text(), outdated_line(reason));
        QCOMPARE(h->boxes.texts(), page_boxes);
        h->boxes.clear();

        // The service heals; the click reads the list again.
        service->service().clear_fault(followed_list_path);
        const int asked = service->service().request_count(followed_list_path);
        QTest::mouseClick(notice, Qt::LeftButton);
        QVERIFY(service->wait_for_requests(asked + 1, 5000, followed_list_path));
        QTRY_VERIFY(settled());
        QVERIFY(!notice->isVisible());
        auto *rows = page->findChild<QTreeWidget *>();
        QVERIFY(rows);
        QCOMPARE(rows->topLevelItemCount(), 1);
        QCOMPARE(rows->topLevelItem(0)->text(1), listed);

        // Every star is the service's again, and no mark says otherwise.
        h->window->act_open_end_fund_rank->trigger();
        QTRY_VERIFY(starred(list_row(table, listed)));
        QVERIFY(!starred(list_row(table, stale)));
        QCOMPARE(mark_tip(table, list_row(table, listed)), QString());
        QCOMPARE(mark_tip(table, list_row(table, stale)), QString());
        QCOMPARE(FollowedSet::codes(user.id), QSet<QString>{listed});
        QTRY_VERIFY(settled());
        QCOMPARE(h->boxes.texts(), QStringList());
    }

    // The service's list cannot be stored (the database refuses a row of it): its box says so, as
    // before, and the stars, still the local list's, say they may be outdated.
    void a_list_that_cannot_be_stored_marks_the_stars()
    {
        QSqlQuery trigger(OptionConfig::get_db());
        QVERIFY(trigger.exec(QStringLiteral(
            "CREATE TRIGGER refuse_listed BEFORE INSERT ON followed_fund WHEN NEW.fund_code = '000001' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        sign_in(ServiceFault());
        const QString stored_failed = QStringLiteral("批量插入我关注的基金数据失败。");
        QCOMPARE(h->boxes.texts(), (QStringList{empty_question, stored_failed}));
        QTreeWidget *table = rank_table();
        QVERIFY(table);
        QVERIFY(starred(list_row(table, stale)));
        QCOMPARE(mark_tip(table, list_row(table, stale)), outdated_tip(stored_failed));
    }

    // Whatever reads the whole list later takes the mark away; a read asked before that list was
    // stored does not bring it back when it fails afterwards.
    void a_later_read_clears_the_mark_data()
    {
        QTest::addColumn<QString>("read");
        QTest::newRow("opening 我关注的基金") << QStringLiteral("page");
        QTest::newRow("the main window's next read") << QStringLiteral("main window");
        QTest::newRow("an older read failing after a newer one") << QStringLiteral("older failing");
    }
    void a_later_read_clears_the_mark()
    {
        QFETCH(QString, read);
        ServiceFault status;
        status.status = 500;
        status.body = "{}";
        sign_in(status);
        h->boxes.clear();
        QTreeWidget *table = rank_table();
        QVERIFY(table);
        const QString reason = sign_in_failed + QStringLiteral("服务器内部错误（HTTP 500）");
        QCOMPARE(mark_tip(table, list_row(table, stale)), outdated_tip(reason));

        service->service().clear_fault(followed_list_path);
        QStringList boxes;
        if (read == QLatin1String("page")) {
            QWidget *page = open(h->window->act_my_followed_fund);
            QVERIFY(page);
            QVERIFY(!outdated_notice(page)->isVisible());
        } else if (read == QLatin1String("main window")) {
            h->window->update_my_followed_funds();
        } else {
            // The main window's read answers late with a failure; the page's, asked after it, is
            // stored first.
            ServiceFault late;
            late.status = 500;
            late.body = "{}";
            late.delay_ms = 1500;
            late.times = 1;
            service->service().set_fault(followed_list_path, late);
            const int asked = service->service().request_count(followed_list_path);
            h->window->update_my_followed_funds();
            QVERIFY(service->wait_for_requests(asked + 1, 5000, followed_list_path));
            QWidget *page = open(h->window->act_my_followed_fund);
            QVERIFY(page);
            QVERIFY(!outdated_notice(page)->isVisible());
            // The late failure comes in the box it always had, and changes no star.
            boxes = QStringList{sign_in_failed};
        }
        QTRY_VERIFY(settled());
        QCOMPARE(h->boxes.texts(), boxes);
        h->window->act_open_end_fund_rank->trigger();
        QTRY_VERIFY(starred(list_row(table, listed)));
        QVERIFY(!starred(list_row(table, stale)));
        QCOMPARE(mark_tip(table, list_row(table, listed)), QString());
        QCOMPARE(mark_tip(table, list_row(table, stale)), QString());
    }

    // A log out while the list is read again ends the read: nothing of it is stored, shown or
    // told, and the next sign-in sees no mark of the last one.
    void a_log_out_ends_the_read_again()
    {
        ServiceFault status;
        status.status = 500;
        status.body = "{}";
        sign_in(status);
        QWidget *page = open(h->window->act_my_followed_fund);
        QLabel *notice = outdated_notice(page);
        QVERIFY(notice);
        QVERIFY(notice->isVisible());
        h->boxes.clear();

        service->service().clear_fault(followed_list_path);
        service->service().hold_answers(followed_list_path);
        const int asked = service->service().request_count(followed_list_path);
        QTest::mouseClick(notice, Qt::LeftButton);
        QVERIFY(service->wait_for_requests(asked + 1, 5000, followed_list_path));
        QCOMPARE(notice->text(), QStringLiteral("关注状态可能不是最新：") + sign_in_failed +
                                     QStringLiteral("服务器内部错误（HTTP 500）\n正在重新读取…"));

        h->window->act_log_out->trigger();
        QVERIFY(!h->window->isVisible());
        service->service().let_go(followed_list_path);
        QTRY_VERIFY(settled());
        QCOMPARE(h->boxes.texts(), QStringList());
        QCOMPARE(FollowedSet::codes(user.id), QSet<QString>{stale});

        // The same user signs in again, the service answering: the stars are read and current.
        const int before = service->service().request_count(followed_list_path);
        h->boxes.answer(QMessageBox::No);
        h->sign_in(user);
        h->window->update_my_followed_funds();
        h->window->show_main_window();
        QVERIFY(service->wait_for_requests(before + 1, 5000, followed_list_path));
        QTRY_VERIFY(settled());
        QCOMPARE(FollowedSet::codes(user.id), QSet<QString>{listed});
        QTreeWidget *table = rank_table();
        QVERIFY(table);
        QCOMPARE(mark_tip(table, list_row(table, listed)), QString());
    }
};

QTEST_MAIN(TestFollowedStars)
#include "tst_followed_stars.moc"
