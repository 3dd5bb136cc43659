// What the ledger's pages show when a reload of figures they already show fails, and the way back:
// "持仓明细" reloaded by "刷新", by a return to the page and after a change heard elsewhere; the
// ledger list failing under "刷新"; and "资产详情" open while a change of its holding is answered.
// Whatever the way, old figures are never left readable as current: the view says in place that its
// load failed, with the reason and a click that loads again, and that click brings the figures back
// with the chosen holding still chosen.

#include "client_idle.h"
#include "ledger_page_flow.h"
#include "ledger_test_env.h"
#include "opened_dialog.h"
#include "service_fault.h"

#include "common/service_client.h"
#include "components/view_notice.h"
#include "fund_ledger/account_summary_widget.h"
#include "fund_ledger/dialogs/asset_detail_dialog.h"
#include "fund_ledger/dialogs/transaction_dialog.h"
#include "fund_ledger/fund_ledger_widget.h"
#include "fund_ledger/holding_detail_widget.h"
#include "fund_ledger/ledger_selector_widget.h"
#include "fund_ledger/ledger_view_format.h"
#include "fund_ledger/profit_statistics_widget.h"
#include "fund_ledger/summary_item_widget.h"
#include "fund_ledger/transaction_record_widget.h"
#include "options/option_config.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <optional>

using json = nlohmann::ordered_json;

namespace {

// The signs laid over `view` (on it or on its viewport) that the user sees: "载入中…" while its
// figures are on their way, or that its load failed.
QList<QLabel *> over(QWidget *view)
{
    QList<QLabel *> found;
    QList<QWidget *> parents{view};
    if (auto *area = qobject_cast<QAbstractScrollArea *>(view))
        parents << area->viewport();
    for (QWidget *parent : std::as_const(parents)) {
        for (QLabel *label : parent->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
            if (!label->isVisibleTo(view->window()))
                continue;
            if (label->text().startsWith(QStringLiteral("载入中")) ||
                label->text().contains(QStringLiteral("载入失败")))
                found << label;
        }
    }
    return found;
}

// What the signs over `view` say, one text each.
QStringList said_over(QWidget *view)
{
    QStringList texts;
    for (const QLabel *label : over(view))
        texts << label->text();
    return texts;
}

// The text over `view` that says its load failed (empty while none does).
QString failure_over(QWidget *view)
{
    for (const QString &text : said_over(view))
        if (text.contains(QStringLiteral("载入失败")))
            return text;
    return {};
}

// Whether the rows of `tree` can be read: it has some and nothing over it covers them.
bool rows_readable(QTreeWidget *tree)
{
    if (tree->topLevelItemCount() == 0)
        return false;
    const QRect rows(tree->viewport()->mapToGlobal(QPoint(0, 0)), tree->viewport()->size());
    for (QWidget *widget : over(tree)) {
        const QRect covered(widget->mapToGlobal(QPoint(0, 0)), widget->size());
        if (covered.contains(rows))
            return false;
    }
    return true;
}

// Clicks the sign of the failure over `view`, which loads it again.
void click_reload(QWidget *view)
{
    for (QLabel *label : over(view)) {
        if (label->text().contains(QStringLiteral("载入失败"))) {
            QTest::mouseClick(label, Qt::LeftButton);
            return;
        }
    }
}

QStringList tiles(const HoldingDetailWidget &page)
{
    QStringList values;
    for (const SummaryItemWidget *tile : {page.total_asset_widget, page.total_profit_widget,
                                          page.total_profit_rate_widget, page.daily_profit_widget})
        values << tile->value;
    return values;
}

QTreeWidgetItem *row_for(QTreeWidget *tree, const QString &code)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const std::optional<services::LedgerHolding> holding =
            ledger_view::row_holding(tree->topLevelItem(i));
        if (holding && holding->fund_code == code)
            return tree->topLevelItem(i);
    }
    return nullptr;
}

QString current_code(QTreeWidget *tree)
{
    const std::optional<services::LedgerHolding> holding = ledger_view::row_holding(tree->currentItem());
    return holding ? holding->fund_code : QString();
}

