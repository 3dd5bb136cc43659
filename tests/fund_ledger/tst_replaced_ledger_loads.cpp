// A ledger view's load replaced by a newer one frees its connection: with the view's path hung,
// five choices one after the other, then the service well again, the sixth choice reaches the
// service at once and its rows show. The views are opened on the ledger page as the program opens
// them; each is made to load again the way a user does (the reload button, a navigation button, a
// display mode, a tab, a month, a holding's row, a filter, a nested dialog closed).

#include "client_idle.h"
#include "goes_out_at_once.h"
#include "ledger_page_flow.h"
#include "ledger_test_env.h"

#include "common/clock.h"
#include "components/custom_bar_chart.h"
#include "fund_ledger/account_summary_widget.h"
#include "fund_ledger/dialogs/add_asset_dialog.h"
#include "fund_ledger/dialogs/group_detail_dialog.h"
#include "fund_ledger/dialogs/group_management_dialog.h"
#include "fund_ledger/dialogs/ledger_change_dialog.h"
#include "fund_ledger/fund_ledger_widget.h"
#include "fund_ledger/holding_detail_widget.h"
#include "fund_ledger/ledger_selector_widget.h"
#include "fund_ledger/modules/fund_ratio_widget.h"
#include "fund_ledger/modules/group_rank_widget.h"
#include "fund_ledger/modules/stock_portfolio_widget.h"
#include "fund_ledger/profit_statistics_widget.h"
#include "fund_ledger/summary_item_widget.h"
#include "fund_ledger/transaction_record_widget.h"

#include <QAbstractSeries>
#include <QChart>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QPieSeries>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

// One view of the ledger page: the paths it loads from ("%U" the user, "%L" the ledger, "%M" the
// second ledger, "%G" the group), how it is brought into view once the page is open (on the ledger
// given), the choice number `n` (0 to 5) that makes it load again, what empties it before the sixth
// choice, whether it shows rows, whether its first load is in (when that is not whether it shows
// rows), and for a view in a dialog, how the rest of the test runs with the dialog open.
struct View
{
    QStringList paths;
    std::function<void(FundLedgerWidget *, int ledger)> open;
    std::function<void(FundLedgerWidget *, int n)> choose;
    std::function<void(LedgerTestEnv &, FundLedgerWidget *)> empty;
    std::function<bool(FundLedgerWidget *)> shown;
    std::function<bool(FundLedgerWidget *)> ready = {};
    std::function<void(FundLedgerWidget *, const std::function<void()> &rest)> within = {};
};

// The reload button above the page, which loads the ledger list and then the account summary.
void reload_button(FundLedgerWidget *page, int)
{
    QTest::mouseClick(page->ledger_selector->btn_refresh, Qt::LeftButton);
}

// The environment's ledger chosen, its holdings in view.
void holdings_in_view(FundLedgerWidget *page, int ledger)
{
    choose_ledger(page, ledger);
    QTRY_VERIFY(page->holding_widget->holding_tree->topLevelItemCount() > 0);
}

// "收益分析" of the ledger with tab `tab` chosen.
std::function<void(FundLedgerWidget *, int)> analysis_tab(int tab)
{
    return [tab](FundLedgerWidget *page, int ledger) {
        holdings_in_view(page, ledger);
        navigate(page, 1);
        page->profit_widget->tab_widget->setCurrentIndex(tab);
    };
}

// Chooses tab `tab` again, by way of "资产配置" (which loads nothing while its holdings are current).
std::function<void(FundLedgerWidget *, int)> tab_again(int tab)
{
    return [tab](FundLedgerWidget *page, int) {
        page->profit_widget->tab_widget->setCurrentIndex(3);
        page->profit_widget->tab_widget->setCurrentIndex(tab);
    };
}

// Chooses the second ledger for an even `n`, else the first (the sixth choice ends on the first).
void switch_ledger(FundLedgerWidget *page, int n)
{
    QComboBox *combo = page->ledger_selector->ledger_combo;
    combo->setCurrentIndex(
        combo->findText(n % 2 == 0 ? QStringLiteral("第二账本") : QStringLiteral("默认账本")));
}

// The number of ledgers the management dialog listed when it was last opened.
int managed_ledgers = 0;

// Opens the ledger management dialog and closes it, the sixth time once its list is in (within
// three seconds).
void manage_ledgers(FundLedgerWidget *page, int n)
{
    LedgerSelectorWidget *selector = page->ledger_selector;
    managed_ledgers = 0;
    when_modal<QDialog>([selector, n](QDialog *dialog) {
        if (n == 5)
            static_cast<void>(QTest::qWaitFor(
                [selector] { return selector->ledger_list && selector->ledger_list->count() > 0; }, 3000));
        managed_ledgers = selector->ledger_list ? selector->ledger_list->count() : 0;
        dialog->reject();
    });
    QTest::mouseClick(selector->btn_manage, Qt::LeftButton); // returns when the dialog has closed
}

