/*
 * Checks the logging chain from record to output: a formatter turns a record into one line, and a
 * named logger passes records at or above its level to handlers that write to a text view or a
 * file. The handlers here are local objects added by address, so the tests remove them from the
 * logger before they go out of scope.
 */
#include "common/clock.h"
#include "components/edit_logger.h"

#include "temp_home.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>

class TestLogging : public QObject
{
    Q_OBJECT

private slots:
    // Runs after a test that stopped at a failed check too, so a fixed time cannot reach the next
    // test.
    void cleanup() { Clock::reset(); }

    void format_line()
    {
        LogFormatter formatter;
        // The message looks like a placeholder and must come out as it stands; 42 ms is padded to
        // 042.
        LogRecord record{LogLevel::Warning, "50% %(message)s done",
                         QDateTime(QDate(2026, 5, 26), QTime(14, 3, 7, 42))};
        QCOMPARE(formatter.format(record),
                 QStringLiteral("2026-05-26 14:03:07,042 - WARNING - 50% %(message)s done"));
    }

    void text_view_gets_each_record()
    {
        QTextEdit view;
        view.setPlainText("earlier");
        Logger &logger = Logger::get("tst_view_logger");
        logger.set_level(LogLevel::Debug);
        QTextEditLogger bare(&view);
        logger.add_handler(&bare);
        logger.info("one");
        // Had the view taken this as markup, toPlainText would lose the tags.
        logger.debug("<b>two</b>");
        logger.error("three");
        QCOMPARE(view.toPlainText(), QStringLiteral("earlier\none\n<b>two</b>\nthree"));

        // A second sink with a formatter on the same view: each record twice.
        auto formatter = std::make_shared<LogFormatter>();
        QTextEditLogger formatted(&view);
        formatted.set_formatter(formatter);
        logger.add_handler(&formatted);
        Clock::set_fixed(QDateTime(QDate(2026, 5, 26), QTime(1, 2, 3)));
        logger.info("four");
        QVERIFY(view.toPlainText().endsWith("four\n2026-05-26 01:02:03,000 - INFO - four"));

        logger.remove_handler(&bare);
        logger.remove_handler(&formatted);
        logger.info("five");
        QVERIFY(!view.toPlainText().contains("five"));
        QVERIFY(view.toPlainText().startsWith("earlier\none"));
    }

    void file_sink_owner_only_and_truncated()
    {
        TempHome home;
        const QString path = home.path() + "/sync.log";
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old line\n");
        }
        // The file exists beforehand with text and a read right for others, so opening it has to
        // drop both.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        Logger &logger = Logger::get("tst_file_logger");
        logger.set_level(LogLevel::Info);
        {
            FileLogHandler file(path);
            QVERIFY(file.is_open());
            file.set_formatter(std::make_shared<LogFormatter>());
            logger.add_handler(&file);
            logger.debug("hidden");
            logger.info("同步开始");
            logger.remove_handler(&file);
        }
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(written.readAll());
        // The anchors cover the whole file: a leftover old line or the debug record would break
        // the match.
        QVERIFY2(QRegularExpression(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} - INFO - 同步开始\n$)")
                     .match(text)
                     .hasMatch(),
                 qPrintable(text));
        QCOMPARE(QFile::permissions(path) &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFileDevice::Permissions());
    }
};

// QTextEdit is a widget, so this test needs a full QApplication.
QTEST_MAIN(TestLogging)
#include "tst_logging.moc"
