#pragma once

// What every ledger dialog test needs: a real database in a temporary HOME (fund archive), the
// stand-in service with a signed-in user whose token the client holds, one ledger of that user,
// recorded message boxes, a short request time-out and the user's session. Below it, the frame of
// a test of one dialog and the columns of a table of failed replies.

#include "client_idle.h"
#include "local_service_fixture.h"
#include "service_state.h"
#include "test_database.h"

#include "common/token_manager.h"
#include "components/msg_box.h"
#include "components/user_session.h"
#include "fund_ledger/dialogs/announced_reload.h"
#include "fund_ledger/dialogs/ledger_change_dialog.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

class LedgerTestEnv
{
public:
    LedgerTestEnv()
    {
        // The user's session, as a sign-in begins it: the changes heard on it end with the
        // environment (as at a log out), never in a later test.
        UserSession::begin(&session);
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
        // A change's box waits for its reload longer than the program does: the tests that judge
        // what the box says of a reload that is quick by design get the same box on a loaded
        // machine. The tests of the wait itself set the program's own.
        AnnouncedReload::set_answer_wait_ms(3000);
    }
    ~LedgerTestEnv()
    {
        AnnouncedReload::set_answer_wait_ms(AnnouncedReload::default_answer_wait_ms);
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

    // Answers to `path` come `delay_ms` late (a request stays in flight for that long): the
    // route's own answer, or `body` with status 200 when one is given.
    void delay(const QString &path, int delay_ms, const QByteArray &body = QByteArray())
    {
        ServiceFault slow;
        slow.delay_ms = delay_ms;
        if (!body.isEmpty()) {
            slow.status = 200;
            slow.body = body;
        }
        service->set_fault(path, slow);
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
    // Holds the session; the first member to go.
    QObject session;
};

// Tells whether a box opened while another one was up: the user sees them stacked. Each box stays
// up, as the user reads it, until whatever was on its way has come: every request sent has been
// answered and its answer handled (one left hanging holds it up to its limit, 10 s at most).
class StackedBoxes
{
public:
    explicit StackedBoxes(MsgBox::Recorder &boxes)
    {
        boxes.on_box([this](QMessageBox &) {
            stacked_ = stacked_ || open_ > 0;
            ++open_;
            // A box that comes meanwhile is stacked on this one.
            (void)QTest::qWaitFor([] { return client_idle(); }, 10000);
            --open_;
        });
    }
    bool stacked() const { return stacked_; }

private:
    int open_ = 0;
    bool stacked_ = false;
};

// The service path of a fund's net value history (the dialogs' net value look-up).
inline const QString HISTORY = QStringLiteral("/fund/open_fund_history_net_value");

// The columns of a table of failed replies: what the service answers (a status and a body, or no
// answer at all) and how the text of the one box it brings starts.
inline void add_failure_columns()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("no_answer");
    QTest::addColumn<QString>("text");
}

// The answer of the current row of such a table.
inline ServiceFault failure_of_row()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, no_answer);
    ServiceFault fault;
    fault.status = status;
    fault.body = body;
    fault.no_answer = no_answer;
    return fault;
}

// The row's failure, answered `delay_ms` after the request. Where an answer comes it is judged as
// its answer however loaded the machine: the one limit is the short one only where none comes.
inline ServiceFault failure_of_row_after(int delay_ms)
{
    ServiceFault fault = failure_of_row();
    fault.delay_ms = delay_ms;
    if (!fault.no_answer)
        LedgerChangeDialog::set_request_timeout_ms(10000);
    return fault;
}

// The frame of a test of one ledger dialog: for each test function a fresh environment (start()
// in init()) and the dialog under test on its ledger (open()); finish() in cleanup() closes both.
template <typename Dialog> class LedgerDialogTest
{
protected:
    bool start()
    {
        env = std::make_unique<LedgerTestEnv>();
        return env->isValid();
    }

    // Shows a new `Dialog(args...)` on the environment's ledger.
    template <typename... Args> void open(Args &&...args)
    {
        dialog = std::make_unique<Dialog>(std::forward<Args>(args)...);
        dialog->ledger_id = env->ledger_id;
        dialog->show();
    }

    void finish()
    {
        dialog.reset();
        env.reset();
    }

    // The OK button of a dialog with a button box.
    QPushButton *ok() const { return dialog->button_box->button(QDialogButtonBox::Ok); }

    std::unique_ptr<LedgerTestEnv> env;
    std::unique_ptr<Dialog> dialog;
};
