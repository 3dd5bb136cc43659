// Every tab of the fund detail window, opened as the program opens it, tells a failed load in place
// (over the figures it could not get: the heading, the failure's own text and the line that says a
// click loads again), keeps the box it showed before, and with the service well again loads on a
// click of the notice, its figures coming and the notice going.
#include "detail_test_parts.h"

#include "fund_detail/cumulative_net_value_trend_widget.h"
#include "fund_detail/fund_analysis_widget.h"
#include "fund_detail/fund_announcement_widget.h"
#include "fund_detail/fund_bond_hold_widget.h"
#include "fund_detail/fund_dividend_widget.h"
#include "fund_detail/fund_individual_hold_widget.h"
#include "fund_detail/fund_industry_hold_widget.h"
#include "fund_detail/fund_manager_widget.h"
#include "fund_detail/fund_overview_widget.h"
#include "fund_detail/fund_performance_widget.h"
#include "fund_detail/fund_split_widget.h"
#include "fund_detail/fund_stock_hold_widget.h"
#include "fund_detail/unit_net_value_trend_widget.h"

#include "common/service_client.h"
#include "components/msg_box.h"
#include "components/view_notice.h"
#include "main_interface/fund_detail_windows.h"
#include "options/option_config.h"
#include "test_database.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineSeries>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>

#include <functional>

namespace {

// The parts of a tab a case looks at: the view its notice covers, and whether its figures came.
struct TabParts
{
    std::function<QWidget *(QWidget *page)> covered;
    std::function<bool(QWidget *page)> figures;
};

template <class Page> Page *as(QWidget *page)
{
    return qobject_cast<Page *>(page);
}

bool has_rows(QTreeWidget *tree)
{
    return tree->topLevelItemCount() > 0;
}

template <class Page> TabParts holdings()
{
    return {[](QWidget *page) { return as<Page>(page)->figures(); },
            [](QWidget *page) { return has_rows(as<Page>(page)->table()); }};
}

FundOverView stored_overview(const QString &code)
{
    QList<QVariant> values(FundOverView::field_names().size(), QString());
    auto record = FundOverView::from_values(values);
    record->fund_code = code;
    record->fund_name = QStringLiteral("青岚混合型证券投资基金");
    return *record;
}

QString failed_notice(const QString &reason)
{
    return ViewNotice::load_failed_text() + QLatin1Char('\n') + reason +
           QStringLiteral("\n(点击此处重新载入)");
}

// The notice over `view` when it tells a failure (else null).
ViewNotice *failure_on(QWidget *view)
{
    ViewNotice *notice = ViewNotice::shown_on(view);
    return notice && notice->isVisible() && notice->state() == ViewNotice::State::Failed ? notice : nullptr;
}

// How many "载入中…" show over `view`: busy signs over it (of the view or of the page around it),
// and its notice saying that its figures are on their way.
int loading_signs(QWidget *view)
{
    int signs = 0;
    if (const ViewNotice *notice = ViewNotice::shown_on(view);
        notice && notice->isVisible() && notice->state() == ViewNotice::State::Loading)
        ++signs;
    const QRect area(view->mapToGlobal(QPoint(0, 0)), view->size());
    for (const QLabel *sign : view->window()->findChildren<QLabel *>(QStringLiteral("loading_badge"))) {
        if (sign->isVisible() && sign->text() == QStringLiteral("载入中…") &&
            area.contains(QRect(sign->mapToGlobal(QPoint(0, 0)), sign->size()).center()))
            ++signs;
    }
    return signs;
}

bool loading_shown(QWidget *view)
{
    return loading_signs(view) > 0;
}

const QByteArray refusal = R"({"error":"维护中"})";

// How the service fails a read: a refusing status, an answer cut half-way, or none at all.
enum class Failing { Status500, Cut, Hang };

void fail_path(LocalService &service, const QString &path, Failing failing)
{
    switch (failing) {
    case Failing::Status500:
        service.set_reply(path, 500, refusal);
        break;
    case Failing::Cut:
        service.set_cut_after_half_body(path);
        break;
    case Failing::Hang:
        service.set_no_answer(path);
        break;
    }
}

} // namespace

Q_DECLARE_METATYPE(TabParts)
Q_DECLARE_METATYPE(std::function<QTreeWidget *(QWidget *)>)
Q_DECLARE_METATYPE(Failing)
Q_DECLARE_METATYPE(std::function<void(FundDetailWidget &, int)>)
Q_DECLARE_METATYPE(std::function<QList<QWidget *>(QWidget *)>)

class TestFailedTabLoads : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void failed_tab_load_reloads_on_a_click_data();
    void failed_tab_load_reloads_on_a_click();
    void failure_in_place_says_why_data();
    void failure_in_place_says_why();
    void range_button_after_a_failed_trend_loads_again_data();
    void range_button_after_a_failed_trend_loads_again();
    void range_button_after_a_failed_cumulative_trend_loads_again();
    void replaced_tab_load_is_aborted_data();
    void replaced_tab_load_is_aborted();
    void hung_tab_load_shows_that_it_runs_data();
    void hung_tab_load_shows_that_it_runs();
    void failed_index_told_under_the_chart();
    void sources_failing_together_bring_one_box_data();
    void sources_failing_together_bring_one_box();
    void chosen_row_kept_through_a_failed_return_data();
    void chosen_row_kept_through_a_failed_return();

