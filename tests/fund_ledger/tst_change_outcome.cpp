// What a change of the ledger tells and when, against the stand-in service, with the program's own
// wait for the reload: the change's box comes at its answer, not when its reload is back; the
// figures from before the change are cleared or marked meanwhile; a reload that fails after the
// box says so on its page, not in a second box; a load that replaces a change's reload is waited
// for in its place; and a reload the program makes on its own never raises a box.

#include "client_idle.h"
#include "ledger_page_flow.h"
#include "ledger_test_env.h"
#include "opened_dialog.h"

#include "common/clock.h"
#include "common/service_client.h"
#include "components/view_notice.h"
#include "fund_ledger/account_summary_widget.h"
#include "fund_ledger/dialogs/announced_reload.h"
#include "fund_ledger/dialogs/ledger_change_dialog.h"
#include "fund_ledger/dialogs/redemption_dialog.h"
#include "fund_ledger/dialogs/transaction_dialog.h"
#include "fund_ledger/fund_ledger_widget.h"
#include "fund_ledger/holding_detail_widget.h"
#include "fund_ledger/ledger_selector_widget.h"
#include "fund_ledger/ledger_view_format.h"
#include "fund_ledger/profit_statistics_widget.h"
#include "fund_ledger/summary_item_widget.h"
#include "fund_ledger/transaction_record_widget.h"
#include "options/option_config.h"
#include "services/ledger_changes.h"

#include <QChartView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <optional>

namespace {

QStringList tiles(const HoldingDetailWidget &page)
{
    QStringList values;
    for (const SummaryItemWidget *tile : {page.total_asset_widget, page.total_profit_widget,
                                          page.total_profit_rate_widget, page.daily_profit_widget})
        values << tile->value;
    return values;
}

// The text of the sign over `view`; empty while it has none.
QString notice_on(QAbstractScrollArea *view)
{
    const ViewNotice *notice = ViewNotice::shown_on(view);
    return notice ? notice->text() : QString();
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

bool said(const QSignalSpy &status, const QString &part)
{
    for (const QList<QVariant> &arguments : status)
        if (arguments.at(0).toString().contains(part))
            return true;
    return false;
}

// What the page showed when a box came up.
struct AtBox
{
    QString text;
    QStringList tiles;   // the holdings page's tiles
    QString notice;      // the sign over the page's list
    int rows = 0;        // the rows of the page's list
    bool bought = false; // the holdings page lists the fund bought
};

} // namespace

class TestChangeOutcome : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Clock::set_fixed(QDate(2026, 5, 26)); }
    void init();
    void cleanup();
    void outcome_told_at_its_answer_data();
    void outcome_told_at_its_answer();
    void replaced_reload_is_waited_for();
    void unasked_reload_fails_on_its_page();
    void unasked_analysis_reload_fails_on_its_page();
    void summary_after_a_change_shows_no_old_totals();
    void stored_late_said_on_the_status_line();

private:
    void purchase_told_timed_out(std::unique_ptr<FundLedgerWidget> &ledger_page);
    QString path(const QString &tail) const
    {
        return QStringLiteral("/fund_ledger/%1/").arg(env->ledger_id) + tail;
    }
    // Records what the pages show at each box.
    void watch_boxes(const std::function<AtBox()> &look)
    {
        env->boxes.on_box([this, look](QMessageBox &box) {
            AtBox seen = look();
            seen.text = box.text();
            at_box.append(seen);
        });
    }

    std::unique_ptr<LedgerTestEnv> env;
    QList<AtBox> at_box;
};

void TestChangeOutcome::init()
{
    env = std::make_unique<LedgerTestEnv>();
    QVERIFY(env->isValid());
    // The program's own wait for the reload after a change's answer.
    AnnouncedReload::set_answer_wait_ms(AnnouncedReload::default_answer_wait_ms);
    at_box.clear();
    env->add_holding("000001", QStringLiteral("青岚成长"), 100);
    // The fund is in the local archive, as after a synchronisation.
    QVERIFY(OptionConfig::insert_fund_archive("000001", "QLCZ", "青岚成长", "混合型-偏股", "QINGLAN"));
    env->service->set_reply(HISTORY, 200, R"({"code":200,"data":[]})");
}

void TestChangeOutcome::cleanup()
{
    env.reset();
}

