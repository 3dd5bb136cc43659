// Changes of the ledger made as a user makes them, from the pages that open the dialogs, against
// the stand-in service: each change reaches the service once and the page then shows what it
// stored. With TAMREL_SHOT_DIR set, pictures of the dialogs are saved there.

#include "client_idle.h"
#include "ledger_page_flow.h"
#include "ledger_test_env.h"
#include "opened_dialog.h"
#include "widget_shot.h"

#include "common/clock.h"
#include "components/custom_bar_chart.h"
#include "components/view_load.h"
#include "components/view_notice.h"
#include "fund_ledger/dialogs/conversion_dialog.h"
#include "fund_ledger/dialogs/delete_dialog.h"
#include "fund_ledger/dialogs/dividend_dialog.h"
#include "fund_ledger/dialogs/group_detail_dialog.h"
#include "fund_ledger/dialogs/group_management_dialog.h"
#include "fund_ledger/dialogs/new_group_dialog.h"
#include "fund_ledger/dialogs/redemption_dialog.h"
#include "fund_ledger/dialogs/text_prompt.h"
#include "fund_ledger/dialogs/transaction_dialog.h"
#include "fund_ledger/fund_ledger_widget.h"
#include "fund_ledger/holding_detail_widget.h"
#include "fund_ledger/ledger_view_format.h"
#include "fund_ledger/modules/group_rank_widget.h"
#include "fund_ledger/profit_statistics_widget.h"
#include "fund_ledger/summary_item_widget.h"
#include "fund_ledger/transaction_record_widget.h"
#include "options/option_config.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

using json = nlohmann::ordered_json;

namespace {

// Counts the requests to `path` other than GET, so that a page's loads of the same address do not
// count: GET, POST, GET gives 1. The tests compare the result with 1 to show that a change went
// out once.
int changes_to(LedgerTestEnv &env, const QString &path)
{
    int count = 0;
    for (const ServiceRequest &request : env.service->requests_to(path))
        count += request.method != "GET" ? 1 : 0;
    return count;
}

// Looks at the top-level rows alone, so a holding listed under a group's heading is not found
// here; `holding_item` below covers that case. The tree owns the row returned, and the tests look
// it up anew after a reload instead of keeping the pointer. Null means that no row has the code,
// which the tests also use to check that a holding has gone.
QTreeWidgetItem *row_of(QTreeWidget *tree, const QString &code)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (ledger_view::row_holding(tree->topLevelItem(i)) &&
            ledger_view::row_holding(tree->topLevelItem(i))->fund_code == code)
            return tree->topLevelItem(i);
    return nullptr;
}

// The shares of the holding row of `code` as the page last loaded them; -1 without such a row.
double shares_of(QTreeWidget *tree, const QString &code)
{
    // `row` may be null and is handed on unchecked: the -1 for a missing row relies on
    // `row_holding` giving an empty optional for null.
    QTreeWidgetItem *row = row_of(tree, code);
    const std::optional<services::LedgerHolding> holding = ledger_view::row_holding(row);
    // The share count is itself optional, so a row without a number gives -1 just as a missing row
    // does. No test expects -1, so a polling check simply goes on waiting until the reload brings
    // the row.
    return holding && holding->total_shares.number ? *holding->total_shares.number : -1.0;
}

} // namespace

// Each test starts on a fresh environment from `init` and puts its data straight into the
// service's state, then works a page through its buttons and menus. An opener does not return
// while its modal dialog is up, so `when_modal` is set before the click that opens the dialog.
// Afterwards the test compares three things: the requests the service received, the state it holds
// and what the page shows, along with the message boxes that came up. A slot ending in `_data`
// supplies the rows for the slot of the same name.
class TestLedgerJourneys : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first test. The fixed day lies after the trade dates used below, such
    // as 2026-05-06, so the results do not depend on the day of the run.
    void initTestCase() { Clock::set_fixed(QDate(2026, 5, 26)); }
    void init();
    void cleanup();
    void purchase_with_short_date_edited();
    void whole_holding_redeemed_and_conversion();
    void group_created_renamed_dissolved();
    void stored_change_with_failed_reload_data();
    void stored_change_with_failed_reload();
    void late_group_change_reaches_other_pages();
    void closed_while_sending_data();
    void closed_while_sending();

private:
    std::unique_ptr<HoldingDetailWidget> holdings_page();

    // Made anew in `init` and released in `cleanup`. The pages are locals of the test functions,
    // so they are destroyed before the environment they talk to.
    std::unique_ptr<LedgerTestEnv> env;
};

