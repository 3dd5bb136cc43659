// The ledger page against the stand-in service: routing of the ledger choice, the ledger selector,
// and the paged transaction records with their filters, row menu and deletion.

#include "client_idle.h"
#include "ledger_page_flow.h"
#include "ledger_test_env.h"
#include "services/ledger_rows.h"
#include "widget_shot.h"

#include "components/view_notice.h"
#include "fund_ledger/account_summary_widget.h"
#include "fund_ledger/dialogs/ledger_edit_dialog.h"
#include "fund_ledger/fund_ledger_widget.h"
#include "fund_ledger/holding_detail_widget.h"
#include "fund_ledger/ledger_selector_widget.h"
#include "fund_ledger/ledger_view_format.h"
#include "fund_ledger/profit_statistics_widget.h"
#include "fund_ledger/summary_item_widget.h"
#include "fund_ledger/transaction_record_widget.h"
#include "services/ledger_changes.h"
#include "services/ledger_id.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>

using json = nlohmann::ordered_json;
using services::OptionalLedgerId;

static OptionalLedgerId announced(const QList<QVariant> &arguments)
{
    return arguments.at(0).value<OptionalLedgerId>();
}

class TestFundLedgerPage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void routing_data();
    void routing();
    void selector_load_emits_summary_once();
    void selector_keeps_entries_on_bad_reply_data();
    void selector_keeps_entries_on_bad_reply();
    void selector_lists_ledgers_whose_names_do_not_read();
    void manage_dialog_keeps_the_chosen_ledger();
    void ledger_id_wider_than_int();
    void delete_ledger_data();
    void delete_ledger();
    void delete_ledger_failed_reload_told_once();
    void ledger_deleted_summary_fails_on_its_page();
    void records_page_by_page();
    void records_filters_and_query_order();
    void records_superseded_reply_dropped();
    void records_failed_page_is_asked_again();
    void records_failed_page_marked_below_the_rows();
    void records_failure_texts_data();
    void records_failure_texts();
    void records_cells();
    void records_every_row_shown_data();
    void records_every_row_shown();
    void records_measured_again_after_a_new_style();
    void delete_record();
    void modify_dispatch();
    void late_change_reaches_the_page_in_view_data();
    void late_change_reaches_the_page_in_view();

private:
    QString pagination_path() const
    {
        return QStringLiteral("/fund_ledger/%1/transactions_pagination").arg(env->ledger_id);
    }
    // Adds `count` purchases of two funds to the ledger.
    void add_transactions(int count);
    std::unique_ptr<TransactionRecordWidget> records_page();
    void scroll_to_end(TransactionRecordWidget *page);

    std::unique_ptr<LedgerTestEnv> env;
};

void TestFundLedgerPage::init()
{
    env = std::make_unique<LedgerTestEnv>();
    QVERIFY(env->isValid());
}

void TestFundLedgerPage::cleanup()
{
    env.reset();
}

void TestFundLedgerPage::add_transactions(int count)
{
    env->service->with_state([&](ServiceState &state) {
        ServiceState::Holding *a = state.holding_for_fund(env->user.id, env->ledger_id, "000001", "甲基金");
        ServiceState::Holding *b = state.holding_for_fund(env->user.id, env->ledger_id, "000002", "乙基金");
        for (int i = 0; i < count; ++i) {
            ServiceState::Holding *h = i % 2 ? b : a;
            state.add_transaction(*h, json{{"fund_code", h->fund_code.toStdString()},
                                           {"fund_abbr", h->fund_abbr.toStdString()},
                                           {"trade_type", i % 3 == 0 ? "认购" : "申购"},
                                           {"trade_date", "2026-05-01"},
                                           {"trade_amount", 100 + i},
                                           {"trade_shares", 100 + i},
                                           {"trade_net_value", 1.0}});
        }
    });
}

std::unique_ptr<TransactionRecordWidget> TestFundLedgerPage::records_page()
{
    auto page = std::make_unique<TransactionRecordWidget>();
    page->resize(1000, 400);
    page->show();
    page->set_ledger_id(env->ledger_id);
    return page;
}

void TestFundLedgerPage::scroll_to_end(TransactionRecordWidget *page)
{
    QScrollBar *bar = page->transaction_tree->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
}

void TestFundLedgerPage::routing_data()
{
    QTest::addColumn<int>("ledger");
    QTest::addColumn<int>("nav");
    QTest::addColumn<QString>("expected"); // path tail requested after the change
    QTest::newRow("summary") << -1 << 0 << QStringLiteral("statistics");
    QTest::newRow("holdings") << 0 << 0 << QStringLiteral("holdings");
    QTest::newRow("profit") << 0 << 1 << QStringLiteral("holdings");
    QTest::newRow("records") << 0 << 2 << QStringLiteral("transactions_pagination");
}

void TestFundLedgerPage::routing()
{
    QFETCH(int, ledger);
    QFETCH(int, nav);
    QFETCH(QString, expected);
    FundLedgerWidget page(nullptr);
    QCOMPARE(page.objectName(), QStringLiteral("fund_ledger_widget"));
    QTRY_VERIFY(client_idle(&page));            // what building queued has run: a request would be on record
    QCOMPARE(env->service->request_count(), 0); // building sends nothing
    page.nav_button_group->button(nav)->click();
    QCOMPARE(page.content_stack->currentIndex(), nav);
    QTRY_VERIFY(client_idle(&page));
    QCOMPARE(env->service->request_count(), 0); // no ledger yet: the page reloads nothing
    QSignalSpy status(&page, &BasicWidget::status_bar_text_changed);

    const OptionalLedgerId id = ledger == -1 ? OptionalLedgerId() : OptionalLedgerId(env->ledger_id);
    emit page.ledger_selector->ledger_changed(id);
    QCOMPARE(page.current_ledger_id, id);
    QCOMPARE(page.main_stack->currentIndex(), id ? 1 : 0);
    QTRY_VERIFY(env->service->request_count() > 0);
    QTRY_VERIFY(client_idle(&page)); // every request the choice brought is on record
    const QList<ServiceRequest> requests = env->service->requests();
    for (const ServiceRequest &request : requests) {
        const bool summary = request.path.startsWith(QStringLiteral("/fund_ledger/user/"));
        QVERIFY2(!id ? summary : request.path.endsWith(expected), qPrintable(request.path));
    }
    // The hosted pages' status texts come out of the ledger page.
    QTRY_VERIFY(!status.isEmpty());
}

