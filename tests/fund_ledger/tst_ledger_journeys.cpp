// Changes of the ledger made as a user makes them, from the pages that open the dialogs, against
// the stand-in service: each change reaches the service once and the page then shows what it
// stored. With TAMREL_SHOT_DIR set, pictures of the dialogs are saved there.

#include "ledger_test_env.h"
#include "opened_dialog.h"
#include "widget_shot.h"

#include "common/clock.h"
#include "fund_ledger/dialogs/conversion_dialog.h"
#include "fund_ledger/dialogs/group_detail_dialog.h"
#include "fund_ledger/dialogs/group_management_dialog.h"
#include "fund_ledger/dialogs/new_group_dialog.h"
#include "fund_ledger/dialogs/redemption_dialog.h"
#include "fund_ledger/dialogs/text_prompt.h"
#include "fund_ledger/dialogs/transaction_dialog.h"
#include "fund_ledger/holding_detail_widget.h"
#include "fund_ledger/ledger_view_format.h"
#include "fund_ledger/transaction_record_widget.h"
#include "options/option_config.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

using json = nlohmann::ordered_json;

namespace {

int changes_to(LedgerTestEnv &env, const QString &path)
{
    int count = 0;
    for (const ServiceRequest &request : env.service->requests_to(path))
        count += request.method != "GET" ? 1 : 0;
    return count;
}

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
    QTreeWidgetItem *row = row_of(tree, code);
    const std::optional<services::LedgerHolding> holding = ledger_view::row_holding(row);
    return holding && holding->total_shares.number ? *holding->total_shares.number : -1.0;
}

} // namespace

class TestLedgerJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Clock::set_fixed(QDate(2026, 5, 26)); }
    void init();
    void cleanup();
    void purchase_with_short_date_edited();
    void whole_holding_redeemed_and_conversion();
    void group_created_renamed_dissolved();

private:
    std::unique_ptr<HoldingDetailWidget> holdings_page();

    std::unique_ptr<LedgerTestEnv> env;
};

void TestLedgerJourneys::init()
{
    env = std::make_unique<LedgerTestEnv>();
    QVERIFY(env->isValid());
    // The funds are in the local archive, as after a synchronisation.
    QVERIFY(OptionConfig::insert_fund_archive("000001", "QLCZ", "青岚成长", "混合型-偏股", "QINGLAN"));
    QVERIFY(OptionConfig::insert_fund_archive("000002", "QLWJ", "青岚稳健", "债券型-长债", "QINGLAN"));
    QVERIFY(OptionConfig::insert_fund_archive("000003", "QLHB", "青岚货币", "货币型-普通货币", "QINGLAN"));
    env->service->set_reply(HISTORY, 200, R"({"code":200,"data":[]})");
}