// Clicks the row of the holding of 000001 in "持仓明细", which shows its transactions.
void click_holding(FundLedgerWidget *page, int)
{
    QTreeWidget *tree = page->holding_widget->holding_tree;
    QTreeWidgetItem *row = tree->findItems(QStringLiteral("000001"), Qt::MatchExactly, 1).value(0);
    QVERIFY(row);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(row).center());
}

// The group dialogs open while a row of them runs.
QPointer<GroupManagementDialog> management;
QPointer<GroupDetailDialog> group_detail;

// Runs `rest` with "管理分组" of the holdings page open (its list in), then closes it.
void within_management(FundLedgerWidget *page, const std::function<void()> &rest)
{
    // The dialogs' look-ups wait as long as they do in the program, so a hung one holds on (the
    // environment shortens it for the changes).
    LedgerChangeDialog::set_request_timeout_ms(30000);
    when_modal<GroupManagementDialog>([&rest](GroupManagementDialog *dialog) {
        management = dialog;
        static_cast<void>(QTest::qWaitFor([dialog] { return dialog->group_list->count() > 0; }, 5000));
        rest();
        dialog->reject();
    });
    QTest::mouseClick(page->holding_widget->btn_manage_group, Qt::LeftButton);
}

// Opens the group of the list's first row and closes it again, which reloads the list.
void open_group_and_close(FundLedgerWidget *, int)
{
    when_modal<GroupDetailDialog>([](GroupDetailDialog *dialog) { dialog->reject(); });
    emit management->group_list->itemClicked(management->group_list->item(0));
}

// Runs `rest` with the first group of "管理分组" open in "组合详情", then closes both.
void within_group_detail(FundLedgerWidget *page, const std::function<void()> &rest)
{
    within_management(page, [&rest] {
        when_modal<GroupDetailDialog>([&rest](GroupDetailDialog *dialog) {
            group_detail = dialog;
            rest();
            dialog->reject();
        });
        emit management->group_list->itemClicked(management->group_list->item(0));
    });
}

// "添加资产" of the group, closed without a choice, which reloads the group.
void add_asset_and_close(FundLedgerWidget *, int)
{
    when_modal<AddAssetDialog>([](AddAssetDialog *dialog) { dialog->reject(); });
    QTest::mouseClick(group_detail->btn_add_asset, Qt::LeftButton);
}

} // namespace

Q_DECLARE_METATYPE(View)

class TestReplacedLedgerLoads : public QObject
{
    Q_OBJECT

    std::unique_ptr<LedgerTestEnv> env;
    int second_ledger = 0; // without holdings
    int group = 0;         // holding 000001's

private slots:
    void init()
    {
        // The calendar shows the month of the program's today, the stand-in's profits end at its own.
        Clock::set_fixed(LocalServiceFixture::today());
        env = std::make_unique<LedgerTestEnv>();
        QVERIFY(env->isValid());
        env->service->set_reply(HISTORY, 200, R"({"code":200,"data":[]})");
        const int grouped = env->add_holding(QStringLiteral("000001"), QStringLiteral("甲"), 1000);
        env->add_holding(QStringLiteral("000002"), QStringLiteral("乙"), 500);
        env->service->with_state([this, grouped](ServiceState &state) {
            group = state.add_group(env->ledger_id, QStringLiteral("稳健")).id;
            state.holding_of(env->user.id, grouped)->group_id = group;
            second_ledger = state
                                .add_ledger(env->user.id, nlohmann::ordered_json{{"ledger_name", "第二账本"},
                                                                                 {"description", ""}})
                                .id;
        });
    }
    void cleanup()
    {
        env.reset();
        Clock::reset();
    }

    void sixth_choice_goes_out_at_once_data();
    void sixth_choice_goes_out_at_once();

private:
    void make_choices(const View &view, const QStringList &paths, FundLedgerWidget *page);
};

