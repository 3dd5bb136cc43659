// The local ledger tables: ledgers, holdings, transactions and automatic-investment plans.

#include "test_database.h"

#include <QTest>

namespace {

// The id is passed as 0; tests that need the real one read it back through a query. Only ledger,
// fund and market value vary, as these are what the checks tell holdings apart by.
LedgerHolding holding(const QVariant &ledger_id, const QString &code, double market_value)
{
    return LedgerHolding(0, ledger_id, code, "简称", "混合型", 100.0, 120.0, 1.2, 1.3, market_value, 10.0,
                         0.08, "2024-01-02", "2024-03-01", "holding");
}

// The type is a QString so that a caller can pass a null one and see the insert refused.
// Everything but ledger, fund, type and trade date is fixed, so two calls with equal arguments
// give identical transactions.
LedgerTransaction transaction(const QVariant &ledger_id, const QString &code, const QString &type,
                              const QString &date)
{
    return LedgerTransaction(0, ledger_id, code, "简称", type, date, "", 1000.0, 800.0, 1.25, 1.5, "", "", "",
                             "2024-03-01");
}

// The id matters only for updates, which find the plan by it; inserts pass 0. The status is always
// "active", which transactions_and_plans() uses to see an update overwrite "paused".
LedgerAutoInvest plan(const QVariant &id, const QVariant &ledger_id, const QString &code, double amount,
                      const QString &created)
{
    return LedgerAutoInvest(id, ledger_id, code, "简称", amount, "monthly", 5, "2024-01-01", "", "active", 0,
                            0.0, created);
}

} // namespace

// Has no init(): each test creates its own TestDatabase and then the ledger tables it wants,
// because some checks depend on a table not existing yet. As a local variable the database is also
// released when a failed check leaves the test early.
class TestOptionLedger : public QObject
{
    Q_OBJECT

private slots:
    void ledgers_and_holdings();
    void transactions_and_plans();
    void delete_ledger_removes_its_rows_only();
};

// Walks through ledgers first and then holdings. The ids found early on are used by all later
// steps, so the order of the list results matters here.
void TestOptionLedger::ledgers_and_holdings()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    QVERIFY(OptionConfig::create_table_fund_ledger());
    // Creating the table again must succeed, so callers need not check whether it exists.
    QVERIFY(OptionConfig::create_table_fund_ledger());
    QVERIFY(OptionConfig::create_table_ledger_holding());

    QVERIFY(OptionConfig::insert_ledger(1, "主账本", "日常", "2024-01-01", "2024-01-01"));
    QVERIFY(OptionConfig::insert_ledger(1, "养老", "", "2024-02-01", "2024-02-01"));
    // A name may occur once per user: the repeat fails for user 1 but is accepted for user 2.
    QVERIFY(!OptionConfig::insert_ledger(1, "主账本", "重复", "2024-03-01", "2024-03-01"));
    QVERIFY(OptionConfig::insert_ledger(2, "主账本", "", "2024-03-01", "2024-03-01"));
    const auto ledgers = OptionConfig::query_ledger_list(1);
    QCOMPARE(ledgers.size(), 2);
    // The ledger created later comes first, which is why last() gives the main ledger below.
    QCOMPARE(ledgers.first().value("ledger_name").toString(), QStringLiteral("养老"));
    QVERIFY(!ledgers.first().contains("user_id"));
    const QVariant main_id = ledgers.last().value("id");

    // Renaming to a name the same user already holds fails just as inserting it would.
    QVERIFY(!OptionConfig::update_ledger(main_id, "养老", "改名冲突", "2024-04-01"));
    QVERIFY(OptionConfig::update_ledger(main_id, "主账本二", "新说明", "2024-04-01"));
    // True means that the statement ran, not that a ledger with this id was found.
    QVERIFY(OptionConfig::update_ledger(9999, "无", "无", "2024-04-01"));
    const auto renamed = OptionConfig::query_ledger_by_id(main_id);
    QCOMPARE(renamed->value("ledger_name").toString(), QStringLiteral("主账本二"));
    QCOMPARE(renamed->value("created_date").toString(), QStringLiteral("2024-01-01"));
    QVERIFY(!OptionConfig::query_ledger_by_id(9999));

    QVERIFY(OptionConfig::insert_ledger_holding(holding(main_id, "000001", 130.0)));
    QVERIFY(OptionConfig::insert_ledger_holding(holding(main_id, "000002", 500.0)));
    QVERIFY(OptionConfig::insert_ledger_holding(holding(main_id, "000001", 999.0)));  // skipped
    QVERIFY(OptionConfig::insert_ledger_holding(holding(QVariant(), "000003", 1.0))); // skipped: null ledger
    // All four inserts returned true, yet only two rows exist: a success does not tell the caller
    // that the holding was added.
    auto held = OptionConfig::query_ledger_holdings(main_id);
    QCOMPARE(held.size(), 2);
    QCOMPARE(held.first().value("fund_code").toString(), QStringLiteral("000002"));
    // The first holding of a fund is kept: 130.0 stays and 999.0 is dropped.
    QCOMPARE(held.last().value("market_value").toDouble(), 130.0);
    QCOMPARE(held.first().keys().size(), 14);

    const QVariant first_id = held.last().value("id");
    QVERIFY(
        OptionConfig::update_ledger_holding_shares(first_id, 50.0, 60.0, 1.2, 65.0, 5.0, 0.08, "2024-04-01"));
    QCOMPARE(OptionConfig::query_ledger_holding_by_fund(main_id, "000001")->value("status").toString(),
             QStringLiteral("holding"));
    // Clearing keeps the row and only changes its status. The list without a status argument then
    // hides it, whereas the lookup by fund still finds it.
    QVERIFY(OptionConfig::update_ledger_holding_shares(first_id, 0.0, 0.0, 0.0, 0.0, 5.0, 0.0, "2024-04-02",
                                                       "cleared"));
    QCOMPARE(OptionConfig::query_ledger_holdings(main_id).size(), 1);
    QCOMPARE(OptionConfig::query_ledger_holdings(main_id, "cleared").size(), 1);
    QCOMPARE(OptionConfig::query_ledger_holding_by_fund(main_id, "000001")->value("status").toString(),
             QStringLiteral("cleared"));
    QVERIFY(OptionConfig::delete_ledger_holding(first_id));
    QVERIFY(!OptionConfig::query_ledger_holding_by_fund(main_id, "000001"));
}

