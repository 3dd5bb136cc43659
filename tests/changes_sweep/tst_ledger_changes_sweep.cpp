// Every change the service takes (each POST, PUT and DELETE route of the stand-in's route table),
// sent from the dialog or button that sends it, driven as a user does, against four answers: the
// change stored, refused with a message, stored and then cut before its answer, and hung past the
// limit. For each: the service holds it at most once (once when it said so), the outcome is told
// once as the change's dialog tells it (a stored change by the views alone where its dialog closes on
// it without a box, else by its information box; the refusal's text; "结果未知" at the limit), the
// change is not offered again while it is on its way (its sending button locked at the click, and
// once the "结果未知" of a hung change is read, the button or menu entry that would send it again
// disabled, greyed and saying why; after a cut the same while the service holds back the reload that
// follows, and offered again once that reload is back), and the page shows the newest figures
// afterwards. A route without a row fails the sweep with its path named.

#include "client_idle.h"
#include "ledger_test_env.h"
#include "opened_dialog.h"
#include "typed_keys.h"

#include "common/clock.h"
#include "components/change_offer.h"
#include "fund_ledger/dialogs/add_asset_dialog.h"
#include "fund_ledger/dialogs/conversion_dialog.h"
#include "fund_ledger/dialogs/delete_dialog.h"
#include "fund_ledger/dialogs/dividend_dialog.h"
#include "fund_ledger/dialogs/group_detail_dialog.h"
#include "fund_ledger/dialogs/group_management_dialog.h"
#include "fund_ledger/dialogs/ledger_edit_dialog.h"
#include "fund_ledger/dialogs/new_group_dialog.h"
#include "fund_ledger/dialogs/redemption_dialog.h"
#include "fund_ledger/dialogs/transaction_dialog.h"
#include "fund_ledger/ledger_selector_widget.h"
#include "fund_ledger/ledger_view_format.h"
#include "options/option_config.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <optional>

using json = nlohmann::ordered_json;

namespace {

const QString HELD = QStringLiteral("000001");
const QString GROUP_NAME = QStringLiteral("旧组合");
const QString OTHER = QStringLiteral("000002");
const QByteArray REFUSAL = QByteArrayLiteral(R"({"code":400,"message":"测试拒绝"})");

enum class Answer { Stored, Refused, Cut, Hung };

// The holdings page of a ledger holding 100 units of HELD (one purchase at net value 1).
struct SweepEnv
{
    LedgerTestEnv env;
    std::unique_ptr<HoldingDetailWidget> page;
    int holding = 0;
    int trade = 0;
    int group = 0;
    // The ledger selector of the ledger page (the ledgers' own changes).
    std::unique_ptr<LedgerSelectorWidget> selector;
};

// The same change as the user meets it again once its outcome was told: its button or menu entry.
struct Offered
{
    bool found = false;
    bool enabled = true;
    bool looks_disabled = false; // greyed by a rule of its own (a menu greys its entries itself)
    QString why;                 // its tip
};

// What the walk saw while the change was sent.
struct Sent
{
    bool hung = false;   // the answer never comes: the change stays on its way
    bool shown = false;  // the dialog came up
    bool locked = false; // its sending button was disabled right after the click
    // The same change offered again, seen in a dialog that stays open after the outcome's box.
    std::optional<Offered> again;
    // Run just before the change goes out (the reads of a cut's reload held back from then on).
    std::function<void()> before_send;
    // Whether the reload that follows the change is held back now (unset where none is): a dialog
    // that stays open tells nothing until it is let go.
    std::function<bool()> reload_held;
};

Offered button_offer(const QAbstractButton *button)
{
    Offered seen;
    if (!button)
        return seen;
    seen.found = true;
    seen.enabled = button->isEnabled();
    seen.looks_disabled = button->styleSheet().contains(change_offer::disabled_rule());
    seen.why = button->toolTip();
    return seen;
}

QString described(const Offered &seen)
{
    if (!seen.found)
        return QStringLiteral("the same change was not found");
    return QStringLiteral("offered again: enabled %1, greyed %2, tip \"%3\"")
        .arg(seen.enabled)
        .arg(seen.looks_disabled)
        .arg(seen.why);
}

// One change route and how the user sends it.
struct Walk
{
    QByteArray method;
    QString pattern; // as the route table lists it
    // A read in disguise, or a change walked elsewhere: where it is covered (then nothing below).
    QString covered;
    // The concrete path of the change on the environment.
    std::function<QString(SweepEnv &)> path;
    // Opens the dialog from its button or menu and sends the change as the user does.
    std::function<void(SweepEnv &, Sent &)> send;
    // How many times the service holds the change.
    std::function<int(SweepEnv &)> stored;
    // What the change changes, made before the page loads (the trade it edits, in `sweep.trade`).
    std::function<void(SweepEnv &)> prepare = {};
    // Whether the views show what the service holds now (by default the holdings page's rows).
    std::function<bool(SweepEnv &)> shows = {};
    // The information box a stored change brings (its text holds this), as its dialog's design
    // gives it; empty where the dialog closes on it without one and the views show it.
    QString success_box = {};
    // The button or menu entry that sends the same change again, as the page offers it once every
    // dialog of the change has closed (rows whose dialogs stay open note it in Sent::again).
    std::function<Offered(SweepEnv &)> again = {};
    // The reads of the reload that follows the change (paths, or "/prefix/*"), held back by the
    // service after a cut until the change is seen still pending; by default the holdings page's
    // holdings (a holding's records, read again on its click, are not held back).
    std::function<QStringList(SweepEnv &)> reload = {};
    // Where a change on its way is still offered again: the fault (an expected failure).
    QString again_fault = {};
};

// type_into, telling in the log where the field took no keys (the row then fails on what was sent).
void typed(QWidget *field, const QString &text)
{
    if (!type_into(field, text))
        qWarning("%s took no focus, so not %s", field->metaObject()->className(), qPrintable(text));
}

QPushButton *ok_of(QDialogButtonBox *box)
{
    return box->button(QDialogButtonBox::Ok);
}

// Clicks `ok` and notes whether it locked; then leaves the dialog once it has its outcome (it closes
// itself on a stored change or an unknown outcome; a refused one stays open under its box and is
// closed here, as the user does once the box is read).
// The boxes that told something (a question is the user's step, not an outcome).
int outcome_boxes(SweepEnv &sweep)
{
    int count = 0;
    for (const MsgBox::Shown &box : sweep.env.boxes.shown())
        count += box.icon != QMessageBox::Question ? 1 : 0;
    return count;
}

void send_and_leave(SweepEnv &sweep, QDialog *dialog, QAbstractButton *ok, Sent &sent)
{
    const int boxes = outcome_boxes(sweep);
    const int asked = sweep.env.boxes.count() - boxes;
    // As the user does: 确定 is clicked once it is offered (a dialog may hold it while it reads the
    // figures its fields derive from).
    if (!QTest::qWaitFor([ok] { return ok->isEnabled(); }, 15000))
        qWarning("确定 was never offered");
    if (sent.before_send)
        sent.before_send();
    QTest::mouseClick(ok, Qt::LeftButton);
    sent.locked = !ok->isEnabled();
    if (!sent.locked && sweep.env.boxes.count() - outcome_boxes(sweep) > asked) {
        // It asked first: the change goes out from the answer, and is locked from then on, which
        // is seen where it stays on its way.
        if (!QTest::qWaitFor([] { return !MsgBox::waiting(); }, 5000))
            qWarning("the question stayed up");
        sent.locked = sent.hung ? QTest::qWaitFor([ok] { return !ok->isEnabled(); }, 3000) : true;
    }
    // (A box that waits for a reload held back comes once it is let go: the user closes the dialog.)
    if (!QTest::qWaitFor(
            [&] {
                return !dialog->isVisible() || outcome_boxes(sweep) > boxes ||
                       (sent.reload_held && sent.reload_held());
            },
            5000))
        qWarning("the dialog neither closed nor told an outcome");
    // The user reads the box (its turn ends) before closing the dialog beneath it.
    if (!QTest::qWaitFor([] { return !MsgBox::waiting(); }, 5000))
        qWarning("a box stayed up");
    if (dialog->isVisible())
        dialog->reject();
}

// Clicks the page's row of HELD (its trades show below it).
bool choose_held(SweepEnv &sweep)
{
    QTreeWidget *tree = sweep.page->holding_tree;
    QTreeWidgetItem *row = holding_row(*sweep.page, HELD);
    if (!row)
        return false;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(row).center());
    return QTest::qWaitFor([&] { return sweep.page->transaction_tree->topLevelItemCount() > 0; }, 5000);
}