bool said(const QSignalSpy &status, const QString &part)
{
    for (const QList<QVariant> &arguments : status)
        if (arguments.at(0).toString().contains(part))
            return true;
    return false;
}

} // namespace

class TestLedgerReloads : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void failed_holdings_reload_marks_the_rows_data();
    void failed_holdings_reload_marks_the_rows();
    void failed_ledger_list_refresh_marks_the_page_data();
    void failed_ledger_list_refresh_marks_the_page();
    void summary_refresh_failure_says_why_in_place_data();
    void summary_refresh_failure_says_why_in_place();
    void asset_detail_follows_a_late_change();
    void chosen_record_kept_through_a_failed_refresh_data();
    void chosen_record_kept_through_a_failed_refresh();

private:
    QString path(const QString &tail) const
    {
        return QStringLiteral("/fund_ledger/%1/%2").arg(env->ledger_id).arg(tail);
    }
    // The ledger page on the environment's ledger, its two holdings listed, "000002" chosen.
    std::unique_ptr<FundLedgerWidget> holdings_shown();

    std::unique_ptr<LedgerTestEnv> env;
};

void TestLedgerReloads::init()
{
    env = std::make_unique<LedgerTestEnv>();
    QVERIFY(env->isValid());
    env->add_holding(QStringLiteral("000001"), QStringLiteral("青岚"), 100);
    env->add_holding(QStringLiteral("000002"), QStringLiteral("远帆"), 300);
}

void TestLedgerReloads::cleanup()
{
    env.reset();
}

std::unique_ptr<FundLedgerWidget> TestLedgerReloads::holdings_shown()
{
    std::unique_ptr<FundLedgerWidget> ledger_page = open_ledger_page();
    if (!ledger_page)
        return nullptr;
    choose_ledger(ledger_page.get(), env->ledger_id);
    QTreeWidget *tree = ledger_page->holding_widget->holding_tree;
    if (!QTest::qWaitFor([tree] { return row_for(tree, "000002") && rows_readable(tree); }))
        return nullptr;
    QTreeWidgetItem *row = row_for(tree, "000002");
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(row).center());
    if (current_code(tree) != QStringLiteral("000002"))
        return nullptr;
    return ledger_page;
}

// "持仓明细" shows its holdings in one of its views (列表显示, 分组显示, 分类显示), one chosen; its
// reload fails. However it was reloaded, the rows from before are no more readable as current (the
// tree says in place that its reload failed, with the reason; the tiles read "--"), and the status
// line says it; a box only for a reload the user asked for on the page in view. A click on the sign
// loads again: the rows are back in the same view, the chosen holding still chosen.
void TestLedgerReloads::failed_holdings_reload_marks_the_rows_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<int>("mode");
    for (const bool cut : {false, true}) {
        const char *kind = cut ? ", cut" : ", 500";
        QTest::newRow(qPrintable(QStringLiteral("刷新") + kind))
            << QStringLiteral("refresh") << cut << 1 << 0;
        QTest::newRow(qPrintable(QStringLiteral("back to the page") + kind))
            << QStringLiteral("return") << cut << 1 << 0;
        QTest::newRow(qPrintable(QStringLiteral("a change heard elsewhere") + kind))
            << QStringLiteral("elsewhere") << cut << 0 << 0;
    }
    for (const int mode : {1, 2}) {
        const QString view = mode == 1 ? QStringLiteral("分组显示, ") : QStringLiteral("分类显示, ");
        QTest::newRow(qPrintable(view + QStringLiteral("刷新, 500")))
            << QStringLiteral("refresh") << false << 1 << mode;
        QTest::newRow(qPrintable(view + QStringLiteral("back to the page, 500")))
            << QStringLiteral("return") << false << 1 << mode;
    }
}

