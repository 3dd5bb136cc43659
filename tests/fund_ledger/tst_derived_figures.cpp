// The figures the entry dialogs derive from what the user typed (the net value of the chosen fund
// and date, the units, the conversion's amounts and in shares) follow it: a new date, fund or
// amount reads them again before OK is offered, and a change whose derived figures are missing or
// not above 0 is refused beside the field, never sent. Each dialog is opened from its button or
// menu on the holdings page and typed into as a user does.

#include "client_idle.h"
#include "ledger_test_env.h"
#include "opened_dialog.h"
#include "typed_keys.h"

#include "common/clock.h"
#include "fund_ledger/dialogs/conversion_dialog.h"
#include "fund_ledger/dialogs/transaction_dialog.h"
#include "fund_ledger/ledger_view_format.h"
#include "options/option_config.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using json = nlohmann::ordered_json;

namespace {

const QString CODE = QStringLiteral("000001");

// A unit net value history with the given rows (date, value).
QByteArray history(const QList<std::pair<QString, double>> &rows)
{
    json data = json::array();
    for (const auto &[date, value] : rows)
        data.push_back(json{{"净值日期", date.toStdString()}, {"单位净值", value}});
    return QByteArray::fromStdString(json{{"code", 200}, {"message", "success"}, {"data", data}}.dump());
}

} // namespace

class TestDerivedFigures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Clock::set_fixed(QDate(2026, 5, 26)); }
    void init();
    void cleanup() { env.reset(); }
    void edited_purchase_date_data();
    void edited_purchase_date();
    void edited_purchase_without_its_name();
    void new_purchase_date_data();
    void new_purchase_date();
    void conversion_amounts_data();
    void conversion_amounts();

private:
    std::unique_ptr<LedgerTestEnv> env;
    std::unique_ptr<HoldingDetailWidget> page;
    // The user clicks the record `trade`, then "修改" of its menu.
    void edit_from_menu(QTreeWidgetItem *trade)
    {
        const QPoint at = page->transaction_tree->visualItemRect(trade).center();
        QTest::mouseClick(page->transaction_tree->viewport(), Qt::LeftButton, {}, at);
        choose_in_next_menu(QStringLiteral("修改"));
        emit page->transaction_tree->customContextMenuRequested(at);
    }
    QString transactions_path() const
    {
        return QStringLiteral("/fund_ledger/%1/transactions").arg(env->ledger_id);
    }
    // Clicks the holding of CODE on the page (its trades show below it).
    bool choose_holding();
};

void TestDerivedFigures::init()
{
    env = std::make_unique<LedgerTestEnv>();
    QVERIFY(env->isValid());
    // Nothing here waits for a limit: a look-up answered late on a busy machine is still read.
    LedgerChangeDialog::set_request_timeout_ms(10000);
    QVERIFY(OptionConfig::insert_fund_archive(CODE, "QLA", "青岚成长混合A", "混合型-偏股", "QINGLAN"));
    QVERIFY(OptionConfig::insert_fund_archive("000002", "QLB", "青岚稳健债券", "债券型-长债", "QINGLAN"));
    // A purchase of 100 units at net value 1 on 2026-05-01.
    env->add_holding(CODE, QStringLiteral("青岚成长混合A"), 100);
    page = holdings_page(*env, 1);
    QVERIFY(page);
}

bool TestDerivedFigures::choose_holding()
{
    QTreeWidget *tree = page->holding_tree;
    QTreeWidgetItem *row = holding_row(*page, CODE);
    if (!row)
        return false;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(row).center());
    return tree->currentItem() == row;
}

// "修改" on a stored purchase, its trade date typed anew: the net value of the new date is read,
// OK waits for it, and the units go out as the amount buys at it; a date without a net value
// leaves the field empty with its reason beside it, and OK sends nothing until one is typed.
void TestDerivedFigures::edited_purchase_date_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("typed_nav"); // typed after the date, when not empty
    QTest::addColumn<QString>("nav");       // sent
    QTest::addColumn<QString>("shares");    // sent
    QTest::addColumn<QString>("note");      // beside the net value when OK was first pressed
    QTest::newRow("a date with a net value") << "2026-05-20"
                                             << ""
                                             << "1.25"
                                             << "80.00"
                                             << "";
    QTest::newRow("a date without one, then typed") << "2026-05-23"
                                                    << "1.6"
                                                    << "1.6"
                                                    << "62.50"
                                                    << "2026-05-23 没有净值, 请输入当日净值";
}

