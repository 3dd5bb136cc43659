// The edit dialogs of stored transactions, opened as both transaction lists open them
// (transaction_actions::edit_dialog), against the stand-in service.

#include "client_idle.h"
#include "ledger_page_flow.h"
#include "ledger_test_env.h"
#include "opened_dialog.h"
#include "services/ledger_rows.h"
#include "widget_shot.h"

#include "common/clock.h"
#include "common/service_client.h"
#include "fund_ledger/dialogs/dividend_dialog.h"
#include "fund_ledger/dialogs/redemption_dialog.h"
#include "fund_ledger/dialogs/transaction_dialog.h"
#include "fund_ledger/fund_ledger_widget.h"
#include "fund_ledger/holding_detail_widget.h"
#include "fund_ledger/ledger_selector_widget.h"
#include "fund_ledger/ledger_view_format.h"
#include "fund_ledger/transaction_actions.h"
#include "fund_ledger/transaction_record_widget.h"
#include "options/option_config.h"
#include "services/ledger_changes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

using json = nlohmann::ordered_json;

namespace {

// A stored record of each trade type, with every field the edit dialog shows.
json record_of(const QString &type)
{
    json record{{"id", 41}, {"fund_code", "000001"}, {"fund_abbr", "青岚成长"}};
    if (type == QStringLiteral("申购"))
        record.update(json{{"trade_type", "申购"},
                           {"trade_amount", 1000.0},
                           {"trade_shares", 808.83},
                           {"trade_net_value", "1.2345"},
                           {"fee", 1.5},
                           {"remark", "定投"}});
    else if (type == QStringLiteral("赎回"))
        record.update(json{{"trade_type", "赎回"},
                           {"trade_shares", 50.0},
                           {"trade_net_value", 1.25},
                           {"fee", "0.5"},
                           {"remark", "卖出"}});
    else if (type == QStringLiteral("转出"))
        record.update(json{{"trade_type", "转出"},
                           {"trade_shares", 10},
                           {"trade_amount", 12.5},
                           {"trade_net_value", 1.25},
                           {"target_fund_code", "000002"},
                           {"target_fund_abbr", "青岚稳健"},
                           {"target_net_value", 2.5},
                           {"target_amount", 12.0},
                           {"target_shares", 4.8},
                           {"fee", 0.5},
                           {"remark", "换"}});
    else
        record.update(json{{"trade_type", "分红"},
                           {"dividend_type", "reinvest"},
                           {"dividend_amount", 3.0},
                           {"dividend_shares", 2.4},
                           {"trade_net_value", 1.25},
                           {"remark", "红利"}});
    return record;
}

// What the dialog of each record must show besides its dates.
QStringList shown_of(const QString &type)
{
    if (type == QStringLiteral("申购"))
        return {"000001", "青岚成长", "1000.0", "808.83", "1.2345", "1.5", "定投"};
    if (type == QStringLiteral("赎回"))
        return {"50.0", "1.25", "0.5", "卖出"};
    if (type == QStringLiteral("转出"))
        return {"10", "12.5", "1.25", "000002", "青岚稳健", "2.5", "12.0", "4.8", "0.5", "换"};
    return {"000001", "青岚成长", "3.0", "2.4", "1.25", "红利"};
}

// Every text the dialog's fields hold.
QStringList field_texts(const QDialog &dialog)
{
    QStringList texts;
    for (const QLineEdit *edit : dialog.findChildren<QLineEdit *>())
        texts << edit->text();
    for (const QTextEdit *edit : dialog.findChildren<QTextEdit *>())
        texts << edit->toPlainText();
    return texts;
}

// Shows the ledger page with the environment's ledger chosen in its selector and opens the list of
// transactions of a ledger holding one: "交易记录" (`records`), or the transactions of the clicked
// holding. The list once it shows its one transaction; null when it does not.
QTreeWidget *open_transactions(FundLedgerWidget &ledger_page, bool records)
{
    ledger_page.resize(1400, 800);
    ledger_page.show();
    ledger_page.refresh();
    QComboBox *ledgers = ledger_page.ledger_selector->ledger_combo;
    if (!QTest::qWaitFor([ledgers] { return ledgers->count() >= 2; }, 5000))
        return nullptr;
    ledgers->setCurrentIndex(1);
    QTreeWidget *list = ledger_page.transaction_widget->transaction_tree;
    if (records) {
        ledger_page.nav_button_group->button(2)->click();
    } else {
        QTreeWidget *holdings = ledger_page.holding_widget->holding_tree;
        if (!QTest::qWaitFor([holdings] { return holdings->topLevelItemCount() == 1; }, 5000))
            return nullptr;
        QTest::mouseClick(holdings->viewport(), Qt::LeftButton, {},
                          holdings->visualItemRect(holdings->topLevelItem(0)).center());
        list = ledger_page.holding_widget->transaction_tree;
    }
    return QTest::qWaitFor([list] { return list->topLevelItemCount() == 1; }, 5000) ? list : nullptr;
}

QPushButton *ok_of(const QDialog &dialog)
{
    for (QPushButton *button : dialog.findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("确定"))
            return button;
    return nullptr;
}

} // namespace

class TestTransactionActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Clock::set_fixed(QDate(2026, 5, 26)); }
    void init();
    void cleanup();
    void stored_dates_data();
    void stored_dates();
    void bad_date_keeps_the_stored_purchase();
    void dividend_record_edits();
    void id_as_text_saves_data();
    void id_as_text_saves();
    void focus_back_on_the_list_after_the_edit_data();
    void focus_back_on_the_list_after_the_edit();
    void deletion_answered_late_data();
    void deletion_answered_late();
    void reload_passes_deletions_still_heard();
    void deletion_cut_after_storing_data();
    void deletion_cut_after_storing();
    void unreadable_figures_sent_once_typed_data();
    void unreadable_figures_sent_once_typed();
    void unusable_code_deleted_not_edited_data();
    void unusable_code_deleted_not_edited();
    void unreadable_id_offers_nothing_data();
    void failed_reloads_after_deletion_told_once();
    void unreadable_id_offers_nothing();
    void failed_reloads_after_holdings_change_told_once_data();
    void failed_reloads_after_holdings_change_told_once();

private:
    // One purchase of "000001" stored in the environment's ledger; its id. `list_path` receives the
    // path of the list the test opens: "交易记录" (`records`), or the holding's transactions.
    int store_purchase(bool records, QString *list_path);

    std::unique_ptr<LedgerTestEnv> env;
    std::unique_ptr<QWidget> page;
};

void TestTransactionActions::init()
{
    env = std::make_unique<LedgerTestEnv>();
    QVERIFY(env->isValid());
    // The funds are in the local archive, as after a synchronisation.
    QVERIFY(OptionConfig::insert_fund_archive("000001", "QLCZ", "青岚成长", "混合型-偏股", "QINGLAN"));
    QVERIFY(OptionConfig::insert_fund_archive("000002", "QLWJ", "青岚稳健", "债券型-长债", "QINGLAN"));
    // Date changes look up net values: none is found, so the stored ones stay.
    env->service->set_reply(HISTORY, 200, R"({"code":200,"data":[]})");
    page = std::make_unique<QWidget>();
}

void TestTransactionActions::cleanup()
{
    page.reset();
    env.reset();
}

int TestTransactionActions::store_purchase(bool records, QString *list_path)
{
    env->add_holding(QStringLiteral("000001"), QStringLiteral("青岚成长"), 100);
    int id = 0;
    env->service->with_state(
        [&](ServiceState &state) { id = state.transactions_of(env->user.id, env->ledger_id).first()->id; });
    *list_path = records ? QStringLiteral("/fund_ledger/%1/transactions_pagination").arg(env->ledger_id)
                         : QStringLiteral("/fund_ledger/%1/transactions/fund/000001").arg(env->ledger_id);
    return id;
}

// Month and day of one or two digits are read; any other form leaves the date fields empty and
// OK disabled (until a trade date is chosen) with one box, and every other field filled.
void TestTransactionActions::stored_dates_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("trade_date");
    QTest::addColumn<QString>("confirm_date");
    QTest::addColumn<QDate>("trade");   // invalid: the field stays empty
    QTest::addColumn<QDate>("confirm"); // invalid: the field stays empty (none for a dividend)
    for (const char *type : {"申购", "赎回", "转出", "分红"}) {
        const bool dividend = QByteArray(type) == "分红";
        QTest::addRow("%s, one-digit month and day", type)
            << type << "2026-5-6"
            << "2026-5-7" << QDate(2026, 5, 6) << (dividend ? QDate() : QDate(2026, 5, 7));
        QTest::addRow("%s, mixed", type)
            << type << "2026-05-6"
            << "2026-5-08" << QDate(2026, 5, 6) << (dividend ? QDate() : QDate(2026, 5, 8));
        QTest::addRow("%s, slashes", type) << type << "2026/05/06"
                                           << "2026-05-07" << QDate() << QDate();
        QTest::addRow("%s, time part", type) << type << "2026-05-06 10:00:00"
                                             << "2026-05-07" << QDate() << QDate();
        QTest::addRow("%s, no such day", type) << type << "2026-02-30"
                                               << "2026-03-02" << QDate() << QDate();
    }
}

