// A list page's load that fails while the user has gone on to another page tells its failure on its
// own page (in place, with a click that loads again, and on the status line), never in a box over the
// page the user is looking at; the page on screen keeps its box.
#include "main_window_harness.h"

#include "service_fault.h"
#include "service_state.h"

#include "client_idle.h"
#include "common/service_client.h"
#include "components/view_notice.h"

#include <QAction>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

const QByteArray failing_body = R"({"error":"服务维护中"})";

// The notice of `page` that tells a failure, or null.
ViewNotice *failure_notice(QWidget *page)
{
    for (ViewNotice *notice : page->findChildren<ViewNotice *>()) {
        if (notice->state() == ViewNotice::State::Failed && notice->isVisibleTo(page))
            return notice;
    }
    return nullptr;
}

int rows_of(QWidget *page)
{
    int rows = 0;
    for (const QTreeWidget *table : page->findChildren<QTreeWidget *>())
        rows += table->topLevelItemCount();
    return rows;
}

} // namespace

class TestBackgroundFailures : public QObject
{
    Q_OBJECT

private slots:
    void failure_told_on_its_page_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("user_stays"); // the user stays on the page: its box comes
        for (const bool stays : {false, true}) {
            const char *how = stays ? ", on screen" : ", behind another page";
            QTest::newRow(qPrintable(QStringLiteral("开放式基金排行") + how))
                << QStringLiteral("open_end_fund_rank")
                << QStringLiteral("/fund_rank/open_fund_rank_pagination") << stays;
            QTest::newRow(qPrintable(QStringLiteral("基金公司") + how))
                << QStringLiteral("fund_company") << QStringLiteral("/fund/fund_company_list_pagination")
                << stays;
            QTest::newRow(qPrintable(QStringLiteral("持有人结构") + how))
                << QStringLiteral("hold_structure") << QStringLiteral("/fund/fund_hold_structure_em")
                << stays;
            QTest::newRow(qPrintable(QStringLiteral("我关注的基金") + how))
                << QStringLiteral("my_followed_fund") << QStringLiteral("/user/my_followed_funds") << stays;
        }
    }

    void failure_told_on_its_page()
    {
        QFETCH(QString, command);
        QFETCH(QString, path);
        QFETCH(bool, user_stays);
        LocalServiceFixture service(300);
        QVERIFY(service.isValid());
        const LocalServiceFixture::User user = service.add_signed_in_user();
        service->with_state([&](ServiceState &state) {
            state.followed(user.id) = {{QStringLiteral("000001"), "2025-05-05T10:00:00.000000+00:00"}};
        });
        MainWindowHarness h;
        MainWindow &w = *h.window;
        h.sign_in(user);
        h.boxes.answer(QMessageBox::No); // the empty local archive's question
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY(!MsgBox::waiting());
        h.boxes.clear();

        // The page's first load fails after a while.
        ServiceFault failing;
        failing.status = 500;
        failing.body = failing_body;
        failing.delay_ms = 1500;
        failing.times = 1;
        service->set_fault(path, failing);
        const QHash<QString, QAction *> commands{
            {QStringLiteral("open_end_fund_rank"), w.act_open_end_fund_rank},
            {QStringLiteral("fund_company"), w.act_fund_company},
            {QStringLiteral("hold_structure"), w.act_fund_hold_structure},
            {QStringLiteral("my_followed_fund"), w.act_my_followed_fund},
        };
        commands.value(command)->trigger();
        QWidget *page = w.tabs_view->currentWidget();
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(service->request_count(path) > 0, 5000);
        if (!user_stays) {
            // The user goes on to another page before the answer comes.
            (command == QLatin1String("fund_company") ? w.act_fund_dividend_rank : w.act_fund_company)
                ->trigger();
            QVERIFY(w.tabs_view->currentWidget() != page);
        }

        QTRY_VERIFY_WITH_TIMEOUT(failure_notice(page) || h.boxes.count() > 0, 15000);
        if (user_stays) {
            // On screen: the page's box, as before.
            QTRY_COMPARE_WITH_TIMEOUT(h.boxes.count(), 1, 5000);
            return;
        }
        ViewNotice *notice = failure_notice(page);
        QVERIFY(notice);
        QVERIFY2(notice->text().contains(QStringLiteral("(点击此处重新载入)")), qPrintable(notice->text()));
        // No box came over the page the user is on: every reply is handled.
        QTRY_VERIFY(client_idle());
        QVERIFY2(h.boxes.count() == 0, qPrintable(h.boxes.texts().join(QLatin1Char('|'))));

        // Back on the page, the user reads why and clicks: the page loads again.
        w.tabs_view->setCurrentWidget(page);
        QVERIFY(notice->isVisible());
        QTest::mouseClick(notice, Qt::LeftButton, {}, notice->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(rows_of(page) > 0, 15000);
        QTRY_VERIFY(!failure_notice(page));
        QCOMPARE(h.boxes.count(), 0);
    }
};

QTEST_MAIN(TestBackgroundFailures)
#include "tst_background_failures.moc"
