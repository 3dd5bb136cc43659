// A log out with something of the signed-out user still under way: nothing of it comes after the
// sign-in window is back (no box, no request, no change pending), and nothing of it is judged for
// whoever signs in next. The limits are shortened so that each thing would have spoken within the
// window the test watches.
#include "main_window_harness.h"

#include "common/service_client.h"
#include "components/delegated_table.h"
#include "main_interface/feedback.h"
#include "options/followed_set.h"
#include "services/change_sender.h"
#include "services/failure.h"
#include "services/followed_funds.h"
#include "services/ledger_changes.h"
#include "services/sync/fund_data_sync.h"

#include "event_turns.h"
#include "local_service_fixture.h"
#include "service_fault.h"
#include "service_state.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <memory>

namespace {

const QString rank_key = QStringLiteral("open_fund_rank_widget");
const QString version_path = QStringLiteral("/common/version");
const QString follow_path = QStringLiteral("/user/follow_fund");
const QString followed_list_path = QStringLiteral("/user/my_followed_funds");
const QString archive_path = QStringLiteral("/fund/fund_archive_list");
const QString feedback_path = QStringLiteral("/common/feedback");

// Every request sent has been answered and its reply handled.
bool settled()
{
    return net::ServiceClient::manager()->findChildren<QNetworkReply *>().isEmpty();
}

QTreeWidgetItem *list_row(QTreeWidget *table, const QString &code)
{
    for (int i = 0; i < table->topLevelItemCount(); ++i) {
        if (DelegatedTable::row_fund_code(table->topLevelItem(i)) == code)
            return table->topLevelItem(i);
    }
    return nullptr;
}

} // namespace