void TestFundLedgerPage::selector_load_emits_summary_once()
{
    env->service->with_state([&](ServiceState &state) {
        state.add_ledger(env->user.id, json{{"ledger_name", "第二账本"}, {"description", ""}});
    });
    LedgerSelectorWidget selector;
    QSignalSpy changed(&selector, &LedgerSelectorWidget::ledger_changed);
    selector.load_ledgers();
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(announced(changed.at(0)), OptionalLedgerId());
    QCOMPARE(selector.ledger_combo->count(), 3);
    QCOMPARE(selector.ledger_combo->itemText(1), QStringLiteral("默认账本"));

    selector.ledger_combo->setCurrentIndex(1);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(announced(changed.at(1)), OptionalLedgerId(env->ledger_id));
    QCOMPARE(selector.current_ledger_id, OptionalLedgerId(env->ledger_id));

    selector.load_ledgers(); // a reload returns to "账户汇总" with one announcement
    QTRY_COMPARE(changed.count(), 3);
    QTRY_VERIFY(client_idle()); // the reload's answer is handled: a second announcement would be out
    QCOMPARE(changed.count(), 3);
    QCOMPARE(announced(changed.at(2)), OptionalLedgerId());
    QCOMPARE(env->service->last_request(QStringLiteral("/fund_ledger/ledgers"))
                 .query_value(QStringLiteral("user_id")),
             QString::number(env->user.id));
    QCOMPARE(env->boxes.count(), 0);
}

void TestFundLedgerPage::selector_keeps_entries_on_bad_reply_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::newRow("null data") << QByteArray(R"({"code":200,"data":null})")
                               << QStringLiteral("加载账本失败: 账本列表为空值");
    QTest::newRow("code") << QByteArray(R"({"code":500,"message":"坏了"})")
                          << QStringLiteral("加载账本失败: 坏了");
    QTest::newRow("code without message")
        << QByteArray(R"({"code":500})") << QStringLiteral("加载账本失败: 未知错误");
}

void TestFundLedgerPage::selector_keeps_entries_on_bad_reply()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    LedgerSelectorWidget selector;
    selector.show(); // on screen: its failures come as boxes
    QSignalSpy changed(&selector, &LedgerSelectorWidget::ledger_changed);
    selector.load_ledgers();
    QTRY_COMPARE(changed.count(), 1);
    env->service->set_reply(QStringLiteral("/fund_ledger/ledgers"), 200, body);
    selector.load_ledgers();
    QTRY_COMPARE(env->boxes.count(), 1);
    QCOMPARE(env->boxes.shown().at(0).title, QStringLiteral("提示"));
    QCOMPARE(env->boxes.texts().at(0), text);
    QCOMPARE(selector.ledger_combo->count(), 2); // the old entries stay
    QCOMPARE(changed.count(), 1);
}

// A ledger whose name is missing or no text is still listed ("--", or a number's digits) and can be
// chosen; only a row without a usable id is left out. No box.
void TestFundLedgerPage::selector_lists_ledgers_whose_names_do_not_read()
{
    env->service->set_reply(QStringLiteral("/fund_ledger/ledgers"), 200,
                            R"({"code":200,"data":[{"id":1,"ledger_name":"A"},{"id":2},)"
                            R"({"id":3,"ledger_name":7},{"ledger_name":"X"},{"id":4,"ledger_name":[1]}]})");
    LedgerSelectorWidget selector;
    QSignalSpy changed(&selector, &LedgerSelectorWidget::ledger_changed);
    selector.load_ledgers();
    QTRY_COMPARE(selector.ledger_combo->count(), 5);
    QStringList entries;
    for (int i = 0; i < selector.ledger_combo->count(); ++i)
        entries << selector.ledger_combo->itemText(i);
    QCOMPARE(entries, (QStringList{"账户汇总", "A", "--", "7", "--"}));
    selector.ledger_combo->setCurrentIndex(2);
    QCOMPARE(announced(changed.last()), OptionalLedgerId(2));
    QCOMPARE(env->boxes.count(), 0);
}

// Runs `inside` once a modal dialog titled `title` is open (polled from its own event loop).
static void when_modal(QObject *context, const QString &title, std::function<void(QDialog *)> inside)
{
    auto *poll = new QTimer(context);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, context, [poll, title, inside]() {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->windowTitle() != title)
            return;
        poll->stop();
        poll->deleteLater();
        inside(dialog);
    });
    poll->start();
}

