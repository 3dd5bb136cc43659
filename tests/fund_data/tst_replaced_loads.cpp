// A load replaced by a newer one frees its connection, on the market statistics pages and on the
// directory filters (whose requests run on a thread of the list's own): with the path hung, five
// choices one after the other, then the service well again, the sixth choice reaches the service at
// once and its rows show.
#include "fund_data/fund_asset_allocation_widget.h"
#include "fund_data/fund_company_widget.h"
#include "fund_data/fund_dividend_widget.h"
#include "fund_data/fund_heavily_held_stock_widget.h"
#include "fund_data/fund_hold_structure_widget.h"
#include "fund_data/fund_industry_allocation_widget.h"
#include "fund_data/fund_manager_widget.h"
#include "fund_data/fund_raging_widget.h"
#include "fund_data/fund_scale_change_widget.h"
#include "fund_data/fund_split_widget.h"
#include "goes_out_at_once.h"

#include "common/clock.h"
#include "components/delegated_table.h"
#include "components/msg_box.h"

#include "fund_data_test_env.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

using namespace fund_data;

namespace {

// A page opened and refreshed as the main window does, the table its choices fill, the check that
// its first load is in, and the choice number `n` (0 to 5, each another one) made as a user makes it.
struct Opened
{
    std::unique_ptr<BasicWidget> page;
    QTreeWidget *table = nullptr;
    std::function<bool()> ready;
    std::function<void(int n)> choose;
};

using Opener = std::function<Opened(FundDataTestEnv &env)>;

template <typename P> std::unique_ptr<P> opened_page(FundDataTestEnv &env)
{
    std::unique_ptr<P> page = open_page<P>(env, {1000, 400});
    page->refresh();
    return page;
}

template <typename P>
Opened finish(std::unique_ptr<P> page, QTreeWidget *table, std::function<bool()> ready,
              std::function<void(int)> choose)
{
    Opened opened;
    opened.table = table;
    opened.ready = std::move(ready);
    opened.choose = std::move(choose);
    opened.page = std::move(page);
    return opened;
}

std::function<bool()> has_rows(QTreeWidget *table)
{
    return [table]() { return table->topLevelItemCount() > 0; };
}

// A statistics page whose choice is another report date (the dates after the newest).
template <typename P> Opener by_report_date()
{
    return [](FundDataTestEnv &env) {
        std::unique_ptr<P> page = opened_page<P>(env);
        QTreeWidget *table = page->table();
        QComboBox *combo = page->report_date_combo();
        return finish(std::move(page), table, has_rows(table),
                      [combo](int n) { combo->setCurrentIndex(1 + n); });
    };
}

// A statistics page whose only choice is its refresh button.
template <typename P> Opener by_refresh()
{
    return [](FundDataTestEnv &env) {
        std::unique_ptr<P> page = opened_page<P>(env);
        QTreeWidget *table = page->table();
        QPushButton *button = page->refresh_button();
        return finish(std::move(page), table, has_rows(table), [button](int) { button->click(); });
    };
}

// A directory page whose choice is an entry of one of its choosers, by `entry(n)`.
template <typename P>
Opener by_chooser(QComboBox *(P::*chooser)() const, QTreeWidget *(*table_of)(P &),
                  std::function<int(QComboBox *, int)> entry)
{
    return [chooser, table_of, entry](FundDataTestEnv &env) {
        std::unique_ptr<P> page = opened_page<P>(env);
        QTreeWidget *table = table_of(*page);
        QComboBox *combo = (page.get()->*chooser)();
        // Named choosers are filled from the service: ready once they hold their six entries.
        auto ready = [table, combo]() { return table->topLevelItemCount() > 0 && combo->count() > 6; };
        return finish(std::move(page), table, ready,
                      [combo, entry](int n) { combo->setCurrentIndex(entry(combo, n)); });
    };
}

template <typename P> QTreeWidget *plain_table(P &page)
{
    return page.table();
}

// Initial letters that both the sample companies and the sample managers have.
const char *const letters[] = {"B", "C", "D", "F", "G", "H"};

int by_index(QComboBox *, int n)
{
    return 1 + n;
}

int by_letter(QComboBox *combo, int n)
{
    return combo->findText(QString::fromLatin1(letters[n]));
}

// A directory page refreshed as the main window refreshes it, which asks for its choosers' names
// again (and for its list).
template <typename P> Opener by_page_refresh()
{
    return [](FundDataTestEnv &env) {
        std::unique_ptr<P> page = opened_page<P>(env);
        P *refreshed = page.get();
        QTreeWidget *table = page->table();
        return finish(std::move(page), table, has_rows(table), [refreshed](int) { refreshed->refresh(); });
    };
}

Opener manager_search()
{
    return [](FundDataTestEnv &env) {
        std::unique_ptr<FundManagerWidget> page = opened_page<FundManagerWidget>(env);
        QTreeWidget *table = page->table();
        QLineEdit *edit = page->search_edit();
        return finish(std::move(page), table, has_rows(table), [edit](int n) {
            edit->setText(QString::fromLatin1(letters[n]));
            QTest::keyClick(edit, Qt::Key_Return);
        });
    };
}

} // namespace

