// A change of the ledger goes out once until its outcome is known, wherever the user asks for it
// again: the same transaction from the holdings page's records panel and from "交易记录", the same
// holding twice from the holdings page. The page is opened as the program opens it and the service
// holds the first change open (answering it late), then counts the requests.

#include "client_idle.h"
#include "ledger_page_flow.h"
#include "ledger_test_env.h"
#include "opened_dialog.h"
#include "typed_keys.h"

#include "common/clock.h"
#include "components/change_offer.h"
#include "components/user_session.h"
#include "fund_ledger/dialogs/delete_dialog.h"
#include "fund_ledger/dialogs/ledger_change_dialog.h"
#include "fund_ledger/dialogs/transaction_dialog.h"
#include "fund_ledger/fund_ledger_widget.h"
#include "fund_ledger/holding_detail_widget.h"
#include "fund_ledger/ledger_selector_widget.h"
#include "fund_ledger/ledger_view_format.h"
#include "fund_ledger/transaction_record_widget.h"
#include "options/option_config.h"
#include "services/ledger_changes.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>
#include <memory>

using json = nlohmann::ordered_json;

namespace {

// One entry of a popup menu: its text and whether it can be chosen.
struct MenuEntry
{
    QString text;
    bool enabled = false;
};

// Reads the entries of the popup menu that opens next (within a second) into `entries`, then
// chooses `entry` when the menu has it enabled; else closes the menu.
void read_next_menu(QList<MenuEntry> *entries, const QString &entry)
{
    auto *timer = new QTimer;
    auto *left = new int(100);
    QObject::connect(timer, &QTimer::timeout, [timer, left, entries, entry] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu && --*left > 0)
            return;
        timer->stop();
        timer->deleteLater();
        delete left;
        if (!menu)
            return;
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                entries->append({action->text(), action->isEnabled()});
        for (QAction *action : menu->actions()) {
            if (action->text() == entry && action->isEnabled()) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        menu->close();
    });
    timer->start(10);
}

// Runs `act` on the dialog of type D once it is the active modal window (its opener runs it with
// exec()), however long that takes, while `owner` lives: a dialog that ought not to open finds it
// still waiting, and it goes with the page of the test.
template <typename D> void when_modal_on(QObject *owner, std::function<void(D *)> act)
{
    auto *timer = new QTimer(owner);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        act(dialog);
    });
    timer->start(10);
}

// The entry of `entries` whose text is `text`.
std::optional<MenuEntry> entry_of(const QList<MenuEntry> &entries, const QString &text)
{
    for (const MenuEntry &entry : entries)
        if (entry.text == text)
            return entry;
    return std::nullopt;
}

} // namespace

class TestLedgerPending : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Clock::set_fixed(QDate(2026, 5, 26)); }
    void init();
    void cleanup();
    void same_transaction_from_two_pages_data();
    void same_transaction_from_two_pages();
    void second_question_answered_after_the_first_sent();
    void holding_deleted_twice_data();
    void holding_deleted_twice();
    void ledger_deleted_twice_data();
    void ledger_deleted_twice();
    void change_outlives_its_page_data();
    void change_outlives_its_page();
    void add_offered_nowhere_while_pending();

private:
    // A ledger page in `window` as the main window opens it in a tab, its ledger chosen and its
    // holdings listed; null when it does not load within five seconds.
    FundLedgerWidget *open_ledger_in(QWidget *window);
    // The ledger page on the environment's ledger, its holdings list showing the one holding.
    bool open_page();
    // The transactions of the one holding in the holdings page's records panel, or "交易记录".
    QTreeWidget *show_transactions(bool records);
    // Asks for `action` ("修改", "删除") of the one transaction in `list` by its menu, as the user
    // does: a deletion's question is answered OK, an edit's form is sent with a new amount and, when
    // `close`, closed at once while the change is on its way. The menu's entries go to `entries`.
    void ask_for(QTreeWidget *list, const QString &action, bool close, QList<MenuEntry> *entries);
    // The requests the service received for the transaction with `method`.
    int requests(const QByteArray &method) const;

    std::unique_ptr<LedgerTestEnv> env;
    std::unique_ptr<FundLedgerWidget> page;
    int holding_id = 0;
    int transaction_id = 0;
    QString path; // the transaction's (or holding's) change path
};