private:
    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<LocalServiceFixture> service_;
    std::unique_ptr<MsgBox::Recorder> boxes_;
    QString code_;
};

void TestFailedTabLoads::init()
{
    database_ = std::make_unique<TestDatabase>();
    QVERIFY(database_->isValid());
    service_ = std::make_unique<LocalServiceFixture>(20);
    QVERIFY(service_->isValid());
    Clock::set_fixed(LocalServiceFixture::today());
    boxes_ = std::make_unique<MsgBox::Recorder>();
    code_ = SampleData::fund_code(0); // an open-end fund of the stand-in
    QVERIFY(OptionConfig::insert_fund_overview(stored_overview(code_)));
    FundDetailWindows::install();
}

void TestFailedTabLoads::cleanup()
{
    FundDetailOpener::set_handler({});
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<FundDetailWidget *>(widget))
            widget->close();
    }
    QTRY_VERIFY(!FundDetailOpener::window_open());
    boxes_.reset();
    Clock::reset();
    service_.reset();
    database_.reset();
}

void TestFailedTabLoads::failed_tab_load_reloads_on_a_click_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("path");
    QTest::addColumn<TabParts>("parts");
    QTest::addColumn<QString>("reason"); // the failure's text under the heading
    QTest::addColumn<QString>("box");    // the box shown as before (none when empty)
    // How many such boxes: the first tab's failed load shows one, and again when the cumulative tab,
    // which reads its days, asks for it once more.
    QTest::addColumn<int>("boxes");

    // The service's own words and the status, after the call's own prefix where it has one.
    const QString status = QStringLiteral("维护中（HTTP 500）");
    const QString history = QStringLiteral("查询基金净值请求失败.");
    // In place the tabs whose calls have texts of their own say the status's reason after them.
    const QString refused = QStringLiteral(": 服务器内部错误（HTTP 500）");
    const QString history_refused = QStringLiteral("查询基金净值请求失败") + refused;
    const QString holding = QStringLiteral("数据请求失败:维护中（HTTP 500）");
    QTest::newRow("单位净值走势")
        << "单位净值走势"
        << "/fund/open_fund_history_net_value"
        << TabParts{
               [](QWidget *page) { return as<FundUnitNetValueTrendWidget>(page)->figures; },
               [](QWidget *page) { return has_rows(as<FundUnitNetValueTrendWidget>(page)->table_net_value); }}
        << history_refused << history << 1;
    QTest::newRow("累计收益率走势")
        << "累计收益率走势"
        << "/fund/open_fund_history_net_value"
        << TabParts{[](QWidget *page) { return as<FundCumulativeNetValueTrendWidget>(page)->figures; },
                    [](QWidget *page) { return as<FundCumulativeNetValueTrendWidget>(page)->_upper_series; }}
        // The first tab's box, and this tab's own: the first tab's download again for this tab, out
        // of view, is told over this tab's figures only.
        << history_refused << history << 2;
    QTest::newRow("基金业绩")
        << "基金业绩"
        << "/fund/fund_individual_achievement_xq"
        << TabParts{
               [](QWidget *page) { return as<FundPerformanceWidget>(page)->table_performance; },
               [](QWidget *page) { return has_rows(as<FundPerformanceWidget>(page)->table_performance); }}
        << status << QString() << 1;
    QTest::newRow("基金分析 risk")
        << "基金分析"
        << "/fund/fund_individual_analysis_xq_df"
        << TabParts{[](QWidget *page) { return as<FundAnalysisWidget>(page)->risk_figures; },
                    [](QWidget *page) { return has_rows(as<FundAnalysisWidget>(page)->table_risk); }}
        << status << QString() << 1;
    QTest::newRow("基金分析 profit")
        << "基金分析"
        << "/fund/fund_individual_profit_probability_xq"
        << TabParts{[](QWidget *page) { return as<FundAnalysisWidget>(page)->table_profit; },
                    [](QWidget *page) { return has_rows(as<FundAnalysisWidget>(page)->table_profit); }}
        << status << QString() << 1;
    QTest::newRow("基金概况") << "基金概况"
                              << "/fund/fund_basic_info"
                              << TabParts{[](QWidget *page) { return as<FundOverviewWidget>(page)->profile; },
                                          [](QWidget *page) {
                                              return as<FundOverviewWidget>(page)->lb_invest_target->text() !=
                                                     QStringLiteral("--");
                                          }}
                              << status << QString() << 1;
    QTest::newRow("基金持仓") << "基金持仓"
                              << "/fund/fund_portfolio_stock_hold" << holdings<FundStockHoldWidget>()
                              << holding << holding << 1;
    QTest::newRow("债券持仓") << "债券持仓"
                              << "/fund/fund_portfolio_bond_hold" << holdings<FundBondHoldWidget>() << holding
                              << holding << 1;
    QTest::newRow("行业配置") << "行业配置"
                              << "/fund/fund_portfolio_industry_allocation"
                              << holdings<FundIndustryHoldWidget>() << holding << holding << 1;
    QTest::newRow("资产配置") << "资产配置"
                              << "/fund/fund_individual_detail_hold" << holdings<FundIndividualHoldWidget>()
                              << holding << holding << 1;
    QTest::newRow("分红送配 dividends")
        << "分红送配"
        << "/fund/fund_dividend_by_fund_code"
        << TabParts{[](QWidget *page) { return as<fund_detail::FundDividendWidget>(page)->table; },
                    [](QWidget *page) { return has_rows(as<fund_detail::FundDividendWidget>(page)->table); }}
        << status << QString() << 1;
    QTest::newRow("分红送配 announcements")
        << "分红送配"
        << "/fund/fund_announcement_dividend_em"
        << TabParts{[](QWidget *page) { return as<fund_detail::FundDividendWidget>(page)->tw_announcement; },
                    [](QWidget *page) {
                        return has_rows(as<fund_detail::FundDividendWidget>(page)->tw_announcement);
                    }}
        << status << QString() << 1;
    QTest::newRow("基金拆分")
        << "基金拆分"
        << "/fund/fund_split_by_fund_code"
        << TabParts{
               [](QWidget *page) { return as<fund_detail::FundSplitWidget>(page)->split_table; },
               [](QWidget *page) { return has_rows(as<fund_detail::FundSplitWidget>(page)->split_table); }}
        << QStringLiteral("查询基金拆分失败") + refused << "查询基金拆分失败." << 1;
    QTest::newRow("基金经理 profile")
        << "基金经理"
        << "/fund/fund_manager_basic_info"
        << TabParts{[](QWidget *page) { return as<fund_detail::FundManagerWidget>(page)->intro; },
                    [](QWidget *page) {
                        return !as<fund_detail::FundManagerWidget>(page)->label_intro->text().isEmpty();
                    }}
        << QStringLiteral("查询基金经理信息失败") + refused << "查询基金经理信息失败." << 1;
    QTest::newRow("基金经理 facts")
        << "基金经理"
        << "/fund/get_fund_manager_by_fund_code"
        << TabParts{[](QWidget *page) { return as<fund_detail::FundManagerWidget>(page)->intro; },
                    [](QWidget *page) {
                        return !as<fund_detail::FundManagerWidget>(page)->label_best_income->text().isEmpty();
                    }}
        << QStringLiteral("查询基金经理信息失败") + refused << "查询基金经理信息失败." << 1;
    QTest::newRow("基金经理 funds")
        << "基金经理"
        << "/fund/get_fund_manager_current_funds_by_fund_code"
        << TabParts{[](QWidget *page) { return as<fund_detail::FundManagerWidget>(page)->manager_table; },
                    [](QWidget *page) {
                        return has_rows(as<fund_detail::FundManagerWidget>(page)->manager_table);
                    }}
        << QStringLiteral("查询基金信息失败") + refused << "查询基金信息失败." << 1;
    QTest::newRow("基金公告")
        << "基金公告"
        << "/fund/fund_announcement_all"
        << TabParts{[](QWidget *page) { return as<FundAnnouncementWidget>(page)->tw_announcement; },
                    [](QWidget *page) { return has_rows(as<FundAnnouncementWidget>(page)->tw_announcement); }}
        << status << QString() << 1;
}

