// The holding-group dialogs against the stand-in service's ledger model.

#include "client_idle.h"
#include "ledger_test_env.h"
#include "opened_dialog.h"
#include "widget_shot.h"

#include "components/change_offer.h"
#include "components/view_notice.h"
#include "fund_ledger/dialogs/add_asset_dialog.h"
#include "fund_ledger/dialogs/delete_dialog.h"
#include "fund_ledger/dialogs/group_detail_dialog.h"
#include "fund_ledger/dialogs/group_item_widget.h"
#include "fund_ledger/dialogs/group_management_dialog.h"
#include "fund_ledger/dialogs/ledger_change_dialog.h"
#include "fund_ledger/dialogs/new_group_dialog.h"
#include "fund_ledger/dialogs/text_prompt.h"
#include "fund_ledger/holding_detail_widget.h"
#include "fund_ledger/ledger_pending.h"
#include "service_fault.h"

#include "common/service_client.h"
#include "services/failure.h"

#include "service_request.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>

#include <initializer_list>

using json = nlohmann::ordered_json;

class TestGroupDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void group_row_data();
    void group_row();
    void management_lists_and_opens();
    void management_failed_reload_keeps_rows();
    void detail_shows_group();
    void detail_bad_reply_keeps_state();
    void group_with_unreadable_figures_opens();
    void detail_rename_answered_late();
    void detail_rename_trickled();
    void detail_names_of_the_wrong_kind();
    void detail_remove_rename_dissolve();
    void detail_refusal_texts_data();
    void detail_refusal_texts();
    void new_group_checks();
    void new_group_creates_and_assigns();
    void new_group_retry_reuses_group();
    void add_asset_assigns_selection();
    void add_asset_one_box_per_failure();
    void add_asset_tells_failed_and_unknown();
    void new_group_closed_while_assigning();
    void new_group_closed_while_creating();
    void change_outlives_its_dialogs_data();
    void creation_without_id_data();
    void creation_without_id();
    void group_made_assignment_cut();
    void failed_reload_told_once_data();
    void failed_reload_told_once();
    void change_outlives_its_dialogs();
    void assignment_pending_while_on_the_wire_data();
    void assignment_pending_while_on_the_wire();
    void detail_says_it_loads_data();
    void detail_says_it_loads();
    void detail_offers_no_removal_of_a_pending_holding();
    void new_group_creation_holds_its_funds();

private:
    // Puts holding `holding_id` into a new group `name`; the group's id.
    int add_group(const QString &name, QList<int> holding_ids)
    {
        int id = 0;
        env->service->with_state([&](ServiceState &state) {
            id = state.add_group(env->ledger_id, name).id;
            for (int holding : holding_ids)
                state.holding_of(env->user.id, holding)->group_id = id;
        });
        return id;
    }
    int group_of(int holding_id)
    {
        int group = -1;
        env->service->with_state(
            [&](ServiceState &state) { group = state.holding_of(env->user.id, holding_id)->group_id; });
        return group;
    }
    QPushButton *ok(QDialogButtonBox *box) const { return box->button(QDialogButtonBox::Ok); }
    // Names the new group "稳健" and ticks the funds of `rows`.
    static void fill_new_group(NewGroupDialog *dialog, std::initializer_list<int> rows)
    {
        dialog->name_edit->setText(QStringLiteral("稳健"));
        for (const int row : rows)
            qobject_cast<QCheckBox *>(dialog->fund_list->itemWidget(dialog->fund_list->topLevelItem(row), 0))
                ->setChecked(true);
    }
    QString assign_path(int holding_id) const
    {
        return QStringLiteral("/fund_ledger/holdings/%1/group").arg(holding_id);
    }
    QString groups_path() const
    {
        return QStringLiteral("/fund_ledger/%1/holding-groups").arg(env->ledger_id);
    }
    // How often the list of groups has been read.
    int group_list_loads() const
    {
        int count = 0;
        for (const ServiceRequest &request : env->service->requests_to(groups_path()))
            count += request.method == "GET" ? 1 : 0;
        return count;
    }

    // The groups of the holdings page's group view as "name(holdings)", in order.
    static QStringList page_groups(const HoldingDetailWidget &page)
    {
        QStringList groups;
        for (int i = 0; i < page.holding_tree->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *row = page.holding_tree->topLevelItem(i);
            groups << QStringLiteral("%1(%2)").arg(row->text(0)).arg(row->childCount());
        }
        return groups;
    }
    // The holdings page in its group view ("分组显示") once it lists `groups`; null when it does not.
    std::unique_ptr<HoldingDetailWidget> group_view(const QStringList &groups)
    {
        std::unique_ptr<HoldingDetailWidget> page = holdings_page(*env, 3);
        if (!page)
            return nullptr;
        page->mode_combo->setCurrentIndex(1);
        if (!QTest::qWaitFor([&] { return page_groups(*page) == groups; }, 5000))
            return nullptr;
        return page;
    }

    std::unique_ptr<LedgerTestEnv> env;
    int h1 = 0, h2 = 0, h3 = 0;
};

void TestGroupDialogs::init()
{
    env = std::make_unique<LedgerTestEnv>();
    QVERIFY(env->isValid());
    h1 = env->add_holding("000001", QStringLiteral("青岚<b>成长</b>"), 100);
    h2 = env->add_holding("000002", QStringLiteral("青岚稳健"), 200);
    h3 = env->add_holding("000003", QStringLiteral("青岚货币"), 300);
}

void TestGroupDialogs::cleanup()
{
    TextPrompt::set_handler({});
    env.reset();
}

// Sums and colours of a group record (absent figures count 0; the colour follows the sum).
void TestGroupDialogs::group_row_data()
{
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<QString>("asset");
    QTest::addColumn<QString>("yesterday");
    QTest::addColumn<bool>("yesterday_red");
    QTest::addColumn<QString>("date");
    QTest::newRow("no holdings") << QByteArray(R"({"id":1,"group_name":"a"})") << "资产汇总: ¥0.00"
                                 << "昨日收益: ¥0.00" << true << "更新日期: --";
    QTest::newRow("texts")
        << QByteArray(
               R"({"id":1,"holdings":[{"market_value":"1234.5","yesterday_profit":"-1","last_day_date":"2026-05-22"},)"
               R"({"market_value":10,"yesterday_profit":0.5}]})")
        << "资产汇总: ¥1244.50"
        << "昨日收益: ¥-0.50" << false << "更新日期: 2026-05-22";
    QTest::newRow("-0.004") << QByteArray(R"({"id":1,"holdings":[{"yesterday_profit":-0.004}]})")
                            << "资产汇总: ¥0.00"
                            << "昨日收益: ¥-0.00" << false << "更新日期: ";
    // A figure that does not read leaves only its own sum.
    QTest::newRow("unreadable figures")
        << QByteArray(
               R"({"id":1,"holdings":[{"market_value":"1000","yesterday_profit":"--"},)"
               R"({"market_value":{},"yesterday_profit":-2.5},{"market_value":"abc","yesterday_profit":[1]}]})")
        << "资产汇总: ¥1000.00"
        << "昨日收益: ¥-2.50" << false << "更新日期: ";
}

void TestGroupDialogs::group_row()
{
    QFETCH(QByteArray, group);
    QFETCH(QString, asset);
    QFETCH(QString, yesterday);
    QFETCH(bool, yesterday_red);
    QFETCH(QString, date);
    const QString path = QStringLiteral("/fund_ledger/%1/holding-groups").arg(env->ledger_id);
    env->service->set_reply(path, 200, R"({"code":200,"data":[)" + group + "]}");
    GroupManagementDialog dialog(env->ledger_id);
    QTRY_COMPARE(dialog.group_list->count(), 1);
    auto *row = qobject_cast<GroupItemWidget *>(dialog.group_list->itemWidget(dialog.group_list->item(0)));
    QVERIFY(row);
    QCOMPARE(row->group_id, std::optional<qlonglong>(1));
    QCOMPARE(row->asset_label->text(), asset);
    QCOMPARE(row->yesterday_label->text(), yesterday);
    QVERIFY(row->yesterday_label->styleSheet().contains(yesterday_red ? "#ff4444" : "#4caf50"));
    QCOMPARE(row->date_label->text(), date);
    QCOMPARE(env->boxes.count(), 0);
}

