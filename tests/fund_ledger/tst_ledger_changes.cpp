// Every dialog that changes the ledger, against the stand-in service: how the reply of a change is
// judged (done, failed, unknown outcome) and that Return in a field sends nothing.

#include "client_idle.h"
#include "ledger_test_env.h"
#include "opened_dialog.h"
#include "widget_shot.h"

#include "common/clock.h"
#include "common/service_client.h"
#include "fund_ledger/dialogs/add_asset_dialog.h"
#include "fund_ledger/dialogs/conversion_dialog.h"
#include "fund_ledger/dialogs/delete_dialog.h"
#include "fund_ledger/dialogs/dividend_dialog.h"
#include "fund_ledger/dialogs/group_detail_dialog.h"
#include "fund_ledger/dialogs/ledger_change_dialog.h"
#include "fund_ledger/dialogs/ledger_edit_dialog.h"
#include "fund_ledger/dialogs/new_group_dialog.h"
#include "fund_ledger/dialogs/redemption_dialog.h"
#include "fund_ledger/dialogs/transaction_dialog.h"
#include "options/option_config.h"
#include "services/failure.h"
#include "services/ledger_changes.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>
#include <QTreeWidget>
#include <functional>

using json = nlohmann::ordered_json;

namespace {

// One change as its opener runs it: the dialog (on `page`), the button that sends, the path the
// change goes to and a field of its form (none for a dialog without fields).
struct Change
{
    std::unique_ptr<QDialog> dialog;
    QAbstractButton *send = nullptr;
    QString path;
    QWidget *field = nullptr;
};

// Builds the change of one dialog, filled so that its checks pass; `group` is a group of the
// ledger holding h1 (for the group dialogs), `h2` a holding without a group.
using Opener = std::function<Change(LedgerTestEnv &env, QWidget *page, int group, int h2)>;

QPushButton *ok_of(QDialogButtonBox *box)
{
    return box->button(QDialogButtonBox::Ok);
}

const QList<std::pair<const char *, Opener>> &openers()
{
    static const QList<std::pair<const char *, Opener>> list = {
        {"purchase",
         [](LedgerTestEnv &env, QWidget *page, int, int) {
             auto dialog = std::make_unique<TransactionDialog>(QStringLiteral("add"), std::nullopt, page);
             dialog->ledger_id = env.ledger_id;
             dialog->code_edit->setText("000001");
             dialog->name_edit->setText(QStringLiteral("青岚成长"));
             dialog->amount_edit->setText("1000");
             dialog->nav_edit->setText("1");
             Change change{nullptr, ok_of(dialog->button_box),
                           QStringLiteral("/fund_ledger/%1/transactions").arg(env.ledger_id),
                           dialog->amount_edit};
             change.dialog = std::move(dialog);
             return change;
         }},
        {"redemption",
         [](LedgerTestEnv &env, QWidget *page, int, int) {
             auto dialog =
                 std::make_unique<RedemptionDialog>("000001", QStringLiteral("青岚成长"), 100, page);
             dialog->ledger_id = env.ledger_id;
             dialog->redeem_shares_edit->setText("10");
             Change change{nullptr, ok_of(dialog->button_box),
                           QStringLiteral("/fund_ledger/%1/redemption").arg(env.ledger_id),
                           dialog->redeem_shares_edit};
             change.dialog = std::move(dialog);
             return change;
         }},
        {"conversion",
         [](LedgerTestEnv &env, QWidget *page, int, int) {
             auto dialog =
                 std::make_unique<ConversionDialog>("000001", QStringLiteral("青岚成长"), 10000, page);
             dialog->ledger_id = env.ledger_id;
             dialog->convert_shares_edit->setText("10");
             dialog->to_fund_code_edit->setText("000002");
             dialog->to_fund_name_edit->setText(QStringLiteral("青岚稳健"));
             dialog->from_nav_edit->setText("1.2");
             dialog->to_nav_edit->setText("1");
             Change change{nullptr, dialog->btn_ok,
                           QStringLiteral("/fund_ledger/%1/conversion_v2").arg(env.ledger_id),
                           dialog->from_amount_edit};
             change.dialog = std::move(dialog);
             return change;
         }},
        {"dividend",
         [](LedgerTestEnv &env, QWidget *page, int, int) {
             auto dialog = std::make_unique<DividendDialog>(QStringLiteral("add"), std::nullopt, page);
             dialog->ledger_id = env.ledger_id;
             dialog->code_edit->setText("000001");
             dialog->name_edit->setText(QStringLiteral("青岚成长"));
             dialog->amount_edit->setText("3");
             Change change{nullptr, ok_of(dialog->button_box),
                           QStringLiteral("/fund_ledger/%1/dividend").arg(env.ledger_id),
                           dialog->amount_edit};
             change.dialog = std::move(dialog);
             return change;
         }},
        {"holding deletion",
         [](LedgerTestEnv &, QWidget *page, int, int h2) {
             auto dialog = std::make_unique<DeleteDialog>("000002", QStringLiteral("青岚稳健"), page);
             dialog->holding_id = h2;
             Change change{nullptr, ok_of(dialog->button_box),
                           QStringLiteral("/fund_ledger/holdings/%1").arg(h2)};
             change.dialog = std::move(dialog);
             return change;
         }},
        {"ledger",
         [](LedgerTestEnv &, QWidget *page, int, int) {
             auto dialog = std::make_unique<LedgerEditDialog>(QStringLiteral("create"), std::nullopt, page);
             dialog->name_edit->setText(QStringLiteral("新账本"));
             Change change{nullptr, ok_of(dialog->button_box), QStringLiteral("/fund_ledger/ledger"),
                           dialog->name_edit};
             change.dialog = std::move(dialog);
             return change;
         }},
        {"new group",
         [](LedgerTestEnv &env, QWidget *page, int, int) {
             auto dialog = std::make_unique<NewGroupDialog>(env.ledger_id, page);
             if (!QTest::qWaitFor([&] { return dialog->fund_list->topLevelItemCount() == 1; }))
                 return Change{};
             dialog->name_edit->setText(QStringLiteral("新组合"));
             qobject_cast<QCheckBox *>(dialog->fund_list->itemWidget(dialog->fund_list->topLevelItem(0), 0))
                 ->setChecked(true);
             Change change{nullptr, ok_of(dialog->button_box),
                           QStringLiteral("/fund_ledger/%1/holding-groups").arg(env.ledger_id),
                           dialog->name_edit};
             change.dialog = std::move(dialog);
             return change;
         }},
        {"group dissolution",
         [](LedgerTestEnv &env, QWidget *page, int group, int) {
             auto dialog = std::make_unique<GroupDetailDialog>(env.ledger_id, group, page);
             if (!QTest::qWaitFor([&] { return dialog->fund_list->count() == 1; }))
                 return Change{};
             env.boxes.answer(QMessageBox::Yes);
             Change change{nullptr, dialog->btn_dissolve,
                           QStringLiteral("/fund_ledger/holding-groups/%1").arg(group)};
             change.dialog = std::move(dialog);
             return change;
         }},
        {"assignment",
         [](LedgerTestEnv &env, QWidget *page, int group, int h2) {
             auto dialog = std::make_unique<AddAssetDialog>(env.ledger_id, group, page);
             if (!QTest::qWaitFor([&] { return dialog->fund_list->count() == 1; }))
                 return Change{};
             dialog->fund_list->item(0)->setSelected(true);
             Change change{nullptr, ok_of(dialog->button_box),
                           QStringLiteral("/fund_ledger/holdings/%1/group").arg(h2)};
             change.dialog = std::move(dialog);
             return change;
         }},
    };
    return list;
}

Opener opener_named(const QString &name)
{
    for (const auto &[key, opener] : openers())
        if (name == QLatin1String(key))
            return opener;
    return {};
}

// The requests that changed something (a group's path also serves its load).
int changes_sent(LedgerTestEnv &env, const QString &path)
{
    int count = 0;
    for (const ServiceRequest &request : env.service->requests_to(path))
        count += request.method != "GET" ? 1 : 0;
    return count;
}

bool is_failure_box(const MsgBox::Shown &box)
{
    return box.title == QStringLiteral("错误:") || box.title == QStringLiteral("警告:") ||
           box.title == QStringLiteral("提示");
}

} // namespace

