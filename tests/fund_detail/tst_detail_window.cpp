// The fund detail window: placement, tab set and loading, and the header from the local database.

#include "fund_detail/detail_window_parts.h"
#include "fund_detail/fund_detail_widget.h"

#include "client_idle.h"
#include "components/msg_box.h"
#include "local_service_fixture.h"
#include "options/fund_detail_bundle.h"
#include "sample_data.h"
#include "service_fault.h"
#include "test_database.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace {

// The signs "载入中…" shown in `area`: the badge over figures that stay readable, or the notice that
// covers a view without figures of its own.
QList<const QLabel *> loading_signs_in(const QWidget *area)
{
    // findChildren() searches the whole subtree, so a sign counts however deeply it is nested in
    // the page. isHidden() is used rather than isVisible() because it ignores ancestors: a label
    // that was not itself hidden still counts while its window is not on screen. The pointers
    // refer to labels owned by the page, so callers use the result at once for its size or
    // emptiness and never keep it.
    QList<const QLabel *> signs;
    for (const QLabel *label : area->findChildren<QLabel *>())
        if (!label->isHidden() && label->text() == QStringLiteral("载入中…"))
            signs << label;
    return signs;
}

// Request paths by which the tests tell the loads of two tabs apart: the first path belongs to the
// tab at index 0, the second to the one at index 3.
const QString unit_path = QStringLiteral("/fund/open_fund_history_net_value");
const QString analysis_path = QStringLiteral("/fund/fund_individual_analysis_xq_df");

// Only the code and the abbreviation vary between callers. The fund type is fixed, and
// header_from_bundle() compares it literally, so changing it here breaks that test.
OpenFundArchive archive(const QString &code, const QString &abbr)
{
    return OpenFundArchive(1, code, QStringLiteral("PY"), abbr, QStringLiteral("混合型-偏股"),
                           QStringLiteral("PINYIN"));
}

// Builds a record with one empty string per field and then fills in the fields the tests look at.
// Sizing the list from field_names() keeps it matched to the record when fields are added. The
// same record serves both as a bundle entry and as a database row, and its literal values reappear
// in the header and overview tab checks.
FundOverView overview(const QString &code)
{
    QList<QVariant> values(FundOverView::field_names().size(), QString());
    auto record = FundOverView::from_values(values);
    record->fund_code = code;
    record->fund_abbr = QStringLiteral("青岚混合");
    record->establishment_date = QStringLiteral("2015-03-02");
    record->asset_size = QStringLiteral("12.5亿元");
    record->fund_manager = QStringLiteral("李明");
    record->fund_company = QStringLiteral("青岚基金");
    return *record;
}

// Starts from null variants, unlike overview(), which starts from empty strings. The four figures
// are taken as QVariant so that a test can mix text, numbers and empty values, which the header
// formats differently.
FundNetValue net_value(const QVariant &net, const QVariant &cumulative, const QVariant &growth,
                       const QVariant &rate)
{
    QList<QVariant> values(FundNetValue::field_names().size(), QVariant());
    auto record = FundNetValue::from_values(values);
    record->last_day_net_value = net;
    record->last_day_cumulative_net_value = cumulative;
    record->daily_growth_value = growth;
    record->daily_growth_rate = rate;
    record->today_date = QStringLiteral("2026-05-25");
    return *record;
}

// The constructor takes its values by position, and zhaoshang comes before chenxing there, the
// reverse of this helper's parameters. Swapping them would still compile, since both are QVariant,
// and would exchange the two star rows.
FundRatingSummary rating(const QVariant &chenxing, const QVariant &zhaoshang)
{
    return FundRatingSummary(1, QStringLiteral("000001"), QStringLiteral("x"), QVariant(), QVariant(),
                             zhaoshang, QVariant(), chenxing);
}

} // namespace

// Works from the small parts up to the whole window. The placement, star and number tests call the
// free functions of detail_window directly, one data row at a time. The later tests build a
// FundDetailWidget against a local database and a local service, then watch its tabs, its labels
// and the requests that reach the service. The fixtures are members so that init() and cleanup()
// can replace them around each run.
class TestDetailWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void placement_data();
    void placement();
    void rating_stars_data();
    void rating_stars();
    void colored_numbers_data();
    void colored_numbers();

    void tabs_load_when_selected();
    void page_built_on_first_show_data();
    void page_built_on_first_show();
    void header_from_bundle();
    void header_shows_outside_text_plainly();
    void header_query_follows_classification();
    void first_tab_shows_a_busy_sign_while_it_loads();
    void tab_load_shows_a_busy_sign_data();
    void tab_load_shows_a_busy_sign();