// Transactions and plans treat repeats differently: two equal transactions are both stored, while
// a second plan for the same ledger and fund is skipped.
void TestOptionLedger::transactions_and_plans()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    QVERIFY(OptionConfig::query_ledger_transactions(1).isEmpty()); // table not created yet
    // Without the table a read gives an empty list, but a write reports failure.
    QVERIFY(!OptionConfig::insert_ledger_transaction(transaction(1, "000001", "buy", "2024-01-05")));
    QVERIFY(OptionConfig::create_table_ledger_transaction());
    QVERIFY(OptionConfig::create_table_ledger_auto_invest());

    QVERIFY(OptionConfig::insert_ledger_transaction(transaction(1, "000001", "buy", "2024-01-05")));
    QVERIFY(OptionConfig::insert_ledger_transaction(transaction(1, "000001", "buy", "2024-01-05")));
    QVERIFY(OptionConfig::insert_ledger_transaction(transaction(1, "000001", "sell", "2024-03-05")));
    QVERIFY(OptionConfig::insert_ledger_transaction(transaction(1, "000002", "buy", "2024-02-05")));
    QVERIFY(OptionConfig::insert_ledger_transaction(transaction(2, "000001", "buy", "2024-02-05")));
    QVERIFY(!OptionConfig::insert_ledger_transaction(transaction(1, "000001", QString(), "2024-02-05")));
    const auto all = OptionConfig::query_ledger_transactions(1);
    // Three transactions for 000001 and one for 000002; the one in ledger 2 is not counted.
    QCOMPARE(all.size(), 4);
    QCOMPARE(all.first().value("trade_type").toString(), QStringLiteral("sell"));
    // An empty type means no filter, the same as leaving the argument out.
    QCOMPARE(OptionConfig::query_ledger_transactions(1, "").size(), 4);
    QCOMPARE(OptionConfig::query_ledger_transactions(1, "buy").size(), 3);
    // Removes both buys and the sell of this fund, but only in ledger 1: the same fund in ledger 2
    // stays.
    QVERIFY(OptionConfig::delete_ledger_transactions_by_fund(1, "000001"));
    QCOMPARE(OptionConfig::query_ledger_transactions(1).size(), 1);
    QCOMPARE(OptionConfig::query_ledger_transactions(2).size(), 1);
    // The list was read before the delete by fund, so this id may belong to a row already gone. As
    // with the unknown plan id further down, true does not prove that a row was removed.
    QVERIFY(OptionConfig::delete_ledger_transaction(all.last().value("id")));

    QVERIFY(OptionConfig::insert_ledger_auto_invest(plan(0, 1, "000001", 500.0, "2024-01-01")));
    QVERIFY(OptionConfig::insert_ledger_auto_invest(plan(0, 1, "000001", 900.0, "2024-01-02"))); // skipped
    QVERIFY(OptionConfig::insert_ledger_auto_invest(plan(0, 1, "000002", 300.0, "2024-02-01")));
    auto plans = OptionConfig::query_ledger_auto_invest_list(1);
    QCOMPARE(plans.size(), 2);
    QCOMPARE(plans.first().value("fund_code").toString(), QStringLiteral("000002"));
    const QVariant first_plan = plans.last().value("id");
    QCOMPARE(plans.last().value("invest_amount").toDouble(), 500.0);

    QVERIFY(OptionConfig::update_ledger_auto_invest_status(first_plan, "paused"));
    // Carries the right id but a different ledger, fund and creation date. Those three must be
    // ignored by the update, while the amount and the status are written, so the paused plan
    // becomes active again.
    LedgerAutoInvest changed = plan(first_plan, 9, "999999", 800.0, "2030-01-01");
    QVERIFY(OptionConfig::update_ledger_auto_invest(changed));
    plans = OptionConfig::query_ledger_auto_invest_list(1);
    QCOMPARE(plans.size(), 2);
    QCOMPARE(plans.last().value("fund_code").toString(), QStringLiteral("000001"));
    QCOMPARE(plans.last().value("invest_amount").toDouble(), 800.0);
    QCOMPARE(plans.last().value("status").toString(), QStringLiteral("active"));
    QCOMPARE(plans.last().value("created_date").toString(), QStringLiteral("2024-01-01"));
    QVERIFY(OptionConfig::delete_ledger_auto_invest(first_plan));
    QVERIFY(OptionConfig::delete_ledger_auto_invest(9999));
    QCOMPARE(OptionConfig::query_ledger_auto_invest_list(1).size(), 1);
}