void TestLedgerPending::init()
{
    env = std::make_unique<LedgerTestEnv>();
    QVERIFY(env->isValid());
    QVERIFY(OptionConfig::insert_fund_archive("000001", "QLCZ", "青岚成长", "混合型-偏股", "QINGLAN"));
    // Date changes look up net values: none is found, so the stored ones stay.
    env->service->set_reply(HISTORY, 200, R"({"code":200,"data":[]})");
    env->service->with_state([this](ServiceState &state) {
        ServiceState::Holding *holding = state.holding_for_fund(
            env->user.id, env->ledger_id, QStringLiteral("000001"), QStringLiteral("青岚成长"));
        transaction_id = state
                             .add_transaction(*holding, json{{"fund_code", "000001"},
                                                             {"fund_abbr", "青岚成长"},
                                                             {"trade_type", "申购"},
                                                             {"trade_date", "2026-05-01"},
                                                             {"confirm_date", "2026-05-05"},
                                                             {"trade_amount", 100.0},
                                                             {"trade_shares", 100.0},
                                                             {"trade_net_value", 1.0}})
                             .id;
        holding_id = holding->id;
    });
}

void TestLedgerPending::cleanup()
{
    page.reset();
    env.reset();
}

bool TestLedgerPending::open_page()
{
    page = open_ledger_page();
    if (!page)
        return false;
    choose_ledger(page.get(), env->ledger_id);
    QTreeWidget *holdings = page->holding_widget->holding_tree;
    return QTest::qWaitFor([holdings] { return holdings->topLevelItemCount() == 1; }, 5000);
}

QTreeWidget *TestLedgerPending::show_transactions(bool records)
{
    QTreeWidget *list = page->transaction_widget->transaction_tree;
    if (records) {
        navigate(page.get(), 2);
    } else {
        navigate(page.get(), 0);
        QTreeWidget *holdings = page->holding_widget->holding_tree;
        if (!QTest::qWaitFor([holdings] { return holdings->topLevelItemCount() == 1; }, 5000))
            return nullptr;
        QTest::mouseClick(holdings->viewport(), Qt::LeftButton, {},
                          holdings->visualItemRect(holdings->topLevelItem(0)).center());
        list = page->holding_widget->transaction_tree;
    }
    if (!QTest::qWaitFor([list] { return list->isVisible() && list->topLevelItemCount() == 1; }, 5000))
        return nullptr;
    return list;
}