void TestFailedTabLoads::failed_tab_load_reloads_on_a_click()
{
    QFETCH(QString, tab);
    QFETCH(QString, path);
    QFETCH(TabParts, parts);
    QFETCH(QString, reason);
    QFETCH(QString, box);
    QFETCH(int, boxes);
    LocalService &svc = service_->service();
    svc.set_reply(path, 500, refusal);

    auto *window = detail_test::open_window<FundDetailWidget>(code_, FundPrimaryClassification::OpenEndFund);
    QVERIFY(window);
    // The user turns to the tab once the first tab's load has ended.
    auto *first = qobject_cast<FundUnitNetValueTrendWidget *>(window->tabs_view->widget(0));
    QVERIFY(first);
    QTRY_VERIFY_WITH_TIMEOUT(!first->downloading() && !first->storing(), 10000);
    QVERIFY(detail_test::click_tab(window->tabs_view, tab));
    QWidget *page = window->tabs_view->currentWidget();
    QWidget *view = parts.covered(page);
    QVERIFY(view);

    QTRY_VERIFY_WITH_TIMEOUT(failure_on(view), 10000);
    QCOMPARE(failure_on(view)->text(), failed_notice(reason));
    QVERIFY(!parts.figures(page));
    if (box.isEmpty()) {
        QCOMPARE(boxes_->texts().filter(reason), QStringList());
    } else {
        QTRY_COMPARE(boxes_->texts().count(box), boxes);
    }

    detail_test::save_shot(*window, window->tabs_view->currentIndex(),
                           QStringLiteral("failed_") + QString::fromUtf8(QTest::currentDataTag()));

    // The service is well again: a click on the notice loads, and the figures come in its place.
    // The reload says that it runs, once, in the notice's place (once the other loads of the same
    // part, if any, have ended).
    QTRY_COMPARE_WITH_TIMEOUT(loading_signs(view), 0, 10000);
    svc.clear_fault(path);
    svc.set_delay(path, 500, 1);
    const int sent = svc.request_count(path);
    QTest::mouseClick(failure_on(view), Qt::LeftButton);
    QCOMPARE(loading_signs(view), 1);
    QVERIFY(!failure_on(view));
    QTRY_VERIFY_WITH_TIMEOUT(parts.figures(page), 10000);
    QVERIFY(svc.request_count(path) > sent);
    QTRY_VERIFY(!ViewNotice::shown_on(view));
    QCOMPARE(boxes_->texts().count(box.isEmpty() ? reason : box), box.isEmpty() ? 0 : boxes);
    detail_test::save_shot(*window, window->tabs_view->currentIndex(),
                           QStringLiteral("reloaded_") + QString::fromUtf8(QTest::currentDataTag()));
}

