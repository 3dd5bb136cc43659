// What the ledger's views show while their figures are on their way or could not come: a ledger
// switch on "收益分析" with slow ledger paths, a failed reload after a change, the group list of
// "管理分组" and the ledger lists of the selector after a failed load, and the fund filter of
// "交易记录" after a failed reload. A view without figures of its own says so in a notice over it
// ("载入中…" or the failure, a click on which loads again).

#include "client_idle.h"
#include "ledger_page_flow.h"
#include "ledger_test_env.h"
#include "opened_dialog.h"
#include "service_fault.h"

#include "common/service_client.h"
#include "components/custom_bar_chart.h"
#include "components/view_notice.h"
#include "fund_ledger/dialogs/conversion_dialog.h"
#include "fund_ledger/dialogs/group_detail_dialog.h"
#include "fund_ledger/dialogs/group_management_dialog.h"
#include "fund_ledger/dialogs/new_group_dialog.h"
#include "fund_ledger/dialogs/redemption_dialog.h"
#include "fund_ledger/fund_ledger_widget.h"
#include "fund_ledger/ledger_selector_widget.h"
#include "fund_ledger/ledger_view_format.h"
#include "fund_ledger/modules/asset_map_widget.h"
#include "fund_ledger/modules/fund_ratio_widget.h"
#include "fund_ledger/modules/group_asset_map_widget.h"
#include "fund_ledger/modules/group_rank_widget.h"
#include "fund_ledger/modules/stock_portfolio_widget.h"
#include "fund_ledger/profit_statistics_widget.h"
#include "fund_ledger/summary_item_widget.h"
#include "fund_ledger/transaction_record_widget.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QValueAxis>

#include <algorithm>

using json = nlohmann::ordered_json;

namespace {

// The notice laid over `view`, when it has one, and what it says (shown on its view, whether or not
// that view's tab is the current one).
QLabel *notice_on(QWidget *view)
{
    return view ? view->findChild<QLabel *>(QStringLiteral("view_notice"), Qt::FindDirectChildrenOnly)
                : nullptr;
}

bool says_loading(QWidget *view)
{
    const QLabel *notice = notice_on(view);
    return notice && !notice->isHidden() && notice->text() == QStringLiteral("载入中…");
}

bool says_failed(QWidget *view)
{
    const QLabel *notice = notice_on(view);
    return notice && !notice->isHidden() && notice->text().contains(QStringLiteral("载入失败"));
}

// With TAMREL_SHOT_DIR set, a picture of `widget` as it is now, as `name`.png (for looking at by eye).
void shot_now(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("TAMREL_SHOT_DIR");
    if (!dir.isEmpty())
        widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Whether `view` shows that its figures are on their way: "载入中…" over it, or its badge.
bool shows_its_wait(QWidget *view)
{
    if (says_loading(view))
        return true;
    const QLabel *badge =
        view->findChild<QLabel *>(QStringLiteral("loading_badge"), Qt::FindDirectChildrenOnly);
    return badge && badge->isVisible();
}

bool no_notice(QWidget *view)
{
    const QLabel *notice = notice_on(view);
    return !notice || notice->isHidden();
}

// The paths of one ledger that "收益分析" reads.
QStringList analysis_paths(int ledger)
{
    const QString base = QStringLiteral("/fund_ledger/%1").arg(ledger);
    return {base + QStringLiteral("/holdings"),
            base + QStringLiteral("/holdings/profit-trend"),
            base + QStringLiteral("/holdings/market-value-trend"),
            base + QStringLiteral("/holdings/daily-profit"),
            base + QStringLiteral("/holding-groups"),
            base + QStringLiteral("/holdings/stock-portfolio")};
}

// One analysis view: the tab it is on, the widget its notice lies over, and what it shows (the
// names, codes or points it draws; empty when it draws nothing).
struct AnalysisView
{
    int tab;
    QWidget *view;
    QStringList shown;
};

AnalysisView analysis_view(ProfitStatisticsWidget *page, int tab, int sub_tab)
{
    QStringList shown;
    switch (tab) {
    case 0:
        for (const auto &[name, value] : page->custom_bar_chart->data)
            shown << name;
        return {tab, page->custom_bar_chart, shown};
    case 1:
        for (int i = 0; i < page->line_series->count(); ++i)
            shown << QString::number(page->line_series->at(i).y());
        return {tab, page->profit_trend_tab->findChild<QChartView *>(), shown};
    case 2:
        for (int i = 0; i < page->asset_line_series->count(); ++i)
            shown << QString::number(page->asset_line_series->at(i).y());
        return {tab, page->asset_trend_tab->findChild<QChartView *>(), shown};
    case 3:
        for (const QPieSlice *slice : page->pie_series->slices())
            shown << slice->label();
        return {tab, page->asset_allocation_tab->findChild<QChartView *>(), shown};
    case 4:
        for (QAbstractSeries *series : page->fund_ratio_widget->chart->series())
            for (const QPieSlice *slice : static_cast<QPieSeries *>(series)->slices())
                shown << slice->label();
        return {tab, page->fund_ratio_widget, shown};
    case 5:
        for (const auto &[name, value] : page->group_rank_widget->custom_bar_chart->data)
            shown << name;
        return {tab, page->group_rank_widget, shown};
    case 7:
        if (sub_tab == 0) {
            for (const HoldingBlock &block : page->asset_map_widget->holdings)
                shown << block.fund_code;
            return {tab, page->asset_map_widget, shown};
        }
        for (const GroupBlock &block : page->group_asset_map_widget->groups)
            shown << block.group_name;
        return {tab, page->group_asset_map_widget, shown};
    case 8:
        for (int i = 0; i < page->stock_portfolio_widget->stock_tree->topLevelItemCount(); ++i)
            shown << page->stock_portfolio_widget->stock_tree->topLevelItem(i)->text(0);
        return {tab, page->stock_portfolio_widget, shown};
    default:
        return {tab, nullptr, shown};
    }
}

} // namespace

class TestLedgerViews : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void ledger_switch_shows_no_other_ledger_data();
    void ledger_switch_shows_no_other_ledger();
    void failed_holdings_reload_after_a_change();
    void outdated_view_wholly_covered_data();
    void outdated_view_wholly_covered();
    void slow_ledger_switch_says_it_loads_data();
    void slow_ledger_switch_says_it_loads();
    void group_view_keeps_its_sign_while_the_list_ends_data();
    void group_view_keeps_its_sign_while_the_list_ends();
    void failed_load_says_why_and_loads_the_same_ledger_data();
    void failed_load_says_why_and_loads_the_same_ledger();
    void refresh_stays_on_the_ledger();
    void background_failure_told_on_its_page();
    void failure_under_a_dialog_told_on_its_page();
    void module_load_failure_in_place_data();
    void module_load_failure_in_place();
    void group_list_after_a_failed_reload();
    void group_dialog_lists_after_a_failed_load_data();
    void group_dialog_lists_after_a_failed_load();
    void ledger_combo_after_a_failed_first_load_data();
    void ledger_combo_after_a_failed_first_load();
    void ledger_management_list_says_it_loads_data();
    void ledger_management_list_says_it_loads();
    void fund_filter_after_a_failed_reload();

private:
    // A holding of `code` in `ledger`, in the group `group` (made when named).
    void add_holding(int ledger, const QString &code, const QString &abbr, double shares,
                     const QString &group = QString());
    std::unique_ptr<LedgerTestEnv> env;
    int other_ledger = 0;
};