class TestLedgerChanges : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Clock::set_fixed(QDate(2026, 5, 26)); }
    void init();
    void cleanup();
    void reply_outcome_data();
    void reply_outcome();
    void closed_then_answered_late_data();
    void closed_then_answered_late();
    void late_purchase_shows_when_answered_data();
    void late_purchase_shows_when_answered();
    void return_in_field_sends_nothing_data();
    void return_in_field_sends_nothing();

private:
    Change open_change(const QString &name);

    std::unique_ptr<LedgerTestEnv> env;
    std::unique_ptr<QWidget> page;
    int group = 0;
    int h2 = 0;
};

void TestLedgerChanges::init()
{
    env = std::make_unique<LedgerTestEnv>();
    QVERIFY(env->isValid());
    // The funds are in the local archive, as after a synchronisation.
    QVERIFY(OptionConfig::insert_fund_archive("000001", "QLCZ", "青岚成长", "混合型-偏股", "QINGLAN"));
    QVERIFY(OptionConfig::insert_fund_archive("000002", "QLWJ", "青岚稳健", "债券型-长债", "QINGLAN"));
    QVERIFY(OptionConfig::insert_fund_archive("000003", "QLHB", "青岚货币", "货币型-普通货币", "QINGLAN"));
    const int h1 = env->add_holding("000001", QStringLiteral("青岚成长"), 100);
    h2 = env->add_holding("000002", QStringLiteral("青岚稳健"), 50);
    env->service->with_state([&](ServiceState &state) {
        group = state.add_group(env->ledger_id, QStringLiteral("稳健")).id;
        state.holding_of(env->user.id, h1)->group_id = group;
    });
    page = std::make_unique<QWidget>();
}