// Chooses `entry` in the menu of the trade `sweep.trade` of the chosen holding.
void trade_menu(SweepEnv &sweep, const QString &entry)
{
    QTreeWidget *trades = sweep.page->transaction_tree;
    QTreeWidgetItem *row = trades->topLevelItem(0);
    for (int i = 0; i < trades->topLevelItemCount(); ++i) {
        const auto trade = ledger_view::row_transaction(trades->topLevelItem(i));
        if (trade && trade->id == sweep.trade)
            row = trades->topLevelItem(i);
    }
    trades->setCurrentItem(row);
    choose_in_next_menu(entry);
    emit trades->customContextMenuRequested(trades->visualItemRect(row).center());
}

// The entry `entry` of the menu of the trade `sweep.trade` (it reads the pending text of `change`
// while the trade's change is on its way), as the menu offers it; the menu is closed again.
Offered trade_entry(SweepEnv &sweep, const QString &entry, LedgerPending::Change change)
{
    Offered seen;
    if (!choose_held(sweep))
        return seen;
    QTreeWidget *trades = sweep.page->transaction_tree;
    QTreeWidgetItem *row = nullptr;
    for (int i = 0; i < trades->topLevelItemCount(); ++i) {
        const auto trade = ledger_view::row_transaction(trades->topLevelItem(i));
        if (trade && trade->id == sweep.trade)
            row = trades->topLevelItem(i);
    }
    if (!row)
        return seen;
    const QString pending = LedgerPending::pending_text(change);
    auto looked = std::make_shared<bool>(false);
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [&seen, looked, timer, entry, pending] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        timer->stop();
        timer->deleteLater();
        for (const QAction *action : menu->actions()) {
            if (action->text() == entry || action->text() == pending) {
                seen.found = true;
                seen.enabled = action->isEnabled();
                seen.looks_disabled = !action->isEnabled();
                // A menu entry's tip is its text unless it was given one.
                seen.why = menu->toolTipsVisible() && action->toolTip() != action->text() ? action->toolTip()
                                                                                          : QString();
            }
        }
        *looked = true;
        menu->close();
    });
    timer->start(10);
    trades->setCurrentItem(row);
    emit trades->customContextMenuRequested(trades->visualItemRect(row).center());
    if (!QTest::qWaitFor([looked] { return *looked; }, 5000))
        delete timer;
    return seen;
}

// A figure of the stored trade `sweep.trade`, as a number (-1 without the trade).
double stored_figure(SweepEnv &sweep, const char *key)
{
    double value = -1;
    sweep.env.service->with_state([&](ServiceState &state) {
        if (const ServiceState::Transaction *trade = state.transaction_of(sweep.env.user.id, sweep.trade)) {
            const json &figure = (*trade->record)[key];
            value = figure.is_string()   ? QString::fromStdString(figure.get<std::string>()).toDouble()
                    : figure.is_number() ? figure.get<double>()
                                         : -1;
        }
    });
    return value;
}

// Opens the edit form of the trade `sweep.trade` ("修改" in its menu) and sends it with `edit`.
template <typename D> void edit_trade(SweepEnv &sweep, Sent &sent, std::function<QAbstractButton *(D *)> edit)
{
    if (!choose_held(sweep))
        return;
    when_modal<D>(
        [&sweep, &sent, edit](D *dialog) {
            end_later(dialog, 30000);
            QAbstractButton *ok = edit(dialog);
            send_and_leave(sweep, dialog, ok, sent);
        },
        &sent.shown);
    trade_menu(sweep, QStringLiteral("修改"));
}

// 管理分组 on the page, then in it `act` (which gives the button it pressed, or null when it left the
// dialog itself); the dialog is closed once the change has its outcome.
void in_group_management(SweepEnv &sweep, Sent &sent,
                         std::function<QAbstractButton *(GroupManagementDialog *)> act)
{
    when_modal<GroupManagementDialog>(
        [&sweep, &sent, act](GroupManagementDialog *management) {
            end_later(management, 40000);
            if (QAbstractButton *pressed = act(management))
                send_and_leave(sweep, management, pressed, sent);
            if (management->isVisible())
                QTest::mouseClick(management->btn_close, Qt::LeftButton);
        },
        &sent.shown);
    QTest::mouseClick(sweep.page->btn_manage_group, Qt::LeftButton);
}

// Clicks the first row of `funds` (a group's holdings).
void choose_first(QListWidget *funds)
{
    if (funds->count() > 0)
        QTest::mouseClick(funds->viewport(), Qt::LeftButton, {},
                          funds->visualItemRect(funds->item(0)).center());
}