void TestLedgerViews::init()
{
    env = std::make_unique<LedgerTestEnv>();
    QVERIFY(env->isValid());
    env->service->set_reply(HISTORY, 200, R"({"code":200,"data":[]})");
    env->service->with_state([&](ServiceState &state) {
        other_ledger =
            state.add_ledger(env->user.id, json{{"ledger_name", "定投账本"}, {"description", ""}}).id;
    });
}

void TestLedgerViews::cleanup()
{
    env.reset();
}

void TestLedgerViews::add_holding(int ledger, const QString &code, const QString &abbr, double shares,
                                  const QString &group)
{
    env->service->with_state([&](ServiceState &state) {
        ServiceState::Holding *holding = state.holding_for_fund(env->user.id, ledger, code, abbr);
        state.add_transaction(*holding, json{{"fund_code", code.toStdString()},
                                             {"trade_type", "申购"},
                                             {"trade_date", "2026-05-01"},
                                             {"trade_amount", shares},
                                             {"trade_shares", shares},
                                             {"trade_net_value", 1.0}});
        if (!group.isEmpty())
            holding->group_id = state.add_group(ledger, group).id;
    });
}

// "收益分析" on one tab, then the other ledger chosen while its paths answer late: from the switch
// until its figures come, the view draws nothing (the only figures it could draw are the first
// ledger's) and says that it loads; then it draws the new ledger's. Both ways; a new ledger whose
// trend is empty draws an empty trend with no range of the old one.
void TestLedgerViews::ledger_switch_shows_no_other_ledger_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("sub_tab");
    QTest::addColumn<bool>("to_other"); // else from the other ledger back to the first
    QTest::addColumn<bool>("empty_trend");
    const struct
    {
        const char *name;
        int tab;
        int sub_tab;
    } views[] = {{"基金收益排行", 0, 0},      {"收益走势", 1, 0},          {"资产走势", 2, 0},
                 {"资产配置", 3, 0},          {"基金占比", 4, 0},          {"分组排名", 5, 0},
                 {"资产地图 基金分布", 7, 0}, {"资产地图 分组分布", 7, 1}, {"重仓分析", 8, 0}};
    for (const auto &view : views) {
        for (const bool to_other : {true, false})
            QTest::newRow(QStringLiteral("%1 %2")
                              .arg(QString::fromUtf8(view.name),
                                   to_other ? QStringLiteral("A→B") : QStringLiteral("B→A"))
                              .toUtf8())
                << view.tab << view.sub_tab << to_other << false;
    }
    QTest::newRow("收益走势 to an empty trend") << 1 << 0 << true << true;
}

void TestLedgerViews::ledger_switch_shows_no_other_ledger()
{
    QFETCH(int, tab);
    QFETCH(int, sub_tab);
    QFETCH(bool, to_other);
    QFETCH(bool, empty_trend);
    add_holding(env->ledger_id, QStringLiteral("000001"), QStringLiteral("稳健甲"), 500,
                QStringLiteral("稳健组合"));
    add_holding(env->ledger_id, QStringLiteral("000003"), QStringLiteral("稳健丙"), 300);
    add_holding(other_ledger, QStringLiteral("000002"), QStringLiteral("定投乙"), 800,
                QStringLiteral("定投组合"));
    const int first = to_other ? env->ledger_id : other_ledger;
    const int second = to_other ? other_ledger : env->ledger_id;

    std::unique_ptr<FundLedgerWidget> ledger_page = open_ledger_page();
    QVERIFY(ledger_page);
    ProfitStatisticsWidget *analysis = ledger_page->profit_widget;
    choose_ledger(ledger_page.get(), first);
    navigate(ledger_page.get(), 1);
    analysis->tab_widget->setCurrentIndex(tab);
    analysis->asset_map_sub_tab->setCurrentIndex(sub_tab);
    QTRY_VERIFY_WITH_TIMEOUT(!analysis_view(analysis, tab, sub_tab).shown.isEmpty(), 10000);
    QVERIFY(analysis_view(analysis, tab, sub_tab).view);
    QTRY_VERIFY(no_notice(analysis_view(analysis, tab, sub_tab).view));
    const QStringList before = analysis_view(analysis, tab, sub_tab).shown;

    for (const QString &path : analysis_paths(second))
        env->delay(path, 1500,
                   empty_trend && path.endsWith(QStringLiteral("/profit-trend"))
                       ? QByteArray(R"({"code":200,"data":{"profit_trend":[]}})")
                       : QByteArray());
    choose_ledger(ledger_page.get(), second);
    QStringList seen_early;
    bool said_loading = true;
    QString shot_name;
    // For most of the wait for the second ledger's replies, at every turn of the event loop.
    const bool answered = QTest::qWaitFor(
        [&] {
            const AnalysisView view = analysis_view(analysis, tab, sub_tab);
            if (seen_early.isEmpty())
                seen_early = view.shown;
            if (said_loading && shot_name.isEmpty()) {
                shot_name = QStringLiteral("switch_tab%1_%2_%3").arg(tab).arg(sub_tab).arg(to_other);
                shot_now(ledger_page.get(), shot_name + QStringLiteral("_waiting"));
            }
            said_loading = said_loading && says_loading(view.view);
            return false;
        },
        1000); // the replies are held for 1.5 s
    QVERIFY(!answered);
    QVERIFY2(seen_early.isEmpty(), qPrintable(seen_early.join(QLatin1Char(' '))));
    QVERIFY(said_loading);
    QCOMPARE(analysis->total_asset_widget->value_label->text(), QStringLiteral("--"));

    if (empty_trend) {
        QTRY_VERIFY_WITH_TIMEOUT(no_notice(analysis_view(analysis, tab, sub_tab).view), 10000);
        QCOMPARE(analysis->line_series->count(), 0);
        // No range of the first ledger's rates, no value told.
        QCOMPARE(analysis->value_axis->min(), 0.0);
        QCOMPARE(analysis->value_axis->max(), 1.0);
        QVERIFY(!analysis->value_axis->labelsVisible());
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!analysis_view(analysis, tab, sub_tab).shown.isEmpty(), 10000);
        QVERIFY(no_notice(analysis_view(analysis, tab, sub_tab).view));
        // The other ledger's own rows (the trends are drawn for any ledger, and the stand-in's
        // holdings name no group: both group maps hold "未分组").
        if (tab != 1 && tab != 2 && !(tab == 7 && sub_tab == 1))
            QVERIFY(analysis_view(analysis, tab, sub_tab).shown != before);
    }
    shot_now(ledger_page.get(), shot_name + QStringLiteral("_loaded"));
    QCOMPARE(env->boxes.count(), 0);
}

