// Every load the user waits for shows that it runs, and one that ends by a failure, a time-out or a
// cut takes its progress away: pages opened from their menu commands, their request held or cut by
// the stand-in service.
#include "main_window_harness.h"

#include "common/service_client.h"
#include "common/token_manager.h"
#include "components/view_load.h"
#include "local_service_fixture.h"
#include "service_fault.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QScopeGuard>
#include <QStringList>
#include <QTest>

class TestLoadSigns : public QObject
{
    Q_OBJECT

private slots:
    // Rows feed the test of the same name without "_data". A held row needs a start text, because
    // it is compared exactly; in a cut row a start text that is not empty only turns on the check
    // that the greeting is gone. Every cut row leaves the failed text empty, so its wording is not
    // pinned down.
    void load_shows_its_sign_and_its_end_data()
    {
        QTest::addColumn<QString>("command");   // the page's menu command (its object in MainWindow)
        QTest::addColumn<QStringList>("paths"); // the paths its load may ask
        QTest::addColumn<bool>("cut");          // cut half-way; else held until its time-out
        QTest::addColumn<QString>("start");     // the status line while it runs
        QTest::addColumn<QString>("failed");    // the status line after it failed (empty: not checked)

        QTest::newRow("持有人结构, held")
            << QStringLiteral("hold_structure") << QStringList{QStringLiteral("/fund/fund_hold_structure_em")}
            << false << QStringLiteral("开始查询持有人结构...")
            << QStringLiteral("查询持有人结构失败: 请求超时");
        QTest::newRow("持有人结构, cut")
            << QStringLiteral("hold_structure") << QStringList{QStringLiteral("/fund/fund_hold_structure_em")}
            << true << QStringLiteral("开始查询持有人结构...") << QString();
        QTest::newRow("基金资产配置, held")
            << QStringLiteral("asset_allocation")
            << QStringList{QStringLiteral("/fund/fund_report_asset_allocation_cninfo")} << false
            << QStringLiteral("开始请求资产配置数据...") << QStringLiteral("查询基金资产配置失败: 请求超时");
        QTest::newRow("基金行业配置, held")
            << QStringLiteral("industry_allocation")
            << QStringList{QStringLiteral("/fund/fund_report_industry_allocation_cninfo")} << false
            << QStringLiteral("开始查询基金行业配置...") << QStringLiteral("查询基金行业配置失败: 请求超时");
        QTest::newRow("基金重仓股, cut") << QStringLiteral("heavily_held_stock")
                                         << QStringList{QStringLiteral("/fund/fund_report_stock_cninfo")}
                                         << true << QStringLiteral("开始查询基金重仓股...") << QString();
        // With two possible paths, both get the fault and either may be the one asked. The empty
        // start text also skips the check against the greeting.
        QTest::newRow("开放式基金排行, cut")
            << QStringLiteral("open_end_fund_rank")
            << QStringList{QStringLiteral("/fund_rank/open_fund_rank_pagination"),
                           QStringLiteral("/fund_rank/open_fund_rank_by_type")}
            << true << QString() << QString();
        QTest::newRow("开放式基金净值, cut")
            << QStringLiteral("open_end_fund_net_value")
            << QStringList{QStringLiteral("/fund_net_value/open_fund_net_value_pagination"),
                           QStringLiteral("/fund_net_value/open_fund_net_value_by_type")}
            << true << QString() << QString();
        QTest::newRow("新发基金, held")
            << QStringLiteral("new_found") << QStringList{QStringLiteral("/fund/fund_new_found_ths")} << false
            << QStringLiteral("开始请求新发基金数据...") << QStringLiteral("查询新发基金失败: 请求超时");
        QTest::newRow("我关注的基金, held")
            << QStringLiteral("my_followed_fund") << QStringList{QStringLiteral("/user/my_followed_funds")}
            << false << QStringLiteral("开始请求关注的基金...")
            << QStringLiteral("请求关注的基金失败: 请求超时");
        // A held load whose start text is checked while its final status line is left open.
        QTest::newRow("基金分红, held") << QStringLiteral("fund_dividend")
                                        << QStringList{QStringLiteral("/fund/fund_dividend_list_pagination"),
                                                       QStringLiteral("/fund/fund_dividend_by_year")}
                                        << false << QStringLiteral("开始查询基金分红...") << QString();
        QTest::newRow("基金拆分, cut") << QStringLiteral("fund_split")
                                       << QStringList{QStringLiteral("/fund/fund_split_list_pagination"),
                                                      QStringLiteral("/fund/fund_split_by_year")}
                                       << true << QStringLiteral("开始查询基金拆分...") << QString();
        QTest::newRow("REITs实时行情, cut")
            << QStringLiteral("reits_realtime_data")
            << QStringList{QStringLiteral("/fund_net_value/reits_realtime_em")} << true
            << QStringLiteral("开始请求REITs实时数据...") << QString();
    }
    void load_shows_its_sign_and_its_end()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, paths);
        QFETCH(bool, cut);
        QFETCH(QString, start);
        QFETCH(QString, failed);
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        // The fault goes on every path the page may ask, so the load fails whichever one it picks.
        for (const QString &path : paths) {
            if (cut)
                service->set_cut_after_half_body(path);
            else
                service->set_no_answer(path);
        }
        // A held request ends only by its time-out, so the limit is cut to 1.5 seconds, well
        // inside the 10 seconds allowed below for the box. It is set before the window is built,
        // so that it is in force for whatever the window starts.
        net::ServiceClient::set_default_timeout(1500);
        // The default time-out is shared by the whole process. The guard puts it back even when a
        // failed check returns early, so later rows and tests don't inherit 1.5 seconds.
        const auto restore = qScopeGuard(
            [] { net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS); });
        // Declared after the service, so it is destroyed first: the window never outlives the
        // service it talks to.
        MainWindowHarness h;
        MainWindow &w = *h.window;
        // Signed in as far as the pages ask (the token of their requests).
        const LocalServiceFixture::User user = service.add_signed_in_user();
        TokenManager::instance().set_user_id(user.id);
        TokenManager::instance().set_token(user.token);
        // The token manager is a single shared instance, so the sign-in would otherwise leak into
        // the next row. Being declared after the harness, this guard runs before the window is
        // destroyed.
        const auto signed_out = qScopeGuard([] {
            TokenManager::instance().set_user_id(QVariant());
            TokenManager::instance().set_token(QString());
        });
        const QHash<QString, QAction *> commands{
            {QStringLiteral("hold_structure"), w.act_fund_hold_structure},
            {QStringLiteral("asset_allocation"), w.act_fund_asset_allocation},
            {QStringLiteral("industry_allocation"), w.act_fund_industry_allocation},
            {QStringLiteral("heavily_held_stock"), w.act_fund_heavily_held_stock},
            {QStringLiteral("open_end_fund_rank"), w.act_open_end_fund_rank},
            {QStringLiteral("open_end_fund_net_value"), w.act_open_end_fund_net_value},
            {QStringLiteral("reits_realtime_data"), w.act_reits_realtime_data},
            {QStringLiteral("new_found"), w.act_new_found},
            {QStringLiteral("fund_dividend"), w.act_fund_dividend},
            {QStringLiteral("fund_split"), w.act_fund_split},
            {QStringLiteral("my_followed_fund"), w.act_my_followed_fund},
        };
        QAction *action = commands.value(command);
        // A command name missing from the table above yields a null action, and the row stops here
        // instead of crashing at the trigger.
        QVERIFY(action);
        // Sums the requests over all the row's paths: with two paths, one asked once and the other
        // not at all, the count is 1, which is enough to show that the load has begun.
        auto asked = [&service, &paths]() {
            int count = 0;
            for (const QString &path : paths)
                count += service->request_count(path);
            return count;
        };

        action->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(asked() > 0, 5000);
        // While it runs (a held load runs until its time-out): its sign.
        if (!cut)
            QCOMPARE(w.notify_status_text->text(), start);
        // Its failure is told (one box), and by then its progress is gone.
        QTRY_VERIFY_WITH_TIMEOUT(h.boxes.count() > 0, 10000);
        // Checked at once, without a further wait: the progress must be gone by the time the box
        // is seen, not some time later. isHidden() tells whether the widget itself was hidden,
        // while isVisible() would also be false just because its window is not shown.
        QVERIFY2(w.progress_label->isHidden(), qPrintable(w.progress_label->text()));
        QVERIFY(w.progress_bar->isHidden());
        if (!failed.isEmpty())
            QCOMPARE(w.notify_status_text->text(), failed);
        // A cut load may end before its start text can be read, so it is only required that the
        // status line has moved on from the greeting.
        if (cut && !start.isEmpty())
            QVERIFY2(w.notify_status_text->text() != QStringLiteral("欢迎使用塔梅基金!"),
                     qPrintable(w.notify_status_text->text()));
    }

    // The home page's news list says that its news are on their way ("载入中…" over it) while its
    // source is held, and no more once the source has answered.
    void home_page_news_show_a_busy_sign()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        ServiceFault late;
        // Only the delay is set here; the 1.5 seconds leave time to see the sign before the news
        // arrive.
        late.delay_ms = 1500;
        service->set_fault(QStringLiteral("/index/stock_news_main_cx"), late);
        MainWindowHarness h;
        MainWindow &w = *h.window;
        w.act_home_page->trigger();
        QWidget *page = w.tabs_view->currentWidget();
        QVERIFY(page);
        auto *news = page->findChild<QListWidget *>();
        QVERIFY(news);
        // The sign is looked for only once the service has the request, which puts the check
        // inside the delay.
        QTRY_VERIFY_WITH_TIMEOUT(service->request_count(QStringLiteral("/index/stock_news_main_cx")) > 0,
                                 10000);
        ViewLoad *load = ViewLoad::on(news);
        QVERIFY(load);
        QVERIFY(load->sign_shown());
        QTRY_VERIFY_WITH_TIMEOUT(news->count() > 0, 10000);
        // No wait here either: once rows are in the list, the sign must already be gone.
        QVERIFY(!load->sign_shown());
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc include below is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestLoadSigns)
#include "tst_load_signs.moc"
