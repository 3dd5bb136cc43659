// A detail tab's load replaced by a newer one frees its connection: with the tab's path hung, five
// choices one after the other, then the service well again, the sixth choice reaches the service at
// once and its rows show.
#include "detail_test_parts.h"

#include "fund_detail/fund_bond_hold_widget.h"
#include "fund_detail/fund_individual_hold_widget.h"
#include "fund_detail/fund_industry_hold_widget.h"
#include "fund_detail/fund_performance_widget.h"
#include "fund_detail/fund_stock_hold_widget.h"

#include "components/simple_message_box.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

// A tab loaded as its window loads it, the table its choices fill, and the choice number `n` (0 to
// 5, each another than the one before).
struct Opened
{
    std::unique_ptr<QWidget> tab;
    QTreeWidget *table = nullptr;
    std::function<void(int n)> choose;
};

using Opener = std::function<Opened(const QString &code)>;

// The years of a holdings tab after the newest, then back round.
const int year_order[] = {1, 2, 3, 4, 0, 1};

template <typename Tab> Opener by_year()
{
    return [](const QString &code) {
        auto tab = std::make_unique<Tab>(code);
        tab->query_data();
        Opened opened;
        opened.table = tab->table();
        QComboBox *combo = tab->combo_year();
        opened.choose = [combo](int n) { combo->setCurrentIndex(year_order[n]); };
        opened.tab = std::move(tab);
        return opened;
    };
}

// The performance tab loads again whenever its window loads its tabs.
Opener performance()
{
    return [](const QString &code) {
        auto tab = std::make_unique<FundPerformanceWidget>(code);
        FundPerformanceWidget *page = tab.get();
        page->query_data();
        Opened opened;
        opened.table = page->table_performance;
        opened.choose = [page](int) { page->query_data(); };
        opened.tab = std::move(tab);
        return opened;
    };
}

} // namespace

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
        QTest::newRow("业绩 reload") << performance()
                                     << QStringLiteral("/fund/fund_individual_achievement_xq");
    }

    void sixth_choice_goes_out_at_once()
    {
        QFETCH(Opener, open);
        QFETCH(QString, path);
        MsgBox::Recorder boxes;
        LocalService &svc = service->service();
        Opened opened = open(code);
        QTRY_VERIFY_WITH_TIMEOUT(opened.table->topLevelItemCount() > 0, 10000);

        svc.set_no_answer(path);
        const int loaded = svc.request_count(path);
        for (int n = 0; n < 5; ++n) {
            // Each hung choice reaches the service before the next is made (a queued one may not).
            static_cast<void>(service->wait_for_requests(loaded + n, 2000, path));
            opened.choose(n);
        }
        QVERIFY(service->wait_for_requests(loaded + 5, 2000, path));

        svc.clear_fault(path);
        const int hung = svc.request_count(path);
        QElapsedTimer clock;
        clock.start();
        opened.choose(5);
        QTRY_VERIFY_WITH_TIMEOUT(svc.request_count(path) > hung, 5000);
        const qint64 reached_ms = clock.elapsed();
        QVERIFY2(reached_ms < 1000,
                 qPrintable(QStringLiteral("reached the service after %1 ms").arg(reached_ms)));
        QTRY_VERIFY_WITH_TIMEOUT(opened.table->topLevelItemCount() > 0, 5000);
        QCOMPARE(boxes.count(), 0);
    }
};

QTEST_MAIN(TestReplacedTabLoads)
#include "tst_replaced_tab_loads.moc"
