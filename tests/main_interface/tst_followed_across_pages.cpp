// One followed set for the program: a follow or unfollow made on one page shows on every other
// open page, the pages opened as the main window opens them (its page opening through PageHost).
#include "main_window_harness.h"

#include "common/service_client.h"
#include "components/delegated_table.h"
#include "components/msg_box.h"
#include "components/paged_fund_list_page.h"
#include "my_fund/my_followed_fund_widget.h"
#include "options/followed_set.h"
#include "options/option_config.h"

#include "local_service_fixture.h"
#include "service_fault.h"
#include "service_state.h"

#include "services/change_sender.h"
#include "services/failure.h"
#include "services/followed_funds.h"
#include "services/ledger_changes.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace {

const QString rank_key = QStringLiteral("open_fund_rank_widget");
const QString net_value_key = QStringLiteral("open_end_fund_net_value_widget");
const QString followed_key = QStringLiteral("my_followed_fund_widget");

// Every request sent has been answered and its reply handled.
// No reply alive and no box up or waiting behind another (a box comes in its turn, after its reply).
bool settled()
{
    return net::ServiceClient::manager()->findChildren<QNetworkReply *>().isEmpty() && !MsgBox::waiting();
}

QTreeWidgetItem *list_row(QTreeWidget *table, const QString &code)
{
    for (int i = 0; i < table->topLevelItemCount(); ++i) {
        if (DelegatedTable::row_fund_code(table->topLevelItem(i)) == code)
            return table->topLevelItem(i);
    }
    return nullptr;
}

QTreeWidgetItem *followed_row(MyFollowedFundWidget *page, const QString &code)
{
    for (int i = 0; i < page->table()->topLevelItemCount(); ++i) {
        if (page->table()->topLevelItem(i)->text(1) == code)
            return page->table()->topLevelItem(i);
    }
    return nullptr;
}

// Runs the first entry (follow or unfollow) of the context menu of `item`, made the current row as
// a right click makes it.
template <class Page> void trigger_first_entry(Page *page, QTreeWidgetItem *item)
{
    QVERIFY(item);
    item->treeWidget()->setCurrentItem(item);
    std::unique_ptr<QMenu> menu(page->build_context_menu(item));
    QVERIFY(menu && !menu->actions().isEmpty());
    menu->actions().first()->trigger();
}

} // namespace

class TestFollowedAcrossPages : public QObject
{
    Q_OBJECT

    std::unique_ptr<LocalServiceFixture> service;
    std::unique_ptr<MainWindowHarness> h;
    LocalServiceFixture::User user;

    // The service's and the local followed funds become `codes`.
    void set_followed(const QStringList &codes)
    {
        service->service().with_state([&](ServiceState &state) {
            state.followed(user.id).clear();
            for (const QString &code : codes)
                state.followed(user.id).append({code, "2025-05-05T10:00:00.000000+00:00"});
        });
        QList<FollowedSet::Entry> entries;
        for (const QString &code : codes)
            entries.append({code, "2025-05-05T10:00:00.000000+00:00"});
        QVERIFY(FollowedSet::reconcile(user.id, entries));
    }

    // Opens the page of `key` as its menu command does, and waits for its list.
    QWidget *open(const QString &key)
    {
        static_cast<PageHost *>(h->window.get())->show_page(key);
        QWidget *page = h->window->tabs_view->currentWidget();
        if (!page || page->objectName() != key)
            return nullptr;
        if (!QTest::qWaitFor([&] { return settled() && rows(page) > 0; }, 5000))
            return nullptr;
        return page;
    }

    static int rows(QWidget *page)
    {
        if (auto *followed = qobject_cast<MyFollowedFundWidget *>(page))
            return followed->table()->topLevelItemCount();
        auto *table = page->findChild<DelegatedTable *>();
        return table ? table->topLevelItemCount() : 0;
    }

    // Whether `page` shows `code` followed: a row of it on the followed page and in a followed-only
    // view, a starred row elsewhere.
    static bool shows_followed(QWidget *page, const QString &code, bool followed_only)
    {
        if (auto *followed = qobject_cast<MyFollowedFundWidget *>(page))
            return followed_row(followed, code) != nullptr;
        QTreeWidgetItem *row = list_row(page->findChild<DelegatedTable *>(), code);
        if (followed_only)
            return row != nullptr;
        return row && DelegatedTable::row_followed(row) && !row->icon(0).isNull();
    }

    // Follows or unfollows `code` from the context menu of `page`.
    static void change_from_menu(QWidget *page, const QString &code)
    {
        if (auto *followed = qobject_cast<MyFollowedFundWidget *>(page)) {
            trigger_first_entry(followed, followed_row(followed, code));
            return;
        }
        auto *table = page->findChild<DelegatedTable *>();
        trigger_first_entry(table, list_row(table, code));
    }