void TestTransactionActions::stored_dates()
{
    QFETCH(QString, type);
    QFETCH(QString, trade_date);
    QFETCH(QString, confirm_date);
    QFETCH(QDate, trade);
    QFETCH(QDate, confirm);
    json record = record_of(type);
    record["trade_date"] = trade_date.toStdString();
    record["confirm_date"] = confirm_date.toStdString();
    std::unique_ptr<QDialog> dialog = transaction_actions::edit_dialog(
        services::read_ledger_transaction(record), env->ledger_id, page.get());
    QVERIFY(dialog);
    dialog->show();

    const QList<QDateEdit *> dates = dialog->findChildren<QDateEdit *>();
    QVERIFY(!dates.isEmpty());
    // An empty field shows no text.
    QCOMPARE(!dates.first()->text().trimmed().isEmpty(), trade.isValid());
    if (trade.isValid())
        QCOMPARE(dates.first()->date(), trade);
    if (dates.size() > 1) {
        QCOMPARE(!dates.at(1)->text().trimmed().isEmpty(), confirm.isValid());
        if (confirm.isValid())
            QCOMPARE(dates.at(1)->date(), confirm);
    }
    QCOMPARE(env->boxes.count(), trade.isValid() ? 0 : 1);
    if (!trade.isValid()) {
        QCOMPARE(env->boxes.texts().first(),
                 QStringLiteral("解析日期失败: 日期应为 yyyy-MM-dd 格式：") + trade_date);
        QCOMPARE(env->boxes.shown().first().parent, page.get());
    }
    const QStringList texts = field_texts(*dialog);
    for (const QString &text : shown_of(type))
        QVERIFY2(texts.contains(text), qPrintable(text + " not in " + texts.join('|')));

    QPushButton *ok = ok_of(*dialog);
    QVERIFY(ok);
    QCOMPARE(ok->isEnabled(), trade.isValid());
    if (!trade.isValid()) {
        dates.first()->setDate(QDate(2026, 5, 20)); // the user chooses a trade date
        QTRY_VERIFY(ok->isEnabled());               // once the date's net value is read
    }
}

// A purchase whose stored date does not read: the user chooses the date and saves; the stored
// amount, net value, fee and remark go back unchanged.
void TestTransactionActions::bad_date_keeps_the_stored_purchase()
{
    env->add_holding("000001", QStringLiteral("青岚成长"), 100);
    int id = 0;
    env->service->with_state(
        [&](ServiceState &state) { id = state.transactions_of(env->user.id, env->ledger_id).first()->id; });
    json record = record_of(QStringLiteral("申购"));
    record["id"] = id;
    record["trade_date"] = "06.05.2026";
    record["confirm_date"] = "2026-05-07";
    std::unique_ptr<QDialog> dialog = transaction_actions::edit_dialog(
        services::read_ledger_transaction(record), env->ledger_id, page.get());
    auto *purchase = qobject_cast<TransactionDialog *>(dialog.get());
    QVERIFY(purchase);
    purchase->show();
    save_shot(purchase, QStringLiteral("purchase_edit_bad_date"));
    QTest::mouseClick(ok_of(*purchase), Qt::LeftButton); // disabled: nothing is sent
    const QString path = QStringLiteral("/fund_ledger/transactions/%1").arg(id);
    QTRY_VERIFY(client_idle());
    QCOMPARE(env->service->request_count(path), 0);

    // The calendar of the empty field opens on the current month.
    QDateEdit *date = purchase->buy_date_edit;
    QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 6, date->height() / 2));
    QTRY_VERIFY(date->calendarWidget()->isVisible());
    QCOMPARE(date->calendarWidget()->yearShown(), 2026);
    QCOMPARE(date->calendarWidget()->monthShown(), 5);
    date->calendarWidget()->window()->close();
    // The chosen date's net value is read again (the stored one here), and the units follow it.
    env->service->set_reply(HISTORY, 200,
                            R"({"code":200,"data":[{"净值日期":"2026-05-06","单位净值":"1.2345"}]})");
    purchase->buy_date_edit->setDate(QDate(2026, 5, 6));
    QCOMPARE(purchase->confirm_date_edit->date(), QDate(2026, 5, 7));
    QTRY_VERIFY(ok_of(*purchase)->isEnabled());
    QTest::mouseClick(ok_of(*purchase), Qt::LeftButton);
    QTRY_COMPARE(purchase->result(), int(QDialog::Accepted));
    QCOMPARE(env->service->request_count(path), 1);
    const json body = env->last_body(path);
    QCOMPARE(
        QString::fromStdString(body.dump()),
        QStringLiteral(R"({"ledger_id":"%1","fund_code":"000001","fund_abbr":"青岚成长","trade_type":"申购",)"
                       R"("trade_date":"2026-05-06","confirm_date":"2026-05-07","trade_amount":"1000.0",)"
                       R"("trade_shares":"808.83","trade_net_value":"1.2345","fee":"1.5","remark":"定投"})")
            .arg(env->ledger_id));
}