void TestFailedTabLoads::failure_in_place_says_why_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("path");
    QTest::addColumn<TabParts>("parts");
    QTest::addColumn<Failing>("failing");
    QTest::addColumn<QString>("said"); // the text under the heading

    const TabParts unit{[](QWidget *page) { return as<FundUnitNetValueTrendWidget>(page)->figures; }, {}};
    const TabParts cumulative{
        [](QWidget *page) { return as<FundCumulativeNetValueTrendWidget>(page)->figures; }, {}};
    const TabParts split{[](QWidget *page) { return as<fund_detail::FundSplitWidget>(page)->split_table; },
                         {}};
    const TabParts intro{[](QWidget *page) { return as<fund_detail::FundManagerWidget>(page)->intro; }, {}};
    const TabParts funds{
        [](QWidget *page) { return as<fund_detail::FundManagerWidget>(page)->manager_table; }, {}};
    const struct
    {
        const char *name;
        QString tab;
        QString path;
        TabParts parts;
        QString text;
    } tabs[] = {
        {"单位净值走势", QStringLiteral("单位净值走势"), QStringLiteral("/fund/open_fund_history_net_value"),
         unit, QStringLiteral("查询基金净值请求失败")},
        {"累计收益率走势", QStringLiteral("累计收益率走势"),
         QStringLiteral("/fund/open_fund_history_net_value"), cumulative,
         QStringLiteral("查询基金净值请求失败")},
        {"基金拆分", QStringLiteral("基金拆分"), QStringLiteral("/fund/fund_split_by_fund_code"), split,
         QStringLiteral("查询基金拆分失败")},
        {"基金经理 profile", QStringLiteral("基金经理"), QStringLiteral("/fund/fund_manager_basic_info"),
         intro, QStringLiteral("查询基金经理信息失败")},
        {"基金经理 facts", QStringLiteral("基金经理"), QStringLiteral("/fund/get_fund_manager_by_fund_code"),
         intro, QStringLiteral("查询基金经理信息失败")},
        {"基金经理 funds", QStringLiteral("基金经理"),
         QStringLiteral("/fund/get_fund_manager_current_funds_by_fund_code"), funds,
         QStringLiteral("查询基金信息失败")},
    };
    const struct
    {
        const char *name;
        Failing failing;
        QString reason;
    } faults[] = {
        {"500", Failing::Status500, QStringLiteral("服务器内部错误（HTTP 500）")},
        {"cut", Failing::Cut, QStringLiteral("连接在完整应答前中断")},
        {"hang", Failing::Hang, QStringLiteral("请求超时")},
    };
    for (const auto &tab : tabs) {
        for (const auto &fault : faults) {
            QTest::addRow("%s %s", tab.name, fault.name) << tab.tab << tab.path << tab.parts << fault.failing
                                                         << tab.text + QStringLiteral(": ") + fault.reason;
        }
    }
}

// A tab's failed load says in place why it failed (a refusing status, a cut answer, no answer in
// time), after the tab's own text.
void TestFailedTabLoads::failure_in_place_says_why()
{
    QFETCH(QString, tab);
    QFETCH(QString, path);
    QFETCH(TabParts, parts);
    QFETCH(Failing, failing);
    QFETCH(QString, said);
    const int timeout = net::ServiceClient::default_timeout();
    auto restore = qScopeGuard([timeout] { net::ServiceClient::set_default_timeout(timeout); });
    net::ServiceClient::set_default_timeout(1500);
    fail_path(service_->service(), path, failing);

    auto *window = detail_test::open_window<FundDetailWidget>(code_, FundPrimaryClassification::OpenEndFund);
    QVERIFY(window);
    auto *first = qobject_cast<FundUnitNetValueTrendWidget *>(window->tabs_view->widget(0));
    QVERIFY(first);
    QTRY_VERIFY_WITH_TIMEOUT(!first->downloading() && !first->storing(), 10000);
    if (window->tabs_view->tabText(window->tabs_view->currentIndex()) != tab)
        QVERIFY(detail_test::click_tab(window->tabs_view, tab));
    QWidget *view = parts.covered(window->tabs_view->currentWidget());
    QVERIFY(view);
    QTRY_VERIFY_WITH_TIMEOUT(failure_on(view) && loading_signs(view) == 0, 10000);
    QCOMPARE(failure_on(view)->text(), failed_notice(said));
}

void TestFailedTabLoads::range_button_after_a_failed_trend_loads_again_data()
{
    QTest::addColumn<QStringList>("ranges"); // clicked in turn, the later ones while the download runs
    QTest::addColumn<int>("months");         // of the range shown at the end
    QTest::newRow("1月") << QStringList{"1月"} << 1;
    QTest::newRow("1月 then 3月") << QStringList{"1月", "3月"} << 3;
}