void TestLedgerReloads::failed_holdings_reload_marks_the_rows()
{
    QFETCH(QString, how);
    QFETCH(bool, cut);
    QFETCH(int, boxes);
    QFETCH(int, mode);
    std::unique_ptr<FundLedgerWidget> ledger_page = holdings_shown();
    QVERIFY(ledger_page);
    HoldingDetailWidget *page = ledger_page->holding_widget;
    QTreeWidget *tree = page->holding_tree;
    if (mode != 0) {
        // The view chosen as the user does, the holding still chosen in it.
        page->mode_combo->setFocus();
        for (int step = 0; step < mode; ++step)
            QTest::keyClick(page->mode_combo, Qt::Key_Down);
        QTRY_VERIFY(tree->columnCount() == (mode == 1 ? 15 : 16) && rows_readable(tree) &&
                    !tiles(*page).contains(QStringLiteral("--")));
        QCOMPARE(current_code(tree), QStringLiteral("000002"));
    }
    QVERIFY(!tiles(*page).contains(QStringLiteral("--")));
    const QString holdings = path(mode == 1 ? QStringLiteral("holding-groups") : QStringLiteral("holdings"));
    if (cut)
        env->service->set_drop(holdings);
    else
        env->service->set_reply(holdings, 500, R"({"code":500,"message":"服务异常"})");
    const int asked = env->service->request_count(holdings);
    QSignalSpy status(ledger_page.get(), &BasicWidget::status_bar_text_changed);
    if (how == QLatin1String("refresh")) {
        QTest::mouseClick(ledger_page->ledger_selector->btn_refresh, Qt::LeftButton);
    } else if (how == QLatin1String("return")) {
        navigate(ledger_page.get(), 1);
        QTRY_VERIFY(ledger_page->profit_widget->isVisible());
        navigate(ledger_page.get(), 0);
    } else {
        // A change of the ledger whose page has gone, heard late: the ledger page in view reloads.
        ledger_page->on_ledger_data_changed(nullptr, services::LedgerId(env->ledger_id));
    }
    QTRY_VERIFY(env->service->request_count(holdings) > asked);
    QTRY_VERIFY_WITH_TIMEOUT(!failure_over(tree).isEmpty(), 10000);
    const QString reason =
        mode == 1 ? QStringLiteral("查询持仓分组请求失败") : QStringLiteral("请求持仓列表数据失败");
    QVERIFY2(failure_over(tree).contains(reason), qPrintable(failure_over(tree)));
    QVERIFY(failure_over(tree).contains(QStringLiteral("重新载入失败")));
    QVERIFY(!rows_readable(tree));
    QCOMPARE(tiles(*page), QStringList(4, QStringLiteral("--")));
    QVERIFY(said(status, reason));
    // Nothing more comes once the failure is told.
    QTRY_VERIFY(client_idle());
    QCOMPARE(env->boxes.count(), boxes);
    if (boxes > 0)
        QVERIFY(env->boxes.texts().first().contains(reason));

    env->service->clear_fault(holdings);
    click_reload(tree);
    QTRY_VERIFY_WITH_TIMEOUT(rows_readable(tree), 10000);
    QVERIFY(failure_over(tree).isEmpty());
    QCOMPARE(page->mode_combo->currentIndex(), mode);
    QCOMPARE(tree->columnCount(), mode == 1 ? 15 : mode == 2 ? 16 : 14);
    QCOMPARE(current_code(tree), QStringLiteral("000002"));
    QVERIFY(!tiles(*page).contains(QStringLiteral("--")));
    QCOMPARE(env->boxes.count(), boxes);
}

// "刷新" while the ledger list fails: the page in view has not been read again, so its figures are
// not shown as current (the failure in place, with the reason); one box, as the user asked on the
// page in view. A click on the sign runs "刷新" again: the list and the page are back, on the same
// ledger, the chosen holding still chosen. On "账户汇总" the totals say it as well; on "交易记录"
// its records.
void TestLedgerReloads::failed_ledger_list_refresh_marks_the_page_data()
{
    QTest::addColumn<bool>("summary");
    QTest::addColumn<bool>("records");
    QTest::newRow("持仓明细") << false << false;
    QTest::newRow("账户汇总") << true << false;
    QTest::newRow("交易记录") << false << true;
}