// The group of the ledger opened from 管理分组 (a click on its row), and in it `act`, which gives the
// button that sends; once the outcome is told, `again` finds the same change offered in the group
// (by default the same button).
void in_group(SweepEnv &sweep, Sent &sent, std::function<QAbstractButton *(GroupDetailDialog *)> act,
              std::function<Offered(GroupDetailDialog *)> again = {})
{
    in_group_management(
        sweep, sent, [&sweep, &sent, act, again](GroupManagementDialog *management) -> QAbstractButton * {
            if (!QTest::qWaitFor([management] { return management->group_list->count() > 0; }, 5000))
                return nullptr;
            bool opened = false;
            when_modal<GroupDetailDialog>(
                [&sweep, &sent, act, again](GroupDetailDialog *detail) {
                    end_later(detail, 35000);
                    // The user acts on the group once it is shown: its name heads the dialog.
                    if (!QTest::qWaitFor(
                            [detail] {
                                return detail->group_name_label->text() == GROUP_NAME &&
                                       detail->btn_dissolve->isEnabled();
                            },
                            5000)) {
                        qWarning("the group was never shown");
                        return;
                    }
                    if (QAbstractButton *send = act(detail)) {
                        send_and_leave(sweep, detail, send, sent);
                        sent.again = again ? again(detail) : button_offer(send);
                    }
                    if (detail->isVisible())
                        QTest::mouseClick(detail->btn_close, Qt::LeftButton);
                },
                &opened);
            QListWidget *groups = management->group_list;
            QTest::mouseClick(groups->viewport(), Qt::LeftButton, {},
                              groups->visualItemRect(groups->item(0)).center());
            sent.shown = sent.shown && opened;
            return nullptr;
        });
}

// A group GROUP_NAME of the ledger, holding HELD when `with_held`.
void add_group(SweepEnv &sweep, bool with_held)
{
    sweep.env.service->with_state([&](ServiceState &state) {
        sweep.group = state.add_group(sweep.env.ledger_id, GROUP_NAME).id;
        if (with_held)
            state.holding_of(sweep.env.user.id, sweep.holding)->group_id = sweep.group;
    });
}

int group_of_held(SweepEnv &sweep)
{
    int group = -1;
    sweep.env.service->with_state(
        [&](ServiceState &state) { group = state.holding_of(sweep.env.user.id, sweep.holding)->group_id; });
    return group;
}

// The ledger selector, shown with the user's ledgers.
void open_selector(SweepEnv &sweep)
{
    sweep.selector = std::make_unique<LedgerSelectorWidget>();
    sweep.selector->show();
    sweep.selector->load_ledgers();
    if (!QTest::qWaitFor([&] { return sweep.selector->ledger_combo->count() == 2; }, 5000))
        qWarning("the ledgers did not load");
}

// "账本管理" from the selector; in it `act` gives the button that sends (the ledger of the
// environment highlighted first); the dialog is closed once the change has its outcome.
void in_ledger_management(SweepEnv &sweep, Sent &sent, std::function<QAbstractButton *()> act)
{
    when_modal<QDialog>(
        [&sweep, &sent, act](QDialog *management) {
            end_later(management, 40000);
            QListWidget *ledgers = sweep.selector->ledger_list;
            if (!ledgers || !QTest::qWaitFor([ledgers] { return ledgers->count() > 0; }, 5000))
                return;
            QTest::mouseClick(ledgers->viewport(), Qt::LeftButton, {},
                              ledgers->visualItemRect(ledgers->item(0)).center());
            if (QAbstractButton *send = act()) {
                send_and_leave(sweep, management, send, sent);
                sent.again = button_offer(send);
            }
            if (management->isVisible())
                management->reject();
        },
        &sent.shown);
    QTest::mouseClick(sweep.selector->btn_manage, Qt::LeftButton);
}

// The ledger edit form opened by `opener` in 账本管理, its name typed, sent.
QAbstractButton *edit_ledger(SweepEnv &sweep, Sent &sent, QAbstractButton *opener, const QString &name)
{
    bool opened = false;
    when_modal<LedgerEditDialog>(
        [&sweep, &sent, name](LedgerEditDialog *dialog) {
            end_later(dialog, 30000);
            // An edit's form is offered once the ledger it edits has loaded: the user types then.
            if (!QTest::qWaitFor([dialog] { return dialog->name_edit->isEnabled(); }, 15000))
                qWarning("the ledger's form was never offered");
            typed(dialog->name_edit, name);
            send_and_leave(sweep, dialog, ok_of(dialog->button_box), sent);
        },
        &opened);
    QTest::mouseClick(opener, Qt::LeftButton);
    sent.shown = sent.shown && opened;
    sent.again = button_offer(opener);
    return nullptr;
}

QStringList ledger_names(SweepEnv &sweep)
{
    QStringList names;
    sweep.env.service->with_state([&](ServiceState &state) {
        for (const ServiceState::Ledger *ledger : state.ledgers_of(sweep.env.user.id))
            names << QString::fromStdString(ledger->record->value("ledger_name", std::string()));
    });
    return names;
}

// Whether the selector lists the service's ledgers (after "账户汇总").
bool selector_shows_service(SweepEnv &sweep)
{
    const QStringList names = ledger_names(sweep);
    QComboBox *combo = sweep.selector->ledger_combo;
    if (combo->count() != names.size() + 1)
        return false;
    for (const QString &name : names) {
        if (combo->findText(name) < 0)
            return false;
    }
    return true;
}

int trades_of_type(SweepEnv &sweep, const QString &type)
{
    int count = 0;
    sweep.env.service->with_state([&](ServiceState &state) {
        for (const ServiceState::Transaction *trade :
             state.transactions_of(sweep.env.user.id, sweep.env.ledger_id))
            count +=
                QString::fromStdString(trade->record->value("trade_type", std::string())) == type ? 1 : 0;
    });
    return count;
}

// Whether the page lists what the service holds: every holding with its units.
bool page_shows_service(SweepEnv &sweep)
{
    QList<std::pair<QString, double>> held;
    sweep.env.service->with_state([&](ServiceState &state) {
        QSet<int> traded; // a holding whose every trade was deleted is listed no more
        for (const ServiceState::Transaction *trade :
             state.transactions_of(sweep.env.user.id, sweep.env.ledger_id))
            traded.insert(trade->holding_id);
        for (ServiceState::Holding *holding : state.holdings_of(sweep.env.user.id, sweep.env.ledger_id)) {
            if (traded.contains(holding->id))
                held.append({holding->fund_code, state.figures_of(*holding).total_shares});
        }
    });
    if (sweep.page->holding_tree->topLevelItemCount() != held.size())
        return false;
    for (const auto &[code, shares] : held) {
        if (!qFuzzyCompare(1.0 + shares_on_page(*sweep.page, code), 1.0 + shares))
            return false;
    }
    return true;
}

// The reads of the reloads that follow a change, as Walk::reload names them: the ledger selector's
// lists, the list of the ledger's groups in 管理分组, the group open in its detail. A group dialog the
// user has closed as the outcome was told reloads nothing, so with those the page's holdings, which
// the holdings page reads again whatever dialog is still open, are held back too.
QStringList ledgers_read(SweepEnv &)
{
    return {QStringLiteral("/fund_ledger/ledgers")};
}