// A range button of 单位净值走势 after its download failed downloads again (the stored days are
// none), then shows its range; of two ranges chosen while that download runs, the newer is shown.
void TestFailedTabLoads::range_button_after_a_failed_trend_loads_again()
{
    QFETCH(QStringList, ranges);
    QFETCH(int, months);
    const QString path = QStringLiteral("/fund/open_fund_history_net_value");
    LocalService &svc = service_->service();
    svc.set_reply(path, 500, refusal);
    auto *window = detail_test::open_window<FundDetailWidget>(code_, FundPrimaryClassification::OpenEndFund);
    QVERIFY(window);
    auto *page = qobject_cast<FundUnitNetValueTrendWidget *>(window->tabs_view->currentWidget());
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(failure_on(page->figures), 10000);
    QCOMPARE(page->table_net_value->topLevelItemCount(), 0);

    // Well again, but slow: the later choices are made while the download is on its way.
    svc.clear_fault(path);
    svc.set_delay(path, 1000, 1);
    const int sent = svc.request_count(path);
    auto button = [page](const QString &text) {
        for (QAbstractButton *candidate : page->group_fund_type->buttons()) {
            if (candidate->text() == text)
                return candidate;
        }
        return static_cast<QAbstractButton *>(nullptr);
    };
    for (const QString &range : ranges) {
        QVERIFY(button(range));
        QTest::mouseClick(button(range), Qt::LeftButton);
        QVERIFY(service_->wait_for_requests(sent + 1, 10000, path));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!page->downloading() && !page->storing(), 10000);
    QTRY_VERIFY(!ViewNotice::shown_on(page->figures));
    QCOMPARE(svc.request_count(path), sent + 1);
    // The range shown is the one chosen last: from that many months before the newest stored day.
    const QStringList days = detail_test::column(page->table_net_value, 0);
    QVERIFY(!days.isEmpty());
    const QDate newest = QDate::fromString(days.first(), QStringLiteral("yyyy-MM-dd"));
    const QDate oldest = QDate::fromString(days.last(), QStringLiteral("yyyy-MM-dd"));
    QVERIFY2(newest.isValid() && oldest.isValid(), qPrintable(days.first() + QLatin1Char(' ') + days.last()));
    QVERIFY2(oldest >= newest.addMonths(-months).addDays(-1), qPrintable(days.last()));
    QVERIFY2(oldest <= newest.addMonths(-months).addDays(7), qPrintable(days.last()));
    QVERIFY(button(ranges.last())->isChecked());
}

// A range button of 累计收益率走势 after its download failed downloads again (its own history and the
// first tab's days it reads), then draws that range.
void TestFailedTabLoads::range_button_after_a_failed_cumulative_trend_loads_again()
{
    const QString path = QStringLiteral("/fund/open_fund_history_net_value");
    LocalService &svc = service_->service();
    svc.set_reply(path, 500, refusal);
    auto *window = detail_test::open_window<FundDetailWidget>(code_, FundPrimaryClassification::OpenEndFund);
    QVERIFY(window);
    QVERIFY(detail_test::click_tab(window->tabs_view, QStringLiteral("累计收益率走势")));
    auto *page = qobject_cast<FundCumulativeNetValueTrendWidget *>(window->tabs_view->currentWidget());
    QVERIFY(page);
    // The visit asked for the first tab's days again as well: the user acts once every load of the
    // window has ended.
    auto *unit = qobject_cast<FundUnitNetValueTrendWidget *>(window->tabs_view->widget(0));
    QVERIFY(unit);
    QTRY_VERIFY_WITH_TIMEOUT(
        !unit->downloading() && failure_on(page->figures) && loading_signs(page->figures) == 0, 10000);
    QVERIFY(!page->_upper_series);

    svc.clear_fault(path);
    QAbstractButton *quarter = page->group_fund_type->button(2);
    QCOMPARE(quarter->text(), QStringLiteral("3月"));
    QTest::mouseClick(quarter, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(page->_upper_series && page->_upper_series->count() > 1, 10000);
    QTRY_VERIFY(!ViewNotice::shown_on(page->figures));
    // The line runs over the three months before the newest stored day.
    const QDateTime first = QDateTime::fromMSecsSinceEpoch(qint64(page->_upper_series->at(0).x()));
    const QDateTime last =
        QDateTime::fromMSecsSinceEpoch(qint64(page->_upper_series->at(page->_upper_series->count() - 1).x()));
    QVERIFY2(first.date() >= last.date().addMonths(-3).addDays(-1), qPrintable(first.toString()));
    QVERIFY2(first.date() <= last.date().addMonths(-3).addDays(7), qPrintable(first.toString()));
    QVERIFY(quarter->isChecked());
}

using Choice = std::function<void(FundDetailWidget &window, int n)>;

void TestFailedTabLoads::replaced_tab_load_is_aborted_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("path");
    QTest::addColumn<Choice>("choose"); // the user's next choice, which loads the tab again
    QTest::addColumn<TabParts>("parts");
    QTest::newRow("单位净值走势 trend switched")
        << "单位净值走势"
        << "/fund/open_fund_history_net_value" << Choice([](FundDetailWidget &window, int n) {
               auto *page = qobject_cast<FundUnitNetValueTrendWidget *>(window.tabs_view->widget(0));
               page->combo_trend->setFocus();
               QTest::keyClick(page->combo_trend, n % 2 ? Qt::Key_Down : Qt::Key_Up);
           })
        << TabParts{[](QWidget *page) { return as<FundUnitNetValueTrendWidget>(page)->figures; },
                    [](QWidget *page) {
                        return has_rows(as<FundUnitNetValueTrendWidget>(page)->table_net_value);
                    }};
    QTest::newRow("基金概况 revisited")
        << "基金概况"
        << "/fund/fund_basic_info" << Choice([](FundDetailWidget &window, int) {
               QVERIFY(detail_test::click_tab(window.tabs_view, QStringLiteral("基金业绩")));
               QVERIFY(detail_test::click_tab(window.tabs_view, QStringLiteral("基金概况")));
           })
        << TabParts{[](QWidget *page) { return as<FundOverviewWidget>(page)->profile; },
                    [](QWidget *page) {
                        return as<FundOverviewWidget>(page)->lb_invest_target->text() != QStringLiteral("--");
                    }};
}

