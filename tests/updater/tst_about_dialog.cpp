/*
 * Checks the about box's text and layout, the change log page and the discussion page, then the
 * HelpDialogs calls through which other windows open them. The text, layout and page tests build
 * the widgets directly and look inside them with findChild(). The opener tests cannot do that,
 * because the call returns only once its dialog is closed. They queue a zero timer first, which
 * runs inside the dialog's own event loop, notes what is on screen and closes it.
 */
#include "common/app_version.h"
#include "main_interface/about_dlg.h"
#include "updater/help_dialogs.h"

#include <QApplication>
#include <QTimer>

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QTest>
#include <QTextEdit>

class TestAboutDialog : public QObject
{
    Q_OBJECT

private slots:
    // Holds every line to a fixed position, so a line added to or removed from the text shifts all
    // the checks after it. The count is compared first because at() must not be called past the
    // end of the list.
    void information_lines()
    {
        const QString text = AboutBasicWidget::information_text();
        QVERIFY(text.endsWith(QLatin1Char('\n')));
        // The text ends in a newline, and splitting it as it stands would give an empty 27th item,
        // so that last character is dropped first.
        const QStringList lines = text.chopped(1).split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 26);
        QCOMPARE(lines.at(0), QStringLiteral("塔梅基金"));
        QCOMPARE(lines.at(1), QStringLiteral("基金有风险,投资须谨慎!"));
        QCOMPARE(lines.at(2), QString());
        // The macro is joined to its neighbours as adjacent string literals, so it must stay a
        // literal. The date is spelled out here and has to change together with the one in the
        // text.
        QCOMPARE(lines.at(3), QStringLiteral("version: " TAMREL_VERSION_TEXT " (2026-05-26)"));
        QCOMPARE(lines.at(4), AboutBasicWidget::website_line());
        QCOMPARE(lines.at(5), AboutBasicWidget::contact_line());
        QCOMPARE(lines.at(6), QString());
        QCOMPARE(lines.at(7), AboutBasicWidget::rights_notice());
        QCOMPARE(lines.at(8), QStringLiteral("        "));
        QCOMPARE(lines.at(9), QStringLiteral("----------"));
        QCOMPARE(lines.at(10), QStringLiteral("Operating System Information:"));
        QCOMPARE(lines.at(11), QStringLiteral("Operating System Type:") + QSysInfo::prettyProductName());
        QCOMPARE(lines.at(12),
                 QStringLiteral("Operating system bit version:('%1bit', 'ELF')").arg(QSysInfo::WordSize));
        QCOMPARE(lines.at(13), QStringLiteral("System Kernel：") + QSysInfo::kernelType() +
                                   QStringLiteral(" ") + QSysInfo::kernelVersion());
        QCOMPARE(lines.at(14),
                 QStringLiteral("Processor architecture:") + QSysInfo::currentCpuArchitecture());
        QCOMPARE(lines.at(15),
                 QStringLiteral("Compiler Processor Architecture:") + QSysInfo::buildCpuArchitecture());
        // Only the label is compared, since the rest depends on the machine. The compiler lines
        // below are treated likewise.
        QVERIFY(lines.at(16).startsWith(QStringLiteral("Processor Information:")));
        QCOMPARE(lines.at(17), QStringLiteral("Application Binary Interface type") + QSysInfo::buildAbi());
        QCOMPARE(lines.at(18), QStringLiteral("----------"));
        QCOMPARE(lines.at(19), QStringLiteral("C++ Information:"));
        QVERIFY(lines.at(20).startsWith(QStringLiteral("C++ Version:C++20")));
        QVERIFY(lines.at(21).startsWith(QStringLiteral("C++ Compiler:")));
        QVERIFY(lines.at(22).startsWith(QStringLiteral("C++ Achieve:")));
        QCOMPARE(lines.at(23), QStringLiteral("----------"));
        // qVersion() is the Qt library loaded at run time and QT_VERSION_STR the one compiled
        // against, so the two lines may rightly differ.
        QCOMPARE(lines.at(24), QStringLiteral("QT Version:") + QString::fromLatin1(qVersion()));
        QCOMPARE(lines.at(25), QStringLiteral("Qt Widgets Version:") + QStringLiteral(QT_VERSION_STR));
    }

    void dialog_layout()
    {
        AboutDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("About"));
        QCOMPARE(dialog.minimumSize(), QSize(640, 620));
        QCOMPARE(dialog.maximumSize(), QSize(640, 620));
        auto *tabs = dialog.findChild<AboutWidget *>();
        QVERIFY(tabs);
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Basic"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Changelog"));
        QCOMPARE(tabs->currentIndex(), 0);
        auto *info = dialog.findChild<QPlainTextEdit *>(QStringLiteral("edit_info"));
        QVERIFY(info && info->isReadOnly());
        QCOMPARE(info->toPlainText(), AboutBasicWidget::information_text());

        // Shown first, as the final check would pass on a dialog that had never been visible.
        // click() runs its slots before it returns, so no waiting is needed after it.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("btn_ok"));
        QVERIFY(ok);
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        ok->click();
        QVERIFY(!dialog.isVisible());
    }

    // The program folder's change log (copied there by the build) is shown formatted.
    void change_log_is_formatted()
    {
        QVERIFY2(QFile::exists(AboutChangeLog::change_log_path()),
                 qPrintable(AboutChangeLog::change_log_path()));
        AboutChangeLog page;
        auto *log = page.findChild<QTextEdit *>(QStringLiteral("te_log"));
        QVERIFY(log);
        QVERIFY(log->isReadOnly());
        const QString shown = log->toPlainText();
        QVERIFY(shown.startsWith(QStringLiteral("更新日志")));
        // A log loaded as plain text would still show any heading and bold markers it uses.
        QVERIFY(!shown.contains(QStringLiteral("## ")));
        QVERIFY(!shown.contains(QStringLiteral("**")));
        QVERIFY(log->document()->toHtml().contains(QStringLiteral("font-weight")));
    }

    // The start window opens the about box through HelpDialogs.
    void opener_for_other_windows()
    {
        QString shown_title;
        // Must be queued before open_about(), which blocks until the box is closed. If no modal
        // window turns up, the title stays empty and the comparison below fails.
        QTimer::singleShot(0, [&shown_title]() {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal) {
                shown_title = modal->windowTitle();
                modal->close();
            }
        });
        QVERIFY(HelpDialogs::open_about());
        QCOMPARE(shown_title, QStringLiteral("About"));
    }

    void discussion_page()
    {
        AboutDiscuss page;
        auto *link = page.findChild<QLineEdit *>(QStringLiteral("edit_link"));
        QVERIFY(link && link->isReadOnly());
        QCOMPARE(link->text(),
                 QStringLiteral("Open the link to join the group chat [ReridaZuzur Official Group]:") +
                     AboutDiscuss::group_link());

        // The start window shows it in a "Need help" dialog of its own.
        QWidget owner;
        QString shown_title;
        // These start at values that fail the checks below, so a dialog that never appears cannot
        // pass. They are filled while the dialog is open, as it may be gone once open_discuss()
        // returns.
        bool has_page = false;
        QWidget *shown_parent = nullptr;
        QTimer::singleShot(0, [&]() {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal) {
                shown_title = modal->windowTitle();
                has_page = modal->findChild<AboutDiscuss *>() != nullptr;
                shown_parent = modal->parentWidget();
                modal->close();
            }
        });
        QVERIFY(HelpDialogs::open_discuss(&owner));
        QCOMPARE(shown_title, QStringLiteral("Need help"));
        QVERIFY(has_page);
        QCOMPARE(shown_parent, &owner);
    }
};

QTEST_MAIN(TestAboutDialog)
#include "tst_about_dialog.moc"