void TestLedgerPending::ask_for(QTreeWidget *list, const QString &action, bool close,
                                QList<MenuEntry> *entries)
{
    QTreeWidgetItem *row = list->topLevelItem(0);
    list->setCurrentItem(row);
    if (action == QStringLiteral("修改")) {
        when_modal_on<TransactionDialog>(page.get(), [close](TransactionDialog *dialog) {
            dialog->amount_edit->setText(QStringLiteral("150"));
            QTest::mouseClick(dialog->button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
            if (close)
                QTest::keyClick(dialog, Qt::Key_Escape);
            end_later(dialog);
        });
    } else {
        env->boxes.answer(QMessageBox::Ok);
    }
    read_next_menu(entries, action);
    // Returns once the menu, and the form or question it opened, have been dealt with.
    emit list->customContextMenuRequested(list->visualItemRect(row).center());
}

int TestLedgerPending::requests(const QByteArray &method) const
{
    int count = 0;
    for (const ServiceRequest &request : env->service->requests_to(path))
        count += request.method == method ? 1 : 0;
    return count;
}

void TestLedgerPending::same_transaction_from_two_pages_data()
{
    QTest::addColumn<QString>("action");     // "删除" or "修改"
    QTest::addColumn<bool>("records_first"); // first from "交易记录", else from the records panel
    QTest::addColumn<bool>("told_unknown");  // the second try after the first was told as timed out
    QTest::addColumn<bool>("close");         // the edit form closed while its change is on its way
    QTest::newRow("deletion, records panel then 交易记录, open") << "删除" << false << false << false;
    QTest::newRow("deletion, records panel then 交易记录, timed out, still heard")
        << "删除" << false << true << false;
    QTest::newRow("deletion, 交易记录 then records panel, timed out, still heard")
        << "删除" << true << true << false;
    QTest::newRow("edit, records panel then 交易记录, form closed, open") << "修改" << false << false << true;
    QTest::newRow("edit, 交易记录 then records panel, timed out, still heard")
        << "修改" << true << true << false;
}

void TestLedgerPending::same_transaction_from_two_pages()
{
    QFETCH(QString, action);
    QFETCH(bool, records_first);
    QFETCH(bool, told_unknown);
    QFETCH(bool, close);
    const bool deletion = action == QStringLiteral("删除");
    const QByteArray method = deletion ? QByteArray("DELETE") : QByteArray("PUT");
    // The service answers (and stores) the change 2.5 s after it came: told as timed out at the
    // page's time-out and still heard, or within a time-out longer than that.
    if (!told_unknown)
        LedgerChangeDialog::set_request_timeout_ms(8000);
    path = QStringLiteral("/fund_ledger/transactions/%1").arg(transaction_id);
    ServiceFault slow;
    slow.delay_ms = 2500;
    slow.route_after_delay = true;
    env->service->set_fault(path, slow);
    QVERIFY(open_page());

    QTreeWidget *first = show_transactions(records_first);
    QVERIFY(first);
    QList<MenuEntry> entries;
    ask_for(first, action, close, &entries);
    QTRY_COMPARE(requests(method), 1);
    if (told_unknown)
        QTRY_VERIFY(env->boxes.texts().contains(services::timed_out_change_text()));

    // The other page shows the same record; its change is on its way, so nothing offers it.
    QTreeWidget *second = show_transactions(!records_first);
    QVERIFY(second);
    entries.clear();
    ask_for(second, action, false, &entries);
    // Once the service has answered and the change's end was heard, one request went out.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            bool answered = false;
            env->service->with_state([&](ServiceState &state) {
                ServiceState::Transaction *stored = state.transaction_of(env->user.id, transaction_id);
                const auto amount = [stored] {
                    const json &record = *stored->record;
                    return record.contains("trade_amount") && record["trade_amount"].is_number()
                               ? record["trade_amount"].get<double>()
                               : 0.0;
                };
                answered = deletion ? !stored : stored && amount() == 150.0;
            });
            return answered;
        }(),
        10000);
    QCOMPARE(requests(method), 1);
    QCOMPARE(requests(deletion ? QByteArray("PUT") : QByteArray("DELETE")), 0);
    // The menu said so: the change on its way read as such, and neither it nor the other change of
    // the record could be chosen.
    const QString on_its_way = deletion ? QStringLiteral("正在删除…") : QStringLiteral("正在修改…");
    const std::optional<MenuEntry> offered = entry_of(entries, on_its_way);
    QVERIFY2(offered, qPrintable(QStringLiteral("no entry %1").arg(on_its_way)));
    for (const MenuEntry &entry : std::as_const(entries))
        QVERIFY2(!entry.enabled, qPrintable(entry.text));
}

// The deletion asked on "交易记录" while the records panel's question about the same record is up:
// it waits for its turn, and its answer comes once the first deletion has gone out, which it asks
// again: nothing is sent a second time.
void TestLedgerPending::second_question_answered_after_the_first_sent()
{
    path = QStringLiteral("/fund_ledger/transactions/%1").arg(transaction_id);
    ServiceFault slow;
    slow.delay_ms = 2500;
    slow.route_after_delay = true;
    env->service->set_fault(path, slow);
    QVERIFY(open_page());
    QTreeWidget *records = show_transactions(true);
    QVERIFY(records);
    const std::optional<services::LedgerTransaction> record =
        ledger_view::row_transaction(records->topLevelItem(0));
    QVERIFY(record);
    QTreeWidget *panel = show_transactions(false);
    QVERIFY(panel);

    int questions = 0;
    env->boxes.on_box([&](QMessageBox &box) {
        if (box.icon() == QMessageBox::Question && ++questions == 1)
            page->transaction_widget->on_delete(*record); // "删除" of the same row on "交易记录"
    });
    QList<MenuEntry> entries;
    ask_for(panel, QStringLiteral("删除"), false, &entries);
    QTRY_COMPARE(requests("DELETE"), 1);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            bool gone = false;
            env->service->with_state(
                [&](ServiceState &state) { gone = !state.transaction_of(env->user.id, transaction_id); });
            return gone;
        }(),
        10000);
    QCOMPARE(requests("DELETE"), 1);
    QCOMPARE(questions, 2); // both asked, one sent
}

