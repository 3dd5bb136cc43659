// The synchronisation as the main window runs it: the empty-database prompt, the toolbar command,
// the status bar and the fund search right after a run.
#include "main_interface/main_window.h"
#include "services/sync/fund_data_sync.h"

#include "components/simple_message_box.h"
#include "local_service_fixture.h"
#include "options/option_config.h"
#include "sample_data.h"
#include "temp_home.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

class TestMainWindowSync : public QObject
{
    Q_OBJECT

private slots:
    void prompt_then_toolbar();
    void interrupted_sync_is_noticed_data();
    void interrupted_sync_is_noticed();
};

void TestMainWindowSync::prompt_then_toolbar()
{
    TempHome home;
    LocalServiceFixture service(40);
    QVERIFY(service.isValid());
    MsgBox::Recorder boxes;
    MainWindow::set_start_window_factory([](MainWindow *) { return new QWidget(); });
    auto window = std::make_unique<MainWindow>();
    MainWindow &w = *window;
    QSignalSpy finished(w.fund_data_sync(), &FundDataSync::sync_finished);

    // The first show finds the archive empty and asks; Yes starts a run.
    boxes.answer(QMessageBox::Yes);
    w.show();
    QVERIFY(boxes.texts().contains(QStringLiteral("本地数据库为空，请确认是否立即同步数据？")));
    QVERIFY(w.fund_data_sync()->is_running());
    QVERIFY(!w.act_data_sync->isEnabled());
    QVERIFY(!w.dock_log->isHidden());
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.takeFirst().at(0).toBool(), true);
    QVERIFY(w.act_data_sync->isEnabled());
    QVERIFY(w.notify_status_text->text().startsWith(QStringLiteral("Synchronized completion, time used: ")));
    QVERIFY(w.manager);
    QVERIFY(w.edit_log->toPlainText().contains(QStringLiteral(" - INFO - 基金评级数据同步本地成功。")));
    if (const QString dir = qEnvironmentVariable("TAMREL_SHOT_DIR"); !dir.isEmpty())
        w.grab().save(dir + QStringLiteral("/main_window_sync.png"));

    // The fund search finds a synchronised fund at once.
    const QString code = SampleData::fund_code(7);
    w.edit_search->setText(code);
    w.on_edit_search_return_pressed();
    QCOMPARE(w.fund_tree_popup->topLevelItemCount(), 1);

    // The toolbar command runs again; once its workers start, the window holds their queue (the
    // first run's queue is gone by then).
    service->clear_requests();
    SequentialThreadManager *held_while_writing = nullptr;
    connect(w.fund_data_sync(), &FundDataSync::notify_status_text, this, [&](const QString &text) {
        if (text == QStringLiteral("开始同步基金档案..."))
            held_while_writing = w.manager;
    });
    w.act_data_sync->trigger();
    QVERIFY(!w.act_data_sync->isEnabled());
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.takeFirst().at(0).toBool(), true);
    QCOMPARE(service->request_count(QStringLiteral("/fund/fund_archive_list")), 1);
    QCOMPARE(service->request_count(QStringLiteral("/fund/fund_rating_all")), 1);
    QVERIFY(held_while_writing);
    QCOMPARE(held_while_writing, w.fund_data_sync()->manager());

    window.reset();
    MainWindow::set_start_window_factory({});
}

void TestMainWindowSync::interrupted_sync_is_noticed_data()
{
    QTest::addColumn<QString>("empty_table"); // left empty after the archive; none: a complete run
    QTest::newRow("complete run") << QString();
    QTest::newRow("open-end values") << "fund_net_value";
    QTest::newRow("money-market earnings") << "money_fund_real_time_earnings";
    QTest::newRow("exchange-traded values") << "exchange_traded_fund_net_value";
    QTest::newRow("ratings") << "fund_rating_all";
}

// A run cut off while writing leaves the archive full and a later table empty: the next show asks
// the same question as for an empty archive; after a complete run nothing is asked.
void TestMainWindowSync::interrupted_sync_is_noticed()
{
    QFETCH(QString, empty_table);
    TempHome home;
    LocalServiceFixture service(40);
    QVERIFY(service.isValid());
    MsgBox::Recorder boxes;
    MainWindow::set_start_window_factory([](MainWindow *) { return new QWidget(); });
    const auto reset_factory = qScopeGuard([] { MainWindow::set_start_window_factory({}); });
    auto window = std::make_unique<MainWindow>();
    MainWindow &w = *window;
    QSignalSpy finished(w.fund_data_sync(), &FundDataSync::sync_finished);
    boxes.answer(QMessageBox::Yes);
    w.show();
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.takeFirst().at(0).toBool(), true);
    w.hide();

    if (!empty_table.isEmpty()) {
        QSqlQuery query(OptionConfig::get_db());
        QVERIFY(query.exec(QStringLiteral("DELETE FROM %1").arg(empty_table)));
    }
    boxes.clear();
    boxes.answer(QMessageBox::No);
    w.show();
    const QString question = QStringLiteral("本地数据库为空，请确认是否立即同步数据？");
    QCOMPARE(boxes.texts().contains(question), !empty_table.isEmpty());
    QVERIFY(!w.fund_data_sync()->is_running());
}

QTEST_MAIN(TestMainWindowSync)
#include "tst_main_window_sync.moc"
