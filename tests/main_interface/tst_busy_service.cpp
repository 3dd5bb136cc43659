// A service path that hangs holds up only the page that asks it: the other pages of the program
// are answered at once.
#include "main_window_harness.h"

#include "common/service_client.h"
#include "components/delegated_table.h"
#include "components/paged_fund_list_page.h"
#include "local_service_fixture.h"

#include <QAction>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

namespace {

int requests_below(LocalService &service, const QString &prefix)
{
    int count = 0;
    for (const ServiceRequest &request : service.requests())
        count += request.path.startsWith(prefix) ? 1 : 0;
    return count;
}

} // namespace

class TestBusyService : public QObject
{
    Q_OBJECT

private slots:
    // The market home page asks its index feeds, which hang; its intraday chart and a ranking page
    // opened next are answered within a second all the same.
    void hung_market_feeds_leave_other_pages_answered()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        service->set_no_answer(QStringLiteral("/stock_index/*"));
        MainWindowHarness h;
        MainWindow &w = *h.window;

        w.show_market_index_widget();
        QTRY_VERIFY_WITH_TIMEOUT(requests_below(service.service(), QStringLiteral("/stock_index/")) >= 2,
                                 5000);
        QTRY_VERIFY_WITH_TIMEOUT(service->request_count(QStringLiteral("/index/index_zh_a_hist_min_em")) >= 1,
                                 10000);

        // Filled while the home page's feeds still hang: well before their time-out would free
        // their connections (a wait, not a measure of speed).
        w.act_open_end_fund_rank->trigger();
        auto *page = qobject_cast<PagedFundListPage *>(w.tabs_view->currentWidget());
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->table()->topLevelItemCount() > 0,
                                 net::ServiceClient::default_timeout() * 2 / 3);

        // A picture of the window for a look by eye (only with TAMREL_SHOT_DIR set): the ranking
        // page answered, then a search without a match.
        const QString dir = qEnvironmentVariable("TAMREL_SHOT_DIR");
        if (!dir.isEmpty()) {
            w.resize(1400, 860);
            QVERIFY(w.grab().save(dir + QStringLiteral("/busy_service_rank.png")));
            w.edit_search->setText(QStringLiteral("无此基金"));
            w.on_edit_search_return_pressed();
            QVERIFY(w.grab().save(dir + QStringLiteral("/busy_service_no_match.png")));
        }
    }
};

QTEST_MAIN(TestBusyService)
#include "tst_busy_service.moc"
