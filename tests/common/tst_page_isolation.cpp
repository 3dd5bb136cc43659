// Whatever the market home page holds hung, the program's other pages are answered at once: with
// every route of the home page hung and its refresh pressed, a ranking's 刷新 and a detail
// window's first request reach the service within a second.
#include "main_interface/fund_detail_windows.h"
#include "main_interface/main_window.h"

#include "client_idle.h"
#include "common/service_client.h"
#include "components/delegated_table.h"
#include "components/fund_detail_opener.h"
#include "components/msg_box.h"
#include "components/paged_fund_list_page.h"
#include "local_service_fixture.h"
#include "sample_data.h"
#include "temp_home.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Requests to paths outside `hung`.
int requests_outside(const LocalService &service, const QSet<QString> &hung)
{
    int count = 0;
    for (const ServiceRequest &request : service.requests())
        count += hung.contains(request.path) ? 0 : 1;
    return count;
}

} // namespace

class TestPageIsolation : public QObject
{
    Q_OBJECT

private slots:
    void hung_home_page_delays_no_other_page()
    {
        TempHome home;
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        MsgBox::Recorder boxes;
        MainWindow::set_start_window_factory([](MainWindow *) { return new QWidget(); });
        MainWindow::set_quit_handler([]() {});
        auto window = std::make_unique<MainWindow>();
        MainWindow &w = *window;

        // The home page loads once; then every route it asked hangs, and its refresh asks them again.
        service->clear_requests();
        w.show_market_index_widget();
        QWidget *home_page = w.tabs_view->currentWidget();
        QVERIFY(home_page);
        QVERIFY(service.wait_for_requests(7, 5000));
        // Every route it asks has been asked and answered: the chart's, sent from its own thread
        // once the trade date is in, too.
        QTRY_VERIFY_WITH_TIMEOUT(client_idle(home_page), 10000);
        QSet<QString> hung;
        for (const ServiceRequest &request : service->requests()) {
            hung.insert(request.path);
            service->set_no_answer(request.path);
        }
        service->clear_requests();
        auto *refresh = home_page->findChild<QAbstractButton *>(QStringLiteral("btn_refresh"));
        QVERIFY(refresh);
        refresh->click();
        // The board's four feeds, the chart's and the news: as many as a network manager has
        // connections to one host.
        QVERIFY(service.wait_for_requests(net::ServiceClient::CONNECTIONS_PER_HOST, 5000));
        QCOMPARE(requests_outside(service.service(), hung), 0);

        // A ranking page: its first load and its 刷新, each while the hung requests still hold
        // their connections (well before their time-out would free them: a wait, not a measure).
        const int within = net::ServiceClient::default_timeout() * 2 / 3;
        w.act_open_end_fund_rank->trigger();
        auto *rank = qobject_cast<PagedFundListPage *>(w.tabs_view->currentWidget());
        QVERIFY(rank);
        QTRY_VERIFY_WITH_TIMEOUT(requests_outside(service.service(), hung) == 1, within);
        QTRY_VERIFY_WITH_TIMEOUT(rank->table()->topLevelItemCount() > 0, within);
        auto *rank_refresh = rank->findChild<QAbstractButton *>(QStringLiteral("refresh_button"));
        QVERIFY(rank_refresh);
        rank_refresh->click();
        QTRY_VERIFY_WITH_TIMEOUT(requests_outside(service.service(), hung) == 2, within);

        // A detail window, opened as a row or a search opens it: its first request.
        FundDetailWindows::install();
        int before = requests_outside(service.service(), hung);
        bool asked = false;
        QElapsedTimer clock;
        QTimer watch;
        watch.setInterval(10);
        clock.start();
        connect(&watch, &QTimer::timeout, this, [&]() {
            if (!asked && requests_outside(service.service(), hung) > before)
                asked = true;
            if (asked || clock.elapsed() > within) {
                if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    dialog->reject();
            }
        });
        watch.start();
        FundDetailOpener::open(SampleData::fund_code(3), FundPrimaryClassification::OpenEndFund);
        // The window opens and returns; the watch closes it once its first request is out.
        QTRY_VERIFY_WITH_TIMEOUT(asked && !FundDetailOpener::window_open(), within + 5000);
        watch.stop();
        FundDetailOpener::set_handler({});

        window.reset();
        MainWindow::set_start_window_factory({});
        MainWindow::set_quit_handler({});
    }
};

QTEST_MAIN(TestPageIsolation)
#include "tst_page_isolation.moc"