void TestGroupDialogs::management_lists_and_opens()
{
    const int g1 = add_group(QStringLiteral("稳健<i>组合</i>"), {h1});
    add_group(QStringLiteral(" 未分组 "), {});
    add_group(QStringLiteral("未分组"), {});
    GroupManagementDialog dialog(env->ledger_id);
    QList<QPair<QString, qlonglong>> opened;
    dialog.run_nested = [&opened](QDialog *nested) {
        if (auto *detail = qobject_cast<GroupDetailDialog *>(nested))
            opened.append({"detail", detail->group_id});
        else if (qobject_cast<NewGroupDialog *>(nested))
            opened.append({"new", 0});
        return int(QDialog::Rejected);
    };
    QCOMPARE(dialog.size(), QSize(800, 600));
    // The service also lists the holdings without a group as "未分组": that one is left out.
    QTRY_COMPARE(dialog.group_list->count(), 2);
    auto *row = qobject_cast<GroupItemWidget *>(dialog.group_list->itemWidget(dialog.group_list->item(0)));
    QCOMPARE(row->name_label->text(), QStringLiteral("稳健<i>组合</i>"));
    QCOMPARE(row->name_label->textFormat(), Qt::PlainText);
    QVERIFY(row->asset_label->text().startsWith(QStringLiteral("资产汇总: ¥")));

    const int lists = env->service->requests().size();
    // Each nested dialog reloads the list after it ends (a reload still under way when the next
    // one goes is aborted: each is waited for here).
    const QString groups_path = QStringLiteral("/fund_ledger/%1/holding-groups").arg(env->ledger_id);
    emit dialog.group_list->itemClicked(dialog.group_list->item(0));
    QTRY_COMPARE(env->service->request_count(groups_path), 2);
    QTest::mouseClick(dialog.btn_new, Qt::LeftButton);
    QCOMPARE(opened, (QList<QPair<QString, qlonglong>>{{"detail", g1}, {"new", 0}}));
    QTRY_COMPARE(env->service->request_count(groups_path), 3);
    QVERIFY(env->service->requests().size() > lists);
    QCOMPARE(env->boxes.count(), 0);
}

void TestGroupDialogs::management_failed_reload_keeps_rows()
{
    add_group(QStringLiteral("A"), {h1});
    GroupManagementDialog dialog(env->ledger_id);
    QTRY_COMPARE(dialog.group_list->count(), 1);
    const QString path = QStringLiteral("/fund_ledger/%1/holding-groups").arg(env->ledger_id);
    env->service->set_reply(path, 200,
                            R"({"code":200,"data":[{"id":9,"group_name":"B"},{"id":8,"holdings":{}}]})");
    dialog.load_groups();
    QTRY_COMPARE(env->boxes.count(), 1);
    QCOMPARE(env->boxes.texts().first(), QStringLiteral("加载分组失败: holdings 不是列表"));
    QCOMPARE(env->boxes.titles().first(), QStringLiteral("提示"));
    QCOMPARE(dialog.group_list->count(), 1);
    env->service->set_reply(path, 200, R"({"code":500})");
    dialog.load_groups();
    QTRY_COMPARE(env->boxes.count(), 2);
    QCOMPARE(env->boxes.texts().last(), QStringLiteral("加载分组失败: 未知错误"));
    QCOMPARE(dialog.group_list->count(), 1);
}

void TestGroupDialogs::detail_shows_group()
{
    const QString group = QStringLiteral("/fund_ledger/holding-groups/5");
    env->service->set_reply(
        group, 200,
        R"({"code":200,"data":{"id":5,"group_name":"G","holdings":[)"
        R"({"id":0,"holding_id":7,"fund_code":"000001","fund_abbr":"A","market_value":"1000",)"
        R"("yesterday_profit":-12.3,"total_cost":1230,"total_profit":5},)"
        R"({"id":8,"fund_code":"000002","fund_abbr":"B"}]}})");
    GroupDetailDialog dialog(env->ledger_id, 5);
    // Nothing made up before the group is read.
    QCOMPARE(dialog.total_asset_label->text(), QStringLiteral("组合总资产: --"));
    QCOMPARE(dialog.yesterday_profit_label->text(), QStringLiteral("昨日收益: --"));
    QCOMPARE(dialog.total_profit_label->text(), QStringLiteral("累计收益: --"));
    QTRY_COMPARE(dialog.fund_list->count(), 2);
    QCOMPARE(dialog.group_name_label->text(), QStringLiteral("G"));
    QCOMPARE(dialog.total_asset_label->text(), QStringLiteral("组合总资产: ¥1000.00"));
    QCOMPARE(dialog.yesterday_profit_label->text(), QStringLiteral("昨日收益: ¥-12.30 (-1.00%)"));
    QVERIFY(dialog.yesterday_profit_label->styleSheet().contains("#4caf50"));
    QCOMPARE(dialog.total_profit_label->text(), QStringLiteral("累计收益: ¥5.00"));
    QVERIFY(dialog.total_profit_label->styleSheet().contains("#ff4444"));
    QCOMPARE(dialog.fund_list->item(0)->text(), QStringLiteral("000001 - A"));
    QVERIFY(!dialog.btn_delete_asset->isEnabled());
    dialog.fund_list->item(0)->setSelected(true);
    QVERIFY(dialog.btn_delete_asset->isEnabled());

    // id 0 falls back to holding_id.
    dialog.fund_list->setCurrentRow(0);
    env->boxes.answer(QMessageBox::Yes);
    env->service->set_reply("/fund_ledger/holdings/7/group", 200, R"({"code":200,"data":null})");
    QTest::mouseClick(dialog.btn_delete_asset, Qt::LeftButton);
    QTRY_COMPARE(env->service->request_count("/fund_ledger/holdings/7/group"), 1);
    QTRY_VERIFY(env->boxes.texts().contains("资产删除成功"));
}

// Names of the wrong kind read "--", never an empty text; the rename form opens empty, so "--" is
// never sent back as the group's name.
void TestGroupDialogs::detail_names_of_the_wrong_kind()
{
    const QString group = QStringLiteral("/fund_ledger/holding-groups/5");
    env->service->set_reply(group, 200,
                            R"({"code":200,"data":{"id":5,"group_name":[1],"holdings":[)"
                            R"({"id":7,"fund_code":"000001","fund_abbr":{"v":1},"market_value":1}]}})");
    GroupDetailDialog dialog(env->ledger_id, 5);
    QTRY_COMPARE(dialog.fund_list->count(), 1);
    QCOMPARE(dialog.group_name_label->text(), QStringLiteral("--"));
    QCOMPARE(dialog.fund_list->item(0)->text(), QStringLiteral("000001 - --"));
    QString asked_initial = QStringLiteral("not asked");
    TextPrompt::set_handler(
        [&asked_initial](QWidget *, const QString &, const QString &, const QString &initial) {
            asked_initial = initial;
            return std::optional<QString>();
        });
    QTest::mouseClick(dialog.btn_manage_group, Qt::LeftButton);
    TextPrompt::set_handler({});
    QCOMPARE(asked_initial, QString());
}

void TestGroupDialogs::detail_bad_reply_keeps_state()
{
    const int g = add_group(QStringLiteral("G"), {h1});
    GroupDetailDialog dialog(env->ledger_id, g);
    QTRY_COMPARE(dialog.fund_list->count(), 1);
    const QString path = QStringLiteral("/fund_ledger/holding-groups/%1").arg(g);
    env->service->set_reply(path, 200, R"({"code":200,"data":{"group_name":"X","holdings":{}}})");
    dialog.load_group_detail();
    QTRY_COMPARE(env->boxes.count(), 1);
    QCOMPARE(env->boxes.texts().first(), QStringLiteral("加载分组详情失败: holdings 不是列表"));
    QCOMPARE(dialog.group_name_label->text(), QStringLiteral("G"));
    QCOMPARE(dialog.fund_list->count(), 1);
    QVERIFY(dialog.total_asset_label->text() != QStringLiteral("组合总资产: --"));
}

// Before the day's net value is out the service sends "--" for yesterday's profit: the group is
// listed and opens from its row, each sum leaving out only the figures of its own column that do
// not read; the group can still be renamed.
void TestGroupDialogs::group_with_unreadable_figures_opens()
{
    const int g = add_group(QStringLiteral("稳健"), {h1, h2});
    const QByteArray group =
        QStringLiteral(
            R"({"id":%1,"group_name":"稳健","holdings":[)"
            R"({"id":%2,"fund_code":"000001","fund_abbr":"A","market_value":"1000",)"
            R"("yesterday_profit":"--","total_cost":900,"total_profit":100,"last_day_date":"2026-05-22"},)"
            R"({"id":%3,"fund_code":"000002","fund_abbr":"B","market_value":{},)"
            R"("yesterday_profit":-2.5,"total_cost":"abc","total_profit":[1]}]})")
            .arg(g)
            .arg(h1)
            .arg(h2)
            .toUtf8();
    env->service->set_reply(groups_path(), 200, R"({"code":200,"data":[)" + group + "]}");
    const QString path = QStringLiteral("/fund_ledger/holding-groups/%1").arg(g);
    env->service->set_reply(path, 200, R"({"code":200,"data":)" + group + "}");
    GroupManagementDialog dialog(env->ledger_id);
    dialog.resize(800, 600);
    dialog.show();
    QTRY_COMPARE(dialog.group_list->count(), 1);
    auto *row = qobject_cast<GroupItemWidget *>(dialog.group_list->itemWidget(dialog.group_list->item(0)));
    QVERIFY(row);
    QCOMPARE(row->asset_label->text(), QStringLiteral("资产汇总: ¥1000.00"));
    QCOMPARE(row->yesterday_label->text(), QStringLiteral("昨日收益: ¥-2.50"));
    QCOMPARE(row->profit_label->text(), QStringLiteral("累计收益: ¥100.00"));
    save_shot(&dialog, "group_management_unreadable_figures");

    QStringList shown;
    bool opened = false;
    when_modal<GroupDetailDialog>(
        [&shown](GroupDetailDialog *detail) {
            QTRY_COMPARE(detail->fund_list->count(), 2);
            shown = QStringList{detail->group_name_label->text(), detail->total_asset_label->text(),
                                detail->yesterday_profit_label->text(), detail->total_profit_label->text()};
            save_shot(detail, "group_detail_unreadable_figures");
            TextPrompt::set_handler([](QWidget *, const QString &, const QString &, const QString &) {
                return std::optional<QString>(QStringLiteral("稳健二"));
            });
            QTest::mouseClick(detail->btn_manage_group, Qt::LeftButton);
            end_later(detail, 1000);
        },
        &opened);
    emit dialog.group_list->itemClicked(dialog.group_list->item(0));
    QVERIFY(opened);
    QCOMPARE(shown,
             (QStringList{"稳健", "组合总资产: ¥1000.00", "昨日收益: ¥-2.50 (-0.28%)", "累计收益: ¥100.00"}));
    QTRY_VERIFY(env->boxes.texts().contains(QStringLiteral("组合名称修改成功")));
    QCOMPARE(env->boxes.texts(), QStringList{"组合名称修改成功"});
}