// A change whose reload is slow (4 s) or fails after 2 s: its box comes at its answer, while the
// reload is under way, and says so; meanwhile the page shows none of its figures from before the
// change as current (tiles "--", "载入中…" over the list). The reload's end shows on the page: its
// figures, or, when it fails, its status line and "重新载入失败, 请刷新" in place, with no second box.
void TestChangeOutcome::outcome_told_at_its_answer_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("reload_fails");
    QTest::addColumn<QString>("text");
    // The box's title and icon: a success is told as information, an unknown outcome as a warning.
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("icon");
    // Words that stay true while the box is up: the reload's state is the page's to show.
    const QString stored = QStringLiteral("已保存");
    const QString cut = QStringLiteral("连接在完整应答前中断, 结果未知; 正在重新载入, 载入后请在页面上核对");
    const QString info = QStringLiteral("提示:");
    const QString warning = QStringLiteral("警告:");
    const int information = QMessageBox::Information;
    const int warn = QMessageBox::Warning;
    QTest::newRow("加仓, reload slow") << "purchase" << false << stored << info << information;
    QTest::newRow("加仓, reload fails") << "purchase" << true << stored << info << information;
    QTest::newRow("赎回, reload slow") << "redemption" << false << stored << info << information;
    QTest::newRow("加仓 cut after storing, reload slow") << "purchase cut" << false << cut << warning << warn;
    QTest::newRow("加仓 cut after storing, reload fails") << "purchase cut" << true << cut << warning << warn;
    QTest::newRow("交易记录 删除, reload slow")
        << "record deletion" << false << "交易记录删除成功" << info << information;
    QTest::newRow("交易记录 删除, reload fails")
        << "record deletion" << true << "交易记录删除成功" << info << information;
}