// Both ledgers hold the same fund, so a delete that looked at the fund alone would also empty the
// other ledger.
void TestOptionLedger::delete_ledger_removes_its_rows_only()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    QVERIFY(OptionConfig::create_table_fund_ledger());
    QVERIFY(OptionConfig::create_table_ledger_holding());
    QVERIFY(OptionConfig::insert_ledger(1, "甲", "", "2024-01-01", "2024-01-01"));
    QVERIFY(OptionConfig::insert_ledger(1, "乙", "", "2024-01-02", "2024-01-02"));
    // The later ledger is listed first, so keep is "乙" and drop is "甲".
    const QVariant keep = OptionConfig::query_ledger_list(1).first().value("id");
    const QVariant drop = OptionConfig::query_ledger_list(1).last().value("id");
    QVERIFY(OptionConfig::insert_ledger_holding(holding(drop, "000001", 1.0)));
    QVERIFY(OptionConfig::insert_ledger_holding(holding(keep, "000001", 1.0)));

    // transactions and plans were never created: the ledger still goes
    QVERIFY(OptionConfig::delete_ledger(drop));
    QVERIFY(!OptionConfig::query_ledger_by_id(drop));
    QVERIFY(OptionConfig::query_ledger_holdings(drop).isEmpty());
    QCOMPARE(OptionConfig::query_ledger_holdings(keep).size(), 1);

    QVERIFY(OptionConfig::create_table_ledger_transaction());
    QVERIFY(OptionConfig::create_table_ledger_auto_invest());
    QVERIFY(OptionConfig::insert_ledger_transaction(transaction(keep, "000001", "buy", "2024-01-05")));
    QVERIFY(OptionConfig::insert_ledger_auto_invest(plan(0, keep, "000001", 1.0, "2024-01-01")));
    // Now all the ledger tables exist, and the ledger's transactions and plans have to go along
    // with it.
    QVERIFY(OptionConfig::delete_ledger(keep));
    QVERIFY(OptionConfig::query_ledger_transactions(keep).isEmpty());
    QVERIFY(OptionConfig::query_ledger_auto_invest_list(keep).isEmpty());
    QVERIFY(OptionConfig::delete_ledger(4242)); // no such ledger: commits, true
    // the connection is not left inside a transaction
    QVERIFY(OptionConfig::insert_ledger(1, "丙", "", "2024-05-01", "2024-05-01"));
    // Both earlier ledgers are deleted, so only "丙" is left.
    QCOMPARE(OptionConfig::query_ledger_list(1).size(), 1);
}

QTEST_GUILESS_MAIN(TestOptionLedger)
#include "tst_option_ledger.moc"
