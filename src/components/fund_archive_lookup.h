#pragma once

#include "services/content_type.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

// The fund-overview look-up that every fund list shares before it opens a detail window: the
// stored overview is used when there is one; otherwise it is asked of the service, checked whole,
// refused when it names another fund, and stored. Then `open` runs, queued after the reply has
// been released (never inside the reply handler). The latest choice wins: a look-up of another fund
// while one is pending drops the pending one (its fetch is aborted, its window never opens); the
// same fund again keeps the pending fetch and opens with the newest `open`. While a window it
// opened is open (it runs modally), a look-up is ignored. Failures are shown in error boxes on the
// holder.
class FundArchiveLookup : public QObject
{
    Q_OBJECT

public:
    explicit FundArchiveLookup(QWidget *holder);

    // Starts the look-up for `fund_code`, dropping a pending one of another fund; false (and
    // nothing done) while a window it opened is open.
    bool ensure_then_open(const QString &fund_code, std::function<void()> open);
    // Drops the pending look-up, if any: its fetch is aborted and its window does not open (a user
    // who logs out leaves no choice behind).
    void cancel();

    // Whether a window it opened is still open.
    bool busy() const { return window_open_; }
    // Whether a look-up waits for its overview or for its window to open.
    bool pending() const { return pending_; }

    // A fetched overview whose reply has an HTTP status other than 200 fails with `text` alone
    // (the ledger pages); by default the status is not read.
    void set_status_text(const QString &text) { status_text_ = text; }
    // The Content-Type of the fetch (the ledger pages send the JSON one); none by default.
    void set_content_type(services::ContentType type) { content_type_ = type; }

private:
    void fetch_fund_overview(const QString &fund_code, int stamp);
    void open_queued(int stamp);

    QPointer<QWidget> holder_;
    std::function<void()> open_;
    // Each look-up takes the next stamp; the replies and the queued opening of an earlier one find
    // their stamp superseded and do nothing.
    int stamp_ = 0;
    bool pending_ = false;
    QString pending_code_;
    bool window_open_ = false;
    QString status_text_;
    services::ContentType content_type_ = services::ContentType::None;
};