void TestFundLedgerPage::manage_dialog_keeps_the_chosen_ledger()
{
    int second = 0;
    env->service->with_state([&](ServiceState &state) {
        second = state.add_ledger(env->user.id, json{{"ledger_name", "第二账本"}, {"description", ""}}).id;
        state.add_ledger(env->user.id, json{{"ledger_name", "第三账本"}, {"description", ""}});
    });
    LedgerSelectorWidget selector;
    selector.show();
    selector.load_ledgers();
    QTRY_COMPARE(selector.ledger_combo->count(), 4);
    selector.ledger_combo->setCurrentIndex(2);
    QCOMPARE(selector.current_ledger_id, OptionalLedgerId(second));
    QSignalSpy changed(&selector, &LedgerSelectorWidget::ledger_changed);

    QString highlighted;
    OptionalLedgerId chosen_when_open;
    OptionalLedgerId chosen_after_new;
    when_modal(this, QStringLiteral("账本管理"), [&](QDialog *dialog) {
        const auto close = qScopeGuard([dialog]() { dialog->reject(); });
        QVERIFY(
            QTest::qWaitFor([&]() { return selector.ledger_list && selector.ledger_list->count() == 3; }));
        // The list takes the focus as the user reaches it.
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        selector.ledger_list->setFocus(Qt::TabFocusReason);
        QVERIFY(queued_work_done());
        highlighted = selector.ledger_list->currentItem() ? selector.ledger_list->currentItem()->text() : "";
        chosen_when_open = selector.current_ledger_id;
        // A new ledger: combo and list reload while the dialog is open.
        when_modal(this, QStringLiteral("新建账本"), [](QDialog *edit) {
            auto *form = qobject_cast<LedgerEditDialog *>(edit);
            form->name_edit->setText(QStringLiteral("新账本"));
            form->button_box->button(QDialogButtonBox::Ok)->click();
        });
        selector.btn_new->click();
        QVERIFY(QTest::qWaitFor(
            [&]() { return selector.ledger_combo->count() == 5 && selector.ledger_list->count() == 4; }));
        chosen_after_new = selector.current_ledger_id;
    });
    QTest::mouseClick(selector.btn_manage, Qt::LeftButton);

    QCOMPARE(highlighted, QStringLiteral("第二账本"));
    QCOMPARE(chosen_when_open, OptionalLedgerId(second));
    QCOMPARE(chosen_after_new, OptionalLedgerId(second));
    QCOMPARE(selector.current_ledger_id, OptionalLedgerId(second));
    QCOMPARE(selector.ledger_combo->currentText(), QStringLiteral("第二账本"));
    for (const QList<QVariant> &emitted : changed)
        QCOMPARE(announced(emitted), OptionalLedgerId(second)); // the page never left the chosen ledger
}

void TestFundLedgerPage::ledger_id_wider_than_int()
{
    // An id beyond 32 bits goes from the list through the selector to the page's requests.
    env->service->set_reply(QStringLiteral("/fund_ledger/ledgers"), 200,
                            R"({"code":200,"data":[{"id":"3000000001","ledger_name":"大账本"}]})");
    FundLedgerWidget page(nullptr);
    page.refresh();
    QTRY_COMPARE(page.ledger_selector->ledger_combo->count(), 2);
    QCOMPARE(env->boxes.count(), 0);
    page.ledger_selector->ledger_combo->setCurrentIndex(1);
    QCOMPARE(page.current_ledger_id, OptionalLedgerId(3000000001LL));
    QVERIFY(env->service.wait_for_requests(1, 5000, QStringLiteral("/fund_ledger/3000000001/holdings")));
    page.ledger_selector->ledger_combo->setCurrentIndex(0);
    QCOMPARE(page.current_ledger_id, OptionalLedgerId());
    QCOMPARE(page.main_stack->currentIndex(), 0);
}

void TestFundLedgerPage::delete_ledger_data()
{
    QTest::addColumn<int>("status"); // 0: the stand-in's own answer
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("title"); // of the one box after the question
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("reloads"); // of both lists (one request each), after the manager's own list
    // Told as timed out at the page's time-out, the service storing it only when it answers: the
    // ledger is still listed, and deleting it again asks nothing and sends nothing meanwhile.
    QTest::addColumn<bool>("late");
    QTest::newRow("deleted") << 0 << QByteArray() << QStringLiteral("成功") << QStringLiteral("账本删除成功")
                             << 1 << false;
    QTest::newRow("refused") << 200 << QByteArray(R"({"code":500,"message":"坏了"})")
                             << QStringLiteral("错误") << QStringLiteral("账本删除失败: 坏了") << 0 << false;
    QTest::newRow("server error") << 500 << QByteArray(R"({"code":500})") << QStringLiteral("错误")
                                  << QStringLiteral("账本删除失败: 服务器内部错误（HTTP 500）") << 0 << false;
    // Taken but unreadable: the ledger may be gone, so the lists reload and the user is told.
    QTest::newRow("unreadable answer") << 200 << QByteArray("<html>") << QStringLiteral("警告:")
                                       << services::unknown_change_text() << 1 << false;
    // Reloaded at the time-out and again at its late end.
    QTest::newRow("told as timed out, still heard")
        << 0 << QByteArray() << QStringLiteral("警告:") << services::timed_out_change_text() << 2 << true;
}