// A rename answered only after its time-out, the group dialog still open: one box at the time-out,
// the dialog reloads (still the old name, the service has not stored it yet) and, when the reply
// comes, reloads again without a word and shows the new name; nothing is sent twice.
void TestGroupDialogs::detail_rename_answered_late()
{
    const int g = add_group(QStringLiteral("G"), {h1});
    GroupDetailDialog dialog(env->ledger_id, g);
    dialog.show();
    QTRY_COMPARE(dialog.fund_list->count(), 1);
    const QString path = QStringLiteral("/fund_ledger/holding-groups/%1").arg(g);
    ServiceFault slow;
    slow.delay_ms = 1500;
    slow.route_after_delay = true;
    slow.times = 1;
    env->service->set_fault(path, slow);
    TextPrompt::set_handler([](QWidget *, const QString &, const QString &, const QString &) {
        return std::optional<QString>(QStringLiteral("新名字"));
    });
    QTest::mouseClick(dialog.btn_manage_group, Qt::LeftButton);
    QTRY_COMPARE(env->boxes.texts(), QStringList{services::timed_out_change_text()});
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.group_name_label->text(), QStringLiteral("G"));
    // The rename is still on its way: nothing more can be sent until it ends.
    QVERIFY(!dialog.btn_manage_group->isEnabled());
    QVERIFY(!dialog.btn_dissolve->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(dialog.group_name_label->text(), QStringLiteral("新名字"), 3000);
    QVERIFY(dialog.btn_manage_group->isEnabled());
    QCOMPARE(env->boxes.count(), 1);
    int puts = 0;
    for (const ServiceRequest &request : env->service->requests_to(path))
        puts += request.method == "PUT" ? 1 : 0;
    QCOMPARE(puts, 1);
}

// A rename whose reply trickles in, a byte at a time, never lets the idle limit run out: the total
// limit ends it as a time-out, told in one box, and the dialog can send again; it went out once.
void TestGroupDialogs::detail_rename_trickled()
{
    const int g = add_group(QStringLiteral("G"), {h1});
    GroupDetailDialog dialog(env->ledger_id, g);
    dialog.show();
    QTRY_COMPARE(dialog.fund_list->count(), 1);
    const QString path = QStringLiteral("/fund_ledger/holding-groups/%1").arg(g);
    net::ServiceClient::set_default_timeout(1000); // cut at 2 s; the whole reply would take far longer
    const auto restore = qScopeGuard(
        []() { net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS); });
    env->service->set_trickle(path, 200, 1, 1);
    TextPrompt::set_handler([](QWidget *, const QString &, const QString &, const QString &) {
        return std::optional<QString>(QStringLiteral("新名字"));
    });
    QTest::mouseClick(dialog.btn_manage_group, Qt::LeftButton);
    QVERIFY(!dialog.btn_manage_group->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(env->boxes.texts(), QStringList{services::timed_out_change_text()}, 5000);
    QTRY_VERIFY(dialog.btn_manage_group->isEnabled());
    QVERIFY(dialog.btn_dissolve->isEnabled());
    int puts = 0;
    for (const ServiceRequest &request : env->service->requests_to(path))
        puts += request.method == "PUT" ? 1 : 0;
    QCOMPARE(puts, 1);
}

void TestGroupDialogs::detail_remove_rename_dissolve()
{
    const int g = add_group(QStringLiteral("G"), {h1, h2});
    GroupDetailDialog dialog(env->ledger_id, g);
    QList<qlonglong> added_to;
    dialog.run_nested = [&added_to](QDialog *nested) {
        added_to.append(qobject_cast<AddAssetDialog *>(nested)->group_id);
        return int(QDialog::Rejected);
    };
    QTRY_COMPARE(dialog.fund_list->count(), 2);

    // Remove: No sends nothing; Yes takes the fund out of the group (it stays in the ledger).
    dialog.fund_list->setCurrentRow(0);
    env->boxes.answer(QMessageBox::No);
    QTest::mouseClick(dialog.btn_delete_asset, Qt::LeftButton);
    QCOMPARE(env->boxes.shown().last().title, QStringLiteral("确认删除"));
    QCOMPARE(env->boxes.texts().last(), QStringLiteral("确定要从组合中删除 000001 - 青岚<b>成长</b> 吗？"));
    QTRY_VERIFY(!MsgBox::waiting()); // answered
    QCOMPARE(group_of(h1), g);
    // The change goes from the question's answer: held here, so that the answer's effect is seen
    // before the reply can come.
    env->boxes.hold(true);
    QTest::mouseClick(dialog.btn_delete_asset, Qt::LeftButton);
    QVERIFY(env->boxes.answer_up(QMessageBox::Yes));
    env->boxes.hold(false);
    QVERIFY(!dialog.btn_dissolve->isEnabled()); // locked while the change is in flight
    QTRY_COMPARE(dialog.fund_list->count(), 1);
    QCOMPARE(group_of(h1), 0);
    QTRY_VERIFY(env->boxes.texts().contains("资产删除成功"));

    // Rename: trimmed; cancelled or blank sends nothing.
    QString asked_initial;
    TextPrompt::set_handler(
        [&asked_initial](QWidget *, const QString &, const QString &, const QString &initial) {
            asked_initial = initial;
            return std::optional<QString>(QStringLiteral("  新名字 "));
        });
    QTest::mouseClick(dialog.btn_manage_group, Qt::LeftButton);
    QCOMPARE(asked_initial, QStringLiteral("G"));
    QTRY_COMPARE(dialog.group_name_label->text(), QStringLiteral("新名字"));
    QByteArrayList renames;
    for (const ServiceRequest &request :
         env->service->requests_to(QStringLiteral("/fund_ledger/holding-groups/%1").arg(g)))
        if (request.method == "PUT")
            renames.append(request.body);
    QCOMPARE(renames, QByteArrayList{R"({"group_name":"新名字"})"});
    TextPrompt::set_handler([](QWidget *, const QString &, const QString &, const QString &) {
        return std::optional<QString>(QStringLiteral("   "));
    });
    const int before = env->service->requests().size();
    QTest::mouseClick(dialog.btn_manage_group, Qt::LeftButton);
    QCOMPARE(env->service->requests().size(), before);

    // Closing the nested dialog cancels its list request and reloads the group (shown by a name
    // changed meanwhile); the next change waits for that, as a user's next click would.
    env->service->with_state([&](ServiceState &state) {
        state.group_of(env->user.id, g)->group_name = QStringLiteral("新名字2");
    });
    QTest::mouseClick(dialog.btn_add_asset, Qt::LeftButton);
    QCOMPARE(added_to, QList<qlonglong>{g});
    QTRY_COMPARE(dialog.group_name_label->text(), QStringLiteral("新名字2"));

    // Dissolve: the question defaults to No; Yes dissolves and accepts.
    env->boxes.clear();
    QTest::mouseClick(dialog.btn_dissolve, Qt::LeftButton);
    QCOMPARE(env->boxes.shown().last().title, QStringLiteral("确认解散"));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(group_of(h2), g);
    env->boxes.answer(QMessageBox::Yes);
    QTest::mouseClick(dialog.btn_dissolve, Qt::LeftButton);
    QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(group_of(h2), 0);
    // The box comes when the change's reload is back, after the dialog was accepted.
    QTRY_COMPARE(env->boxes.texts().last(), QStringLiteral("组合解散成功"));
}

void TestGroupDialogs::detail_refusal_texts_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::newRow("code 500") << 200 << QByteArray(R"({"code":500})") << "删除资产失败: 未知错误";
    QTest::newRow("message") << 200 << QByteArray(R"({"code":400,"message":"不在组合中"})")
                             << "删除资产失败: 不在组合中";
    QTest::newRow("http 500") << 500 << QByteArray("{}") << "删除资产失败: 服务器内部错误（HTTP 500）";
}