private:
    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<LocalServiceFixture> service_;
    std::unique_ptr<MsgBox::Recorder> boxes_;
};

// Qt Test calls this before every test function and again before each data row, so each run starts
// with its own database and a service with no requests counted. The request counts expected in the
// tab tests rely on that.
void TestDetailWindow::init()
{
    database_ = std::make_unique<TestDatabase>();
    QVERIFY(database_->isValid());
    service_ = std::make_unique<LocalServiceFixture>(20);
    QVERIFY(service_->isValid());
    boxes_ = std::make_unique<MsgBox::Recorder>();
}

// Tears down in the reverse order of init(), so the database is the last to go. Windows are locals
// of the test functions and are already destroyed at this point.
void TestDetailWindow::cleanup()
{
    boxes_.reset();
    service_.reset();
    database_.reset();
}

// Each expected rectangle is the screen scaled by the two fractions and centred, with fractions of
// a pixel dropped. For 1440x900 at 0.85 the height is 765 and the top is (900 - 765) / 2 = 67.5,
// giving 67. The width is 1007 and not 1008 because 1440 * 0.7 falls just below 1008 in double
// arithmetic and is truncated; rounding instead would fail these rows.
void TestDetailWindow::placement_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<double>("height_fraction");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("1920x1080 detail") << QSize(1920, 1080) << 0.85 << QRect(288, 81, 1344, 918);
    QTest::newRow("1440x900 detail") << QSize(1440, 900) << 0.85 << QRect(216, 67, 1007, 765);
    QTest::newRow("1920x1080 money") << QSize(1920, 1080) << 0.7 << QRect(288, 162, 1344, 756);
    QTest::newRow("1440x900 money") << QSize(1440, 900) << 0.7 << QRect(216, 135, 1007, 630);
}

void TestDetailWindow::placement()
{
    QFETCH(QSize, screen);
    QFETCH(double, height_fraction);
    QFETCH(QRect, expected);
    QCOMPARE(detail_window::placement(screen, 0.7, height_fraction), expected);
}

// The rows fix three rules: fractions are cut and not rounded (4.9 gives four stars), values
// outside 0 to 5 are clamped, and anything without a number gives five empty stars. The 1e300 row
// needs the clamp to come before any conversion to int, since converting a double that int cannot
// hold is undefined in C++.
void TestDetailWindow::rating_stars_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("stars");
    QTest::newRow("0") << QVariant(0) << QStringLiteral("☆☆☆☆☆");
    QTest::newRow("3") << QVariant(3) << QStringLiteral("★★★☆☆");
    QTest::newRow("4") << QVariant(QStringLiteral("4")) << QStringLiteral("★★★★☆");
    QTest::newRow("4.9") << QVariant(4.9) << QStringLiteral("★★★★☆");
    QTest::newRow("5") << QVariant(5) << QStringLiteral("★★★★★");
    QTest::newRow("empty") << QVariant(QString()) << QStringLiteral("☆☆☆☆☆");
    QTest::newRow("--") << QVariant(QStringLiteral("--")) << QStringLiteral("☆☆☆☆☆");
    QTest::newRow("null") << QVariant() << QStringLiteral("☆☆☆☆☆");
    QTest::newRow("7 clamps") << QVariant(7) << QStringLiteral("★★★★★");
    QTest::newRow("-1 clamps") << QVariant(QStringLiteral("-1")) << QStringLiteral("☆☆☆☆☆");
    QTest::newRow("huge") << QVariant(1e300) << QStringLiteral("★★★★★");
}

void TestDetailWindow::rating_stars()
{
    QFETCH(QVariant, value);
    QFETCH(QString, stars);
    QCOMPARE(detail_window::rating_stars(value), stars);
}