void TestFundLedgerPage::delete_ledger()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, reloads);
    QFETCH(bool, late);
    const QString path = QStringLiteral("/fund_ledger/ledger/%1").arg(env->ledger_id);
    if (status != 0)
        env->service->set_reply(path, status, body);
    if (late) {
        ServiceFault slow;
        slow.delay_ms = 1500;
        slow.route_after_delay = true;
        env->service->set_fault(path, slow);
    }
    LedgerSelectorWidget selector;
    selector.show();
    selector.load_ledgers();
    QTRY_COMPARE(selector.ledger_combo->count(), 2);
    const int lists_before = env->service->request_count(QStringLiteral("/fund_ledger/ledgers"));

    when_modal(this, QStringLiteral("账本管理"), [&](QDialog *dialog) {
        const auto close = qScopeGuard([dialog]() { dialog->reject(); });
        QVERIFY(
            QTest::qWaitFor([&]() { return selector.ledger_list && selector.ledger_list->count() == 1; }));
        selector.ledger_list->setCurrentRow(0);
        env->boxes.answer(QMessageBox::Yes);
        selector.btn_delete->click();
        QVERIFY(QTest::qWaitFor([&]() { return env->boxes.count() == 2; }));
        if (!late) {
            // The deletion's end and the lists' reload are handled: a further box would be shown.
            QTRY_VERIFY(client_idle());
        } else {
            // The lists reloaded at the limit, the ledger still in them.
            const QString lists = QStringLiteral("/fund_ledger/ledgers");
            QTRY_VERIFY(env->service->request_count(lists) - lists_before >= 1);
            QTRY_VERIFY(client_idle(&selector, lists));
            QCOMPARE(selector.ledger_list->count(), 1);
            selector.ledger_list->setCurrentRow(0);
            selector.btn_delete->click();
            QCOMPARE(env->boxes.count(), 2);
            // Past the late answer: it and the reload it brings are handled.
            QTRY_VERIFY_WITH_TIMEOUT(client_idle(), 20000);
        }
    });
    QTest::mouseClick(selector.btn_manage, Qt::LeftButton);

    QCOMPARE(env->service->request_count(path), 1);
    QCOMPARE(env->service->last_request(path).method, QByteArray("DELETE"));
    QCOMPARE(env->boxes.count(), 2); // the question, then one box
    QCOMPARE(env->boxes.shown().at(1).title, title);
    QCOMPARE(env->boxes.texts().at(1), text);
    // Both lists are asked again after a deletion that may have happened, by one request.
    QTRY_COMPARE(env->service->request_count(QStringLiteral("/fund_ledger/ledgers")) - lists_before,
                 1 + reloads);
}

// A ledger deletion whose connection is cut, on a service that no longer answers the ledger list
// either: the lists reload and the reload fails. The failure is told once, never in a box on top of
// the one that tells the deletion's outcome.
void TestFundLedgerPage::delete_ledger_failed_reload_told_once()
{
    LedgerSelectorWidget selector;
    selector.show();
    selector.load_ledgers();
    QTRY_COMPARE(selector.ledger_combo->count(), 2);
    const StackedBoxes boxes_up(env->boxes);
    when_modal(this, QStringLiteral("账本管理"), [&](QDialog *dialog) {
        const auto close = qScopeGuard([dialog]() { dialog->reject(); });
        QVERIFY(
            QTest::qWaitFor([&]() { return selector.ledger_list && selector.ledger_list->count() == 1; }));
        env->service->set_drop(QStringLiteral("/fund_ledger/ledger/%1").arg(env->ledger_id));
        env->service->set_drop(QStringLiteral("/fund_ledger/ledgers"));
        selector.ledger_list->setCurrentRow(0);
        env->boxes.answer(QMessageBox::Yes);
        selector.btn_delete->click();
        // The deletion's cut and the reload's are handled: every box they bring is shown.
        QTRY_VERIFY(env->boxes.count() >= 2);
        QTRY_VERIFY(client_idle());
    });
    QTest::mouseClick(selector.btn_manage, Qt::LeftButton);
    // Told in the deletion's box when it comes before that opens, else in one box after it.
    const QStringList told = env->boxes.texts().mid(1).join(QLatin1Char('\n')).split(QLatin1Char('\n'));
    QCOMPARE(told, QStringList{QStringLiteral("连接在完整应答前中断, 结果未知; 重新载入失败：加载账本失败: "
                                              "连接在应答前被关闭, 请稍后刷新核对")});
    QVERIFY(!boxes_up.stacked());
}

// The chosen ledger deleted from "账本管理" on the ledger page: the selector goes back to "账户汇总"
// on its own, and the summary it loads then fails. That load is the program's: the page says so
// (its status line, "重新载入失败, 请刷新" and the reason over its list), and the only box is the
// deletion's.
void TestFundLedgerPage::ledger_deleted_summary_fails_on_its_page()
{
    std::unique_ptr<FundLedgerWidget> ledger_page = open_ledger_page();
    QVERIFY(ledger_page);
    choose_ledger(ledger_page.get(), env->ledger_id);
    LedgerSelectorWidget *selector = ledger_page->ledger_selector;
    AccountSummaryWidget *summary = ledger_page->account_summary_widget;
    QSignalSpy status(summary, &BasicWidget::status_bar_text_changed);
    const QString funds = QStringLiteral("/fund_ledger/user/%1/ledgers-with-holdings").arg(env->user.id);
    const int asked = env->service->request_count(funds);
    when_modal(this, QStringLiteral("账本管理"), [&](QDialog *dialog) {
        const auto close = qScopeGuard([dialog]() { dialog->reject(); });
        QVERIFY(
            QTest::qWaitFor([&]() { return selector->ledger_list && selector->ledger_list->count() == 1; }));
        env->service->set_reply(funds, 500, R"({"code":500,"message":"boom"})");
        selector->ledger_list->setCurrentRow(0);
        env->boxes.answer(QMessageBox::Yes);
        selector->btn_delete->click();
        QVERIFY(QTest::qWaitFor([&]() { return env->service->request_count(funds) > asked; }));
        QVERIFY(QTest::qWaitFor([&]() {
            for (const QList<QVariant> &arguments : std::as_const(status))
                if (arguments.at(0).toString().contains(QStringLiteral("失败")))
                    return true;
            return false;
        }));
    });
    QTest::mouseClick(selector->btn_manage, Qt::LeftButton);
    QCOMPARE(ledger_page->main_stack->currentIndex(), 0); // "账户汇总"
    QCOMPARE(env->boxes.texts(), (QStringList{env->boxes.texts().first(), QStringLiteral("账本删除成功")}));
    QVERIFY(ViewNotice::shown_on(summary->funds_table));
    QCOMPARE(
        ViewNotice::shown_on(summary->funds_table)->text(),
        ViewNotice::reload_failed_text() +
            QStringLiteral("\n查询所有账本基金列表失败: 服务器内部错误（HTTP 500）\n(点击此处重新载入)"));
    QCOMPARE(summary->funds_table->topLevelItemCount(), 0);
}

