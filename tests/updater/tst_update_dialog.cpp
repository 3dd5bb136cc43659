/*
 * Drives UpdateDialog in-process, clicking its buttons or calling its slots, and checks the
 * widgets, public fields and message boxes that result. Where a server is needed,
 * LocalServiceFixture plays it: a test sets the reply or service state first, then triggers the
 * dialog, then waits for the result. The main path runs from a version check, which fills
 * download_url and enables the update button, through a download on a DownloadThread, to the
 * restart button. Fixtures are locals of each test, so the tests share no state and need no order
 * among themselves.
 */
#include "local_service_fixture.h"
#include "service_state.h"
#include "temp_home.h"

#include "components/msg_box.h"
#include "updater/download_thread.h"
#include "updater/update_dialog.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <optional>

namespace {

// Runs the event loop until the text box holds something, so the reply can be delivered meanwhile.
// It only means anything if the box was empty before the click; text left from an earlier check
// makes it return at once.
bool wait_for_text(UpdateDialog &dialog, int timeout_ms = 5000)
{
    return QTest::qWaitFor([&dialog] { return !dialog.text_info->toPlainText().isEmpty(); }, timeout_ms);
}

// False means either that no thread was ever started or that it outlived the timeout.
bool wait_for_download(UpdateDialog &dialog, int timeout_ms = 10000)
{
    if (!dialog.update_thread || !dialog.update_thread->wait(timeout_ms))
        return false;
    // wait() blocks this thread without running its event loop, so results the worker queued for
    // the dialog are delivered only here. Without this, the checks that follow would see the state
    // before the end of the download.
    QCoreApplication::processEvents();
    // Gives a turn to events posted by handlers that ran in the first pass.
    QCoreApplication::processEvents();
    return true;
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name without that ending.
class TestUpdateDialog : public QObject
{
    Q_OBJECT

private slots:
    // The update prompt's answer opens the updater's window and returns (no loop of its own inside
    // the box's answer): the answer has returned while the window is up, application-modal, and
    // the window goes as it closes.
    void opened_from_a_box_answer()
    {
        MsgBox::Recorder boxes;
        // QPointer turns null when the window is deleted, which is how the last check can see the
        // deletion without touching freed memory.
        QPointer<UpdateDialog> opened;
        // Empty until the answer has run, so the wait below tests for "has a value" and the check
        // after it tests the value itself.
        std::optional<bool> up_at_return;
        MsgBox::question(nullptr, QStringLiteral("prompt"), QStringLiteral("update?"),
                         QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok,
                         [&](QMessageBox::StandardButton answer) {
                             if (answer == QMessageBox::Ok)
                                 opened = UpdateDialog::open_window();
                             up_at_return = opened && opened->isVisible();
                         });
        QTRY_VERIFY(up_at_return);
        QVERIFY(*up_at_return);
        QVERIFY(opened);
        QCOMPARE(opened->windowModality(), Qt::ApplicationModal);
        QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget *>(opened.data()));
        QVERIFY(!MsgBox::waiting());
        opened->close();
        QTRY_VERIFY(!opened); // deleted as it closes
    }

    void new_dialog_is_empty()
    {
        LocalServiceFixture service;
        UpdateDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Updater"));
        QCOMPARE(dialog.size(), QSize(640, 480));
        QVERIFY(dialog.text_info->toPlainText().isEmpty());
        QVERIFY(dialog.text_info->isReadOnly());
        QCOMPARE(dialog.progress_bar->value(), 0);
        QCOMPARE(dialog.progress_bar->text(), QStringLiteral(" Download progress:0%"));
        QVERIFY(dialog.btn_check->isEnabled());
        QVERIFY(!dialog.btn_update->isEnabled());
        QVERIFY(!dialog.btn_restart->isEnabled());
        // Building the dialog sends nothing; a request needs a click on the check button.
        QCOMPARE(service->request_count(), 0);
    }

    // Each row is one server reply with the text it must produce and whether an update is offered.
    // The running build is 202605261: the same number or 202605260 counts as up to date, while
    // 202605262 is newer.
    void version_reply_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text"); // the whole text
        QTest::addColumn<bool>("offered");
        const QString latest = QStringLiteral("Congratulations! You are now using the latest version.");
        QTest::newRow("equal") << 200 << QByteArray("{\"internal_num\":202605261,\"version\":\"0.12.0\"}")
                               << latest << false;
        // The number is sent as JSON text here and as a plain number in the row above; both forms
        // must be read.
        QTest::newRow("older") << 200 << QByteArray("{\"internal_num\":\"202605260\"}") << latest << false;
        // internal_num alone decides: without it the reply counts as up to date, even though
        // version says 0.13.0.
        QTest::newRow("absent") << 200 << QByteArray("{\"version\":\"0.13.0\"}") << latest << false;
        // Both the ASCII semicolon and the full-width one split the release note, so this note of
        // three parts must show as three lines.
        QTest::newRow("newer as text")
            << 200
            << QByteArray("{\"internal_num\":\"202605262\",\"version\":\"0.13.0\",\"release_note\":"
                          "\"修复问题;提升速度；界面优化\","
                          "\"package_url\":\"https://fund.tamrel.example/d/installer.exe\"}")
            << QStringLiteral("ZoduruRoze - Friendly Reminder:,\n"
                              "    The current software version is not the latest version!\n"
                              "    \n"
                              "The latest version is V0.13.0(Internal version number:202605262)，\n"
                              "    \n"
                              "Update details:\n"
                              "修复问题\n提升速度\n界面优化\n"
                              "    ")
            << true;
        // A 2xx status is not enough: 204 carries no version data and is reported as a failure.
        QTest::newRow("status 204")
            << 204 << QByteArray()
            << QStringLiteral("Check version - data request failed:服务返回了意外的状态（HTTP 204）")
            << false;
        QTest::newRow("status 500") << 500 << QByteArray("{\"error\":\"x\"}")
                                    << QStringLiteral(
                                           "Check version - data request failed:服务器内部错误（HTTP 500）")
                                    << false;
        QTest::newRow("not json") << 200 << QByteArray("<html>")
                                  << QStringLiteral(
                                         "Check version - data request failed:返回内容不是有效的 JSON")
                                  << false;
        // An array is neither a number nor text, so this is an unreadable reply, unlike a missing
        // number, which passes as up to date.
        QTest::newRow("bad number")
            << 200 << QByteArray("{\"internal_num\":[1]}")
            << QStringLiteral("Check version - data request failed:the version information cannot be read")
            << false;
        // The number is newer and an address is given, but version and release_note are absent, so
        // the reply is refused and nothing is offered.
        QTest::newRow("newer without note")
            << 200 << QByteArray("{\"internal_num\":202605262,\"package_url\":\"https://x.example/a.exe\"}")
            << QStringLiteral("Check version - data request failed:the version information cannot be read")
            << false;
    }
    void version_reply()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QFETCH(bool, offered);
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        service->set_reply(QStringLiteral("/common/version"), status, body);