// A purchase on "持仓明细", then "收益分析" with its holdings path answering 500: every view of the
// holdings is emptied and says the failure, the other views are empty under "载入中…", the status
// line tells the failure while the box is up; a click on a notice loads again.
void TestLedgerViews::failed_holdings_reload_after_a_change()
{
    add_holding(env->ledger_id, QStringLiteral("000001"), QStringLiteral("稳健甲"), 97,
                QStringLiteral("稳健组合"));
    std::unique_ptr<FundLedgerWidget> ledger_page = open_ledger_page();
    QVERIFY(ledger_page);
    choose_ledger(ledger_page.get(), env->ledger_id);
    ProfitStatisticsWidget *analysis = ledger_page->profit_widget;
    HoldingDetailWidget *holdings = ledger_page->holding_widget;
    QTRY_COMPARE(holdings->holding_tree->topLevelItemCount(), 1);
    navigate(ledger_page.get(), 1);
    // Every view drawn once, ending on "资产配置".
    for (const int tab : {0, 1, 2, 4, 5, 7, 8, 3}) {
        analysis->tab_widget->setCurrentIndex(tab);
        QTRY_VERIFY_WITH_TIMEOUT(!analysis_view(analysis, tab, 0).shown.isEmpty(), 10000);
    }
    QTRY_VERIFY(analysis->total_asset_widget->value_label->text() != QStringLiteral("--"));

    navigate(ledger_page.get(), 0);
    QSignalSpy holdings_status(holdings, &BasicWidget::status_bar_text_changed);
    QVERIFY(buy_with_add_fund(holdings, QStringLiteral("000002"), 200));
    QTRY_VERIFY(holdings_status.contains({QStringLiteral("查询持仓列表完成.")}));
    // The purchase may still tell itself in a box of its own (by design, when its reload is slow to
    // come back): the test is about the boxes of the failed load, counted by their text.
    // On a busy machine the purchase's box comes after the path has begun to fail, and then says
    // that its reload failed too ("已保存; 重新载入失败：…"): that one is the purchase's, not the load's.
    const auto failure_boxes = [this] {
        int count = 0;
        for (const QString &text : env->boxes.texts())
            count += text.contains(QStringLiteral("服务异常")) && !text.startsWith(QStringLiteral("已保存"))
                         ? 1
                         : 0;
        return count;
    };

    QString status_line;
    connect(ledger_page.get(), &BasicWidget::status_bar_text_changed, this,
            [&status_line](const QString &text) { status_line = text; });
    QString status_under_box;
    env->boxes.on_box([&](QMessageBox &box) {
        if (box.text().contains(QStringLiteral("服务异常")) &&
            !box.text().startsWith(QStringLiteral("已保存")))
            status_under_box = status_line;
    });
    const QString holdings_path = QStringLiteral("/fund_ledger/%1/holdings").arg(env->ledger_id);
    env->service->set_reply(holdings_path, 500, R"({"code":500,"message":"服务异常"})");
    navigate(ledger_page.get(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(failure_boxes() >= 1, 10000);
    QVERIFY2(failure_boxes() == 1, qPrintable(env->boxes.texts().join(QLatin1Char('|'))));
    QVERIFY2(!status_under_box.isEmpty() && status_under_box != QStringLiteral("查询持仓列表完成."),
             qPrintable(status_under_box));
    QStringList load_failures = env->boxes.texts().filter(QStringLiteral("服务异常"));
    load_failures.removeIf([](const QString &text) { return text.startsWith(QStringLiteral("已保存")); });
    QCOMPARE(status_under_box, load_failures.first());
    shot_now(ledger_page.get(), QStringLiteral("holdings_reload_failed"));

    QCOMPARE(analysis->total_asset_widget->value_label->text(), QStringLiteral("--"));
    for (const auto &[tab, sub_tab] : {std::pair{0, 0}, {3, 0}, {7, 0}, {7, 1}}) {
        const AnalysisView view = analysis_view(analysis, tab, sub_tab);
        QVERIFY2(view.shown.isEmpty(),
                 qPrintable(QStringLiteral("tab %1: ").arg(tab) + view.shown.join(' ')));
        QVERIFY2(says_failed(view.view), qPrintable(QString::number(tab)));
    }
    // The views of their own loads held figures from before the purchase: none is drawn.
    for (const int tab : {1, 2, 4, 5, 8}) {
        const AnalysisView view = analysis_view(analysis, tab, 0);
        QVERIFY2(view.shown.isEmpty(),
                 qPrintable(QStringLiteral("tab %1: ").arg(tab) + view.shown.join(' ')));
        QVERIFY(notice_on(view.view) && !notice_on(view.view)->text().isEmpty());
    }

    // A click on the notice loads again.
    env->service->clear_fault(holdings_path);
    QWidget *allocation = analysis_view(analysis, 3, 0).view;
    QVERIFY(notice_on(allocation)->isVisible());
    QTest::mouseClick(notice_on(allocation), Qt::LeftButton);
    QTRY_VERIFY(!analysis_view(analysis, 3, 0).shown.isEmpty());
    QVERIFY(no_notice(allocation));
    QCOMPARE(analysis_view(analysis, 0, 0).shown.size(), 2);
    QVERIFY2(failure_boxes() == 1, qPrintable(env->boxes.texts().join(QLatin1Char('|'))));
    QTRY_COMPARE(analysis->total_asset_widget->value_label->text(), service_total(*env, env->ledger_id));
}

// A redemption of the holding in row 3 on "持仓明细" whose reload hangs: from the redemption's answer
// until the reload is read, no figure of the page's views is readable as current. The notice covers
// the whole of each view (the list, the group and category views, the records panel of the
// holding), scrolled to the top or to the end: what the screen shows of the view is the notice
// alone.
void TestLedgerViews::outdated_view_wholly_covered_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("records"); // the holding's records panel open
    QTest::addColumn<bool>("to_end");  // the list scrolled to its end
    for (const bool to_end : {false, true}) {
        const QString where =
            to_end ? QStringLiteral(", scrolled to the end") : QStringLiteral(", at the top");
        QTest::newRow(qPrintable(QStringLiteral("列表显示") + where)) << 0 << false << to_end;
        QTest::newRow(qPrintable(QStringLiteral("分组显示") + where)) << 1 << false << to_end;
        QTest::newRow(qPrintable(QStringLiteral("分类显示") + where)) << 2 << false << to_end;
        QTest::newRow(qPrintable(QStringLiteral("records panel") + where)) << 0 << true << to_end;
    }
}

void TestLedgerViews::outdated_view_wholly_covered()
{
    QFETCH(int, mode);
    QFETCH(bool, records);
    QFETCH(bool, to_end);
    for (int i = 1; i <= 30; ++i)
        add_holding(env->ledger_id, QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')),
                    QStringLiteral("基金%1").arg(i), 100 + i);
    std::unique_ptr<FundLedgerWidget> ledger_page = open_ledger_page();
    QVERIFY(ledger_page);
    ledger_page->resize(1366, 700);
    choose_ledger(ledger_page.get(), env->ledger_id);
    HoldingDetailWidget *holdings = ledger_page->holding_widget;
    QTreeWidget *tree = holdings->holding_tree;
    QTRY_COMPARE_WITH_TIMEOUT(tree->topLevelItemCount(), 30, 10000);
    QSignalSpy status(holdings, &BasicWidget::status_bar_text_changed);
    holdings->mode_combo->setCurrentIndex(mode);
    if (mode == 1)
        QTRY_VERIFY(status.contains({QStringLiteral("查询分组持仓列表完成.")}));
    QTRY_COMPARE(tree->columnCount(), mode == 0 ? 14 : mode == 1 ? 15 : 16);
    QTreeWidgetItem *third = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it && !third; ++it)
        if (const auto holding = ledger_view::row_holding(*it); holding && holding->fund_code == "000003")
            third = *it;
    QVERIFY(third);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(third).center());
    QTRY_COMPARE(ledger_view::row_holding(tree->currentItem())->fund_code, QStringLiteral("000003"));
    if (records)
        QTRY_COMPARE(holdings->transaction_tree->topLevelItemCount(), 1);
    else
        holdings->transaction_tree->hide();
    if (to_end) {
        tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->maximum());
        QVERIFY(tree->verticalScrollBar()->value() > 0);
    }

    // The reload after the redemption gets no answer.
    const QString view_path =
        QStringLiteral("/fund_ledger/%1/%2")
            .arg(env->ledger_id)
            .arg(mode == 1 ? QStringLiteral("holding-groups") : QStringLiteral("holdings"));
    const int loads = env->service->request_count(view_path);
    env->service->set_no_answer(view_path);
    bool shown = false;
    when_modal<RedemptionDialog>(
        [](RedemptionDialog *dialog) {
            dialog->redeem_shares_edit->setText(QStringLiteral("40"));
            QTest::mouseClick(dialog->button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
            end_later(dialog);
        },
        &shown);
    QTest::mouseClick(holdings->btn_redeem, Qt::LeftButton);
    QVERIFY(shown);
    QTRY_VERIFY_WITH_TIMEOUT(env->service->request_count(view_path) > loads, 10000);

    QList<QTreeWidget *> views{tree};
    if (records)
        views << holdings->transaction_tree;
    for (QTreeWidget *view : views) {
        QTRY_VERIFY(says_loading(view));
        QLabel *notice = notice_on(view);
        QCOMPARE(notice->geometry(), view->viewport()->geometry());
        // What the screen shows of the view's rows is the notice, nothing of a row through it.
        const QImage seen = view->grab(view->viewport()->geometry()).toImage();
        QCOMPARE(seen, notice->grab().toImage());
        shot_now(ledger_page.get(), QStringLiteral("outdated_%1_%2_%3").arg(mode).arg(records).arg(to_end));
    }
    QCOMPARE(holdings->total_asset_widget->value_label->text(), QStringLiteral("--"));
}