void TestReplacedLedgerLoads::sixth_choice_goes_out_at_once_data()
{
    QTest::addColumn<View>("view");
    auto summary = [](FundLedgerWidget *page) { return page->account_summary_widget; };
    auto holdings = [](FundLedgerWidget *page) { return page->holding_widget; };
    auto analysis = [](FundLedgerWidget *page) { return page->profit_widget; };

    QTest::newRow("账户汇总 statistics") << View{
        {QStringLiteral("/fund_ledger/user/%U/ledger/statistics")},
        {},
        reload_button,
        [summary](LedgerTestEnv &, FundLedgerWidget *page) { summary(page)->update_ledger_cards({}); },
        [summary](FundLedgerWidget *page) { return summary(page)->grid_layout->count() > 0; }};
    QTest::newRow("账户汇总 all funds") << View{
        {QStringLiteral("/fund_ledger/user/%U/ledgers-with-holdings")},
        {},
        reload_button,
        [summary](LedgerTestEnv &, FundLedgerWidget *page) { summary(page)->funds_table->clear(); },
        [summary](FundLedgerWidget *page) { return summary(page)->funds_table->topLevelItemCount() > 0; }};
    QTest::newRow("账户汇总 yield trend")
        << View{{QStringLiteral("/fund_ledger/user/%U/yield-trend")},
                {},
                reload_button,
                [summary](LedgerTestEnv &, FundLedgerWidget *page) { summary(page)->line_series->clear(); },
                [summary](FundLedgerWidget *page) { return summary(page)->line_series->count() > 0; }};
    QTest::newRow("账本 list") << View{
        {QStringLiteral("/fund_ledger/ledgers")},
        {},
        reload_button,
        [](LedgerTestEnv &env, FundLedgerWidget *) {
            env.service->with_state([&env](ServiceState &state) {
                state.add_ledger(env.user.id,
                                 nlohmann::ordered_json{{"ledger_name", "新账本"}, {"description", ""}});
            });
        },
        [](FundLedgerWidget *page) {
            return page->ledger_selector->ledger_combo->findText(QStringLiteral("新账本")) >= 0;
        },
        [](FundLedgerWidget *page) { return page->ledger_selector->ledger_combo->count() == 3; }};
    QTest::newRow("账本管理 list") << View{
        {QStringLiteral("/fund_ledger/ledgers")},
        {},
        manage_ledgers,
        {},
        [](FundLedgerWidget *) { return managed_ledgers > 0; },
        [](FundLedgerWidget *page) { return page->ledger_selector->ledger_combo->count() == 3; }};
    QTest::newRow("持仓明细 list") << View{
        {QStringLiteral("/fund_ledger/%L/holdings")},
        holdings_in_view,
        [](FundLedgerWidget *page, int) { navigate(page, 0); },
        [holdings](LedgerTestEnv &, FundLedgerWidget *page) { holdings(page)->holding_tree->clear(); },
        [holdings](FundLedgerWidget *page) { return holdings(page)->holding_tree->topLevelItemCount() > 0; }};
    QTest::newRow("持仓明细 ledger switch") << View{
        {QStringLiteral("/fund_ledger/%L/holdings"), QStringLiteral("/fund_ledger/%M/holdings")},
        holdings_in_view,
        switch_ledger,
        [holdings](LedgerTestEnv &, FundLedgerWidget *page) { holdings(page)->holding_tree->clear(); },
        [holdings](FundLedgerWidget *page) { return holdings(page)->holding_tree->topLevelItemCount() > 0; }};
    QTest::newRow("持仓明细 groups") << View{
        {QStringLiteral("/fund_ledger/%L/holding-groups")},
        [holdings](FundLedgerWidget *page, int ledger) {
            holdings_in_view(page, ledger);
            holdings(page)->mode_combo->setCurrentIndex(1);
        },
        [](FundLedgerWidget *page, int) { navigate(page, 0); },
        [holdings](LedgerTestEnv &, FundLedgerWidget *page) { holdings(page)->holding_tree->clear(); },
        [holdings](FundLedgerWidget *page) {
            QTreeWidget *tree = holdings(page)->holding_tree;
            return tree->headerItem()->text(0) == QStringLiteral("分组名称") && tree->topLevelItemCount() > 0;
        }};
    QTest::newRow("持仓明细 transactions of a fund")
        << View{{QStringLiteral("/fund_ledger/%L/transactions/fund/000001")},
                [](FundLedgerWidget *page, int ledger) {
                    holdings_in_view(page, ledger);
                    click_holding(page, 0);
                },
                click_holding,
                {},
                [holdings](FundLedgerWidget *page) {
                    return holdings(page)->transaction_tree->topLevelItemCount() > 0;
                }};
    QTest::newRow("管理分组 list") << View{
        {QStringLiteral("/fund_ledger/%L/holding-groups")},
        holdings_in_view,
        open_group_and_close,
        [](LedgerTestEnv &env, FundLedgerWidget *) {
            // The first row stays, to be opened: the sixth list is told by a group it alone brings.
            env.service->with_state(
                [&env](ServiceState &state) { state.add_group(env.ledger_id, QStringLiteral("进取")); });
        },
        [](FundLedgerWidget *) { return management && management->group_list->count() == 2; },
        [](FundLedgerWidget *) { return management && management->group_list->count() == 1; },
        within_management};
    QTest::newRow("组合详情 group") << View{
        {QStringLiteral("/fund_ledger/holding-groups/%G")},
        holdings_in_view,
        add_asset_and_close,
        [](LedgerTestEnv &, FundLedgerWidget *) { group_detail->fund_list->clear(); },
        [](FundLedgerWidget *) { return group_detail && group_detail->fund_list->count() > 0; },
        {},
        within_group_detail};
    QTest::newRow("交易记录 type filter") << View{
        {QStringLiteral("/fund_ledger/%L/transactions_pagination")},
        [](FundLedgerWidget *page, int ledger) {
            holdings_in_view(page, ledger);
            navigate(page, 2);
        },
        [](FundLedgerWidget *page, int n) {
            // Every trade type and "申购" by turns; the sixth choice lists them all again.
            page->transaction_widget->type_combo->setCurrentIndex(
                n % 2 == 0 ? page->transaction_widget->type_combo->findText(QStringLiteral("申购")) : 0);
        },
        [](LedgerTestEnv &, FundLedgerWidget *page) { page->transaction_widget->transaction_tree->clear(); },
        [](FundLedgerWidget *page) {
            return page->transaction_widget->transaction_tree->topLevelItemCount() > 0;
        }};
    QTest::newRow("收益分析 holdings")
        << View{{QStringLiteral("/fund_ledger/%L/holdings")},
                analysis_tab(0),
                [](FundLedgerWidget *page, int) { navigate(page, 1); },
                [analysis](LedgerTestEnv &, FundLedgerWidget *page) {
                    analysis(page)->total_asset_widget->set_value(QStringLiteral("--"));
                },
                [analysis](FundLedgerWidget *page) {
                    return analysis(page)->total_asset_widget->value_label->text() != QStringLiteral("--");
                }};
    QTest::newRow("收益分析 profit trend")
        << View{{QStringLiteral("/fund_ledger/%L/holdings/profit-trend")},
                analysis_tab(1),
                tab_again(1),
                [analysis](LedgerTestEnv &, FundLedgerWidget *page) { analysis(page)->line_series->clear(); },
                [analysis](FundLedgerWidget *page) { return analysis(page)->line_series->count() > 0; }};
    QTest::newRow("收益分析 profit trend ledger switch")
        << View{{QStringLiteral("/fund_ledger/%L/holdings/profit-trend"),
                 QStringLiteral("/fund_ledger/%M/holdings/profit-trend")},
                analysis_tab(1),
                switch_ledger,
                [analysis](LedgerTestEnv &, FundLedgerWidget *page) { analysis(page)->line_series->clear(); },
                [analysis](FundLedgerWidget *page) { return analysis(page)->line_series->count() > 0; }};
    QTest::newRow("收益分析 asset trend") << View{
        {QStringLiteral("/fund_ledger/%L/holdings/market-value-trend")},
        analysis_tab(2),
        tab_again(2),
        [analysis](LedgerTestEnv &, FundLedgerWidget *page) { analysis(page)->asset_line_series->clear(); },
        [analysis](FundLedgerWidget *page) { return analysis(page)->asset_line_series->count() > 0; }};
    QTest::newRow("收益分析 fund ratio") << View{
        {QStringLiteral("/fund_ledger/%L/holdings")},
        analysis_tab(4),
        tab_again(4),
        [analysis](LedgerTestEnv &, FundLedgerWidget *page) {
            analysis(page)->fund_ratio_widget->update_pie_chart({});
        },
        [analysis](FundLedgerWidget *page) {
            for (const QAbstractSeries *series : analysis(page)->fund_ratio_widget->chart->series())
                if (const auto *pie = qobject_cast<const QPieSeries *>(series); pie && pie->count() > 0)
                    return true;
            return false;
        }};
    QTest::newRow("收益分析 group ranking")
        << View{{QStringLiteral("/fund_ledger/%L/holding-groups")},
                analysis_tab(5),
                tab_again(5),
                [analysis](LedgerTestEnv &, FundLedgerWidget *page) {
                    analysis(page)->group_rank_widget->custom_bar_chart->set_data({});
                },
                [analysis](FundLedgerWidget *page) {
                    return !analysis(page)->group_rank_widget->custom_bar_chart->data.isEmpty();
                }};
    QTest::newRow("收益分析 stock look-through ledger switch")
        << View{{QStringLiteral("/fund_ledger/%L/holdings/stock-portfolio"),
                 QStringLiteral("/fund_ledger/%M/holdings/stock-portfolio")},
                analysis_tab(8),
                switch_ledger,
                [analysis](LedgerTestEnv &, FundLedgerWidget *page) {
                    analysis(page)->stock_portfolio_widget->stock_tree->clear();
                },
                [analysis](FundLedgerWidget *page) {
                    return analysis(page)->stock_portfolio_widget->stock_tree->topLevelItemCount() > 0;
                }};
    QTest::newRow("收益分析 calendar month") << View{
        {QStringLiteral("/fund_ledger/%L/holdings/daily-profit")},
        analysis_tab(6),
        [analysis](FundLedgerWidget *page, int n) {
            QTest::mouseClick(n % 2 == 0 ? analysis(page)->prev_month_btn : analysis(page)->next_month_btn,
                              Qt::LeftButton);
        },
        [analysis](LedgerTestEnv &, FundLedgerWidget *page) { analysis(page)->update_calendar(); },
        [analysis](FundLedgerWidget *page) {
            // A weekday of the month with a profit other than 0 reads with its sign.
            for (int day = 1; day <= 31; ++day) {
                const QDate date(analysis(page)->current_date.year(), analysis(page)->current_date.month(),
                                 day);
                if (QWidget *cell = analysis(page)->day_cell(date))
                    for (const QLabel *label : cell->findChildren<QLabel *>())
                        if (label->text().startsWith(QLatin1Char('+')) ||
                            label->text().startsWith(QLatin1Char('-')))
                            return true;
            }
            return false;
        }};
    QTest::newRow("收益分析 stock look-through")
        << View{{QStringLiteral("/fund_ledger/%L/holdings/stock-portfolio")},
                analysis_tab(8),
                tab_again(8),
                [analysis](LedgerTestEnv &, FundLedgerWidget *page) {
                    analysis(page)->stock_portfolio_widget->stock_tree->clear();
                },
                [analysis](FundLedgerWidget *page) {
                    return analysis(page)->stock_portfolio_widget->stock_tree->topLevelItemCount() > 0;
                }};
}

