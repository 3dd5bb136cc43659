#pragma once

#include "common/request_generation.h"
#include "services/failure.h"
#include "services/ledger_id.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QNetworkReply;
class ViewLoad;

// A view of one ledger's analysis that reads the ledger's data from the service. It keeps the
// ledger it shows; only the reply of its latest request for the current ledger is shown. A new
// request, or another ledger, aborts the request still in flight, so a hung one holds no connection.
//
// It shows its own ledger's newest figures or says it has none: until its first reply, from
// another ledger on and after clear_figures() its view is empty under "载入中…" (its ViewLoad); a
// failed load empties it and says so in place, a click there loading again.
class LedgerModuleWidget : public QWidget
{
    Q_OBJECT

public:
    // Stores the ledger; a request still on its way for another ledger is aborted, its reply
    // dropped, and the figures of the other ledger leave the view.
    void set_ledger_id(services::OptionalLedgerId ledger_id);
    // Asks for the ledger's figures (nothing without a ledger).
    virtual void refresh() = 0;
    // The figures shown are outdated: the view empties and says "载入中…" until they are read again.
    void clear_figures();
    // While quiet (a reload the user did not ask for), a failure says so in place and on the status
    // line only, with no box.
    void set_quiet(bool quiet) { quiet_ = quiet; }

    services::OptionalLedgerId ledger_id;
    ViewLoad *view_load = nullptr;

signals:
    // A text for the status line of the page that holds the module: the failure of a load (before
    // its box), or how many rows of a reply held values of the wrong kind ("2条记录含无法读取的数值").
    void status_text_changed(const QString &text);

protected:
    explicit LedgerModuleWidget(QWidget *parent = nullptr);

    // Whether a request can be sent: a ledger is set.
    bool has_ledger() const;
    // Empties the module's charts and lists.
    virtual void clear_view() = 0;
    // The reply of the current request is shown: the sign goes.
    void figures_shown();

    // The stamp of a new request of the current ledger; replies of older stamps are superseded and
    // the request held (hold_request) aborted.
    int start_request();
    // Keeps `reply`, the request just sent under the latest stamp, to abort when it is superseded.
    void hold_request(QNetworkReply *reply);
    // Whether `stamp` is still the latest request of the current ledger.
    bool is_current(int stamp) const;
    // A failed request: the view empties and tells the failure in place (its ViewLoad) and on the
    // status line; a box (in the application's look, whatever style the page around gives) where
    // the user looks at the view, unless quiet.
    void show_failure(const services::Failure &failure);
    // The same with `text`.
    void show_error(const QString &text);

private:
    bool quiet_ = false;
    // Drops the replies still to come and aborts the request in flight.
    void supersede();

    RequestGeneration generation_;
    QPointer<QNetworkReply> request_; // the request in flight
};