void TestLedgerReloads::failed_ledger_list_refresh_marks_the_page()
{
    QFETCH(bool, summary);
    QFETCH(bool, records);
    std::unique_ptr<FundLedgerWidget> ledger_page = holdings_shown();
    QVERIFY(ledger_page);
    LedgerSelectorWidget *selector = ledger_page->ledger_selector;
    QTreeWidget *tree = ledger_page->holding_widget->holding_tree;
    QWidget *view = tree;
    QWidget *totals = ledger_page->account_summary_widget->totals_view;
    QTreeWidget *record_tree = ledger_page->transaction_widget->transaction_tree;
    if (summary) {
        selector->ledger_combo->setCurrentIndex(0);                              // "账户汇总"
        view = ledger_page->account_summary_widget->tab_widget->currentWidget(); // "账本汇总"
        QTRY_VERIFY(ledger_page->account_summary_widget->market_value_value->text() != QStringLiteral("--"));
        QTRY_VERIFY(failure_over(view).isEmpty() && said_over(view).isEmpty());
        QVERIFY(said_over(totals).isEmpty());
    } else if (records) {
        navigate(ledger_page.get(), 2);
        view = record_tree;
        QTRY_VERIFY(rows_readable(record_tree));
    }
    const QString ledgers = QStringLiteral("/fund_ledger/ledgers");
    env->service->set_reply(ledgers, 500, R"({"code":500,"message":"服务异常"})");
    const int asked = env->service->request_count(ledgers);
    QTest::mouseClick(selector->btn_refresh, Qt::LeftButton);
    QTRY_VERIFY(env->service->request_count(ledgers) > asked);
    QTRY_VERIFY2_WITH_TIMEOUT(!failure_over(view).isEmpty(),
                              qPrintable(said_over(view).join(QLatin1Char('|'))), 10000);
    QVERIFY2(failure_over(view).contains(QStringLiteral("加载账本失败")), qPrintable(failure_over(view)));
    if (records) {
        QVERIFY(!rows_readable(record_tree));
    } else if (!summary) {
        QVERIFY(!rows_readable(tree));
        QCOMPARE(tiles(*ledger_page->holding_widget), QStringList(4, QStringLiteral("--")));
    } else {
        QCOMPARE(ledger_page->account_summary_widget->market_value_value->text(), QStringLiteral("--"));
        QVERIFY2(failure_over(totals).contains(QStringLiteral("加载账本失败")),
                 qPrintable(failure_over(totals)));
    }
    QTRY_VERIFY(client_idle()); // the loads are handled: a further box would be shown
    QCOMPARE(env->boxes.count(), 1);
    QVERIFY(env->boxes.texts().first().contains(QStringLiteral("加载账本失败")));

    env->service->clear_fault(ledgers);
    click_reload(view);
    QTRY_VERIFY_WITH_TIMEOUT(env->service->request_count(ledgers) > asked + 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(failure_over(view).isEmpty(), 10000);
    QCOMPARE(selector->ledger_combo->count(), 2); // "账户汇总" and the ledger
    if (records) {
        QCOMPARE(selector->current_ledger_id, services::OptionalLedgerId(env->ledger_id));
        QTRY_VERIFY_WITH_TIMEOUT(rows_readable(record_tree), 10000);
    } else if (!summary) {
        QCOMPARE(selector->current_ledger_id, services::OptionalLedgerId(env->ledger_id));
        QTRY_VERIFY_WITH_TIMEOUT(rows_readable(tree), 10000);
        QCOMPARE(current_code(tree), QStringLiteral("000002"));
    } else {
        QCOMPARE(selector->ledger_combo->currentIndex(), 0);
        QTRY_VERIFY(ledger_page->account_summary_widget->market_value_value->text() != QStringLiteral("--"));
        QTRY_VERIFY(said_over(totals).isEmpty());
    }
    QCOMPARE(env->boxes.count(), 1);
}

// "刷新" on "账户汇总", the user on its "所有基金": the ledger list or the funds of every ledger
// fail (a 500, a reply cut half-way). The view of the read that failed says so in place with why (the
// ledger list over its entries, the reason in its tool tip; the funds over their rows), the funds
// are not readable as current, and one box tells it. Once the service answers again, a click on
// that notice brings the entries and the funds back, with no further box.
void TestLedgerReloads::summary_refresh_failure_says_why_in_place_data()
{
    QTest::addColumn<bool>("ledgers"); // the ledger list fails, else the funds of every ledger
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("said"); // in place
    QTest::newRow("ledger list, 500") << true << false << "加载账本失败: 服务异常（HTTP 500）"
                                      << "加载账本失败: 服务异常（HTTP 500）";
    QTest::newRow("ledger list, cut") << true << true << "加载账本失败: 连接在完整应答前中断"
                                      << "加载账本失败: 连接在完整应答前中断";
    QTest::newRow("funds, 500") << false << false << "查询所有账本基金列表失败。"
                                << "查询所有账本基金列表失败: 服务器内部错误（HTTP 500）";
    QTest::newRow("funds, cut") << false << true << "查询所有账本基金列表失败。"
                                << "查询所有账本基金列表失败: 连接在完整应答前中断";
}

void TestLedgerReloads::summary_refresh_failure_says_why_in_place()
{
    QFETCH(bool, ledgers);
    QFETCH(bool, cut);
    QFETCH(QString, box);
    QFETCH(QString, said);
    std::unique_ptr<FundLedgerWidget> ledger_page = open_ledger_page(); // on "账户汇总"
    QVERIFY(ledger_page);
    LedgerSelectorWidget *selector = ledger_page->ledger_selector;
    QComboBox *combo = selector->ledger_combo;
    AccountSummaryWidget *summary = ledger_page->account_summary_widget;
    QTreeWidget *funds = summary->funds_table;
    QTabBar *tabs = summary->tab_widget->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center()); // "所有基金"
    QTRY_VERIFY(rows_readable(funds));
    QCOMPARE(combo->count(), 2); // "账户汇总" and the ledger
    QVERIFY(failure_over(combo).isEmpty());

    const QString path = ledgers
                             ? QStringLiteral("/fund_ledger/ledgers")
                             : QStringLiteral("/fund_ledger/user/%1/ledgers-with-holdings").arg(env->user.id);
    if (cut)
        env->service->set_cut_after_half_body(path);
    else
        env->service->set_reply(path, 500, R"({"code":500,"message":"服务异常"})");
    const int asked = env->service->request_count(path);
    QTest::mouseClick(selector->btn_refresh, Qt::LeftButton);
    QTRY_VERIFY(env->service->request_count(path) > asked);
    QWidget *view = ledgers ? static_cast<QWidget *>(combo) : funds;
    QTRY_VERIFY_WITH_TIMEOUT(!failure_over(view).isEmpty(), 10000);
    QTRY_VERIFY(client_idle()); // the failure is handled: a further box would be shown
    const ViewNotice *notice = ViewNotice::shown_on(view);
    QVERIFY(notice);
    QCOMPARE(notice->state(), ViewNotice::State::Failed);
    if (ledgers) {
        // One line over the entries; the reason in its tool tip.
        QVERIFY2(notice->text().contains(QStringLiteral("载入失败")), qPrintable(notice->text()));
        QCOMPARE(notice->toolTip(), said);
        QCOMPARE(combo->count(), 2); // the entries stay, covered
    } else {
        QCOMPARE(notice->text(), ViewNotice::reload_failed_text() + QLatin1Char('\n') + said +
                                     QStringLiteral("\n(点击此处重新载入)"));
    }
    QVERIFY(!rows_readable(funds));
    QCOMPARE(env->boxes.texts(), QStringList{box});

    env->service->clear_fault(path);
    const int before = env->service->request_count(path);
    click_reload(view);
    QTRY_VERIFY_WITH_TIMEOUT(env->service->request_count(path) > before, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(rows_readable(funds) && failure_over(view).isEmpty(), 10000);
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->currentIndex(), 0);
    QVERIFY(failure_over(combo).isEmpty());
    QVERIFY(failure_over(funds).isEmpty());
    QTRY_VERIFY(summary->market_value_value->text() != QStringLiteral("--"));
    QVERIFY(failure_over(summary->totals_view).isEmpty());
    QTRY_VERIFY(client_idle());
    QCOMPARE(env->boxes.count(), 1);
}