// "修改" on a dividend opens the dividend dialog in edit mode; its change is stored.
void TestTransactionActions::dividend_record_edits()
{
    const int holding = env->add_holding("000001", QStringLiteral("青岚成长"), 100);
    int id = 0;
    json stored;
    json record = record_of(QStringLiteral("分红"));
    record.erase("id");
    env->service->with_state([&](ServiceState &state) {
        ServiceState::Transaction &added =
            state.add_transaction(*state.holding_of(env->user.id, holding), record);
        (*added.record)["trade_date"] = "2026-5-20";
        id = added.id;
        stored = *added.record;
    });
    stored["id"] = id;
    std::unique_ptr<QDialog> dialog = transaction_actions::edit_dialog(
        services::read_ledger_transaction(stored), env->ledger_id, page.get());
    auto *dividend = qobject_cast<DividendDialog *>(dialog.get());
    QVERIFY(dividend);
    QCOMPARE(dividend->windowTitle(), QStringLiteral("修改分红记录"));
    QCOMPARE(dividend->type_combo->currentData().toString(), QStringLiteral("reinvest"));
    QCOMPARE(dividend->date_edit->date(), QDate(2026, 5, 20));
    dividend->show();
    save_shot(dividend, QStringLiteral("dividend_edit"));
    dividend->amount_edit->setText("4");
    QTest::mouseClick(ok_of(*dividend), Qt::LeftButton);
    QTRY_COMPARE(dividend->result(), int(QDialog::Accepted));
    const QString path = QStringLiteral("/fund_ledger/transactions/%1/dividend").arg(id);
    QCOMPARE(env->service->request_count(path), 1);
    QCOMPARE(QString::fromStdString(env->last_body(path).dump()),
             QStringLiteral(R"({"fund_code":"000001","fund_abbr":"青岚成长","trade_date":"2026-05-20",)"
                            R"("dividend_type":"reinvest","dividend_amount":4.0,"dividend_shares":2.4,)"
                            R"("trade_net_value":1.25,"remark":"红利"})"));
    double amount = 0;
    env->service->with_state([&](ServiceState &state) {
        amount = state.transaction_of(env->user.id, id)->record->value("dividend_amount", 0.0);
    });
    QCOMPARE(amount, 4.0);
    QCOMPARE(env->boxes.count(), 0);
}

// A stored transaction whose id the service sends as a text: "修改" on either list opens its form,
// and OK stores the change under that id.
void TestTransactionActions::id_as_text_saves_data()
{
    QTest::addColumn<bool>("records"); // "交易记录", else the transactions of a clicked holding
    QTest::newRow("transaction records") << true;
    QTest::newRow("transactions of a holding") << false;
}

void TestTransactionActions::id_as_text_saves()
{
    QFETCH(bool, records);
    QString list_path;
    const int id = store_purchase(records, &list_path);
    env->service->set_row_values(list_path,
                                 {{QStringLiteral("id"), QByteArray("\"") + QByteArray::number(id) + '"'},
                                  {QStringLiteral("fund_abbr"), QByteArray(R"("青岚成长")")},
                                  {QStringLiteral("confirm_date"), QByteArray(R"("2026-05-05")")}},
                                 0);

    FundLedgerWidget ledger_page(nullptr);
    QTreeWidget *list = open_transactions(ledger_page, records);
    QVERIFY(list);
    list->setCurrentItem(list->topLevelItem(0));

    bool opened = false;
    when_modal<TransactionDialog>([&opened](TransactionDialog *dialog) {
        opened = true;
        dialog->amount_edit->setText(QStringLiteral("150"));
        // The button as the user presses it (the dialog runs modally over the page's menu).
        ok_of(*dialog)->click();
        // A form that does not close fails the test instead of holding it.
        QTimer::singleShot(3000, dialog, [dialog] { dialog->reject(); });
    });
    choose_in_next_menu(QStringLiteral("修改"));
    emit list->customContextMenuRequested(list->visualItemRect(list->topLevelItem(0)).center());
    const QString put_path = QStringLiteral("/fund_ledger/transactions/%1").arg(id);
    QTRY_COMPARE(env->service->request_count(put_path), 1);
    QVERIFY(opened);
    QCOMPARE(env->service->requests_to(put_path).first().method, QByteArray("PUT"));
    QCOMPARE(env->last_body(put_path).value("trade_amount", std::string()), std::string("150"));
    QTRY_VERIFY(client_idle()); // the change and its reload are handled: a box would be shown
    QCOMPARE(env->boxes.count(), 0);
}

// Once the edit form of "修改" closes (saved or cancelled), the keyboard is back on the list it was
// opened from, not on the window's first field (in the main window the toolbar's search box comes
// before the ledger page; a line edit before the page stands for it here).
void TestTransactionActions::focus_back_on_the_list_after_the_edit_data()
{
    QTest::addColumn<bool>("records"); // "交易记录", else the transactions of a clicked holding
    QTest::addColumn<bool>("save");    // else cancelled
    QTest::newRow("transaction records, saved") << true << true;
    QTest::newRow("transaction records, cancelled") << true << false;
    QTest::newRow("transactions of a holding, saved") << false << true;
    QTest::newRow("transactions of a holding, cancelled") << false << false;
}