void TestGroupDialogs::detail_refusal_texts()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    const int g = add_group(QStringLiteral("G"), {h1});
    GroupDetailDialog dialog(env->ledger_id, g);
    QTRY_COMPARE(dialog.fund_list->count(), 1);
    const QString path = QStringLiteral("/fund_ledger/holdings/%1/group").arg(h1);
    env->service->set_reply(path, status, body);
    dialog.fund_list->setCurrentRow(0);
    env->boxes.answer(QMessageBox::Yes);
    QTest::mouseClick(dialog.btn_delete_asset, Qt::LeftButton);
    QTRY_COMPARE(env->boxes.count(), 2);
    QCOMPARE(env->boxes.texts().last(), text);
    QCOMPARE(env->boxes.titles().last(), QStringLiteral("提示"));
    QVERIFY(dialog.btn_dissolve->isEnabled() && dialog.btn_delete_asset->isEnabled());
    QCOMPARE(group_of(h1), g);
}

void TestGroupDialogs::new_group_checks()
{
    NewGroupDialog dialog(env->ledger_id);
    QTRY_COMPARE(dialog.fund_list->topLevelItemCount(), 3);
    QCOMPARE(dialog.fund_list->topLevelItem(0)->text(2), QStringLiteral("青岚<b>成长</b>"));
    dialog.name_edit->setText("   ");
    QTest::mouseClick(ok(dialog.button_box), Qt::LeftButton);
    dialog.name_edit->setText("G");
    QTest::mouseClick(ok(dialog.button_box), Qt::LeftButton);
    // The second box comes once the first is answered.
    QTRY_COMPARE(env->boxes.texts(), (QStringList{"请输入组合名称", "请至少选择一只基金"}));
    QCOMPARE(
        env->service->request_count(QStringLiteral("/fund_ledger/%1/holding-groups").arg(env->ledger_id)), 0);
}

void TestGroupDialogs::new_group_creates_and_assigns()
{
    NewGroupDialog dialog(env->ledger_id);
    dialog.show();
    QTRY_COMPARE(dialog.fund_list->topLevelItemCount(), 3);
    dialog.name_edit->setText("  稳健 ");
    for (int row : {0, 2})
        qobject_cast<QCheckBox *>(dialog.fund_list->itemWidget(dialog.fund_list->topLevelItem(row), 0))
            ->setChecked(true);
    const QString post = QStringLiteral("/fund_ledger/%1/holding-groups").arg(env->ledger_id);
    QTest::mouseClick(ok(dialog.button_box), Qt::LeftButton);
    QTest::mouseClick(ok(dialog.button_box), Qt::LeftButton);
    QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(env->service->request_count(post), 1);
    QVERIFY(env->last_body(post) == json({{"group_name", "稳健"}}));
    const qlonglong group = *dialog.created_group_id();
    QCOMPARE(group_of(h1), group);
    QCOMPARE(group_of(h2), 0);
    QCOMPARE(group_of(h3), group);
    QVERIFY(env->last_body(QStringLiteral("/fund_ledger/holdings/%1/group").arg(h3)) ==
            json({{"group_id", group}}));
    // The box comes once the reload is back or its wait is over, after the dialog has closed.
    QTRY_COMPARE(env->boxes.texts(), QStringList{"组合创建成功"});
    QCOMPARE(env->boxes.titles(), QStringList{"成功"});
}

// An assignment answered with code 500 fails (one box for the batch); the retry sends only that
// one again, to the same group.
void TestGroupDialogs::new_group_retry_reuses_group()
{
    NewGroupDialog dialog(env->ledger_id);
    dialog.show();
    QTRY_COMPARE(dialog.fund_list->topLevelItemCount(), 3);
    dialog.name_edit->setText("G");
    for (int row : {0, 1, 2})
        qobject_cast<QCheckBox *>(dialog.fund_list->itemWidget(dialog.fund_list->topLevelItem(row), 0))
            ->setChecked(true);
    const QString failing = QStringLiteral("/fund_ledger/holdings/%1/group").arg(h2);
    env->service->set_reply(failing, 200, R"({"code":500,"message":"忙"})");
    QTest::mouseClick(ok(dialog.button_box), Qt::LeftButton);
    QTRY_COMPARE(env->boxes.count(), 1);
    QCOMPARE(env->boxes.texts(), QStringList{"添加基金到组合失败: 忙"});
    QVERIFY(dialog.isVisible() && ok(dialog.button_box)->isEnabled());
    QCOMPARE(group_of(h2), 0);
    const qlonglong group = *dialog.created_group_id();
    QCOMPARE(group_of(h1), group);

    env->service->clear_fault(failing);
    QTest::mouseClick(ok(dialog.button_box), Qt::LeftButton);
    QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(
        env->service->request_count(QStringLiteral("/fund_ledger/%1/holding-groups").arg(env->ledger_id)), 1);
    QCOMPARE(env->service->request_count(QStringLiteral("/fund_ledger/holdings/%1/group").arg(h1)), 1);
    QCOMPARE(env->service->request_count(failing), 2);
    QCOMPARE(group_of(h2), group);
    // Its box comes after the dialog has closed: waited for here, so that it lands in no later test.
    QTRY_COMPARE(env->boxes.texts(), (QStringList{"添加基金到组合失败: 忙", "组合创建成功"}));
}

void TestGroupDialogs::add_asset_assigns_selection()
{
    const int g = add_group(QStringLiteral("G"), {h1});
    AddAssetDialog dialog(env->ledger_id, g);
    dialog.show();
    QTRY_COMPARE(dialog.fund_list->count(), 2);
    QCOMPARE(dialog.fund_list->item(0)->text(), QStringLiteral("000002 - 青岚稳健"));
    QTest::mouseClick(ok(dialog.button_box), Qt::LeftButton);
    QCOMPARE(env->boxes.texts(), QStringList{"请选择至少一个基金"});
    dialog.fund_list->item(0)->setSelected(true);
    dialog.fund_list->item(1)->setSelected(true);
    QTest::mouseClick(ok(dialog.button_box), Qt::LeftButton);
    QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(group_of(h2), g);
    QCOMPARE(group_of(h3), g);
    QTRY_COMPARE(env->boxes.texts().last(), QStringLiteral("添加基金到组合成功"));
}

// Each failed assignment of the batch shows its own box; the dialog stays open.
void TestGroupDialogs::add_asset_one_box_per_failure()
{
    const int g = add_group(QStringLiteral("G"), {h1});
    GroupDetailDialog detail(env->ledger_id, g);
    detail.show();
    QTRY_COMPARE(detail.fund_list->count(), 1);
    env->service->set_reply(assign_path(h2), 200, R"({"code":500,"message":"忙"})");
    env->service->set_reply(assign_path(h3), 200, R"({"code":400,"message":"不存在"})");
    QStringList texts;
    QStringList titles;
    bool stays_open = false;
    bool shown = false;
    when_modal<AddAssetDialog>(
        [&](AddAssetDialog *dialog) {
            end_later(dialog);
            QTRY_COMPARE(dialog->fund_list->count(), 2);
            dialog->fund_list->item(0)->setSelected(true);
            dialog->fund_list->item(1)->setSelected(true);
            QTest::mouseClick(ok(dialog->button_box), Qt::LeftButton);
            QTRY_COMPARE(env->boxes.count(), 2);
            QTRY_VERIFY(client_idle()); // every assignment is answered and handled
            texts = env->boxes.texts();
            titles = env->boxes.titles();
            stays_open = dialog->isVisible() && ok(dialog->button_box)->isEnabled();
            dialog->reject();
        },
        &shown);
    QTest::mouseClick(detail.btn_add_asset, Qt::LeftButton);
    QVERIFY(shown);
    texts.sort(); // the replies come back in any order
    QCOMPARE(texts, (QStringList{"添加基金到组合失败: 不存在", "添加基金到组合失败: 忙"}));
    QCOMPARE(titles, (QStringList{"提示", "提示"}));
    QVERIFY(stays_open);
    QCOMPARE(group_of(h2), 0);
    QCOMPARE(group_of(h3), 0);
}

// A batch with one assignment refused and one cut after the service stored it tells both: the
// failure and the unknown outcome (the views reload); the dialog stays open for the failed one.
void TestGroupDialogs::add_asset_tells_failed_and_unknown()
{
    const int g = add_group(QStringLiteral("G"), {h1});
    GroupDetailDialog detail(env->ledger_id, g);
    detail.show();
    QTRY_COMPARE(detail.fund_list->count(), 1);
    env->service->set_reply(assign_path(h2), 200, R"({"code":500,"message":"忙"})");
    env->service->set_drop_after_route(assign_path(h3));
    QStringList texts;
    bool stays_open = false;
    bool shown = false;
    int detail_loads = 0;
    when_modal<AddAssetDialog>(
        [&](AddAssetDialog *dialog) {
            end_later(dialog);
            QTRY_COMPARE(dialog->fund_list->count(), 2);
            dialog->fund_list->item(0)->setSelected(true);
            dialog->fund_list->item(1)->setSelected(true);
            detail_loads =
                env->service->request_count(QStringLiteral("/fund_ledger/holding-groups/%1").arg(g));
            QTest::mouseClick(ok(dialog->button_box), Qt::LeftButton);
            QTRY_COMPARE(env->boxes.count(), 2);
            QTRY_VERIFY(client_idle()); // every assignment is answered and handled
            texts = env->boxes.texts();
            stays_open = dialog->isVisible() && ok(dialog->button_box)->isEnabled();
            dialog->reject();
        },
        &shown);
    QTest::mouseClick(detail.btn_add_asset, Qt::LeftButton);
    QVERIFY(shown);
    QCOMPARE(texts, (QStringList{"添加基金到组合失败: 忙", services::cut_change_text()}));
    QVERIFY(stays_open);
    QCOMPARE(group_of(h2), 0);
    QCOMPARE(group_of(h3), g);
    // The group's own view loaded again: the stored one shows.
    QTRY_VERIFY(env->service->request_count(QStringLiteral("/fund_ledger/holding-groups/%1").arg(g)) >
                detail_loads);
    QCOMPARE(env->service->request_count(assign_path(h3)), 1);
}