// A tab's load that a newer choice replaces is aborted as the choice is made (it frees its
// connection), whatever the service does with it; with the service well again the newest shows.
void TestFailedTabLoads::replaced_tab_load_is_aborted()
{
    QFETCH(QString, tab);
    QFETCH(QString, path);
    QFETCH(Choice, choose);
    QFETCH(TabParts, parts);
    LocalService &svc = service_->service();
    svc.set_no_answer(path);
    int aborted = 0;
    QObject watch;
    connect(net::ServiceClient::manager(), &QNetworkAccessManager::finished, &watch,
            [&aborted, path](QNetworkReply *reply) {
                if (reply->url().path() == path && reply->error() == QNetworkReply::OperationCanceledError)
                    ++aborted;
            });
    auto *window = detail_test::open_window<FundDetailWidget>(code_, FundPrimaryClassification::OpenEndFund);
    QVERIFY(window);
    if (window->tabs_view->tabText(window->tabs_view->currentIndex()) != tab)
        QVERIFY(detail_test::click_tab(window->tabs_view, tab));
    for (int n = 1; n <= 4; ++n) {
        QVERIFY(service_->wait_for_requests(n, 10000, path));
        choose(*window, n);
        QTRY_COMPARE(aborted, n);
    }
    svc.clear_fault(path);
    choose(*window, 5);
    QTRY_VERIFY_WITH_TIMEOUT(parts.figures(window->tabs_view->currentWidget()), 10000);
    QCOMPARE(aborted, 5);
}

void TestFailedTabLoads::hung_tab_load_shows_that_it_runs_data()
{
    // The loads of the table above (their texts and boxes unused here), and the index the cumulative
    // tab draws beside the fund.
    failed_tab_load_reloads_on_a_click_data();
    QTest::newRow("累计收益率走势 index")
        << "累计收益率走势"
        << "/index/stock_zh_index_daily"
        << TabParts{[](QWidget *page) -> QWidget * {
                        return as<FundCumulativeNetValueTrendWidget>(page)->chart_view;
                    },
                    {}}
        << QString() << QString() << 0;
}

// Every load of a tab, hung, shows over the part it fills that it runs, until it ends.
void TestFailedTabLoads::hung_tab_load_shows_that_it_runs()
{
    QFETCH(QString, tab);
    QFETCH(QString, path);
    QFETCH(TabParts, parts);
    LocalService &svc = service_->service();
    svc.set_no_answer(path);
    auto *window = detail_test::open_window<FundDetailWidget>(code_, FundPrimaryClassification::OpenEndFund);
    QVERIFY(window);
    if (window->tabs_view->tabText(window->tabs_view->currentIndex()) != tab)
        QVERIFY(detail_test::click_tab(window->tabs_view, tab));
    QWidget *view = parts.covered(window->tabs_view->currentWidget());
    QVERIFY(service_->wait_for_requests(1, 10000, path));
    QTRY_VERIFY_WITH_TIMEOUT(loading_shown(view), 10000);
    detail_test::save_shot(*window, window->tabs_view->currentIndex(),
                           QStringLiteral("loading_") + QString::fromUtf8(QTest::currentDataTag()));
}