void TestChangeOutcome::outcome_told_at_its_answer()
{
    QFETCH(QString, change);
    QFETCH(bool, reload_fails);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(int, icon);
    ServiceFault reload;
    reload.delay_ms = reload_fails ? 2000 : 4000;
    if (reload_fails) {
        reload.status = 500;
        reload.body = R"({"code":500,"message":"boom"})";
    }

    if (change == QLatin1String("record deletion")) {
        TransactionRecordWidget page;
        page.resize(1200, 500);
        page.show();
        page.set_ledger_id(env->ledger_id);
        QSignalSpy status(&page, &BasicWidget::status_bar_text_changed);
        page.refresh();
        QTreeWidget *tree = page.transaction_tree;
        QTRY_COMPARE(tree->topLevelItemCount(), 1);
        watch_boxes([tree] { return AtBox{{}, {}, notice_on(tree), tree->topLevelItemCount()}; });
        env->service->set_fault(path(QStringLiteral("transactions_pagination")), reload);
        QTreeWidgetItem *row = tree->topLevelItem(0);
        tree->setCurrentItem(row);
        env->boxes.answer(QMessageBox::Ok);
        choose_in_next_menu(QStringLiteral("删除"));
        emit tree->customContextMenuRequested(tree->visualItemRect(row).center());
        QTRY_COMPARE_WITH_TIMEOUT(env->boxes.count(), 2, 10000); // the question, then the deletion's
        QCOMPARE(at_box.last().text, text);
        QCOMPARE(env->boxes.shown().last().title, title);
        QCOMPARE(int(env->boxes.shown().last().icon), icon);
        // Told before the list came back, with the list from before the deletion gone meanwhile.
        QCOMPARE(at_box.last().rows, 0);
        QCOMPARE(at_box.last().notice, ViewNotice::loading_text());
        if (reload_fails) {
            QTRY_COMPARE_WITH_TIMEOUT(notice_on(tree),
                                      ViewNotice::reload_failed_text() +
                                          QStringLiteral("\n交易记录查询请求失败: 服务器内部错误（HTTP 500）"
                                                         "\n(点击此处重新载入)"),
                                      10000);
            QVERIFY(said(status, QStringLiteral("交易记录查询请求失败")));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(notice_on(tree).isEmpty(), 10000);
            QVERIFY(said(status, QStringLiteral("查询交易记录")));
        }
        QCOMPARE(tree->topLevelItemCount(), 0);
        QCOMPARE(env->boxes.count(), 2);
        return;
    }

    std::unique_ptr<HoldingDetailWidget> page = holdings_page(*env, 1);
    QVERIFY(page);
    QSignalSpy status(page.get(), &BasicWidget::status_bar_text_changed);
    QTreeWidget *tree = page->holding_tree;
    tree->setCurrentItem(row_for(tree, "000001"));
    const QStringList before = tiles(*page);
    QVERIFY(!before.contains(QStringLiteral("--")));
    watch_boxes([&page, tree] {
        return AtBox{{}, tiles(*page), notice_on(tree), tree->topLevelItemCount()};
    });
    if (change == QLatin1String("purchase cut"))
        env->service->set_drop_after_route(path(QStringLiteral("transactions")));
    env->service->set_fault(path(QStringLiteral("holdings")), reload);
    bool shown = false;
    QPointer<QDialog> form;
    if (change == QLatin1String("redemption")) {
        when_modal<RedemptionDialog>(
            [&form](RedemptionDialog *dialog) {
                form = dialog;
                dialog->redeem_shares_edit->setText("40");
                QTest::mouseClick(dialog->button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
                end_later(dialog);
            },
            &shown);
        QTest::mouseClick(page->btn_redeem, Qt::LeftButton);
    } else {
        when_modal<TransactionDialog>(
            [&form](TransactionDialog *dialog) {
                form = dialog;
                dialog->amount_edit->setText("100");
                dialog->nav_edit->setText("1");
                dialog->shares_edit->setText("100");
                QTest::mouseClick(dialog->button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
                end_later(dialog);
            },
            &shown);
        QTest::mouseClick(page->btn_increase, Qt::LeftButton);
    }
    QVERIFY(shown);
    QTRY_COMPARE_WITH_TIMEOUT(env->boxes.count(), 1, 10000);
    QCOMPARE(at_box.first().text, text);
    QCOMPARE(env->boxes.shown().first().title, title);
    QCOMPARE(int(env->boxes.shown().first().icon), icon);
    // The form has closed and gone: the box is the holdings page's, beneath it.
    QVERIFY(!form);
    QCOMPARE(env->boxes.shown().first().parent, page.get());
    // The reload was still under way: no figure from before the change stood as current.
    QCOMPARE(at_box.first().tiles, QStringList(4, QStringLiteral("--")));
    QCOMPARE(at_box.first().notice, ViewNotice::loading_text());
    if (reload_fails) {
        QTRY_COMPARE_WITH_TIMEOUT(notice_on(tree),
                                  ViewNotice::reload_failed_text() +
                                      QStringLiteral("\n请求持仓列表数据失败: 服务器内部错误（HTTP 500）"
                                                     "\n(点击此处重新载入)"),
                                  10000);
        QVERIFY(said(status, QStringLiteral("请求持仓列表数据失败")));
        QCOMPARE(tiles(*page), QStringList(4, QStringLiteral("--")));
        // The rows from before stay below the failure, which covers them: none is readable, and
        // the chosen holding is chosen again once the page loads.
        const ViewNotice *failure = ViewNotice::shown_on(tree);
        QVERIFY(failure && failure->geometry().contains(tree->viewport()->geometry()));
        QCOMPARE(tree->currentItem(), row_for(tree, "000001"));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!tiles(*page).contains(QStringLiteral("--")), 10000);
        QVERIFY(tiles(*page) != before);
        QVERIFY(notice_on(tree).isEmpty());
        QVERIFY(row_for(tree, "000001"));
        // The holding chosen before the change is still chosen.
        QCOMPARE(tree->currentItem(), row_for(tree, "000001"));
    }
    QCOMPARE(env->boxes.count(), 1);
}

// A purchase of unknown outcome whose reload is replaced by a load the user asks for meanwhile
// ("持仓明细" clicked again): the replaced load does not count as back. The box (told here once the
// reload is back, however long that takes) waits for the load that replaced it, so "已重新载入"
// comes with the figures read, never over the tiles of the wait.
void TestChangeOutcome::replaced_reload_is_waited_for()
{
    AnnouncedReload::set_answer_wait_ms(60000);
    std::unique_ptr<FundLedgerWidget> ledger_page = open_ledger_page();
    QVERIFY(ledger_page);
    choose_ledger(ledger_page.get(), env->ledger_id);
    HoldingDetailWidget *page = ledger_page->holding_widget;
    QTRY_VERIFY(row_for(page->holding_tree, "000001"));
    watch_boxes([page] {
        return AtBox{{},
                     tiles(*page),
                     notice_on(page->holding_tree),
                     0,
                     row_for(page->holding_tree, "000003") != nullptr};
    });
    const QString holdings = path(QStringLiteral("holdings"));
    env->service->set_drop_after_route(path(QStringLiteral("transactions")));
    env->delay(holdings, 3000);
    const int loads = env->service->request_count(holdings);
    QVERIFY(buy_with_add_fund(page, QStringLiteral("000003"), 300));
    QTRY_COMPARE(env->service->request_count(holdings), loads + 1); // the change's reload
    navigate(ledger_page.get(), 0); // "持仓明细" clicked again: the page loads again
    QTRY_COMPARE(env->service->request_count(holdings), loads + 2); // and replaces the reload
    QTRY_COMPARE_WITH_TIMEOUT(env->boxes.count(), 1, 20000);
    QCOMPARE(at_box.first().text, services::cut_change_text());
    // Shown once the service's holdings were read, the purchase among them.
    QVERIFY(at_box.first().bought);
    QVERIFY(!at_box.first().tiles.contains(QStringLiteral("--")));
    QVERIFY(at_box.first().notice.isEmpty());
}

// The ledger page opened on "持仓明细" and a purchase sent whose answer comes 4 s late, past its
// time-out (300 ms) but within the transfer's limit: its "结果未知" box is up.
void TestChangeOutcome::purchase_told_timed_out(std::unique_ptr<FundLedgerWidget> &ledger_page)
{
    net::ServiceClient::set_default_timeout(8000); // the transfer's limit
    LedgerChangeDialog::set_request_timeout_ms(300);
    ledger_page = open_ledger_page();
    QVERIFY(ledger_page);
    choose_ledger(ledger_page.get(), env->ledger_id);
    HoldingDetailWidget *page = ledger_page->holding_widget;
    QTRY_VERIFY(row_for(page->holding_tree, "000001"));
    ServiceFault late;
    late.delay_ms = 4000;
    late.route_after_delay = true;
    late.route_when_gone = true;
    env->service->set_fault(path(QStringLiteral("transactions")), late);
    QVERIFY(buy_with_add_fund(page, QStringLiteral("000003"), 300));
    QTRY_COMPARE_WITH_TIMEOUT(env->boxes.texts(), QStringList{services::timed_out_change_text()}, 10000);
}

// After a purchase told as timed out, the user goes to "账户汇总". The purchase's answer comes
// later, and the program reloads the summary on its own; that reload fails: the page says so (its
// status line, "--"), and no box comes up over whatever the user is looking at.
void TestChangeOutcome::unasked_reload_fails_on_its_page()
{
    const auto restore =
        qScopeGuard([] { net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS); });
    std::unique_ptr<FundLedgerWidget> ledger_page;
    purchase_told_timed_out(ledger_page);
    if (QTest::currentTestFailed())
        return;

    AccountSummaryWidget *summary = ledger_page->account_summary_widget;
    QSignalSpy status(summary, &BasicWidget::status_bar_text_changed);
    ledger_page->ledger_selector->ledger_combo->setCurrentIndex(0); // "账户汇总"
    QTRY_VERIFY(said(status, QStringLiteral("查询汇总统计信息完成.")));
    QVERIFY(summary->isVisible());
    QVERIFY(summary->market_value_value->text() != QStringLiteral("--"));
    const QString statistics = QStringLiteral("/fund_ledger/user/%1/ledger/statistics").arg(env->user.id);
    const int asked = env->service->request_count(statistics);
    env->service->set_reply(statistics, 500, R"({"code":500,"message":"boom"})");
    status.clear();
    // The purchase's late answer reloads the ledger's pages, the summary in view among them.
    QTRY_VERIFY_WITH_TIMEOUT(said(status, QStringLiteral("统计请求失败")), 15000);
    QVERIFY(env->service->request_count(statistics) > asked);
    QCOMPARE(summary->market_value_value->text(), QStringLiteral("--"));
    QCOMPARE(env->boxes.texts(), QStringList{services::timed_out_change_text()});
}