void TestLedgerChanges::cleanup()
{
    page.reset();
    env.reset();
}

Change TestLedgerChanges::open_change(const QString &name)
{
    Change change = opener_named(name)(*env, page.get(), group, h2);
    if (change.dialog)
        change.dialog->show();
    return change;
}

// Each dialog, each kind of reply: any 2xx whose `code` is 200 is done; a 2xx whose body cannot be
// read, or no reply before the time-out, is an unknown outcome (the dialog closes, its opener
// reloads, one box says so); a network error, an error status or a refusal fails with a readable
// reason and keeps the dialog open.
void TestLedgerChanges::reply_outcome_data()
{
    QTest::addColumn<QString>("dialog");
    add_failure_columns(); // status, body, no_answer, text: the box's whole text
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("delay_ms"); // the reply comes this late
    // The new group goes on with the group id of the reply: an existing group's.
    const QByteArray stored = R"({"code":200,"message":"success","data":{"id":%GROUP%}})";
    // Each dialog's beginnings of a refusal and of a failed transfer.
    const QHash<QString, std::pair<QString, QString>> prefixes{
        {"purchase", {"交易记录添加失败: ", "添加交易记录失败. "}},
        {"redemption", {"赎回交易记录添加失败: ", "API请求失败: "}},
        {"conversion", {"基金转换失败: ", "基金转换请求失败: "}},
        {"dividend", {"添加分红记录失败: ", "操作失败. "}},
        {"holding deletion", {"持仓记录删除失败: ", "API请求失败: "}},
        {"ledger", {"账本创建失败：", "账本创建失败："}},
        {"new group", {"创建组合失败: ", "创建组合失败: "}},
        {"group dissolution", {"解散组合失败: ", "解散组合失败: "}},
        {"assignment", {"添加基金到组合失败: ", "添加基金到组合失败: "}},
    };
    for (const auto &[name, opener] : openers()) {
        Q_UNUSED(opener);
        const auto [refused, transfer] = prefixes.value(QString::fromLatin1(name));
        auto row = [name = name](const char *reply) -> QTestData & {
            return QTest::addRow("%s, %s", name, reply);
        };
        row("200") << QString::fromLatin1(name) << 200 << stored << false << QString() << "done" << 0;
        row("201") << QString::fromLatin1(name) << 201 << stored << false << QString() << "done" << 0;
        row("204 with code") << QString::fromLatin1(name) << 204 << stored << false
                             << services::unknown_change_text() << "unknown" << 0;
        row("200 html") << QString::fromLatin1(name) << 200 << QByteArray("<html><body>OK</body></html>")
                        << false << services::unknown_change_text() << "unknown" << 0;
        row("200 refused") << QString::fromLatin1(name) << 200
                           << QByteArray(R"({"code":400,"message":"不行"})") << false
                           << refused + QStringLiteral("不行") << "failed" << 0;
        row("500") << QString::fromLatin1(name) << 500 << QByteArray(R"({"code":500,"message":"服务出错"})")
                   << false << transfer + QStringLiteral("服务出错（HTTP 500）") << "failed" << 0;
        row("time-out") << QString::fromLatin1(name) << 0 << QByteArray() << true
                        << services::timed_out_change_text() << "unknown" << 0;
        // The service's own answer, stored when it comes: after the time-out (600 ms).
        row("answered late") << QString::fromLatin1(name) << 0 << QByteArray() << false
                             << services::timed_out_change_text() << "unknown" << 1500;
    }
}