void TestReplacedLedgerLoads::sixth_choice_goes_out_at_once()
{
    QFETCH(View, view);
    QStringList paths;
    for (const QString &path : view.paths)
        paths.append(QString(path)
                         .replace(QStringLiteral("%U"), QString::number(env->user.id))
                         .replace(QStringLiteral("%L"), QString::number(env->ledger_id))
                         .replace(QStringLiteral("%M"), QString::number(second_ledger))
                         .replace(QStringLiteral("%G"), QString::number(group)));
    std::unique_ptr<FundLedgerWidget> page = open_ledger_page();
    QVERIFY(page);
    if (view.open)
        view.open(page.get(), env->ledger_id);
    if (view.within)
        view.within(page.get(), [&] { make_choices(view, paths, page.get()); });
    else
        make_choices(view, paths, page.get());
}

// The view in sight: its paths hung, five choices, the service well again, the sixth choice.
void TestReplacedLedgerLoads::make_choices(const View &view, const QStringList &paths, FundLedgerWidget *page)
{
    LocalService &service = env->service.service();
    const auto requests = [&service, &paths] {
        int count = 0;
        for (const QString &path : paths)
            count += service.request_count(path);
        return count;
    };
    QTRY_VERIFY_WITH_TIMEOUT(view.ready ? view.ready(page) : view.shown(page), 10000);
    // The loads the opening sent to the view's paths are in (and handled).
    for (const QString &path : paths)
        QTRY_VERIFY_WITH_TIMEOUT(client_idle(page, path), 10000);

    for (const QString &path : paths)
        service.set_no_answer(path);
    const int loaded = requests();
    for (int n = 0; n < 5; ++n) {
        const int before = requests();
        view.choose(page, n);
        // Each hung choice reaches the service before the next is made (a queued one may not).
        static_cast<void>(QTest::qWaitFor([&] { return requests() > before; }, 2000));
    }
    QCOMPARE(requests(), loaded + 5); // each hung on the wire until the next replaced it

    for (const QString &path : paths)
        service.clear_fault(path);
    if (view.empty)
        view.empty(*env, page);
    QVERIFY(!view.shown(page));
    check_goes_out_at_once([&] { return requests(); }, [&] { view.choose(page, 5); });
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(view.shown(page), 5000);
    QCOMPARE(env->boxes.texts(), QStringList());
}

QTEST_MAIN(TestReplacedLedgerLoads)
#include "tst_replaced_ledger_loads.moc"
