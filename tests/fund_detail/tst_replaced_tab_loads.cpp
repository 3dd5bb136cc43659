// A detail tab's load replaced by a newer one frees its connection: with the tab's path hung, five
// choices one after the other, then the service well again, the sixth choice reaches the service at
// once and its rows show.
#include "detail_test_parts.h"
#include "goes_out_at_once.h"

#include "fund_detail/fund_analysis_widget.h"
#include "fund_detail/fund_announcement_widget.h"
#include "fund_detail/fund_bond_hold_widget.h"
#include "fund_detail/fund_dividend_widget.h"
#include "fund_detail/fund_individual_hold_widget.h"
#include "fund_detail/fund_industry_hold_widget.h"
#include "fund_detail/fund_manager_widget.h"
#include "fund_detail/fund_performance_widget.h"
#include "fund_detail/fund_split_widget.h"
#include "fund_detail/fund_stock_hold_widget.h"

#include "components/msg_box.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

// A tab loaded as its window loads it, whether the rows of the load show, and the choice number `n`
// (0 to 5, each another than the one before).
struct Opened
{
    // Owns the widget. `shown` and `choose` hold raw pointers into it, so they may be called only
    // while this struct is alive.
    std::unique_ptr<QWidget> tab;
    std::function<bool()> shown;
    std::function<void(int n)> choose;
};

std::function<bool()> has_rows(QTreeWidget *table)
{
    // The table is read anew on each call, so the test can poll this as the rows arrive; the
    // captured pointer is not owned.
    return [table]() { return table->topLevelItemCount() > 0; };
}

using Opener = std::function<Opened(const QString &code)>;

// The years of a holdings tab after the newest, then back round.
const int year_order[] = {1, 2, 3, 4, 0, 1};

template <typename Tab> Opener by_year()
{
    return [](const QString &code) {
        // The widget stays at one heap address when its owner is moved into `opened`, so the
        // pointers taken from it below remain good.
        auto tab = std::make_unique<Tab>(code);
        tab->query_data();
        Opened opened;
        // Taken before the move at the end: after std::move `tab` is null and table() could not be
        // called through it.
        opened.shown = has_rows(tab->table());
        QComboBox *combo = tab->combo_year();
        // A combo box signals a change only when its index really changes, so neighbours in
        // year_order must differ. The sixth choice, n = 5, picks index 1 again, which is not a
        // repeat because n = 4 went to index 0.
        opened.choose = [combo](int n) { combo->setCurrentIndex(year_order[n]); };
        opened.tab = std::move(tab);
        return opened;
    };
}

// A tab that loads again whenever its window loads its tabs; `shown` tells its rows (its text).
template <typename Tab> Opener reload(std::function<bool(Tab &)> shown)
{
    // `shown` is copied into the opener, which sits in the data table and runs long after reload()
    // has returned.
    return [shown](const QString &code) {
        auto tab = std::make_unique<Tab>(code);
        Tab *page = tab.get();
        page->query_data();
        Opened opened;
        opened.shown = [page, shown]() { return shown(*page); };
        // The number is ignored: asking the same page to load again is what replaces the load
        // before it.
        opened.choose = [page](int) { page->query_data(); };
        opened.tab = std::move(tab);
        return opened;
    };
}

// For a tab whose rows sit in one tree: the member pointer lets the compiler deduce Tab. A row
// that judges by a label passes a lambda instead and has to name Tab itself, since a lambda gives
// nothing to deduce it from.
template <typename Tab> Opener reload(QTreeWidget *Tab::*table)
{
    return reload<Tab>([table](Tab &tab) { return (tab.*table)->topLevelItemCount() > 0; });
}

} // namespace

// QtTest carries column values in QVariant, which needs Opener known as a metatype. The macro has
// to stand at global scope, hence outside the unnamed namespace.
Q_DECLARE_METATYPE(Opener)