void TestLedgerJourneys::init()
{
    env = std::make_unique<LedgerTestEnv>();
    // A failure here returns from `init` at once, and Qt Test then skips the test function, which
    // therefore does not run on a half-built environment.
    QVERIFY(env->isValid());
    // The funds are in the local archive, as after a synchronisation.
    QVERIFY(OptionConfig::insert_fund_archive("000001", "QLCZ", "青岚成长", "混合型-偏股", "QINGLAN"));
    QVERIFY(OptionConfig::insert_fund_archive("000002", "QLWJ", "青岚稳健", "债券型-长债", "QINGLAN"));
    QVERIFY(OptionConfig::insert_fund_archive("000003", "QLHB", "青岚货币", "货币型-普通货币", "QINGLAN"));
    // The history request succeeds with an empty list, so no net value comes from it; the purchase
    // and conversion forms below get theirs typed in.
    env->service->set_reply(HISTORY, 200, R"({"code":200,"data":[]})");
}

void TestLedgerJourneys::cleanup()
{
    // The handler is set through a static function and would outlast the test: without this line
    // the next test's prompt would still be answered with this one's name.
    TextPrompt::set_handler({});
    env.reset();
}

// Makes a page without a parent, owned by the caller. It returns right after `refresh`, before the
// service's answer is in, so callers first wait for the expected number of rows. The ledger is set
// before `refresh`, which loads the holdings of that ledger.
std::unique_ptr<HoldingDetailWidget> TestLedgerJourneys::holdings_page()
{
    auto page = std::make_unique<HoldingDetailWidget>();
    page->resize(1400, 700);
    page->show();
    page->set_ledger_id(env->ledger_id);
    page->refresh();
    return page;
}

