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
// been released (never inside the reply handler). One look-up runs at a time per holder: a second
// one while a look-up or its window opening is under way is ignored. Failures are shown in error
// boxes on the holder.
class FundArchiveLookup : public QObject
{
    Q_OBJECT

public:
    explicit FundArchiveLookup(QWidget *holder);

    // Starts the look-up for `fund_code`; false (and nothing done) while another one is busy.
    bool ensure_then_open(const QString &fund_code, std::function<void()> open);

    bool busy() const { return busy_; }

    // A fetched overview whose reply has an HTTP status other than 200 fails with `text` alone
    // (the ledger pages); by default the status is not read.
    void set_status_text(const QString &text) { status_text_ = text; }
    // The Content-Type of the fetch (the ledger pages send the JSON one); none by default.
    void set_content_type(services::ContentType type) { content_type_ = type; }

private:
    void fetch_fund_overview(const QString &fund_code);
    void open_queued();

    QPointer<QWidget> holder_;
    std::function<void()> open_;
    bool busy_ = false;
    QString status_text_;
    services::ContentType content_type_ = services::ContentType::None;
};