// Colour follows the sign, with zero counted on the red side, and black is kept for values that
// are not numbers. Text input keeps its own digits, so "1.2000" must not be shortened to "1.2".
// The percent sign is added only when there is a number: an empty rate becomes "--", not "--%".
void TestDetailWindow::colored_numbers_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("is_rate");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("style");
    QTest::newRow("zero red") << QVariant(QStringLiteral("0.0000")) << false << "0.0000"
                              << "font-size:16px; color:red";
    QTest::newRow("negative green") << QVariant(QStringLiteral("-0.0123")) << false << "-0.0123"
                                    << "font-size:16px; color:green";
    QTest::newRow("rate") << QVariant(1.25) << true << "1.25%"
                          << "font-size:16px; color:red";
    QTest::newRow("negative rate") << QVariant(-0.37) << true << "-0.37%"
                                   << "font-size:16px; color:green";
    QTest::newRow("empty rate black") << QVariant(QString()) << true << "--"
                                      << "font-size:16px; color:black";
    QTest::newRow("text kept") << QVariant(QStringLiteral("1.2000")) << false << "1.2000"
                               << "font-size:16px; color:red";
    QTest::newRow("dashes black") << QVariant(QStringLiteral("--")) << false << "--"
                                  << "font-size:16px; color:black";
}

void TestDetailWindow::colored_numbers()
{
    QFETCH(QVariant, value);
    QFETCH(bool, is_rate);
    QFETCH(QString, text);
    QFETCH(QString, style);
    QLabel label;
    detail_window::set_colored_number(&label, value, is_rate);
    QCOMPARE(label.text(), text);
    QCOMPARE(label.styleSheet(), style);
}

// Follows the request counts through a sequence of selections. Counts are cumulative per path, so
// each step builds on the one before and the order of the steps matters.
void TestDetailWindow::tabs_load_when_selected()
{
    const QString code = SampleData::fund_code(0);
    FundDetailWidget window(code);
    QVERIFY(window.isModal() || window.windowModality() == Qt::ApplicationModal);
    QCOMPARE(window.windowTitle(), QStringLiteral("基金详情"));
    // The order is part of the contract: other tests select tabs by index, and the busy sign and
    // page class tables are lined up with these positions.
    const QStringList expected = {"单位净值走势", "累计收益率走势", "基金业绩", "基金分析", "基金概况",
                                  "基金持仓",     "债券持仓",       "行业配置", "资产配置", "分红送配",
                                  "基金拆分",     "基金经理",       "基金公告"};
    QStringList texts;
    for (int i = 0; i < window.tabs_view->count(); ++i)
        texts << window.tabs_view->tabText(i);
    QCOMPARE(texts, expected);

    // Only the first page loads during construction.
    QVERIFY(service_->wait_for_requests(1, 5000, unit_path));
    QTRY_VERIFY(client_idle()); // what the construction asked has reached the service
    QCOMPARE(service_->service().request_count(unit_path), 1);
    QCOMPARE(service_->service().request_count(analysis_path), 0);
    // Asking for the header data must not load the first tab a second time, so the count stays at
    // 1.
    window.query_data();
    QCOMPARE(service_->service().request_count(unit_path), 1);

    window.tabs_view->setCurrentIndex(3);
    QVERIFY(service_->wait_for_requests(1, 5000, analysis_path));
    // Returning to a tab loads it again. Waiting for 2 means the request made at construction plus
    // one new one.
    window.tabs_view->setCurrentIndex(0);
    QVERIFY(service_->wait_for_requests(2, 5000, unit_path));
    // Selecting the current tab again is no change and loads nothing.
    window.tabs_view->setCurrentIndex(0);
    QCOMPARE(service_->service().request_count(unit_path), 2);
}

void TestDetailWindow::page_built_on_first_show_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QByteArray>("page_class");
    // Listed in tab order, since the list index becomes the tab number. className() includes the
    // namespace, so the classes inside fund_detail must be written with their prefix.
    const QList<QByteArray> classes = {"FundUnitNetValueTrendWidget",  "FundCumulativeNetValueTrendWidget",
                                       "FundPerformanceWidget",        "FundAnalysisWidget",
                                       "FundOverviewWidget",           "FundStockHoldWidget",
                                       "FundBondHoldWidget",           "FundIndustryHoldWidget",
                                       "FundIndividualHoldWidget",     "fund_detail::FundDividendWidget",
                                       "fund_detail::FundSplitWidget", "fund_detail::FundManagerWidget",
                                       "FundAnnouncementWidget"};
    for (int tab = 0; tab < classes.size(); ++tab)
        QTest::newRow(classes.at(tab).constData()) << tab << classes.at(tab);
}