// The other ledger chosen while its paths answer slowly: each view of "持仓明细" (the list, 分组显示,
// 分类显示), the records panel of a holding clicked then, and "交易记录" say "载入中…" over
// themselves until their rows come, never an empty view that reads as a ledger without holdings.
void TestLedgerViews::slow_ledger_switch_says_it_loads_data()
{
    QTest::addColumn<int>("page");     // 0 "持仓明细", 2 "交易记录"
    QTest::addColumn<int>("mode");     // of "持仓明细"
    QTest::addColumn<bool>("records"); // a holding of the new ledger clicked: its records panel
    QTest::newRow("列表显示") << 0 << 0 << false;
    QTest::newRow("分组显示") << 0 << 1 << false;
    QTest::newRow("分类显示") << 0 << 2 << false;
    QTest::newRow("records panel") << 0 << 0 << true;
    QTest::newRow("交易记录") << 2 << 0 << false;
}

void TestLedgerViews::slow_ledger_switch_says_it_loads()
{
    QFETCH(int, page);
    QFETCH(int, mode);
    QFETCH(bool, records);
    add_holding(env->ledger_id, QStringLiteral("000001"), QStringLiteral("稳健甲"), 500);
    add_holding(other_ledger, QStringLiteral("000002"), QStringLiteral("定投乙"), 800);
    std::unique_ptr<FundLedgerWidget> ledger_page = open_ledger_page();
    QVERIFY(ledger_page);
    choose_ledger(ledger_page.get(), env->ledger_id);
    HoldingDetailWidget *holdings = ledger_page->holding_widget;
    QTRY_COMPARE(holdings->holding_tree->topLevelItemCount(), 1);
    QSignalSpy status(ledger_page.get(), &BasicWidget::status_bar_text_changed);
    holdings->mode_combo->setCurrentIndex(mode);
    if (mode == 1)
        QTRY_VERIFY(status.contains({QStringLiteral("查询分组持仓列表完成.")}));
    navigate(ledger_page.get(), page);
    QTreeWidget *view =
        page == 2 ? ledger_page->transaction_widget->transaction_tree : holdings->holding_tree;
    QTRY_COMPARE(view->topLevelItemCount(), 1);

    const QString base = QStringLiteral("/fund_ledger/%1").arg(other_ledger);
    const QString path = base + (page == 2   ? QStringLiteral("/transactions_pagination")
                                 : records   ? QStringLiteral("/transactions/fund/000002")
                                 : mode == 1 ? QStringLiteral("/holding-groups")
                                             : QStringLiteral("/holdings"));
    env->delay(path, 1500);
    choose_ledger(ledger_page.get(), other_ledger);
    if (records) {
        QTRY_COMPARE(view->topLevelItemCount(), 1);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualItemRect(view->topLevelItem(0)).center());
        view = holdings->transaction_tree;
    }
    QTRY_VERIFY(env->service->request_count(path) > 0);
    QCOMPARE(view->topLevelItemCount(), 0);
    QVERIFY(view->isVisible());
    QVERIFY(says_loading(view));
    QCOMPARE(notice_on(view)->geometry(), view->viewport()->geometry());
    shot_now(ledger_page.get(), QStringLiteral("switch_loading_%1_%2_%3").arg(page).arg(mode).arg(records));
    QTRY_COMPARE_WITH_TIMEOUT(view->topLevelItemCount(), 1, 10000);
    QVERIFY(no_notice(view));
    QCOMPARE(env->boxes.count(), 0);
}