// "管理分组" -> "新增组合": closing the dialog while its assignments are in flight. They are still
// judged: the list of groups reloads once they have ended, and the failed one shows its box there.
void TestGroupDialogs::new_group_closed_while_assigning()
{
    const QString groups = QStringLiteral("/fund_ledger/%1/holding-groups").arg(env->ledger_id);
    auto list_loads = [&] { return group_list_loads(); };
    std::unique_ptr<HoldingDetailWidget> page = holdings_page(*env, 3);
    QVERIFY(page);
    for (const int holding : {h1, h3})
        env->delay(assign_path(holding), 300);
    env->delay(assign_path(h2), 300, R"({"code":500,"message":"忙"})");

    bool shown = false;
    bool locked = false;
    int loads_after_close = -1;
    int boxes_after_close = -1;
    int loads_in_the_end = -1;
    QStringList texts;
    QWidget *box_parent = nullptr;
    QWidget *management_dialog = nullptr;
    when_modal<GroupManagementDialog>([&](GroupManagementDialog *management) {
        end_later(management, 10000);
        management_dialog = management;
        QTRY_COMPARE(list_loads(), 1);
        when_modal<NewGroupDialog>(
            [&](NewGroupDialog *dialog) {
                end_later(dialog);
                QTRY_COMPARE(dialog->fund_list->topLevelItemCount(), 3);
                fill_new_group(dialog, {0, 1, 2});
                QTest::mouseClick(ok(dialog->button_box), Qt::LeftButton);
                // The group is made; its assignments are out.
                QTRY_COMPARE(env->service->request_count(assign_path(h3)), 1);
                locked = !ok(dialog->button_box)->isEnabled();
                QTest::keyClick(dialog, Qt::Key_Escape);
            },
            &shown);
        QTest::mouseClick(management->btn_new, Qt::LeftButton);
        boxes_after_close = env->boxes.count();
        QTRY_COMPARE(list_loads(), 2); // the reload after the dialog
        loads_after_close = list_loads();
        QTRY_COMPARE(env->boxes.count(), 2);
        QTRY_VERIFY(client_idle()); // the assignments are answered and handled
        texts = env->boxes.texts();
        box_parent = env->boxes.shown().last().parent;
        // The reload after the assignments reaches the service in its own time on a loaded machine.
        QTRY_VERIFY_WITH_TIMEOUT(list_loads() >= 3, 5000);
        loads_in_the_end = list_loads();
        QTRY_COMPARE(management->group_list->count(), 1);
        QTest::mouseClick(management->btn_close, Qt::LeftButton);
    });
    QTest::mouseClick(page->btn_manage_group, Qt::LeftButton);
    QVERIFY(shown);
    QVERIFY(locked);
    QCOMPARE(boxes_after_close, 0);
    QCOMPARE(loads_after_close, 2);
    QCOMPARE(loads_in_the_end, 3); // once more when the assignments had ended
    // Closing said that the group was sent; the failure of one assignment followed.
    QCOMPARE(texts, QStringList({LedgerChangeDialog::closed_in_flight_text(), "添加基金到组合失败: 忙"}));
    QCOMPARE(box_parent, management_dialog);
    QCOMPARE(env->service->request_count(groups) - list_loads(), 1); // one group made
    const int group = group_of(h1);
    QVERIFY(group > 0);
    QCOMPARE(group_of(h3), group);
    QCOMPARE(group_of(h2), 0);
    for (const int holding : {h1, h2, h3})
        QCOMPARE(env->service->request_count(assign_path(holding)), 1);
}

// "管理分组" -> "新增组合": closing the dialog while the group is being created. Once the group is
// stored, the chosen funds are still assigned to it, and the list of groups reloads when they are:
// no empty group is left.
void TestGroupDialogs::new_group_closed_while_creating()
{
    const QString groups = QStringLiteral("/fund_ledger/%1/holding-groups").arg(env->ledger_id);
    auto list_loads = [&] { return group_list_loads(); };
    std::unique_ptr<HoldingDetailWidget> page = holdings_page(*env, 3);
    QVERIFY(page);

    bool shown = false;
    bool locked = false;
    int assigned_at_close = -1;
    QStringList texts;
    when_modal<GroupManagementDialog>([&](GroupManagementDialog *management) {
        end_later(management, 10000);
        QTRY_COMPARE(list_loads(), 1);
        when_modal<NewGroupDialog>(
            [&](NewGroupDialog *dialog) {
                end_later(dialog);
                QTRY_COMPARE(dialog->fund_list->topLevelItemCount(), 3);
                fill_new_group(dialog, {0, 2});
                // The group is stored when the service answers, 300 ms from now.
                env->service->set_delay(groups, 300, 1);
                QTest::mouseClick(ok(dialog->button_box), Qt::LeftButton);
                locked = !ok(dialog->button_box)->isEnabled();
                QTest::keyClick(dialog, Qt::Key_Escape);
            },
            &shown);
        QTest::mouseClick(management->btn_new, Qt::LeftButton);
        assigned_at_close = env->service->request_count(assign_path(h1));
        // The reload after the dialog, then one more once the assignments are answered.
        QTRY_COMPARE(list_loads(), 3);
        QTRY_COMPARE(management->group_list->count(), 1);
        QTRY_VERIFY(client_idle()); // the assignments are answered and handled
        texts = env->boxes.texts();
        QTest::mouseClick(management->btn_close, Qt::LeftButton);
    });
    QTest::mouseClick(page->btn_manage_group, Qt::LeftButton);
    QVERIFY(shown);
    QVERIFY(locked);
    QCOMPARE(assigned_at_close, 0); // nothing was assigned before the dialog went
    QCOMPARE(texts, QStringList{LedgerChangeDialog::closed_in_flight_text()});
    int made = 0;
    for (const ServiceRequest &request : env->service->requests_to(groups))
        made += request.method == "POST" ? 1 : 0;
    QCOMPARE(made, 1);
    const int group = group_of(h1);
    QVERIFY(group > 0);
    QCOMPARE(group_of(h3), group);
    QCOMPARE(group_of(h2), 0);
    for (const int holding : {h1, h3})
        QCOMPARE(env->service->request_count(assign_path(holding)), 1);
    QCOMPARE(env->service->request_count(assign_path(h2)), 0);
    // The last reload of the list came after both assignments.
    const QList<ServiceRequest> sent = env->service->requests();
    qsizetype last_load = -1;
    qsizetype last_assignment = -1;
    for (qsizetype i = 0; i < sent.size(); ++i) {
        if (sent.at(i).path == groups && sent.at(i).method == "GET")
            last_load = i;
        if (sent.at(i).path == assign_path(h1) || sent.at(i).path == assign_path(h3))
            last_assignment = i;
    }
    QVERIFY(last_assignment >= 0 && last_load > last_assignment);
}

// A change sent from the group dialogs opened with "管理分组" on the holdings page, each dialog
// closed while the service is still storing it (it stores and answers 1 s later): the change is
// kept by the page, which reloads when it ends and shows what the service holds, with no box.
void TestGroupDialogs::change_outlives_its_dialogs_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("新增组合") << "new group" << QStringList{"未分组(0)", "稳健(3)"};
    QTest::newRow("添加资产") << "add asset" << QStringList{"未分组(0)", "G(3)"};
    QTest::newRow("管理组合") << "rename" << QStringList{"未分组(2)", "新名字(1)"};
    QTest::newRow("删除资产") << "remove" << QStringList{"未分组(3)", "G(0)"};
    QTest::newRow("解散组合") << "dissolve" << QStringList{"未分组(3)"};
}