// The window opens with the first tab's page alone built; another tab's page is built when the tab
// is first shown, in its place and under its title, and loads (the overview from the local
// database, every other page from the service); a later visit shows the same page.
void TestDetailWindow::page_built_on_first_show()
{
    QFETCH(int, tab);
    QFETCH(QByteArray, page_class);
    const QString code = SampleData::fund_code(0);
    // The overview page is filled from this row, so it must be stored before the tab is first
    // shown.
    QVERIFY(OptionConfig::insert_fund_overview(overview(code)));
    FundDetailWidget window(code);
    window.query_data();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A tab not yet visited holds a bare QWidget as its placeholder. Comparing meta-object
    // addresses tells the two apart: a page class with its own meta-object never matches
    // QWidget's, while a placeholder does.
    const auto built_tabs = [&window] {
        QList<int> tabs;
        for (int i = 0; i < window.tabs_view->count(); ++i) {
            if (window.tabs_view->widget(i)->metaObject() != &QWidget::staticMetaObject)
                tabs << i;
        }
        return tabs;
    };
    QCOMPARE(built_tabs(), QList<int>{0});
    QCOMPARE(window.tabs_view->count(), 13);
    const QString title = window.tabs_view->tabText(tab);

    // The first visit (for the first tab: its visit after another tab).
    QSignalSpy changes(window.tabs_view, &QTabWidget::currentChanged);
    // A page's first visit has to start from a different tab. Tab 0 is already current when the
    // window opens, so its row leaves for tab 1 and comes back; for the other rows, selecting tab
    // 0 here changes nothing.
    const int other = tab == 0 ? 1 : 0;
    window.tabs_view->setCurrentIndex(other);
    QVERIFY(service_->wait_for_requests(1, 5000));
    QTRY_VERIFY(client_idle()); // the other tab's loads are all in
    // Taken only once the client is idle. A request still on its way from the other tab would
    // otherwise arrive later and pass for the load of the tab under test.
    const int before = service_->service().request_count();
    window.tabs_view->setCurrentIndex(tab);
    QCOMPARE(window.tabs_view->currentIndex(), tab);
    QWidget *page = window.tabs_view->currentWidget();
    QCOMPARE(QByteArray(page->metaObject()->className()), page_class);
    QCOMPARE(window.tabs_view->widget(tab), page);
    QVERIFY(page->isVisible());
    QCOMPARE(window.tabs_view->tabText(tab), title);
    QCOMPARE(window.tabs_view->count(), 13);
    // Tab 0 is always built, plus one more: the tab under test, or tab 1 when tab 0 is under test.
    // So tab 5 gives {0, 5}, while tabs 0 and 1 both give {0, 1}.
    const QList<int> expected = tab > 1 ? QList<int>{0, tab} : QList<int>{0, 1};
    QCOMPARE(built_tabs(), expected);
    // One change for each selection (choosing the current tab is none), none for the page put in place.
    QCOMPARE(changes.count(), tab == 0 ? 2 : 1);
    // The overview is read from the local database, so its table is checked straight away without
    // waiting. The other pages show their load by raising the request count above the earlier
    // figure.
    if (page_class == "FundOverviewWidget") {
        auto *table = page->findChild<QTableWidget *>();
        QVERIFY(table && table->item(0, 3));
        QCOMPARE(table->item(0, 3)->text(), QStringLiteral("青岚混合"));
    } else {
        QVERIFY(service_->wait_for_requests(before + 1, 5000));
    }

    // A later visit shows the same page.
    window.tabs_view->setCurrentIndex(other);
    window.tabs_view->setCurrentIndex(tab);
    QCOMPARE(window.tabs_view->currentWidget(), page);
    QCOMPARE(built_tabs(), expected);
}