void TestTransactionActions::focus_back_on_the_list_after_the_edit()
{
    QFETCH(bool, records);
    QFETCH(bool, save);
    QString list_path;
    const int id = store_purchase(records, &list_path);
    env->service->set_row_values(list_path,
                                 {{QStringLiteral("fund_abbr"), QByteArray(R"("青岚成长")")},
                                  {QStringLiteral("confirm_date"), QByteArray(R"("2026-05-05")")}},
                                 0);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *search = new QLineEdit(&window);
    layout->addWidget(search);
    auto *ledger_page = new FundLedgerWidget(nullptr, &window);
    layout->addWidget(ledger_page);
    window.resize(1400, 850);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    search->setFocus();
    QTreeWidget *list = open_transactions(*ledger_page, records);
    QVERIFY(list);
    QTreeWidgetItem *row = list->topLevelItem(0);
    // The user's click on the row puts the keyboard on the list; its menu then offers "修改".
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
    QTRY_COMPARE(QApplication::focusWidget(), list);

    bool opened = false;
    when_modal<TransactionDialog>([&opened, save, &window](TransactionDialog *dialog) {
        opened = true;
        // As the window system does once the modal form has gone: the window is active again.
        QObject::connect(
            dialog, &QDialog::finished, &window, [&window] { QApplication::setActiveWindow(&window); },
            Qt::QueuedConnection);
        if (save) {
            dialog->amount_edit->setText(QStringLiteral("150"));
            ok_of(*dialog)->click();
        } else {
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
        QTimer::singleShot(3000, dialog, [dialog] { dialog->reject(); });
    });
    choose_in_next_menu(QStringLiteral("修改"));
    emit list->customContextMenuRequested(list->visualItemRect(row).center());
    QVERIFY(opened);
    const QString put_path = QStringLiteral("/fund_ledger/transactions/%1").arg(id);
    QTRY_COMPARE(env->service->request_count(put_path), save ? 1 : 0);
    // The list loads again after a saved edit; the keyboard is on it once it shows the record.
    QTRY_COMPARE(list->topLevelItemCount(), 1);
    QTRY_VERIFY(list->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), list);
    QCOMPARE(env->boxes.count(), 0);
}

// A stored purchase or redemption whose net value and fee are of the wrong kind: "修改" opens its
// form with those fields empty (never "--"); OK refuses while either is empty and sends nothing; once
// both are typed the PUT carries what was typed.
void TestTransactionActions::unreadable_figures_sent_once_typed_data()
{
    QTest::addColumn<bool>("records");
    QTest::addColumn<QString>("type");
    QTest::newRow("purchase, transaction records") << true << "申购";
    QTest::newRow("purchase, transactions of a holding") << false << "申购";
    QTest::newRow("redemption, transaction records") << true << "赎回";
}

void TestTransactionActions::unreadable_figures_sent_once_typed()
{
    QFETCH(bool, records);
    QFETCH(QString, type);
    QString list_path;
    const int id = store_purchase(records, &list_path);
    env->service->set_row_values(list_path,
                                 {{QStringLiteral("trade_type"), QByteArray("\"") + type.toUtf8() + '"'},
                                  {QStringLiteral("trade_net_value"), QByteArray(R"({"value":1})")},
                                  {QStringLiteral("fee"), QByteArray("[1]")},
                                  {QStringLiteral("trade_shares"), QByteArray("10")},
                                  {QStringLiteral("fund_abbr"), QByteArray(R"("青岚成长")")}},
                                 0);
    FundLedgerWidget ledger_page(nullptr);
    QTreeWidget *list = open_transactions(ledger_page, records);
    QVERIFY(list);
    list->setCurrentItem(list->topLevelItem(0));

    const QString put_path = QStringLiteral("/fund_ledger/transactions/%1").arg(id);
    QStringList opened_with;
    QStringList refusals;
    int sent_before_typed = -1;
    when_modal<QDialog>([&](QDialog *dialog) {
        QLineEdit *nav = nullptr;
        QLineEdit *fee = nullptr;
        if (auto *purchase = qobject_cast<TransactionDialog *>(dialog)) {
            nav = purchase->nav_edit;
            fee = purchase->fee_edit;
        } else if (auto *redemption = qobject_cast<RedemptionDialog *>(dialog)) {
            nav = redemption->nav_edit;
            fee = redemption->fee_edit;
        }
        QTimer::singleShot(3000, dialog, [dialog] { dialog->reject(); });
        if (!nav || !fee)
            return;
        opened_with = {nav->text(), fee->text()};
        save_shot(dialog, QStringLiteral("edit_of_unreadable_figures_") + QString::number(records) + type);
        ok_of(*dialog)->click();
        nav->setText(QStringLiteral("1.5"));
        ok_of(*dialog)->click();
        // The second refusal's box comes once the first one is answered.
        QVERIFY(QTest::qWaitFor([&] { return env->boxes.count() == 2; }, 5000));
        refusals = env->boxes.texts();
        sent_before_typed = env->service->request_count(put_path);
        fee->setText(QStringLiteral("0.2"));
        ok_of(*dialog)->click();
    });
    choose_in_next_menu(QStringLiteral("修改"));
    emit list->customContextMenuRequested(list->visualItemRect(list->topLevelItem(0)).center());
    QTRY_VERIFY2(env->service->request_count(put_path) == 1, qPrintable(env->boxes.texts().join(u'|')));
    QCOMPARE(opened_with, (QStringList{QString(), QString()}));
    QCOMPARE(refusals, (QStringList{"当日净值必须是数字", "交易费用必须是数字"}));
    QCOMPARE(sent_before_typed, 0);
    const json body = env->last_body(put_path);
    QCOMPARE(QString::fromStdString(body.value("trade_net_value", std::string())), QStringLiteral("1.5"));
    QCOMPARE(QString::fromStdString(body.value("fee", std::string())), QStringLiteral("0.2"));
}