void TestLedgerChanges::reply_outcome()
{
    QFETCH(QString, dialog);
    QFETCH(QString, text);
    QFETCH(QString, outcome);
    QFETCH(int, delay_ms);
    // A group whose creation is unknown names the funds it did not take.
    if (dialog == QLatin1String("new group") && outcome == QLatin1String("unknown"))
        text = NewGroupDialog::unknown_creation_text(text);
    Change change = open_change(dialog);
    QVERIFY(change.dialog);
    int late_reloads = 0;
    qobject_cast<LedgerChangeDialog *>(change.dialog.get())
        ->set_reload_after_close(AnnouncedReload::plain([&late_reloads] { ++late_reloads; }));
    ServiceFault fault = failure_of_row();
    fault.body.replace("%GROUP%", QByteArray::number(group));
    fault.delay_ms = delay_ms;
    env->service->set_fault(change.path, fault);
    env->boxes.clear();
    if (dialog == QLatin1String("purchase") && (outcome == QLatin1String("unknown") || fault.no_answer))
        env->boxes.on_box([outcome](QMessageBox &box) { save_shot(&box, "purchase_box_" + outcome); });

    QTest::mouseClick(change.send, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return changes_sent(*env, change.path) == 1; }));
    if (outcome == QLatin1String("failed")) {
        QTRY_VERIFY(!env->boxes.shown().isEmpty() && is_failure_box(env->boxes.shown().last()));
        QCOMPARE(env->boxes.texts().last(), text);
        QVERIFY(change.dialog->isVisible() && change.send->isEnabled());
        QCOMPARE(change.dialog->result(), int(QDialog::Rejected));
    } else {
        QTRY_COMPARE(change.dialog->result(), int(QDialog::Accepted));
        QVERIFY(!change.dialog->isVisible());
        // The box of an unknown outcome comes after the dialog has closed.
        const bool unknown = outcome == QLatin1String("unknown");
        if (unknown)
            QTRY_COMPARE(int(env->boxes.texts().count(text)), 1);
        // The answer and the reload are handled: no second such box follows. An unanswered change
        // (or one answered late, waited for below) is still heard.
        if (fault.no_answer || delay_ms > 0)
            QTRY_VERIFY(client_idle_but(change.path));
        else
            QTRY_VERIFY(client_idle());
        QCOMPARE(int(env->boxes.texts().count(text)), unknown ? 1 : 0);
        for (const MsgBox::Shown &box : env->boxes.shown()) {
            if (unknown && box.text == text)
                QCOMPARE(box.parent, page.get()); // on the opener, which has reloaded
            else
                QVERIFY2(!is_failure_box(box), qPrintable(box.text));
        }
    }
    if (delay_ms == 0)
        QCOMPARE(late_reloads, 0);
    if (delay_ms > 0) {
        // The late reply shows no box and sends nothing again; the opener reloads once more.
        const int boxes = env->boxes.count();
        QTRY_COMPARE_WITH_TIMEOUT(late_reloads, 1, 3000);
        QTRY_VERIFY(client_idle());
        QCOMPARE(env->boxes.count(), boxes);
        QCOMPARE(late_reloads, 1);
    }
    QCOMPARE(changes_sent(*env, change.path), 1);
}

