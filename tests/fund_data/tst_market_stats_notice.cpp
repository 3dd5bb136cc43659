// The market statistics pages say in their table's place what became of a load: "载入中…" while a
// table without rows waits for its first reply, the failure of a load in place of the rows (those
// of the load before stay beneath, never shown as current), and a click on that notice loads again.
#include "fund_data/fund_asset_allocation_widget.h"
#include "fund_data/fund_heavily_held_stock_widget.h"
#include "fund_data/fund_hold_structure_widget.h"
#include "fund_data/fund_industry_allocation_widget.h"
#include "fund_data/fund_scale_change_widget.h"

#include "common/clock.h"
#include "components/msg_box.h"
#include "components/view_notice.h"

#include "fund_data_test_env.h"
#include "service_fault.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

using namespace fund_data;

namespace {

struct Opened
{
    std::unique_ptr<MarketStatsPage> page;
    QTreeWidget *table = nullptr;
    std::function<void()> refresh; // as the main window does when it opens the page
};

using Opener = std::function<Opened(FundDataTestEnv &env)>;

template <typename P> Opener opener()
{
    return [](FundDataTestEnv &env) {
        std::unique_ptr<P> page = open_page<P>(env, {1000, 500});
        QTreeWidget *table = page->table();
        Opened opened;
        opened.table = table;
        opened.refresh = [p = page.get()] { p->refresh(); };
        opened.page = std::move(page);
        return opened;
    };
}

QLabel *notice_of(QTreeWidget *table)
{
    return table->findChild<QLabel *>(QStringLiteral("view_notice"), Qt::FindDirectChildrenOnly);
}

bool notice_up(QTreeWidget *table)
{
    const QLabel *notice = notice_of(table);
    return notice && notice->isVisible();
}

} // namespace

Q_DECLARE_METATYPE(Opener)

class TestMarketStatsNotice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Clock::set_fixed(QDate(2026, 5, 26)); }
    void cleanupTestCase() { Clock::reset(); }

    void load_told_in_place_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::addColumn<QString>("path");
        // A paged list starts again from its first page on a refresh: its rows go at once.
        QTest::addColumn<bool>("keeps_rows");
        QTest::newRow("持有人结构") << opener<FundHoldStructureWidget>() << "/fund/fund_hold_structure_em"
                                    << true;
        QTest::newRow("规模变动") << opener<FundScaleChangeWidget>() << "/fund/fund_scale_change_em" << true;
        QTest::newRow("资产配置") << opener<FundAssetAllocationWidget>()
                                  << "/fund/fund_report_asset_allocation_cninfo" << true;
        QTest::newRow("行业配置") << opener<FundIndustryAllocationWidget>()
                                  << "/fund/fund_report_industry_allocation_cninfo" << true;
        QTest::newRow("基金重仓股") << opener<FundHeavilyHeldStockWidget>()
                                    << "/fund/fund_report_stock_cninfo" << false;
    }
    void load_told_in_place()
    {
        QFETCH(Opener, open);
        QFETCH(QString, path);
        QFETCH(bool, keeps_rows);
        FundDataTestEnv env;
        QVERIFY(env.valid());
        MsgBox::Recorder boxes;
        // The first load is slow: the empty table says it loads.
        ServiceFault slow;
        slow.delay_ms = 600;
        slow.route_after_delay = true;
        env.svc().set_fault(path, slow);
        Opened opened = open(env);
        opened.refresh();
        QTRY_VERIFY(notice_up(opened.table));
        QCOMPARE(notice_of(opened.table)->text(), ViewNotice::loading_text());
        QTRY_VERIFY_WITH_TIMEOUT(opened.table->topLevelItemCount() > 0, 10000);
        QVERIFY(!notice_up(opened.table));
        const int rows = opened.table->topLevelItemCount();

        // A refresh that fails: the rows stay until the reply decides, then the failure stands in
        // their place, once, with its box.
        ServiceFault failing;
        failing.delay_ms = 300;
        failing.status = 500;
        failing.body = "{}";
        env.svc().set_fault(path, failing);
        opened.page->refresh_button()->click();
        QCOMPARE(opened.table->topLevelItemCount(), keeps_rows ? rows : 0);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.count(), 1, 10000);
        QVERIFY(notice_up(opened.table));
        const QString heading =
            keeps_rows ? ViewNotice::reload_failed_text() : ViewNotice::load_failed_text();
        QVERIFY2(notice_of(opened.table)->text().startsWith(heading),
                 qPrintable(notice_of(opened.table)->text()));

        // A click on the notice loads again.
        env.svc().clear_faults();
        const int asked = env.svc().request_count(path);
        QTest::mouseClick(notice_of(opened.table), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(env.svc().request_count(path) > asked, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!notice_up(opened.table), 10000);
        QVERIFY(opened.table->topLevelItemCount() > 0);
        QCOMPARE(boxes.count(), 1);
    }
};

QTEST_MAIN(TestMarketStatsNotice)
#include "tst_market_stats_notice.moc"