void TestLedgerPending::holding_deleted_twice_data()
{
    QTest::addColumn<bool>("told_unknown"); // the second try after the first was told as timed out
    QTest::newRow("form closed while the deletion is open") << false;
    QTest::newRow("timed out, still heard") << true;
}

void TestLedgerPending::holding_deleted_twice()
{
    QFETCH(bool, told_unknown);
    path = QStringLiteral("/fund_ledger/holdings/%1").arg(holding_id);
    ServiceFault slow;
    slow.delay_ms = 2500;
    slow.route_after_delay = true;
    env->service->set_fault(path, slow);
    QVERIFY(open_page());
    HoldingDetailWidget *holdings = page->holding_widget;
    QTreeWidget *tree = holdings->holding_tree;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(tree->topLevelItem(0)).center());

    when_modal_on<DeleteDialog>(page.get(), [told_unknown](DeleteDialog *dialog) {
        QTest::mouseClick(dialog->button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
        if (!told_unknown)
            QTest::keyClick(dialog, Qt::Key_Escape);
        end_later(dialog);
    });
    QTest::mouseClick(holdings->btn_delete, Qt::LeftButton); // returns once the form has closed
    QTRY_COMPARE(requests("DELETE"), 1);
    if (told_unknown)
        QTRY_VERIFY(env->boxes.texts().contains(services::timed_out_change_text()));

    // The same holding, from its button and from its menu: neither offers the deletion again (a
    // form that opens all the same is sent).
    QTRY_COMPARE(tree->topLevelItemCount(), 1);
    tree->setCurrentItem(tree->topLevelItem(0));
    const QString button_text = holdings->btn_delete->text();
    const bool button_enabled = holdings->btn_delete->isEnabled();
    int opened = 0;
    const std::function<void(DeleteDialog *)> send_again = [&opened](DeleteDialog *dialog) {
        ++opened;
        QTest::mouseClick(dialog->button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QTest::keyClick(dialog, Qt::Key_Escape);
    };
    when_modal_on<DeleteDialog>(page.get(), send_again);
    QTest::mouseClick(holdings->btn_delete, Qt::LeftButton);
    QList<MenuEntry> entries;
    when_modal_on<DeleteDialog>(page.get(), send_again);
    read_next_menu(&entries, QStringLiteral("删除"));
    emit tree->customContextMenuRequested(tree->visualItemRect(tree->topLevelItem(0)).center());

    // Once the service has deleted it and the deletion's end was heard, one request went out, and
    // the page no longer lists the holding.
    QTRY_COMPARE_WITH_TIMEOUT(tree->topLevelItemCount(), 0, 10000);
    QCOMPARE(requests("DELETE"), 1);
    QCOMPARE(opened, 0);
    QCOMPARE(button_text, QStringLiteral("正在删除…"));
    QVERIFY(!button_enabled);
    const std::optional<MenuEntry> offered = entry_of(entries, QStringLiteral("正在删除…"));
    QVERIFY(offered);
    QVERIFY(!offered->enabled);
    QCOMPARE(holdings->btn_delete->text(), QStringLiteral("删除"));
}

void TestLedgerPending::ledger_deleted_twice_data()
{
    QTest::addColumn<bool>("told_unknown"); // the second try after the first was told as timed out
    QTest::newRow("while the deletion is open") << false;
    QTest::newRow("timed out, still heard") << true;
}

void TestLedgerPending::ledger_deleted_twice()
{
    QFETCH(bool, told_unknown);
    if (!told_unknown)
        LedgerChangeDialog::set_request_timeout_ms(8000);
    path = QStringLiteral("/fund_ledger/ledger/%1").arg(env->ledger_id);
    ServiceFault slow;
    slow.delay_ms = 2500;
    slow.route_after_delay = true;
    env->service->set_fault(path, slow);
    QVERIFY(open_page());
    LedgerSelectorWidget *selector = page->ledger_selector;

    // In the ledger management dialog: "删除" on the ledger, answered yes, then once more while the
    // deletion is on its way; the dialog is closed once the service has deleted it.
    QString button_text;
    bool button_enabled = true;
    bool deleted = false;
    when_modal_on<QDialog>(page.get(), [&](QDialog *dialog) {
        const QPointer<QListWidget> list = selector->ledger_list;
        if (QTest::qWaitFor([list] { return list && list->count() == 1; }, 5000)) {
            list->setCurrentRow(0);
            env->boxes.answer(QMessageBox::Yes);
            QTest::mouseClick(selector->btn_delete, Qt::LeftButton);
            const bool sent = QTest::qWaitFor(
                [&] {
                    return requests("DELETE") == 1 &&
                           (!told_unknown || env->boxes.texts().contains(services::timed_out_change_text()));
                },
                5000);
            if (sent && list && list->currentRow() == 0) {
                button_text = selector->btn_delete->text();
                button_enabled = selector->btn_delete->isEnabled();
                env->boxes.answer(QMessageBox::Yes);
                QTest::mouseClick(selector->btn_delete, Qt::LeftButton);
                deleted = QTest::qWaitFor(
                    [&] {
                        bool gone = false;
                        env->service->with_state([&](ServiceState &state) {
                            gone = !state.ledger_of(env->user.id, env->ledger_id);
                        });
                        return gone;
                    },
                    10000);
            }
        }
        dialog->reject();
    });
    QTest::mouseClick(selector->btn_manage, Qt::LeftButton); // returns once the dialog has closed
    QVERIFY(deleted);
    QCOMPARE(requests("DELETE"), 1);
    QCOMPARE(button_text, QStringLiteral("正在删除…"));
    QVERIFY(!button_enabled);
}

FundLedgerWidget *TestLedgerPending::open_ledger_in(QWidget *window)
{
    auto *ledger = new FundLedgerWidget(nullptr, window);
    window->layout()->addWidget(ledger);
    window->show();
    ledger->show();
    ledger->refresh();
    if (!QTest::qWaitFor([ledger] { return ledger->ledger_selector->ledger_combo->count() >= 2; }, 5000))
        return nullptr;
    choose_ledger(ledger, env->ledger_id);
    QTreeWidget *holdings = ledger->holding_widget->holding_tree;
    if (!QTest::qWaitFor([holdings] { return holdings->topLevelItemCount() == 1; }, 5000))
        return nullptr;
    return ledger;
}

// A change whose ledger page is closed (its tab, as the main window closes it) while the service
// still holds the change: it is not given up with the page. It is still heard, so the service
// stores it; the item stays pending until the answer; and the answer is told once, where the user
// is: in a box over the main window, or over the ledger page opened again meanwhile, which then
// shows what the service holds. A log out ends it.
void TestLedgerPending::change_outlives_its_page_data()
{
    QTest::addColumn<QString>(
        "change"); // "holding": 删除 with its form closed at once; "record": 交易记录 删除
    QTest::addColumn<QString>(
        "then"); // after the page closed: "answered", "reopened", "timed out", "log out"
    QTest::addColumn<QString>("told"); // the box at the answer (or at the time-out)
    QTest::addColumn<int>("icon");
    const QString holding = QStringLiteral("holding");
    const int information = QMessageBox::Information;
    QTest::newRow("持仓 删除, form and page closed")
        << holding << QStringLiteral("answered") << QStringLiteral("已保存") << information;
    QTest::newRow("交易记录 删除, page closed") << QStringLiteral("record") << QStringLiteral("answered")
                                                << QStringLiteral("交易记录删除成功") << information;
    QTest::newRow("持仓 删除, page closed and opened again")
        << holding << QStringLiteral("reopened") << QStringLiteral("已保存") << information;
    // Told at its time-out, still heard: pending until its late end, which stores it.
    QTest::newRow("持仓 删除, page closed, timed out")
        << holding << QStringLiteral("timed out")
        << QStringLiteral("请求超时, 结果未知; 请打开基金账本核对。服务可能稍后才完成此更改")
        << int(QMessageBox::Warning);
    QTest::newRow("持仓 删除, page closed, log out")
        << holding << QStringLiteral("log out") << QString() << information;
}

void TestLedgerPending::change_outlives_its_page()
{
    QFETCH(QString, change);
    QFETCH(QString, then);
    QFETCH(QString, told);
    QFETCH(int, icon);
    const bool timed_out = then == QLatin1String("timed out");
    // Answered before its time-out, or told as timed out well after the page has closed.
    LedgerChangeDialog::set_request_timeout_ms(timed_out ? 3000 : 20000);
    const bool holding = change == QLatin1String("holding");
    const LedgerPending::Kind kind =
        holding ? LedgerPending::Kind::Holding : LedgerPending::Kind::Transaction;
    const int id = holding ? holding_id : transaction_id;
    path = holding ? QStringLiteral("/fund_ledger/holdings/%1").arg(holding_id)
                   : QStringLiteral("/fund_ledger/transactions/%1").arg(transaction_id);
    ServiceFault slow;
    // Stored only if the request is still heard when the service answers; long enough for the
    // ledger page to be opened again meanwhile.
    slow.delay_ms = then == QLatin1String("reopened") || timed_out ? 8000 : 2500;
    slow.route_after_delay = true;
    env->service->set_fault(path, slow);
    const auto stored = [this, holding] {
        bool gone = false;
        env->service->with_state([&](ServiceState &state) {
            gone = holding ? !state.holding_of(env->user.id, holding_id)
                           : !state.transaction_of(env->user.id, transaction_id);
        });
        return gone;
    };

    // The main window that holds the session, with the ledger page in it.
    QWidget window;
    window.resize(1400, 800);
    new QVBoxLayout(&window);
    UserSession::begin(&window);
    QPointer<FundLedgerWidget> ledger = open_ledger_in(&window);
    QVERIFY(ledger);
    if (holding) {
        HoldingDetailWidget *holdings = ledger->holding_widget;
        QTreeWidget *tree = holdings->holding_tree;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(tree->topLevelItem(0)).center());
        when_modal_on<DeleteDialog>(ledger, [](DeleteDialog *dialog) {
            QTest::mouseClick(dialog->button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
            QTest::keyClick(dialog, Qt::Key_Escape);
            end_later(dialog);
        });
        QTest::mouseClick(holdings->btn_delete, Qt::LeftButton); // returns once the form has closed
        QTRY_VERIFY(env->boxes.texts().contains(LedgerChangeDialog::closed_in_flight_text()));
    } else {
        navigate(ledger, 2);
        QTreeWidget *list = ledger->transaction_widget->transaction_tree;
        QTRY_COMPARE(list->topLevelItemCount(), 1);
        list->setCurrentItem(list->topLevelItem(0));
        env->boxes.answer(QMessageBox::Ok);
        QList<MenuEntry> entries;
        read_next_menu(&entries, QStringLiteral("删除"));
        emit list->customContextMenuRequested(list->visualItemRect(list->topLevelItem(0)).center());
    }
    QTRY_COMPARE(requests("DELETE"), 1);
    QVERIFY(LedgerPending::is_pending(kind, id));

    // The tab closed: the page goes as the main window lets it go.
    ledger->hide();
    ledger->deleteLater();
    QTRY_VERIFY(!ledger);
    QVERIFY(LedgerPending::is_pending(kind, id));
    const int boxes = env->boxes.count();

    if (then == QLatin1String("log out")) {
        UserSession::begin(&window); // the session of the next sign-in
        QTRY_VERIFY(!LedgerPending::is_pending(kind, id));
        return;
    }
    QPointer<FundLedgerWidget> again;
    if (then == QLatin1String("reopened")) {
        again = open_ledger_in(&window);
        QVERIFY(again);
        QVERIFY2(!stored(), "the service answered before the page was open again");
    }
    QTRY_COMPARE_WITH_TIMEOUT(env->boxes.count(), boxes + 1, 15000);
    const MsgBox::Shown box = env->boxes.shown().last();
    QCOMPARE(box.text, told);
    QCOMPARE(int(box.icon), icon);
    QCOMPARE(box.parent, again ? static_cast<QWidget *>(again.data()) : &window);
    if (timed_out) {
        QVERIFY(!stored());
        QVERIFY(LedgerPending::is_pending(kind, id)); // still heard
        QTRY_VERIFY_WITH_TIMEOUT(!LedgerPending::is_pending(kind, id), 15000);
    }
    QVERIFY(stored());
    QVERIFY(!LedgerPending::is_pending(kind, id));
    QCOMPARE(requests("DELETE"), 1);
    if (again) // the page opened again shows what the service holds now
        QTRY_COMPARE(again->holding_widget->holding_tree->topLevelItemCount(), 0);
    QTRY_VERIFY(client_idle()); // the change and its reloads are handled
    QCOMPARE(env->boxes.count(), boxes + 1);
}

// A purchase on its way past its limit is offered nowhere on the holdings page until its late
// answer: 添加基金 and 加仓 (buttons and menu entries) are disabled, greyed and say why, while the
// adds of other kinds stay offered; once the answer has come they are offered again.
void TestLedgerPending::add_offered_nowhere_while_pending()
{
    LedgerChangeDialog::set_request_timeout_ms(1000);
    QVERIFY(open_page());
    HoldingDetailWidget *holdings = page->holding_widget;
    QTreeWidget *tree = holdings->holding_tree;
    const QString purchase = QStringLiteral("/fund_ledger/%1/transactions").arg(env->ledger_id);
    ServiceFault late;
    late.method = "POST";
    late.delay_ms = 4000;
    late.route_after_delay = true;
    env->service->set_fault(purchase, late);

    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(tree->topLevelItem(0)).center());
    QTRY_VERIFY(tree->currentItem());
    when_modal_on<TransactionDialog>(page.get(), [](TransactionDialog *dialog) {
        end_later(dialog);
        type_into(dialog->amount_edit, QStringLiteral("1000"));
        type_into(dialog->nav_edit, QStringLiteral("1"));
        QPushButton *ok = dialog->button_box->button(QDialogButtonBox::Ok);
        if (QTest::qWaitFor([ok] { return ok->isEnabled(); }, 5000))
            QTest::mouseClick(ok, Qt::LeftButton);
    });
    QTest::mouseClick(holdings->btn_increase, Qt::LeftButton);
    QCOMPARE(env->service->request_count(purchase), 1);
    // Told as of unknown outcome at the limit; the request is still heard.
    QTRY_VERIFY_WITH_TIMEOUT(!env->boxes.shown().isEmpty(), 5000);
    QVERIFY(env->boxes.shown().first().text.contains(QStringLiteral("结果未知")));

    for (QPushButton *button : {holdings->btn_add, holdings->btn_increase}) {
        QVERIFY2(!button->isEnabled(), qPrintable(button->text()));
        QVERIFY(button->styleSheet().contains(change_offer::disabled_rule()));
        QCOMPARE(button->toolTip(), change_offer::pending_tip());
    }
    QVERIFY(holdings->btn_redeem->isEnabled());
    QVERIFY(holdings->btn_dividend->isEnabled());
    QList<MenuEntry> on_row;
    read_next_menu(&on_row, QStringLiteral("none"));
    emit tree->customContextMenuRequested(tree->visualItemRect(tree->topLevelItem(0)).center());
    QList<MenuEntry> on_space;
    read_next_menu(&on_space, QStringLiteral("none"));
    emit tree->customContextMenuRequested(QPoint(5, tree->viewport()->height() - 5));
    QVERIFY(entry_of(on_row, QStringLiteral("加仓")) && !entry_of(on_row, QStringLiteral("加仓"))->enabled);
    QVERIFY(entry_of(on_row, QStringLiteral("赎回")) && entry_of(on_row, QStringLiteral("赎回"))->enabled);
    QVERIFY(entry_of(on_space, QStringLiteral("添加基金")) &&
            !entry_of(on_space, QStringLiteral("添加基金"))->enabled);

    // The late answer: its outcome is known, the purchase is offered again.
    QTRY_VERIFY_WITH_TIMEOUT(holdings->btn_add->isEnabled() && holdings->btn_increase->isEnabled(), 15000);
    QVERIFY(holdings->btn_add->toolTip().isEmpty());
    QCOMPARE(env->service->request_count(purchase), 1);
}

QTEST_MAIN(TestLedgerPending)
#include "tst_ledger_pending.moc"