void TestFundLedgerPage::records_page_by_page()
{
    add_transactions(230);
    auto page = records_page();
    QSignalSpy status(page.get(), &BasicWidget::status_bar_text_changed);
    page->refresh();
    QTRY_COMPARE(page->transaction_tree->topLevelItemCount(), 100);
    // The number of pages shows once a reply has told it.
    QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("开始查询交易记录(1)..."));
    QCOMPARE(status.at(1).at(0).toString(), QStringLiteral("查询交易记录(1/3)完成."));
    // The fund list comes from page 1, sorted by code, with "全部" first.
    QCOMPARE(page->code_combo->count(), 3);
    QCOMPARE(page->code_combo->itemText(1), QStringLiteral("000001-甲基金"));
    QCOMPARE(env->service->request_count(pagination_path()), 1);
    save_shot(page.get(), QStringLiteral("transaction_records"));

    scroll_to_end(page.get());
    QTRY_COMPARE(page->transaction_tree->topLevelItemCount(), 200);
    QCOMPARE(status.at(2).at(0).toString(), QStringLiteral("开始查询交易记录(2/3)..."));
    QCOMPARE(status.at(3).at(0).toString(), QStringLiteral("查询交易记录(2/3)完成."));
    scroll_to_end(page.get());
    QTRY_COMPARE(page->transaction_tree->topLevelItemCount(), 230);
    QCOMPARE(env->service->request_count(pagination_path()), 3);
    scroll_to_end(page.get()); // last page: nothing further
    QTRY_VERIFY(client_idle(page.get()));
    QCOMPARE(env->service->request_count(pagination_path()), 3);
    QCOMPARE(env->boxes.count(), 0);
}

void TestFundLedgerPage::records_filters_and_query_order()
{
    add_transactions(20);
    auto page = records_page();
    page->refresh();
    QTRY_COMPARE(page->transaction_tree->topLevelItemCount(), 20);
    page->type_combo->setCurrentIndex(1); // 申购
    QTRY_COMPARE(env->service->request_count(pagination_path()), 2);
    page->code_combo->setCurrentIndex(2); // 000002
    QTRY_COMPARE(env->service->request_count(pagination_path()), 3);
    const ServiceRequest last = env->service->last_request(pagination_path());
    QCOMPARE(last.query.toString(QUrl::FullyDecoded),
             QStringLiteral("trade_type=申购&fund_code=000002&page=1&page_size=100"));
    QTRY_VERIFY(page->transaction_tree->topLevelItemCount() > 0);
    for (int i = 0; i < page->transaction_tree->topLevelItemCount(); ++i) {
        QCOMPARE(page->transaction_tree->topLevelItem(i)->text(0), QStringLiteral("000002"));
        QCOMPARE(page->transaction_tree->topLevelItem(i)->text(2), QStringLiteral("申购"));
    }
    QCOMPARE(page->code_combo->count(), 3); // the fund list is kept

    // A refresh drops the fund filter and rebuilds the fund list; the type filter stays.
    page->refresh();
    QTRY_COMPARE(env->service->request_count(pagination_path()), 4);
    QCOMPARE(env->service->last_request(pagination_path()).query.toString(QUrl::FullyDecoded),
             QStringLiteral("trade_type=申购&page=1&page_size=100"));
    QTRY_COMPARE(page->code_combo->count(), 3);
    QCOMPARE(page->code_combo->currentIndex(), 0);
}

void TestFundLedgerPage::records_superseded_reply_dropped()
{
    add_transactions(20);
    auto page = records_page();
    env->service->set_delay(pagination_path(), 300, 1);
    page->refresh(); // slow, all types
    QTRY_COMPARE(env->service->request_count(pagination_path()), 1);
    page->type_combo->setCurrentIndex(2); // 认购: answered first
    QTRY_COMPARE(env->service->request_count(pagination_path()), 2);
    QTRY_VERIFY(page->transaction_tree->topLevelItemCount() > 0);
    QTRY_VERIFY(client_idle(page.get())); // the slow reply has arrived and is handled
    for (int i = 0; i < page->transaction_tree->topLevelItemCount(); ++i)
        QCOMPARE(page->transaction_tree->topLevelItem(i)->text(2), QStringLiteral("认购"));
}

void TestFundLedgerPage::records_failed_page_is_asked_again()
{
    add_transactions(150);
    auto page = records_page();
    page->refresh();
    QTRY_COMPARE(page->transaction_tree->topLevelItemCount(), 100);
    env->service->set_reply(pagination_path(), 200, R"({"code":500,"message":"忙"})", 1);
    scroll_to_end(page.get());
    QTRY_COMPARE(env->boxes.count(), 1);
    QCOMPARE(page->paging.page(), 1);
    page->transaction_tree->verticalScrollBar()->setValue(0);
    scroll_to_end(page.get());
    QTRY_COMPARE(page->transaction_tree->topLevelItemCount(), 150);
    QCOMPARE(env->service->last_request(pagination_path()).query_value(QStringLiteral("page")),
             QStringLiteral("2"));
}

