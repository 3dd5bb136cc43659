#pragma once

#include <QDialog>
#include <QString>

class DownloadThread;
namespace services {
struct VersionInfo;
}
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The updater's window: asks the service for the newest version, shows what it brings, downloads
// its installer on a DownloadThread with a progress bar and starts the verified installer, which
// ends the program.
//
// One download at a time: "Start download" is disabled while one runs. Closing the dialog stops a
// running download and waits for its thread.
class UpdateDialog : public QDialog
{
    Q_OBJECT

public:
    UpdateDialog();
    ~UpdateDialog() override;

    // Opens the updater's window (application-modal) and returns at once, as the answer of a box
    // does; the window is deleted when it closes. Returns it.
    static UpdateDialog *open_window();

    // <home>/zodururoze/download_cache/ (with the trailing "/").
    static QString download_directory();
    static QString installer_file_name() { return QStringLiteral("last_rirevodor.exe"); }

    DownloadThread *update_thread = nullptr;
    int internal_version;
    QString file_name;    // destination of the installer; set at every start of a download
    QString download_url; // package_url of the last reply that offered a newer version

    QPushButton *btn_check = nullptr;
    QPushButton *btn_update = nullptr;
    QPlainTextEdit *text_info = nullptr;
    QProgressBar *progress_bar = nullptr;
    QPushButton *btn_restart = nullptr;

    // Whether a download thread of this dialog is running.
    bool is_downloading() const;

public slots:
    void on_btn_check_clicked();
    void on_btn_update_clicked();
    void on_btn_restart_clicked();
    void download_update(int value);
    void show_tip(const QString &message);

    void done(int result) override;

private:
    void check_app_version();
    void request_query_version(const QString &os_name);
    void handle_query_version_response(const services::VersionInfo &version);
    // The dialog's text for a version reply that cannot be read.
    static QString unreadable_text();
    // The download folder, made if missing; a null text (after an error box) when it cannot be made.
    QString build_download_directory();
    void stop_download();
    void on_download_finished();
};
