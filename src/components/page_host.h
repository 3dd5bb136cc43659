#pragma once

#include <QString>
#include <QVariantMap>

class QWidget;

// What a page, or a window opened from a page, asks of the window that hosts the pages. The main
// window implements it and hands it to every page it builds (a page's constructor takes
// `PageHost *host` first, then its optional parent widget), so the page libraries never see the main
// window itself and the dependency runs one way (main window -> pages).
class PageHost
{
public:
    virtual ~PageHost() = default;

    // --- status bar ---
    // Replaces the notice text of the status bar.
    virtual void update_status_bar(const QString &message) = 0;
    // Shows the progress label and bar (0..100) with `message` and `n_progress`.
    virtual void update_status_bar_progress(const QString &message, int n_progress) = 0;
    // Hides the progress label and bar.
    virtual void finish_status_bar_progress() = 0;

    // --- other pages ---
    // Opens the page behind `tab_key` with its command's title, or brings its open tab forward (the
    // host's one tab-opening rule: one page per key, refreshed once when built). A key without a page
    // in this build does nothing.
    virtual void show_page(const QString &tab_key) = 0;

    // --- sign-in state ---
    // The signed-in user's access token; empty before sign-in and after logging out.
    virtual QString access_token() const = 0;
    // The whole sign-in answer (`access_token`, `token_type`, `user_id`, `username`, ...); empty when
    // nobody is signed in.
    virtual QVariantMap signed_in_user() const = 0;
    // The data context ("remote" once signed in).
    virtual QString data_context() const = 0;

    // The host as a widget (the parent for a box or dialog that belongs to the main window).
    virtual QWidget *host_widget() = 0;
};