        UpdateDialog dialog;
        dialog.btn_check->click();
        QVERIFY(wait_for_text(dialog));
        QCOMPARE(dialog.text_info->toPlainText(), text);
        QCOMPARE(dialog.btn_update->isEnabled(), offered);
        QVERIFY(!dialog.btn_restart->isEnabled());
        // The address is stored exactly when the update is offered, so a refused or up-to-date
        // reply leaves nothing to download.
        QCOMPARE(dialog.download_url.isEmpty(), !offered);

        const ServiceRequest request = service->last_request(QStringLiteral("/common/version"));
        QCOMPARE(request.query_value(QStringLiteral("app_name")), QStringLiteral("zodururoze"));
        QCOMPARE(request.query_value(QStringLiteral("platform")), QStringLiteral("linux"));
        // The version check must go out without credentials.
        QVERIFY(!request.has_header("Authorization"));
    }

    void later_up_to_date_check_keeps_the_offer()
    {
        LocalServiceFixture service;
        // The final 1 limits this reply to one request; the second check then gets the service's
        // usual answer.
        service->set_reply(QStringLiteral("/common/version"), 200,
                           "{\"internal_num\":202605262,\"version\":\"0.13.0\",\"release_note\":\"a\","
                           "\"package_url\":\"https://x.example/a.exe\"}",
                           1);
        UpdateDialog dialog;
        dialog.btn_check->click();
        QVERIFY(wait_for_text(dialog));
        QVERIFY(dialog.btn_update->isEnabled());
        // Emptied so that the next wait sees the second reply and not the text of the first.
        dialog.text_info->clear();
        dialog.btn_check->click(); // the stand-in's own answer: the running build
        QVERIFY(wait_for_text(dialog));
        QCOMPARE(dialog.text_info->toPlainText(),
                 QStringLiteral("Congratulations! You are now using the latest version."));
        // Being told "latest" must not withdraw the earlier offer: both the button and the address
        // remain.
        QVERIFY(dialog.btn_update->isEnabled());
        QCOMPARE(dialog.download_url, QStringLiteral("https://x.example/a.exe"));
    }

    void download_through_the_dialog()
    {
        // Declared before the dialog so that the download lands under this temporary home, and
        // destroyed after it.
        TempHome home;
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        // One above the running build, so the service's own version answer becomes an offer with a
        // package address.
        service->with_state([](ServiceState &state) { state.version_internal_num = 202605262; });
        MsgBox::Recorder boxes;

        UpdateDialog dialog;
        dialog.btn_check->click();
        QVERIFY(wait_for_text(dialog));
        QVERIFY(dialog.btn_update->isEnabled());

        dialog.btn_update->click();
        QVERIFY(dialog.update_thread);
        DownloadThread *first = dialog.update_thread;
        QVERIFY(!dialog.btn_update->isEnabled());
        // Called directly because click() does nothing on a disabled button; the slot itself has
        // to refuse a second start.
        dialog.on_btn_update_clicked(); // ignored while the first runs
        QCOMPARE(dialog.update_thread, first);
        QVERIFY(wait_for_download(dialog));

        const QString installer =
            home.path() + QStringLiteral("/zodururoze/download_cache/last_rirevodor.exe");
        QCOMPARE(dialog.file_name, installer);
        QCOMPARE(QFileInfo(installer).size(), qint64(3000));
        QCOMPARE(dialog.progress_bar->value(), 100);
        QCOMPARE(dialog.text_info->toPlainText(), QStringLiteral("Update file download complete"));
        QVERIFY(dialog.btn_restart->isEnabled());
        QVERIFY(dialog.btn_update->isEnabled());
        // A single request confirms that the ignored second call started no transfer of its own.
        QCOMPARE(service->request_count(QStringLiteral("/download/installer.exe")), 1);

        // This system cannot check the installer's signature: it is not started and the program stays.
        dialog.btn_restart->click();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.shown().first().title, QStringLiteral("Error"));
        QCOMPARE(boxes.shown().first().icon, QMessageBox::Critical);
        QCOMPARE(
            boxes.shown().first().text,
            QStringLiteral("Failed to run the installer:the installer's signature cannot be checked on this "
                           "system"));
    }

    void restart_without_download()
    {
        MsgBox::Recorder boxes;
        UpdateDialog dialog;
        // The restart button is disabled in a new dialog, so the slot is called directly to reach
        // its own check for a missing installer.
        dialog.on_btn_restart_clicked();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.texts().first(),
                 QStringLiteral("Failed to run the installer:no installer has been downloaded"));
    }

    void unwritable_download_folder()
    {
        TempHome home;
        QFile blocker(home.path() + QStringLiteral("/zodururoze"));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        MsgBox::Recorder boxes;

        UpdateDialog dialog;
        // Setting the address by hand skips the version check. No service is needed, since the
        // folder step fails before a thread exists.
        dialog.download_url = QStringLiteral("https://x.example/a.exe");
        dialog.on_btn_update_clicked();
        QCOMPARE(boxes.titles(), QStringList{QStringLiteral("Error")});
        // The file in the way is named, not a permission.
        const QString file = home.path() + QStringLiteral("/zodururoze");
        QCOMPARE(
            boxes.texts().first(),
            QStringLiteral("A file stands where the local data folder should be, so the folder cannot be "
                           "made. Please move or rename this file:") +
                file);
        QCOMPARE(dialog.text_info->toPlainText(),
                 QStringLiteral("(") + file + QStringLiteral(")A file stands where the folder should be."));
        QVERIFY(!dialog.update_thread);
        QVERIFY(dialog.file_name.isEmpty());
    }

    void progress_slot_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("bar");
        QTest::addColumn<bool>("complete");
        QTest::newRow("99") << 99 << 99 << false;
        QTest::newRow("100") << 100 << 100 << true;
        // 101 is out of range: the bar stays at the earlier 40 and the download does not count as
        // complete.
        QTest::newRow("101") << 101 << 40 << false;
    }
    void progress_slot()
    {
        QFETCH(int, value);
        QFETCH(int, bar);
        QFETCH(bool, complete);
        UpdateDialog dialog;
        // A known starting value lets an ignored update be told apart from one that resets the bar
        // to 0.
        dialog.download_update(40);
        dialog.download_update(value);
        QCOMPARE(dialog.progress_bar->value(), bar);
        QCOMPARE(dialog.btn_restart->isEnabled(), complete);
        QCOMPARE(dialog.text_info->toPlainText(), complete ? QStringLiteral("Download complete") : QString());
    }

    void closing_stops_a_running_download()
    {
        TempHome home;
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        // The request is received but never answered, which keeps the download running until it is
        // cancelled.
        service->set_no_answer(QStringLiteral("/download/installer.exe"));

        UpdateDialog dialog;
        dialog.download_url = service.url(QStringLiteral("/download/installer.exe"));
        dialog.show();
        dialog.on_btn_update_clicked();
        QVERIFY(dialog.is_downloading());
        // Waits until the request has reached the service, so that closing interrupts a transfer
        // under way and not one yet to begin.
        QVERIFY(service.wait_for_requests(1, 3000, QStringLiteral("/download/installer.exe")));

        // Ended by the cancel, not by the transfer's own stall time-out: its text says so.
        dialog.reject();
        QVERIFY(!dialog.is_downloading());
        // The thread has already stopped when reject() returns, but its failure text may still
        // need the event loop to arrive, hence the retrying compare.
        QTRY_COMPARE(dialog.text_info->toPlainText(),
                     QStringLiteral("Failed to update file:the download was cancelled"));
        QVERIFY(
            !QFile::exists(home.path() + QStringLiteral("/zodururoze/download_cache/last_rirevodor.exe")));
    }
};

// Creates the QApplication that widgets need and runs the slots. The .moc include after it is
// required because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestUpdateDialog)
#include "tst_update_dialog.moc"
