#pragma once

#include "common/request_generation.h"
#include "common/service_client.h"
#include "services/failure.h"
#include "services/ledger_id.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>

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

    // Shows the payload, or returns false with `error` saying what is wrong with it.
    using PayloadHandler = std::function<bool(const nlohmann::ordered_json &payload, QString *error)>;
    // Reads `/fund_ledger/<ledger id><tail>` with the user's token. A failed request shows its box
    // as net::call does (in the application's look, whatever style the page around gives); a payload `show`
    // refuses shows one box, the parse prefix of `check` followed by the handler's text. Superseded replies
    // are dropped unseen.
    void fetch_ledger_data(const QString &tail, const net::ReplyCheck &check, PayloadHandler show);

    // The stamp of a new request of the current ledger; replies of older stamps are superseded.
    int start_request();
    // Whether `stamp` is still the latest request of the current ledger.
    bool is_current(int stamp) const;
    // The box of a failed request (in the application's look, whatever style the page around gives).
    void show_failure(const services::Failure &failure);

private:
    RequestGeneration generation_;
};