void TestDerivedFigures::edited_purchase_date()
{
    QFETCH(QString, date);
    QFETCH(QString, typed_nav);
    QFETCH(QString, nav);
    QFETCH(QString, shares);
    QFETCH(QString, note);
    env->service->set_reply(HISTORY, 200, history({{"2026-05-20", 1.25}, {"2026-05-22", 1.3}}));
    QVERIFY(choose_holding());
    QTRY_COMPARE(page->transaction_tree->topLevelItemCount(), 1);
    QTreeWidgetItem *trade = page->transaction_tree->topLevelItem(0);
    const qlonglong id = *ledger_view::row_transaction(trade)->id;
    const QString put = QStringLiteral("/fund_ledger/transactions/%1").arg(id);

    bool shown = false;
    QString note_at_first_ok;
    int sent_at_first_ok = -1;
    when_modal<TransactionDialog>(
        [&](TransactionDialog *dialog) {
            end_later(dialog, 30000);
            QPushButton *ok = dialog->button_box->button(QDialogButtonBox::Ok);
            QVERIFY(!dialog->shares_edit->text().isEmpty()); // the stored units
            QVERIFY(type_into(dialog->buy_date_edit, date));
            QCOMPARE(dialog->buy_date_edit->date(), QDate::fromString(date, Qt::ISODate));
            // OK waits for the net value of the new date.
            QTRY_VERIFY_WITH_TIMEOUT(env->service->request_count(HISTORY) > 0, 15000);
            QTRY_VERIFY_WITH_TIMEOUT(ok->isEnabled(), 15000);
            QTest::mouseClick(ok, Qt::LeftButton);
            note_at_first_ok = dialog->nav_note->text();
            QTRY_VERIFY(client_idle()); // a change sent at the click is on record
            sent_at_first_ok = env->service->request_count(put);
            if (!typed_nav.isEmpty()) {
                QVERIFY(type_into(dialog->nav_edit, typed_nav));
                QTest::mouseClick(ok, Qt::LeftButton);
            }
        },
        &shown);
    edit_from_menu(trade);
    QVERIFY(shown);
    QTRY_COMPARE_WITH_TIMEOUT(env->service->request_count(put), 1, 15000);
    QCOMPARE(note_at_first_ok, note);
    QCOMPARE(sent_at_first_ok, note.isEmpty() ? 1 : 0);
    const json body = env->last_body(put);
    QCOMPARE(QString::fromStdString(body.value("trade_date", std::string())), date);
    QCOMPARE(QString::fromStdString(body.value("trade_net_value", std::string())), nav);
    QCOMPARE(QString::fromStdString(body.value("trade_shares", std::string())), shares);
    QCOMPARE(env->boxes.count(), 0);
}

// "修改" on a stored purchase whose record carries no fund name (the one of init()): the name field,
// which takes no typing, shows the archive's name of its code as the form opens, whichever field has
// the focus, and 确定 pressed at once sends the record under that name, without a box. Before, the name
// came only when the code field lost the focus: where the focus never was there (a click into the
// form before its window was active, as on a loaded machine), 确定 met "基金名称不能为空".
void TestDerivedFigures::edited_purchase_without_its_name()
{
    QVERIFY(choose_holding());
    QTRY_COMPARE(page->transaction_tree->topLevelItemCount(), 1);
    QTreeWidgetItem *trade = page->transaction_tree->topLevelItem(0);
    const qlonglong id = *ledger_view::row_transaction(trade)->id;
    const QString put = QStringLiteral("/fund_ledger/transactions/%1").arg(id);

    bool shown = false;
    QString name_at_open;
    when_modal<TransactionDialog>(
        [&](TransactionDialog *dialog) {
            end_later(dialog, 30000);
            name_at_open = dialog->name_edit->text();
            QPushButton *ok = dialog->button_box->button(QDialogButtonBox::Ok);
            QTRY_VERIFY_WITH_TIMEOUT(ok->isEnabled(), 15000);
            QTest::mouseClick(ok, Qt::LeftButton);
        },
        &shown);
    edit_from_menu(trade);
    QVERIFY(shown);
    QCOMPARE(name_at_open, QStringLiteral("青岚成长混合A"));
    QTRY_COMPARE_WITH_TIMEOUT(env->service->request_count(put), 1, 15000);
    const json body = env->last_body(put);
    QCOMPARE(QString::fromStdString(body.value("fund_abbr", std::string())), QStringLiteral("青岚成长混合A"));
    QCOMPARE(QString::fromStdString(body.value("trade_date", std::string())), QStringLiteral("2026-05-01"));
    QTRY_VERIFY(client_idle());
    QCOMPARE(env->service->request_count(put), 1);
    QCOMPARE(env->boxes.count(), 0);
}

// "添加基金": the fund typed, then the trade date changed (typed) twice: what goes out is the net
// value of the date sent and the units it buys, or nothing while that date has none.
void TestDerivedFigures::new_purchase_date_data()
{
    QTest::addColumn<QString>("second_date");
    QTest::addColumn<QString>("nav");    // sent; empty: nothing is sent
    QTest::addColumn<QString>("shares"); // sent
    QTest::newRow("to a date with a net value") << "2026-05-20"
                                                << "1.25"
                                                << "799.20";
    QTest::newRow("to a date without one") << "2026-05-23"
                                           << ""
                                           << "";
}