// Each dialog closed while its change is in flight, the change answered only after its time-out:
// no failure box; the opener reloads and says once that the outcome is not known, and reloads again
// without a word when the late reply comes; nothing is sent again. An opener closed before the
// late reply hears nothing of it.
void TestLedgerChanges::closed_then_answered_late_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("page_closes");
    for (const auto &[name, opener] : openers()) {
        Q_UNUSED(opener);
        QTest::newRow(name) << QString::fromLatin1(name) << false;
        QTest::addRow("%s, page closed", name) << QString::fromLatin1(name) << true;
    }
}

void TestLedgerChanges::closed_then_answered_late()
{
    QFETCH(QString, dialog);
    QFETCH(bool, page_closes);
    Change change = open_change(dialog);
    QVERIFY(change.dialog);
    auto *changing = qobject_cast<LedgerChangeDialog *>(change.dialog.get());
    QVERIFY(changing);
    int reloads = 0;
    changing->set_reload_after_close(AnnouncedReload::plain([&reloads] { ++reloads; }));
    env->delay(change.path, 1500); // the service's own answer, after the time-out (600 ms)
    env->boxes.clear();

    QTest::mouseClick(change.send, Qt::LeftButton);
    const int asked = env->boxes.count();   // a question before the change (the dissolution's)
    QTRY_VERIFY(!change.send->isEnabled()); // sent from the question's answer, if any
    QTest::keyClick(change.dialog.get(), Qt::Key_Escape);
    QVERIFY(!change.dialog->isVisible());
    QTRY_COMPARE(env->boxes.count(), asked + 2);
    const QString unknown = dialog == QLatin1String("new group")
                                ? NewGroupDialog::unknown_creation_text(services::timed_out_change_text())
                                : services::timed_out_change_text();
    QCOMPARE(env->boxes.texts().mid(asked),
             QStringList({LedgerChangeDialog::closed_in_flight_text(), unknown}));
    QCOMPARE(env->boxes.shown().last().parent, page.get());
    QCOMPARE(reloads, 1);
    if (page_closes) {
        change.dialog.reset();
        page.reset();
    }
    QTRY_VERIFY_WITH_TIMEOUT(client_idle(), 20000); // past the late reply and what it brings
    QCOMPARE(env->boxes.count(), asked + 2);
    QCOMPARE(reloads, page_closes ? 1 : 2);
    QCOMPARE(changes_sent(*env, change.path), 1);
}

// A purchase added from the holdings page that the service stores only when it answers, after the
// time-out: at the time-out the dialog closes, the page reloads (without the fund yet) and one box
// says so; when the reply comes the page reloads again, silently, and lists the fund. The same when
// the answer comes after the transfer's idle limit but within its total limit (twice the idle
// one), while the connection stays silent: the change is still heard, and the page lists the fund
// when it is answered, not at a look long after.
void TestLedgerChanges::late_purchase_shows_when_answered_data()
{
    QTest::addColumn<int>("idle_limit_ms"); // 0: the client's own
    QTest::addColumn<int>("answer_ms");
    QTest::newRow("within the idle limit") << 0 << 1500;
    QTest::newRow("past the idle limit, within the total limit") << 1500 << 2200;
}