// The same on "收益分析": the purchase's late answer reloads the analysis in view on the program's
// own account; its holdings fail: the page says so (its status line, the notice in place of the
// figures), and no box comes up.
void TestChangeOutcome::unasked_analysis_reload_fails_on_its_page()
{
    const auto restore =
        qScopeGuard([] { net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS); });
    std::unique_ptr<FundLedgerWidget> ledger_page;
    purchase_told_timed_out(ledger_page);
    if (QTest::currentTestFailed())
        return;

    ProfitStatisticsWidget *analysis = ledger_page->profit_widget;
    QSignalSpy status(analysis, &BasicWidget::status_bar_text_changed);
    navigate(ledger_page.get(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(said(status, QStringLiteral("查询持仓列表完成.")), 10000);
    const QString holdings = path(QStringLiteral("holdings"));
    const int asked = env->service->request_count(holdings);
    env->service->set_reply(holdings, 500, R"({"code":500,"message":"boom"})");
    status.clear();
    // The purchase's late answer reloads the ledger's pages, the analysis in view among them.
    QTRY_VERIFY_WITH_TIMEOUT(said(status, QStringLiteral("请求账本持仓数据失败")), 15000);
    QVERIFY(env->service->request_count(holdings) > asked);
    QCOMPARE(analysis->total_asset_widget->value_label->text(), QStringLiteral("--"));
    // Nothing more comes: the box of the timed-out purchase stays the only one.
    QTRY_VERIFY(client_idle()); // the reloads have ended and are handled: a box would be shown
    QCOMPARE(env->boxes.texts(), QStringList{services::timed_out_change_text()});
}

// A purchase on "持仓明细", then "账户汇总" chosen while the summary's paths are slow: from the
// purchase's answer until the summary's new figures are read, its totals read "--" and its list and
// chart are under their "载入中…" sign, never the totals from before the purchase.
void TestChangeOutcome::summary_after_a_change_shows_no_old_totals()
{
    std::unique_ptr<FundLedgerWidget> ledger_page = open_ledger_page();
    QVERIFY(ledger_page);
    AccountSummaryWidget *summary = ledger_page->account_summary_widget;
    const QString before = summary->market_value_value->text();
    QVERIFY(before != QStringLiteral("--"));
    choose_ledger(ledger_page.get(), env->ledger_id);
    HoldingDetailWidget *page = ledger_page->holding_widget;
    QTRY_VERIFY(row_for(page->holding_tree, "000001"));
    const QString user_path = QStringLiteral("/fund_ledger/user/%1/").arg(env->user.id);
    for (const QString &tail : {QStringLiteral("ledger/statistics"), QStringLiteral("ledgers-with-holdings"),
                                QStringLiteral("yield-trend")})
        env->delay(user_path + tail, 3000);
    const int asked = env->service->request_count(user_path + QStringLiteral("ledger/statistics"));
    QVERIFY(buy_with_add_fund(page, QStringLiteral("000003"), 300));
    QTRY_VERIFY(row_for(page->holding_tree, "000003"));
    QCOMPARE(summary->market_value_value->text(), QStringLiteral("--"));
    ledger_page->ledger_selector->ledger_combo->setCurrentIndex(0); // "账户汇总"
    QTRY_COMPARE(env->service->request_count(user_path + QStringLiteral("ledger/statistics")), asked + 1);
    QCOMPARE(summary->market_value_value->text(), QStringLiteral("--"));
    QCOMPARE(notice_on(summary->funds_table), ViewNotice::loading_text());
    QCOMPARE(notice_on(summary->trend_chart_view), ViewNotice::loading_text());
    QTRY_VERIFY_WITH_TIMEOUT(summary->market_value_value->text() != QStringLiteral("--"), 10000);
    QVERIFY(summary->market_value_value->text() != before);
    QTRY_VERIFY_WITH_TIMEOUT(notice_on(summary->funds_table).isEmpty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(notice_on(summary->trend_chart_view).isEmpty(), 10000);
    QCOMPARE(env->boxes.count(), 0);
}

// A purchase told as timed out whose answer comes later, storing it: the page shows the new
// holding, and its status line says that the service stored the purchase.
void TestChangeOutcome::stored_late_said_on_the_status_line()
{
    net::ServiceClient::set_default_timeout(8000);
    LedgerChangeDialog::set_request_timeout_ms(300);
    const auto restore =
        qScopeGuard([] { net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS); });
    std::unique_ptr<HoldingDetailWidget> page = holdings_page(*env, 1);
    QVERIFY(page);
    QSignalSpy status(page.get(), &BasicWidget::status_bar_text_changed);
    ServiceFault late;
    late.delay_ms = 2000;
    late.route_after_delay = true;
    late.route_when_gone = true;
    env->service->set_fault(path(QStringLiteral("transactions")), late);
    QVERIFY(buy_with_add_fund(page.get(), QStringLiteral("000003"), 300));
    QTRY_COMPARE_WITH_TIMEOUT(env->boxes.texts(), QStringList{services::timed_out_change_text()}, 10000);
    QVERIFY(!said(status, LedgerChangeDialog::stored_late_text(false)));
    QTRY_VERIFY_WITH_TIMEOUT(row_for(page->holding_tree, "000003"), 15000);
    QTRY_VERIFY(said(status, LedgerChangeDialog::stored_late_text(false)));
    QCOMPARE(status.last().at(0).toString(), LedgerChangeDialog::stored_late_text(false));
    QCOMPARE(env->boxes.count(), 1);
}

QTEST_MAIN(TestChangeOutcome)
#include "tst_change_outcome.moc"