// The holdings page's deletion of a transaction answered only after its time-out: no failure; the
// page reloads and says the outcome is not known, and the deletion is not sent again. Cut by the
// client's own time-out (30 s, shortened here to the one limit of every change), it is told at that
// limit all the same, its late answer is not heard, and its end (the cut) reloads once more. Told at the
// page's time-out while the service still holds it, the record stays listed and deleting it again asks
// nothing and sends nothing until the first has ended; its late end reloads the page again.
void TestTransactionActions::deletion_answered_late_data()
{
    QTest::addColumn<bool>("cut");
    QTest::newRow("cut by the client's time-out") << true;
    QTest::newRow("told at the page's time-out, still heard") << false;
}

void TestTransactionActions::deletion_answered_late()
{
    QFETCH(bool, cut);
    env->add_holding(QStringLiteral("000001"), QStringLiteral("青岚成长"), 100);
    std::unique_ptr<HoldingDetailWidget> holdings = holdings_page(*env, 1);
    QVERIFY(holdings);
    QTreeWidget *tree = holdings->holding_tree;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(tree->topLevelItem(0)).center());
    QTRY_COMPARE(holdings->transaction_tree->topLevelItemCount(), 1);
    QTreeWidgetItem *row = holdings->transaction_tree->topLevelItem(0);
    holdings->transaction_tree->setCurrentItem(row);
    const QString path =
        QStringLiteral("/fund_ledger/transactions/%1").arg(*ledger_view::row_transaction(row)->id);
    ServiceFault slow; // the service's own answer after the time-out; still heard, it stores then
    slow.delay_ms = 1500;
    slow.route_after_delay = !cut;
    env->service->set_fault(path, slow);

    const int client_timeout = net::ServiceClient::default_timeout();
    const auto restore =
        qScopeGuard([client_timeout] { net::ServiceClient::set_default_timeout(client_timeout); });
    if (cut)
        net::ServiceClient::set_default_timeout(600);
    const int loads = holdings_loads(*env);
    env->boxes.answer(QMessageBox::Ok);
    holdings->on_delete_transaction();
    const int asked = env->boxes.count(); // the question
    QTRY_COMPARE(env->boxes.count(), asked + 1);
    QCOMPARE(env->boxes.texts().last(), services::timed_out_change_text());
    QCOMPARE(env->boxes.shown().last().parent, holdings.get());
    QTRY_COMPARE(holdings_loads(*env), loads + 1);
    if (!cut) {
        // The records panel reloads with the page: its record comes back once its reply is in.
        QTRY_COMPARE(holdings->transaction_tree->topLevelItemCount(), 1);
        holdings->transaction_tree->setCurrentItem(holdings->transaction_tree->topLevelItem(0));
        holdings->on_delete_transaction();
        QCOMPARE(env->boxes.count(), asked + 1);
    }
    QTRY_VERIFY_WITH_TIMEOUT(client_idle(), 20000); // past the late answer and what it brings
    QTRY_COMPARE(holdings_loads(*env), loads + 2);
    QCOMPARE(env->boxes.count(), asked + 1);
    QCOMPARE(env->service->requests_to(path).size(), 1);
}

// Two deletions of the holdings page that the service holds, each told as timed out at the page's
// time-out while the client still hears them: the reload the boxes announce reaches the service and
// fills the page at once, not after the deletions end.
void TestTransactionActions::reload_passes_deletions_still_heard()
{
    env->add_holding(QStringLiteral("000001"), QStringLiteral("青岚成长"), 100);
    env->add_holding(QStringLiteral("000002"), QStringLiteral("远帆价值"), 200);
    std::unique_ptr<HoldingDetailWidget> holdings = holdings_page(*env, 2);
    QVERIFY(holdings);
    QTreeWidget *tree = holdings->holding_tree;
    env->service->set_no_answer(QStringLiteral("/fund_ledger/transactions/*"));
    QStringList paths;
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(tree->topLevelItem(i)).center());
        QTRY_COMPARE(holdings->transaction_tree->topLevelItemCount(), 1);
        QTreeWidgetItem *row = holdings->transaction_tree->topLevelItem(0);
        const QString path =
            QStringLiteral("/fund_ledger/transactions/%1").arg(*ledger_view::row_transaction(row)->id);
        QVERIFY(!paths.contains(path));
        paths << path;
        holdings->transaction_tree->setCurrentItem(row);
        env->boxes.answer(QMessageBox::Ok);
        holdings->on_delete_transaction();
    }
    QTRY_COMPARE(env->service->request_count(paths.at(1)), 1);
    const int loads = holdings_loads(*env);
    // One box per page: the second time-out, of the same text, is not told again when it comes while
    // the first box is up, so one or two boxes.
    QTRY_VERIFY(env->boxes.texts().count(services::timed_out_change_text()) >= 1);
    QVERIFY(env->boxes.texts().count(services::timed_out_change_text()) <= 2);
    QTRY_VERIFY_WITH_TIMEOUT(holdings_loads(*env) > loads, 5000);
    QTRY_COMPARE(tree->topLevelItemCount(), 2);
    for (const QString &path : paths)
        QCOMPARE(env->service->request_count(path), 1);
}