// "持仓明细" in 列表显示, a holding chosen: "刷新", and 分组显示 chosen before the list is read again;
// the group load gets no answer while the list's load ends (read, or failed). Until the group load
// ends the group view says that it loads: the list's end takes no sign away and lays no failure of
// the list over the groups (the list's failure is told on the status line). The group load's own
// failure then comes in place, once, in one box; a click on it brings the groups, still in
// 分组显示, the chosen holding still chosen.
void TestLedgerViews::group_view_keeps_its_sign_while_the_list_ends_data()
{
    QTest::addColumn<bool>("list_fails");
    QTest::newRow("list read") << false;
    QTest::newRow("list failed") << true;
}

void TestLedgerViews::group_view_keeps_its_sign_while_the_list_ends()
{
    QFETCH(bool, list_fails);
    add_holding(env->ledger_id, QStringLiteral("000001"), QStringLiteral("稳健甲"), 500,
                QStringLiteral("稳"));
    add_holding(env->ledger_id, QStringLiteral("000002"), QStringLiteral("定投乙"), 800);
    std::unique_ptr<FundLedgerWidget> ledger_page = open_ledger_page();
    QVERIFY(ledger_page);
    choose_ledger(ledger_page.get(), env->ledger_id);
    HoldingDetailWidget *holdings = ledger_page->holding_widget;
    QTreeWidget *tree = holdings->holding_tree;
    QTRY_COMPARE(tree->topLevelItemCount(), 2);
    QTRY_VERIFY(no_notice(tree));
    QTreeWidgetItem *chosen = tree->topLevelItem(1);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(chosen).center());
    QCOMPARE(ledger_view::row_holding(tree->currentItem())->fund_code, QStringLiteral("000002"));

    // A short read limit, well beyond the list's answer: the group load fails within the test.
    net::ServiceClient::set_default_timeout(3000);
    const auto restore =
        qScopeGuard([] { net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS); });
    const QString base = QStringLiteral("/fund_ledger/%1").arg(env->ledger_id);
    const QString list_path = base + QStringLiteral("/holdings");
    const QString groups_path = base + QStringLiteral("/holding-groups");
    // The list's answer comes well after the switch, well before the group load's limit.
    ServiceFault late;
    late.delay_ms = 700;
    if (list_fails) {
        late.status = 500;
        late.body = R"({"message":"x"})";
    }
    env->service->set_fault(list_path, late);
    env->service->set_no_answer(groups_path);
    int list_ended = 0;
    connect(net::ServiceClient::manager(), &QNetworkAccessManager::finished, ledger_page.get(),
            [&](QNetworkReply *reply) { list_ended += reply->url().path() == list_path ? 1 : 0; });
    QSignalSpy status(ledger_page.get(), &BasicWidget::status_bar_text_changed);
    const int asked = env->service->request_count(list_path);
    QTest::mouseClick(ledger_page->ledger_selector->btn_refresh, Qt::LeftButton);
    QVERIFY(env->service.wait_for_requests(asked + 1, 5000, list_path));
    holdings->mode_combo->setFocus();
    QTest::keyClick(holdings->mode_combo, Qt::Key_Down); // 分组显示
    QCOMPARE(holdings->mode_combo->currentIndex(), 1);
    QVERIFY(env->service.wait_for_requests(1, 5000, groups_path));

    // The list's load ends while the groups are on their way: the view still says that they are.
    QTRY_COMPARE_WITH_TIMEOUT(list_ended, 1, 5000);
    QCoreApplication::processEvents();
    QVERIFY2(shows_its_wait(tree), qPrintable(notice_on(tree) ? notice_on(tree)->text() : QString()));
    QVERIFY(!says_failed(tree));
    if (list_fails)
        QVERIFY(std::any_of(status.cbegin(), status.cend(), [](const QList<QVariant> &arguments) {
            return arguments.at(0).toString().contains(QStringLiteral("请求持仓列表数据失败"));
        }));
    QCOMPARE(env->boxes.count(), 0);

    // The group load's own failure, in place and in its box, once; the sign stayed until then.
    QTRY_VERIFY_WITH_TIMEOUT(says_failed(tree) || !shows_its_wait(tree), 10000);
    QVERIFY2(says_failed(tree), "the sign went before the group load ended");
    QTRY_VERIFY(client_idle());
    QCOMPARE(env->boxes.count(), 1);
    QVERIFY2(!env->boxes.texts().first().contains(QStringLiteral("持仓列表数据")),
             qPrintable(env->boxes.texts().first()));

    env->service->clear_faults();
    QTest::mouseClick(notice_on(tree), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(no_notice(tree) && tree->columnCount() == 15, 10000);
    QCOMPARE(holdings->mode_combo->currentIndex(), 1);
    QCOMPARE(tree->topLevelItemCount(), 2); // the group and the holdings without one
    QCOMPARE(ledger_view::row_holding(tree->currentItem())->fund_code, QStringLiteral("000002"));
    QCOMPARE(env->boxes.count(), 1);
}

// A load of "交易记录", of the holdings list or of a holding's records that fails: in place of the
// rows the view says that it failed and why, and a click on it loads the same ledger again.
void TestLedgerViews::failed_load_says_why_and_loads_the_same_ledger_data()
{
    QTest::addColumn<int>("page"); // 0 "持仓明细", 2 "交易记录"
    QTest::addColumn<bool>("records");
    QTest::addColumn<QString>("reason");
    QTest::newRow("交易记录") << 2 << false
                              << QStringLiteral("交易记录查询请求失败: 服务器内部错误（HTTP 500）");
    QTest::newRow("持仓明细") << 0 << false
                              << QStringLiteral("请求持仓列表数据失败: 服务器内部错误（HTTP 500）");
    QTest::newRow("records panel") << 0 << true
                                   << QStringLiteral("请求交易记录失败: 服务器内部错误（HTTP 500）");
}

