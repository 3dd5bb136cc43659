#pragma once

#include "services/content_type.h"

#include <QCursor>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QEvent;
class QTimer;
class QWidget;
class ViewLoad;

// The fund-overview look-up that every fund list shares before it opens a detail window: the
// stored overview is used when there is one; otherwise it is asked of the service, checked whole,
// refused when it names another fund, and stored. Then `open` runs, queued after the reply has
// been released (never inside the reply handler).
//
// There is one pick for the whole program, whichever list, page, dialog or search box made it
// (each holder makes a FundArchiveLookup of its own, for its boxes and request options): the
// latest pick wins. A pick of another fund while one is pending drops the pending one, wherever
// it was made (its fetch is aborted, its window never opens); the same fund again keeps the
// pending fetch and opens once, with the newest `open`. While a window a pick opened is open (it
// runs modally), every pick is ignored; a pick goes when the look-up that made it does.
//
// A fetch is a load of the holder that made the pick (ViewLoad's rule): while it runs the holder
// shows a busy cursor and, once the wait is noticeable, a line at its foot says that the fund's
// archive is being looked up. A failure is told on that line with a click that looks the fund up
// again, in an error box as well while the holder is in view with nothing of the program over it,
// and on the page's status line otherwise. The line goes with the next pick, wherever it is made.
class FundArchiveLookup : public QObject
{
    Q_OBJECT

public:
    explicit FundArchiveLookup(QWidget *holder);
    ~FundArchiveLookup() override;

    // Starts the look-up for `fund_code`, dropping a pending one of another fund (from any holder);
    // false (and nothing done) while a window a pick opened is open.
    bool ensure_then_open(const QString &fund_code, std::function<void()> open);
    // Drops the pending pick, whichever holder made it: its fetch is aborted and its window does not
    // open (a user who logs out leaves no choice behind).
    void cancel();
    // The same, with no look-up at hand.
    static void cancel_pending();

    // Whether a window a pick opened is still open.
    bool busy() const;
    // Whether a pick waits for its overview or for its window to open.
    bool pending() const;

    // A fetched overview whose reply has an HTTP status other than 200 fails with `text` alone
    // (the ledger pages); by default the status is not read.
    void set_status_text(const QString &text) { status_text_ = text; }
    // The Content-Type of the fetch (the ledger pages send the JSON one); none by default.
    void set_content_type(services::ContentType type) { content_type_ = type; }

    // The text of the line while a fetch runs.
    static QString looking_up_text();
    // The line at the holder's foot (shown while a fetch runs and while its failure is told) and
    // its load; null until the first fetch.
    QWidget *line() const { return line_; }
    ViewLoad *line_load() const { return line_ ? line_load_ : nullptr; }

    // Ends the sign of a fetch (the busy cursor, the line while it says the look-up runs).
    void end_sign();
    // Takes the failure told on the line away.
    void clear_told();

private:
    void fetch_fund_overview(const QString &fund_code, int stamp);
    void start_sign();
    void show_line();
    void place_line();
    // Tells the failure `text` of the look-up of `fund_code` (opening with `open`).
    void tell_failure(const QString &text, const QString &fund_code, std::function<void()> open);
    QWidget *cursor_widget() const;
    bool eventFilter(QObject *watched, QEvent *event) override;

    QPointer<QWidget> holder_;
    QPointer<QWidget> line_;
    ViewLoad *line_load_ = nullptr; // a child of line_: read only while line_ is there
    QTimer *sign_timer_ = nullptr;
    bool busy_cursor_ = false;
    bool had_cursor_ = false; // the holder's own cursor, given back after the busy one
    QCursor saved_cursor_;
    // The look-up a click on the told failure runs again.
    QString failed_code_;
    std::function<void()> failed_open_;
    QString status_text_;
    services::ContentType content_type_ = services::ContentType::None;
};