// "资产详情" of a holding is open while a purchase of that holding, sent and closed before it was
// answered, is told as timed out (its outcome unknown) and then stored by a late answer. From the
// purchase's answer the dialog shows none of its figures from before as current: they are marked
// until they are read again, and read again at the late answer, so they end as the service holds
// them (the purchase among the trades). The purchase's box comes over the dialog, the window the
// user looks at, never beneath it.
void TestLedgerReloads::asset_detail_follows_a_late_change()
{
    net::ServiceClient::set_default_timeout(8000); // the transfer's limit, past the late answer
    LedgerChangeDialog::set_request_timeout_ms(1500);
    const auto restore =
        qScopeGuard([] { net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS); });
    std::unique_ptr<FundLedgerWidget> ledger_page = holdings_shown();
    QVERIFY(ledger_page);
    HoldingDetailWidget *page = ledger_page->holding_widget;
    QTreeWidget *tree = page->holding_tree;
    QTreeWidgetItem *row = row_for(tree, "000001");
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(row).center());
    QCOMPARE(current_code(tree), QStringLiteral("000001"));

    // The fund is in the local archive, as after a synchronisation: "加仓" names it from there.
    QVERIFY(OptionConfig::query_fund_archive_by_code(QStringLiteral("000001")) ||
            OptionConfig::insert_fund_archive(QStringLiteral("000001"), QStringLiteral("QL"),
                                              QStringLiteral("青岚"), QStringLiteral("混合型-偏股"),
                                              QStringLiteral("QINGLAN")));
    const QString trades = path(QStringLiteral("transactions"));
    ServiceFault late;
    late.delay_ms = 4000;
    late.route_after_delay = true;
    late.route_when_gone = true;
    env->service->set_fault(trades, late);
    // "加仓" of 200 units, closed while it is on its way.
    bool sent = false;
    when_modal<TransactionDialog>([&sent](TransactionDialog *dialog) {
        const auto close = qScopeGuard([dialog] { dialog->reject(); });
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        dialog->amount_edit->setText(QStringLiteral("200"));
        dialog->nav_edit->setText(QStringLiteral("1.0000"));
        dialog->shares_edit->setText(QStringLiteral("200.00"));
        QPushButton *ok = dialog->button_box->button(QDialogButtonBox::Ok);
        QTest::mouseClick(ok, Qt::LeftButton);
        // On its way (OK disabled until its outcome is known): closed now.
        sent = QTest::qWaitFor([ok] { return !ok->isEnabled(); }, 5000);
    });
    QTest::mouseClick(page->btn_increase, Qt::LeftButton);
    QVERIFY2(sent, qPrintable(env->boxes.texts().join(QLatin1Char('|'))));
    QTRY_COMPARE(env->boxes.texts(), QStringList{LedgerChangeDialog::closed_in_flight_text()});

    // The reads of the holding's trades.
    const auto trade_reads = [this] {
        return env->service->request_count(path(QStringLiteral("transactions/fund/000001")));
    };
    struct Seen
    {
        bool opened = false;
        QString value_before;
        int reads_before = 0;
        // At the purchase's box: an old figure readable as current (unmarked and not read again).
        bool old_shown_at_box = false;
        bool box_over_dialog = false;
        QString box_text;
        QString value_after;
        int trades_after = 0;
    } seen;
    QPointer<AssetDetailDialog> shown_dialog;
    env->boxes.on_box([&](QMessageBox &box) {
        if (!box.text().contains(QStringLiteral("结果未知")) ||
            box.text() == LedgerChangeDialog::closed_in_flight_text())
            return;
        seen.box_text = box.text();
        seen.box_over_dialog =
            shown_dialog && box.parentWidget() && box.parentWidget()->window() == shown_dialog.data();
        if (shown_dialog) {
            const bool marked = !said_over(shown_dialog->transaction_tree).isEmpty();
            const bool read_again = trade_reads() > seen.reads_before;
            seen.old_shown_at_box = !marked && !read_again;
        }
    });
    when_modal<AssetDetailDialog>([&](AssetDetailDialog *dialog) {
        const auto close = qScopeGuard([dialog] { dialog->reject(); });
        shown_dialog = dialog;
        seen.opened = true;
        QVERIFY(QTest::qWaitFor(
            [dialog] {
                return dialog->transaction_tree->topLevelItemCount() == 1 &&
                       said_over(dialog->transaction_tree).isEmpty();
            },
            10000));
        seen.value_before = dialog->label_market_value->text();
        seen.reads_before = trade_reads();
        // The purchase's answer (timed out) and its box; then its late answer, which stores it.
        QVERIFY(QTest::qWaitFor([&] { return !seen.box_text.isEmpty(); }, 10000));
        QVERIFY(QTest::qWaitFor(
            [dialog] {
                return dialog->transaction_tree->topLevelItemCount() == 2 &&
                       said_over(dialog->transaction_tree).isEmpty();
            },
            15000));
        QVERIFY(
            QTest::qWaitFor([&] { return dialog->label_market_value->text() != seen.value_before; }, 10000));
        seen.value_after = dialog->label_market_value->text();
        seen.trades_after = dialog->transaction_tree->topLevelItemCount();
    });
    QTest::mouseClick(tree->itemWidget(row_for(tree, "000001"), 13), Qt::LeftButton); // "详情"
    QVERIFY(seen.opened);
    QVERIFY2(seen.box_over_dialog, qPrintable(seen.box_text));
    QVERIFY(!seen.old_shown_at_box);
    QCOMPARE(seen.trades_after, 2);
    QVERIFY2(seen.value_after != seen.value_before, qPrintable(seen.value_after));
}