void TestLedgerViews::failed_load_says_why_and_loads_the_same_ledger()
{
    QFETCH(int, page);
    QFETCH(bool, records);
    QFETCH(QString, reason);
    add_holding(env->ledger_id, QStringLiteral("000001"), QStringLiteral("稳健甲"), 500);
    add_holding(other_ledger, QStringLiteral("000002"), QStringLiteral("定投乙"), 800);
    std::unique_ptr<FundLedgerWidget> ledger_page = open_ledger_page();
    QVERIFY(ledger_page);
    choose_ledger(ledger_page.get(), other_ledger);
    HoldingDetailWidget *holdings = ledger_page->holding_widget;
    QTRY_COMPARE(holdings->holding_tree->topLevelItemCount(), 1);
    // The environment's ledger chosen, its view's path failing.
    const QString base = QStringLiteral("/fund_ledger/%1").arg(env->ledger_id);
    const QString path = base + (page == 2 ? QStringLiteral("/transactions_pagination")
                                 : records ? QStringLiteral("/transactions/fund/000001")
                                           : QStringLiteral("/holdings"));
    navigate(ledger_page.get(), page);
    env->service->set_reply(path, 500, R"({"message":"x"})");
    choose_ledger(ledger_page.get(), env->ledger_id);
    QTreeWidget *view =
        page == 2 ? ledger_page->transaction_widget->transaction_tree : holdings->holding_tree;
    if (records) {
        QTRY_COMPARE(view->topLevelItemCount(), 1);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualItemRect(view->topLevelItem(0)).center());
        view = holdings->transaction_tree;
    }
    const QString said =
        ViewNotice::load_failed_text() + QLatin1Char('\n') + reason + QStringLiteral("\n(点击此处重新载入)");
    QTRY_VERIFY_WITH_TIMEOUT(notice_on(view) && notice_on(view)->isVisible(), 10000);
    QTRY_COMPARE(notice_on(view)->text(), said);
    QCOMPARE(view->topLevelItemCount(), 0);
    QCOMPARE(notice_on(view)->geometry(), view->viewport()->geometry());
    // The page was on screen: its box too, once.
    QTRY_COMPARE(env->boxes.texts(), QStringList{reason});
    shot_now(ledger_page.get(), QStringLiteral("failed_in_place_%1_%2").arg(page).arg(records));

    env->service->clear_fault(path);
    const int asked = env->service->request_count(path);
    QTest::mouseClick(notice_on(view), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(view->topLevelItemCount(), 1, 10000);
    QVERIFY(no_notice(view));
    QCOMPARE(env->service->request_count(path), asked + 1);
    QCOMPARE(ledger_page->ledger_selector->current_ledger_id, services::OptionalLedgerId(env->ledger_id));
    QCOMPARE(env->boxes.count(), 1);
}

// "刷新" above a ledger reads the ledgers again and stays on that ledger: its page in view loads it
// again, without the user picking it once more.
void TestLedgerViews::refresh_stays_on_the_ledger()
{
    add_holding(env->ledger_id, QStringLiteral("000001"), QStringLiteral("稳健甲"), 500);
    std::unique_ptr<FundLedgerWidget> ledger_page = open_ledger_page();
    QVERIFY(ledger_page);
    choose_ledger(ledger_page.get(), env->ledger_id);
    HoldingDetailWidget *holdings = ledger_page->holding_widget;
    QTRY_COMPARE(holdings->holding_tree->topLevelItemCount(), 1);
    const QString path = QStringLiteral("/fund_ledger/%1/holdings").arg(env->ledger_id);
    const int loads = env->service->request_count(path);
    QTest::mouseClick(ledger_page->ledger_selector->btn_refresh, Qt::LeftButton);
    QTRY_COMPARE(env->service->request_count(path), loads + 1);
    QCOMPARE(ledger_page->main_stack->currentIndex(), 1);
    QCOMPARE(ledger_page->ledger_selector->ledger_combo->currentData().value<services::LedgerId>(),
             services::LedgerId(env->ledger_id));
    QTRY_COMPARE(holdings->holding_tree->topLevelItemCount(), 1);
    QVERIFY(no_notice(holdings->holding_tree));
    QCOMPARE(env->boxes.count(), 0);
}

// "收益分析" left for "持仓明细" while its load is on its way; the load then fails: no box over the
// page the user went to. The analysis page says it in place (with a click that loads again) and the
// status line says it.
void TestLedgerViews::background_failure_told_on_its_page()
{
    add_holding(env->ledger_id, QStringLiteral("000001"), QStringLiteral("稳健甲"), 500);
    std::unique_ptr<FundLedgerWidget> ledger_page = open_ledger_page();
    QVERIFY(ledger_page);
    choose_ledger(ledger_page.get(), env->ledger_id);
    ProfitStatisticsWidget *analysis = ledger_page->profit_widget;
    QTRY_COMPARE(ledger_page->holding_widget->holding_tree->topLevelItemCount(), 1);
    const QString trend = QStringLiteral("/fund_ledger/%1/holdings/profit-trend").arg(env->ledger_id);
    ServiceFault failing;
    failing.delay_ms = 3000; // longer than the steps the user takes meanwhile, however loaded the machine
    failing.status = 500;
    failing.body = R"({"message":"x"})";
    env->service->set_fault(trend, failing);
    QString status_line;
    connect(ledger_page.get(), &BasicWidget::status_bar_text_changed, this,
            [&status_line](const QString &text) { status_line = text; });
    navigate(ledger_page.get(), 1);
    analysis->tab_widget->setCurrentIndex(1);
    QTRY_VERIFY(env->service->request_count(trend) > 0);
    navigate(ledger_page.get(), 0);
    QWidget *chart = analysis_view(analysis, 1, 0).view;
    QTRY_VERIFY_WITH_TIMEOUT(says_failed(chart), 10000);
    QVERIFY(notice_on(chart)->text().contains(QStringLiteral("服务器内部错误（HTTP 500）")));
    QVERIFY(notice_on(chart)->text().endsWith(QStringLiteral("(点击此处重新载入)")));
    QVERIFY2(status_line.contains(QStringLiteral("服务器内部错误（HTTP 500）")), qPrintable(status_line));
    QTRY_VERIFY(client_idle()); // the failure is handled: a box would have been shown
    QCOMPARE(env->boxes.count(), 0);
    // Back on the page: the notice is there, and a click on it loads again.
    env->service->clear_fault(trend);
    navigate(ledger_page.get(), 1);
    QTRY_VERIFY(notice_on(chart)->isVisible());
    QTest::mouseClick(notice_on(chart), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!analysis_view(analysis, 1, 0).shown.isEmpty(), 10000);
    QCOMPARE(env->boxes.count(), 0);
}

// A holding's records failing while the user has just opened "转换" over the page and types in it:
// no box comes over the dialog (it would take the typed text); what is typed stays in the field, and
// the records panel says the failure in place (and again after the reload once the dialog closed).
void TestLedgerViews::failure_under_a_dialog_told_on_its_page()
{
    add_holding(env->ledger_id, QStringLiteral("000001"), QStringLiteral("稳健甲"), 500);
    std::unique_ptr<FundLedgerWidget> ledger_page = open_ledger_page();
    QVERIFY(ledger_page);
    ledger_page->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(ledger_page.get()));
    choose_ledger(ledger_page.get(), env->ledger_id);
    HoldingDetailWidget *holdings = ledger_page->holding_widget;
    QTreeWidget *tree = holdings->holding_tree;
    QTRY_COMPARE(tree->topLevelItemCount(), 1);
    const QString records = QStringLiteral("/fund_ledger/%1/transactions/fund/000001").arg(env->ledger_id);
    ServiceFault failing;
    failing.delay_ms = 3000; // longer than opening the dialog, however loaded the machine
    failing.status = 500;
    failing.body = R"({"message":"x"})";
    env->service->set_fault(records, failing);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(tree->topLevelItem(0)).center());
    QTRY_VERIFY(env->service->request_count(records) > 0);

    bool shown = false;
    int boxes_under_dialog = -1;
    QString typed;
    bool failed_under_dialog = false;
    when_modal<ConversionDialog>(
        [&](ConversionDialog *dialog) {
            dialog->activateWindow();
            dialog->to_fund_code_edit->setFocus();
            if (!QTest::qWaitFor(
                    [dialog] { return QApplication::focusWidget() == dialog->to_fund_code_edit; }))
                return;
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("0000"));
            // The records' failure comes while the user is in the dialog.
            failed_under_dialog =
                QTest::qWaitFor([&] { return says_failed(holdings->transaction_tree); }, 10000);
            QTRY_VERIFY(client_idle()); // the failure is handled: a box would have been shown
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("02"));
            boxes_under_dialog = env->boxes.count();
            typed = dialog->to_fund_code_edit->text();
            dialog->reject();
        },
        &shown);
    QTest::mouseClick(holdings->btn_convert, Qt::LeftButton);
    QVERIFY(shown);
    QVERIFY(failed_under_dialog);
    QCOMPARE(boxes_under_dialog, 0);
    QCOMPARE(typed, QStringLiteral("000002"));
    // The page, loading again once the dialog has gone, still says it in place.
    QTRY_VERIFY_WITH_TIMEOUT(says_failed(holdings->transaction_tree), 10000);
    QVERIFY2(notice_on(holdings->transaction_tree)->text().contains(QStringLiteral("请求交易记录失败")),
             qPrintable(notice_on(holdings->transaction_tree)->text()));
}