void TestGroupDialogs::change_outlives_its_dialogs()
{
    QFETCH(QString, change);
    QFETCH(QStringList, after);
    LedgerChangeDialog::set_request_timeout_ms(5000); // the changes are answered in good time
    const int g = change == QLatin1String("new group") ? 0 : add_group(QStringLiteral("G"), {h1});
    std::unique_ptr<HoldingDetailWidget> page =
        group_view(g ? QStringList{"未分组(2)", "G(1)"} : QStringList{"未分组(3)"});
    QVERIFY(page);
    ServiceFault slow;
    slow.delay_ms = 1000;
    slow.route_after_delay = true;
    slow.times = 1; // the change; the reloads after it are answered at once
    const QString group_path = QStringLiteral("/fund_ledger/holding-groups/%1").arg(g);
    QString path; // where the change goes
    TextPrompt::set_handler([](QWidget *, const QString &, const QString &, const QString &) {
        return std::optional<QString>(QStringLiteral("新名字"));
    });
    env->boxes.answer(QMessageBox::Yes); // the question of a removal or a dissolution

    bool sent = false;
    // The changes (not the loads) that reached the service on `on_path`.
    const auto changes_to = [this](const QString &on_path) {
        int count = 0;
        for (const ServiceRequest &request : env->service->requests_to(on_path))
            count += request.method != "GET" ? 1 : 0;
        return count;
    };
    // In the group's dialog ("组合详情"): sends the change and closes the dialog.
    auto in_group = [&](GroupDetailDialog *detail) {
        end_later(detail, 8000);
        QTRY_COMPARE(detail->fund_list->count(), 1);
        if (change == QLatin1String("add asset")) {
            when_modal<AddAssetDialog>([&](AddAssetDialog *add) {
                end_later(add);
                QTRY_COMPARE(add->fund_list->count(), 2);
                add->fund_list->item(0)->setSelected(true);
                add->fund_list->item(1)->setSelected(true);
                for (const int holding : {h2, h3})
                    env->service->set_fault(assign_path(holding), slow);
                path = assign_path(h3);
                QTest::mouseClick(ok(add->button_box), Qt::LeftButton);
                sent = add->is_submitting();
                QTRY_VERIFY(env->service->request_count(path) >= 1);
                QTest::keyClick(add, Qt::Key_Escape);
            });
            QTest::mouseClick(detail->btn_add_asset, Qt::LeftButton);
        } else {
            detail->fund_list->setCurrentRow(0);
            path = change == QLatin1String("remove") ? assign_path(h1) : group_path;
            env->service->set_fault(path, slow);
            QPushButton *button = change == QLatin1String("rename")   ? detail->btn_manage_group
                                  : change == QLatin1String("remove") ? detail->btn_delete_asset
                                                                      : detail->btn_dissolve;
            QTest::mouseClick(button, Qt::LeftButton);
            // A removal or a dissolution goes from its question's answer.
            sent = QTest::qWaitFor([&] { return detail->is_submitting(); }, 5000);
        }
        // Under way, answered 1 s from now: the change itself, not the dialog's load of the same
        // path, has reached the service.
        QTRY_VERIFY(changes_to(path) >= 1);
        QTest::keyClick(detail, Qt::Key_Escape);
    };
    when_modal<GroupManagementDialog>([&](GroupManagementDialog *management) {
        end_later(management, 10000);
        if (change == QLatin1String("new group")) {
            when_modal<NewGroupDialog>([&](NewGroupDialog *dialog) {
                end_later(dialog);
                QTRY_COMPARE(dialog->fund_list->topLevelItemCount(), 3);
                fill_new_group(dialog, {0, 1, 2});
                for (const int holding : {h1, h2, h3})
                    env->service->set_fault(assign_path(holding), slow);
                path = assign_path(h3);
                QTest::mouseClick(ok(dialog->button_box), Qt::LeftButton);
                // The group is made; its assignments are out.
                QTRY_COMPARE(env->service->request_count(assign_path(h3)), 1);
                sent = !ok(dialog->button_box)->isEnabled();
                QTest::keyClick(dialog, Qt::Key_Escape);
            });
            QTest::mouseClick(management->btn_new, Qt::LeftButton);
        } else {
            QTRY_COMPARE(management->group_list->count(), 1);
            when_modal<GroupDetailDialog>(in_group);
            emit management->group_list->itemClicked(management->group_list->item(0));
        }
        QTest::mouseClick(management->btn_close, Qt::LeftButton);
    });
    QTest::mouseClick(page->btn_manage_group, Qt::LeftButton);
    QVERIFY(sent);
    // The page reloaded as the dialogs closed, before the service had stored the change; once it
    // has, the page reloads again and shows it.
    QTRY_COMPARE_WITH_TIMEOUT(page_groups(*page), after, 5000);
    for (const MsgBox::Shown &box : env->boxes.shown())
        QVERIFY2(box.icon == QMessageBox::Question, qPrintable(box.text));
}

// A creation answered as done but without the new group's id ("管理分组" -> "新增组合"): the group
// is stored, but its funds cannot be assigned to it. One box says so, the list of groups shows what
// the service holds, and nothing offers to send it again: the dialog has closed, one group made.
void TestGroupDialogs::creation_without_id_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("no id") << QByteArray(R"({"group_name":"稳健"})");
    QTest::newRow("id 0") << QByteArray(R"({"id":0})");
    QTest::newRow("id of the wrong kind") << QByteArray(R"({"id":{}})");
    QTest::newRow("no data") << QByteArray("null");
}

void TestGroupDialogs::creation_without_id()
{
    QFETCH(QByteArray, data);
    std::unique_ptr<HoldingDetailWidget> page = holdings_page(*env, 3);
    QVERIFY(page);
    bool closed = false;
    int groups_listed = -1;
    bool on_management = false;
    when_modal<GroupManagementDialog>([&](GroupManagementDialog *management) {
        end_later(management, 10000);
        QTRY_COMPARE(group_list_loads(), 1);
        when_modal<NewGroupDialog>([&](NewGroupDialog *dialog) {
            end_later(dialog);
            QTRY_COMPARE(dialog->fund_list->topLevelItemCount(), 3);
            fill_new_group(dialog, {0});
            // The service stores the group, and says so without its id.
            ServiceFault no_id;
            no_id.status = 200;
            no_id.body = R"({"code":200,"message":"success","data":)" + data + "}";
            no_id.times = 1;
            env->service->set_fault(groups_path(), no_id);
            env->service->with_state(
                [&](ServiceState &state) { state.add_group(env->ledger_id, QStringLiteral("稳健")); });
            QTest::mouseClick(ok(dialog->button_box), Qt::LeftButton);
            QTRY_VERIFY(!dialog->isVisible());
            closed = true;
        });
        QTest::mouseClick(management->btn_new, Qt::LeftButton);
        QTRY_COMPARE(management->group_list->count(), 1);
        groups_listed = management->group_list->count();
        // Told over "管理分组" once its list has come back.
        QTRY_COMPARE(env->boxes.count(), 1);
        on_management = env->boxes.shown().first().parent == management;
        // The box is modal: the user closes "管理分组" only once it has been answered.
        QTRY_VERIFY(!env->boxes.up());
        QTest::mouseClick(management->btn_close, Qt::LeftButton);
    });
    QTest::mouseClick(page->btn_manage_group, Qt::LeftButton);
    QVERIFY(closed);
    QCOMPARE(groups_listed, 1);
    QVERIFY(on_management);
    QTRY_VERIFY(client_idle()); // the reload and what it tells are handled
    QCOMPARE(
        env->boxes.texts(),
        QStringList{"组合已创建, 但服务的应答没有给出组合编号, 所选基金未能加入组合; 已重新载入, 请核对"});
    int made = 0;
    for (const ServiceRequest &request : env->service->requests_to(groups_path()))
        made += request.method == "POST" ? 1 : 0;
    QCOMPARE(made, 1);
    QCOMPARE(env->service->request_count(assign_path(h1)), 0);
}

// "管理分组" -> "新增组合" where the service creates the group but the assignment of its fund is cut
// after the service stored it: the box says that the outcome is unknown and that the group itself
// was created.
void TestGroupDialogs::group_made_assignment_cut()
{
    std::unique_ptr<HoldingDetailWidget> page = holdings_page(*env, 3);
    QVERIFY(page);
    bool closed = false;
    when_modal<GroupManagementDialog>([&](GroupManagementDialog *management) {
        end_later(management, 8000);
        when_modal<NewGroupDialog>([&](NewGroupDialog *dialog) {
            end_later(dialog);
            QTRY_COMPARE(dialog->fund_list->topLevelItemCount(), 3);
            fill_new_group(dialog, {0});
            env->service->set_drop_after_route(assign_path(h1));
            QTest::mouseClick(ok(dialog->button_box), Qt::LeftButton);
            QTRY_VERIFY(!dialog->isVisible());
            closed = true;
        });
        QTest::mouseClick(management->btn_new, Qt::LeftButton);
        QTRY_COMPARE(env->boxes.count(), 1);
        // The box is modal: the user closes "管理分组" only once it has been answered.
        QTRY_VERIFY(!env->boxes.up());
        QTest::mouseClick(management->btn_close, Qt::LeftButton);
    });
    QTest::mouseClick(page->btn_manage_group, Qt::LeftButton);
    QVERIFY(closed);
    QCOMPARE(env->boxes.texts(),
             QStringList{QStringLiteral("组合已创建; 添加基金到组合：") + services::cut_change_text()});
    QVERIFY(group_of(h1) > 0);
}

