#pragma once

#include "components/frameless_window.h"

namespace services {
struct VersionInfo;
}
class QVBoxLayout;
class SignInTarget;
class PageCalls;

using BaseWindow = FramelessWindow;

// The start window: a small frameless window with the product name, a settings button
// ("Check update", "About"), the banner and the sign-up page stack. It shows itself when built;
// the sign-in pages close it after a successful sign-in.
class StartWidget : public BaseWindow
{
    Q_OBJECT

public:
    explicit StartWidget(SignInTarget *main_window);

    // Top-left corner that centres a window of `window_size` on a screen of `screen_size`
    // (halves truncated toward zero, not clamped).
    static QPoint centred_position(const QSize &screen_size, const QSize &window_size);

    // The update prompt's text for a newer build (release notes already split into lines).
    static QString update_prompt_text(const QString &version, const QString &internal_num,
                                      const QString &release_note);

protected:
    // A closed start window drops what its pages and its version check wait for: no reply of theirs
    // is handled afterwards.
    void closeEvent(QCloseEvent *event) override;

private:
    void init_ui();
    void open_about_dialog();
    void check_app_version();
    void request_query_version(const QString &os_name);
    void handle_query_version_response(const services::VersionInfo &info);
    void open_update_dialog();
    // The discussion-group page in a "Need help" dialog (offered by no command at present).
    void open_qq_group();

    int internal_version;
    PageCalls *calls_ = nullptr; // the version check's
    SignInTarget *main_window;
    QVBoxLayout *layout = nullptr;
};