// A purchase stored with the date "2026-5-6", changed from the records page's "修改".
void TestLedgerJourneys::purchase_with_short_date_edited()
{
    int id = 0;
    // `id` is filled inside the lambda and read further down, so this relies on `with_state`
    // having run it by the time it returns.
    env->service->with_state([&](ServiceState &state) {
        ServiceState::Holding *holding =
            state.holding_for_fund(env->user.id, env->ledger_id, "000001", QStringLiteral("青岚成长"));
        // Written into the service's state directly rather than through a form, so that the date
        // keeps its short spelling. The figures fit together: 1000 less the fee of 10 leaves 990,
        // which at a net value of 1.0 buys 990 shares.
        id = state
                 .add_transaction(*holding, json{{"fund_code", "000001"},
                                                 {"fund_abbr", "青岚成长"},
                                                 {"trade_type", "申购"},
                                                 {"trade_date", "2026-5-6"},
                                                 {"confirm_date", "2026-5-7"},
                                                 {"trade_amount", 1000.0},
                                                 {"trade_shares", 990.0},
                                                 {"trade_net_value", 1.0},
                                                 {"fee", 10.0},
                                                 {"remark", "定投"}})
                 .id;
    });
    TransactionRecordWidget page;
    page.resize(1200, 500);
    page.show();
    page.set_ledger_id(env->ledger_id);
    page.refresh();
    QTRY_COMPARE(page.transaction_tree->topLevelItemCount(), 1);

    // Stays false if no dialog opens. Without the check of it below, a lambda that did not run
    // would show up merely as wrong dates.
    bool shown = false;
    QDate trade;
    QDate confirm;
    // Set up before `on_modify`, which returns after the dialog has closed. The dates are copied
    // out because the dialog cannot be asked for them then, and because a failed check inside the
    // lambda would leave the lambda alone, not the test.
    when_modal<TransactionDialog>(
        [&](TransactionDialog *dialog) {
            // Read before anything is typed, so these are the dates the form made of "2026-5-6"
            // and "2026-5-7".
            trade = dialog->buy_date_edit->date();
            confirm = dialog->confirm_date_edit->date();
            // Nothing but the amount is changed: the fee and remark found in the service later
            // must then have been carried over from the stored record.
            dialog->amount_edit->setText("1200");
            save_shot(dialog, QStringLiteral("purchase_edit_short_date"));
            QTest::mouseClick(dialog->button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
        },
        &shown);
    // The optional is dereferenced directly, which relies on the row waited for above being a
    // transaction's.
    page.on_modify(*ledger_view::row_transaction(page.transaction_tree->topLevelItem(0)));
    QVERIFY(shown);
    QCOMPARE(trade, QDate(2026, 5, 6));
    QCOMPARE(confirm, QDate(2026, 5, 7));
    // A change that succeeds is silent here: the page shows the result without a box.
    QCOMPARE(env->boxes.count(), 0);
    const QString path = QStringLiteral("/fund_ledger/transactions/%1").arg(id);
    QCOMPARE(changes_to(*env, path), 1);
    json stored;
    // The record is copied out, so the checks and the dump below work on a value of their own and
    // not on the service's state.
    env->service->with_state(
        [&](ServiceState &state) { stored = *state.transaction_of(env->user.id, id)->record; });
    // The date was not touched in the form, yet it comes back as "2026-05-06": sending the edit
    // writes month and day with two digits.
    QVERIFY2(stored["trade_amount"] == 1200.0 && stored["fee"] == 10.0 && stored["remark"] == "定投" &&
                 stored["trade_date"] == "2026-05-06",
             stored.dump().c_str());
    // The page reloads and shows the stored amount.
    QTRY_VERIFY(page.transaction_tree->topLevelItemCount() == 1 &&
                page.transaction_tree->topLevelItem(0)->text(5) == QStringLiteral("¥1200.00"));
}

// All of a holding is redeemed; another is converted into a third fund.
void TestLedgerJourneys::whole_holding_redeemed_and_conversion()
{
    // A fractional count, because the redemption below must take exactly what is held: 12.34 less
    // 12.34 leaves nothing, while any remainder would keep the row in the list.
    env->add_holding("000001", QStringLiteral("青岚成长"), 12.34);
    env->add_holding("000002", QStringLiteral("青岚稳健"), 100);
    auto page = holdings_page();
    QTRY_COMPARE(page->holding_tree->topLevelItemCount(), 2);

    // The page's buttons act on the current row, so it has to be chosen before the click.
    page->holding_tree->setCurrentItem(row_of(page->holding_tree, "000001"));
    bool shown = false;
    when_modal<RedemptionDialog>(
        [](RedemptionDialog *dialog) {
            dialog->redeem_shares_edit->setText("12.34");
            save_shot(dialog, QStringLiteral("redemption_whole_holding"));
            QTest::mouseClick(dialog->button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
        },
        &shown);
    QTest::mouseClick(page->btn_redeem, Qt::LeftButton);
    QVERIFY(shown);
    QCOMPARE(env->boxes.count(), 0);
    QCOMPARE(changes_to(*env, QStringLiteral("/fund_ledger/%1/redemption").arg(env->ledger_id)), 1);
    QTRY_VERIFY(!row_of(page->holding_tree, "000001")); // nothing left of it

    // The list has been reloaded since the redemption, so the row is looked up again.
    page->holding_tree->setCurrentItem(row_of(page->holding_tree, "000002"));
    // Put back to false, else the redemption's dialog would satisfy the check meant for the
    // conversion's.
    shown = false;
    when_modal<ConversionDialog>(
        [](ConversionDialog *dialog) {
            // Every figure is typed, so the form needs no net value from the service: 100 shares
            // at 1 are 100 out, and 100 in at 1 are 100 shares of the other fund.
            dialog->convert_shares_edit->setText("100");
            dialog->to_fund_code_edit->setText("000003");
            dialog->to_fund_name_edit->setText(QStringLiteral("青岚货币"));
            dialog->from_nav_edit->setText("1");
            dialog->to_nav_edit->setText("1");
            dialog->from_amount_edit->setText("100");
            dialog->to_amount_edit->setText("100");
            dialog->to_share_edit->setText("100");
            // Return in the out amount sends nothing.
            dialog->from_amount_edit->setFocus();
            QTest::keyClick(dialog->from_amount_edit, Qt::Key_Return);
            save_shot(dialog, QStringLiteral("conversion"));
            QTest::mouseClick(dialog->btn_ok, Qt::LeftButton);
        },
        &shown);
    QTest::mouseClick(page->btn_convert, Qt::LeftButton);
    QVERIFY(shown);
    QCOMPARE(env->boxes.count(), 0);
    QCOMPARE(changes_to(*env, QStringLiteral("/fund_ledger/%1/conversion_v2").arg(env->ledger_id)), 1);
    // All 100 shares are converted, so one row must go as the other comes; both are polled
    // together because the same reload brings them.
    QTRY_VERIFY(row_of(page->holding_tree, "000003") && !row_of(page->holding_tree, "000002"));
    QCOMPARE(shares_of(page->holding_tree, "000003"), 100.0);
}

// "管理分组": a new group of one holding, renamed, then dissolved.
void TestLedgerJourneys::group_created_renamed_dissolved()
{
    // The id is kept for reading the holding's group from the service, once after the creation and
    // once after the dissolution.
    const int holding = env->add_holding("000001", QStringLiteral("青岚成长"), 100);
    auto page = holdings_page();
    QTRY_COMPARE(page->holding_tree->topLevelItemCount(), 1);
    const QString groups = QStringLiteral("/fund_ledger/%1/holding-groups").arg(env->ledger_id);
    // These carry results out of the nested lambdas. A failed check in there returns from its own
    // lambda only, so the starting values are ones the checks at the end refuse: 0 is not a
    // group's id, and -1 is neither of the row counts expected.
    int group = 0;
    QString renamed;
    int rows_after_create = -1;
    int rows_after_dissolve = -1;
    // Answers the text prompt of the rename in the user's place with the new name.
    TextPrompt::set_handler([](QWidget *, const QString &, const QString &, const QString &) {
        return std::optional<QString>(QStringLiteral("长期持有"));
    });

    // The dialogs are nested, each opened from the one before. Every inner `when_modal` is set
    // just before the click or signal that opens its dialog, and the outer lambda goes on once the
    // inner dialog has closed.
    when_modal<GroupManagementDialog>([&](GroupManagementDialog *management) {
        when_modal<NewGroupDialog>([&](NewGroupDialog *dialog) {
            // The funds are loaded after the dialog opens, and the check box to tick exists only
            // with its row.
            QTRY_COMPARE(dialog->fund_list->topLevelItemCount(), 1);
            dialog->name_edit->setText(QStringLiteral("稳健"));
            // The tick is a widget placed in column 0, not the item's own check state. The cast is
            // used unchecked, so it relies on that widget being a `QCheckBox`.
            qobject_cast<QCheckBox *>(dialog->fund_list->itemWidget(dialog->fund_list->topLevelItem(0), 0))
                ->setChecked(true);
            save_shot(dialog, QStringLiteral("new_group"));
            QTest::mouseClick(dialog->button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        QTest::mouseClick(management->btn_new, Qt::LeftButton);
        QTRY_COMPARE(management->group_list->count(), 1);
        rows_after_create = management->group_list->count();
        // Taken from the holding, not from a list of groups, so a number above 0 shows both that
        // the group exists and that the ticked holding was put into it.
        env->service->with_state(
            [&](ServiceState &state) { group = state.holding_of(env->user.id, holding)->group_id; });

        when_modal<GroupDetailDialog>([&](GroupDetailDialog *detail) {
            QTRY_COMPARE(detail->fund_list->count(), 1);
            QTest::mouseClick(detail->btn_manage_group, Qt::LeftButton);
            QTRY_COMPARE(detail->group_name_label->text(), QStringLiteral("长期持有"));
            renamed = detail->group_name_label->text();
            save_shot(detail, QStringLiteral("group_detail"));
            // The answer is laid ready before the click, since the question comes up while the
            // click is still being handled.
            env->boxes.answer(QMessageBox::Yes);
            QTest::mouseClick(detail->btn_dissolve, Qt::LeftButton);
        });
        // The row's signal is emitted directly in place of a mouse click; its handler opens the
        // detail dialog prepared above.
        emit management->group_list->itemClicked(management->group_list->item(0));
        QTRY_COMPARE(management->group_list->count(), 0);
        rows_after_dissolve = management->group_list->count();
        // The dissolution's box comes once all its reloads are back, a turn of the event loop
        // after the list's: waited for itself.
        QTRY_COMPARE(env->boxes.count(), 4);
        // The box is modal: the user closes "管理分组" only once it has been answered.
        QTRY_VERIFY(!env->boxes.up());
        QTest::mouseClick(management->btn_close, Qt::LeftButton);
    });
    // Returns once "管理分组" has closed, so the checks that follow see the results of the whole
    // sequence.
    QTest::mouseClick(page->btn_manage_group, Qt::LeftButton);

    // Checked first because the group's path below is built from this number.
    QVERIFY(group > 0);
    QCOMPARE(rows_after_create, 1);
    QCOMPARE(renamed, QStringLiteral("长期持有"));
    QCOMPARE(rows_after_dissolve, 0);
    // Creating a group with a holding takes two changes: one to the ledger's groups, and one to
    // the holding that assigns it, counted next.
    QCOMPARE(changes_to(*env, groups), 1);
    QCOMPARE(changes_to(*env, QStringLiteral("/fund_ledger/holdings/%1/group").arg(holding)), 1);
    const QString group_path = QStringLiteral("/fund_ledger/holding-groups/%1").arg(group);
    // The order counts as well as the number: the rename, then the dissolution. Loads of the
    // group's details use the same path and are left out.
    QByteArrayList methods;
    for (const ServiceRequest &request : env->service->requests_to(group_path))
        if (request.method != "GET")
            methods << request.method;
    QCOMPARE(methods, (QByteArrayList{"PUT", "DELETE"}));
    // Starts at -1 so that the 0 expected, a holding without a group, must have been read from the
    // service.
    int group_now = -1;
    env->service->with_state(
        [&](ServiceState &state) { group_now = state.holding_of(env->user.id, holding)->group_id; });
    QCOMPARE(group_now, 0);
    QCOMPARE(
        env->boxes.texts(),
        (QStringList{"组合创建成功", "组合名称修改成功",
                     "确定要解散这个组合吗？\n解散后，组合下的所有基金将变为未分组状态。", "组合解散成功"}));
}

// The four tiles of the holdings page.
QStringList tiles(const HoldingDetailWidget &page)
{
    // The order is fixed: `first()` is the total asset tile, and the failed reload test compares
    // all four values at once.
    QStringList values;
    for (const SummaryItemWidget *tile : {page.total_asset_widget, page.total_profit_widget,
                                          page.total_profit_rate_widget, page.daily_profit_widget})
        values << tile->value;
    return values;
}

// The first row of `tree` (children included) that holds the holding of `code`.
QTreeWidgetItem *holding_item(QTreeWidget *tree, const QString &code)
{
    // Looks at each top row and at its first child only, which is enough for tests that keep a
    // single holding. It serves both views: in the list the holding is a top row, in the group
    // view it is a heading's child.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = tree->topLevelItem(i);
        // A row without children puts a null in second place, which goes to `row_holding` as it is
        // and must come back empty.
        for (QTreeWidgetItem *item : {top, top->childCount() > 0 ? top->child(0) : nullptr}) {
            const std::optional<services::LedgerHolding> holding = ledger_view::row_holding(item);
            // The kind of entry is compared besides the code, so that a row of another kind, such
            // as a group's heading, is not taken for the holding.
            if (holding && holding->entry == services::LedgerHolding::Entry::Holding &&
                holding->fund_code == code)
                return item;
        }
    }
    return nullptr;
}

// A change the service stores (or may have stored) whose reload then fails: one box says what
// became of the change and, in the same box, that the reload failed; never the reload's failure
// alone, and "已重新载入" only where the reload came back. The page then shows none of its old
// figures as current.
void TestLedgerJourneys::stored_change_with_failed_reload_data()
{
    // `change` picks the steps the test takes, and `text` is the whole wording of the box,
    // compared exactly.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("text");
    QTest::newRow("加仓, list view, holdings answer 500")
        << "purchase list"
        << "已保存; 重新载入失败：请求持仓列表数据失败: 服务器内部错误（HTTP 500）, 请稍后刷新";
    // The group view reloads from the groups route, so the failure is placed there, and the box
    // names that request and not the holdings one.
    QTest::newRow("加仓, group view, groups answer 500")
        << "purchase groups"
        << "已保存; 重新载入失败：查询持仓分组请求失败: 服务器内部错误（HTTP 500）, 请稍后刷新";
    // A cut connection has no status to report, so the reason reads differently from the HTTP 500
    // rows although the change was stored just the same.
    QTest::newRow("赎回, reload cut")
        << "redemption"
        << "已保存; 重新载入失败：请求持仓列表数据失败: 连接在应答前被关闭, 请稍后刷新";
    QTest::newRow("交易记录 删除, list answers 500")
        << "record deletion"
        << "交易记录删除成功; 重新载入失败：交易记录查询请求失败: 服务器内部错误（HTTP 500）, 请稍后刷新";
    // Here the creation itself is cut, so the text may not say "已保存": its outcome is unknown and
    // the user is asked to check.
    QTest::newRow("新增组合, creation and reload cut")
        << "new group"
        << "所选基金未加入组合, 组合载入后请核对并添加。创建组合：连接在完整应答前中断, 结果未知; "
           "重新载入失败：加载分组失败: 连接在应答前被关闭, 请稍后刷新核对";
}

void TestLedgerJourneys::stored_change_with_failed_reload()
{
    QFETCH(QString, change);
    QFETCH(QString, text);
    env->add_holding("000001", QStringLiteral("青岚成长"), 100);
    const QString holdings = QStringLiteral("/fund_ledger/%1/holdings").arg(env->ledger_id);
    const QString groups = QStringLiteral("/fund_ledger/%1/holding-groups").arg(env->ledger_id);
    // The body's "boom" does not occur in the expected texts, which give the status instead.
    const QByteArray refusal = R"({"code":500,"message":"boom"})";
    int stored_before = 0;
    // Counts in the service's state rather than on the page, which cannot show the change once its
    // reload has failed. The added holding comes with one transaction, so the count goes from 1 to
    // 2 for a purchase or redemption and to 0 for the deletion.
    auto stored = [&] {
        int count = 0;
        env->service->with_state(
            [&](ServiceState &state) { count = state.transactions_of(env->user.id, env->ledger_id).size(); });
        return count;
    };
    stored_before = stored();

    if (change == QLatin1String("record deletion")) {
        TransactionRecordWidget page;
        page.resize(1200, 500);
        page.show();
        page.set_ledger_id(env->ledger_id);
        page.refresh();
        QTRY_COMPARE(page.transaction_tree->topLevelItemCount(), 1);
        // Set after the first load has come in, so the list is there to delete from and the
        // failure falls on the reload. The deletion goes to another path and is not touched by it.
        env->service->set_reply(QStringLiteral("/fund_ledger/%1/transactions_pagination").arg(env->ledger_id),
                                500, refusal);
        QTreeWidgetItem *row = page.transaction_tree->topLevelItem(0);
        page.transaction_tree->setCurrentItem(row);
        // The answer and the menu choice are both prepared before the signal, because the menu and
        // then the question hold up the code that emits it.
        env->boxes.answer(QMessageBox::Ok);
        choose_in_next_menu(QStringLiteral("删除"));
        emit page.transaction_tree->customContextMenuRequested(
            page.transaction_tree->visualItemRect(row).center());
        QTRY_COMPARE(stored(), stored_before - 1);
        QTRY_COMPARE(env->boxes.count(), 2); // the question, then the deletion's box
        QTRY_VERIFY(client_idle());          // the reload is handled: a further box would be shown
        // `mid(1)` leaves out the question. Comparing the rest as a list also fails if the
        // reload's failure was told in a second box.
        QCOMPARE(env->boxes.texts().mid(1), QStringList{text});
        // The record list is emptied when its reload fails, whereas the holdings list below keeps
        // its rows under a notice.
        QCOMPARE(page.transaction_tree->topLevelItemCount(), 0);
        return;
    }

    auto page = holdings_page();
    QTRY_COMPARE(page->holding_tree->topLevelItemCount(), 1);
    if (change == QLatin1String("purchase groups")) {
        // Index 1 is the group view, whose loads use the groups route that is made to fail further
        // down.
        page->mode_combo->setCurrentIndex(1);
        // The group view is in once its heading holds the holding.
        QTRY_VERIFY(page->holding_tree->topLevelItemCount() == 1 &&
                    page->holding_tree->topLevelItem(0)->childCount() == 1);
    }
    // In the group view the holding is a child of its heading, which `row_of` would not find.
    page->holding_tree->setCurrentItem(holding_item(page->holding_tree, "000001"));
    // Makes sure that a figure was shown before the change; otherwise the "--" at the end would
    // prove nothing.
    QVERIFY(tiles(*page).first() != QStringLiteral("--"));
    bool shown = false;
    if (change == QLatin1String("new group")) {
        when_modal<GroupManagementDialog>([&](GroupManagementDialog *management) {
            // Comes before any check: a failed one returns from the lambda with the dialog still
            // open, and the click that opened it would go on waiting.
            end_later(management, 8000);
            when_modal<NewGroupDialog>(
                [&](NewGroupDialog *dialog) {
                    end_later(dialog);
                    QTRY_COMPARE(dialog->fund_list->topLevelItemCount(), 1);
                    dialog->name_edit->setText(QStringLiteral("稳健"));
                    qobject_cast<QCheckBox *>(
                        dialog->fund_list->itemWidget(dialog->fund_list->topLevelItem(0), 0))
                        ->setChecked(true);
                    // Creation and reload share this route, so one setting cuts both. It is made
                    // after the dialog's funds have loaded, as the test needs a row to tick.
                    env->service->set_drop(groups);
                    QTest::mouseClick(dialog->button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
                    // The dialog closes even though the outcome is unknown; what became of the
                    // creation is told by the box afterwards.
                    QTRY_VERIFY(!dialog->isVisible());
                },
                &shown);
            QTest::mouseClick(management->btn_new, Qt::LeftButton);
            QTRY_COMPARE(env->boxes.count(), 1);
            QTRY_VERIFY(client_idle());
            // The box is modal: the user closes "管理分组" only once it has been answered.
            QTRY_VERIFY(!env->boxes.up());
            QTest::mouseClick(management->btn_close, Qt::LeftButton);
        });
        QTest::mouseClick(page->btn_manage_group, Qt::LeftButton);
        QVERIFY(shown);
        QCOMPARE(env->boxes.texts(), QStringList{text});
        // Ends here because a new group adds no transaction, so the count checked below would not
        // move.
        return;
    }

    if (change == QLatin1String("redemption")) {
        // Cuts the holdings route alone; the redemption has its own path and is stored. It is set
        // after the first load for the same reason as above.
        env->service->set_drop(holdings);
        when_modal<RedemptionDialog>(
            [](RedemptionDialog *dialog) {
                dialog->redeem_shares_edit->setText("40");
                QTest::mouseClick(dialog->button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
            },
            &shown);
        QTest::mouseClick(page->btn_redeem, Qt::LeftButton);
    } else {
        // Only the route that the current view reloads from is made to fail, so the purchase
        // itself goes through.
        env->service->set_reply(change == QLatin1String("purchase list") ? holdings : groups, 500, refusal);
        when_modal<TransactionDialog>(
            [](TransactionDialog *dialog) {
                dialog->amount_edit->setText("100");
                dialog->nav_edit->setText("1");
                dialog->shares_edit->setText("100");
                QTest::mouseClick(dialog->button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
            },
            &shown);
        QTest::mouseClick(page->btn_increase, Qt::LeftButton);
    }
    QVERIFY(shown);
    // A redemption adds a transaction just as a purchase does, so both branches expect one more.
    QTRY_COMPARE(stored(), stored_before + 1);
    QTRY_COMPARE(env->boxes.count(), 1);
    QTRY_VERIFY(client_idle()); // the reload is handled: a further box would be shown
    // Joined into one string, so that an unexpected second box both fails the comparison and
    // appears in its message.
    QCOMPARE(env->boxes.texts().join("|"), text);
    // None of the figures from before the change is shown as current: the rows stay below the
    // failure of the reload, which covers them.
    QCOMPARE(tiles(*page), QStringList(4, QStringLiteral("--")));
    const ViewLoad *load = ViewLoad::on(page->holding_tree);
    QVERIFY(load && load->state() == ViewLoad::State::Failed);
    // The two geometries can be compared only because each is relative to its parent: the notice
    // has to be a child of the tree, as the viewport is. Containing the whole viewport means that
    // no old row is left visible.
    QVERIFY(ViewNotice::shown_on(page->holding_tree)
                ->geometry()
                .contains(page->holding_tree->viewport()->geometry()));
}

// A group renamed from "管理分组" whose answer comes 3 s later, after the dialogs have closed and
// the user has gone on to "收益分析": the reload that follows the stored rename tells the ledger's
// other pages, so "分组排名" shows the new name too.
void TestLedgerJourneys::late_group_change_reaches_other_pages()
{
    LedgerChangeDialog::set_request_timeout_ms(10000); // answered within the change's time-out
    const int holding = env->add_holding("000001", QStringLiteral("青岚成长"), 100);
    int group = 0;
    // The group is put into the service's state before the page opens, so that the rename is the
    // first change the test sends.
    env->service->with_state([&](ServiceState &state) {
        group = state.add_group(env->ledger_id, QStringLiteral("旧名字")).id;
        state.holding_of(env->user.id, holding)->group_id = group;
    });
    std::unique_ptr<FundLedgerWidget> ledger_page = open_ledger_page();
    QVERIFY(ledger_page);
    choose_ledger(ledger_page.get(), env->ledger_id);
    QTRY_COMPARE(ledger_page->holding_widget->holding_tree->topLevelItemCount(), 1);
    // Reads the names from the chart's data on every call, so a polling check sees the bars of the
    // latest load.
    const auto ranked = [&] {
        QStringList names;
        for (const QPair<QString, double> &bar :
             ledger_page->profit_widget->group_rank_widget->custom_bar_chart->data)
            names << bar.first;
        return names;
    };
    TextPrompt::set_handler([](QWidget *, const QString &, const QString &, const QString &) {
        return std::optional<QString>(QStringLiteral("新名字"));
    });
    ServiceFault slow;
    slow.delay_ms = 3000;
    slow.route_after_delay = true; // stored when it is answered
    // Used up by one request, so loads of the group after the rename are answered without the
    // delay.
    slow.times = 1;
    const QString group_path = QStringLiteral("/fund_ledger/holding-groups/%1").arg(group);
    bool sent = false;
    when_modal<GroupManagementDialog>([&](GroupManagementDialog *management) {
        end_later(management, 8000);
        QTRY_COMPARE(management->group_list->count(), 1);
        when_modal<GroupDetailDialog>([&](GroupDetailDialog *detail) {
            end_later(detail, 8000);
            QTRY_COMPARE(detail->fund_list->count(), 1);
            // Set after the detail dialog has loaded: that load uses the same path and would
            // otherwise take the single delayed answer meant for the rename.
            env->service->set_fault(group_path, slow);
            QTest::mouseClick(detail->btn_manage_group, Qt::LeftButton);
            // Read straight after the click and checked outside. It shows that the rename was on
            // its way when the dialog was closed.
            sent = detail->is_submitting();
            QTRY_VERIFY(env->service->request_count(group_path) >= 2); // its load, then the rename
            QTest::keyClick(detail, Qt::Key_Escape);
        });
        // Returns once the detail dialog has been closed by Escape, so the next click closes
        // "管理分组" with the rename still unanswered.
        emit management->group_list->itemClicked(management->group_list->item(0));
        QTest::mouseClick(management->btn_close, Qt::LeftButton);
    });
    QTest::mouseClick(ledger_page->holding_widget->btn_manage_group, Qt::LeftButton);
    QVERIFY(sent);
    // On to "收益分析" -> "分组排名" before the service has stored the rename.
    navigate(ledger_page.get(), 1);
    ledger_page->profit_widget->tab_widget->setCurrentIndex(5);
    // The old name must be seen first. It shows that the ranking was loaded before the change was
    // stored, so the new name can only come from a later reload.
    QTRY_VERIFY(ranked().contains(QStringLiteral("旧名字")));
    // The answer takes 3 s and a reload follows, hence a longer wait than the default five
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(ranked().contains(QStringLiteral("新名字")), 8000);
    QVERIFY(!ranked().contains(QStringLiteral("旧名字")));
}

// Closing a change dialog while its change is on the wire (Escape, "取消", the window's close
// button) is no cancellation: one box on the page says that the change was sent and the page will
// show its outcome; the change is stored once and the page then shows it.
void TestLedgerJourneys::closed_while_sending_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("how");
    // Five dialogs closed in three ways make 15 rows.
    for (const char *dialog : {"加仓", "赎回", "转换", "分红", "删除"})
        for (const char *how : {"Esc", "取消", "关闭"})
            QTest::addRow("%s, %s", dialog, how) << dialog << how;
}

void TestLedgerJourneys::closed_while_sending()
{
    QFETCH(QString, dialog);
    QFETCH(QString, how);
    const int holding = env->add_holding("000001", QStringLiteral("青岚成长"), 100);
    auto page = holdings_page();
    QTRY_COMPARE(page->holding_tree->topLevelItemCount(), 1);
    page->holding_tree->setCurrentItem(row_of(page->holding_tree, "000001"));
    const QString ledger = QString::number(env->ledger_id);
    // The path that the change goes to, used for the delay and for the count at the end. Four of
    // them belong to the ledger; the last branch, "删除", addresses the holding itself.
    const QString path = dialog == QLatin1String("加仓")   ? "/fund_ledger/" + ledger + "/transactions"
                         : dialog == QLatin1String("赎回") ? "/fund_ledger/" + ledger + "/redemption"
                         : dialog == QLatin1String("转换") ? "/fund_ledger/" + ledger + "/conversion_v2"
                         : dialog == QLatin1String("分红")
                             ? "/fund_ledger/" + ledger + "/dividend"
                             : QStringLiteral("/fund_ledger/holdings/%1").arg(holding);
    ServiceFault slow;
    // Long enough for the dialog to be closed before the answer. The change is stored when the
    // delay ends, so a dialog that dropped its request on closing would leave nothing stored and
    // the checks below would fail.
    slow.delay_ms = 300;
    slow.route_after_delay = true;
    env->service->set_fault(path, slow);
    bool closed = false;
    if (dialog == QLatin1String("加仓")) {
        // The lambda fills in the form and returns the button that sends it; `how` names the way
        // the dialog is then closed. Each branch differs only in its opener, its fields and that
        // button.
        closed = send_then_close<TransactionDialog>(
            page->btn_increase,
            [](TransactionDialog *opened) {
                // 100 at a net value of 1 are 100 shares, which with the 100 already held make the
                // 200 expected below.
                opened->amount_edit->setText("100");
                opened->nav_edit->setText("1");
                opened->shares_edit->setText("100");
                return opened->button_box->button(QDialogButtonBox::Ok);
            },
            how);
    } else if (dialog == QLatin1String("赎回")) {
        closed = send_then_close<RedemptionDialog>(
            page->btn_redeem,
            [](RedemptionDialog *opened) {
                // 40 of 100 shares, so that the row stays and shows 60.
                opened->redeem_shares_edit->setText("40");
                return opened->button_box->button(QDialogButtonBox::Ok);
            },
            how);
    } else if (dialog == QLatin1String("转换")) {
        closed = send_then_close<ConversionDialog>(
            page->btn_convert,
            [](ConversionDialog *opened) {
                // A part of the holding is converted; the sign of success is the new row of
                // 000002.
                opened->convert_shares_edit->setText("40");
                opened->to_fund_code_edit->setText("000002");
                opened->to_fund_name_edit->setText(QStringLiteral("青岚稳健"));
                for (QLineEdit *field : {opened->from_nav_edit, opened->to_nav_edit})
                    field->setText("1");
                for (QLineEdit *field :
                     {opened->from_amount_edit, opened->to_amount_edit, opened->to_share_edit})
                    field->setText("40");
                return opened->btn_ok;
            },
            how);
    } else if (dialog == QLatin1String("分红")) {
        closed = send_then_close<DividendDialog>(
            page->btn_dividend,
            [](DividendDialog *opened) {
                opened->amount_edit->setText("3");
                return opened->button_box->button(QDialogButtonBox::Ok);
            },
            how);
    } else {
        closed = send_then_close<DeleteDialog>(
            page->btn_delete,
            [](DeleteDialog *opened) { return opened->button_box->button(QDialogButtonBox::Ok); }, how);
    }
    QVERIFY(closed);
    // Taken before any waiting, while the change is still delayed, so that a higher count later
    // means a reload made after the dialog had closed.
    const int loads_at_close = holdings_loads(*env);
    QTRY_COMPARE(env->boxes.count(), 1);
    QCOMPARE(env->boxes.texts(), QStringList{LedgerChangeDialog::closed_in_flight_text()});
    // The box belongs to the page, since the dialog that sent the change has already closed.
    QCOMPARE(env->boxes.shown().first().parent, page.get());
    // Stored once, and the page reloaded once it was.
    QTRY_VERIFY(holdings_loads(*env) > loads_at_close);
    QCOMPARE(changes_to(*env, path), 1);
    // The macros stand here without braces, which works because each expands to a single
    // statement. A dividend has no branch: for it the test relies on the reload and the one
    // request counted above.
    if (dialog == QLatin1String("删除"))
        QTRY_COMPARE(page->holding_tree->topLevelItemCount(), 0);
    else if (dialog == QLatin1String("转换"))
        QTRY_VERIFY(row_of(page->holding_tree, "000002"));
    else if (dialog == QLatin1String("加仓"))
        QTRY_COMPARE(shares_of(page->holding_tree, "000001"), 200.0);
    else if (dialog == QLatin1String("赎回"))
        QTRY_COMPARE(shares_of(page->holding_tree, "000001"), 60.0);
    QTRY_VERIFY(client_idle()); // every reload is handled: a further box would be shown
    // Counted a second time, now that the outcome is in: a change that succeeds after its dialog
    // has closed adds no further box.
    QCOMPARE(env->boxes.count(), 1);
}

// Supplies `main` with a `QApplication`, which the widgets need. The generated file is included
// below because the class with `Q_OBJECT` is declared in this source file and not in a header.
QTEST_MAIN(TestLedgerJourneys)
#include "tst_ledger_journeys.moc"