void TestDetailWindow::header_from_bundle()
{
    // The window is opened for 000001 while the bundle carries 000009, so the title and code
    // checks pass only if the header takes them from the archive record and not from the
    // constructor argument.
    FundDetailWidget window(QStringLiteral("000001"));
    FundDetailBundle bundle;
    bundle.insert(FundDetailBundle::ARCHIVE_INFO,
                  archive(QStringLiteral("000009"), QStringLiteral("青岚混合")));
    // One record covers several formats: text that keeps its zeros, a plain number shown as "2.5",
    // a negative value in green, and an empty rate shown as "--".
    bundle.insert(FundDetailBundle::NET_VALUE_INFO,
                  net_value(QStringLiteral("1.2000"), 2.5, QStringLiteral("-0.0123"), QString()));
    bundle.insert(FundDetailBundle::OVERVIEW_INFO, overview(QStringLiteral("000009")));
    bundle.insert(FundDetailBundle::RATING_INFO, rating(4.9, QStringLiteral("--")));
    window.handle_fund_basic_info(bundle);

    QCOMPARE(window.windowTitle(), QStringLiteral("基金详情-青岚混合(000009)"));
    QCOMPARE(window.lb_fund_code->text(), QStringLiteral("(000009)"));
    QCOMPARE(window.lb_fund_type->text(), QStringLiteral("混合型-偏股"));
    QCOMPARE(window.lb_net_value_date->text(), QStringLiteral("(2026-05-25)"));
    QCOMPARE(window.lb_net_value->text(), QStringLiteral("1.2000"));
    QCOMPARE(window.lb_net_value->styleSheet(), QStringLiteral("font-size:16px; color:red"));
    QCOMPARE(window.lb_cumulative_net_value->text(), QStringLiteral("2.5"));
    QCOMPARE(window.lb_daily_growth_value->styleSheet(), QStringLiteral("font-size:16px; color:green"));
    QCOMPARE(window.lb_daily_growth_rate->text(), QStringLiteral("--"));
    QCOMPARE(window.lb_invest_scale->text(), QStringLiteral("资产规模:12.5亿元"));
    QCOMPARE(window.lb_establishment_date->text(), QStringLiteral("成立日期:2015-03-02"));
    QCOMPARE(window.lb_fund_manager->text(), QStringLiteral("基金经理:李明"));
    QCOMPARE(window.lb_fund_company->text(), QStringLiteral("基金公司:青岚基金"));
    QCOMPARE(window.lb_chenxing->text(), QStringLiteral("★★★★☆"));
    // A rating record whose value is "--" gives five empty stars. That differs from having no
    // rating record at all, where the label itself keeps "--".
    QCOMPARE(window.lb_zhaoshang->text(), QStringLiteral("☆☆☆☆☆"));
}

// Names from outside may contain markup, which must appear literally. QLabel's default format
// detects rich text and would render the tags, yet text() returns the same string in both cases,
// so the textFormat() checks are the ones that prove the point.
void TestDetailWindow::header_shows_outside_text_plainly()
{
    FundDetailWidget window(QStringLiteral("000001"));
    FundDetailBundle bundle;
    bundle.insert(FundDetailBundle::ARCHIVE_INFO,
                  archive(QStringLiteral("000001"), QStringLiteral("<b>x</b>")));
    FundOverView record = overview(QStringLiteral("000001"));
    record.fund_manager = QStringLiteral("<i>m</i>");
    bundle.insert(FundDetailBundle::OVERVIEW_INFO, record);
    window.handle_fund_basic_info(bundle);
    QCOMPARE(window.lb_fund_abbr->text(), QStringLiteral("<b>x</b>"));
    QCOMPARE(window.lb_fund_abbr->textFormat(), Qt::PlainText);
    QCOMPARE(window.lb_fund_manager->textFormat(), Qt::PlainText);
    // A section without its record keeps its initial texts: no figure, never a 0.
    QCOMPARE(window.lb_net_value->text(), QStringLiteral("--"));
    QCOMPARE(window.lb_chenxing->text(), QStringLiteral("--"));
}

// Both windows use the same code and the same stored rows; only the classification differs, so any
// difference in the header comes from the query chosen for it. The labels are checked directly
// after query_data(), which therefore has to fill the header before it returns.
void TestDetailWindow::header_query_follows_classification()
{
    const QString code = QStringLiteral("000001");
    QVERIFY(
        OptionConfig::batch_insert_fund_archive({{code, QStringLiteral("QLHH"), QStringLiteral("青岚混合"),
                                                  QStringLiteral("混合型"), QStringLiteral("QL")}}));
    QVERIFY(OptionConfig::insert_fund_overview(overview(code)));

    // Open-end without rating or value rows: archive and overview fill the name row and groups 5, 6.
    FundDetailWidget open(code, FundPrimaryClassification::UnknownFund);
    open.query_data();
    QCOMPARE(open.windowTitle(), QStringLiteral("基金详情-青岚混合(000001)"));
    QCOMPARE(open.lb_fund_manager->text(), QStringLiteral("基金经理:李明"));
    QCOMPARE(open.lb_net_value->text(), QStringLiteral("--"));
    QCOMPARE(open.lb_daily_growth_rate->text(), QStringLiteral("--"));
    QCOMPARE(open.lb_net_value_date->text(), QStringLiteral("--"));

    // Exchange-traded without its value row: no fallback, the header stays initial.
    FundDetailWidget exchange(code, FundPrimaryClassification::ExchangeTradedFund);
    exchange.query_data();
    QCOMPARE(exchange.windowTitle(), QStringLiteral("基金详情"));
    // The name label starts out empty, unlike the figure labels, which start as "--".
    QCOMPARE(exchange.lb_fund_abbr->text(), QString());
}

