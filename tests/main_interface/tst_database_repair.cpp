// The local database found damaged while the program runs, as the user meets it in the running
// main window: the repair's box, then at once the synchronisation question; answered yes, the
// synchronisation fills the new file, the search finds the funds again and the signed-in user's
// followed funds are starred again, read from the service anew.
#include "main_window_harness.h"

#include "common/clock.h"
#include "common/service_client.h"
#include "common/thread_manager.h"
#include "components/delegated_table.h"
#include "damaged_page.h"
#include "options/followed_set.h"
#include "options/option_sql.h"
#include "service_state.h"
#include "services/sync/fund_data_sync.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

const QString empty_question = QStringLiteral("本地数据库为空，请确认是否立即同步数据？");
const QString followed_list_path = QStringLiteral("/user/my_followed_funds");
const QString archive_path = QStringLiteral("/fund/fund_archive_list");
const QString followed_code = QStringLiteral("000001");

// Every request sent has been answered and its reply handled.
bool settled()
{
    return net::ServiceClient::manager()->findChildren<QNetworkReply *>().isEmpty();
}

QTreeWidgetItem *list_row(QTreeWidget *table, const QString &code)
{
    for (int i = 0; table && i < table->topLevelItemCount(); ++i) {
        if (DelegatedTable::row_fund_code(table->topLevelItem(i)) == code)
            return table->topLevelItem(i);
    }
    return nullptr;
}

// Types `text` into the search box as the user does (the box emptied first) and presses Enter.
void search(MainWindow &w, const QString &text)
{
    w.edit_search->setFocus();
    w.edit_search->selectAll();
    QTest::keyClick(w.edit_search, Qt::Key_Backspace);
    QTest::keyClicks(w.edit_search, text);
    QTest::keyClick(w.edit_search, Qt::Key_Return);
}

} // namespace

class TestDatabaseRepair : public QObject
{
    Q_OBJECT

private slots:
    void damage_met_by_a_search_then_the_question_then_the_synchronisation()
    {
        LocalServiceFixture service(1500); // some twenty-five pages of archive rows
        QVERIFY(service.isValid());
        const LocalServiceFixture::User user = service.add_signed_in_user();
        service->with_state([&](ServiceState &state) {
            state.followed(user.id) = {{followed_code, "2025-05-05T10:00:00.000000+00:00"}};
        });
        Clock::set_fixed(QDateTime(QDate(2026, 5, 26), QTime(9, 30, 5)));
        const auto reset_clock = qScopeGuard([] { Clock::reset(); });
        MainWindowHarness h;
        MainWindow &w = *h.window;
        QSignalSpy finished(w.fund_data_sync(), &FundDataSync::sync_finished);

        // Signed in and synchronised, as after a first start: the search finds the fund, and the
        // followed fund is starred.
        h.sign_in(user);
        w.update_my_followed_funds();
        h.boxes.answer(QMessageBox::Yes);
        w.show_main_window();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
        QCOMPARE(finished.takeFirst().at(0).toBool(), true);
        w.fund_data_sync()->manager()->wait_all();
        QTRY_VERIFY(!MsgBox::waiting() && settled());
        QCOMPARE(h.boxes.texts(), QStringList{empty_question});
        QCOMPARE(FollowedSet::signed_in_codes(), QSet<QString>{followed_code});
        search(w, followed_code);
        QCOMPARE(w.fund_tree_popup->topLevelItemCount(), 1);

        // A page of the archive is zeroed while the program runs; the user lists the whole archive.
        const QString config = QDir::homePath() + QStringLiteral("/zodururoze/config");
        const QString db_path = config + QStringLiteral("/config.db");
        OptionSql::connection().close();
        QVERIFY(damaged_page::zero_table_page(db_path, QStringLiteral("fund_archive")) > 0);
        h.boxes.clear();
        service->clear_requests();
        h.boxes.answer(QMessageBox::Yes);
        search(w, QString());

        // The repair's box, then the question, in that order; answered yes, a synchronisation runs.
        const QString kept = config + QStringLiteral("/config.db.damaged-20260526-093005");
        QTRY_COMPARE_WITH_TIMEOUT(h.boxes.count(), 2, 20000);
        QCOMPARE(
            h.boxes.texts(),
            (QStringList{QStringLiteral("The local database could not be read as a database. It has been "
                                        "kept as %1, and a new one has been made from the template:%2\n"
                                        "The newest 3 damaged databases are kept in the folder %3; older "
                                        "ones are deleted.")
                             .arg(kept, db_path, config),
                         empty_question}));
        QCOMPARE(h.boxes.shown().at(1).answer, QMessageBox::Yes);
        QVERIFY(QFile::exists(kept));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
        QCOMPARE(finished.takeFirst().at(0).toBool(), true);
        w.fund_data_sync()->manager()->wait_all();
        QCOMPARE(service->request_count(archive_path), 1);
        QCOMPARE(damaged_page::integrity(db_path), QStringLiteral("ok"));

        // The followed funds were read from the service again.
        QTRY_VERIFY(settled());
        QCOMPARE(service->request_count(followed_list_path), 1);
        QCOMPARE(FollowedSet::signed_in_codes(), QSet<QString>{followed_code});

        // The search finds the fund again, and the list the user opens shows it starred.
        search(w, followed_code);
        QCOMPARE(w.fund_tree_popup->topLevelItemCount(), 1);
        QCOMPARE(w.fund_tree_popup->topLevelItem(0)->text(0), followed_code);
        QVERIFY(w.notify_status_text->text() != QStringLiteral("未找到匹配的基金"));
        w.fund_tree_popup->hide();
        w.act_open_end_fund_rank->trigger();
        QWidget *page = w.tabs_view->currentWidget();
        QVERIFY(page);
        QCOMPARE(page->objectName(), QStringLiteral("open_fund_rank_widget"));
        auto *table = page->findChild<DelegatedTable *>();
        QTRY_VERIFY(settled() && list_row(table, followed_code));
        QTreeWidgetItem *row = list_row(table, followed_code);
        QVERIFY(DelegatedTable::row_followed(row));
        QVERIFY(!row->icon(0).isNull());
        QTRY_VERIFY(!MsgBox::waiting());
        QCOMPARE(h.boxes.count(), 2);
    }
};

QTEST_MAIN(TestDatabaseRepair)
#include "tst_database_repair.moc"