void TestLedgerJourneys::cleanup()
{
    TextPrompt::set_handler({});
    env.reset();
}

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
    env->service->with_state([&](ServiceState &state) {
        ServiceState::Holding *holding =
            state.holding_for_fund(env->user.id, env->ledger_id, "000001", QStringLiteral("青岚成长"));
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

    bool shown = false;
    QDate trade;
    QDate confirm;
    when_modal<TransactionDialog>(
        [&](TransactionDialog *dialog) {
            trade = dialog->buy_date_edit->date();
            confirm = dialog->confirm_date_edit->date();
            dialog->amount_edit->setText("1200");
            save_shot(dialog, QStringLiteral("purchase_edit_short_date"));
            QTest::mouseClick(dialog->button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
        },
        &shown);
    page.on_modify(*ledger_view::row_transaction(page.transaction_tree->topLevelItem(0)));
    QVERIFY(shown);
    QCOMPARE(trade, QDate(2026, 5, 6));
    QCOMPARE(confirm, QDate(2026, 5, 7));
    QCOMPARE(env->boxes.count(), 0);
    const QString path = QStringLiteral("/fund_ledger/transactions/%1").arg(id);
    QCOMPARE(changes_to(*env, path), 1);
    json stored;
    env->service->with_state(
        [&](ServiceState &state) { stored = *state.transaction_of(env->user.id, id)->record; });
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
    env->add_holding("000001", QStringLiteral("青岚成长"), 12.34);
    env->add_holding("000002", QStringLiteral("青岚稳健"), 100);
    auto page = holdings_page();
    QTRY_COMPARE(page->holding_tree->topLevelItemCount(), 2);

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

    page->holding_tree->setCurrentItem(row_of(page->holding_tree, "000002"));
    shown = false;
    when_modal<ConversionDialog>(
        [](ConversionDialog *dialog) {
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
    QTRY_VERIFY(row_of(page->holding_tree, "000003") && !row_of(page->holding_tree, "000002"));
    QCOMPARE(shares_of(page->holding_tree, "000003"), 100.0);
}

// "管理分组": a new group of one holding, renamed, then dissolved.
void TestLedgerJourneys::group_created_renamed_dissolved()
{
    const int holding = env->add_holding("000001", QStringLiteral("青岚成长"), 100);
    auto page = holdings_page();
    QTRY_COMPARE(page->holding_tree->topLevelItemCount(), 1);
    const QString groups = QStringLiteral("/fund_ledger/%1/holding-groups").arg(env->ledger_id);
    int group = 0;
    QString renamed;
    int rows_after_create = -1;
    int rows_after_dissolve = -1;
    TextPrompt::set_handler([](QWidget *, const QString &, const QString &, const QString &) {
        return std::optional<QString>(QStringLiteral("长期持有"));
    });

    when_modal<GroupManagementDialog>([&](GroupManagementDialog *management) {
        when_modal<NewGroupDialog>([&](NewGroupDialog *dialog) {
            QTRY_COMPARE(dialog->fund_list->topLevelItemCount(), 1);
            dialog->name_edit->setText(QStringLiteral("稳健"));
            qobject_cast<QCheckBox *>(dialog->fund_list->itemWidget(dialog->fund_list->topLevelItem(0), 0))
                ->setChecked(true);
            save_shot(dialog, QStringLiteral("new_group"));
            QTest::mouseClick(dialog->button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        QTest::mouseClick(management->btn_new, Qt::LeftButton);
        QTRY_COMPARE(management->group_list->count(), 1);
        rows_after_create = management->group_list->count();
        env->service->with_state(
            [&](ServiceState &state) { group = state.holding_of(env->user.id, holding)->group_id; });

        when_modal<GroupDetailDialog>([&](GroupDetailDialog *detail) {
            QTRY_COMPARE(detail->fund_list->count(), 1);
            QTest::mouseClick(detail->btn_manage_group, Qt::LeftButton);
            QTRY_COMPARE(detail->group_name_label->text(), QStringLiteral("长期持有"));
            renamed = detail->group_name_label->text();
            save_shot(detail, QStringLiteral("group_detail"));
            env->boxes.answer(QMessageBox::Yes);
            QTest::mouseClick(detail->btn_dissolve, Qt::LeftButton);
        });
        emit management->group_list->itemClicked(management->group_list->item(0));
        QTRY_COMPARE(management->group_list->count(), 0);
        rows_after_dissolve = management->group_list->count();
        QTest::mouseClick(management->btn_close, Qt::LeftButton);
    });
    QTest::mouseClick(page->btn_manage_group, Qt::LeftButton);

    QVERIFY(group > 0);
    QCOMPARE(rows_after_create, 1);
    QCOMPARE(renamed, QStringLiteral("长期持有"));
    QCOMPARE(rows_after_dissolve, 0);
    QCOMPARE(changes_to(*env, groups), 1);
    QCOMPARE(changes_to(*env, QStringLiteral("/fund_ledger/holdings/%1/group").arg(holding)), 1);
    const QString group_path = QStringLiteral("/fund_ledger/holding-groups/%1").arg(group);
    QByteArrayList methods;
    for (const ServiceRequest &request : env->service->requests_to(group_path))
        if (request.method != "GET")
            methods << request.method;
    QCOMPARE(methods, (QByteArrayList{"PUT", "DELETE"}));
    int group_now = -1;
    env->service->with_state(
        [&](ServiceState &state) { group_now = state.holding_of(env->user.id, holding)->group_id; });
    QCOMPARE(group_now, 0);
    QCOMPARE(
        env->boxes.texts(),
        (QStringList{"组合创建成功", "组合名称修改成功",
                     "确定要解散这个组合吗？\n解散后，组合下的所有基金将变为未分组状态。", "组合解散成功"}));
}

QTEST_MAIN(TestLedgerJourneys)
#include "tst_ledger_journeys.moc"