QStringList groups_read(SweepEnv &sweep)
{
    return {QStringLiteral("/fund_ledger/%1/holding-groups").arg(sweep.env.ledger_id),
            QStringLiteral("/fund_ledger/%1/holdings").arg(sweep.env.ledger_id)};
}

QStringList group_read(SweepEnv &sweep)
{
    return {QStringLiteral("/fund_ledger/holding-groups/%1").arg(sweep.group),
            QStringLiteral("/fund_ledger/%1/holdings").arg(sweep.env.ledger_id)};
}

const QList<Walk> &walks()
{
    static const QList<Walk> list = {
        {"POST", "/user/login", "a sign-in is a read: tests/user_ops/tst_login.cpp", {}, {}, {}},
        {"POST", "/mobile_login/", "a sign-in is a read: tests/user_ops/tst_sms_login.cpp", {}, {}, {}},
        {"POST",
         "/fund_ledger/{ledger}/transactions",
         {},
         [](SweepEnv &s) { return QStringLiteral("/fund_ledger/%1/transactions").arg(s.env.ledger_id); },
         [](SweepEnv &s, Sent &sent) {
             when_modal<TransactionDialog>(
                 [&](TransactionDialog *dialog) {
                     sent.shown = true;
                     end_later(dialog, 30000);
                     typed(dialog->code_edit, OTHER);
                     tab_on();
                     QPushButton *ok = ok_of(dialog->button_box);
                     if (!QTest::qWaitFor([ok] { return ok->isEnabled(); }, 5000))
                         qWarning("OK stayed disabled");
                     typed(dialog->amount_edit, QStringLiteral("1000"));
                     typed(dialog->nav_edit, QStringLiteral("1"));
                     send_and_leave(s, dialog, ok, sent);
                 },
                 &sent.shown);
             QTest::mouseClick(s.page->btn_add, Qt::LeftButton);
         },
         [](SweepEnv &s) { return trades_of_type(s, QStringLiteral("申购")) - 1; },
         {},
         {},
         {},
         [](SweepEnv &s) { return button_offer(s.page->btn_add); }},
        {"POST",
         "/fund_ledger/{ledger}/redemption",
         {},
         [](SweepEnv &s) { return QStringLiteral("/fund_ledger/%1/redemption").arg(s.env.ledger_id); },
         [](SweepEnv &s, Sent &sent) {
             if (!choose_held(s))
                 return;
             when_modal<RedemptionDialog>(
                 [&](RedemptionDialog *dialog) {
                     end_later(dialog, 30000);
                     typed(dialog->redeem_shares_edit, QStringLiteral("10"));
                     typed(dialog->nav_edit, QStringLiteral("1"));
                     send_and_leave(s, dialog, ok_of(dialog->button_box), sent);
                 },
                 &sent.shown);
             QTest::mouseClick(s.page->btn_redeem, Qt::LeftButton);
         },
         [](SweepEnv &s) { return trades_of_type(s, QStringLiteral("赎回")); },
         {},
         {},
         {},
         [](SweepEnv &s) { return button_offer(s.page->btn_redeem); }},
        {"POST",
         "/fund_ledger/{ledger}/conversion_v2",
         {},
         [](SweepEnv &s) { return QStringLiteral("/fund_ledger/%1/conversion_v2").arg(s.env.ledger_id); },
         [](SweepEnv &s, Sent &sent) {
             if (!choose_held(s))
                 return;
             when_modal<ConversionDialog>(
                 [&](ConversionDialog *dialog) {
                     end_later(dialog, 30000);
                     typed(dialog->convert_shares_edit, QStringLiteral("40"));
                     typed(dialog->to_fund_code_edit, OTHER);
                     tab_on();
                     typed(dialog->from_nav_edit, QStringLiteral("1"));
                     typed(dialog->to_nav_edit, QStringLiteral("1"));
                     send_and_leave(s, dialog, dialog->btn_ok, sent);
                 },
                 &sent.shown);
             QTest::mouseClick(s.page->btn_convert, Qt::LeftButton);
         },
         [](SweepEnv &s) { return trades_of_type(s, QStringLiteral("转出")); },
         {},
         {},
         {},
         [](SweepEnv &s) { return button_offer(s.page->btn_convert); }},
        {"POST",
         "/fund_ledger/{ledger}/dividend",
         {},
         [](SweepEnv &s) { return QStringLiteral("/fund_ledger/%1/dividend").arg(s.env.ledger_id); },
         [](SweepEnv &s, Sent &sent) {
             if (!choose_held(s))
                 return;
             when_modal<DividendDialog>(
                 [&](DividendDialog *dialog) {
                     end_later(dialog, 30000);
                     dialog->type_combo->setCurrentIndex(1); // "红利再投资"
                     typed(dialog->amount_edit, QStringLiteral("3"));
                     typed(dialog->shares_edit, QStringLiteral("3"));
                     typed(dialog->nav_edit, QStringLiteral("1"));
                     send_and_leave(s, dialog, ok_of(dialog->button_box), sent);
                 },
                 &sent.shown);
             QTest::mouseClick(s.page->btn_dividend, Qt::LeftButton);
         },
         [](SweepEnv &s) { return trades_of_type(s, QStringLiteral("分红")); },
         {},
         {},
         {},
         [](SweepEnv &s) { return button_offer(s.page->btn_dividend); }},
        {"DELETE",
         "/fund_ledger/holdings/{holding}",
         {},
         [](SweepEnv &s) { return QStringLiteral("/fund_ledger/holdings/%1").arg(s.holding); },
         [](SweepEnv &s, Sent &sent) {
             if (!choose_held(s))
                 return;
             when_modal<DeleteDialog>(
                 [&](DeleteDialog *dialog) {
                     end_later(dialog, 30000);
                     send_and_leave(s, dialog, ok_of(dialog->button_box), sent);
                 },
                 &sent.shown);
             QTest::mouseClick(s.page->btn_delete, Qt::LeftButton);
         },
         [](SweepEnv &s) {
             int held = 0;
             s.env.service->with_state([&](ServiceState &state) {
                 held = state.holdings_of(s.env.user.id, s.env.ledger_id).size();
             });
             return 1 - held;
         },
         {},
         {},
         {},
         [](SweepEnv &s) { return button_offer(s.page->btn_delete); }},
        {"PUT",
         "/fund_ledger/transactions/{id}",
         {},
         [](SweepEnv &s) { return QStringLiteral("/fund_ledger/transactions/%1").arg(s.trade); },
         [](SweepEnv &s, Sent &sent) {
             if (!choose_held(s))
                 return;
             when_modal<TransactionDialog>(
                 [&](TransactionDialog *dialog) {
                     end_later(dialog, 30000);
                     typed(dialog->amount_edit, QStringLiteral("150"));
                     send_and_leave(s, dialog, ok_of(dialog->button_box), sent);
                 },
                 &sent.shown);
             trade_menu(s, QStringLiteral("修改"));
         },
         [](SweepEnv &s) {
             double amount = 0;
             s.env.service->with_state([&](ServiceState &state) {
                 if (const ServiceState::Transaction *trade = state.transaction_of(s.env.user.id, s.trade)) {
                     const json &value = (*trade->record)["trade_amount"];
                     amount = value.is_string() ? QString::fromStdString(value.get<std::string>()).toDouble()
                                                : value.get<double>();
                 }
             });
             return amount == 150.0 ? 1 : 0;
         },
         {},
         {},
         {},
         [](SweepEnv &s) { return trade_entry(s, QStringLiteral("修改"), LedgerPending::Change::Edit); }},
        {"DELETE",
         "/fund_ledger/transactions/{id}",
         {},
         [](SweepEnv &s) { return QStringLiteral("/fund_ledger/transactions/%1").arg(s.trade); },
         [](SweepEnv &s, Sent &sent) {
             if (!choose_held(s))
                 return;
             // The question is answered "确定"; the deletion goes out from its answer.
             s.env.boxes.answer(QMessageBox::Ok);
             sent.shown = true;
             if (sent.before_send)
                 sent.before_send();
             trade_menu(s, QStringLiteral("删除"));
             const QString path = QStringLiteral("/fund_ledger/transactions/%1").arg(s.trade);
             if (!QTest::qWaitFor([&] { return s.env.service->request_count(path) > 0; }, 5000))
                 return;
             // While it is on its way the record's menu offers no second deletion (seen where it
             // stays on its way).
             if (!sent.hung) {
                 sent.locked = true;
                 return;
             }
             QStringList enabled;
             QTreeWidget *trades = s.page->transaction_tree;
             if (trades->topLevelItemCount() > 0) {
                 trades->setCurrentItem(trades->topLevelItem(0));
                 choose_in_next_menu(QStringLiteral("不选"), &enabled);
                 emit trades->customContextMenuRequested(
                     trades->visualItemRect(trades->topLevelItem(0)).center());
             }
             sent.locked = !enabled.contains(QStringLiteral("删除"));
         },
         [](SweepEnv &s) {
             bool there = false;
             s.env.service->with_state([&](ServiceState &state) {
                 there = state.transaction_of(s.env.user.id, s.trade) != nullptr;
             });
             return there ? 0 : 1;
         },
         {},
         {},
         QStringLiteral("交易记录删除成功"),
         [](SweepEnv &s) { return trade_entry(s, QStringLiteral("删除"), LedgerPending::Change::Delete); }},
        // Walked by the session's sweep: each row says where.
        {"POST", "/user/register", "walked in tests/changes_sweep/tst_session_changes_sweep.cpp", {}, {}, {}},
        {"POST", "/sms_code/", "walked in tests/changes_sweep/tst_session_changes_sweep.cpp", {}, {}, {}},
        {"PUT",
         "/mobile_update_pwd/",
         "walked in tests/changes_sweep/tst_session_changes_sweep.cpp",
         {},
         {},
         {}},
        {"POST",
         "/common/feedback",
         "walked in tests/changes_sweep/tst_session_changes_sweep.cpp",
         {},
         {},
         {}},
        {"POST",
         "/user/follow_fund",
         "walked in tests/changes_sweep/tst_session_changes_sweep.cpp",
         {},
         {},
         {}},
        {"DELETE",
         "/user/follow_fund/{code}",
         "walked in tests/changes_sweep/tst_session_changes_sweep.cpp",
         {},
         {},
         {}},
        {"POST",
         "/fund_ledger/ledger",
         {},
         [](SweepEnv &) { return QStringLiteral("/fund_ledger/ledger"); },
         [](SweepEnv &s, Sent &sent) {
             in_ledger_management(s, sent, [&s, &sent] {
                 return edit_ledger(s, sent, s.selector->btn_new, QStringLiteral("新账本"));
             });
         },
         [](SweepEnv &s) { return ledger_names(s).count(QStringLiteral("新账本")); },
         open_selector,
         selector_shows_service,
         {},
         {},
         ledgers_read},
        {"PUT",
         "/fund_ledger/ledger/{ledger}",
         {},
         [](SweepEnv &s) { return QStringLiteral("/fund_ledger/ledger/%1").arg(s.env.ledger_id); },
         [](SweepEnv &s, Sent &sent) {
             in_ledger_management(s, sent, [&s, &sent] {
                 return edit_ledger(s, sent, s.selector->btn_edit, QStringLiteral("改名账本"));
             });
         },
         [](SweepEnv &s) { return ledger_names(s).count(QStringLiteral("改名账本")); },
         open_selector,
         selector_shows_service,
         {},
         {},
         ledgers_read},
        {"DELETE",
         "/fund_ledger/ledger/{ledger}",
         {},
         [](SweepEnv &s) { return QStringLiteral("/fund_ledger/ledger/%1").arg(s.env.ledger_id); },
         [](SweepEnv &s, Sent &sent) {
             s.env.boxes.answer(QMessageBox::Yes); // "确认删除" asked, and confirmed
             in_ledger_management(s, sent, [&s]() -> QAbstractButton * { return s.selector->btn_delete; });
         },
         [](SweepEnv &s) { return 1 - int(ledger_names(s).size()); },
         open_selector,
         selector_shows_service,
         QStringLiteral("账本删除成功"),
         {},
         ledgers_read},
        {"POST",
         "/fund_ledger/{ledger}/holding-groups",
         {},
         [](SweepEnv &s) { return QStringLiteral("/fund_ledger/%1/holding-groups").arg(s.env.ledger_id); },
         [](SweepEnv &s, Sent &sent) {
             in_group_management(
                 s, sent, [&s, &sent](GroupManagementDialog *management) -> QAbstractButton * {
                     bool opened = false;
                     when_modal<NewGroupDialog>(
                         [&s, &sent](NewGroupDialog *dialog) {
                             end_later(dialog, 30000);
                             if (!QTest::qWaitFor(
                                     [dialog] { return dialog->fund_list->topLevelItemCount() > 0; }, 5000))
                                 return;
                             typed(dialog->name_edit, QStringLiteral("新组合"));
                             auto *tick = qobject_cast<QCheckBox *>(
                                 dialog->fund_list->itemWidget(dialog->fund_list->topLevelItem(0), 0));
                             if (tick)
                                 QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(6, tick->height() / 2));
                             send_and_leave(s, dialog, ok_of(dialog->button_box), sent);
                         },
                         &opened);
                     QTest::mouseClick(management->btn_new, Qt::LeftButton);
                     sent.shown = sent.shown && opened;
                     sent.again = button_offer(management->btn_new);
                     return nullptr;
                 });
         },
         [](SweepEnv &s) {
             int groups = 0;
             s.env.service->with_state([&](ServiceState &state) {
                 groups = state.groups_of(s.env.user.id, s.env.ledger_id).size();
             });
             return groups;
         },
         {},
         {},
         QStringLiteral("组合创建成功"),
         {},
         groups_read},
        {"PUT",
         "/fund_ledger/holding-groups/{group}",
         {},
         [](SweepEnv &s) { return QStringLiteral("/fund_ledger/holding-groups/%1").arg(s.group); },
         [](SweepEnv &s, Sent &sent) {
             in_group(s, sent, [](GroupDetailDialog *detail) -> QAbstractButton * {
                 // The new name typed into the form that asks for it.
                 when_modal<QInputDialog>([](QInputDialog *prompt) {
                     typed(prompt->findChild<QLineEdit *>(), QStringLiteral("新名字"));
                     QTest::mouseClick(prompt->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok),
                                       Qt::LeftButton);
                 });
                 return detail->btn_manage_group;
             });
         },
         [](SweepEnv &s) {
             QString name;
             s.env.service->with_state([&](ServiceState &state) {
                 if (const ServiceState::HoldingGroup *group = state.group_of(s.env.user.id, s.group))
                     name = group->group_name;
             });
             return name == QStringLiteral("新名字") ? 1 : 0;
         },
         [](SweepEnv &s) { add_group(s, true); },
         {},
         QStringLiteral("组合名称修改成功"),
         {},
         group_read},
        {"DELETE",
         "/fund_ledger/holding-groups/{group}",
         {},
         [](SweepEnv &s) { return QStringLiteral("/fund_ledger/holding-groups/%1").arg(s.group); },
         [](SweepEnv &s, Sent &sent) {
             s.env.boxes.answer(QMessageBox::Yes); // "解散" asked, and confirmed
             in_group(s, sent,
                      [](GroupDetailDialog *detail) -> QAbstractButton * { return detail->btn_dissolve; });
         },
         [](SweepEnv &s) {
             bool there = false;
             s.env.service->with_state(
                 [&](ServiceState &state) { there = state.group_of(s.env.user.id, s.group) != nullptr; });
             return there ? 0 : 1;
         },
         [](SweepEnv &s) { add_group(s, true); },
         {},
         QStringLiteral("组合解散成功"),
         {},
         groups_read},
        {"PUT",
         "/fund_ledger/holdings/{holding}/group",
         {},
         [](SweepEnv &s) { return QStringLiteral("/fund_ledger/holdings/%1/group").arg(s.holding); },
         [](SweepEnv &s, Sent &sent) {
             in_group(s, sent, [&s, &sent](GroupDetailDialog *detail) -> QAbstractButton * {
                 bool opened = false;
                 when_modal<AddAssetDialog>(
                     [&s, &sent](AddAssetDialog *dialog) {
                         end_later(dialog, 30000);
                         if (!QTest::qWaitFor([dialog] { return dialog->fund_list->count() > 0; }, 5000))
                             return;
                         QListWidget *funds = dialog->fund_list;
                         QTest::mouseClick(funds->viewport(), Qt::LeftButton, {},
                                           funds->visualItemRect(funds->item(0)).center());
                         send_and_leave(s, dialog, ok_of(dialog->button_box), sent);
                     },
                     &opened);
                 QTest::mouseClick(detail->btn_add_asset, Qt::LeftButton);
                 sent.shown = sent.shown && opened;
                 sent.again = button_offer(detail->btn_add_asset);
                 return nullptr;
             });
         },
         [](SweepEnv &s) { return group_of_held(s) == s.group ? 1 : 0; },
         [](SweepEnv &s) { add_group(s, false); },
         {},
         QStringLiteral("添加基金到组合成功"),
         {},
         group_read},
        {"DELETE",
         "/fund_ledger/holdings/{holding}/group",
         {},
         [](SweepEnv &s) { return QStringLiteral("/fund_ledger/holdings/%1/group").arg(s.holding); },
         [](SweepEnv &s, Sent &sent) {
             s.env.boxes.answer(QMessageBox::Yes); // the removal asked, and confirmed
             in_group(
                 s, sent,
                 [](GroupDetailDialog *detail) -> QAbstractButton * {
                     if (!QTest::qWaitFor([detail] { return detail->fund_list->count() > 0; }, 5000))
                         return nullptr;
                     choose_first(detail->fund_list);
                     return detail->btn_delete_asset;
                 },
                 // The holding chosen again in the group's list, once that list is back.
                 [](GroupDetailDialog *detail) {
                     if (QTest::qWaitFor([detail] { return detail->fund_list->count() > 0; }, 5000))
                         choose_first(detail->fund_list);
                     return button_offer(detail->btn_delete_asset);
                 });
         },
         [](SweepEnv &s) { return group_of_held(s) == 0 ? 1 : 0; },
         [](SweepEnv &s) { add_group(s, true); },
         {},
         QStringLiteral("资产删除成功"),
         {},
         group_read},
        {"PUT",
         "/fund_ledger/{ledger}/conversion/{id}",
         {},
         [](SweepEnv &s) {
             return QStringLiteral("/fund_ledger/%1/conversion/%2").arg(s.env.ledger_id).arg(s.trade);
         },
         [](SweepEnv &s, Sent &sent) {
             edit_trade<ConversionDialog>(s, sent, [](ConversionDialog *dialog) {
                 typed(dialog->convert_shares_edit, QStringLiteral("20"));
                 return dialog->btn_ok;
             });
         },
         [](SweepEnv &s) { return stored_figure(s, "trade_shares") == 20.0 ? 1 : 0; },
         [](SweepEnv &s) {
             // A conversion of 10 units into OTHER, both at net value 1.
             s.env.service->with_state([&](ServiceState &state) {
                 ServiceState::Holding *out = state.holding_of(s.env.user.id, s.holding);
                 ServiceState::Holding *in = state.holding_for_fund(s.env.user.id, s.env.ledger_id, OTHER,
                                                                    QStringLiteral("青岚稳健债券"));
                 const json common{
                     {"trade_date", "2026-05-26"}, {"confirm_date", "2026-05-27"}, {"fee", 0.0}};
                 json out_record{{"fund_code", HELD.toStdString()},
                                 {"fund_abbr", "青岚成长混合A"},
                                 {"trade_type", "转出"},
                                 {"trade_shares", 10.0},
                                 {"trade_amount", 10.0},
                                 {"trade_net_value", 1.0},
                                 {"target_fund_code", OTHER.toStdString()},
                                 {"target_fund_abbr", "青岚稳健债券"},
                                 {"target_shares", 10.0},
                                 {"target_amount", 10.0},
                                 {"target_net_value", 1.0}};
                 json in_record{{"fund_code", OTHER.toStdString()},
                                {"fund_abbr", "青岚稳健债券"},
                                {"trade_type", "转入"},
                                {"trade_shares", 10.0},
                                {"trade_amount", 10.0},
                                {"trade_net_value", 1.0}};
                 out_record.update(common);
                 in_record.update(common);
                 ServiceState::Transaction &stored_in = state.add_transaction(*in, in_record);
                 out_record["pair_id"] = stored_in.id;
                 (*stored_in.record)["pair_id"] = 0;
                 ServiceState::Transaction &stored_out = state.add_transaction(*out, out_record);
                 (*stored_in.record)["pair_id"] = stored_out.id;
                 s.trade = stored_out.id;
             });
         },
         {},
         {},
         [](SweepEnv &s) { return trade_entry(s, QStringLiteral("修改"), LedgerPending::Change::Edit); }},
        {"PUT",
         "/fund_ledger/transactions/{id}/dividend",
         {},
         [](SweepEnv &s) { return QStringLiteral("/fund_ledger/transactions/%1/dividend").arg(s.trade); },
         [](SweepEnv &s, Sent &sent) {
             edit_trade<DividendDialog>(s, sent, [](DividendDialog *dialog) {
                 typed(dialog->amount_edit, QStringLiteral("5"));
                 return ok_of(dialog->button_box);
             });
         },
         [](SweepEnv &s) { return stored_figure(s, "dividend_amount") == 5.0 ? 1 : 0; },
         [](SweepEnv &s) {
             // A cash dividend of 2 on HELD.
             s.env.service->with_state([&](ServiceState &state) {
                 ServiceState::Holding *holding = state.holding_of(s.env.user.id, s.holding);
                 s.trade = state
                               .add_transaction(*holding, json{{"fund_code", HELD.toStdString()},
                                                               {"fund_abbr", "青岚成长混合A"},
                                                               {"trade_type", "分红"},
                                                               {"trade_date", "2026-05-20"},
                                                               {"dividend_type", "cash"},
                                                               {"dividend_amount", 2.0},
                                                               {"dividend_shares", 0.0},
                                                               {"trade_amount", 2.0},
                                                               {"trade_shares", 0.0}})
                               .id;
             });
         },
         {},
         {},
         [](SweepEnv &s) { return trade_entry(s, QStringLiteral("修改"), LedgerPending::Change::Edit); }},
    };
    return list;
}