// The reloads that follow a group change of unknown outcome fail too (the path they read is the
// one the change went to): the failure is told once, never in a box on top of the one that told
// the change, whether the change was cut (one reload) or timed out and heard until the transfer's
// limit cut it (a reload at the time-out, at the cut and at the recheck after it).
void TestGroupDialogs::failed_reload_told_once_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("cut"); // else no answer at all
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("新增组合, cut") << "new group" << true
                                   << QStringList{QStringLiteral(
                                          "所选基金未加入组合, 组合载入后请核对并添加。创建组合："
                                          "连接在完整应答前中断, 结果未知; 重新载入失败："
                                          "加载分组失败: 连接在应答前被关闭, 请稍后刷新核对")};
    QTest::newRow("管理组合, cut") << "rename" << true
                                   << QStringList{QStringLiteral(
                                          "连接在完整应答前中断, 结果未知; 重新载入失败：加载分组详情失败: "
                                          "连接在应答前被关闭, 请稍后刷新核对")};
    QTest::newRow("新增组合, no answer")
        << "new group" << false
        << QStringList{QStringLiteral("所选基金未加入组合, 组合载入后请核对并添加。创建组合：请求超时, "
                                      "结果未知; 重新载入失败：加载分组失败: 请求超时, "
                                      "请稍后刷新核对。服务可能稍后才完成此更改, 届时页面会再次载入")};
    QTest::newRow("管理组合, no answer")
        << "rename" << false
        << QStringList{QStringLiteral("请求超时, 结果未知; 重新载入失败：加载分组详情失败: 请求超时, "
                                      "请稍后刷新核对。服务可能稍后才完成此更改, 届时页面会再次载入")};
}

void TestGroupDialogs::failed_reload_told_once()
{
    QFETCH(QString, change);
    QFETCH(bool, cut);
    QFETCH(QStringList, texts);
    // The change is told as timed out at 0.6 s, and its reload fails 0.6 s later; the transfer's
    // limit cuts it at 2 s (reloaded again), and it is looked at once more 1.5 s after that: each
    // reload fails before the next one starts.
    net::ServiceClient::set_default_timeout(2000);
    services::set_recheck_after_cut_ms(1500);
    const auto restore = qScopeGuard([] {
        net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS);
        services::set_recheck_after_cut_ms(-1);
    });
    const int g = add_group(QStringLiteral("G"), {h1});
    std::unique_ptr<HoldingDetailWidget> page = holdings_page(*env, 3);
    QVERIFY(page);
    TextPrompt::set_handler([](QWidget *, const QString &, const QString &, const QString &) {
        return std::optional<QString>(QStringLiteral("新名字"));
    });
    const StackedBoxes boxes_up(env->boxes);
    // Past the cut and the recheck after it: the change and the reloads are ended (the change is held
    // until its transfer's limit cuts it), the recheck armed at the cut has come, and its reload has
    // ended too.
    const auto told_all = [] {
        return QTest::qWaitFor([] { return client_idle(); }, 15000) && timers_of_passed(1500) &&
               QTest::qWaitFor([] { return client_idle(); }, 15000);
    };
    auto break_path = [&](const QString &path) {
        if (cut)
            env->service->set_drop(path);
        else
            env->service->set_no_answer(path);
    };
    when_modal<GroupManagementDialog>([&](GroupManagementDialog *management) {
        end_later(management, 15000);
        QTRY_COMPARE(management->group_list->count(), 1);
        if (change == QLatin1String("new group")) {
            when_modal<NewGroupDialog>([&](NewGroupDialog *dialog) {
                end_later(dialog);
                QTRY_COMPARE(dialog->fund_list->topLevelItemCount(), 2);
                fill_new_group(dialog, {0});
                break_path(groups_path());
                QTest::mouseClick(ok(dialog->button_box), Qt::LeftButton);
                QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 3000);
            });
            QTest::mouseClick(management->btn_new, Qt::LeftButton);
        } else {
            when_modal<GroupDetailDialog>([&](GroupDetailDialog *detail) {
                end_later(detail, 12000);
                QTRY_COMPARE(detail->fund_list->count(), 1);
                break_path(QStringLiteral("/fund_ledger/holding-groups/%1").arg(g));
                QTest::mouseClick(detail->btn_manage_group, Qt::LeftButton);
                QVERIFY(told_all());
                detail->reject();
            });
            emit management->group_list->itemClicked(management->group_list->item(0));
        }
        QVERIFY(told_all());
        management->reject();
    });
    QTest::mouseClick(page->btn_manage_group, Qt::LeftButton);
    // Told in the change's box when it comes before that opens, else in one box after it.
    QCOMPARE(env->boxes.texts().join(QLatin1Char('|')), texts.join(QLatin1Char('|')));
    QVERIFY(!boxes_up.stacked());
}

// An assignment of a holding to a group ("管理分组" -> "新增组合", or "组合详情" -> "添加资产"), the
// dialogs closed while the service holds it open: until its answer the holding is on its way like
// every other ledger change. The holdings page offers neither its "删除" button nor its menu's
// "删除" meanwhile, and "添加资产" opened again lists it as pending, not to be chosen; once the
// assignment is answered, everything is offered again and one request went out.
void TestGroupDialogs::assignment_pending_while_on_the_wire_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("新增组合") << "new group";
    QTest::newRow("添加资产") << "add asset";
}

void TestGroupDialogs::assignment_pending_while_on_the_wire()
{
    QFETCH(QString, change);
    LedgerChangeDialog::set_request_timeout_ms(8000); // answered before its time-out
    add_group(QStringLiteral("G"), {h1});
    std::unique_ptr<HoldingDetailWidget> page = holdings_page(*env, 3);
    QVERIFY(page);
    ServiceFault slow;
    slow.delay_ms = 2500;
    slow.route_after_delay = true;
    slow.times = 1;
    env->service->set_fault(assign_path(h2), slow);

    bool sent = false;
    auto add_asset = [&](GroupDetailDialog *detail) {
        end_later(detail, 8000);
        QTRY_COMPARE(detail->fund_list->count(), 1);
        when_modal<AddAssetDialog>([&](AddAssetDialog *add) {
            end_later(add);
            QTRY_COMPARE(add->fund_list->count(), 2);
            add->fund_list->item(0)->setSelected(true); // 000002
            QTest::mouseClick(ok(add->button_box), Qt::LeftButton);
            sent = QTest::qWaitFor([&] { return env->service->request_count(assign_path(h2)) == 1; }, 5000);
            QTest::keyClick(add, Qt::Key_Escape);
        });
        QTest::mouseClick(detail->btn_add_asset, Qt::LeftButton);
        QTest::keyClick(detail, Qt::Key_Escape);
    };
    when_modal<GroupManagementDialog>([&](GroupManagementDialog *management) {
        end_later(management, 10000);
        QTRY_COMPARE(management->group_list->count(), 1);
        if (change == QLatin1String("new group")) {
            when_modal<NewGroupDialog>([&](NewGroupDialog *dialog) {
                end_later(dialog);
                QTRY_COMPARE(dialog->fund_list->topLevelItemCount(), 2);
                fill_new_group(dialog, {0}); // 000002
                QTest::mouseClick(ok(dialog->button_box), Qt::LeftButton);
                sent =
                    QTest::qWaitFor([&] { return env->service->request_count(assign_path(h2)) == 1; }, 5000);
                QTest::keyClick(dialog, Qt::Key_Escape);
            });
            QTest::mouseClick(management->btn_new, Qt::LeftButton);
        } else {
            when_modal<GroupDetailDialog>(add_asset);
            emit management->group_list->itemClicked(management->group_list->item(0));
        }
        QTest::mouseClick(management->btn_close, Qt::LeftButton);
    });
    QTest::mouseClick(page->btn_manage_group, Qt::LeftButton);
    QVERIFY(sent);
    QCOMPARE(env->service->request_count(assign_path(h2)), 1);

    // Back on the holdings page, the assignment still on its way: the holding is not offered.
    QTreeWidget *tree = page->holding_tree;
    QTRY_VERIFY(holding_row(*page, "000002"));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(holding_row(*page, "000002")).center());
    QTRY_COMPARE(tree->currentItem(), holding_row(*page, "000002"));
    const bool button_offered = page->btn_delete->isEnabled();
    QStringList enabled;
    choose_in_next_menu(QStringLiteral("none"), &enabled);
    emit tree->customContextMenuRequested(tree->visualItemRect(tree->currentItem()).center());
    QTRY_VERIFY(!QApplication::activePopupWidget());
    // Another assignment: "添加资产" of the group lists the holding as pending; the group the
    // assignment adds to offers no 添加资产 until its outcome is known.
    QString listed;
    bool choosable = true;
    std::optional<bool> add_offered;
    QString add_tip;
    when_modal<GroupManagementDialog>([&](GroupManagementDialog *management) {
        end_later(management, 10000);
        QTRY_COMPARE(management->group_list->count(), change == QLatin1String("new group") ? 2 : 1);
        when_modal<GroupDetailDialog>([&](GroupDetailDialog *detail) {
            end_later(detail, 8000);
            add_offered = detail->btn_add_asset->isEnabled();
            add_tip = detail->btn_add_asset->toolTip();
            if (!*add_offered) {
                QTest::keyClick(detail, Qt::Key_Escape);
                return;
            }
            when_modal<AddAssetDialog>([&](AddAssetDialog *add) {
                end_later(add);
                if (QTest::qWaitFor([&] { return add->fund_list->count() > 0; }, 5000)) {
                    save_shot(add, QStringLiteral("add_asset_pending_holding"));
                    listed = add->fund_list->item(0)->text();
                    choosable = add->fund_list->item(0)->flags().testFlag(Qt::ItemIsSelectable) &&
                                add->fund_list->item(0)->flags().testFlag(Qt::ItemIsEnabled);
                }
                QTest::keyClick(add, Qt::Key_Escape);
            });
            QTest::mouseClick(detail->btn_add_asset, Qt::LeftButton);
            QTest::keyClick(detail, Qt::Key_Escape);
        });
        // Any group's 添加资产 lists the holdings without a group.
        emit management->group_list->itemClicked(management->group_list->item(0));
        QTest::mouseClick(management->btn_close, Qt::LeftButton);
    });
    QTest::mouseClick(page->btn_manage_group, Qt::LeftButton);
    QVERIFY(!button_offered);
    QVERIFY2(!enabled.contains(QStringLiteral("删除")), qPrintable(enabled.join(QLatin1Char(','))));
    QVERIFY(add_offered.has_value());
    if (change == QLatin1String("add asset")) {
        QVERIFY(!*add_offered);
        QCOMPARE(add_tip, change_offer::pending_tip());
    } else {
        QVERIFY(!listed.isEmpty());
        QCOMPARE(listed, QStringLiteral("000002 - 青岚稳健 (正在修改…)"));
        QVERIFY(!choosable);
    }

    // Answered: the holding is in its group and offered again.
    QTRY_VERIFY_WITH_TIMEOUT(group_of(h2) > 0, 10000);
    QTRY_VERIFY(holding_row(*page, "000002"));
    tree->setCurrentItem(holding_row(*page, "000002"));
    QTRY_VERIFY(page->btn_delete->isEnabled());
    QCOMPARE(env->service->request_count(assign_path(h2)), 1);
}