// A deletion the service makes, then its connection cut (before the status line, or in the middle of
// the body): the page reloads and says the outcome is not known; the record is gone, and the
// deletion went out once.
void TestTransactionActions::deletion_cut_after_storing_data()
{
    QTest::addColumn<bool>("half_body");
    QTest::newRow("dropped before the status line") << false;
    QTest::newRow("half of its body") << true;
}

void TestTransactionActions::deletion_cut_after_storing()
{
    QFETCH(bool, half_body);
    env->add_holding(QStringLiteral("000001"), QStringLiteral("青岚成长"), 100);
    env->add_holding(QStringLiteral("000002"), QStringLiteral("青岚稳健"), 100);
    std::unique_ptr<HoldingDetailWidget> holdings = holdings_page(*env, 2);
    QVERIFY(holdings);
    QTreeWidget *tree = holdings->holding_tree;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(tree->topLevelItem(0)).center());
    QTRY_COMPARE(holdings->transaction_tree->topLevelItemCount(), 1);
    QTreeWidgetItem *row = holdings->transaction_tree->topLevelItem(0);
    holdings->transaction_tree->setCurrentItem(row);
    const qint64 id = *ledger_view::row_transaction(row)->id;
    const QString path = QStringLiteral("/fund_ledger/transactions/%1").arg(id);
    if (half_body)
        env->service->set_cut_after_half_body(path);
    else
        env->service->set_drop_after_route(path);

    const int loads = holdings_loads(*env);
    env->boxes.answer(QMessageBox::Ok);
    holdings->on_delete_transaction();
    const int asked = env->boxes.count(); // the question
    QTRY_COMPARE(env->boxes.count(), asked + 1);
    QCOMPARE(env->boxes.texts().last(), services::cut_change_text());
    QCOMPARE(env->boxes.shown().last().parent, holdings.get());
    QTRY_VERIFY(holdings_loads(*env) > loads);
    QTRY_COMPARE(holdings->holding_tree->topLevelItemCount(), 1);
    bool gone = false;
    env->service->with_state(
        [&](ServiceState &state) { gone = !state.transaction_of(env->user.id, int(id)); });
    QVERIFY(gone);
    QCOMPARE(env->service->requests_to(path).size(), 1);
    QTRY_VERIFY(client_idle());
    QCOMPARE(env->boxes.count(), asked + 1);
}

// A stored transaction whose fund code is no text of six digits reads "--" on either list: its menu
// offers "修改" disabled (the edit sends the code), and "删除", which needs only its id, asks and
// deletes it.
void TestTransactionActions::unusable_code_deleted_not_edited_data()
{
    QTest::addColumn<bool>("records"); // "交易记录", else the transactions of a clicked holding
    QTest::addColumn<QByteArray>("code");
    QTest::newRow("transaction records, a number") << true << QByteArray("19865");
    QTest::newRow("transaction records, a no-value mark") << true << QByteArray(R"("--")");
    QTest::newRow("transactions of a holding, a number") << false << QByteArray("19865");
}

void TestTransactionActions::unusable_code_deleted_not_edited()
{
    QFETCH(bool, records);
    QFETCH(QByteArray, code);
    QString list_path;
    const int id = store_purchase(records, &list_path);
    env->service->set_row_values(list_path, {{QStringLiteral("fund_code"), code}}, 0);

    FundLedgerWidget ledger_page(nullptr);
    QTreeWidget *list = open_transactions(ledger_page, records);
    QVERIFY(list);
    QTreeWidgetItem *row = list->topLevelItem(0);
    QVERIFY(ledger_view::row_transaction(row)->code_unreadable());
    list->setCurrentItem(row);
    const QPoint at = list->visualItemRect(row).center();

    QStringList enabled;
    choose_in_next_menu(QStringLiteral("不选"), &enabled);
    emit list->customContextMenuRequested(at);
    QCOMPARE(enabled, QStringList{QStringLiteral("删除")});

    env->boxes.answer(QMessageBox::Ok);
    choose_in_next_menu(QStringLiteral("删除"));
    emit list->customContextMenuRequested(at);
    const QString delete_path = QStringLiteral("/fund_ledger/transactions/%1").arg(id);
    QTRY_VERIFY(env->boxes.texts().contains(QStringLiteral("交易记录删除成功")));
    QCOMPARE(env->boxes.count(), 2); // the question, then the done box
    QCOMPARE(env->service->requests_to(delete_path).size(), 1);
    QCOMPARE(env->service->requests_to(delete_path).first().method, QByteArray("DELETE"));
}

// A stored transaction whose id cannot be read can be neither edited nor deleted (both name it by
// its id): "交易记录" and the holdings page's records panel offer both entries disabled, so nothing
// runs silently to no effect.
void TestTransactionActions::unreadable_id_offers_nothing_data()
{
    QTest::addColumn<bool>("records");
    QTest::addColumn<QByteArray>("id");
    for (const bool records : {true, false}) {
        const char *list = records ? "交易记录" : "持仓明细";
        QTest::addRow("%s an object", list) << records << QByteArray("{}");
        QTest::addRow("%s a word", list) << records << QByteArray(R"("abc")");
        QTest::addRow("%s null", list) << records << QByteArray("null");
        QTest::addRow("%s 0", list) << records << QByteArray("0");
    }
}

