/*
 * Shows the window that looks for a newer build, downloads its installer and starts it. Each step
 * opens the next: a reply with a higher build number fills download_url and enables the download
 * button, that button sets file_name and starts a DownloadThread, and the value 100 from the
 * thread enables the install button. The install handler verifies the file before it launches it.
 * Closing or destroying the dialog stops its download threads first.
 */
#include "update_dialog.h"

#include "download_thread.h"
#include "installer_verifier.h"
#include "platform_info.h"

#include "common/settings.h"
#include "common/utils.h"
#include "components/msg_box.h"
#include "services/updates.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QIcon>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

UpdateDialog::UpdateDialog() : QDialog(nullptr), internal_version(Settings::INTERNAL_VERSION)
{
    // open_window and HelpDialogs::open_update change this to application modality before they
    // show the dialog.
    setWindowModality(Qt::WindowModal);
    setWindowTitle(tr("Updater"));
    setWindowIcon(QIcon(QStringLiteral(":/assets/icons/logo.png")));
    setFixedSize(640, 480);

    auto *hbox = new QHBoxLayout();
    btn_check = new QPushButton(tr("Check update"), this);
    btn_check->setObjectName(QStringLiteral("btn_check"));
    connect(btn_check, &QPushButton::clicked, this, &UpdateDialog::on_btn_check_clicked);
    btn_update = new QPushButton(tr("Start download"), this);
    btn_update->setObjectName(QStringLiteral("btn_update"));
    // Stays off until a version reply has supplied a download address.
    btn_update->setEnabled(false);
    connect(btn_update, &QPushButton::clicked, this, &UpdateDialog::on_btn_update_clicked);
    hbox->addWidget(btn_check);
    hbox->addWidget(btn_update);

    text_info = new QPlainTextEdit(this);
    text_info->setObjectName(QStringLiteral("text_info"));
    text_info->setReadOnly(true);

    progress_bar = new QProgressBar(this);
    progress_bar->setObjectName(QStringLiteral("progress_bar"));
    // Matches the 0 to 100 of DownloadThread::progress_value, so %p shows the same figure.
    progress_bar->setRange(0, 100);
    progress_bar->setValue(0);
    progress_bar->setTextVisible(true);
    progress_bar->setFormat(tr(" Download progress:%p%"));

    btn_restart = new QPushButton(tr("Close this app and install the update"), this);
    btn_restart->setObjectName(QStringLiteral("btn_restart"));
    // Turned on only by download_update, when the value 100 arrives.
    btn_restart->setEnabled(false);
    connect(btn_restart, &QPushButton::clicked, this, &UpdateDialog::on_btn_restart_clicked);

    auto *vbox = new QVBoxLayout();
    // The layouts are made without a parent; addLayout and setLayout hand them over to the dialog,
    // which then owns them.
    vbox->addLayout(hbox);
    vbox->addWidget(text_info);
    vbox->addWidget(progress_bar);
    vbox->addWidget(btn_restart, 0, Qt::AlignRight);
    setLayout(vbox);
}

UpdateDialog::~UpdateDialog()
{
    // Covers a dialog destroyed without passing through done. Left to the QObject destructor, the
    // child threads would be cancelled and waited for one after another.
    stop_download();
}

UpdateDialog *UpdateDialog::open_window()
{
    auto *dialog = new UpdateDialog;
    // The dialog deletes itself on closing, so a caller must neither delete it nor use the
    // returned pointer after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show(); // open() would make it window-modal, over no window
    return dialog;
}

QString UpdateDialog::download_directory()
{
    return QDir::homePath() + QStringLiteral("/zodururoze/download_cache/");
}

bool UpdateDialog::is_downloading() const
{
    // Also false before the first download, when there is no thread yet.
    return update_thread && update_thread->isRunning();
}

void UpdateDialog::on_btn_check_clicked()
{
    check_app_version();
}

void UpdateDialog::check_app_version()
{
    // The service is asked with the lower-case name: "Windows" goes out as "windows".
    request_query_version(PlatformInfo::system_name().toLower());
}

void UpdateDialog::request_query_version(const QString &os_name)
{
    // Failures are written into the dialog's text, not shown in a box.
    const QString prefix = tr("Check version - data request failed:");
    services::fetch_version(
        os_name, prefix, this,
        [this](const services::VersionInfo &info) { handle_query_version_response(info); },
        [this](const services::Failure &failure) {
            // A failure at the records gets the dialog's own translated text, since the reader's
            // message is plain English; network and status failures already carry the prefix in
            // failure.text.
            if (failure.stage == services::Stage::Records)
                text_info->setPlainText(unreadable_text());
            else
                text_info->setPlainText(failure.text);
        });
}

// Shared by two cases: a reply whose records cannot be read, and a newer build that lacks its
// notes or its package address.
QString UpdateDialog::unreadable_text()
{
    return tr("Check version - data request failed:%1").arg(tr("the version information cannot be read"));
}

