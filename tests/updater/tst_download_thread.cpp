/*
 * Runs DownloadThread against a local service and checks the file it leaves as well as the texts
 * and percentages it reports. A test builds a Run from an address and a target path, starts it,
 * waits for the thread to end and then reads the recorded reports. Success must replace the target
 * with the served bytes, while failure must leave an older installer as it was. The tests that
 * look for a leftover .part file expect none, whether the download succeeded, failed or was
 * cancelled.
 */
#include "local_service_fixture.h"
#include "temp_home.h"

#include "updater/communicate.h"
#include "updater/download_thread.h"
#include "updater/update_dialog.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

// Rebuilds the body expected from the local service for a given size, so both must use the same
// formula. Byte 2 is 2 * 31 + 7 = 69, and byte 9 is 286, which wraps to 30. The first two bytes
// are then overwritten with the MZ mark of a Windows executable, unless the body is too short to
// hold it.
QByteArray expected_installer(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + 7) & 0xff);
    if (size >= 2) {
        bytes[0] = 'M';
        bytes[1] = 'Z';
    }
    return bytes;
}

// A file that cannot be opened gives a marker text instead of empty bytes, so a missing file is
// not mistaken for an empty one.
QByteArray read_file(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A failed QVERIFY leaves only this helper: the calling test is marked failed but runs on. The
// file is flushed and closed as it goes out of scope, before the download starts.
void write_file(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// One download thread of a dialog, with its reports recorded.
struct Run
{
    // Declared first and so destroyed last, after both spies; the thread holds this dialog's
    // address.
    UpdateDialog dialog;
    DownloadThread *thread = nullptr;
    std::unique_ptr<QSignalSpy> tips;
    std::unique_ptr<QSignalSpy> values;

    Run(const QString &url, const QString &file)
    {
        dialog.download_url = url;
        dialog.file_name = file;
        thread = new DownloadThread(&dialog);
        thread->connect_timeout_ms = 2000;
        thread->stall_timeout_ms = 2000;
        // The spies are attached before the thread is started, so the very first tip is recorded
        // too.
        tips = std::make_unique<QSignalSpy>(thread->signals_.get(), &Communicate::tipSignal);
        values = std::make_unique<QSignalSpy>(thread->signals_.get(), &Communicate::downloadUpdateSignal);
    }
    // Returns false if the thread is still running after timeout_ms. wait() blocks this thread's
    // event loop, so anything the worker has queued for it is delivered only by processEvents()
    // afterwards.
    bool run_to_end(int timeout_ms = 10000)
    {
        thread->start();
        const bool ended = thread->wait(timeout_ms);
        QCoreApplication::processEvents();
        return ended;
    }
    QStringList tip_texts() const
    {
        QStringList texts;
        for (const auto &args : *tips)
            texts << args.at(0).toString();
        return texts;
    }
    QList<int> value_list() const
    {
        QList<int> list;
        for (const auto &args : *values)
            list << args.at(0).toInt();
        return list;
    }
};

} // namespace

class TestDownloadThread : public QObject
{
    Q_OBJECT

private slots:
    // The text rounds to two decimals and drops a trailing zero but keeps one decimal: 102400 of
    // 102500 is 99.902, shown as 99.9. The value is cut, not rounded, giving 99, so 100 is not
    // reported early. The last two rows are exact ties, 0.125 and 0.375, which go to the even
    // digit: 0.12 and 0.38.
    void progress_text_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<int>("value");
        QTest::newRow("3000 1st") << qint64(1024) << qint64(3000) << "34.13" << 34;
        QTest::newRow("3000 2nd") << qint64(2048) << qint64(3000) << "68.27" << 68;
        QTest::newRow("3000 3rd") << qint64(3000) << qint64(3000) << "100.0" << 100;
        QTest::newRow("2048 1st") << qint64(1024) << qint64(2048) << "50.0" << 50;
        QTest::newRow("102500 100th") << qint64(102400) << qint64(102500) << "99.9" << 99;
        QTest::newRow("102500 101st") << qint64(102500) << qint64(102500) << "100.0" << 100;
        QTest::newRow("half to even down") << qint64(1024) << qint64(819200) << "0.12" << 0;
        QTest::newRow("half to even up") << qint64(3072) << qint64(819200) << "0.38" << 0;
    }
    void progress_text()
    {
        QFETCH(qint64, count);
        QFETCH(qint64, size);
        QFETCH(QString, percent);
        QFETCH(int, value);
        QCOMPARE(DownloadThread::progress_text(count, size),
                 QStringLiteral("The file has been downloaded:(%1 Byte/%2 Byte) %3%")
                     .arg(count)
                     .arg(size)
                     .arg(percent));
        QCOMPARE(DownloadThread::progress_value(count, size), value);
    }

    void complete_download_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::newRow("3000 bytes") << qint64(3000);
        // A step of 1024 bytes is only about 0.34 percent of this size, so several steps share one
        // whole percentage and must not each be reported.
        QTest::newRow("300000 bytes") << qint64(300000);
    }
    void complete_download()
    {
        QFETCH(qint64, size);
        TempHome home;
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        const QString target = home.path() + QStringLiteral("/last_rirevodor.exe");
        // With a file already in place, the test shows that the download replaces it, not merely
        // that it can create one.
        write_file(target, "an older installer");

        Run run(service.url(QStringLiteral("/download/installer.exe?size=%1").arg(size)), target);
        QVERIFY(run.run_to_end());

        QCOMPARE(read_file(target), expected_installer(size));
        QVERIFY(!QFile::exists(target + QStringLiteral(".part")));
        const QStringList tips = run.tip_texts();
        // Start, at least one progress text and completion; this also keeps the index size() - 2
        // below in range.
        QVERIFY(tips.size() >= 3);
        QCOMPARE(tips.first(), QStringLiteral("Downloading update files..."));
        QCOMPARE(tips.at(tips.size() - 2),
                 QStringLiteral("The file has been downloaded:(%1 Byte/%1 Byte) 100.0%").arg(size));
        QCOMPARE(tips.last(), QStringLiteral("Update file download complete"));

        // One report per change of the whole percentage, rising, ending at 100.
        const QList<int> values = run.value_list();
        QVERIFY(!values.isEmpty());
        QCOMPARE(values.last(), 100);
        for (int i = 1; i < values.size(); ++i)
            QVERIFY2(values.at(i) > values.at(i - 1),
                     qPrintable(QStringLiteral("values not rising at %1").arg(i)));
        // Each value comes with one progress text, and the other two tips are start and
        // completion: values 34, 68 and 100 would make five tips.
        QCOMPARE(tips.size(), values.size() + 2);

        const ServiceRequest request = service->last_request(QStringLiteral("/download/installer.exe"));
        QCOMPARE(request.header("User-Agent"), QByteArray(REQUEST_USER_AGENT));
    }

    void failed_download_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");    // > 0: the path answers with this status and a body
        QTest::addColumn<QString>("cause"); // the last tip, whole
        const QString failed = QStringLiteral("Failed to update file:");
        QTest::newRow("missing length") << "/download/installer_no_length.exe" << 0
                                        << failed + "the server did not announce the file size";
        QTest::newRow("404 with a body")
            << "/download/installer.exe" << 404 << failed + "the server answered with status 404";
        QTest::newRow("500 with a body")
            << "/download/installer_error.exe" << 0 << failed + "the server answered with status 500";
        // Half of the 5000 bytes asked for arrive, which leaves the 2500 named in the text.
        QTest::newRow("truncated body") << "/download/installer_truncated.exe" << 0
                                        << failed + "transfer closed with 2500 bytes remaining to read";
        QTest::newRow("plain http elsewhere")
            << "http://example.com/installer.exe" << 0
            << failed +
                   "the download address is not a secure (https) address: http://example.com/installer.exe";
    }
    void failed_download()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, cause);
        TempHome home;
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        if (status > 0)
            service->set_reply(path, status, "{\"error\":\"no such package\"}");
        const QString target = home.path() + QStringLiteral("/last_rirevodor.exe");
        write_file(target, "an older installer");

        // A row starting with a slash is a path on the local service; any other is used whole as
        // the address.
        const QString url =
            path.startsWith(QLatin1Char('/')) ? service.url(path + QStringLiteral("?size=5000")) : path;
        Run run(url, target);
        QVERIFY(run.run_to_end());

        const QStringList tips = run.tip_texts();
        QCOMPARE(tips.first(), QStringLiteral("Downloading update files..."));
        QCOMPARE(tips.last(), cause);
        // A cut transfer may report progress before it fails (2500 of 5000 is 50), so the list
        // need not be empty, but it must not reach 100.
        QVERIFY(!run.value_list().contains(100));
        QCOMPARE(read_file(target), QByteArray("an older installer"));
        QVERIFY(!QFile::exists(target + QStringLiteral(".part")));
    }

    // An announced size of zero is a valid download, unlike a missing size, which fails above.
    // There is no percentage to work out from it, so only the start and completion tips come.
    void empty_body_completes_without_progress()
    {
        TempHome home;
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        const QString target = home.path() + QStringLiteral("/last_rirevodor.exe");
        Run run(service.url(QStringLiteral("/download/installer.exe?size=0")), target);
        QVERIFY(run.run_to_end());
        QCOMPARE(run.tip_texts(), QStringList({QStringLiteral("Downloading update files..."),
                                               QStringLiteral("Update file download complete")}));
        QVERIFY(run.value_list().isEmpty());
        // Checked apart from the size, because QFileInfo also gives 0 for a file that does not
        // exist.
        QVERIFY(QFile::exists(target));
        QCOMPARE(QFileInfo(target).size(), qint64(0));
    }

    void cancel_stops_a_waiting_download()
    {
        TempHome home;
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        service->set_no_answer(QStringLiteral("/download/installer.exe"));
        const QString target = home.path() + QStringLiteral("/last_rirevodor.exe");
        Run run(service.url(QStringLiteral("/download/installer.exe")), target);
        run.thread->stall_timeout_ms = 120000; // only the cancel can end it in this test
        run.thread->start();
        // Waits until the service has the request, so the cancel meets a thread waiting for its
        // answer and not one that has yet to connect.
        QVERIFY(service.wait_for_requests(1, 10000, QStringLiteral("/download/installer.exe")));

        // Ended by the cancel (the text says so), long before the stall time-out could end it.
        run.thread->cancel();
        // This limit is half the stall time-out set above, so the wait can succeed only if the
        // cancel ended the thread. Raising it past 120 s would lose that proof.
        QVERIFY(run.thread->wait(60000));
        QCoreApplication::processEvents();
        QCOMPARE(run.tip_texts().last(), QStringLiteral("Failed to update file:the download was cancelled"));
        // No older installer was written in this test, so the target must not exist at all.
        QVERIFY(!QFile::exists(target));
        QVERIFY(!QFile::exists(target + QStringLiteral(".part")));
    }
};

QTEST_MAIN(TestDownloadThread)
#include "tst_download_thread.moc"