// The 沪深300 index of 累计收益率走势 fails: its failure is told on a line under the chart (and in its
// box, the tab being in view) while the fund line above stays readable; a click on the line asks
// for the index again and draws it beside the fund.
void TestFailedTabLoads::failed_index_told_under_the_chart()
{
    const QString path = QStringLiteral("/index/stock_zh_index_daily");
    LocalService &svc = service_->service();
    svc.set_reply(path, 500, refusal);
    auto *window = detail_test::open_window<FundDetailWidget>(code_, FundPrimaryClassification::OpenEndFund);
    QVERIFY(window);
    auto *first = qobject_cast<FundUnitNetValueTrendWidget *>(window->tabs_view->widget(0));
    QVERIFY(first);
    QTRY_VERIFY_WITH_TIMEOUT(!first->downloading() && !first->storing(), 10000);
    QVERIFY(detail_test::click_tab(window->tabs_view, QStringLiteral("累计收益率走势")));
    auto *page = as<FundCumulativeNetValueTrendWidget>(window->tabs_view->currentWidget());
    QVERIFY(page);

    // The failure told in place on the tab, wherever the tab puts it.
    const auto told = [page]() -> ViewNotice * {
        for (ViewNotice *notice : page->findChildren<ViewNotice *>()) {
            if (notice->isVisible() && notice->state() == ViewNotice::State::Failed)
                return notice;
        }
        return nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(told(), 10000);
    ViewNotice *notice = told();
    QCOMPARE(notice->text(),
             QStringLiteral("查询沪深300指数失败: 服务器内部错误（HTTP 500） (点击此处重新载入)"));
    QTRY_COMPARE(boxes_->texts(), QStringList{QStringLiteral("查询沪深300指数失败。")});
    // The fund line is drawn and nothing lies over it.
    QTRY_VERIFY_WITH_TIMEOUT(page->_upper_series && page->_upper_series->count() > 0, 10000);
    QVERIFY(!page->_compare_series);
    const QRect chart(page->chart_view->mapToGlobal(QPoint(0, 0)), page->chart_view->size());
    const QRect line(notice->mapToGlobal(QPoint(0, 0)), notice->size());
    QVERIFY(!chart.intersects(line));
    QVERIFY(!ViewNotice::shown_on(page->chart_view) && !ViewNotice::shown_on(page->figures));
    detail_test::save_shot(*window, window->tabs_view->currentIndex(), QStringLiteral("failed_index"));

    svc.clear_fault(path);
    const int asked = svc.request_count(path);
    QTest::mouseClick(notice, Qt::LeftButton, {}, notice->rect().center());
    QTRY_VERIFY_WITH_TIMEOUT(page->_compare_series && page->_compare_series->count() > 0, 10000);
    QCOMPARE(svc.request_count(path), asked + 1);
    QVERIFY(!told());
    QCOMPARE(boxes_->count(), 1);
}

void TestFailedTabLoads::sources_failing_together_bring_one_box_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QStringList>("paths"); // every source of the tab
    // The parts the sources fill, each telling its failure in place.
    QTest::addColumn<std::function<QList<QWidget *>(QWidget * page)>>("parts");
    QTest::addColumn<QStringList>("texts"); // what their boxes would say

    QTest::newRow("基金经理") << "基金经理"
                              << QStringList{"/fund/fund_manager_basic_info",
                                             "/fund/get_fund_manager_by_fund_code",
                                             "/fund/get_fund_manager_current_funds_by_fund_code"}
                              << std::function<QList<QWidget *>(QWidget *)>([](QWidget *page) {
                                     auto *manager = as<fund_detail::FundManagerWidget>(page);
                                     return QList<QWidget *>{manager->intro, manager->manager_table};
                                 })
                              << QStringList{"查询基金经理信息失败.", "查询基金信息失败."};
    QTest::newRow("累计收益率走势") << "累计收益率走势"
                                    << QStringList{"/fund/open_fund_history_net_value",
                                                   "/index/stock_zh_index_daily"}
                                    << std::function<QList<QWidget *>(QWidget *)>([](QWidget *page) {
                                           auto *trend = as<FundCumulativeNetValueTrendWidget>(page);
                                           return QList<QWidget *>{trend->figures, trend->index_line};
                                       })
                                    << QStringList{"查询基金净值请求失败.", "查询沪深300指数失败。"};
}

