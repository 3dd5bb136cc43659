#pragma once

#include "common/request_generation.h"
#include "services/failure.h"
#include "services/ledger_id.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QNetworkReply;

// A view of one ledger's analysis that reads the ledger's data from the service. It keeps the
// ledger it shows; only the reply of its latest request for the current ledger is shown. A new
// request, or another ledger, aborts the request still in flight, so a hung one holds no connection.
class LedgerModuleWidget : public QWidget
{
    Q_OBJECT

public:
    // Stores the ledger; a request still on its way for another ledger is aborted, its reply dropped.
    void set_ledger_id(services::OptionalLedgerId ledger_id);

    services::OptionalLedgerId ledger_id;

protected:
    explicit LedgerModuleWidget(QWidget *parent = nullptr);

    // Whether a request can be sent: a ledger is set.
    bool has_ledger() const;
    // Called by set_ledger_id when the ledger changes, while `ledger_id` is still the old one.
    virtual void ledger_changed() {}

    // The stamp of a new request of the current ledger; replies of older stamps are superseded and
    // the request held (hold_request) aborted.
    int start_request();
    // Keeps `reply`, the request just sent under the latest stamp, to abort when it is superseded.
    void hold_request(QNetworkReply *reply);
    // Whether `stamp` is still the latest request of the current ledger.
    bool is_current(int stamp) const;
    // The box of a failed request (in the application's look, whatever style the page around gives).
    void show_failure(const services::Failure &failure);
    // An error box with `text`, in the same look.
    void show_error(const QString &text);

private:
    // Drops the replies still to come and aborts the request in flight.
    void supersede();

    RequestGeneration generation_;
    QPointer<QNetworkReply> request_; // the request in flight
};
