// The program folder as the start finds it: said in the log, never on the user's console.
#include "main_interface/option.h"

#include "stdout_capture.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QStringList>
#include <QTest>

namespace {

QStringList &logged()
{
    static QStringList lines;
    return lines;
}

void keep_line(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    logged().append(QString::fromLatin1(context.category) + QStringLiteral(": ") + message);
}

} // namespace

class TestProgramFolder : public QObject
{
    Q_OBJECT

private slots:
    // The first look-up of the run (the one the start makes) prints nothing on the standard output;
    // its line goes to the log, where the start's info lines are asked for.
    void program_folder_told_in_the_log_only()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("tamrel.start.info=true"));
        const QtMessageHandler previous = qInstallMessageHandler(keep_line);
        StdoutCapture out;
        const QString folder = basedir();
        const QString printed = out.text();
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(folder, QCoreApplication::applicationDirPath());
        QCOMPARE(printed, QString());
        QCOMPARE(logged(), QStringList{QStringLiteral("tamrel.start: running from the program folder")});
    }
};

QTEST_MAIN(TestProgramFolder)
#include "tst_program_folder.moc"