class TestReplacedTabLoads : public detail_test::HoldingsTestBase
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(start()); }
    void cleanup() { stop(); }

    void sixth_choice_goes_out_at_once_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::addColumn<QString>("path");
        QTest::newRow("股票持仓 year")
            << by_year<FundStockHoldWidget>() << QStringLiteral("/fund/fund_portfolio_stock_hold");
        QTest::newRow("债券持仓 year")
            << by_year<FundBondHoldWidget>() << QStringLiteral("/fund/fund_portfolio_bond_hold");
        QTest::newRow("行业配置 year") << by_year<FundIndustryHoldWidget>()
                                       << QStringLiteral("/fund/fund_portfolio_industry_allocation");
        QTest::newRow("资产配置 year")
            << by_year<FundIndividualHoldWidget>() << QStringLiteral("/fund/fund_individual_detail_hold");
        QTest::newRow("业绩 reload") << reload(&FundPerformanceWidget::table_performance)
                                     << QStringLiteral("/fund/fund_individual_achievement_xq");
        QTest::newRow("分红 reload") << reload(&fund_detail::FundDividendWidget::table)
                                     << QStringLiteral("/fund/fund_dividend_by_fund_code");
        QTest::newRow("分红公告 reload") << reload(&fund_detail::FundDividendWidget::tw_announcement)
                                         << QStringLiteral("/fund/fund_announcement_dividend_em");
        QTest::newRow("拆分 reload") << reload(&fund_detail::FundSplitWidget::split_table)
                                     << QStringLiteral("/fund/fund_split_by_fund_code");
        QTest::newRow("公告 reload") << reload(&FundAnnouncementWidget::tw_announcement)
                                     << QStringLiteral("/fund/fund_announcement_all");
        QTest::newRow("经理 funds reload")
            << reload(&fund_detail::FundManagerWidget::manager_table)
            << QStringLiteral("/fund/get_fund_manager_current_funds_by_fund_code");
        // The three manager rows open the same widget but hang a different path each, so each one
        // looks at the part of the tab that its own path fills: the table, the introduction or the
        // best income.
        QTest::newRow("经理 profile reload")
            << reload<fund_detail::FundManagerWidget>(
                   [](fund_detail::FundManagerWidget &tab) { return !tab.label_intro->text().isEmpty(); })
            << QStringLiteral("/fund/fund_manager_basic_info");
        QTest::newRow("经理 facts reload")
            << reload<fund_detail::FundManagerWidget>([](fund_detail::FundManagerWidget &tab) {
                   return !tab.label_best_income->text().isEmpty();
               })
            << QStringLiteral("/fund/get_fund_manager_by_fund_code");
        QTest::newRow("风险 reload") << reload(&FundAnalysisWidget::table_risk)
                                     << QStringLiteral("/fund/fund_individual_analysis_xq_df");
        QTest::newRow("盈利概率 reload") << reload(&FundAnalysisWidget::table_profit)
                                         << QStringLiteral("/fund/fund_individual_profit_probability_xq");
    }

    void sixth_choice_goes_out_at_once()
    {
        QFETCH(Opener, open);
        QFETCH(QString, path);
        MsgBox::Recorder boxes;
        LocalService &svc = service->service();
        Opened opened = open(code);
        // The first load has to be complete before the path is hung; otherwise it could be one of
        // the hung requests and blur the count taken next.
        QTRY_VERIFY_WITH_TIMEOUT(opened.shown(), 10000);

        svc.set_no_answer(path);
        const int loaded = svc.request_count(path);
        for (int n = 0; n < 5; ++n) {
            // Each hung choice reaches the service before the next is made (a queued one may not).
            static_cast<void>(service->wait_for_requests(loaded + n, 2000, path));
            opened.choose(n);
        }
        QVERIFY(service->wait_for_requests(loaded + 5, 2000, path));

        // The fault goes before the sixth choice, so that what could still hold this choice back
        // is the five hung loads and not the service.
        svc.clear_fault(path);
        check_goes_out_at_once([&] { return svc.request_count(path); }, [&] { opened.choose(5); });
        // A failed check inside the helper returns from the helper alone, so the test has to stop
        // itself here.
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(opened.shown(), 5000);
        // Loads that were replaced must end silently, without a box for the user.
        QCOMPARE(boxes.count(), 0);
    }
};

QTEST_MAIN(TestReplacedTabLoads)
#include "tst_replaced_tab_loads.moc"