void UpdateDialog::handle_query_version_response(const services::VersionInfo &version)
{
    const QString unreadable = unreadable_text();
    // Equal builds count as up to date: with build 157 installed, a reply of 157 or 0 ends here
    // and 158 goes on. An address from an earlier check is left as it was.
    if (internal_version >= version.internal_num) {
        text_info->setPlainText(tr("Congratulations! You are now using the latest version."));
        return;
    }
    // Tested only for a newer build, so a reply about the current one may lack both fields.
    if (!version.release_note || !version.package_url) {
        text_info->setPlainText(unreadable);
        return;
    }
    // The three-argument arg below fills all places in one pass, so a "%1" inside the notes stays
    // as it is.
    const QString &release_note = *version.release_note;

    // %1 version, %2 internal version number, %3 release notes; the indents are four blanks.
    const QString text = tr("ZoduruRoze - Friendly Reminder:,\n"
                            "    The current software version is not the latest version!\n"
                            "    \n"
                            "The latest version is V%1(Internal version number:%2)，\n"
                            "    \n"
                            "Update details:\n"
                            "%3\n"
                            "    ")
                             .arg(version.version_text, version.internal_text, release_note);
    text_info->setPlainText(text);
    // Serves the next download; a thread already running keeps the address it copied.
    download_url = *version.package_url;
    // During a download the button stays off, and on_download_finished turns it on again.
    if (!is_downloading())
        btn_update->setEnabled(true);
}

// Returns the folder, made if needed, or a null string after an error box; the caller tests for
// the null string.
QString UpdateDialog::build_download_directory()
{
    const QString folder = download_directory();
    // QDir::exists is false when a plain file has this name, so that case goes on to mkpath and,
    // when that fails, to the error box.
    if (QDir(folder).exists())
        return folder;
    if (QDir().mkpath(folder))
        return folder;
    // A non-empty result names a file standing in the way, and the box then asks to move it;
    // otherwise the text speaks of write permission.
    const QString in_the_way = Utils::blocking_file(folder);
    MsgBox::simple_message_box(
        nullptr, tr("Error"),
        in_the_way.isEmpty()
            ? tr("Failed to create the local directory. Please check if you have write permission "
                 "for this directory:%1")
                  .arg(folder)
            : tr("A file stands where the local data folder should be, so the folder cannot be made. "
                 "Please move or rename this file:%1")
                  .arg(in_the_way),
        QStringLiteral("critical"));
    return QString();
}

void UpdateDialog::on_btn_update_clicked()
{
    // A second thread beside a running one could write into the same ".part" file.
    if (is_downloading() || download_url.isEmpty())
        return;
    const QString folder = build_download_directory();
    // The box has been closed by now; the cause is repeated in the dialog's text so that it stays
    // readable.
    if (folder.isNull()) {
        const QString in_the_way = Utils::blocking_file(download_directory());
        text_info->setPlainText(in_the_way.isEmpty()
                                    ? tr("(%1)No write permission.").arg(download_directory())
                                    : tr("(%1)A file stands where the folder should be.").arg(in_the_way));
        return;
    }
    // Has to be set before the thread is built, because its constructor copies the value.
    file_name = QDir(folder).filePath(installer_file_name());

    // The finished thread of an earlier download goes; the new one copies file_name and download_url.
    if (update_thread)
        update_thread->deleteLater();
    update_thread = new DownloadThread(this);
    // Connected before start, so even a run that fails at once is noticed.
    connect(update_thread, &QThread::finished, this, &UpdateDialog::on_download_finished);
    btn_update->setEnabled(false);
    // The earlier installer may be replaced during this run, so installing waits for a new 100.
    btn_restart->setEnabled(false);
    update_thread->start();
}

void UpdateDialog::on_download_finished()
{
    // finished() is emitted just before the thread counts as stopped: wait for that moment, so
    // the check below cannot see a still running thread and leave "Start download" disabled.
    if (auto *finished = qobject_cast<DownloadThread *>(sender()))
        finished->wait();
    // When the signal of an earlier thread arrives after a new download has begun, the button
    // stays off.
    if (!is_downloading())
        btn_update->setEnabled(!download_url.isEmpty());
}

void UpdateDialog::download_update(int value)
{
    progress_bar->setValue(value);
    // The thread sends 100 only after the file has its final name; while bytes still arrive, the
    // value is at most 99.
    if (value == 100) {
        btn_restart->setEnabled(true);
        text_info->setPlainText(tr("Download complete"));
    }
}

void UpdateDialog::show_tip(const QString &message)
{
    text_info->setPlainText(message);
}

void UpdateDialog::on_btn_restart_clicked()
{
    // Each branch that does not launch leaves its cause here for the one box at the end. The file
    // is verified at this click, not when the download ends, so the check sees it as it then
    // stands on disk.
    QString reason;
    if (is_downloading()) {
        reason = tr("the download has not finished");
    } else if (file_name.isEmpty()) {
        reason = tr("no installer has been downloaded");
    } else if (InstallerVerifier::verify(file_name, &reason)) {
        // A detached process outlives this program, which quits only when the installer has
        // started; otherwise the dialog stays open and shows the cause.
        if (QProcess::startDetached(QDir::fromNativeSeparators(file_name), {})) {
            QApplication::quit();
            return;
        }
        reason = tr("the installer could not be started");
    }
    MsgBox::simple_message_box(this, tr("Error"), tr("Failed to run the installer:%1").arg(reason),
                               QStringLiteral("critical"));
}

void UpdateDialog::stop_download()
{
    // Replaced threads that still wait for deleteLater are children too, so searching the children
    // finds more than update_thread alone.
    const auto threads = findChildren<DownloadThread *>(Qt::FindDirectChildrenOnly);
    // All are told to stop before the first wait, so they wind down together instead of adding up
    // their delays. The waiting blocks the dialog's thread until the last run has returned.
    for (DownloadThread *thread : threads)
        thread->cancel();
    for (DownloadThread *thread : threads)
        thread->wait();
}

// Accepting, rejecting and closing a visible QDialog all lead here, so the threads have ended
// before the dialog is hidden.
void UpdateDialog::done(int result)
{
    stop_download();
    QDialog::done(result);
}
