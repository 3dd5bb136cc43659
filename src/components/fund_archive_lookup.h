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
// been released (never inside the reply handler).
//
// There is one pick for the whole program, whichever list, page, dialog or search box made it
// (each holder makes a FundArchiveLookup of its own, for its boxes and request options): the
// latest pick wins. A pick of another fund while one is pending drops the pending one, wherever
// it was made (its fetch is aborted, its window never opens); the same fund again keeps the
// pending fetch and opens once, with the newest `open`. While a window a pick opened is open (it
// runs modally), every pick is ignored. Failures are shown in error boxes on the holder whose pick
// sent the fetch; a pick goes when the look-up that made it does.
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

private:
    void fetch_fund_overview(const QString &fund_code, int stamp);

    QPointer<QWidget> holder_;
    QString status_text_;
    services::ContentType content_type_ = services::ContentType::None;
};