void TestDerivedFigures::new_purchase_date()
{
    QFETCH(QString, second_date);
    QFETCH(QString, nav);
    QFETCH(QString, shares);
    env->service->set_reply(HISTORY, 200, history({{"2026-05-20", 1.25}, {"2026-05-22", 1.3}}));

    bool shown = false;
    QString note;
    when_modal<TransactionDialog>(
        [&](TransactionDialog *dialog) {
            end_later(dialog, 30000);
            QPushButton *ok = dialog->button_box->button(QDialogButtonBox::Ok);
            QVERIFY(type_into(dialog->code_edit, QStringLiteral("000002")));
            tab_on();
            QVERIFY(type_into(dialog->amount_edit, QStringLiteral("1000")));
            QVERIFY(type_into(dialog->fee_edit, QStringLiteral("1")));
            QVERIFY(type_into(dialog->buy_date_edit, QStringLiteral("2026-05-22")));
            QTRY_COMPARE_WITH_TIMEOUT(dialog->nav_edit->text(), QStringLiteral("1.3"), 15000);
            QCOMPARE(dialog->shares_edit->text(), QStringLiteral("768.46"));
            QVERIFY(type_into(dialog->buy_date_edit, second_date));
            QTRY_VERIFY_WITH_TIMEOUT(ok->isEnabled(), 15000);
            QTest::mouseClick(ok, Qt::LeftButton);
            note = dialog->nav_note->text();
            QTRY_VERIFY(client_idle()); // a change sent at the click is on record
            if (dialog->isVisible())
                dialog->reject();
        },
        &shown);
    QTest::mouseClick(page->btn_add, Qt::LeftButton);
    QVERIFY(shown);
    if (nav.isEmpty()) {
        QCOMPARE(note, second_date + QStringLiteral(" 没有净值, 请输入当日净值"));
        QCOMPARE(env->service->request_count(transactions_path()), 0);
        return;
    }
    QCOMPARE(env->service->request_count(transactions_path()), 1);
    const json body = env->last_body(transactions_path());
    QCOMPARE(QString::fromStdString(body.value("trade_date", std::string())), second_date);
    QCOMPARE(QString::fromStdString(body.value("trade_net_value", std::string())), nav);
    QCOMPARE(QString::fromStdString(body.value("trade_shares", std::string())), shares);
}

// "转换": shares, the in fund and a trade date typed; both net values of that date are read, and the
// out amount, the in amount (less the fee) and the in shares follow them. A date without net values
// is refused beside the out fund's net value and nothing is sent.
void TestDerivedFigures::conversion_amounts_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("sent");
    QTest::newRow("a date with net values") << "2026-05-22" << true;
    QTest::newRow("a date without") << "2026-05-23" << false;
}

void TestDerivedFigures::conversion_amounts()
{
    QFETCH(QString, date);
    QFETCH(bool, sent);
    const QString path = QStringLiteral("/fund_ledger/%1/conversion_v2").arg(env->ledger_id);
    env->service->set_reply(HISTORY, 200, history({{"2026-05-22", 1.25}}));
    QVERIFY(choose_holding());

    bool shown = false;
    QString note;
    when_modal<ConversionDialog>(
        [&](ConversionDialog *dialog) {
            end_later(dialog, 30000);
            QVERIFY(type_into(dialog->convert_shares_edit, QStringLiteral("40")));
            QVERIFY(type_into(dialog->to_fund_code_edit, QStringLiteral("000002")));
            tab_on();
            QVERIFY(type_into(dialog->fee_edit, QStringLiteral("2")));
            QVERIFY(type_into(dialog->convert_date_edit, date));
            QTRY_VERIFY_WITH_TIMEOUT(dialog->btn_ok->isEnabled(), 15000);
            QTest::mouseClick(dialog->btn_ok, Qt::LeftButton);
            note = dialog->from_nav_note->text();
            QTRY_VERIFY(client_idle()); // a change sent at the click is on record
            if (dialog->isVisible())
                dialog->reject();
        },
        &shown);
    QTest::mouseClick(page->btn_convert, Qt::LeftButton);
    QVERIFY(shown);
    if (!sent) {
        QCOMPARE(note, date + QStringLiteral(" 没有净值, 请输入净值"));
        QCOMPARE(env->service->request_count(path), 0);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(env->service->request_count(path), 1, 15000);
    const json body = env->last_body(path);
    QCOMPARE(body.value("trade_date", std::string()), date.toStdString());
    QCOMPARE(body.value("source_net_value", 0.0), 1.25);
    QCOMPARE(body.value("target_net_value", 0.0), 1.25);
    QCOMPARE(body.value("convert_amount", 0.0), 50.0);
    QCOMPARE(body.value("target_amount", 0.0), 48.0);
    QCOMPARE(body.value("target_shares", 0.0), 38.4);
}

QTEST_MAIN(TestDerivedFigures)
#include "tst_derived_figures.moc"