// A further page that fails leaves the rows read so far and says so below them, with its reason; a
// click there, once the service answers again, brings that page under the rows.
void TestFundLedgerPage::records_failed_page_marked_below_the_rows()
{
    add_transactions(150);
    auto page = records_page();
    page->refresh();
    QTRY_COMPARE(page->transaction_tree->topLevelItemCount(), 100);
    env->service->set_reply(pagination_path(), 500, "{}");
    scroll_to_end(page.get());
    // The failure in place below the rows (not over them: they stay readable).
    const auto below_rows = [&page]() -> ViewNotice * {
        for (ViewNotice *notice : page->findChildren<ViewNotice *>())
            if (notice->isVisible() && notice->state() == ViewNotice::State::Failed &&
                notice->parentWidget() != page->transaction_tree)
                return notice;
        return nullptr;
    };
    QTRY_VERIFY(below_rows());
    QCOMPARE(below_rows()->text(),
             ViewNotice::load_failed_text() +
                 QStringLiteral("\n交易记录查询请求失败: 服务器内部错误（HTTP 500）\n(点击此处重新载入)"));
    QVERIFY(!ViewNotice::shown_on(page->transaction_tree));
    QVERIFY(below_rows()->mapTo(page.get(), QPoint(0, 0)).y() >=
            page->transaction_tree->mapTo(page.get(), QPoint(0, page->transaction_tree->height())).y());
    QCOMPARE(page->transaction_tree->topLevelItemCount(), 100);
    QCOMPARE(page->paging.page(), 1);
    QCOMPARE(env->boxes.count(), 1);

    env->service->clear_fault(pagination_path());
    QTest::mouseClick(below_rows(), Qt::LeftButton);
    QTRY_COMPARE(page->transaction_tree->topLevelItemCount(), 150);
    QCOMPARE(env->service->last_request(pagination_path()).query_value(QStringLiteral("page")),
             QStringLiteral("2"));
    QTRY_VERIFY(!below_rows());
    QCOMPARE(env->boxes.count(), 1);
}

void TestFundLedgerPage::records_failure_texts_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::newRow("code") << 200 << QByteArray(R"({"code":500,"message":"坏了"})")
                          << QStringLiteral("查询交易记录请求返回错误: 坏了");
    QTest::newRow("no message") << 200 << QByteArray(R"({"code":500})")
                                << QStringLiteral("查询交易记录请求返回错误: 未知错误");
    QTest::newRow("not json") << 200 << QByteArray("<html>")
                              << QStringLiteral("解析交易记录响应失败: 返回内容不是有效的 JSON");
    QTest::newRow("text page count")
        << 200
        << QByteArray(R"({"code":200,"result":{"page":1,"page_size":100,"page_count":"x",)"
                      R"("data":[]}})")
        << QStringLiteral("解析交易记录响应失败: result 字段 page_count 不是整数");
    QTest::newRow("network") << 404 << QByteArray("{}")
                             << QStringLiteral("交易记录查询请求失败: 请求的内容不存在（HTTP 404）");
}

void TestFundLedgerPage::records_failure_texts()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    auto page = records_page();
    QSignalSpy texts(page.get(), &BasicWidget::status_bar_text_changed);
    env->service->set_reply(pagination_path(), status, body);
    page->refresh();
    QTRY_COMPARE(env->boxes.count(), 1);
    QCOMPARE(env->boxes.texts().at(0), text);
    QCOMPARE(texts.last().at(0).toString(), env->boxes.texts().at(0));
    QCOMPARE(page->transaction_tree->topLevelItemCount(), 0);
}

void TestFundLedgerPage::records_cells()
{
    TransactionRecordWidget page;
    const json rows = json::parse(R"([
        {"id":1,"fund_code":"000001","trade_type":"转出","trade_amount":"12.345","trade_shares":0,"fee":null,
         "target_fund_code":"000002","target_amount":-3,"target_shares":"4.5"},
        null, {},
        {"id":2,"fund_abbr":"<b>x</b>"},
        {"id":3,"fund_code":"000001","trade_type":"转出","target_fund_code":13515}])");
    QList<services::LedgerTransaction> records;
    for (const json &row : rows)
        records.append(services::read_ledger_transaction(row));
    page.update_transaction_table(records);
    QCOMPARE(page.transaction_tree->topLevelItemCount(), 3);
    // A code sent as a number (its leading zeros lost) is no code: "--".
    QCOMPARE(page.transaction_tree->topLevelItem(2)->text(8), QStringLiteral("--"));
    const QTreeWidgetItem *a = page.transaction_tree->topLevelItem(0);
    QCOMPARE(a->text(5), QStringLiteral("¥12.35"));
    QCOMPARE(a->text(6), QStringLiteral("-"));
    QCOMPARE(a->text(7), QStringLiteral("¥0.00"));
    QCOMPARE(a->text(10), QStringLiteral("¥-3.00"));
    QCOMPARE(a->text(11), QStringLiteral("4.50"));
    QCOMPARE(a->text(0), QStringLiteral("000001"));
    QCOMPARE(a->text(8), QStringLiteral("000002"));
    QCOMPARE(ledger_view::row_transaction(a)->id, std::optional<qint64>(1));
    QCOMPARE(ledger_view::row_transaction(a)->trade.trade_type, QStringLiteral("转出"));
    QCOMPARE(page.transaction_tree->topLevelItem(1)->text(5), QStringLiteral("¥0.00"));
    QCOMPARE(page.transaction_tree->topLevelItem(1)->text(1), QStringLiteral("<b>x</b>"));
}

