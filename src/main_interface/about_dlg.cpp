/*
 * Builds the about box and the discussion-group dialog and registers openers for both with
 * HelpDialogs before main runs. Each opening creates a new dialog, so the system details,
 * environment overrides and change log are read afresh. AboutDialog wraps a tab widget with the
 * information text and the change log, while AboutDiscuss is shown in a plain dialog of its own.
 * Maker details come from SiteLinks or from setting_or, which prefers an environment variable to
 * the built-in text.
 */
#include "about_dlg.h"

#include "option.h"

#include "common/settings.h"
#include "components/site_links.h"
#include "updater/help_dialogs.h"
#include "updater/platform_info.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QVersionNumber>
#include <QtGlobal>

namespace {

// Surrounding blanks are trimmed first, so a variable that is unset, empty or only spaces gives
// the fallback. With TAMREL_RIGHTS_NOTICE set to "  Demo  " the notice reads "Demo". The fallback
// is returned untrimmed.
QString setting_or(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable).trimmed();
    return value.isEmpty() ? fallback : value;
}

// Windows outside this module (the start window) open the about box through HelpDialogs. This file
// is part of every program that has the main window, so the opener is in place before any window.
[[maybe_unused]] const bool about_opener_registered = []() {
    // This runs during static initialisation, when there is no QApplication and no widget may be
    // created. The dialogs are therefore built inside the callables, at the time of opening.
    HelpDialogs::set_about_opener([]() {
        // A local object is enough because exec() returns only once the dialog is closed; its
        // child widgets are destroyed with it.
        AboutDialog dialog;
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.exec();
    });
    HelpDialogs::set_discuss_opener([](QWidget *parent) {
        QDialog dialog(parent);
        // A lambda has no tr() of its own, so the context is named by hand. Translations are
        // looked up by context and text together; changing either loses the translated title.
        dialog.setWindowTitle(QCoreApplication::translate("StartWidget", "Need help"));
        dialog.setWindowIcon(QIcon(QStringLiteral(":/assets/icons/logo.png")));
        auto *layout = new QVBoxLayout();
        // Created without a parent. The dialog becomes its owner when setLayout installs the
        // layout, and deletes it on leaving this function.
        layout->addWidget(new AboutDiscuss());
        dialog.setLayout(layout);
        dialog.exec();
    });
    return true;
}();

} // namespace

// ---- AboutDialog ---------------------------------------------------------------------------

AboutDialog::AboutDialog()
{
    setWindowTitle(tr("About"));
    setWindowIcon(QIcon(QStringLiteral(":/assets/icons/logo.png")));
    // The window cannot be resized, so longer content has to scroll inside the text boxes of the
    // tabs.
    setFixedSize(640, 620);

    auto *layout = new QVBoxLayout();
    layout->addWidget(new AboutWidget());

    auto *btn_ok = new QPushButton(tr("OK"));
    btn_ok->setObjectName(QStringLiteral("btn_ok"));
    btn_ok->setFixedWidth(80);
    btn_ok->setIcon(QIcon(QStringLiteral(":/assets/images/icons_finish.png")));
    layout->addWidget(btn_ok, 0, Qt::AlignCenter);
    // The slot's name fits Qt's automatic naming pattern, but nothing here calls
    // connectSlotsByName, so this connection is the one that makes the button work. Adding that
    // call as well would run the slot twice.
    connect(btn_ok, &QPushButton::clicked, this, &AboutDialog::on_btn_ok_clicked);

    setLayout(layout);
}

void AboutDialog::on_btn_ok_clicked()
{
    // Closing ends the exec() loop in which the opener is waiting.
    close();
}

// ---- AboutWidget ---------------------------------------------------------------------------

AboutWidget::AboutWidget()
{
    // addTab hands ownership of each page to the tab widget. The order of the calls fixes the tab
    // order, and index 0 below relies on the basic page being first.
    addTab(new AboutBasicWidget(), tr("Basic"));
    addTab(new AboutChangeLog(), tr("Changelog"));
    setTabShape(QTabWidget::Rounded);
    setTabPosition(QTabWidget::North);
    setCurrentIndex(0);
}

// ---- AboutBasicWidget ----------------------------------------------------------------------

AboutBasicWidget::AboutBasicWidget()
{
    auto *lbl_logo = new QLabel();
    lbl_logo->setObjectName(QStringLiteral("lbl_logo"));
    // The logo comes at the width the box shows it (150 pixels).
    const QPixmap logo(QStringLiteral(":/assets/icons/logo_about.png"));
    // If the picture cannot be loaded the label stays empty and the rest of the page is still
    // built.
    if (!logo.isNull())
        lbl_logo->setPixmap(logo);
    lbl_logo->setAlignment(Qt::AlignHCenter);

    auto *edit_info = new QPlainTextEdit();
    edit_info->setObjectName(QStringLiteral("edit_info"));
    edit_info->setReadOnly(true);
    // Read-only alone would still let the box take keyboard focus; this keeps it out of the Tab
    // order.
    edit_info->setFocusPolicy(Qt::NoFocus);
    // The text is a snapshot taken while the page is built and is not refreshed while the box is
    // open.
    edit_info->setPlainText(information_text());

    auto *layout = new QVBoxLayout();
    layout->addWidget(lbl_logo);
    layout->addWidget(edit_info);
    setLayout(layout);
}

QString AboutBasicWidget::website_line()
{
    return tr("Website: %1").arg(SiteLinks::website());
}