// The window opens on its unit net value tab, whose download says that it runs ("载入中…" over the
// tab) until its reply has been handled; here a late failure.
void TestDetailWindow::first_tab_shows_a_busy_sign_while_it_loads()
{
    const QString code = SampleData::fund_code(0);
    QVERIFY(OptionConfig::insert_fund_overview(overview(code)));
    ServiceFault late_failure;
    late_failure.status = 500;
    late_failure.body = R"({"error":"boom"})";
    late_failure.delay_ms = 300;
    // The fault must be set before the window is constructed, because construction already starts
    // the first tab's load. The 300 ms delay keeps that load pending long enough for the sign to
    // be seen.
    service_->service().set_fault(QStringLiteral("/*"), late_failure);
    FundDetailWidget window(code);
    window.query_data();
    window.show();
    QWidget *page = window.tabs_view->currentWidget();
    const auto signs_shown = [page]() { return int(loading_signs_in(page).size()); };
    // Checked before waiting on the service: the sign has to be up as soon as the load starts, not
    // only once the request has arrived.
    QCOMPARE(signs_shown(), 1);
    QVERIFY(service_->wait_for_requests(1, 5000));
    // The sign must also go away when the reply is an error. QTRY keeps the event loop running
    // while it polls, which lets the delayed reply be handled.
    QTRY_COMPARE_WITH_TIMEOUT(signs_shown(), 0, 10000);
}

void TestDetailWindow::tab_load_shows_a_busy_sign_data()
{
    QTest::addColumn<int>("tab");
    const QStringList titles = {"累计收益率走势", "基金业绩", "基金分析", "基金概况", "基金持仓", "债券持仓",
                                "行业配置",       "资产配置", "分红送配", "基金拆分", "基金经理", "基金公告"};
    // The titles start at the second tab, hence i + 1: "累计收益率走势" is tab 1 and "基金公告" is tab 12.
    // Tab 0 loads at construction and has its own test above.
    for (int i = 0; i < titles.size(); ++i)
        QTest::newRow(qPrintable(titles.at(i))) << i + 1;
}

// A tab whose figures are on their way says so ("载入中…" over its view) from its request until its
// reply has been handled; here every reply is a late failure.
void TestDetailWindow::tab_load_shows_a_busy_sign()
{
    QFETCH(int, tab);
    const QString code = SampleData::fund_code(0);
    QVERIFY(OptionConfig::insert_fund_overview(overview(code)));
    FundDetailWidget window(code);
    window.query_data();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Lets the first tab's request reach the service before the fault is set and the record is
    // cleared, so that it is not counted for the tab under test.
    QVERIFY(service_->wait_for_requests(1, 5000));

    ServiceFault late_failure;
    late_failure.status = 500;
    late_failure.body = R"({"error":"boom"})";
    late_failure.delay_ms = 300;
    service_->service().set_fault(QStringLiteral("/*"), late_failure);
    // Resets the count so that the wait for one request below is not met by the first tab's
    // earlier load. It has to come before the tab is selected, or the new request could be erased
    // too.
    service_->service().clear_requests();
    window.tabs_view->setCurrentIndex(tab);
    QWidget *page = window.tabs_view->currentWidget();
    const auto signs_shown = [page]() { return int(loading_signs_in(page).size()); };
    // Read directly after the selection, with no wait in between, so the page must put up its sign
    // while it is being selected. More than one sign is accepted here, unlike on the first tab,
    // where exactly one is expected.
    QVERIFY(signs_shown() > 0);
    QVERIFY(service_->wait_for_requests(1, 5000));
    QTRY_COMPARE_WITH_TIMEOUT(signs_shown(), 0, 10000);
    QVERIFY(loading_signs_in(page).isEmpty());
}

// Supplies main() with the application object that widgets need. The test class is declared in a
// .cpp file, so its moc output has to be included here, after the class, for its meta-object code
// to be compiled.
QTEST_MAIN(TestDetailWindow)
#include "tst_detail_window.moc"
