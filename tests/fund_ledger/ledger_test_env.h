#pragma once

// What every ledger dialog test needs: a real database in a temporary HOME (fund archive), the
// stand-in service with a signed-in user whose token the client holds, one ledger of that user,
// recorded message boxes and a short request time-out.

#include "local_service_fixture.h"
#include "service_state.h"
#include "test_database.h"

#include "common/token_manager.h"
#include "components/simple_message_box.h"
#include "fund_ledger/dialogs/ledger_change_dialog.h"

#include <QTest>
#include <memory>
#include <nlohmann/json.hpp>

class LedgerTestEnv
{
public:
    LedgerTestEnv()
    {
        user = service.add_signed_in_user();
        TokenManager::instance().set_token(user.token);
        TokenManager::instance().set_user_id(user.id);
        service->with_state([this](ServiceState &state) {
            ledger_id = state
                            .add_ledger(user.id, nlohmann::ordered_json{{"ledger_name", "默认账本"},
                                                                        {"description", ""}})
                            .id;
        });
        LedgerChangeDialog::set_request_timeout_ms(600);
    }
    ~LedgerTestEnv()
    {
        LedgerChangeDialog::set_request_timeout_ms(10000);
        TokenManager::instance().set_token(QString());
    }

    bool isValid() const { return database.isValid() && service.isValid(); }

    // A holding of `code` in the ledger, bought with `shares` units at net value 1; its id.
    int add_holding(const QString &code, const QString &abbr, double shares)
    {
        int id = 0;
        service->with_state([&](ServiceState &state) {
            ServiceState::Holding *holding = state.holding_for_fund(user.id, ledger_id, code, abbr);
            state.add_transaction(*holding, nlohmann::ordered_json{{"fund_code", code.toStdString()},
                                                                   {"trade_type", "申购"},
                                                                   {"trade_date", "2026-05-01"},
                                                                   {"trade_amount", shares},
                                                                   {"trade_shares", shares},
                                                                   {"trade_net_value", 1.0}});
            id = holding->id;
        });
        return id;
    }

    // The body of the last request to `path`, parsed.
    nlohmann::ordered_json last_body(const QString &path)
    {
        const QByteArray body =
            service->requests_to(path).isEmpty() ? QByteArray() : service->requests_to(path).last().body;
        return nlohmann::ordered_json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    }

    TestDatabase database;
    LocalServiceFixture service;
    LocalServiceFixture::User user;
    int ledger_id = 0;
    MsgBox::Recorder boxes;
};
