// Follows and unfollows whose outcome the reply leaves open, or that the service refuses, on the
// open-end ranking and on the followed-funds page as the main window opens them: an open outcome
// lets the service's followed funds decide, the local list follows them and the page shows the
// result; a refusal because the fund is followed already marks it followed, one because it is not
// followed removes the mark; a failure box reads the failure whole, in the program's language.
#include "main_interface/main_window.h"

#include "common/service_client.h"
#include "components/change_offer.h"
#include "components/delegated_table.h"
#include "components/msg_box.h"
#include "my_fund/my_followed_fund_widget.h"
#include "options/followed_set.h"
#include "options/option_config.h"
#include "services/change_sender.h"
#include "services/followed_funds.h"
#include "services/ledger_changes.h"

#include "event_turns.h"
#include "local_service_fixture.h"
#include "quoted_json.h"
#include "screen_pixels.h"
#include "service_fault.h"
#include "service_state.h"
#include "temp_home.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <nlohmann/json.hpp>

namespace {

const QString rank_path = QStringLiteral("/fund_rank/open_fund_rank_pagination");
const QString follow_path = QStringLiteral("/user/follow_fund");
const QString list_path = QStringLiteral("/user/my_followed_funds");

} // namespace

class TestFollowOutcome : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> home;
    std::unique_ptr<LocalServiceFixture> service;
    std::unique_ptr<MsgBox::Recorder> boxes;
    std::unique_ptr<MainWindow> window;
    LocalServiceFixture::User user;

    DelegatedTable *table() const
    {
        return window->tabs_view->currentWidget()->findChild<DelegatedTable *>();
    }

    QTreeWidgetItem *row_of(const QString &code) const
    {
        for (int i = 0; i < table()->topLevelItemCount(); ++i) {
            if (DelegatedTable::row_fund_code(table()->topLevelItem(i)) == code)
                return table()->topLevelItem(i);
        }
        return nullptr;
    }

    QStringList local_codes() const { return local_codes_of(user.id); }

    static QStringList local_codes_of(int user_id)
    {
        QStringList codes;
        for (const QVariantMap &row : OptionConfig::query_my_fund_list(user_id))
            codes.append(row.value("fund_code").toString());
        codes.sort();
        return codes;
    }

    // The service's and the local followed funds of `user_id` become `codes`.
    void set_followed(int user_id, const QStringList &codes, bool local = true)
    {
        service->service().with_state([&](ServiceState &state) {
            state.followed(user_id).clear();
            for (const QString &code : codes)
                state.followed(user_id).append({code, "2025-05-05 10:00:00"});
        });
        if (!local)
            return;
        QList<FollowedSet::Entry> entries;
        for (const QString &code : codes)
            entries.append({code, "2025-05-05T10:00:00.000000+00:00"});
        QVERIFY(FollowedSet::reconcile(user_id, entries));
    }

    // Opens the followed-funds page from the menu with the user's followed funds shown.
    MyFollowedFundWidget *open_followed_page(int rows)
    {
        window->act_my_followed_fund->trigger();
        auto *page = qobject_cast<MyFollowedFundWidget *>(window->tabs_view->currentWidget());
        if (page && !QTest::qWaitFor([&] { return page->table()->topLevelItemCount() == rows && settled(); }))
            return nullptr;
        return page;
    }

    static QTreeWidgetItem *page_row_of(MyFollowedFundWidget *page, const QString &code)
    {
        for (int i = 0; i < page->table()->topLevelItemCount(); ++i) {
            if (page->table()->topLevelItem(i)->text(1) == code)
                return page->table()->topLevelItem(i);
        }
        return nullptr;
    }

    // Follows `code` from the table's context menu, as the user does, and waits for the page's
    // reload.
    void follow_from_menu(const QString &code)
    {
        QTreeWidgetItem *item = row_of(code);
        QVERIFY(item && !DelegatedTable::row_followed(item));
        const int loads = service->service().request_count(rank_path);
        trigger_first_entry(table(), item);
        QVERIFY(service->wait_for_requests(loads + 1, 5000, rank_path));
        QTRY_VERIFY(!table()->is_pending(code) && settled() && row_of(code));
        QVERIFY(DelegatedTable::row_followed(row_of(code)));
    }

    // Runs the first entry of the context menu of `item`, which becomes the current row as a right
    // click makes it.
    template <class Page> static void trigger_first_entry(Page *page, QTreeWidgetItem *item)
    {
        item->treeWidget()->setCurrentItem(item);
        std::unique_ptr<QMenu> menu(page->build_context_menu(item));
        QVERIFY(menu && !menu->actions().isEmpty());
        menu->actions().first()->trigger();
    }

    // Runs the follow or unfollow entry of the row of `code`: on the followed-funds `page`, or on
    // the ranking table where `page` is null.
    void change_from_menu(MyFollowedFundWidget *page, const QString &code)
    {
        if (page)
            trigger_first_entry(page, page_row_of(page, code));
        else
            trigger_first_entry(table(), row_of(code));
    }

    // Opens where `code` is followed or unfollowed from: the followed-funds page showing the fund
    // followed (`page` set), else the ranking table, where a fund to unfollow is followed first.
    // The fund a change is made on: one of the followed page's funds, else the ranking's first row.
    QString change_code(bool on_page)
    {
        return on_page ? QStringLiteral("000008") : DelegatedTable::row_fund_code(table()->topLevelItem(0));
    }
    // The path of a follow (`follow`) or unfollow of `code`.
    QString change_path(bool follow, const QString &code) const
    {
        return follow ? follow_path : QStringLiteral("/user/follow_fund/") + code;
    }
    void open_for_change(bool on_page, bool follow, const QString &code, MyFollowedFundWidget *&page)
    {
        if (on_page) {
            set_followed(user.id, {code});
            page = open_followed_page(1);
            QVERIFY(page);
        } else if (!follow) {
            follow_from_menu(code);
        }
    }

    // Every request sent has been answered and its reply handled.
    // No reply alive and no box up or waiting behind another (a box comes in its turn, after its reply).
    // Follow requests still alive on the manager.
    static int follows_alive()
    {
        int alive = 0;
        for (QNetworkReply *reply : net::ServiceClient::manager()->findChildren<QNetworkReply *>())
            alive += reply->url().path().startsWith(follow_path) ? 1 : 0;
        return alive;
    }

    static bool settled()
    {
        return net::ServiceClient::manager()->findChildren<QNetworkReply *>().isEmpty() && !MsgBox::waiting();
    }