// Whether `path` is one of `reads`, as Walk::reload names them (paths, or "/prefix/*").
bool reads_any(const QStringList &reads, const QString &path)
{
    for (const QString &read : reads) {
        if (read.endsWith(u'*') ? path.startsWith(read.chopped(1)) : path == read)
            return true;
    }
    return false;
}

const Walk *walk_of(const QByteArray &method, const QString &pattern)
{
    for (const Walk &walk : walks()) {
        if (walk.method == method && walk.pattern == pattern)
            return &walk;
    }
    return nullptr;
}

const char *answer_name(Answer answer)
{
    switch (answer) {
    case Answer::Stored:
        return "stored";
    case Answer::Refused:
        return "refused";
    case Answer::Cut:
        return "cut after storing";
    case Answer::Hung:
        return "hung past the limit";
    }
    return "";
}

} // namespace

Q_DECLARE_METATYPE(Answer)

class TestLedgerChangesSweep : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Clock::set_fixed(QDate(2026, 5, 26)); }
    void every_change_route_has_a_row();
    void change_data();
    void change();
};

// Every route of the table that is not a GET has a row here; the message names those without.
void TestLedgerChangesSweep::every_change_route_has_a_row()
{
    LocalServiceFixture service;
    QStringList missing;
    for (const RouteTable::Listed &route : service->routes()) {
        if (route.method != "GET" && !walk_of(route.method, route.path))
            missing << QString::fromLatin1(route.method) + u' ' + route.path;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("change routes without a row in the sweep: ") +
                                           missing.join(QStringLiteral(", "))));
}