// A tab of "收益分析" that loads its own figures, its load failing: it draws nothing, says the
// failure over its view and in the status line; a click on the notice loads again.
void TestLedgerViews::module_load_failure_in_place_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("tail");
    QTest::newRow("基金占比") << 4 << "/holdings";
    QTest::newRow("分组排名") << 5 << "/holding-groups";
    QTest::newRow("重仓分析") << 8 << "/holdings/stock-portfolio";
}

void TestLedgerViews::module_load_failure_in_place()
{
    QFETCH(int, tab);
    QFETCH(QString, tail);
    add_holding(env->ledger_id, QStringLiteral("000001"), QStringLiteral("稳健甲"), 97,
                QStringLiteral("稳健组合"));
    std::unique_ptr<FundLedgerWidget> ledger_page = open_ledger_page();
    QVERIFY(ledger_page);
    choose_ledger(ledger_page.get(), env->ledger_id);
    ProfitStatisticsWidget *analysis = ledger_page->profit_widget;
    navigate(ledger_page.get(), 1);
    QTRY_VERIFY(analysis->total_asset_widget->value_label->text() != QStringLiteral("--"));
    QString status_line;
    connect(ledger_page.get(), &BasicWidget::status_bar_text_changed, this,
            [&status_line](const QString &text) { status_line = text; });
    const QString path = QStringLiteral("/fund_ledger/%1").arg(env->ledger_id) + tail;
    env->service->set_reply(path, 500, R"({"code":500,"message":"服务异常"})");
    analysis->tab_widget->setCurrentIndex(tab);
    QTRY_COMPARE(env->boxes.count(), 1);
    const AnalysisView failed = analysis_view(analysis, tab, 0);
    QVERIFY(failed.shown.isEmpty());
    QVERIFY(says_failed(failed.view));
    QCOMPARE(status_line, env->boxes.texts().first());
    env->service->clear_fault(path);
    QTest::mouseClick(notice_on(failed.view), Qt::LeftButton);
    QTRY_VERIFY(!analysis_view(analysis, tab, 0).shown.isEmpty());
    QVERIFY(no_notice(failed.view));
    QCOMPARE(env->boxes.count(), 1);
}

// "管理分组" opened from "持仓明细"; a reload of its list fails: the list says so in place, a
// click on the notice loads it again and shows what the service holds.
void TestLedgerViews::group_list_after_a_failed_reload()
{
    add_holding(env->ledger_id, QStringLiteral("000001"), QStringLiteral("稳健甲"), 97,
                QStringLiteral("稳健组合"));
    std::unique_ptr<FundLedgerWidget> ledger_page = open_ledger_page();
    QVERIFY(ledger_page);
    choose_ledger(ledger_page.get(), env->ledger_id);
    HoldingDetailWidget *holdings = ledger_page->holding_widget;
    QTRY_COMPARE(holdings->holding_tree->topLevelItemCount(), 1);
    const QString groups_path = QStringLiteral("/fund_ledger/%1/holding-groups").arg(env->ledger_id);
    bool checked = false;
    when_modal<GroupManagementDialog>([&](GroupManagementDialog *dialog) {
        end_later(dialog, 20000);
        QTRY_COMPARE(dialog->group_list->count(), 1);
        QVERIFY(no_notice(dialog->group_list));
        // The service holds a second group; the list's reload is cut.
        env->service->with_state([&](ServiceState &state) { state.add_group(env->ledger_id, "进取组合"); });
        ServiceFault cut;
        cut.drop = true;
        env->service->set_fault(groups_path, cut);
        dialog->load_groups();
        QTRY_VERIFY(says_failed(dialog->group_list));
        QVERIFY(notice_on(dialog->group_list)->text().contains(QStringLiteral("重新载入失败")));
        QVERIFY(
            notice_on(dialog->group_list)->geometry().contains(dialog->group_list->viewport()->geometry()));
        env->service->clear_fault(groups_path);
        QTest::mouseClick(notice_on(dialog->group_list), Qt::LeftButton);
        QTRY_COMPARE(dialog->group_list->count(), 2);
        QTRY_VERIFY(no_notice(dialog->group_list));
        checked = true;
        dialog->done(QDialog::Rejected);
    });
    QTest::mouseClick(holdings->btn_manage_group, Qt::LeftButton);
    QVERIFY(checked);
}

// "新增组合" and "组合详情", opened from "管理分组": the first load of their fund list fails: the
// list says so in place (beside its one box), and a click on the notice loads it again.
void TestLedgerViews::group_dialog_lists_after_a_failed_load_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("新增组合") << QStringLiteral("新增组合");
    QTest::newRow("组合详情") << QStringLiteral("组合详情");
}

