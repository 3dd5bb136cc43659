// The single-instance guard across two processes: the test process is the first instance; it
// starts itself again with --second-start, which runs the real start-up and must be refused.
#include "main_interface/single_application.h"
#include "main_interface/start_up.h"

#include "components/msg_box.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <cstdio>

class TestSingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit TestSingleInstance(SingleApplication *app) : app_(app) {}

private:
    // Runs a second start of this executable; returns its exit code and fills its output.
    int second_start(QString *output)
    {
        QProcess process;
        process.setProgram(QCoreApplication::applicationFilePath());
        process.setArguments({QStringLiteral("--second-start")});
        process.start();
        if (!process.waitForFinished(30000))
            return -1;
        *output = QString::fromUtf8(process.readAllStandardOutput());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }

private slots:
    void first_instance_listens()
    {
        QVERIFY(!app_->is_running());
        QVERIFY(app_->local_server() != nullptr);
        QVERIFY(app_->local_server()->isListening());
        QCOMPARE(app_->server_name(), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    }

    void second_start_before_registration_changes_nothing()
    {
        // Heard after the guard's own handler, connected when the guard began to listen.
        QSignalSpy connected(app_->local_server(), &QLocalServer::newConnection);
        QString output;
        QCOMPARE(second_start(&output), 0);
        QVERIFY2(output.contains(QStringLiteral("提示:|塔梅基金实例已在运行中!")), qPrintable(output));
        // The refused start's connection is handled and ignored here, with no window set, before the
        // next test sets one: taken and closed.
        QTRY_VERIFY(!connected.isEmpty());
        QVERIFY(!app_->local_server()->hasPendingConnections());
        QTRY_VERIFY(app_->local_server()->findChildren<QLocalSocket *>().isEmpty());
    }

    void second_start_is_refused_and_brings_window_forward()
    {
        QWidget window;
        app_->set_main_window(&window);
        QVERIFY(!window.isVisible());

        QString output;
        QCOMPARE(second_start(&output), 0);
        QVERIFY2(output.contains(QStringLiteral("提示:|塔梅基金实例已在运行中!")), qPrintable(output));
        QVERIFY(!output.contains(QStringLiteral("splash")));
        QTRY_VERIFY_WITH_TIMEOUT(window.isVisible(), 10000);

        // A minimised window is restored by the next start.
        window.showMinimized();
        QTRY_VERIFY(window.windowState() & Qt::WindowMinimized);
        QCOMPARE(second_start(&output), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!(window.windowState() & Qt::WindowMinimized), 10000);
        QVERIFY(window.isVisible());
        app_->set_main_window(nullptr);
    }

    void bring_forward_hook_replaces_default()
    {
        QWidget window;
        int calls = 0;
        app_->set_main_window(&window, [&calls] { ++calls; });
        QString output;
        QCOMPARE(second_start(&output), 0);
        QCOMPARE(second_start(&output), 0);
        QTRY_COMPARE_WITH_TIMEOUT(calls, 2, 10000);
        QVERIFY(!window.isVisible());
        app_->set_main_window(nullptr);
    }

private:
    SingleApplication *app_;
};

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--second-start") == 0) {
        // The refused start: run the real start-up with the boxes recorded instead of shown.
        MsgBox::Recorder boxes;
        const int status = start_up::run(argc, argv);
        for (const MsgBox::Shown &box : boxes.shown())
            std::printf("%s|%s\n", box.title.toUtf8().constData(), box.text.toUtf8().constData());
        return status;
    }
    SingleApplication app(argc, argv);
    TestSingleInstance test(&app);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_single_instance.moc"