// "交易记录" with a record chosen with the mouse: "刷新" fails (the records' read, or the ledger
// list's before it), told in place over the records; once the service is well, the click on it
// brings the records back with the same record chosen.
void TestLedgerReloads::chosen_record_kept_through_a_failed_refresh_data()
{
    QTest::addColumn<bool>("records_fail"); // the records' read fails, else the ledger list's
    QTest::newRow("records") << true;
    QTest::newRow("ledger list") << false;
}

void TestLedgerReloads::chosen_record_kept_through_a_failed_refresh()
{
    QFETCH(bool, records_fail);
    const QString failing = records_fail ? path(QStringLiteral("transactions_pagination"))
                                         : QStringLiteral("/fund_ledger/ledgers");
    std::unique_ptr<FundLedgerWidget> ledger_page = holdings_shown();
    QVERIFY(ledger_page);
    navigate(ledger_page.get(), 2);
    QTreeWidget *records = ledger_page->transaction_widget->transaction_tree;
    QTRY_VERIFY_WITH_TIMEOUT(records->topLevelItemCount() >= 2 && rows_readable(records), 10000);
    QTRY_VERIFY(client_idle());
    QTreeWidgetItem *row = records->topLevelItem(1);
    QTest::mouseClick(records->viewport(), Qt::LeftButton, {}, records->visualItemRect(row).center());
    QVERIFY(row->isSelected());
    const std::optional<services::LedgerTransaction> chosen = ledger_view::row_transaction(row);
    QVERIFY(chosen && chosen->id);

    env->service->set_reply(failing, 500, R"({"code":500,"message":"服务异常"})");
    const int asked = env->service->request_count(failing);
    QTest::mouseClick(ledger_page->ledger_selector->btn_refresh, Qt::LeftButton);
    QTRY_VERIFY(env->service->request_count(failing) > asked);
    QTRY_VERIFY_WITH_TIMEOUT(!failure_over(records).isEmpty(), 10000);
    QTRY_VERIFY(client_idle());

    env->service->clear_fault(failing);
    click_reload(records);
    QTRY_VERIFY_WITH_TIMEOUT(env->service->request_count(failing) > asked + 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(rows_readable(records) && failure_over(records).isEmpty(), 10000);
    QTRY_VERIFY(client_idle());
    QTreeWidgetItem *current = records->currentItem();
    QVERIFY(current);
    QVERIFY(current->isSelected());
    const std::optional<services::LedgerTransaction> now = ledger_view::row_transaction(current);
    QVERIFY(now);
    QCOMPARE(now->id, chosen->id);
}

QTEST_MAIN(TestLedgerReloads)
#include "tst_ledger_reloads.moc"
