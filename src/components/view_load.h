#pragma once

// ViewLoad: every load of a page, view, tab, list or dialog goes through it. The rule:
//  - Waiting: from start() until done()/failed()/empty() the view says its figures are on their way,
//    at the latest once the wait is noticeable: "载入中…" covering a view that has no current figures
//    (a first load, a load after a failure, figures outdated by a change) at once, a badge over
//    figures that stay readable (a refresh of current ones) after sign_delay_ms.
//  - Failure: always told in place (the view covered by the heading, the reason and, where a reload
//    is set, "(点击此处重新载入)"; the rows below are not readable as current); in a box as well
//    where the program's one rule for boxes lets a load's box come (BoxPlace, Kind::Load: the page
//    is the one the user looks at, with nothing of the program active over it), else on the page's
//    status line. A background load never raises a box.
//  - Outdated: figures older than the newest change are covered ("载入中…") until the reload is read.
//  - The way back: a click on the failure in place runs the reload set with set_reload(), which
//    loads again with the selection the page holds (filter, page number, tab, sort, chosen row); a
//    load never resets a selection.
// An empty reply ("…为空.") empties the view and is told by the same rule (a box, else the status
// line). Boxes go through MsgBox: they open and return.

#include "services/failure.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class BasicWidget;
class QLabel;
class QNetworkReply;
class QTimer;
class QWidget;
class ViewNotice;

// The box a failure or an empty reply comes in, where it comes in one.
struct LoadBox
{
    QMessageBox::Icon icon = QMessageBox::Critical;
    QString title = QStringLiteral("错误:");

    static LoadBox error() { return {QMessageBox::Critical, QStringLiteral("错误:")}; }
    static LoadBox warning() { return {QMessageBox::Warning, QStringLiteral("警告:")}; }
    static LoadBox information() { return {QMessageBox::Information, QStringLiteral("提示:")}; }
    // The boxes titled "异常" of some pages.
    static LoadBox abnormal(QMessageBox::Icon icon = QMessageBox::Critical)
    {
        return {icon, QStringLiteral("异常")};
    }
};

// How a failure is told beyond the view itself.
struct LoadTell
{
    LoadBox box = LoadBox::error();
    bool may_raise_box = true;     // false: never a box (the view and status line only)
    QString status;                // the status line's text; empty: the failure's text
    QWidget *box_parent = nullptr; // the box's owner; null: the page
    QString heading;               // the in-place heading; empty: load_failed_text()/reload_failed_text()
    bool told = false;             // told already (a list's loader said it): in place only
};

// The load of one view (see the rule at the top of this file).
class ViewLoad : public QObject
{
    Q_OBJECT

public:
    enum class State { Idle, Loading, Outdated, Failed, Empty };

    using Box = LoadBox;
    using Tell = LoadTell;

    // The load of `view` (the widget its figures show in: covered in place); `page` is the page whose
    // status line tells it and whose being in view decides the box (null: the nearest BasicWidget
    // holding `view`, else `view`).
    explicit ViewLoad(QWidget *view, QWidget *page = nullptr);
    // The load of `view`, made the first time; the one it has (else null).
    static ViewLoad *of(QWidget *view, QWidget *page = nullptr);
    static ViewLoad *on(const QWidget *view);

    // The way back: what a click on the failure in place runs (the page's reload, keeping its selection).
    void set_reload(std::function<void()> reload);
    // Whether the view holds figures of its own that stay readable while a refresh runs (true after
    // done(); false at first, after failed(), outdated(), clear_figures()).
    void set_has_figures(bool has) { has_figures_ = has; }
    bool has_figures() const { return has_figures_; }
    // The view is one line (a chooser): its notice says the heading and the click line on one line,
    // a failure's reason in its tool tip.
    void set_one_line(bool one_line);

    // A load starts (`status`, when given, on the status line).
    void start(const QString &status = {});
    // start(), and the sign stays until `reply` has ended and its handlers have run (unless a newer
    // load took its place); a reply that ends by a transfer failure takes the page's progress away.
    void follow(QNetworkReply *reply, const QString &status = {});
    // The load's figures are shown: the sign and any notice go.
    void done();
    // The load failed: told as the rule says. Returns whether a box was shown.
    bool failed(const QString &text, const Tell &tell = {});
    bool failed(const services::Failure &failure, const Tell &tell = {});
    // The reply had nothing: the view shows it empty; `text` (empty: silent) told as a failure is.
    bool empty(const QString &text, const Box &box = Box::warning());
    // A change made the figures older than the newest: covered until the reload is read.
    void outdated();

    State state() const { return state_; }
    // Whether the wait's sign (covering or badge) is up.
    bool sign_shown() const;
    // The in-place notice (covering the view: loading, outdated, failed), made on first use.
    ViewNotice *notice();
    QWidget *view() const { return view_; }
    QWidget *page() const { return page_; }

    // --- what is told without a view of figures ---
    // Only where no figures are shown: a failed store of a download into the local database (the
    // figures are shown from the reply all the same), the start window's version check, an empty
    // reply (empty()), and a note of records left out over a chart that shows the rest. A load of
    // figures a user looks at has a ViewLoad of the view they show in, and tells its failure there.

    // Tells `text` of a load of `page`: a box (`box` on `box_parent`, `page` by default) where
    // BoxPlace lets a load's box about `page` come; otherwise `in_place` shows it on its page (empty: nothing
    // more) and the page's status line (a BasicWidget's, or its nearest one's) says it. Returns whether a box
    // was shown.
    static bool tell(QWidget *page, const QString &text, const Box &box = Box::error(),
                     const std::function<void()> &in_place = {}, QWidget *box_parent = nullptr,
                     const QString &status = {});

    // --- the status line of a load ---

    // Says `start_text` on the status line of `page`.
    static void status_started(BasicWidget *page, const QString &start_text);
    // Watches `reply`, a load of `page`: when it ends by a transfer failure while `current` says it
    // is still the page's load (always, when empty), the progress display goes and, with
    // `failed_text` given, the status line reads failed_status(failed_text, <reason>) once the
    // reply's own handlers have run.
    static void watch(BasicWidget *page, QNetworkReply *reply, const QString &failed_text = {},
                      std::function<bool()> current = {});
    // `failed_text` (a trailing "." or ":" dropped), ": " and `reason`; `failed_text` alone without one.
    static QString failed_status(const QString &failed_text, const QString &reason);

    // Texts of the view in place.
    static QString loading_text();
    static QString load_failed_text();
    static QString reload_failed_text();
    // How long a refresh over readable figures runs before its badge shows.
    static constexpr int sign_delay_ms = 300;

signals:
    // The failure in place was clicked (the reload set runs as well).
    void reload_requested();

private:
    void show_sign();
    void hide_sign();
    void place_badge();
    bool eventFilter(QObject *watched, QEvent *event) override;

    QPointer<QWidget> view_;
    QPointer<QWidget> page_;
    ViewNotice *notice_ = nullptr;
    QLabel *badge_ = nullptr;
    QTimer *sign_timer_ = nullptr;
    std::function<void()> reload_;
    QPointer<QNetworkReply> followed_;
    State state_ = State::Idle;
    bool has_figures_ = false;
};
