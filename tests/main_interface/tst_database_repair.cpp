// The local database found damaged while the program runs, as the user meets it in the running
// main window: the repair's box, then at once the synchronisation question; answered yes, the
// synchronisation fills the new file, the search finds the funds again and the signed-in user's
// followed funds are starred again, read from the service anew.
#include "main_window_harness.h"

#include "common/clock.h"
#include "common/service_client.h"
#include "common/thread_manager.h"
#include "components/delegated_table.h"
#include "components/fund_detail_opener.h"
#include "damaged_page.h"
#include "fund_detail/fund_detail_widget.h"
#include "fund_detail/unit_net_value_trend_widget.h"
#include "fund_ledger/dialogs/asset_detail_dialog.h"
#include "main_interface/database_repair.h"
#include "main_interface/fund_detail_windows.h"
#include "options/followed_set.h"
#include "options/option_config.h"
#include "options/option_sql.h"
#include "sample_data.h"
#include "service_state.h"
#include "services/ledger_rows.h"
#include "services/stored_histories.h"
#include "services/sync/fund_data_sync.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <nlohmann/json.hpp>

namespace {

const QString empty_question = QStringLiteral("本地数据库为空，请确认是否立即同步数据？");
const QString followed_list_path = QStringLiteral("/user/my_followed_funds");
const QString archive_path = QStringLiteral("/fund/fund_archive_list");
const QString followed_code = QStringLiteral("000001");
const QString history_path = QStringLiteral("/fund/open_fund_history_net_value");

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

QAbstractButton *range_button(FundUnitNetValueTrendWidget *page, const QString &text)
{
    for (QAbstractButton *button : page->group_fund_type->buttons()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

QAbstractButton *range_button(AssetDetailDialog &dialog, const QString &text)
{
    for (QAbstractButton *button : dialog.group_fund_type->buttons()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// The first day the fund line of the dialog's performance chart shows (its first point's x), or -1.
qreal first_day(const AssetDetailDialog &dialog)
{
    return dialog.upper_series && dialog.upper_series->count() > 0 ? dialog.upper_series->at(0).x() : -1;
}

// Signs `user` in, shows the main window and answers its first synchronisation yes; returns once it
// has ended and every reply has been handled, with no box kept.
void sign_in_synchronised(MainWindowHarness &h, const LocalServiceFixture::User &user)
{
    MainWindow &w = *h.window;
    QSignalSpy finished(w.fund_data_sync(), &FundDataSync::sync_finished);
    h.sign_in(user);
    h.boxes.answer(QMessageBox::Yes);
    w.show_main_window();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
    w.fund_data_sync()->manager()->wait_all();
    QTRY_VERIFY(!MsgBox::waiting() && settled());
    h.boxes.clear();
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
        Clock::set_fixed(QDateTime(LocalServiceFixture::today(), QTime(9, 30, 5)));
        const auto reset_clock = qScopeGuard([] { Clock::reset(); });
        MainWindowHarness h;
        MainWindow &w = *h.window;
        QSignalSpy finished(w.fund_data_sync(), &FundDataSync::sync_finished);

        // Signed in and synchronised, as after a first start: the search finds the fund, and the
        // followed fund is in the local list the stars are read from.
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
                                        "The newest 3 damaged databases are kept in the folder %3.")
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

    // A detail window is up when a range button's read meets the damage: once the database has been
    // made again, the window loads its page in view again (downloading and storing the history
    // anew), so the range buttons show the fund's days from the new file.
    void damage_met_in_a_detail_window_reloads_its_page()
    {
        LocalServiceFixture service(40);
        QVERIFY(service.isValid());
        const LocalServiceFixture::User user = service.add_signed_in_user();
        Clock::set_fixed(QDateTime(LocalServiceFixture::today(), QTime(9, 30, 5)));
        const auto reset_clock = qScopeGuard([] { Clock::reset(); });
        MainWindowHarness h;
        MainWindow &w = *h.window;
        FundDetailWindows::install();
        const auto uninstall = qScopeGuard([] { FundDetailOpener::set_handler({}); });
        h.sign_in(user);
        h.boxes.answer(QMessageBox::No);
        w.show_main_window();
        QTRY_VERIFY(!MsgBox::waiting() && settled());
        h.boxes.clear();

        const QString code = SampleData::fund_code(2);
        FundDetailOpener::open(code, FundPrimaryClassification::OpenEndFund);
        QTRY_VERIFY(w.findChild<FundDetailWidget *>() || QApplication::activeModalWidget());
        FundUnitNetValueTrendWidget *page = nullptr;
        QTRY_VERIFY(
            (page = QApplication::activeModalWidget()
                        ? QApplication::activeModalWidget()->findChild<FundUnitNetValueTrendWidget *>()
                        : nullptr));
        QTRY_VERIFY(service->request_count(history_path) == 1 &&
                    page->table_net_value->topLevelItemCount() > 0 && settled() && !page->storing());
        const int whole = page->table_net_value->topLevelItemCount();
        QVERIFY2(whole > 100, qPrintable(QString::number(whole)));
        QTest::mouseClick(range_button(page, QStringLiteral("1月")), Qt::LeftButton);
        const int month = page->table_net_value->topLevelItemCount();
        QVERIFY2(month > 10 && month < 30, qPrintable(QString::number(month)));

        // The history stored anew for the fund, counted as the pages that read it hear of it.
        int unit_stored = 0;
        QObject::connect(&services::StoredHistories::instance(), &services::StoredHistories::stored, page,
                         [&unit_stored, code](services::HistoryKind kind, const QString &fund_code) {
                             if (kind == services::HistoryKind::OpenUnit && fund_code == code)
                                 ++unit_stored;
                         });

        // A page of the stored history is zeroed; the user asks for the whole history.
        const QString db_path = QDir::homePath() + QStringLiteral("/zodururoze/config/config.db");
        OptionSql::connection().close();
        QVERIFY(damaged_page::zero_table_page(db_path, QStringLiteral("open_fund_history_net_value")) > 0);
        h.boxes.answer(QMessageBox::No);
        QTest::mouseClick(range_button(page, QStringLiteral("成立来")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(h.boxes.count(), 2, 20000);
        QCOMPARE(h.boxes.texts().at(1), empty_question);

        // The page in view downloads and stores the history again; a range reads it from the new file.
        QTRY_VERIFY(service->request_count(history_path) == 2 && unit_stored == 1);
        QCOMPARE(page->table_net_value->topLevelItemCount(), whole);
        QTest::mouseClick(range_button(page, QStringLiteral("1月")), Qt::LeftButton);
        QCOMPARE(page->table_net_value->topLevelItemCount(), month);
        QCOMPARE(damaged_page::integrity(db_path), QStringLiteral("ok"));
        QApplication::activeModalWidget()->close();
    }

    // A holding's detail dialog is up when a range button's read meets the damage: once the
    // database has been made again, the dialog downloads and stores the fund's days anew, so a range
    // draws the fund line from the new file.
    void damage_met_in_an_asset_detail_dialog_reloads_its_series()
    {
        LocalServiceFixture service(40);
        QVERIFY(service.isValid());
        const LocalServiceFixture::User user = service.add_signed_in_user();
        Clock::set_fixed(QDateTime(LocalServiceFixture::today(), QTime(9, 30, 5)));
        const auto reset_clock = qScopeGuard([] { Clock::reset(); });
        MainWindowHarness h;
        sign_in_synchronised(h, user);
        if (QTest::currentTestFailed())
            return;

        const QString code = SampleData::fund_code(2);
        AssetDetailDialog dialog(services::read_ledger_holding(
            nlohmann::ordered_json{{"fund_code", code.toStdString()}, {"fund_abbr", "青岚"}}));
        QCOMPARE(int(dialog.fund_primary_type), int(FundPrimaryClassification::OpenEndFund));
        dialog.query_data();
        dialog.show();
        // The unit and the cumulative series, downloaded and stored; the whole line drawn.
        QTRY_VERIFY(service->request_count(history_path) == 2 && settled() && first_day(dialog) > 0);
        const qreal whole_start = first_day(dialog);
        QTest::mouseClick(range_button(dialog, QStringLiteral("1月")), Qt::LeftButton);
        const qreal month_start = first_day(dialog);
        QVERIFY(month_start > whole_start);

        // The cumulative series stored anew for the fund, counted as the pages that read it hear of it.
        int cumulative_stored = 0;
        QObject::connect(&services::StoredHistories::instance(), &services::StoredHistories::stored, &dialog,
                         [&cumulative_stored, code](services::HistoryKind kind, const QString &fund_code) {
                             if (kind == services::HistoryKind::OpenCumulative && fund_code == code)
                                 ++cumulative_stored;
                         });

        // A page of the stored cumulative series is zeroed; the user asks for the whole series.
        const QString db_path = QDir::homePath() + QStringLiteral("/zodururoze/config/config.db");
        OptionSql::connection().close();
        QVERIFY(damaged_page::zero_table_page(db_path,
                                              QStringLiteral("open_fund_history_cumulative_net_value")) > 0);
        h.boxes.answer(QMessageBox::No);
        QTest::mouseClick(range_button(dialog, QStringLiteral("成立来")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(h.boxes.count(), 2, 20000);
        QCOMPARE(h.boxes.texts().at(1), empty_question);

        // Both series come again and are stored in the new file, the whole line drawn from it; a
        // range draws from it.
        QTRY_VERIFY(service->request_count(history_path) == 4 && cumulative_stored == 1);
        QCOMPARE(first_day(dialog), whole_start);
        QTest::mouseClick(range_button(dialog, QStringLiteral("1月")), Qt::LeftButton);
        QCOMPARE(first_day(dialog), month_start);
        QCOMPARE(damaged_page::integrity(db_path), QStringLiteral("ok"));
    }

    // The damage is met by a dialog that is the active window, and the dialog goes before the
    // repair's box has its turn (another box is up): the box still reaches the screen, over the
    // window beneath, and is not lost with the dialog.
    void repair_box_outlives_the_dialog_that_met_the_damage()
    {
        LocalServiceFixture service(40);
        QVERIFY(service.isValid());
        const LocalServiceFixture::User user = service.add_signed_in_user();
        Clock::set_fixed(QDateTime(LocalServiceFixture::today(), QTime(9, 30, 5)));
        const auto reset_clock = qScopeGuard([] { Clock::reset(); });
        MainWindowHarness h;
        sign_in_synchronised(h, user);
        if (QTest::currentTestFailed())
            return;

        const QString code = SampleData::fund_code(2);
        auto *dialog = new AssetDetailDialog(services::read_ledger_holding(
            nlohmann::ordered_json{{"fund_code", code.toStdString()}, {"fund_abbr", "青岚"}}));
        QPointer<AssetDetailDialog> alive(dialog);
        dialog->query_data();
        dialog->show();
        QApplication::setActiveWindow(dialog);
        QTRY_VERIFY(service->request_count(history_path) == 2 && settled() && first_day(*dialog) > 0);

        // The repair's box comes up while the dialog is the active window; the dialog goes while the
        // box is up, before the user answers it.
        h.boxes.hold(true);
        QSignalSpy repaired(&DatabaseRepair::instance(), &DatabaseRepair::repaired);
        const QString db_path = QDir::homePath() + QStringLiteral("/zodururoze/config/config.db");
        OptionSql::connection().close();
        QVERIFY(damaged_page::zero_table_page(db_path,
                                              QStringLiteral("open_fund_history_cumulative_net_value")) > 0);
        QTest::mouseClick(range_button(*dialog, QStringLiteral("成立来")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(repaired.count(), 1, 20000);
        QTRY_VERIFY(h.boxes.up());
        delete dialog;
        QVERIFY(!alive);
        QVERIFY(h.boxes.answer_up(QMessageBox::Ok));
        QTRY_VERIFY_WITH_TIMEOUT(h.boxes.count() + h.boxes.lost().size() >= 1, 20000);
        QVERIFY2(h.boxes.lost_texts().isEmpty(), qPrintable(h.boxes.lost_texts().join(QLatin1Char('|'))));
        const QString config = QDir::homePath() + QStringLiteral("/zodururoze/config");
        const QString kept = config + QStringLiteral("/config.db.damaged-20260526-093005");
        QCOMPARE(h.boxes.texts().at(0),
                 QStringLiteral("The local database could not be read as a database. It has been "
                                "kept as %1, and a new one has been made from the template:%2\n"
                                "The newest 3 damaged databases are kept in the folder %3.")
                     .arg(kept, db_path, config));
        h.boxes.hold(false);
        while (h.boxes.up())
            h.boxes.answer_up(QMessageBox::No);
        QTRY_VERIFY(!MsgBox::waiting());
    }
};

QTEST_MAIN(TestDatabaseRepair)
#include "tst_database_repair.moc"