void TestLedgerViews::group_dialog_lists_after_a_failed_load()
{
    QFETCH(QString, dialog);
    add_holding(env->ledger_id, QStringLiteral("000001"), QStringLiteral("稳健甲"), 97,
                QStringLiteral("稳健组合"));
    add_holding(env->ledger_id, QStringLiteral("000002"), QStringLiteral("进取乙"), 50);
    std::unique_ptr<FundLedgerWidget> ledger_page = open_ledger_page();
    QVERIFY(ledger_page);
    choose_ledger(ledger_page.get(), env->ledger_id);
    HoldingDetailWidget *holdings = ledger_page->holding_widget;
    QTRY_COMPARE(holdings->holding_tree->topLevelItemCount(), 2);
    bool checked = false;
    when_modal<GroupManagementDialog>([&](GroupManagementDialog *groups) {
        end_later(groups, 30000);
        QTRY_COMPARE(groups->group_list->count(), 1);
        int group_id = 0;
        env->service->with_state([&](ServiceState &state) {
            for (const ServiceState::HoldingGroup *group : state.groups_of(env->user.id, env->ledger_id))
                group_id = group->id;
        });
        const QString path = dialog == QStringLiteral("新增组合")
                                 ? QStringLiteral("/fund_ledger/%1/holdings/ungrouped").arg(env->ledger_id)
                                 : QStringLiteral("/fund_ledger/holding-groups/%1").arg(group_id);
        env->service->set_reply(path, 500, R"({"code":500,"message":"服务异常"})");
        const int boxes = env->boxes.count();
        const auto look = [&](QWidget *list) {
            QTRY_VERIFY_WITH_TIMEOUT(says_failed(list), 10000);
            QTRY_COMPARE(env->boxes.count(), boxes + 1);
            env->service->clear_fault(path);
            QTest::mouseClick(notice_on(list), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(no_notice(list), 10000);
            checked = true;
        };
        if (dialog == QStringLiteral("新增组合")) {
            when_modal<NewGroupDialog>([&](NewGroupDialog *made) {
                end_later(made, 20000);
                look(made->fund_list);
                QTRY_COMPARE(made->fund_list->topLevelItemCount(), 1);
                made->done(QDialog::Rejected);
            });
            QTest::mouseClick(groups->btn_new, Qt::LeftButton);
        } else {
            when_modal<GroupDetailDialog>([&](GroupDetailDialog *detail) {
                end_later(detail, 20000);
                look(detail->fund_list);
                QTRY_COMPARE(detail->fund_list->count(), 1);
                detail->done(QDialog::Rejected);
            });
            QListWidget *list = groups->group_list;
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(0)).center());
        }
        groups->done(QDialog::Rejected);
    });
    QTest::mouseClick(holdings->btn_manage_group, Qt::LeftButton);
    QTRY_VERIFY(checked);
}

// The ledger page's first load of the ledger list fails: the combo says so in place, with its
// reason, and both a click there and "刷新" load it again.
void TestLedgerViews::ledger_combo_after_a_failed_first_load_data()
{
    QTest::addColumn<bool>("click_in_place");
    QTest::newRow("a click in place") << true;
    QTest::newRow("刷新") << false;
}

void TestLedgerViews::ledger_combo_after_a_failed_first_load()
{
    QFETCH(bool, click_in_place);
    const QString path = QStringLiteral("/fund_ledger/ledgers");
    env->service->set_reply(path, 500, R"({"code":500,"message":"服务异常"})");
    FundLedgerWidget ledger_page(nullptr);
    ledger_page.resize(1400, 800);
    ledger_page.show();
    ledger_page.refresh();
    QComboBox *combo = ledger_page.ledger_selector->ledger_combo;
    QVERIFY(says_loading(combo));
    QTRY_COMPARE(env->boxes.count(), 1);
    QCOMPARE(combo->count(), 0);
    QVERIFY2(says_failed(combo), qPrintable(notice_on(combo)->text()));
    QVERIFY(notice_on(combo)->isVisible());
    QCOMPARE(notice_on(combo)->toolTip(), env->boxes.texts().first()); // the reason
    QVERIFY(ledger_page.ledger_selector->btn_refresh->isEnabled());
    env->service->clear_fault(path);
    if (click_in_place)
        QTest::mouseClick(notice_on(combo), Qt::LeftButton);
    else
        QTest::mouseClick(ledger_page.ledger_selector->btn_refresh, Qt::LeftButton);
    QTRY_COMPARE(combo->count(), 3); // "账户汇总" and both ledgers
    QVERIFY(no_notice(combo));
    QCOMPARE(combo->currentText(), QStringLiteral("账户汇总"));
    QCOMPARE(env->boxes.count(), 1);
}

// "账本管理" with the ledger list answering late: the list says that it loads at once, and no more
// once the list is there; after a failure it says the failure instead, and a click loads again.
void TestLedgerViews::ledger_management_list_says_it_loads_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("late") << false;
    QTest::newRow("late, then failed") << true;
}

void TestLedgerViews::ledger_management_list_says_it_loads()
{
    QFETCH(bool, fails);
    std::unique_ptr<FundLedgerWidget> ledger_page = open_ledger_page();
    QVERIFY(ledger_page);
    LedgerSelectorWidget *selector = ledger_page->ledger_selector;
    const QString path = QStringLiteral("/fund_ledger/ledgers");
    ServiceFault slow;
    slow.delay_ms = 1500;
    if (fails) {
        slow.status = 500;
        slow.body = R"({"code":500,"message":"服务异常"})";
    }
    env->service->set_fault(path, slow);
    const int boxes = env->boxes.count();
    bool checked = false;
    when_modal<QDialog>([&](QDialog *dialog) {
        end_later(dialog, 20000);
        QListWidget *list = selector->ledger_list;
        QVERIFY(list);
        QCOMPARE(list->count(), 0);
        QVERIFY(says_loading(list)); // as soon as the dialog is up
        if (fails) {
            QTRY_VERIFY_WITH_TIMEOUT(says_failed(list), 10000);
            QTRY_COMPARE(env->boxes.count(), boxes + 1);
            env->service->clear_fault(path);
            QTest::mouseClick(notice_on(list), Qt::LeftButton);
        }
        QTRY_COMPARE_WITH_TIMEOUT(list->count(), 2, 10000);
        QVERIFY(no_notice(list));
        checked = true;
        dialog->done(QDialog::Rejected);
    });
    QTest::mouseClick(selector->btn_manage, Qt::LeftButton);
    QVERIFY(checked);
}

// "交易记录" reloaded while its path fails: the fund filter still reads "全部".
void TestLedgerViews::fund_filter_after_a_failed_reload()
{
    add_holding(env->ledger_id, QStringLiteral("000001"), QStringLiteral("稳健甲"), 97);
    std::unique_ptr<FundLedgerWidget> ledger_page = open_ledger_page();
    QVERIFY(ledger_page);
    choose_ledger(ledger_page.get(), env->ledger_id);
    navigate(ledger_page.get(), 2);
    TransactionRecordWidget *records = ledger_page->transaction_widget;
    QTRY_VERIFY(records->code_combo->count() >= 2);
    QCOMPARE(records->code_combo->currentText(), QStringLiteral("全部"));
    const QString path = QStringLiteral("/fund_ledger/%1/transactions_pagination").arg(env->ledger_id);
    env->service->set_reply(path, 500, R"({"code":500,"message":"服务异常"})");
    records->refresh();
    QTRY_COMPARE(env->boxes.count(), 1);
    QCOMPARE(records->code_combo->currentText(), QStringLiteral("全部"));
    env->service->clear_fault(path);
    records->refresh();
    QTRY_VERIFY(records->code_combo->count() >= 2);
    QCOMPARE(records->code_combo->currentText(), QStringLiteral("全部"));
}

QTEST_MAIN(TestLedgerViews)
#include "tst_ledger_views.moc"