// Every row of a page is listed, whatever its values: one of the wrong kind reads "--" and one
// status line counts such rows; a no-value text reads "--" without a status line; an absent or
// null value shows what the list shows for it; no box. A fund code that is no text of six digits
// reads "--" and is never used where the code is needed: it is no filter of the fund list, and its
// row's menu offers "删除" (by the record's id) but not "修改".
void TestFundLedgerPage::records_every_row_shown_data()
{
    QTest::addColumn<QString>("fault"); // how the stand-in changes the page's first row
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("unreadable");
    QTest::newRow("amount an object") << "value"
                                      << "trade_amount" << QByteArray(R"({"v":1})") << 5 << "--" << true;
    QTest::newRow("amount null") << "null"
                                 << "trade_amount" << QByteArray() << 5 << "¥0.00" << false;
    QTest::newRow("amount a no-value mark") << "value"
                                            << "trade_amount" << QByteArray(R"("--")") << 5 << "--" << false;
    QTest::newRow("shares empty text") << "value"
                                       << "trade_shares" << QByteArray(R"("")") << 6 << "--" << false;
    QTest::newRow("shares a text") << "value"
                                   << "trade_shares" << QByteArray(R"("abc")") << 6 << "--" << true;
    QTest::newRow("code a list") << "value"
                                 << "fund_code" << QByteArray(R"(["000001"])") << 0 << "--" << true;
    QTest::newRow("code a number") << "value"
                                   << "fund_code" << QByteArray("4742") << 0 << "--" << true;
    QTest::newRow("code of five digits") << "value"
                                         << "fund_code" << QByteArray(R"("04742")") << 0 << "--" << true;
    QTest::newRow("code a no-value mark") << "value"
                                          << "fund_code" << QByteArray(R"("--")") << 0 << "--" << true;
    QTest::newRow("date an object") << "value"
                                    << "trade_date" << QByteArray(R"({})") << 3 << "--" << true;
    QTest::newRow("no shares") << "drop"
                               << "trade_shares" << QByteArray() << 6 << "-" << false;
}

void TestFundLedgerPage::records_every_row_shown()
{
    QFETCH(QString, fault);
    QFETCH(QString, key);
    QFETCH(QByteArray, value);
    QFETCH(int, column);
    QFETCH(QString, shown);
    QFETCH(bool, unreadable);
    add_transactions(3);
    if (fault == QStringLiteral("value"))
        env->service->set_row_values(pagination_path(), {{key, value}}, 0);
    else if (fault == QStringLiteral("null"))
        env->service->set_null_keys(pagination_path(), {key}, 0);
    else
        env->service->set_dropped_keys(pagination_path(), {key}, 0);

    // The ledger page, the ledger chosen in its selector, then "交易记录".
    FundLedgerWidget page(nullptr);
    page.resize(1400, 800);
    page.show();
    page.refresh();
    QComboBox *ledgers = page.ledger_selector->ledger_combo;
    QTRY_VERIFY(ledgers->count() >= 2);
    // The account summary it opens on has its three replies.
    QTRY_COMPARE(page.account_summary_widget->funds_table->topLevelItemCount(), 1);
    QTRY_COMPARE(page.account_summary_widget->grid_layout->count(), 1);
    QTRY_VERIFY(page.account_summary_widget->line_series->count() > 0);
    ledgers->setCurrentIndex(1);
    QTRY_COMPARE(page.holding_widget->holding_tree->topLevelItemCount(), 2);
    QSignalSpy status(&page, &BasicWidget::status_bar_text_changed);
    page.nav_button_group->button(2)->click();
    QTreeWidget *tree = page.transaction_widget->transaction_tree;
    QTRY_COMPARE(tree->topLevelItemCount(), 3);
    QCOMPARE(tree->topLevelItem(0)->text(column), shown);
    const QString line = QStringLiteral("1条记录含无法读取的数值");
    if (unreadable)
        QCOMPARE(status.last().at(0).toString(), line);
    else
        QVERIFY(!status.contains(QVariantList{line}));
    QCOMPARE(env->boxes.count(), 0);

    // The fund list offers only six-digit codes as filters.
    QComboBox *funds = page.transaction_widget->code_combo;
    QVERIFY(funds->count() >= 2);
    for (int i = 1; i < funds->count(); ++i)
        QVERIFY2(services::is_usable_fund_code(funds->itemData(i).toString()),
                 qPrintable(funds->itemText(i)));
    // The row's menu: "修改" only while its code reads.
    QStringList enabled;
    QTimer::singleShot(100, &page, [&enabled] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (const QAction *action : menu->actions())
                if (action->isEnabled())
                    enabled << action->text();
            menu->close();
        }
    });
    page.transaction_widget->show_context_menu(tree->visualItemRect(tree->topLevelItem(0)).center());
    QTRY_VERIFY(!enabled.isEmpty()); // the menu has been read
    QCOMPARE(enabled, key == QStringLiteral("fund_code")
                          ? QStringList{QStringLiteral("删除")}
                          : (QStringList{QStringLiteral("修改"), QStringLiteral("删除")}));
}

void TestFundLedgerPage::records_measured_again_after_a_new_style()
{
    TransactionRecordWidget page;
    page.resize(1000, 400);
    page.show();
    QList<services::LedgerTransaction> records;
    records.append(services::read_ledger_transaction(json::parse(R"({"id":1,"fund_abbr":"一只基金"})")));
    page.update_transaction_table(records);
    QTreeWidget *tree = page.transaction_tree;
    // The column fit the list does after a page, measured through its delegate.
    const auto fitted = [tree] {
        tree->resizeColumnToContents(1);
        return tree->columnWidth(1);
    };
    const int before = fitted();
    QVERIFY(before > 0);
    // Wider item padding: the cell is measured again, not answered from the earlier size.
    tree->setStyleSheet(tree->styleSheet() + QStringLiteral(" QTreeView::item { padding: 2px 60px; }"));
    QTRY_VERIFY2(fitted() >= before + 100, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(fitted())));
}