void TestLedgerChanges::late_purchase_shows_when_answered()
{
    QFETCH(int, idle_limit_ms);
    QFETCH(int, answer_ms);
    if (idle_limit_ms > 0)
        net::ServiceClient::set_default_timeout(idle_limit_ms);
    services::set_recheck_after_cut_ms(60000); // a look after a cut comes too late to show it
    const auto restore = qScopeGuard([] {
        net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS);
        services::set_recheck_after_cut_ms(-1);
    });
    std::unique_ptr<HoldingDetailWidget> holdings = holdings_page(*env, 2);
    QVERIFY(holdings);
    const QString path = QStringLiteral("/fund_ledger/%1/transactions").arg(env->ledger_id);
    ServiceFault slow;
    slow.delay_ms = answer_ms;
    slow.route_after_delay = true;
    env->service->set_fault(path, slow);
    env->boxes.clear();
    bool sent = false;
    when_modal<TransactionDialog>([&sent](TransactionDialog *dialog) {
        dialog->code_edit->setText("000003");
        dialog->name_edit->setText(QStringLiteral("青岚货币"));
        dialog->amount_edit->setText("500");
        dialog->nav_edit->setText("1.0000");
        dialog->shares_edit->setText("500.00");
        QTest::mouseClick(dialog->button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
        sent = true;
        end_later(dialog);
    });
    QTest::mouseClick(holdings->btn_add, Qt::LeftButton); // returns when the dialog has closed
    QVERIFY(sent);
    QTRY_COMPARE(env->boxes.texts(), QStringList{services::timed_out_change_text()});
    QCOMPARE(env->boxes.shown().first().parent, holdings.get());
    QTRY_COMPARE(holdings_loads(*env), 2);
    // The reload is handled: only the purchase is still heard.
    QTRY_VERIFY(client_idle_but(path));
    QCOMPARE(holding_row(*holdings, "000003"), nullptr);
    QCOMPARE(holdings->holding_tree->topLevelItemCount(), 2);

    QTRY_VERIFY_WITH_TIMEOUT(holding_row(*holdings, "000003"), 5000);
    save_shot(holdings.get(), "late_purchase_listed");
    QCOMPARE(holdings_loads(*env), 3);
    QCOMPARE(env->boxes.count(), 1);
    QCOMPARE(changes_sent(*env, path), 1);
}

// Return in a field of the form moves on and sends nothing; Return on OK sends.
void TestLedgerChanges::return_in_field_sends_nothing_data()
{
    QTest::addColumn<QString>("dialog");
    for (const char *name : {"purchase", "redemption", "conversion", "dividend", "ledger", "new group"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestLedgerChanges::return_in_field_sends_nothing()
{
    QFETCH(QString, dialog);
    Change change = open_change(dialog);
    QVERIFY(change.dialog && change.field);
    QVERIFY(QTest::qWaitForWindowActive(change.dialog.get()));
    change.field->setFocus();
    QTest::keyClick(change.field, Qt::Key_Return);
    QTest::keyClick(change.field, Qt::Key_Enter);
    QTRY_VERIFY(client_idle());
    QCOMPARE(changes_sent(*env, change.path), 0);
    QVERIFY(change.dialog->isVisible());
    QVERIFY(change.dialog->focusWidget() != change.field);

    change.send->setFocus();
    QTest::keyClick(change.send, Qt::Key_Return);
    QTRY_COMPARE(changes_sent(*env, change.path), 1);
    QTRY_COMPARE(change.dialog->result(), int(QDialog::Accepted));
}

QTEST_MAIN(TestLedgerChanges)
#include "tst_ledger_changes.moc"