void TestTransactionActions::unreadable_id_offers_nothing()
{
    QFETCH(bool, records);
    QFETCH(QByteArray, id);
    QString list_path;
    store_purchase(records, &list_path);
    env->service->set_row_values(list_path, {{QStringLiteral("id"), id}}, 0);

    FundLedgerWidget ledger_page(nullptr);
    QTreeWidget *list = open_transactions(ledger_page, records);
    QVERIFY(list);
    QTreeWidgetItem *row = list->topLevelItem(0);
    list->setCurrentItem(row);
    QStringList enabled;
    choose_in_next_menu(QStringLiteral("不选"), &enabled);
    emit list->customContextMenuRequested(list->visualItemRect(row).center());
    QCOMPARE(enabled, QStringList());
    QTRY_VERIFY(client_idle());
    QCOMPARE(env->boxes.count(), 0);
}

// A deletion on "交易记录" whose connection is cut, on a service that no longer answers the list
// either: the page reloads and the reload fails. The failure is told once, never in a box on top of
// the one that tells the deletion's outcome.
void TestTransactionActions::failed_reloads_after_deletion_told_once()
{
    QString list_path;
    const int id = store_purchase(true, &list_path);
    FundLedgerWidget ledger_page(nullptr);
    QTreeWidget *list = open_transactions(ledger_page, true);
    QVERIFY(list);
    QTreeWidgetItem *row = list->topLevelItem(0);
    list->setCurrentItem(row);
    env->service->set_drop(QStringLiteral("/fund_ledger/transactions/%1").arg(id));
    env->service->set_drop(list_path);
    const StackedBoxes boxes_up(env->boxes);
    env->boxes.answer(QMessageBox::Ok);
    choose_in_next_menu(QStringLiteral("删除"));
    emit list->customContextMenuRequested(list->visualItemRect(row).center());
    // Told in the deletion's box, which waits for the reload; and told once.
    const auto told = [this] {
        return env->boxes.texts().mid(1).join(QLatin1Char('\n')).split(QLatin1Char('\n'));
    };
    const QStringList expected{QStringLiteral("连接在完整应答前中断, 结果未知; 重新载入失败："
                                              "交易记录查询请求失败: 连接在应答前被关闭, 请稍后刷新核对")};
    QTRY_COMPARE_WITH_TIMEOUT(told(), expected, 10000);
    QTRY_VERIFY(client_idle()); // the cuts are handled: a further box would be shown
    QCOMPARE(told(), expected);
    QVERIFY(!boxes_up.stacked());
}

// The same on the holdings page: a purchase with "添加基金", or a deletion in the records panel,
// whose connection is cut, on a service that no longer answers the holdings either. The failed
// reload is told once, never in a box on top of the one that tells the change's outcome.
void TestTransactionActions::failed_reloads_after_holdings_change_told_once_data()
{
    QTest::addColumn<bool>("purchase");
    QTest::newRow("添加基金") << true;
    QTest::newRow("删除 in the records panel") << false;
}

void TestTransactionActions::failed_reloads_after_holdings_change_told_once()
{
    QFETCH(bool, purchase);
    QString list_path;
    const int id = store_purchase(false, &list_path);
    FundLedgerWidget ledger_page(nullptr);
    QTreeWidget *list = open_transactions(ledger_page, false);
    QVERIFY(list);
    env->service->set_drop(QStringLiteral("/fund_ledger/%1/holdings").arg(env->ledger_id));
    const StackedBoxes boxes_up(env->boxes);
    if (purchase) {
        env->service->set_drop(QStringLiteral("/fund_ledger/%1/transactions").arg(env->ledger_id));
        QVERIFY(buy_with_add_fund(ledger_page.holding_widget, QStringLiteral("000002"), 100));
    } else {
        QTreeWidgetItem *row = list->topLevelItem(0);
        list->setCurrentItem(row);
        env->service->set_drop(QStringLiteral("/fund_ledger/transactions/%1").arg(id));
        env->boxes.answer(QMessageBox::Ok);
        choose_in_next_menu(QStringLiteral("删除"));
        emit list->customContextMenuRequested(list->visualItemRect(row).center());
    }
    // Told once, in the change's box.
    const auto told = [this, purchase] {
        return env->boxes.texts().mid(purchase ? 0 : 1).join(QLatin1Char('\n')).split(QLatin1Char('\n'));
    };
    const QStringList expected{QStringLiteral("连接在完整应答前中断, 结果未知; 重新载入失败："
                                              "请求持仓列表数据失败: 连接在应答前被关闭, 请稍后刷新核对")};
    QTRY_COMPARE_WITH_TIMEOUT(told(), expected, 10000);
    QTRY_VERIFY(client_idle()); // the cuts are handled: a further box would be shown
    QCOMPARE(told(), expected);
    QVERIFY(!boxes_up.stacked());
}

QTEST_MAIN(TestTransactionActions)
#include "tst_transaction_actions.moc"