private slots:
    void init()
    {
        home = std::make_unique<TempHome>();
        service = std::make_unique<LocalServiceFixture>();
        QVERIFY(service->isValid());
        boxes = std::make_unique<MsgBox::Recorder>();
        MainWindow::set_start_window_factory([](MainWindow *) { return new QWidget(); });
        window = std::make_unique<MainWindow>();
        user = service->add_signed_in_user();
        window->set_userinfo(services::UserInfo::from_fields({{"access_token", user.token},
                                                              {"token_type", "bearer"},
                                                              {"user_id", user.id},
                                                              {"username", user.username}}));
        window->act_open_end_fund_rank->trigger();
        QVERIFY(service->wait_for_requests(1, 5000, rank_path));
        QTRY_VERIFY(table() && table()->topLevelItemCount() > 0 && settled());
        // A change that ended without a whole reply is rechecked for this long.
        services::set_recheck_after_cut_ms(600);
    }

    void cleanup()
    {
        services::set_recheck_after_cut_ms(-1);
        services::ChangeSender::set_unknown_after_ms(-1);
        net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS);
        window.reset();
        MainWindow::set_start_window_factory({});
        boxes.reset();
        service.reset();
        home.reset();
    }

    void follow_outcome_data()
    {
        QTest::addColumn<bool>("stored"); // the service holds the follow when the reply comes
        QTest::addColumn<int>("status");  // 0: the service's own reply
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("list_fails");
        QTest::addColumn<bool>("followed"); // the row shows the fund followed afterwards
        QTest::addColumn<QString>("box");   // the text of the box shown

        QTest::newRow("201 not json, stored") << true << 201 << QByteArray("<html>") << false << true << "";
        QTest::newRow("201 not json, not stored")
            << false << 201 << QByteArray("<html>") << false << false << "添加关注基金失败.";
        QTest::newRow("200 empty, stored") << true << 200 << QByteArray() << false << true << "";
        QTest::newRow("201 without code, stored")
            << true << 201 << q("{'followed_at':'2025-01-02T03:04:05.6+00:00'}") << false << true << "";
        QTest::newRow("201 code as number, stored")
            << true << 201 << q("{'fund_code':8}") << false << true << "";
        QTest::newRow("already followed") << true << 0 << QByteArray() << false << true << "";
        QTest::newRow("list fails") << true << 201 << QByteArray("<html>") << true << false
                                    << "添加关注基金结果未知：服务器内部错误（HTTP 500）";
    }

    void follow_outcome()
    {
        QFETCH(bool, stored);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, list_fails);
        QFETCH(bool, followed);
        QFETCH(QString, box);

        const QString code = DelegatedTable::row_fund_code(table()->topLevelItem(0));
        QVERIFY(!DelegatedTable::row_followed(table()->topLevelItem(0)));
        if (stored) {
            service->service().with_state([&](ServiceState &state) {
                state.followed(user.id) = {{code, "2025-05-05T10:00:00.000000+00:00"}};
            });
        }
        if (status != 0)
            service->service().set_reply(follow_path, status, body);
        if (list_fails)
            service->service().set_reply(list_path, 500, q("{'error':'boom'}"));
        const int loads = service->service().request_count(rank_path);

        table()->setCurrentItem(table()->topLevelItem(0));
        table()->_on_action_add_followed();
        QVERIFY(service->wait_for_requests(1, 5000, follow_path));
        QTRY_VERIFY(!table()->is_pending(code) && settled());

        QCOMPARE(boxes->texts(), box.isEmpty() ? QStringList() : QStringList{box});
        QCOMPARE(local_codes(), followed ? QStringList{code} : QStringList());
        // The page reloads whenever the service's answer is known, and its row shows it.
        QCOMPARE(service->service().request_count(rank_path), list_fails ? loads : loads + 1);
        QTRY_VERIFY(row_of(code));
        QCOMPARE(DelegatedTable::row_followed(row_of(code)), followed);

        // With TAMREL_SHOT_DIR set, a picture of the page after the outcome.
        if (const QString dir = qEnvironmentVariable("TAMREL_SHOT_DIR"); !dir.isEmpty()) {
            window->resize(1100, 400);
            window->grab().save(dir + "/follow_" + QString(QTest::currentDataTag()).replace(' ', '_') +
                                ".png");
        }
    }

    // An unfollow from the list table: a reply that cannot be read asks the service's list; a
    // refusal because the fund is not followed removes the mark; a failure reads its reason.
    void table_unfollow_data()
    {
        QTest::addColumn<bool>("kept");  // the service still holds the follow when the reply comes
        QTest::addColumn<int>("status"); // 0: the service's own reply
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("box"); // the text of the box shown
        const QByteArray html = "<html><body>Internal Server Error</body></html>";

        QTest::newRow("unfollowed") << false << 0 << QByteArray() << "";
        QTest::newRow("204, removed") << false << 204 << QByteArray() << "";
        QTest::newRow("HTML 200, removed") << false << 200 << html << "";
        QTest::newRow("HTML 200, kept")
            << true << 200 << html << "解析关注基金结果失败:返回内容不是有效的 JSON";
        QTest::newRow("not followed")
            << false << 404 << q("{'error':'not_found','message':'not found'}") << "";
        QTest::newRow("500 in English")
            << true << 500 << q("{'error':'internal'}") << "取消关注基金失败:服务器内部错误（HTTP 500）";
        QTest::newRow("401 page") << true << 401 << html
                                  << "取消关注基金失败:登录已过期, 请重新登录（HTTP 401）";
    }

    void table_unfollow()
    {
        QFETCH(bool, kept);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, box);

        const QString code = DelegatedTable::row_fund_code(table()->topLevelItem(0));
        follow_from_menu(code);
        QCOMPARE(local_codes(), QStringList{code});
        const QString unfollow_path = "/user/follow_fund/" + code;
        if (!kept && status != 0) {
            // The service drops the follow, whatever it answers.
            service->service().with_state([&](ServiceState &state) { state.followed(user.id).clear(); });
        }
        if (status != 0)
            service->service().set_reply(unfollow_path, status, body);
        const int loads = service->service().request_count(rank_path);

        trigger_first_entry(table(), row_of(code));
        QVERIFY(service->wait_for_requests(1, 5000, unfollow_path));
        QTRY_VERIFY(!table()->is_pending(code) && settled());

        QCOMPARE(boxes->texts(), box.isEmpty() ? QStringList() : QStringList{box});
        QCOMPARE(local_codes(), kept ? QStringList{code} : QStringList());
        // The page reloads after every whole answer (a refusal too: the service's list decides); its
        // row shows the service's state.
        QCOMPARE(service->service().request_count(rank_path), loads + 1);
        QTRY_VERIFY(row_of(code));
        QCOMPARE(DelegatedTable::row_followed(row_of(code)), kept);
    }

    // The service's list that settles an unreadable unfollow belongs to the sign-in that asked for
    // it: when another user has signed in before it comes, it is dropped, neither stored for the
    // new user nor reported.
    void settling_list_after_another_sign_in_is_dropped()
    {
        const QString code = DelegatedTable::row_fund_code(table()->topLevelItem(0));
        follow_from_menu(code);
        service->service().set_reply("/user/follow_fund/" + code, 200, "<html>ok</html>");
        service->service().set_delay(list_path, 400);
        const int lists = service->service().request_count(list_path);
        trigger_first_entry(table(), row_of(code));
        QVERIFY(service->wait_for_requests(lists + 1, 5000, list_path));

        const LocalServiceFixture::User other = service->add_signed_in_user(QStringLiteral("13800000002"));
        window->set_userinfo(services::UserInfo::from_fields({{"access_token", other.token},
                                                              {"token_type", "bearer"},
                                                              {"user_id", other.id},
                                                              {"username", other.username}}));
        QTRY_VERIFY(!table()->is_pending(code) && settled());
        QVERIFY(queued_work_done()); // what the handled replies queued has run
        QCOMPARE(boxes->texts(), QStringList());
        QCOMPARE(local_codes(), QStringList{code});
        QCOMPARE(OptionConfig::query_my_fund_list(other.id).size(), 0);
    }

    // An unfollow from the followed-funds page: a failed request or a failure status shows its
    // reason, the body unread; a reply that cannot be read asks the service's list, which the page
    // and the local list then show.
    void page_unfollow_data()
    {
        QTest::addColumn<bool>("kept");  // the service still holds the follow when the reply comes
        QTest::addColumn<int>("status"); // 0: the service's own reply
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("box"); // the text of the box shown
        const QByteArray html = "<html><body>Not Found</body></html>";

        QTest::newRow("unfollowed") << false << 0 << QByteArray() << "";
        QTest::newRow("204, removed") << false << 204 << QByteArray() << "";
        QTest::newRow("HTML 200, removed") << false << 200 << html << "";
        QTest::newRow("long page 200, kept")
            << true << 200 << QByteArray(2000, 'x') << "解析取消关注基金数据错误:" + QString(500, 'x') + "…";
        QTest::newRow("not followed")
            << false << 404 << q("{'error':'not_followed','message':'未关注该基金'}") << "";
        QTest::newRow("404 page") << true << 404 << html
                                  << "取消我关注的基金失败:请求的内容不存在（HTTP 404）";
        QTest::newRow("500 page") << true << 500 << html << "取消我关注的基金失败:服务器内部错误（HTTP 500）";
        QTest::newRow("500 empty") << true << 500 << QByteArray()
                                   << "取消我关注的基金失败:服务器内部错误（HTTP 500）";
        QTest::newRow("401") << true << 401
                             << q("{'error':'unauthorized','message':'登录已失效，请重新登录'}")
                             << "取消我关注的基金失败:登录已过期, 请重新登录（HTTP 401）";
    }

    void page_unfollow()
    {
        QFETCH(bool, kept);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, box);

        const QString code = QStringLiteral("000008");
        const QString other = QStringLiteral("000015");
        service->service().with_state([&](ServiceState &state) {
            state.followed(user.id) = {{code, "2025-05-05T10:00:00.000000+00:00"},
                                       {other, "2025-06-06T11:00:00.000000+00:00"}};
        });
        QVERIFY(FollowedSet::add_rows({{QString::number(user.id), code, "2025-05-05"},
                                       {QString::number(user.id), other, "2025-06-06"}}));
        window->act_my_followed_fund->trigger();
        auto *page = qobject_cast<MyFollowedFundWidget *>(window->tabs_view->currentWidget());
        QVERIFY(page);
        QTRY_VERIFY(page->table()->topLevelItemCount() == 2 && settled());

        const QString unfollow_path = "/user/follow_fund/" + code;
        if (!kept && status != 0) {
            // The service drops the follow, whatever it answers.
            service->service().with_state([&](ServiceState &state) {
                state.followed(user.id) = {{other, "2025-06-06T11:00:00.000000+00:00"}};
            });
        }
        if (status != 0)
            service->service().set_reply(unfollow_path, status, body);
        const int lists = service->service().request_count(list_path);

        trigger_first_entry(page, page->table()->topLevelItem(0));
        QVERIFY(service->wait_for_requests(1, 5000, unfollow_path));
        QTRY_VERIFY(!page->is_pending(code) && settled());

        QCOMPARE(boxes->texts(), box.isEmpty() ? QStringList() : QStringList{box});
        QStringList local = local_codes();
        local.sort();
        QCOMPARE(local, kept ? (QStringList{code, other}) : QStringList{other});
        // The list is asked again after every whole answer: known, open, or a refusal (whatever its
        // words, the service's list says what is followed).
        QCOMPARE(service->service().request_count(list_path), lists + 1);
        QStringList shown;
        for (int i = 0; i < page->table()->topLevelItemCount(); ++i)
            shown.append(page->table()->topLevelItem(i)->text(1));
        QCOMPARE(shown, kept ? (QStringList{code, other}) : QStringList{other});
    }

    // An unfollow waiting for its answer on the followed-funds page shows on its row and on the
    // status line, until its answer has come.
    void waiting_unfollow_shows_on_its_row()
    {
        const QString code = QStringLiteral("000008");
        service->service().with_state([&](ServiceState &state) {
            state.followed(user.id) = {{code, "2025-05-05T10:00:00.000000+00:00"}};
        });
        QVERIFY(FollowedSet::add_rows({{QString::number(user.id), code, "2025-05-05"}}));
        window->resize(1200, 700);
        window->show();
        window->act_my_followed_fund->trigger();
        auto *page = qobject_cast<MyFollowedFundWidget *>(window->tabs_view->currentWidget());
        QVERIFY(page);
        QTRY_VERIFY(page->table()->topLevelItemCount() == 1 && settled());
        QVERIFY(QTest::qWaitForWindowExposed(page));
        QTreeWidgetItem *row = page->table()->topLevelItem(0);
        // The mark on the fund's row while it is listed.
        const auto marked = [&] {
            QTreeWidgetItem *listed = page_row_of(page, code);
            return listed ? pending_mark_pixels(page->table(), listed) : 0;
        };
        QCOMPARE(marked(), 0);
        const QString unfollow_path = "/user/follow_fund/" + code;
        service->service().set_delay(unfollow_path, 1500);
        QSignalSpy said(page, &BasicWidget::status_bar_text_changed);

        trigger_first_entry(page, row);
        QTRY_VERIFY(marked() > 0);
        QCOMPARE(window->notify_status_text->text(), QStringLiteral("正在取消关注 000008…"));
        // The row's menu meanwhile: its entry says so, is disabled and its tip tells why.
        {
            std::unique_ptr<QMenu> menu(page->build_context_menu(page_row_of(page, code)));
            QAction *entry = menu->actions().first();
            QCOMPARE(entry->text(), QStringLiteral("正在取消关注…"));
            QVERIFY(!entry->isEnabled());
            QVERIFY(menu->toolTipsVisible());
            QCOMPARE(entry->toolTip(), change_offer::pending_tip());
        }
        QTRY_VERIFY_WITH_TIMEOUT(!page->is_pending(code) && settled(), 10000);
        const auto texts = [&said] {
            QStringList all;
            for (const QList<QVariant> &signal : said)
                all.append(signal.first().toString());
            return all;
        };
        QTRY_VERIFY2(texts().contains(QStringLiteral("已取消关注 000008.")), qPrintable(texts().join(u'|')));
        QCOMPARE(page->table()->topLevelItemCount(), 0);
    }

    // A follow or unfollow the service makes and whose connection is then cut (before the status
    // line, or in the middle of the body) is of unknown outcome: the service's list decides, the
    // local list and the stars follow it, one box says so, and nothing is sent again.
    void change_cut_after_sending_data()
    {
        QTest::addColumn<bool>("on_page");
        QTest::addColumn<bool>("follow");
        QTest::addColumn<bool>("half_body");
        QTest::newRow("table follow, dropped") << false << true << false;
        QTest::newRow("table follow, half of its body") << false << true << true;
        QTest::newRow("table unfollow, dropped") << false << false << false;
        QTest::newRow("table unfollow, half of its body") << false << false << true;
        QTest::newRow("page unfollow, dropped") << true << false << false;
        QTest::newRow("page unfollow, half of its body") << true << false << true;
    }

    void change_cut_after_sending()
    {
        QFETCH(bool, on_page);
        QFETCH(bool, follow);
        QFETCH(bool, half_body);
        const QString code = change_code(on_page);
        MyFollowedFundWidget *page = nullptr;
        open_for_change(on_page, follow, code, page);
        if (QTest::currentTestFailed())
            return;
        const QString path = change_path(follow, code);
        if (half_body)
            service->service().set_cut_after_half_body(path);
        else
            service->service().set_drop_after_route(path);
        const int lists = service->service().request_count(list_path);

        change_from_menu(page, code);
        QVERIFY(service->wait_for_requests(lists + 1, 5000, list_path));
        QTRY_VERIFY(page ? !page->is_pending(code) : !table()->is_pending(code));
        QTRY_VERIFY(settled());
        QTRY_COMPARE(boxes->texts(), QStringList{services::cut_change_text()});
        QCOMPARE(boxes->titles(), QStringList{QStringLiteral("警告:")});
        QCOMPARE(service->service().request_count(path), 1);
        QCOMPARE(local_codes(), follow ? QStringList{code} : QStringList());
        if (page) {
            QCOMPARE(page->table()->topLevelItemCount(), 0);
        } else {
            QTRY_VERIFY(row_of(code));
            QCOMPARE(DelegatedTable::row_followed(row_of(code)), follow);
        }
    }

    // A follow or unfollow refused by a whole reply, whatever its `error` text: the service's list
    // says what is followed, and the local list and the stars follow it.
    void refusal_follows_the_service_data()
    {
        QTest::addColumn<bool>("follow");
        QTest::addColumn<bool>("held"); // the service holds the follow
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("box");
        QTest::newRow("follow, conflict")
            << true << true << 409 << q("{'error':'conflict'}") << "添加关注基金失败.";
        QTest::newRow("unfollow, conflict") << false << false << 409 << q("{'error':'conflict'}")
                                            << "取消关注基金失败:请求与服务的数据冲突（HTTP 409）";
    }

    void refusal_follows_the_service()
    {
        QFETCH(bool, follow);
        QFETCH(bool, held);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, box);
        const QString code = DelegatedTable::row_fund_code(table()->topLevelItem(0));
        if (!follow)
            follow_from_menu(code); // the star and the local list say followed
        service->service().with_state([&](ServiceState &state) {
            state.followed(user.id).clear();
            if (held)
                state.followed(user.id).append({code, "2025-05-05T10:00:00.000000+00:00"});
        });
        const QString path = change_path(follow, code);
        service->service().set_reply(path, status, body);
        const int lists = service->service().request_count(list_path);

        change_from_menu(nullptr, code);
        QVERIFY(service->wait_for_requests(lists + 1, 5000, list_path));
        QTRY_VERIFY(!table()->is_pending(code) && settled());
        QCOMPARE(boxes->texts(), QStringList{box});
        QCOMPARE(local_codes(), held ? QStringList{code} : QStringList());
        QTRY_VERIFY(row_of(code));
        QTRY_COMPARE(DelegatedTable::row_followed(row_of(code)), held);
    }

    // A follow cut by the transfer's limit (its own time-out) that the service stores only
    // afterwards: its outcome is unknown, so the fund stays pending, offered nowhere and sent
    // nothing more, until a recheck of the service's list shows it stored; then the star shows it
    // without the user doing anything.
    void stored_after_the_limit_is_not_offered_again()
    {
        const QString code = DelegatedTable::row_fund_code(table()->topLevelItem(0));
        // The service stores it a while after the limit, between two rechecks (one a second).
        ServiceFault slow;
        slow.delay_ms = 2500;
        slow.route_after_delay = true;
        slow.route_when_gone = true;
        service->service().set_fault(follow_path, slow);
        net::ServiceClient::set_default_timeout(600); // the transfer's limit, the follow's time-out
        services::set_recheck_after_cut_ms(6000);
        const int lists = service->service().request_count(list_path);

        change_from_menu(nullptr, code);
        // Told when the limit cut the follow, with the list of then: not stored yet.
        QTRY_COMPARE(boxes->texts(), QStringList{services::timed_out_change_text()});
        QVERIFY(service->wait_for_requests(lists + 1, 5000, list_path));
        QTRY_VERIFY(row_of(code));
        QVERIFY(!DelegatedTable::row_followed(row_of(code)));
        // Not offered again: the entry is disabled, and run all the same it sends nothing.
        QVERIFY(table()->is_pending(code));
        std::unique_ptr<QMenu> menu(table()->build_context_menu(row_of(code)));
        QVERIFY(!menu->actions().first()->isEnabled());
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("正在添加关注…"));
        table()->setCurrentItem(row_of(code));
        table()->_on_action_add_followed();
        // The service stores it; a recheck shows it.
        QTRY_VERIFY_WITH_TIMEOUT(row_of(code) && DelegatedTable::row_followed(row_of(code)), 10000);
        QTRY_VERIFY(!table()->is_pending(code));
        QCOMPARE(local_codes(), QStringList{code});
        QCOMPARE(service->service().request_count(follow_path), 1);
        QCOMPARE(boxes->count(), 1);
    }

    // Follows of unknown outcome at once on one page: one box at a time, the same words told once.
    void unknown_boxes_do_not_stack()
    {
        service->service().set_no_answer(follow_path);
        services::ChangeSender::set_unknown_after_ms(200);
        // The page's lists wait behind its two hung follows until the limit cuts them.
        net::ServiceClient::set_default_timeout(1000);
        int open = 0;
        int most_open = 0;
        boxes->on_box([&](QMessageBox &) {
            most_open = std::max(most_open, ++open);
            // The box stays open while the other outcomes come: until both follows are cut.
            QVERIFY(QTest::qWaitFor([] { return follows_alive() == 0; }, 10000));
            --open;
        });
        for (int i = 0; i < 2; ++i) {
            QTreeWidgetItem *item = table()->topLevelItem(i);
            table()->setCurrentItem(item);
            table()->_on_action_add_followed();
        }
        QVERIFY(service->wait_for_requests(2, 5000, follow_path));
        QTRY_VERIFY_WITH_TIMEOUT(boxes->count() > 0, 5000);
        // Both outcomes have come (the follows are cut) and what they brought is handled.
        QTRY_VERIFY_WITH_TIMEOUT(follows_alive() == 0 && settled(), 10000);
        QVERIFY(queued_work_done());
        QCOMPARE(most_open, 1);
        QCOMPARE(boxes->texts(), QStringList{services::timed_out_change_text()});
        boxes->on_box({});
    }

    // The followed-funds page shows the list asked for last: a list an unfollow asked for before
    // the user's 刷新 does not replace the refresh's, nor the local list it stored.
    void settling_list_before_refresh_does_not_override()
    {
        const QString code = QStringLiteral("000008");
        const QString other = QStringLiteral("000015");
        set_followed(user.id, {code});
        MyFollowedFundWidget *page = open_followed_page(1);
        QVERIFY(page);
        // The unfollow's reply cannot be read: its list is asked at once and answered late.
        service->service().set_reply("/user/follow_fund/" + code, 200, QByteArray("<html>"));
        ServiceFault slow;
        slow.delay_ms = 600;
        slow.times = 1;
        service->service().set_fault(list_path, slow);
        const int lists = service->service().request_count(list_path);
        trigger_first_entry(page, page_row_of(page, code));
        QVERIFY(service->wait_for_requests(lists + 1, 5000, list_path));
        // Then another fund is followed elsewhere, and the user refreshes.
        set_followed(user.id, {code, other}, false);
        page->findChild<QPushButton *>(QStringLiteral("refresh_button"))->click();
        QVERIFY(service->wait_for_requests(lists + 2, 5000, list_path));
        QTRY_VERIFY(!page->is_pending(code) && settled());
        QCOMPARE(page->table()->topLevelItemCount(), 2);
        QStringList expected{code, other};
        QCOMPARE(local_codes(), expected);
    }

    // A follow or unfollow answered after another user has signed in belongs to the sign-in that
    // sent it: whatever it says, neither user's local list changes and no box is shown.
    void reply_after_another_sign_in_data()
    {
        QTest::addColumn<bool>("on_page"); // the followed-funds page, else the ranking table
        QTest::addColumn<bool>("follow");
        QTest::addColumn<bool>("followed"); // the service holds the follow before the request
        QTest::addColumn<int>("status");    // 0: the service's own reply

        QTest::newRow("table follow confirmed") << false << true << false << 0;
        QTest::newRow("table already followed") << false << true << true << 0;
        QTest::newRow("table follow refused") << false << true << false << 500;
        QTest::newRow("table unfollow confirmed") << false << false << true << 0;
        QTest::newRow("table not followed") << false << false << false << 0;
        QTest::newRow("page unfollow confirmed") << true << false << true << 0;
        QTest::newRow("page not followed") << true << false << false << 0;
        QTest::newRow("page unfollow refused") << true << false << true << 500;
    }

    void reply_after_another_sign_in()
    {
        QFETCH(bool, on_page);
        QFETCH(bool, follow);
        QFETCH(bool, followed);
        QFETCH(int, status);

        const QString code = change_code(on_page);
        const QString path = change_path(follow, code);
        // Before the request: an unfollow starts from a fund the user follows; the other user
        // follows the same fund where it is unfollowed, so a change under the wrong user shows.
        const QStringList mine = follow ? QStringList() : QStringList{code};
        const LocalServiceFixture::User other = service->add_signed_in_user(QStringLiteral("13800000002"));
        const QStringList others = follow ? QStringList() : QStringList{code};
        set_followed(other.id, others);
        MyFollowedFundWidget *page = nullptr;
        if (on_page) {
            set_followed(user.id, mine);
            page = open_followed_page(int(mine.size()));
            QVERIFY(page);
        } else if (!follow) {
            follow_from_menu(code);
        }
        QCOMPARE(local_codes(), mine);
        set_followed(user.id, followed ? QStringList{code} : QStringList(), false);
        ServiceFault fault;
        fault.status = status;
        fault.body = q("{'error':'internal','message':'boom'}");
        fault.delay_ms = 300;
        service->service().set_fault(path, fault);

        change_from_menu(page, code);
        QVERIFY(service->wait_for_requests(1, 5000, path));
        window->set_userinfo(services::UserInfo::from_fields({{"access_token", other.token},
                                                              {"token_type", "bearer"},
                                                              {"user_id", other.id},
                                                              {"username", other.username}}));
        QTRY_VERIFY(settled() && (page ? !page->is_pending(code) : !table()->is_pending(code)));
        QVERIFY(queued_work_done()); // what the handled replies queued has run

        QCOMPARE(boxes->texts(), QStringList());
        QCOMPARE(local_codes(), mine);
        QCOMPARE(local_codes_of(other.id), others);
    }

    // A follow or unfollow without a reply before its time-out has an open outcome, never a failure:
    // the service's list is asked for, the local list and the page follow it, and one warning says
    // so. The request is still heard up to the transfer's limit: when it ends (answered, or cut at
    // the limit), the list is asked for again and the page shows it, silently; the fund stays
    // pending until then (cut at the limit, until the rechecks after it are over), and nothing is
    // sent again.
    void change_timed_out_data()
    {
        QTest::addColumn<bool>("on_page"); // the followed-funds page, else the ranking table
        QTest::addColumn<bool>("follow");
        // 0: the service never answers (and makes no change); 1: it makes the change at once and
        // answers after the time-out; 2: it makes the change only when it answers, after the time-out.
        QTest::addColumn<int>("answer");

        QTest::newRow("table follow, no answer") << false << true << 0;
        QTest::newRow("table follow, late answer") << false << true << 1;
        QTest::newRow("table unfollow, no answer") << false << false << 0;
        QTest::newRow("table unfollow, late answer") << false << false << 1;
        QTest::newRow("table unfollow, slow service") << false << false << 2;
        QTest::newRow("page unfollow, no answer") << true << false << 0;
        QTest::newRow("page unfollow, late answer") << true << false << 1;
        QTest::newRow("page unfollow, slow service") << true << false << 2;
    }

    void change_timed_out()
    {
        QFETCH(bool, on_page);
        QFETCH(bool, follow);
        QFETCH(int, answer);

        const QString code = change_code(on_page);
        MyFollowedFundWidget *page = nullptr;
        open_for_change(on_page, follow, code, page);
        if (QTest::currentTestFailed())
            return;
        const QString path = change_path(follow, code);
        const int answer_ms = 900;
        ServiceFault fault;
        fault.no_answer = answer == 0;
        fault.delay_ms = answer == 0 ? 0 : answer_ms;
        fault.route_after_delay = answer == 2;
        service->service().set_fault(path, fault);
        services::ChangeSender::set_unknown_after_ms(300);
        net::ServiceClient::set_default_timeout(1500); // the transfer's limit
        const int loads = service->service().request_count(rank_path);
        const int lists = service->service().request_count(list_path);
        // With TAMREL_SHOT_DIR set, pictures of the box and of the window after the outcome.
        const QString dir = qEnvironmentVariable("TAMREL_SHOT_DIR");
        const QString tag = QString(QTest::currentDataTag()).replace(' ', '_').remove(',');
        if (!dir.isEmpty()) {
            boxes->on_box([dir, tag](QMessageBox &box) {
                box.adjustSize();
                box.grab().save(dir + "/timed_out_box_" + tag + ".png");
            });
        }
        const auto shows_followed = [&]() {
            if (page)
                return page_row_of(page, code) != nullptr;
            return row_of(code) && DelegatedTable::row_followed(row_of(code));
        };

        change_from_menu(page, code);
        QVERIFY(service->wait_for_requests(lists + 1, 5000, list_path));
        QTRY_COMPARE(boxes->texts(), QStringList{services::timed_out_change_text()});
        if (answer == 2) {
            // Told: the service has not removed the follow yet, and the page shows what it holds;
            // no second unfollow of the fund can go out before the request has ended.
            QCOMPARE(service->service().request_count(list_path), lists + 1);
            QTRY_VERIFY(shows_followed());
            QVERIFY(page ? page->is_pending(code) : table()->is_pending(code));
            if (!dir.isEmpty()) {
                window->resize(1100, 400);
                window->grab().save(dir + "/timed_out_told_" + tag + ".png");
            }
        }
        QTRY_VERIFY_WITH_TIMEOUT(page ? !page->is_pending(code) : !table()->is_pending(code), 5000);
        QTRY_VERIFY(settled());

        // Followed afterwards: what the service holds.
        const bool followed = follow == (answer != 0);
        QCOMPARE(boxes->texts(), QStringList{services::timed_out_change_text()});
        QCOMPARE(boxes->titles(), QStringList{QStringLiteral("警告:")});
        QCOMPARE(service->service().request_count(path), 1);
        // The list was asked at the time-out and when the request ended (and, after a cut at the
        // limit, by the rechecks).
        if (answer == 0)
            QVERIFY(service->service().request_count(list_path) > lists + 2);
        else
            QCOMPARE(service->service().request_count(list_path), lists + 2);
        QCOMPARE(local_codes(), followed ? QStringList{code} : QStringList());
        if (page) {
            QTRY_COMPARE(page->table()->topLevelItemCount(), followed ? 1 : 0);
        } else {
            if (answer != 0)
                QCOMPARE(service->service().request_count(rank_path), loads + 2);
            QTRY_VERIFY(row_of(code));
        }
        QCOMPARE(shows_followed(), followed);

        if (!dir.isEmpty()) {
            window->resize(1100, 400);
            window->grab().save(dir + "/timed_out_" + tag + ".png");
        }
    }

    // A change told unknown at the one limit whose list then fails: one box, the change's, that says
    // both, never the list's failure in a box of its own; the rechecks' lists that fail later show
    // nothing more in a box.
    void unknown_with_failed_list_data()
    {
        QTest::addColumn<bool>("on_page");
        QTest::addColumn<bool>("follow");
        QTest::newRow("table follow") << false << true;
        QTest::newRow("page unfollow") << true << false;
    }
    void unknown_with_failed_list()
    {
        QFETCH(bool, on_page);
        QFETCH(bool, follow);
        const QString code = change_code(on_page);
        MyFollowedFundWidget *page = nullptr;
        open_for_change(on_page, follow, code, page);
        if (QTest::currentTestFailed())
            return;
        const QString path = change_path(follow, code);
        ServiceFault hung;
        hung.no_answer = true;
        service->service().set_fault(path, hung);
        services::ChangeSender::set_unknown_after_ms(300);
        net::ServiceClient::set_default_timeout(1500); // the transfer's limit
        service->service().set_reply(list_path, 500, R"({"error":"boom"})");

        change_from_menu(page, code);
        QTRY_COMPARE_WITH_TIMEOUT(boxes->count(), 1, 5000);
        QCOMPARE(boxes->texts(),
                 QStringList{QStringLiteral("请求超时, 结果未知; 重新载入失败：") +
                             (follow ? QStringLiteral("添加") : QStringLiteral("取消")) +
                             QStringLiteral("关注基金结果未知：服务器内部错误（HTTP 500）, 请稍后刷新核对。"
                                            "服务可能稍后才完成此更改, 届时页面会再次载入")});
        QCOMPARE(boxes->titles(), QStringList{QStringLiteral("警告:")});
        // Cut at the transfer's limit, then looked at again: every list fails, none in a box.
        QTRY_VERIFY_WITH_TIMEOUT(page ? !page->is_pending(code) : !table()->is_pending(code), 10000);
        QTRY_VERIFY(settled());
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(service->service().request_count(path), 1);
    }

    // An unfollow told of at its time-out whose reply comes after its page has closed or another
    // user has signed in: nothing more is shown, the local list keeps what the service holds, and
    // nothing crashes.
    void late_reply_meanwhile_data()
    {
        QTest::addColumn<bool>("on_page"); // the followed-funds page, else the ranking table
        QTest::addColumn<bool>("close");   // the page's tab is closed, else another user signs in

        QTest::newRow("table closed") << false << true;
        QTest::newRow("table, another sign-in") << false << false;
        QTest::newRow("page closed") << true << true;
        QTest::newRow("page, another sign-in") << true << false;
    }

    void late_reply_meanwhile()
    {
        QFETCH(bool, on_page);
        QFETCH(bool, close);

        const QString code = change_code(on_page);
        MyFollowedFundWidget *page = nullptr;
        open_for_change(on_page, false, code, page);
        if (QTest::currentTestFailed())
            return;
        const LocalServiceFixture::User other = service->add_signed_in_user(QStringLiteral("13800000002"));
        set_followed(other.id, {code});
        const QString path = "/user/follow_fund/" + code;
        ServiceFault fault;
        fault.delay_ms = 900;
        fault.route_after_delay = true;
        service->service().set_fault(path, fault);
        services::ChangeSender::set_unknown_after_ms(300);
        net::ServiceClient::set_default_timeout(1500);
        const int lists = service->service().request_count(list_path);
        QPointer<QWidget> shown = window->tabs_view->currentWidget();

        change_from_menu(page, code);
        // The box comes with the list asked at the time-out; the user answers it, then goes on.
        QTRY_COMPARE(boxes->texts(), QStringList{services::timed_out_change_text()});
        QTRY_VERIFY(!boxes->up());
        if (close) {
            emit window->tabs_view->tabCloseRequested(window->tabs_view->indexOf(shown));
            QTRY_VERIFY(!shown);
        } else {
            window->set_userinfo(services::UserInfo::from_fields({{"access_token", other.token},
                                                                  {"token_type", "bearer"},
                                                                  {"user_id", other.id},
                                                                  {"username", other.username}}));
        }
        // Past the reply: a closed page's change is still heard, and the service makes the unfollow
        // as it answers; another sign-in ends the request (were it only silenced, it would still be
        // alive). Then the answer, where it is heard, is handled.
        if (close)
            QTRY_VERIFY_WITH_TIMEOUT(!service->service().followed_codes(user.id).contains(code), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
        QVERIFY(queued_work_done());

        QCOMPARE(boxes->texts(), QStringList{services::timed_out_change_text()});
        // A closed page's change goes on quietly: its request is still heard, the service makes
        // the unfollow when it answers, and the list asked again then says so; another sign-in
        // ends it.
        if (close)
            QVERIFY(service->service().request_count(list_path) >= lists + 2);
        else
            QCOMPARE(service->service().request_count(list_path), lists + 1);
        // The page was told while the service still held the follow; the local list follows the
        // service's answer only while the user who sent it is signed in. The other user's is theirs.
        QCOMPARE(local_codes(), close ? QStringList() : QStringList{code});
        QCOMPARE(local_codes_of(other.id), QStringList{code});
        if (!close) {
            QVERIFY(shown);
            QVERIFY(page ? !page->is_pending(code) : !table()->is_pending(code));
        }
    }

    // A confirmation that names another fund than the one asked for leaves open what the service
    // changed: its followed funds decide, as for a reply that cannot be read, and the local list
    // and the page follow them.
    void reply_naming_another_fund_data()
    {
        QTest::addColumn<bool>("on_page"); // the followed-funds page, else the ranking table
        QTest::addColumn<bool>("follow");
        QTest::addColumn<bool>("done");   // the service made the change asked for
        QTest::addColumn<QString>("box"); // %1 the fund asked for, %2 the fund the reply names

        QTest::newRow("table follow, stored") << false << true << true << "";
        QTest::newRow("table follow, not stored") << false << true << false << "添加关注基金失败.";
        QTest::newRow("table unfollow, removed") << false << false << true << "";
        QTest::newRow("table unfollow, kept")
            << false << false << false << "解析关注基金结果失败:返回的基金代码 %2 不是所取消关注的 %1";
        QTest::newRow("page unfollow, removed") << true << false << true << "";
        QTest::newRow("page unfollow, kept")
            << true << false << false << "解析取消关注基金数据错误:{\"fund_code\":\"%2\"}";
    }

    void reply_naming_another_fund()
    {
        QFETCH(bool, on_page);
        QFETCH(bool, follow);
        QFETCH(bool, done);
        QFETCH(QString, box);

        const QString code = change_code(on_page);
        const QString named =
            on_page ? QStringLiteral("000015") : DelegatedTable::row_fund_code(table()->topLevelItem(1));
        QVERIFY(code != named);
        // The user follows the fund the reply names, and the one asked for where it is unfollowed.
        QStringList before{named};
        if (!follow)
            before.append(code);
        before.sort();
        MyFollowedFundWidget *page = nullptr;
        if (on_page) {
            set_followed(user.id, before);
            page = open_followed_page(int(before.size()));
            QVERIFY(page);
        } else {
            if (!follow)
                follow_from_menu(code);
            set_followed(user.id, before);
        }
        QStringList after = before;
        if (done && follow)
            after.append(code);
        if (done && !follow)
            after.removeAll(code);
        after.sort();
        set_followed(user.id, after, false);
        const QString path = change_path(follow, code);
        service->service().set_reply(path, follow ? 201 : 200,
                                     follow ? "{\"fund_code\":\"" + named.toUtf8() +
                                                  "\",\"followed_at\":\"2025-01-02T03:04:05.6+00:00\"}"
                                            : "{\"fund_code\":\"" + named.toUtf8() + "\"}");
        const int lists = service->service().request_count(list_path);

        change_from_menu(page, code);
        QVERIFY(service->wait_for_requests(1, 5000, path));
        QTRY_VERIFY(settled() && (page ? !page->is_pending(code) : !table()->is_pending(code)));

        QCOMPARE(boxes->texts(), box.isEmpty()
                                     ? QStringList()
                                     : QStringList{QString(box).replace("%1", code).replace("%2", named)});
        // The service's list was asked for, and the local list is that list.
        QVERIFY(service->service().request_count(list_path) > lists);
        QCOMPARE(local_codes(), after);
        if (page) {
            QStringList shown;
            for (int i = 0; i < page->table()->topLevelItemCount(); ++i)
                shown.append(page->table()->topLevelItem(i)->text(1));
            shown.sort();
            QCOMPARE(shown, after);
        } else {
            QTRY_VERIFY(row_of(code) && row_of(named));
            QCOMPARE(DelegatedTable::row_followed(row_of(code)), after.contains(code));
        }
    }
};

QTEST_MAIN(TestFollowOutcome)
#include "tst_follow_outcome.moc"