// A tab that reads several sources, all failing as the user turns to it: each part tells its own
// failure in place, and one box comes for them all.
void TestFailedTabLoads::sources_failing_together_bring_one_box()
{
    QFETCH(QString, tab);
    QFETCH(QStringList, paths);
    using Parts = std::function<QList<QWidget *>(QWidget *)>;
    QFETCH(Parts, parts);
    QFETCH(QStringList, texts);
    auto *window = detail_test::open_window<FundDetailWidget>(code_, FundPrimaryClassification::OpenEndFund);
    QVERIFY(window);
    // The first tab's days are stored; then the service fails.
    auto *first = qobject_cast<FundUnitNetValueTrendWidget *>(window->tabs_view->widget(0));
    QVERIFY(first);
    QTRY_VERIFY_WITH_TIMEOUT(!first->downloading() && !first->storing(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(client_idle(), 10000);
    QCOMPARE(boxes_->count(), 0);
    LocalService &svc = service_->service();
    for (const QString &path : paths)
        svc.set_reply(path, 500, refusal);

    QVERIFY(detail_test::click_tab(window->tabs_view, tab));
    QWidget *page = window->tabs_view->currentWidget();
    const auto told = [](QWidget *part) {
        for (ViewNotice *notice : part->findChildren<ViewNotice *>()) {
            if (notice->isVisible() && notice->state() == ViewNotice::State::Failed)
                return true;
        }
        return false;
    };
    for (QWidget *part : parts(page))
        QTRY_VERIFY2_WITH_TIMEOUT(told(part), qPrintable(part->objectName()), 10000);
    // Every source has answered and every box asked for has had its turn.
    for (const QString &path : paths)
        QVERIFY(svc.request_count(path) > 0);
    QTRY_VERIFY_WITH_TIMEOUT(client_idle(), 10000);
    QTRY_VERIFY(!MsgBox::waiting());
    QCOMPARE(boxes_->count(), 1);
    QVERIFY2(texts.contains(boxes_->texts().constFirst()), qPrintable(boxes_->texts().constFirst()));
}

using TreeOf = std::function<QTreeWidget *(QWidget *page)>;

void TestFailedTabLoads::chosen_row_kept_through_a_failed_return_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("path");
    QTest::addColumn<TreeOf>("tree");    // the list a row is chosen in
    QTest::addColumn<TabParts>("parts"); // the view the failure covers
    const auto holding = [](auto *page) { return page->table(); };
    QTest::newRow("基金业绩")
        << "基金业绩"
        << "/fund/fund_individual_achievement_xq"
        << TreeOf([](QWidget *page) { return as<FundPerformanceWidget>(page)->table_performance; })
        << TabParts{[](QWidget *page) { return as<FundPerformanceWidget>(page)->table_performance; }, {}};
    QTest::newRow("基金分析 risk")
        << "基金分析"
        << "/fund/fund_individual_analysis_xq_df"
        << TreeOf([](QWidget *page) { return as<FundAnalysisWidget>(page)->table_risk; })
        << TabParts{[](QWidget *page) { return as<FundAnalysisWidget>(page)->risk_figures; }, {}};
    QTest::newRow("基金分析 profit")
        << "基金分析"
        << "/fund/fund_individual_profit_probability_xq"
        << TreeOf([](QWidget *page) { return as<FundAnalysisWidget>(page)->table_profit; })
        << TabParts{[](QWidget *page) { return as<FundAnalysisWidget>(page)->table_profit; }, {}};
    QTest::newRow("基金持仓") << "基金持仓"
                              << "/fund/fund_portfolio_stock_hold"
                              << TreeOf([=](QWidget *page) { return holding(as<FundStockHoldWidget>(page)); })
                              << holdings<FundStockHoldWidget>();
    QTest::newRow("债券持仓") << "债券持仓"
                              << "/fund/fund_portfolio_bond_hold"
                              << TreeOf([=](QWidget *page) { return holding(as<FundBondHoldWidget>(page)); })
                              << holdings<FundBondHoldWidget>();
    QTest::newRow("行业配置") << "行业配置"
                              << "/fund/fund_portfolio_industry_allocation" << TreeOf([=](QWidget *page) {
                                     return holding(as<FundIndustryHoldWidget>(page));
                                 })
                              << holdings<FundIndustryHoldWidget>();
    QTest::newRow("资产配置") << "资产配置"
                              << "/fund/fund_individual_detail_hold" << TreeOf([=](QWidget *page) {
                                     return holding(as<FundIndividualHoldWidget>(page));
                                 })
                              << holdings<FundIndividualHoldWidget>();
    QTest::newRow("基金公告")
        << "基金公告"
        << "/fund/fund_announcement_all"
        << TreeOf([](QWidget *page) { return as<FundAnnouncementWidget>(page)->tw_announcement; })
        << TabParts{[](QWidget *page) { return as<FundAnnouncementWidget>(page)->tw_announcement; }, {}};
    QTest::newRow("分红送配 dividends")
        << "分红送配"
        << "/fund/fund_dividend_by_fund_code"
        << TreeOf([](QWidget *page) { return as<fund_detail::FundDividendWidget>(page)->table; })
        << TabParts{[](QWidget *page) { return as<fund_detail::FundDividendWidget>(page)->table; }, {}};
    QTest::newRow("分红送配 announcements")
        << "分红送配"
        << "/fund/fund_announcement_dividend_em"
        << TreeOf([](QWidget *page) { return as<fund_detail::FundDividendWidget>(page)->tw_announcement; })
        << TabParts{[](QWidget *page) { return as<fund_detail::FundDividendWidget>(page)->tw_announcement; },
                    {}};
}

// A row chosen with the mouse stays chosen through the tab's read as the user comes back to it:
// that read fails, and once the service is well again the notice's click brings the rows back with
// the same row chosen.
void TestFailedTabLoads::chosen_row_kept_through_a_failed_return()
{
    QFETCH(QString, tab);
    QFETCH(QString, path);
    QFETCH(TreeOf, tree);
    QFETCH(TabParts, parts);
    LocalService &svc = service_->service();
    auto *window = detail_test::open_window<FundDetailWidget>(code_, FundPrimaryClassification::OpenEndFund);
    QVERIFY(window);
    auto *first = qobject_cast<FundUnitNetValueTrendWidget *>(window->tabs_view->widget(0));
    QVERIFY(first);
    QTRY_VERIFY_WITH_TIMEOUT(!first->downloading() && !first->storing(), 10000);
    QVERIFY(detail_test::click_tab(window->tabs_view, tab));
    QWidget *page = window->tabs_view->currentWidget();
    QTreeWidget *list = tree(page);
    QVERIFY(list);
    QTRY_VERIFY_WITH_TIMEOUT(list->topLevelItemCount() > 0 && !ViewNotice::shown_on(parts.covered(page)),
                             10000);
    QTRY_VERIFY_WITH_TIMEOUT(client_idle(window), 10000);
    // The user chooses the last row.
    QTreeWidgetItem *row = list->topLevelItem(list->topLevelItemCount() - 1);
    list->scrollToItem(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
    QVERIFY(row->isSelected());
    const QStringList chosen{row->text(0), row->text(1)};

    // Away to the first tab and back: the tab's read fails.
    QVERIFY(detail_test::click_tab(window->tabs_view, window->tabs_view->tabText(0)));
    QTRY_VERIFY_WITH_TIMEOUT(client_idle(window), 10000);
    svc.set_reply(path, 500, refusal);
    QVERIFY(detail_test::click_tab(window->tabs_view, tab));
    QWidget *view = parts.covered(page);
    QTRY_VERIFY_WITH_TIMEOUT(failure_on(view), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(loading_signs(view), 0, 10000);

    // Well again: the notice's click brings the rows, the same row chosen.
    svc.clear_fault(path);
    const int sent = svc.request_count(path);
    QTest::mouseClick(failure_on(view), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(svc.request_count(path) > sent && !ViewNotice::shown_on(view), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(client_idle(window), 10000);
    QVERIFY(list->topLevelItemCount() > 0);
    QTreeWidgetItem *current = list->currentItem();
    QVERIFY(current);
    QVERIFY(current->isSelected());
    QCOMPARE((QStringList{current->text(0), current->text(1)}), chosen);
}

QTEST_MAIN(TestFailedTabLoads)
#include "tst_failed_tab_loads.moc"