void TestLedgerChangesSweep::change_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<Answer>("answer");
    for (const Walk &walk : walks()) {
        if (!walk.covered.isEmpty() && !walk.send) {
            QTest::newRow(qPrintable(QString::fromLatin1(walk.method) + u' ' + walk.pattern))
                << walk.method << walk.pattern << Answer::Stored;
            continue;
        }
        for (const Answer answer : {Answer::Stored, Answer::Refused, Answer::Cut, Answer::Hung})
            QTest::newRow(qPrintable(QString::fromLatin1(walk.method) + u' ' + walk.pattern +
                                     QStringLiteral(": ") + QString::fromLatin1(answer_name(answer))))
                << walk.method << walk.pattern << answer;
    }
}

void TestLedgerChangesSweep::change()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, pattern);
    QFETCH(Answer, answer);
    const Walk *walk = walk_of(method, pattern);
    QVERIFY(walk);
    if (!walk->send)
        QSKIP(qPrintable(walk->covered));

    SweepEnv sweep;
    QVERIFY(sweep.env.isValid());
    // Only a hung change meets the limit: an answer that comes, on a loaded machine too, is read
    // as its answer. A box of a stored change waits for its reload until the reload is back, so a
    // row whose dialog closes without a box gets none.
    if (answer != Answer::Hung)
        LedgerChangeDialog::set_request_timeout_ms(10000);
    AnnouncedReload::set_answer_wait_ms(15000);
    QVERIFY(OptionConfig::insert_fund_archive(HELD, "QLA", "青岚成长混合A", "混合型-偏股", "QINGLAN"));
    QVERIFY(OptionConfig::insert_fund_archive(OTHER, "QLB", "青岚稳健债券", "债券型-长债", "QINGLAN"));
    sweep.holding = sweep.env.add_holding(HELD, QStringLiteral("青岚成长混合A"), 100);
    sweep.env.service->with_state([&](ServiceState &state) {
        sweep.trade = state.transactions_of(sweep.env.user.id, sweep.env.ledger_id).first()->id;
    });
    if (walk->prepare)
        walk->prepare(sweep);
    int listed = 0;
    sweep.env.service->with_state([&](ServiceState &state) {
        listed = state.holdings_of(sweep.env.user.id, sweep.env.ledger_id).size();
    });
    sweep.page = holdings_page(sweep.env, listed);
    QVERIFY(sweep.page);
    const QString path = walk->path(sweep);
    // The answer of the change alone: the reads of the same path (a group's detail) answer as usual.
    ServiceFault fault;
    fault.method = method;
    switch (answer) {
    case Answer::Stored:
        break;
    case Answer::Refused:
        fault.status = 400;
        fault.body = REFUSAL;
        break;
    case Answer::Cut:
        fault.drop_after_route = true;
        break;
    case Answer::Hung:
        fault.no_answer = true;
        break;
    }
    if (answer != Answer::Stored)
        sweep.env.service->set_fault(path, fault);
    // Boxes that ask (the deletion's question) are the user's step, not the outcome.
    const auto told = [&sweep] {
        QList<MsgBox::Shown> outcome;
        for (const MsgBox::Shown &box : sweep.env.boxes.shown())
            if (box.icon != QMessageBox::Question)
                outcome.append(box);
        return outcome;
    };

    const auto shows = [&sweep, walk] {
        return walk->shows ? walk->shows(sweep) : page_shows_service(sweep);
    };
    Sent sent;
    sent.hung = answer == Answer::Hung;
    // A cut leaves the outcome unknown at once: the reload that follows is held back by the service
    // from the sending on, so the change is seen while its outcome is still not known.
    const QStringList held_reads =
        answer != Answer::Cut ? QStringList()
        : walk->reload        ? walk->reload(sweep)
                       : QStringList{QStringLiteral("/fund_ledger/%1/holdings").arg(sweep.env.ledger_id)};
    // The reload is held back once one of those reads, asked after the change reached the service,
    // waits there. The first read of the dialog the change is sent from is none, though on a loaded
    // machine it too may be asked only after the hold began, and wait.
    const auto reload_held = [&sweep, &held_reads, &path, &method] {
        bool sent_yet = false;
        for (const ServiceRequest &request : sweep.env.service->requests()) {
            if (request.method == method && request.path == path)
                sent_yet = true;
            else if (sent_yet && request.method == "GET" && reads_any(held_reads, request.path))
                return sweep.env.service->held_count() > 0;
        }
        return false;
    };
    if (!held_reads.isEmpty())
        sent.reload_held = reload_held;
    sent.before_send = [&sweep, &held_reads] {
        for (const QString &read : held_reads)
            sweep.env.service->hold_answers(read);
    };
    const auto let_go = [&sweep, &held_reads] {
        for (const QString &read : held_reads)
            sweep.env.service->let_go(read);
    };
    walk->send(sweep, sent);
    QVERIFY2(sent.shown, "the dialog did not come up");
    // The path may also be read (a group's detail): only the change's own method counts.
    const auto sent_count = [&sweep, &path, &method] {
        int count = 0;
        for (const ServiceRequest &request : sweep.env.service->requests_to(path))
            count += request.method == method ? 1 : 0;
        return count;
    };
    if (sent_count() != 1) {
        // What the user was told and what the service heard instead.
        QStringList heard;
        for (const ServiceRequest &request : sweep.env.service->requests())
            heard << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
        qWarning().noquote() << "boxes:" << sweep.env.boxes.texts().join(QStringLiteral(" | "))
                             << "\nrequests:" << heard.join(QStringLiteral(", "));
    }
    QCOMPARE(sent_count(), 1);
    // Not offered again while it is on its way.
    QVERIFY(sent.locked);
    const auto offered_again = [&sweep, &sent, walk] {
        return sent.again ? *sent.again : walk->again ? walk->again(sweep) : Offered{};
    };
    // Cut: the same change is offered nowhere until the reload shows what the service holds.
    if (answer == Answer::Cut) {
        const bool reloading = QTest::qWaitFor(reload_held, 20000);
        const Offered again = offered_again();
        let_go();
        QVERIFY2(reloading, "no reload was asked for");
        // A deleted record's entry goes with the records read again (which are not held back).
        const bool gone = !again.found && method == "DELETE";
        QVERIFY2(gone || (again.found && !again.enabled && again.looks_disabled && !again.why.isEmpty()),
                 qPrintable(QStringLiteral("while its reload runs: ") + described(again)));
    }

    const bool stored = answer == Answer::Stored || answer == Answer::Cut;
    if (stored)
        QTRY_VERIFY_WITH_TIMEOUT(shows() && walk->stored(sweep) == 1, 20000);
    const bool boxed = answer != Answer::Stored || !walk->success_box.isEmpty();
    if (boxed)
        QTRY_VERIFY_WITH_TIMEOUT(!told().isEmpty(), 20000);
    // A second box would come with the reload that follows an answer (none follows a refusal):
    // its requests are on record and their replies handled before the boxes are counted.
    const int change_at = [&] {
        const QList<ServiceRequest> requests = sweep.env.service->requests();
        for (int i = 0; i < requests.size(); ++i) {
            if (requests.at(i).path == path && requests.at(i).method == method)
                return i;
        }
        return -1;
    }();
    const auto reloaded = [&] {
        const QList<ServiceRequest> requests = sweep.env.service->requests();
        for (int i = change_at + 1; i < requests.size(); ++i) {
            if (requests.at(i).method == "GET")
                return true;
        }
        return false;
    };
    if (answer != Answer::Refused)
        QTRY_VERIFY_WITH_TIMEOUT(reloaded(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(sent.hung ? client_idle_but(path) : client_idle(), 20000);
    QCOMPARE(walk->stored(sweep), stored ? 1 : 0);
    QCOMPARE(sent_count(), 1);
    QVERIFY(shows());

    const QList<MsgBox::Shown> boxes = told();
    QStringList texts;
    for (const MsgBox::Shown &box : boxes)
        texts << box.text;
    switch (answer) {
    case Answer::Stored:
        if (walk->success_box.isEmpty()) {
            // Its dialog closes on it without a box: the views show it (above).
            QVERIFY2(boxes.isEmpty(), qPrintable(texts.join(u'|')));
            break;
        }
        QVERIFY2(boxes.size() == 1, qPrintable(texts.join(u'|')));
        QCOMPARE(boxes.first().icon, QMessageBox::Information);
        QVERIFY2(texts.first().contains(walk->success_box), qPrintable(texts.first()));
        break;
    case Answer::Refused:
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(texts.first().contains(QStringLiteral("测试拒绝")), qPrintable(texts.first()));
        break;
    case Answer::Cut:
    case Answer::Hung:
        QVERIFY2(boxes.size() == 1, qPrintable(texts.join(u'|')));
        QVERIFY2(texts.first().contains(QStringLiteral("结果未知")), qPrintable(texts.first()));
        break;
    }

    // A cut's reload back, its outcome is known: the page offers the change again where it still
    // applies (a deleted record has no entry left).
    if (answer == Answer::Cut && !sent.again && walk->again) {
        const Offered after = walk->again(sweep);
        QVERIFY2(!after.found || (after.enabled && after.why.isEmpty()), qPrintable(described(after)));
    }

    // A change still on its way once its "结果未知" was read is offered nowhere: the button or menu
    // entry that would send it again is disabled, looks it and says why.
    if (answer == Answer::Hung) {
        const Offered again = offered_again();
        if (!walk->again_fault.isEmpty())
            QEXPECT_FAIL("", qPrintable(walk->again_fault), Continue);
        QVERIFY2(again.found && !again.enabled && again.looks_disabled && !again.why.isEmpty(),
                 qPrintable(described(again)));
    }
}

QTEST_MAIN(TestLedgerChangesSweep)
#include "tst_ledger_changes_sweep.moc"
