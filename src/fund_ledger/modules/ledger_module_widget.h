#pragma once

#include "common/request_generation.h"
#include "services/failure.h"
#include "services/ledger_id.h"

#include <QString>
#include <QWidget>

// A view of one ledger's analysis that reads the ledger's data from the service. It keeps the
// ledger it shows; only the reply of its latest request for the current ledger is shown.
class LedgerModuleWidget : public QWidget
{
    Q_OBJECT

public:
    // Stores the ledger; a reply still on its way for another ledger is dropped when it arrives.
    void set_ledger_id(services::OptionalLedgerId ledger_id);

    services::OptionalLedgerId ledger_id;

protected:
    explicit LedgerModuleWidget(QWidget *parent = nullptr);

    // Whether a request can be sent: a ledger is set.
    bool has_ledger() const;
    // Called by set_ledger_id when the ledger changes, while `ledger_id` is still the old one.
    virtual void ledger_changed() {}

    // The stamp of a new request of the current ledger; replies of older stamps are superseded.
    int start_request();
    // Whether `stamp` is still the latest request of the current ledger.
    bool is_current(int stamp) const;
    // The box of a failed request (in the application's look, whatever style the page around gives).
    void show_failure(const services::Failure &failure);
    // An error box with `text`, in the same look.
    void show_error(const QString &text);

private:
    RequestGeneration generation_;
};