QString AboutBasicWidget::contact_line()
{
    // The "%1" must survive in every translation of this sentence, otherwise the address has no
    // place to go.
    return tr("E-mail: %1").arg(setting_or("TAMREL_CONTACT_EMAIL", QStringLiteral("support@tamrel.example")));
}

QString AboutBasicWidget::rights_notice()
{
    return setting_or("TAMREL_RIGHTS_NOTICE",
                      QStringLiteral("Copyright (C) 2026 Tamrel Software. All rights reserved."));
}

// Collects the lines in display order and joins them at the end. Lines with two values use the
// two-argument arg(), which replaces both markers in one pass, so a "%2" inside the first value is
// not taken for a marker. Chained arg() calls would lose that.
QString AboutBasicWidget::information_text()
{
    // The three numbers are joined with dots: 2, 5 and 1 give "2.5.1".
    const QString version =
        QVersionNumber(Settings::MAJOR_VERSION, Settings::MINOR_VERSION, Settings::REVISION_NUMBER)
            .toString();
    const QString rule = QStringLiteral("----------");
    // Fetched once and used as the name in four of the lines below, which keeps that block
    // consistent.
    const QString runtime = PlatformInfo::runtime_name();
    const QStringList lines{
        QStringLiteral("塔梅基金"),
        QStringLiteral("基金有风险,投资须谨慎!"),
        QString(),
        QStringLiteral("version: ") + version + QStringLiteral(" (") +
            QString::fromLatin1(Settings::PUBLISH_DATE) + QLatin1Char(')'),
        website_line(),
        contact_line(),
        QString(),
        rights_notice(),
        QStringLiteral("        "),
        rule,
        tr("Operating System Information:"),
        tr("Operating System Type:%1").arg(QSysInfo::prettyProductName()),
        tr("Operating system bit version:%1").arg(PlatformInfo::executable_architecture()),
        tr("System Kernel：%1 %2").arg(QSysInfo::kernelType(), QSysInfo::kernelVersion()),
        tr("Processor architecture:%1").arg(QSysInfo::currentCpuArchitecture()),
        tr("Compiler Processor Architecture:%1").arg(QSysInfo::buildCpuArchitecture()),
        tr("Processor Information:%1").arg(PlatformInfo::processor()),
        tr("Application Binary Interface type%1").arg(QSysInfo::buildAbi()),
        rule,
        // %1 is the runtime's or the library's name, %2 the value.
        tr("%1 Information:").arg(runtime),
        tr("%1 Version:%2").arg(runtime, PlatformInfo::runtime_version()),
        tr("%1 Compiler:%2").arg(runtime, PlatformInfo::runtime_compiler()),
        tr("%1 Achieve:%2").arg(runtime, PlatformInfo::runtime_implementation()),
        rule,
        tr("%1 Version:%2").arg(QStringLiteral("QT"), QString::fromLatin1(qVersion())),
        tr("%1 Version:%2").arg(PlatformInfo::qt_layer_name(), PlatformInfo::qt_layer_version()),
    };
    // The line feed is added after each entry, the last included, so the text ends with one; a
    // join() would leave it off. Empty entries become blank lines.
    QString text;
    for (const QString &line : lines)
        text += line + QLatin1Char('\n');
    return text;
}

// ---- AboutChangeLog ------------------------------------------------------------------------

AboutChangeLog::AboutChangeLog()
{
    te_log = new QTextEdit();
    te_log->setObjectName(QStringLiteral("te_log"));
    te_log->setReadOnly(true);
    te_log->setFocusPolicy(Qt::NoFocus);
    // Has to come after te_log is created, since it writes into that widget.
    set_change_log();

    auto *layout = new QVBoxLayout();
    layout->addWidget(te_log);
    setLayout(layout);
}

QString AboutChangeLog::change_log_path()
{
    // Only puts the path together from basedir(); whether the file exists is found out when it is
    // opened.
    return QDir(basedir()).filePath(QStringLiteral("assets/texts/change_log.txt"));
}

void AboutChangeLog::set_change_log()
{
    // A missing or unreadable file leaves the tab empty.
    QFile file(change_log_path());
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The bytes are decoded as UTF-8 whatever the system's code page, so the file must be saved in
    // that encoding for non-ASCII text to appear correctly.
    te_log->setMarkdown(QString::fromUtf8(file.readAll()));
    file.close();
}

// ---- AboutDiscuss --------------------------------------------------------------------------

AboutDiscuss::AboutDiscuss()
{
    auto *lbl_group = new QLabel();
    lbl_group->setObjectName(QStringLiteral("lbl_group"));
    const QPixmap picture(QStringLiteral(":/assets/images/qqgroup.png"));
    // Without the picture the link below remains usable, as the two do not depend on each other.
    if (!picture.isNull())
        lbl_group->setPixmap(picture);
    lbl_group->setAlignment(Qt::AlignHCenter);

    auto *edit_link = new QLineEdit();
    edit_link->setObjectName(QStringLiteral("edit_link"));
    // The link can be selected and copied but not edited.
    edit_link->setReadOnly(true);
    edit_link->setText(
        tr("Open the link to join the group chat [ReridaZuzur Official Group]:%1").arg(group_link()));

    auto *layout = new QVBoxLayout();
    layout->addWidget(lbl_group);
    layout->addWidget(edit_link);
    setLayout(layout);
}

QString AboutDiscuss::group_link()
{
    // The community page is computed even when the variable is set, because the fallback is an
    // ordinary argument; it is then simply dropped.
    return setting_or("TAMREL_GROUP_LINK", SiteLinks::website_page(QStringLiteral("/community")));
}