// "组合详情" and its "添加资产" say that their funds are coming while their load runs, and show them
// once it is back.
void TestGroupDialogs::detail_says_it_loads_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("组合详情") << "detail";
    QTest::newRow("添加资产") << "add asset";
}

void TestGroupDialogs::detail_says_it_loads()
{
    QFETCH(QString, dialog);
    LedgerChangeDialog::set_request_timeout_ms(8000); // the load is slow, not hung
    const int g = add_group(QStringLiteral("G"), {h1});
    const bool detail = dialog == QLatin1String("detail");
    env->delay(detail ? QStringLiteral("/fund_ledger/holding-groups/%1").arg(g)
                      : QStringLiteral("/fund_ledger/%1/holdings/ungrouped").arg(env->ledger_id),
               1500);
    std::unique_ptr<LedgerChangeDialog> opened;
    QListWidget *list = nullptr;
    if (detail) {
        auto *group = new GroupDetailDialog(env->ledger_id, g);
        list = group->fund_list;
        opened.reset(group);
    } else {
        auto *add = new AddAssetDialog(env->ledger_id, g);
        list = add->fund_list;
        opened.reset(add);
    }
    opened->show();
    QTRY_VERIFY(ViewNotice::shown_on(list));
    QCOMPARE(ViewNotice::shown_on(list)->text(), ViewNotice::loading_text());
    QCOMPARE(list->count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(list->count(), detail ? 1 : 2, 10000);
    QVERIFY(!ViewNotice::shown_on(list));
}

// A holding of a group whose deletion is on its way from the holdings page (its form closed while
// the service holds it): "组合详情" does not offer to take it out of the group meanwhile, by its
// button or its menu.
void TestGroupDialogs::detail_offers_no_removal_of_a_pending_holding()
{
    LedgerChangeDialog::set_request_timeout_ms(8000); // answered before its time-out
    add_group(QStringLiteral("G"), {h1});
    std::unique_ptr<HoldingDetailWidget> page = holdings_page(*env, 3);
    QVERIFY(page);
    const QString deletion = QStringLiteral("/fund_ledger/holdings/%1").arg(h1);
    ServiceFault slow;
    slow.delay_ms = 4000;
    slow.route_after_delay = true;
    env->service->set_fault(deletion, slow);
    page->holding_tree->setCurrentItem(holding_row(*page, QStringLiteral("000001")));
    QVERIFY(send_then_close<DeleteDialog>(
        page->btn_delete,
        [](DeleteDialog *opened) { return opened->button_box->button(QDialogButtonBox::Ok); },
        QStringLiteral("Esc")));

    QString button_text;
    bool button_enabled = true;
    QString button_tip;
    QString button_style;
    bool enabled_after_rename = true;
    QStringList enabled;
    TextPrompt::set_handler([](QWidget *, const QString &, const QString &, const QString &) {
        return std::optional<QString>(QStringLiteral("新名字"));
    });
    when_modal<GroupManagementDialog>([&](GroupManagementDialog *management) {
        end_later(management, 10000);
        QTRY_COMPARE(management->group_list->count(), 1);
        when_modal<GroupDetailDialog>([&](GroupDetailDialog *detail) {
            end_later(detail, 8000);
            if (QTest::qWaitFor([detail] { return detail->fund_list->count() == 1; }, 5000)) {
                QListWidgetItem *row = detail->fund_list->item(0);
                detail->fund_list->setCurrentItem(row);
                row->setSelected(true);
                button_text = detail->btn_delete_asset->text();
                button_enabled = detail->btn_delete_asset->isEnabled();
                button_tip = detail->btn_delete_asset->toolTip();
                button_style = detail->btn_delete_asset->styleSheet();
                choose_in_next_menu(QStringLiteral("none"), &enabled);
                emit detail->fund_list->customContextMenuRequested(
                    detail->fund_list->visualItemRect(row).center());
                QTRY_VERIFY(!QApplication::activePopupWidget());
                // Another change of the dialog, answered while the holding's stays on its way:
                // its end offers the dialog's buttons again, never the pending holding's removal.
                QTest::mouseClick(detail->btn_manage_group, Qt::LeftButton);
                if (QTest::qWaitFor([detail] { return detail->btn_manage_group->isEnabled(); }, 3000))
                    enabled_after_rename = detail->btn_delete_asset->isEnabled();
            }
            QTest::keyClick(detail, Qt::Key_Escape);
        });
        emit management->group_list->itemClicked(management->group_list->item(0));
        QTest::mouseClick(management->btn_close, Qt::LeftButton);
    });
    QTest::mouseClick(page->btn_manage_group, Qt::LeftButton);
    QCOMPARE(button_text, QStringLiteral("删除资产"));
    QVERIFY(!button_enabled);
    // It looks disabled, whatever the page's style sheet, and says why.
    QVERIFY2(button_style.contains(QStringLiteral(":disabled")), qPrintable(button_style));
    QVERIFY(!button_tip.isEmpty());
    QVERIFY(!enabled_after_rename);
    QVERIFY2(!enabled.contains(QStringLiteral("删除资产")), qPrintable(enabled.join(QLatin1Char(','))));
    QCOMPARE(env->service->request_count(assign_path(h1)), 0);
}

// "新增组合" whose creation is told unknown at the one limit: the ticked fund is part of the
// change, pending (offered nowhere) while the creation is still heard, and the box says that it was
// not added; once the creation's answer has come, the fund is offered again.
void TestGroupDialogs::new_group_creation_holds_its_funds()
{
    LedgerChangeDialog::set_request_timeout_ms(400);
    std::unique_ptr<HoldingDetailWidget> page = holdings_page(*env, 3);
    QVERIFY(page);
    bool pending_while_heard = false;
    when_modal<GroupManagementDialog>([&](GroupManagementDialog *management) {
        end_later(management, 12000);
        when_modal<NewGroupDialog>([&](NewGroupDialog *dialog) {
            end_later(dialog);
            QTRY_COMPARE(dialog->fund_list->topLevelItemCount(), 3);
            fill_new_group(dialog, {0});
            ServiceFault slow;
            slow.delay_ms = 3000;
            slow.route_after_delay = true;
            slow.times = 1;
            env->service->set_fault(groups_path(), slow);
            QTest::mouseClick(ok(dialog->button_box), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 3000);
        });
        QTest::mouseClick(management->btn_new, Qt::LeftButton);
        QTRY_COMPARE(env->boxes.count(), 1);
        pending_while_heard = LedgerPending::is_pending(LedgerPending::Kind::Holding, h1);
        QTRY_VERIFY(!env->boxes.up());
        // The creation's late answer ends it.
        QTRY_VERIFY_WITH_TIMEOUT(!LedgerPending::is_pending(LedgerPending::Kind::Holding, h1), 8000);
        QTest::mouseClick(management->btn_close, Qt::LeftButton);
    });
    QTest::mouseClick(page->btn_manage_group, Qt::LeftButton);
    QVERIFY(pending_while_heard);
    QCOMPARE(env->boxes.count(), 1);
    QVERIFY2(env->boxes.texts().first().startsWith(QStringLiteral("所选基金未加入组合")),
             qPrintable(env->boxes.texts().first()));
    QCOMPARE(group_of(h1), 0); // nothing was assigned
}

QTEST_MAIN(TestGroupDialogs)
#include "tst_group_dialogs.moc"