class TestLogOut : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        services::ChangeSender::set_unknown_after_ms(-1);
        services::set_recheck_after_cut_ms(-1);
        net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS);
    }

    void nothing_of_the_session_comes_after_it_data()
    {
        QTest::addColumn<QString>("in_flight");
        QTest::addColumn<bool>("next_user"); // somebody else signs in right after the log out

        QTest::newRow("version check hung, sign-in window alone") << "version hung" << false;
        QTest::newRow("version check hung, another user signs in") << "version hung" << true;
        QTest::newRow("update prompt on its way") << "update prompt" << false;
        QTest::newRow("follow on the wire, another user signs in") << "follow on the wire" << true;
        QTest::newRow("follow rechecks pending, another user signs in") << "follow rechecks" << true;
        QTest::newRow("follow rechecks pending, sign-in window alone") << "follow rechecks" << false;
        QTest::newRow("synchronisation failing after the log out") << "sync failing" << false;
        QTest::newRow("feedback on its way, its form open") << "feedback" << false;
        QTest::newRow("feedback on its way, another user signs in") << "feedback" << true;
    }

    void nothing_of_the_session_comes_after_it()
    {
        QFETCH(QString, in_flight);
        QFETCH(bool, next_user);

        LocalServiceFixture service;
        QVERIFY(service.isValid());
        const LocalServiceFixture::User a = service.add_signed_in_user();
        const LocalServiceFixture::User b =
            service.add_signed_in_user(QStringLiteral("13800000002"), QStringLiteral("secret-2"));
        MainWindowHarness h;
        // A read times out at 0.8 s; a change is told at 0.3 s and heard to 1.6 s; the rechecks after
        // a change's end come 0.2 s apart.
        net::ServiceClient::set_default_timeout(800);
        services::ChangeSender::set_unknown_after_ms(300);
        services::set_recheck_after_cut_ms(1200);
        h.sign_in(a);

        std::unique_ptr<QSignalSpy> sync_finished;
        const QString code = QStringLiteral("000001");
        if (in_flight == QLatin1String("version hung") || in_flight == QLatin1String("update prompt")) {
            ServiceFault fault;
            if (in_flight == QLatin1String("version hung")) {
                fault.no_answer = true;
            } else {
                service->with_state([](ServiceState &state) {
                    state.version_internal_num = 202605262;
                    state.version_text = QStringLiteral("0.13.0");
                });
                fault.delay_ms = 500;
            }
            service->set_fault(version_path, fault);
            h.window->act_check_update->trigger();
            QVERIFY(service.wait_for_requests(1, 5000, version_path));
        } else if (in_flight.startsWith(QLatin1String("follow"))) {
            static_cast<PageHost *>(h.window.get())->show_page(rank_key);
            auto *table = h.window->tabs_view->currentWidget()->findChild<DelegatedTable *>();
            QVERIFY(table);
            QTRY_VERIFY(settled() && list_row(table, code));
            ServiceFault fault;
            if (in_flight == QLatin1String("follow on the wire")) {
                fault.delay_ms = 250; // answered (and stored) before its time-out
                fault.route_after_delay = true;
                fault.route_when_gone = true;
            } else {
                fault.no_answer = true; // told at its time-out, then rechecked after its limit
            }
            service->set_fault(follow_path, fault);
            QTreeWidgetItem *row = list_row(table, code);
            table->setCurrentItem(row);
            std::unique_ptr<QMenu> menu(table->build_context_menu(row));
            QVERIFY(menu && !menu->actions().isEmpty());
            menu->actions().first()->trigger();
            QVERIFY(service.wait_for_requests(1, 5000, follow_path));
            QVERIFY(FollowedSet::is_pending(code));
            if (in_flight == QLatin1String("follow rechecks")) {
                // The user was told; the change is watched until its outcome is known.
                QTRY_COMPARE(h.boxes.texts(), QStringList{services::timed_out_change_text()});
            }
        } else if (in_flight == QLatin1String("feedback")) {
            // Answered (and stored) after the log out, whatever the client did.
            ServiceFault fault;
            fault.delay_ms = 600;
            fault.route_after_delay = true;
            fault.route_when_gone = true;
            service->set_fault(feedback_path, fault);
            h.window->act_feedback->trigger();
            auto *feedback = h.window->findChild<FeedbackDialog *>();
            QVERIFY(feedback);
            feedback->edit_content->setPlainText(QStringLiteral("意见"));
            feedback->btn_ok->click();
            QVERIFY(service.wait_for_requests(1, 5000, feedback_path));
        } else {
            ServiceFault fault;
            fault.status = 500;
            fault.body = R"({"message":"维护中"})";
            fault.delay_ms = 500;
            service->set_fault(archive_path, fault);
            sync_finished =
                std::make_unique<QSignalSpy>(h.window->fund_data_sync(), &FundDataSync::sync_finished);
            h.window->fund_data_sync()->start_sync_data();
            QVERIFY(service.wait_for_requests(1, 5000, archive_path));
        }

        // The log out, as its command does it.
        h.boxes.clear();
        const int requests_before = service->request_count();
        h.window->act_log_out->trigger();
        QCOMPARE(h.start_windows, 2);
        // No change of the user who left is pending any more.
        QVERIFY(!FollowedSet::any_pending());
        // The user's windows went with the session.
        QVERIFY(!h.window->findChild<FeedbackDialog *>());
        if (next_user)
            h.sign_in(b);

        // Past the time of everything above that would speak: the synchronisation's failed step,
        // a read's time-out (0.8 s) and a change's total limit (1.6 s), both armed before the log out,
        // then a recheck armed at that limit (1.2 s after it); and what each would have sent has been
        // answered and handled.
        if (sync_finished) {
            QTRY_COMPARE_WITH_TIMEOUT(sync_finished->size(), 1, 10000);
            QCOMPARE(sync_finished->first().at(0).toBool(), false);
        }
        QVERIFY(timers_of_passed(1600));
        QVERIFY(timers_of_passed(1200));
        QTRY_VERIFY(settled() && !MsgBox::waiting());

        QCOMPARE(h.boxes.texts(), QStringList());
        // Nothing of the session asked anything afterwards, as the user who left or as the next one.
        QStringList asked;
        const QList<ServiceRequest> requests = service->requests();
        for (qsizetype i = requests_before; i < requests.size(); ++i)
            asked << QString::fromLatin1(requests.at(i).method) + QLatin1Char(' ') + requests.at(i).path;
        if (in_flight == QLatin1String("sync failing"))
            asked.removeAll(QStringLiteral("GET ") + archive_path); // the public run's own request, resent
        QCOMPARE(asked, QStringList());
        QVERIFY(!FollowedSet::any_pending());
        if (next_user)
            QCOMPARE(FollowedSet::codes(b.id), QSet<QString>());
        if (in_flight == QLatin1String("sync failing")) {
            // The public run tells its end in the log and the status line only.
            QVERIFY(h.window->edit_log->toPlainText().contains(QStringLiteral("请求数据异常，同步中断。")));
            QVERIFY(h.window->notify_status_text->text().startsWith(
                QStringLiteral("Data request error, synchronization stopped: ")));
        }
    }
};

QTEST_MAIN(TestLogOut)
#include "tst_log_out.moc"