    // Whether `page` holds a change of `code` on its way.
    static bool pending_on(QWidget *page, const QString &code)
    {
        if (auto *followed = qobject_cast<MyFollowedFundWidget *>(page))
            return followed->is_pending(code);
        return page->findChild<DelegatedTable *>()->is_pending(code);
    }

    // Runs the follow or unfollow of the row of `code` on `page` as its menu entry would, whether
    // or not the entry is enabled.
    static void row_action(QWidget *page, const QString &code)
    {
        if (auto *followed = qobject_cast<MyFollowedFundWidget *>(page)) {
            QTreeWidgetItem *row = followed_row(followed, code);
            QVERIFY(row);
            followed->table()->setCurrentItem(row);
            followed->on_action_add_followed();
            return;
        }
        auto *table = page->findChild<DelegatedTable *>();
        QTreeWidgetItem *row = list_row(table, code);
        QVERIFY(row);
        table->setCurrentItem(row);
        table->_on_action_add_followed();
    }

private slots:
    void init()
    {
        service = std::make_unique<LocalServiceFixture>();
        QVERIFY(service->isValid());
        h = std::make_unique<MainWindowHarness>();
        user = service->add_signed_in_user();
        h->sign_in(user);
    }

    void cleanup()
    {
        services::ChangeSender::set_unknown_after_ms(-1);
        services::set_recheck_after_cut_ms(-1);
        net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS);
        h.reset();
        service.reset();
    }

    void change_shows_on_other_pages_data()
    {
        QTest::addColumn<QString>("from");       // the page the change is made on
        QTest::addColumn<bool>("follow");        // a follow, else an unfollow
        QTest::addColumn<QString>("watch");      // the other open page
        QTest::addColumn<bool>("followed_only"); // "只显示我关注的基金" checked on it

        QTest::newRow("follow on ranking, star on net values") << rank_key << true << net_value_key << false;
        QTest::newRow("follow on net values, star on ranking") << net_value_key << true << rank_key << false;
        QTest::newRow("follow on ranking, row on followed page") << rank_key << true << followed_key << false;
        QTest::newRow("follow on net values, row on followed page")
            << net_value_key << true << followed_key << false;
        QTest::newRow("follow on net values, star on dividend ranking")
            << net_value_key << true << QStringLiteral("fund_dividend_rank_widget") << false;
        QTest::newRow("unfollow on followed page, star gone from ratings")
            << followed_key << false << QStringLiteral("fund_rating_widget") << false;
        QTest::newRow("follow on ranking, row in net values' followed-only view")
            << rank_key << true << net_value_key << true;
        QTest::newRow("unfollow on followed page, star gone from ranking")
            << followed_key << false << rank_key << false;
        QTest::newRow("unfollow on ranking, row gone from net values' followed-only view")
            << rank_key << false << net_value_key << true;
        QTest::newRow("unfollow on ranking, row gone from followed page")
            << rank_key << false << followed_key << false;
    }

    void change_shows_on_other_pages()
    {
        QFETCH(QString, from);
        QFETCH(bool, follow);
        QFETCH(QString, watch);
        QFETCH(bool, followed_only);

        // 000001 and 000008 head both lists; 000008 stays followed all along, so the followed page
        // and a followed-only view have a row before the change.
        const QString code = QStringLiteral("000001");
        const QString other = QStringLiteral("000008");
        set_followed(follow ? QStringList{other} : QStringList{code, other});

        QWidget *watched = open(watch);
        QVERIFY(watched);
        if (followed_only) {
            auto *list = qobject_cast<PagedFundListPage *>(watched);
            QVERIFY(list);
            list->followed_check_box()->setChecked(true);
            QTRY_VERIFY(settled() && rows(watched) == (follow ? 1 : 2));
        }
        QCOMPARE(shows_followed(watched, code, followed_only), !follow);
        QWidget *changing = open(from);
        QVERIFY(changing && changing != watched);
        QCOMPARE(shows_followed(changing, code, false), !follow);

        change_from_menu(changing, code);
        QTRY_VERIFY(settled() && shows_followed(changing, code, false) == follow);
        QTRY_COMPARE(shows_followed(watched, code, followed_only), follow);
        QVERIFY(shows_followed(watched, other, followed_only));
        QTRY_VERIFY(settled());
        QCOMPARE(h->boxes.texts(), QStringList());
        // The page watched is not the one shown; its rows changed all the same.
        QVERIFY(h->window->tabs_view->currentWidget() == changing);
    }

    // A follow or unfollow on its way from one page is offered on no other: the other page's menu
    // entry for the fund says it is on its way and is disabled, its action sends nothing, and once
    // the answer has come both pages show it, the change sent once.
    void change_on_its_way_is_offered_nowhere_else_data()
    {
        QTest::addColumn<QString>("from");  // the page the change is made on
        QTest::addColumn<bool>("follow");   // a follow, else an unfollow
        QTest::addColumn<QString>("other"); // the other open page, where it is tried again

        QTest::newRow("follow on ranking, tried on net values") << rank_key << true << net_value_key;
        QTest::newRow("follow on net values, tried on ranking") << net_value_key << true << rank_key;
        QTest::newRow("unfollow on ranking, tried on followed page") << rank_key << false << followed_key;
        QTest::newRow("unfollow on followed page, tried on ranking") << followed_key << false << rank_key;
        QTest::newRow("unfollow on net values, tried on ranking") << net_value_key << false << rank_key;
    }

    void change_on_its_way_is_offered_nowhere_else()
    {
        QFETCH(QString, from);
        QFETCH(bool, follow);
        QFETCH(QString, other);

        const QString code = QStringLiteral("000001");
        const QString kept = QStringLiteral("000008");
        set_followed(follow ? QStringList{kept} : QStringList{code, kept});
        QWidget *tried = open(other);
        QVERIFY(tried);
        QWidget *changing = open(from);
        QVERIFY(changing && changing != tried);
        const QString path = follow ? QStringLiteral("/user/follow_fund") : "/user/follow_fund/" + code;
        // The service answers within the change's time-out, but only after the other page was tried.
        ServiceFault slow;
        slow.delay_ms = 3000;
        service->service().set_fault(path, slow);

        change_from_menu(changing, code);
        QVERIFY(service->wait_for_requests(1, 5000, path));
        QTRY_VERIFY(pending_on(changing, code));
        // Offered nowhere: the other page's entry, and the changing page's own.
        for (QWidget *page : {tried, changing}) {
            QTreeWidgetItem *row = nullptr;
            std::unique_ptr<QMenu> menu;
            if (auto *followed = qobject_cast<MyFollowedFundWidget *>(page)) {
                row = followed_row(followed, code);
                QVERIFY(row);
                menu.reset(followed->build_context_menu(row));
            } else {
                auto *table = page->findChild<DelegatedTable *>();
                row = list_row(table, code);
                QVERIFY(row);
                menu.reset(table->build_context_menu(row));
                QTRY_COMPARE(row->toolTip(0),
                             follow ? QStringLiteral("正在添加关注…") : QStringLiteral("正在取消关注…"));
            }
            QVERIFY(menu && !menu->actions().isEmpty());
            QAction *entry = menu->actions().first();
            QVERIFY(!entry->isEnabled());
            QCOMPARE(entry->text(),
                     follow ? QStringLiteral("正在添加关注…") : QStringLiteral("正在取消关注…"));
        }
        // The entry's action, run all the same, sends nothing.
        row_action(tried, code);

        QTRY_VERIFY_WITH_TIMEOUT(!pending_on(changing, code) && !pending_on(tried, code) && settled(), 10000);
        QTRY_COMPARE(shows_followed(tried, code, false), follow);
        QTRY_COMPARE(shows_followed(changing, code, false), follow);
        QCOMPARE(service->service().request_count(path), 1);
        QCOMPARE(h->boxes.texts(), QStringList());
        if (auto *table = tried->findChild<DelegatedTable *>())
            QTRY_VERIFY(list_row(table, code) && list_row(table, code)->toolTip(0).isEmpty());
    }

    // A change on its way when its page is closed: its request is still heard after the page has
    // gone (here the service stores it after that). The fund stays pending on every other page
    // until the service's list shows the change, which the other page then shows; nothing is sent
    // twice and no box is left over.
    void change_outlives_its_closed_page_data()
    {
        QTest::addColumn<bool>("follow");
        QTest::newRow("follow") << true;
        QTest::newRow("unfollow") << false;
    }

    void change_outlives_its_closed_page()
    {
        QFETCH(bool, follow);
        const QString code = QStringLiteral("000001");
        const QString kept = QStringLiteral("000008");
        set_followed(follow ? QStringList{kept} : QStringList{code, kept});
        QWidget *other = open(net_value_key);
        QVERIFY(other);
        QWidget *ranking = open(rank_key);
        QVERIFY(ranking && ranking != other);
        const QString path = follow ? QStringLiteral("/user/follow_fund") : "/user/follow_fund/" + code;
        ServiceFault slow;
        slow.delay_ms = 1500;
        slow.route_after_delay = true;
        slow.route_when_gone = true;
        service->service().set_fault(path, slow);
        // Six rechecks a second apart.
        services::set_recheck_after_cut_ms(6000);

        change_from_menu(ranking, code);
        QVERIFY(service->wait_for_requests(1, 5000, path));
        QTRY_VERIFY(pending_on(other, code));
        QPointer<QWidget> closing(ranking);
        QSignalSpy gone(ranking, &QObject::destroyed);
        emit h->window->tabs_view->tabCloseRequested(h->window->tabs_view->indexOf(ranking));
        QVERIFY(gone.wait(5000));
        QVERIFY(!closing);
        QVERIFY(pending_on(other, code));
        row_action(other, code);

        QTRY_VERIFY_WITH_TIMEOUT(!pending_on(other, code), 15000);
        QTRY_COMPARE(shows_followed(other, code, false), follow);
        QCOMPARE(service->service().request_count(path), 1);
        QTRY_VERIFY(settled());
        QCOMPARE(h->boxes.texts(), QStringList());
    }

    // A follow on the ranking whose page is closed at once, answered past its time-out but within
    // its total limit (the service stores it only for a client that still waits): the request is
    // heard after the page has gone, and the open followed page shows the fund when the answer
    // comes, the follow sent once and no box shown for the page that went.
    void follow_heard_after_its_page_closed()
    {
        const QString code = QStringLiteral("000001");
        const QString kept = QStringLiteral("000008");
        set_followed({kept});
        auto *followed = qobject_cast<MyFollowedFundWidget *>(open(followed_key));
        QVERIFY(followed && followed_row(followed, kept) && !followed_row(followed, code));
        QWidget *ranking = open(rank_key);
        QVERIFY(ranking);
        // Told at 0.3 s, idle limit 1.5 s, heard to 3 s; answered at 2 s.
        ServiceFault slow;
        slow.delay_ms = 2000;
        slow.route_after_delay = true;
        service->service().set_fault(QStringLiteral("/user/follow_fund"), slow);
        services::ChangeSender::set_unknown_after_ms(300);
        net::ServiceClient::set_default_timeout(1500);
        services::set_recheck_after_cut_ms(600);

        change_from_menu(ranking, code);
        QVERIFY(service->wait_for_requests(1, 5000, QStringLiteral("/user/follow_fund")));
        QSignalSpy gone(ranking, &QObject::destroyed);
        emit h->window->tabs_view->tabCloseRequested(h->window->tabs_view->indexOf(ranking));
        QVERIFY(gone.wait(5000));

        QTRY_VERIFY_WITH_TIMEOUT(followed_row(followed, code), 10000);
        bool stored = false;
        service->service().with_state([&](ServiceState &state) {
            for (const auto &entry : state.followed(user.id))
                stored = stored || entry.fund_code == code;
        });
        QVERIFY(stored);
        QTRY_VERIFY_WITH_TIMEOUT(!followed->is_pending(code) && settled(), 10000);
        QVERIFY(FollowedSet::signed_in_codes().contains(code));
        QCOMPARE(service->service().request_count(QStringLiteral("/user/follow_fund")), 1);
        QCOMPARE(h->boxes.texts(), QStringList());
    }

    // A follow on the ranking answered after its time-out, the service storing it at once: the
    // settling after the time-out and after the late answer brings the program's set in line, and
    // the open followed page and net-value list show the fund without a refresh of their own.
    void unknown_outcome_reaches_other_pages()
    {
        const QString code = QStringLiteral("000001");
        const QString other = QStringLiteral("000008");
        set_followed({other});
        auto *followed = qobject_cast<MyFollowedFundWidget *>(open(followed_key));
        QVERIFY(followed && followed_row(followed, other) && !followed_row(followed, code));
        QWidget *net_values = open(net_value_key);
        QVERIFY(net_values && !shows_followed(net_values, code, false));
        QWidget *ranking = open(rank_key);
        QVERIFY(ranking);
        ServiceFault fault;
        fault.delay_ms = 900;
        service->service().set_fault(QStringLiteral("/user/follow_fund"), fault);
        services::ChangeSender::set_unknown_after_ms(300);
        net::ServiceClient::set_default_timeout(1500);

        change_from_menu(ranking, code);
        QTRY_COMPARE(h->boxes.texts(), QStringList{services::timed_out_change_text()});
        QTRY_VERIFY(shows_followed(net_values, code, false));
        QTRY_VERIFY(followed_row(followed, code));
        auto *table = ranking->findChild<DelegatedTable *>();
        QTRY_VERIFY_WITH_TIMEOUT(!table->is_pending(code) && settled(), 5000);
        QVERIFY(shows_followed(ranking, code, false));
        QVERIFY(shows_followed(net_values, code, false));
        QCOMPARE(followed->table()->topLevelItemCount(), 2);
        QCOMPARE(h->boxes.texts(), QStringList{services::timed_out_change_text()});
    }
};

QTEST_MAIN(TestFollowedAcrossPages)
#include "tst_followed_across_pages.moc"