void TestFundLedgerPage::delete_record()
{
    add_transactions(3);
    auto page = records_page();
    page->refresh();
    QTRY_COMPARE(page->transaction_tree->topLevelItemCount(), 3);
    const services::LedgerTransaction record =
        *ledger_view::row_transaction(page->transaction_tree->topLevelItem(0));
    const QString path = QStringLiteral("/fund_ledger/transactions/%1").arg(*record.id);

    env->boxes.answer(QMessageBox::Cancel);
    page->on_delete(record);
    QTRY_VERIFY(client_idle(page.get()));
    QCOMPARE(env->service->request_count(path), 0);
    QCOMPARE(env->boxes.texts().at(0),
             QStringLiteral("确定要删除这条交易记录吗？\n000001 甲基金  申购  2026-05-01  ¥102.00"));

    env->service->set_delay(path, 200, 1);
    page->on_delete(record);
    QTRY_COMPARE(env->service->request_count(path), 1); // sent from the question's answer
    page->on_delete(record);                            // a second delete of the same record is not sent
    QTRY_COMPARE(env->boxes.count(), 3);                // one question, then the success box
    QCOMPARE(env->boxes.texts().last(), QStringLiteral("交易记录删除成功"));
    QCOMPARE(env->service->request_count(path), 1);
    QTRY_COMPARE(page->transaction_tree->topLevelItemCount(), 2);
}

void TestFundLedgerPage::modify_dispatch()
{
    TransactionRecordWidget page;
    page.set_ledger_id(env->ledger_id);
    page.on_modify(services::read_ledger_transaction(json{{"id", 5}, {"trade_type", "转入"}}));
    QCOMPARE(env->boxes.texts(),
             QStringList{QStringLiteral("暂不支持基金转入修改，请在转出记录处进行修改。")});
    // A dividend opens its own dialog in edit mode.
    QString opened;
    QTimer::singleShot(0, &page, [&opened] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = modal->windowTitle();
            qobject_cast<QDialog *>(modal)->reject();
        }
    });
    page.on_modify(services::read_ledger_transaction(json{{"id", 5}, {"trade_type", "分红"}}));
    QCOMPARE(opened, QStringLiteral("修改分红记录"));
    page.on_modify(services::read_ledger_transaction(json{{"trade_type", "申购"}})); // no id: nothing
    QCOMPARE(env->boxes.count(), 1);
    // Empty space offers no menu.
    page.resize(800, 400);
    page.show();
    page.show_context_menu(QPoint(10, 300));
    QCOMPARE(env->boxes.count(), 1);
}

// A purchase from "持仓明细" that the service stores only when it answers, after the time-out; the
// user has gone on to another page meanwhile. When the late reply ends the change, the page in
// view loads again at once and shows the purchase.
void TestFundLedgerPage::late_change_reaches_the_page_in_view_data()
{
    QTest::addColumn<int>("nav"); // -1: "账户汇总"
    QTest::newRow("收益分析") << 1;
    QTest::newRow("交易记录") << 2;
    QTest::newRow("账户汇总") << -1;
}

void TestFundLedgerPage::late_change_reaches_the_page_in_view()
{
    QFETCH(int, nav);
    env->service->set_reply(HISTORY, 200, R"({"code":200,"data":[]})");
    env->add_holding(QStringLiteral("000001"), QStringLiteral("甲"), 97);
    std::unique_ptr<FundLedgerWidget> page = open_ledger_page();
    QVERIFY(page);
    choose_ledger(page.get(), env->ledger_id);
    QTRY_COMPARE(page->holding_widget->holding_tree->topLevelItemCount(), 1);
    ServiceFault slow;
    slow.delay_ms = 1500;
    slow.route_after_delay = true;
    env->service->set_fault(QStringLiteral("/fund_ledger/%1/transactions").arg(env->ledger_id), slow);
    QVERIFY(buy_with_add_fund(page->holding_widget, QStringLiteral("000003"), 300));
    QTRY_COMPARE(env->boxes.texts(), QStringList{services::timed_out_change_text()});
    const QString before = service_total(*env, env->ledger_id);
    if (nav >= 0)
        navigate(page.get(), nav);
    else
        page->ledger_selector->ledger_combo->setCurrentIndex(0);

    const auto shows_purchase = [&] {
        if (nav == 1)
            return page->profit_widget->total_asset_widget->value_label->text() ==
                       service_total(*env, env->ledger_id) &&
                   service_total(*env, env->ledger_id) != before;
        if (nav == 2) {
            QTreeWidget *tree = page->transaction_widget->transaction_tree;
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                const auto record = ledger_view::row_transaction(tree->topLevelItem(i));
                if (record && record->trade.fund_code == QStringLiteral("000003"))
                    return true;
            }
            return false;
        }
        for (const AccountSummaryWidget::FundRecord &fund : page->account_summary_widget->all_funds)
            if (fund.fund_code == QStringLiteral("000003"))
                return true;
        return false;
    };
    // The page in view has loaded: only the purchase is still heard.
    const QString change = QStringLiteral("/fund_ledger/%1/transactions").arg(env->ledger_id);
    QTRY_VERIFY(env->service->request_count(change) == 1 && client_idle_but(change));
    QVERIFY(!shows_purchase()); // not stored yet
    // The service stores it at 1.5 s; the late answer's reload then loads the page in view (a busy
    // machine takes its time over both).
    QTRY_VERIFY_WITH_TIMEOUT(shows_purchase(), 20000);
    QCOMPARE(env->boxes.count(), 1);
}

QTEST_MAIN(TestFundLedgerPage)
#include "tst_fund_ledger_page.moc"