Q_DECLARE_METATYPE(Opener)

class TestReplacedLoads : public QObject
{
    Q_OBJECT

    std::unique_ptr<FundDataTestEnv> env;
    std::unique_ptr<MsgBox::Recorder> boxes;

private slots:
    void init()
    {
        // Report dates up to 31 March 2026, as the stand-in's sample knows them.
        Clock::set_fixed(QDate(2026, 5, 26));
        env = std::make_unique<FundDataTestEnv>();
        QVERIFY(env->valid());
        boxes = std::make_unique<MsgBox::Recorder>();
    }
    void cleanup()
    {
        boxes.reset();
        env.reset();
        Clock::reset();
    }

    void sixth_choice_goes_out_at_once_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::addColumn<QString>("path");
        QTest::newRow("基金重仓股 date") << by_report_date<FundHeavilyHeldStockWidget>()
                                         << QStringLiteral("/fund/fund_report_stock_cninfo");
        QTest::newRow("行业配置 date") << by_report_date<FundIndustryAllocationWidget>()
                                       << QStringLiteral("/fund/fund_report_industry_allocation_cninfo");
        QTest::newRow("资产配置 refresh") << by_refresh<FundAssetAllocationWidget>()
                                          << QStringLiteral("/fund/fund_report_asset_allocation_cninfo");
        QTest::newRow("持有人结构 refresh")
            << by_refresh<FundHoldStructureWidget>() << QStringLiteral("/fund/fund_hold_structure_em");
        QTest::newRow("规模变动 refresh")
            << by_refresh<FundScaleChangeWidget>() << QStringLiteral("/fund/fund_scale_change_em");
        QTest::newRow("基金分红 year")
            << by_chooser<FundDividendWidget>(
                   &YearRecordsWidget::year_combo,
                   +[](FundDividendWidget &p) -> QTreeWidget * { return p.table(); }, by_index)
            << QStringLiteral("/fund/fund_dividend_by_year");
        QTest::newRow("基金拆分 year")
            << by_chooser<FundSplitWidget>(
                   &YearRecordsWidget::year_combo,
                   +[](FundSplitWidget &p) -> QTreeWidget * { return p.table(); }, by_index)
            << QStringLiteral("/fund/fund_split_by_year");
        QTest::newRow("基金经理 letter")
            << by_chooser<FundManagerWidget>(&FundManagerWidget::letter_combo, plain_table<FundManagerWidget>,
                                             by_letter)
            << QStringLiteral("/fund/filter_fund_manager_by_letter");
        QTest::newRow("基金经理 company")
            << by_chooser<FundManagerWidget>(&FundManagerWidget::company_combo,
                                             plain_table<FundManagerWidget>, by_index)
            << QStringLiteral("/fund/filter_fund_manager_by_company");
        QTest::newRow("基金经理 search")
            << manager_search() << QStringLiteral("/fund/search_fund_manager_by_name");
        QTest::newRow("基金公司 letter")
            << by_chooser<FundCompanyWidget>(&FundCompanyWidget::letter_combo, plain_table<FundCompanyWidget>,
                                             by_letter)
            << QStringLiteral("/fund/filter_fund_company_by_letter");
        QTest::newRow("基金经理 company names") << by_page_refresh<FundManagerWidget>()
                                                << QStringLiteral("/fund/fund_company_name_list_for_manager");
        QTest::newRow("基金评级 company and type names")
            << by_page_refresh<FundRagingWidget>()
            << QStringLiteral("/fund/fund_company_and_type_for_rating");
        QTest::newRow("基金评级 company")
            << by_chooser<FundRagingWidget>(
                   &FundRagingWidget::company_combo,
                   +[](FundRagingWidget &p) -> QTreeWidget * { return p.table(); }, by_index)
            << QStringLiteral("/fund/fund_rating_by_company_and_type");
        QTest::newRow("基金评级 type")
            << by_chooser<FundRagingWidget>(
                   &FundRagingWidget::type_combo,
                   +[](FundRagingWidget &p) -> QTreeWidget * { return p.table(); }, by_index)
            << QStringLiteral("/fund/fund_rating_by_company_and_type");
    }

    void sixth_choice_goes_out_at_once()
    {
        QFETCH(Opener, open);
        QFETCH(QString, path);
        LocalService &service = env->svc();
        Opened opened = open(*env);
        QTRY_VERIFY_WITH_TIMEOUT(opened.ready(), 10000);

        service.set_no_answer(path);
        const int loaded = service.request_count(path);
        for (int n = 0; n < 5; ++n) {
            const int before = service.request_count(path);
            opened.choose(n);
            // Each hung choice reaches the service before the next is made (a queued one may not).
            static_cast<void>(env->service->wait_for_requests(before + 1, 2000, path));
        }
        QCOMPARE(service.request_count(path), loaded + 5); // each hung on the wire until the next replaced it

        service.clear_fault(path);
        check_goes_out_at_once([&] { return service.request_count(path); }, [&] { opened.choose(5); });
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(opened.table->topLevelItemCount() > 0, 5000);
        QCOMPARE(boxes->count(), 0);
    }
};

QTEST_MAIN(TestReplacedLoads)
#include "tst_replaced_loads.moc"
