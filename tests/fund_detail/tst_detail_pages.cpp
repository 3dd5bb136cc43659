// The information tabs of the fund detail window against the stand-in service: performance,
// analysis, overview, manager and announcements.

#include "fund_detail/fund_analysis_widget.h"
#include "fund_detail/fund_announcement_widget.h"
#include "fund_detail/fund_bond_hold_widget.h"
#include "fund_detail/fund_detail_widget.h"
#include "fund_detail/fund_dividend_widget.h"
#include "fund_detail/fund_individual_hold_widget.h"
#include "fund_detail/fund_industry_hold_widget.h"
#include "fund_detail/fund_manager_widget.h"
#include "fund_detail/fund_overview_widget.h"
#include "fund_detail/fund_performance_widget.h"
#include "fund_detail/fund_split_widget.h"
#include "fund_detail/fund_stock_hold_widget.h"

#include "client_idle.h"
#include "common/service_client.h"
#include "components/custom_indicator.h"
#include "components/msg_box.h"
#include "detail_test_parts.h"
#include "local_service_fixture.h"
#include "sample_data.h"
#include "test_database.h"

#include <QDesktopServices>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <nlohmann/json.hpp>

#include <memory>

namespace {

using json = nlohmann::ordered_json;

// These paths key the canned replies and faults and also pick which requests are counted. A path
// that differs from the one a page asks for leaves the canned reply unused and lets a wait on it
// run out.
const QString performance_path = QStringLiteral("/fund/fund_individual_achievement_xq");
const QString risk_path = QStringLiteral("/fund/fund_individual_analysis_xq_df");
const QString profit_path = QStringLiteral("/fund/fund_individual_profit_probability_xq");
const QString basic_path = QStringLiteral("/fund/fund_basic_info");
const QString profile_path = QStringLiteral("/fund/fund_manager_basic_info");
const QString manager_path = QStringLiteral("/fund/get_fund_manager_by_fund_code");
const QString funds_path = QStringLiteral("/fund/get_fund_manager_current_funds_by_fund_code");
const QString all_path = QStringLiteral("/fund/fund_announcement_all");
const QString personnel_path = QStringLiteral("/fund/fund_announcement_personnel_em_df");

// Builds a reply body in the service's own frame. `code` is the result inside the body and is
// separate from the HTTP status given to `set_reply`, so a test can send status 200 with code 500
// and exercise a failure that only the body reports.
QByteArray envelope(const json &data, int code = 200)
{
    return QByteArray::fromStdString(json{{"code", code}, {"message", "success"}, {"data", data}}.dump());
}

using detail_test::column;

// Gives a record for the local store in which each field is an empty string except the four set
// below. The markup in the name is there on purpose: the overview test expects to read it back
// literally, tags included.
FundOverView stored_overview(const QString &code)
{
    // The list is sized from `field_names()`, so it keeps matching the record when fields are
    // added. The result of `from_values` is dereferenced without a check, so it has to accept a
    // list of this length.
    QList<QVariant> values(FundOverView::field_names().size(), QString());
    auto record = FundOverView::from_values(values);
    record->fund_code = code;
    record->fund_name = QStringLiteral("<b>青岚</b>混合型证券投资基金");
    record->performance_benchmark = QStringLiteral("沪深300指数收益率×80%+中债综合指数收益率×20%");
    record->tracked_target = QStringLiteral("该基金无跟踪标的");
    return *record;
}

// The texts of every label of `page`.
QStringList label_texts(const QWidget *page)
{
    QStringList texts;
    // `findChildren` searches recursively, so labels nested in cards and sub-widgets are included.
    // Repeated texts are kept, which lets a caller count how often one appears.
    for (const QLabel *label : page->findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

// The texts of every cell of the top-level rows of every tree of `page`.
QStringList cell_texts(const QWidget *page)
{
    QStringList texts;
    // Only item texts are read. A cell that shows a widget, such as the gauge in the profit table,
    // contributes its item text, which may be empty.
    for (const QTreeWidget *tree : page->findChildren<QTreeWidget *>()) {
        for (int row = 0; row < tree->topLevelItemCount(); ++row) {
            for (int column = 0; column < tree->columnCount(); ++column)
                texts << tree->topLevelItem(row)->text(column);
        }
    }
    return texts;
}

// The cells of the first row of the tree of `page` whose first header is `header`; empty when it
// has no row.
QStringList first_row(const QWidget *page, const QString &header)
{
    for (const QTreeWidget *tree : page->findChildren<QTreeWidget *>()) {
        // A page may hold several trees (the analysis page has one for risk and one for profit),
        // so the tree is told apart by its first header. An empty tree is skipped, and a search
        // that finds nothing gives an empty list, which fails a comparison with expected cells.
        if (tree->headerItem()->text(0) != header || tree->topLevelItemCount() == 0)
            continue;
        QStringList cells;
        for (int column = 0; column < tree->columnCount(); ++column)
            cells << tree->topLevelItem(0)->text(column);
        return cells;
    }
    return {};
}

} // namespace

// Stands in for the browser: `init()` registers it as the handler for https links, so a page that
// opens one through `QDesktopServices` adds to `urls` and no external program starts.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    // `setUrlHandler` calls this by the name "open" through the meta-object system, so it has to
    // stay a slot with this name and a single `QUrl` argument.
    void open(const QUrl &url) { urls << url; }
};

// Qt Test runs each private slot as a test, takes its rows from the slot of the same name ending
// in `_data`, and calls `init()` and `cleanup()` around every row. Stored records, canned replies,
// request counts and recorded boxes therefore never carry over from one row to the next.
class TestDetailPages : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void performance_kinds();
    void performance_cells_data();
    void performance_cells();
    void performance_drops_superseded_reply();
    void analysis_rows_by_period();
    void analysis_unreadable_rank_data();
    void analysis_unreadable_rank();
    void analysis_profit_probability();
    void analysis_holding_years_data();
    void analysis_holding_years();
    void overview_table_and_texts();
    void overview_without_stored_record_sends_nothing();
    void manager_page();
    void manager_tenure_data();
    void manager_tenure();
    void manager_failures_data();
    void manager_failures();
    void announcements_categories();
    void announcements_drop_other_category();
    void list_columns_data();
    void list_columns();
    void wrong_kind_figures_show_dashes_data();
    void wrong_kind_figures_show_dashes();

private:
    // Owned through pointers so that `init()` can build fresh ones for each test and `cleanup()`
    // can drop them in a chosen order.
    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<LocalServiceFixture> service_;
    std::unique_ptr<MsgBox::Recorder> boxes_;
    std::unique_ptr<UrlCatcher> catcher_;
    QString code_;
};

// Builds the surroundings before a test creates its page: database, service, box recorder and link
// handler. A failed `QVERIFY` here keeps the test function from running against half-built parts.
void TestDetailPages::init()
{
    database_ = std::make_unique<TestDatabase>();
    QVERIFY(database_->isValid());
    service_ = std::make_unique<LocalServiceFixture>(20);
    QVERIFY(service_->isValid());
    boxes_ = std::make_unique<MsgBox::Recorder>();
    catcher_ = std::make_unique<UrlCatcher>();
    QDesktopServices::setUrlHandler(QStringLiteral("https"), catcher_.get(), "open");
    code_ = SampleData::fund_code(1);
}

void TestDetailPages::cleanup()
{
    // The handler registration is global to the process, so it is withdrawn before its receiver is
    // deleted. The other parts then go in the reverse of the order in which `init()` made them.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    catcher_.reset();
    boxes_.reset();
    service_.reset();
    database_.reset();
}

void TestDetailPages::performance_kinds()
{
    // The two kinds alternate, and a third kind is mixed in. The page has to filter by kind, keep
    // the reply's order within a kind, and show the "其他" row in neither list.
    const json rows = json::array({
        {{"业绩类型", "年度业绩"}, {"周期", "2025年度"}, {"本产品区间收益", 2.5}},
        {{"业绩类型", "阶段业绩"}, {"周期", "近1月"}, {"本产品区间收益", 1.0}},
        {{"业绩类型", "年度业绩"}, {"周期", "2024年度"}, {"本产品区间收益", -1.0}},
        {{"业绩类型", "阶段业绩"}, {"周期", "近3月"}, {"本产品区间收益", 1.0}},
        {{"业绩类型", "其他"}, {"周期", "x"}},
    });
    service_->service().set_reply(performance_path, 200, envelope(rows));
    FundPerformanceWidget page(code_);
    QCOMPARE(page.label_title->text(), QStringLiteral("年度业绩"));
    page.query_data();
    // The reply arrives through the event loop, so the comparison is retried until the rows are
    // there. A plain `QCOMPARE` straight after `query_data()` would see an empty table.
    QTRY_COMPARE(column(page.table_performance, 0), QStringList({"2025年度", "2024年度"}));

    // The comparisons after this click do not wait, so switching the kind has to refill the table
    // at once from rows already loaded, not from a new request.
    page.btn_period->click();
    QCOMPARE(page.label_title->text(), QStringLiteral("阶段业绩"));
    QCOMPARE(column(page.table_performance, 0), QStringList({"近1月", "近3月"}));
    // Clicking the kind that is already chosen must rebuild the list. Appending would give four
    // rows where two are expected.
    page.btn_period->click();
    QCOMPARE(page.table_performance->topLevelItemCount(), 2);

    // A reload while "阶段业绩" is chosen fills the rows of that kind, each once.
    page.query_data();
    // The count covers all requests since the service started in `init()`: the first load made
    // one, so the reload makes it two.
    QVERIFY(service_->wait_for_requests(2, 5000, performance_path));
    QTRY_COMPARE(column(page.table_performance, 0), QStringList({"近1月", "近3月"}));
    QCOMPARE(page.label_title->text(), QStringLiteral("阶段业绩"));
}

// Each row gives only the figures. `performance_cells` adds the kind and the period, and `cells`
// lists columns 1 to 3: return, drawdown and rank.
void TestDetailPages::performance_cells_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("income_color");
    // A numeric zero counts as no figure: the return shows "--" and gets no colour, which the
    // empty `income_color` stands for.
    QTest::newRow("zero return")
        << QByteArray(R"({"本产品区间收益":0,"本产品最大回撒":-12.5,"周期收益同类排名":"3/100"})")
        << QStringList{"--", "-12.50%", "3/100"} << QString();
    // The rank may come as text ("3/100" above) or as a bare number; here 7 is shown as "7". The
    // zero drawdown becomes "--", as a zero return does.
    QTest::newRow("positive") << QByteArray(
                                     R"({"本产品区间收益":2.5,"本产品最大回撒":0,"周期收益同类排名":7})")
                              << QStringList{"2.50%", "--", "7"} << QStringLiteral("#ff0000");
    QTest::newRow("negative") << QByteArray(R"({"本产品区间收益":-1.234})")
                              << QStringList{"-1.23%", "--", "--"} << QStringLiteral("#008000");
    // Sign and presence are judged on the value before rounding. -0.004 is not zero, so it is
    // formatted to two decimals as "-0.00%" and stays green, although the shown text looks like
    // zero. The empty rank text shows as "--".
    QTest::newRow("tiny negative") << QByteArray(R"({"本产品区间收益":-0.004,"周期收益同类排名":""})")
                                   << QStringList{"-0.00%", "--", "--"} << QStringLiteral("#008000");
    QTest::newRow("text values") << QByteArray(R"({"本产品区间收益":"abc","本产品最大回撒":null})")
                                 << QStringList{"--", "--", "--"} << QString();
}

void TestDetailPages::performance_cells()
{
    QFETCH(QByteArray, row);
    QFETCH(QStringList, cells);
    QFETCH(QString, income_color);
    // The kind added here has to be the one the page shows when it opens. With any other kind the
    // table would stay empty and the wait for one row would time out.
    json object = json::parse(row.toStdString());
    object["业绩类型"] = "年度业绩";
    object["周期"] = "2025年度";
    service_->service().set_reply(performance_path, 200, envelope(json::array({object})));
    FundPerformanceWidget page(code_);
    page.query_data();
    QTRY_COMPARE(page.table_performance->topLevelItemCount(), 1);
    QTreeWidgetItem *item = page.table_performance->topLevelItem(0);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    QCOMPARE((QStringList{item->text(1), item->text(2), item->text(3)}), cells);
    const QBrush brush = item->foreground(1);
    // An item without a foreground returns a default brush, whose style is `NoBrush` but whose
    // colour is black. The style is checked first, since otherwise an uncoloured cell would read
    // as "#000000" and not as the expected empty text.
    QCOMPARE(brush.style() == Qt::NoBrush ? QString() : brush.color().name(), income_color);
    // The row keeps its row object.
    QCOMPARE(item->data(0, Qt::UserRole).toMap().value(QStringLiteral("周期")).toString(),
             QStringLiteral("2025年度"));
    // The size check shows that the entire row object is kept, not just the shown fields. For
    // "zero return" that is three figures plus the added kind and period, five entries.
    QCOMPARE(item->data(0, Qt::UserRole).toMap().size(), qsizetype(object.size()));
}

// Covers two loads of the same path that overlap. Only the first request gets the delayed reply
// with the row "旧"; the second gets the service's ordinary data, so that row can appear only if
// the old reply is still applied.
void TestDetailPages::performance_drops_superseded_reply()
{
    const json stale = json::array({{{"业绩类型", "年度业绩"}, {"周期", "旧"}, {"本产品区间收益", 1}}});
    ServiceFault fault;
    fault.status = 200;
    fault.body = envelope(stale);
    fault.delay_ms = 400;
    fault.times = 1;
    service_->service().set_fault(performance_path, fault);
    FundPerformanceWidget page(code_);
    page.query_data();
    // The first request reaches the service before the second replaces (aborts) it.
    QVERIFY(service_->wait_for_requests(1, 5000, performance_path));
    page.query_data();
    QVERIFY(service_->wait_for_requests(2, 5000, performance_path));
    QTRY_VERIFY(page.table_performance->topLevelItemCount() > 0);
    // Let the delayed first reply arrive: it must not replace the newer rows.
    QTRY_VERIFY(client_idle()); // the delayed first reply has come and gone (or was aborted)
    QVERIFY(!column(page.table_performance, 0).contains(QStringLiteral("旧")));
}

void TestDetailPages::analysis_rows_by_period()
{
    // The rows leave out "近1年" and mix value forms: a rank as text ("62"), a rank above 100, a
    // fractional rank, a numeric zero, a text zero and a null. The comparisons below pin down how
    // each form is shown.
    const json rows = json::array({
        {{"周期", "近3年"},
         {"较同类风险收益比", 85},
         {"较同类抗风险波动", "62"},
         {"年化波动率", 15.2},
         {"年化夏普比率", 1.234},
         {"最大回撤", -8.5}},
        {{"周期", "近5年"},
         {"较同类风险收益比", 130},
         {"较同类抗风险波动", 62.9},
         {"年化波动率", 0},
         {"年化夏普比率", "0"},
         {"最大回撤", nullptr}},
    });
    service_->service().set_reply(risk_path, 200, envelope(rows));
    FundAnalysisWidget page(code_);
    QCOMPARE(page.card_risk_income->label_desc->text(), QStringLiteral("优于--的同类产品"));
    // The page opens with "近1年" checked before it knows which periods the service has, so the
    // reply has to be able to move the choice.
    QVERIFY(page.btn_1_year->isChecked());
    page.query_data();
    // "近1年" is missing: it is disabled and the first period the reply has is checked and shown.
    QTRY_VERIFY(!page.btn_1_year->isEnabled());
    QVERIFY(page.btn_3_year->isChecked());
    QCOMPARE(page.card_risk_income->indicator->value(), 85.0);
    QCOMPARE(page.card_risk_income->label_desc->text(), QStringLiteral("优于85%的同类产品"));
    QCOMPARE(page.card_risk_fluctuation->label_desc->text(), QStringLiteral("优于62%的同类产品"));
    QCOMPARE(page.table_risk->topLevelItemCount(), 1);
    QTreeWidgetItem *item = page.table_risk->topLevelItem(0);
    // Figures are rounded to two decimals and given a percent sign, the Sharpe ratio included:
    // 1.234 shows as "1.23%".
    QCOMPARE((QStringList{item->text(0), item->text(1), item->text(2), item->text(3)}),
             QStringList({"本产品", "15.20%", "1.23%", "-8.50%"}));

    // "近5年" shows its own row, rebuilt rather than appended.
    page.btn_5_year->click();
    // The second click on the same period is deliberate: an implementation that appended its row
    // would now hold more than one.
    page.btn_5_year->click();
    QCOMPARE(page.table_risk->topLevelItemCount(), 1);
    item = page.table_risk->topLevelItem(0);
    // The number 0 and null both show "--", while the text "0" is read as a real figure and shows
    // "0.00%". Zero therefore means "no figure" only when it comes as a number.
    QCOMPARE((QStringList{item->text(1), item->text(2), item->text(3)}), QStringList({"--", "0.00%", "--"}));
    // The gauge is capped at its top of 100 while the text keeps the rank as sent, 130.
    QCOMPARE(page.card_risk_income->indicator->value(), 100.0);
    QCOMPARE(page.card_risk_income->label_desc->text(), QStringLiteral("优于130%的同类产品"));
    // A fractional rank is cut, not rounded: 62.9 sets the gauge to 62.
    QCOMPARE(page.card_risk_fluctuation->indicator->value(), 62.0);

    // A reload keeps the checked period and shows its row.
    page.query_data();
    QVERIFY(service_->wait_for_requests(2, 5000, risk_path));
    QTRY_COMPARE(page.card_risk_income->label_desc->text(), QStringLiteral("优于130%的同类产品"));
    QVERIFY(page.btn_5_year->isChecked());
}

// A rank that is missing or cannot be read stops the showing of its row at that rank: a card
// before it takes the row's rank, the later card keeps its own, and no table row is built.
void TestDetailPages::analysis_unreadable_rank_data()
{
    QTest::addColumn<QByteArray>("income"); // JSON of the row's 较同类风险收益比; empty: missing
    QTest::addColumn<QByteArray>("fluctuation");
    QTest::addColumn<QString>("income_desc");
    QTest::addColumn<QString>("fluctuation_desc");
    // The kept texts come from the "近1年" row (ranks 85 and 62), which is shown first. The new one
    // comes from the readable income rank of 40 in the "近3年" row.
    const QString kept_income = QStringLiteral("优于85%的同类产品");
    const QString kept_fluctuation = QStringLiteral("优于62%的同类产品");
    const QString new_income = QStringLiteral("优于40%的同类产品");
    QTest::newRow("income missing") << QByteArray() << QByteArray("30") << kept_income << kept_fluctuation;
    QTest::newRow("income null") << QByteArray("null") << QByteArray("30") << kept_income << kept_fluctuation;
    QTest::newRow("income a word") << QByteArray(R"("高")") << QByteArray("30") << kept_income
                                   << kept_fluctuation;
    QTest::newRow("income an object")
        << QByteArray(R"({"v":40})") << QByteArray("30") << kept_income << kept_fluctuation;
    // The income card is handled before the fluctuation card, so it has already taken 40 when the
    // missing second rank stops the row.
    QTest::newRow("fluctuation missing")
        << QByteArray("40") << QByteArray() << new_income << kept_fluctuation;
    QTest::newRow("fluctuation a word")
        << QByteArray("40") << QByteArray(R"("强")") << new_income << kept_fluctuation;
}

void TestDetailPages::analysis_unreadable_rank()
{
    QFETCH(QByteArray, income);
    QFETCH(QByteArray, fluctuation);
    QFETCH(QString, income_desc);
    QFETCH(QString, fluctuation_desc);
    // The other three figures are readable, so when no table row appears the rank is the only
    // possible cause.
    json three_years = {{"周期", "近3年"}, {"年化波动率", 9.5}, {"年化夏普比率", 0.8}, {"最大回撤", -4}};
    // Empty bytes leave the key out altogether, whereas the bytes `null` put in the key with a
    // null value. Both cases are in the data because a reader may treat them differently.
    if (!income.isEmpty())
        three_years["较同类风险收益比"] = json::parse(income.toStdString());
    if (!fluctuation.isEmpty())
        three_years["较同类抗风险波动"] = json::parse(fluctuation.toStdString());
    const json rows = json::array({{{"周期", "近1年"},
                                    {"较同类风险收益比", 85},
                                    {"较同类抗风险波动", 62},
                                    {"年化波动率", 15.2},
                                    {"年化夏普比率", 1.234},
                                    {"最大回撤", -8.5}},
                                   three_years});
    service_->service().set_reply(risk_path, 200, envelope(rows));
    FundAnalysisWidget page(code_);
    page.query_data();
    // The first period has to be on screen before the click below, because its ranks are the ones
    // the cards are expected to keep.
    QTRY_COMPARE(page.table_risk->topLevelItemCount(), 1);
    QCOMPARE(page.card_risk_income->label_desc->text(), QStringLiteral("优于85%的同类产品"));

    page.btn_3_year->click();
    QCOMPARE(page.card_risk_income->label_desc->text(), income_desc);
    QCOMPARE(page.card_risk_fluctuation->label_desc->text(), fluctuation_desc);
    QCOMPARE(page.card_risk_fluctuation->indicator->value(), 62.0);
    // The cards may keep older ranks, but the table may not keep the older period's row: it is
    // emptied before the unreadable rank stops the showing.
    QCOMPARE(page.table_risk->topLevelItemCount(), 0);

    // Back on the first period its row shows whole again.
    page.btn_1_year->click();
    QCOMPARE(page.table_risk->topLevelItemCount(), 1);
    QCOMPARE(page.card_risk_income->label_desc->text(), QStringLiteral("优于85%的同类产品"));
}

void TestDetailPages::analysis_profit_probability()
{
    // Two rows share the highest probability of 72.5. The summary has to name the first of them,
    // one year, so a later equal value must not replace the best found so far. The null
    // probability must not take part.
    const json rows = json::array({
        {{"持有时长", "满6个月"}, {"平均收益", -1.5}, {"盈利概率", 40}},
        {{"持有时长", "满1年"}, {"平均收益", 0}, {"盈利概率", 72.5}},
        {{"持有时长", "满3年"}, {"平均收益", 12}, {"盈利概率", 72.5}},
        {{"持有时长", "满5年"}, {"平均收益", 20}, {"盈利概率", nullptr}},
    });
    service_->service().set_reply(profit_path, 200, envelope(rows));
    FundAnalysisWidget page(code_);
    page.query_data();
    QTRY_COMPARE(page.table_profit->topLevelItemCount(), 4);
    QCOMPARE(page.label_year->text(), QStringLiteral("1"));
    QCOMPARE(page.label_probability->text(), QStringLiteral("72.5%"));
    // Averages on this page are shown as sent, without fixed decimals, and zero is a real figure
    // here: 0 gives "0%", where the performance page would show "--".
    QCOMPARE(column(page.table_profit, 1), QStringList({"-1.5%", "0%", "12%", "20%"}));
    // The colours differ from those of the performance page: a loss is pure green, #00FF00, and an
    // average of zero already counts as red.
    QCOMPARE(page.table_profit->topLevelItem(0)->foreground(1).color(), QColor(QStringLiteral("#00FF00")));
    QCOMPARE(page.table_profit->topLevelItem(1)->foreground(1).color(), QColor(QStringLiteral("#FF0000")));
    // The probability column shows an embedded gauge, so it is reached through `itemWidget`. The
    // cast gives null for any other widget, which the check below reports before the pointer is
    // used.
    auto *gauge =
        qobject_cast<CustomIndicator *>(page.table_profit->itemWidget(page.table_profit->topLevelItem(1), 3));
    QVERIFY(gauge);
    // The gauge takes the whole part, 72 of 72.5, while the summary label keeps the fraction.
    QCOMPARE(gauge->value(), 72.0);
    // A probability that cannot be read has no gauge, not one at 0.
    QCOMPARE(page.table_profit->itemWidget(page.table_profit->topLevelItem(3), 3), nullptr);

    // An average or probability of the wrong kind is no figure: no colour, no gauge, never the best.
    service_->service().set_reply(
        profit_path, 200,
        envelope(json::array({
            {{"持有时长", "满1年"}, {"平均收益", {{"v", 1}}}, {"盈利概率", {{"v", 99}}}},
            {{"持有时长", "满2年"}, {"平均收益", 3}, {"盈利概率", 10}},
        })));
    page.query_data();
    // The label still reads "72.5%" from the first load, so waiting for "10%" also shows that the
    // second reply has been handled. If the 99 inside the object were read, it would win over 10.
    QTRY_COMPARE(page.label_probability->text(), QStringLiteral("10%"));
    QCOMPARE(page.label_year->text(), QStringLiteral("2"));
    QCOMPARE(page.table_profit->topLevelItemCount(), 2);
    QTreeWidgetItem *unreadable = page.table_profit->topLevelItem(0);
    QCOMPARE(unreadable->text(1), QStringLiteral("--"));
    QCOMPARE(unreadable->foreground(1).style(), Qt::NoBrush);
    QCOMPARE(page.table_profit->itemWidget(unreadable, 3), nullptr);

    // A reload replaces the rows; an empty list leaves them.
    service_->service().set_reply(profit_path, 200, envelope(json::array()));
    page.query_data();
    // Two rows are already on screen, so the row count alone cannot show that the empty list was
    // processed. The test first waits for the third request and then for the client to go idle.
    QVERIFY(service_->wait_for_requests(3, 5000, profit_path));
    QTRY_VERIFY(client_idle()); // the empty list is handled
    QCOMPARE(page.table_profit->topLevelItemCount(), 2);
}

void TestDetailPages::analysis_holding_years_data()
{
    // The cases fit one rule: a text ending in "年" loses its first and last characters, so "满10年"
    // gives "10", and other texts come back unchanged, so "6个月" stays whole. The single character
    // "年" and the empty text check that short input gives an empty result.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("years");
    QTest::newRow("近1年") << "近1年"
                           << "1";
    QTest::newRow("满3年") << "满3年"
                           << "3";
    QTest::newRow("满10年") << "满10年"
                            << "10";
    QTest::newRow("months kept") << "6个月"
                                 << "6个月";
    QTest::newRow("one character") << "年"
                                   << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestDetailPages::analysis_holding_years()
{
    QFETCH(QString, text);
    QFETCH(QString, years);
    QCOMPARE(FundAnalysisWidget::holding_years(text), years);
}

void TestDetailPages::overview_table_and_texts()
{
    // The page's table is filled from this stored record and its long texts from the service, so
    // the record has to be stored before the page loads.
    QVERIFY(OptionConfig::insert_fund_overview(stored_overview(code_)));
    service_->service().set_reply(
        basic_path, 200,
        envelope({{"投资目标", "<b>稳健</b>"}, {"投资策略", "精选个股"}, {"业绩比较基准", nullptr}}));
    FundOverviewWidget page(code_);
    // The page is given a fixed size and really shown, because the column widths checked further
    // down are read from a laid-out table and should not depend on a default window size.
    page.resize(807, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(page.lb_invest_target->text(), QStringLiteral("--"));
    page.query_data();
    // These comparisons follow `query_data()` without waiting, so the stored record has to be in
    // the table before any reply arrives. Captions sit in columns 0 and 2, values in columns 1 and
    // 3.
    QCOMPARE(page.table->item(0, 0)->text(), QStringLiteral("基金全称"));
    QCOMPARE(page.table->item(0, 1)->text(), QStringLiteral("<b>青岚</b>混合型证券投资基金"));
    QCOMPARE(page.table->item(9, 2)->text(), QStringLiteral("跟踪标的"));
    QCOMPARE(page.table->item(9, 3)->text(), QStringLiteral("该基金无跟踪标的"));
    // An empty stored value stays an empty cell here. The "--" mark is used for the service texts
    // below, not for the table.
    QCOMPARE(page.table->item(3, 1)->text(), QString());
    QCOMPARE(page.table->item(2, 0)->background().color(), QColor(Qt::lightGray));
    QCOMPARE(page.table->item(2, 1)->background().color(), QColor(Qt::white));
    QTRY_COMPARE(page.lb_invest_target->text(), QStringLiteral("<b>稳健</b>"));
    // Matching text alone would not prove that the tags are shown literally, since a label returns
    // its source text even when it renders it as rich text. The format is therefore checked too.
    QCOMPARE(page.lb_invest_target->textFormat(), Qt::PlainText);
    QCOMPARE(page.lb_invest_strategy->text(), QStringLiteral("精选个股"));
    QCOMPARE(page.lb_invest_compare_base->text(), QStringLiteral("--"));
    QCOMPARE(page.table->columnWidth(0), 100);
    QCOMPARE(page.table->columnWidth(1), 300);
    QCOMPARE(page.table->columnWidth(2), 100);

    // A failed code leaves the texts.
    service_->service().set_reply(basic_path, 200, envelope(json::object(), 500));
    page.query_data();
    QVERIFY(service_->wait_for_requests(2, 5000, basic_path));
    QTRY_VERIFY(client_idle()); // the failure is handled
    QCOMPARE(page.lb_invest_strategy->text(), QStringLiteral("精选个股"));
}

// The database is new for each test and nothing is inserted here, so no record exists for the
// fund. The page then has to skip its request and leave the table without even its captions.
void TestDetailPages::overview_without_stored_record_sends_nothing()
{
    FundOverviewWidget page(code_);
    page.query_data();
    QTRY_VERIFY(client_idle()); // a request sent would have been answered
    QCOMPARE(service_->service().request_count(basic_path), 0);
    QCOMPARE(page.table->item(0, 0), nullptr);
}

void TestDetailPages::manager_page()
{
    fund_detail::FundManagerWidget page(code_);
    page.query_data();
    // The page makes three separate reads: funds, manager facts and profile. Their replies can
    // arrive in any order, so each part is waited for on its own.
    QTRY_COMPARE(page.manager_table->topLevelItemCount(), 6);
    QTRY_VERIFY(!page.label_current_company->text().isEmpty());
    QTRY_VERIFY(!page.label_name->text().isEmpty());
    QCOMPARE(column(page.manager_table, 0), QStringList({"0", "1", "2", "3", "4", "5"}));
    QCOMPARE(page.manager_table->topLevelItem(4)->text(3), QStringLiteral("--"));
    QVERIFY(page.manager_table->topLevelItem(0)->text(5).endsWith(QLatin1Char('%')));
    QVERIFY(page.label_current_total_asset->text().endsWith(QStringLiteral("亿元")));

    // Coming back shows each fund once; an empty list keeps the rows.
    service_->service().set_reply(funds_path, 200, envelope(json::array()));
    page.query_data();
    QVERIFY(service_->wait_for_requests(2, 5000, funds_path));
    QTRY_VERIFY(client_idle()); // the empty list is handled
    QCOMPARE(page.manager_table->topLevelItemCount(), 6);
    // An empty fund list is a valid answer, not a failure, so it must not raise a message box.
    QCOMPARE(boxes_->count(), 0);

    // Facts: a text best return below zero is green; an HTML-looking résumé stays literal.
    service_->service().set_reply(manager_path, 200,
                                  envelope(json::array({{{"total_years_of_experience", "1000"},
                                                         {"company", "<b>c</b>"},
                                                         {"current_total_assets", 1234.56},
                                                         {"best_returns", "-3.52"}}})));
    service_->service().set_reply(profile_path, 200,
                                  envelope({{"avatar", ""}, {"name", "n"}, {"resume", "<b>r</b>"}}));
    page.query_data();
    QTRY_COMPARE(page.label_best_income->text(), QStringLiteral("-3.52%"));
    QCOMPARE(page.label_best_income->styleSheet(),
             QStringLiteral("color:green; font-size:14px; font-weight:bold;"));
    // 1000 days are two years of 365 days (730) with 270 days left over.
    QCOMPARE(page.label_total_working_time->text(), QStringLiteral("2年又270天"));
    QCOMPARE(page.label_current_total_asset->text(), QStringLiteral("1234.56亿元"));
    // The résumé comes with the profile reply, which is separate from the manager facts checked
    // above, so it needs a wait of its own.
    QTRY_COMPARE(page.label_intro->text(), QStringLiteral("<b>r</b>"));
    QCOMPARE(page.label_intro->textFormat(), Qt::PlainText);
    QCOMPARE(page.label_current_company->textFormat(), Qt::PlainText);
}

// A year is a flat 365 days and a part that is zero is left out: 365 gives "1年" with no days, 364
// gives days only, and 0 still gives "0天". 720 gives 355 days after the first year, and 3000 is 8
// × 365 = 2920 with 80 left.
void TestDetailPages::manager_tenure_data()
{
    QTest::addColumn<qlonglong>("days");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0LL << "0天";
    QTest::newRow("364") << 364LL << "364天";
    QTest::newRow("365") << 365LL << "1年";
    QTest::newRow("400") << 400LL << "1年又35天";
    QTest::newRow("720") << 720LL << "1年又355天";
    QTest::newRow("730") << 730LL << "2年";
    QTest::newRow("1000") << 1000LL << "2年又270天";
    QTest::newRow("3000") << 3000LL << "8年又80天";
}

void TestDetailPages::manager_tenure()
{
    QFETCH(qlonglong, days);
    QFETCH(QString, text);
    QCOMPARE(fund_detail::FundManagerWidget::tenure_text(days), text);
}

// An empty `text` means that no box may appear. The texts also separate the levels of failure: a
// bad HTTP status ends in a full stop, while a bad code in the body adds the service's message
// after a colon, or "未知错误" when it sends none.
void TestDetailPages::manager_failures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::newRow("profile 404") << profile_path << 404 << QByteArray("{}") << "查询基金经理信息失败.";
    QTest::newRow("manager code 500")
        << manager_path << 200 << QByteArray(R"({"code":500,"message":"参数错误"})")
        << "查询基金经理信息失败:参数错误";
    QTest::newRow("manager without message")
        << manager_path << 200 << QByteArray(R"({"code":500})") << "查询基金经理信息失败:未知错误";
    // A profile body that cannot be used is passed over silently, while the funds read reports the
    // same kind of body with a box of its own.
    QTest::newRow("profile not JSON") << profile_path << 200 << QByteArray("<html>") << QString();
    QTest::newRow("profile JSON list") << profile_path << 200 << QByteArray("[1]") << QString();
    QTest::newRow("funds 500") << funds_path << 500 << QByteArray("{}") << "查询基金信息失败.";
    QTest::newRow("funds not JSON") << funds_path << 200 << QByteArray("<html>")
                                    << "解析基金信息失败:返回内容不是有效的 JSON";
    QTest::newRow("funds code 500") << funds_path << 200 << QByteArray(R"({"code":500,"message":"x"})")
                                    << "查询基金信息失败:x";
}

void TestDetailPages::manager_failures()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    service_->service().set_reply(path, status, body);
    fund_detail::FundManagerWidget page(code_);
    page.query_data();
    // No path is given, so requests to all paths count together: one for each of the page's three
    // reads.
    QVERIFY(service_->wait_for_requests(3, 5000));
    // The other two reads fill their parts; the failed one shows at most one box.
    QTRY_VERIFY(page.manager_table->topLevelItemCount() > 0 || path == funds_path);
    // The part whose own read was made to fail may never fill, so the second half of the condition
    // drops the wait in that case.
    QTRY_VERIFY(!page.label_current_company->text().isEmpty() || path == manager_path);
    // The box count starts at zero, so a row that expects no box would pass too early if it were
    // read before the replies are handled.
    QTRY_VERIFY(client_idle()); // every reply is handled
    if (text.isEmpty()) {
        QCOMPARE(boxes_->count(), 0);
        return;
    }
    QCOMPARE(boxes_->count(), 1);
    QCOMPARE(boxes_->titles().first(), QStringLiteral("异常"));
    QCOMPARE(boxes_->texts().first(), text);
    QCOMPARE(boxes_->shown().first().icon, QMessageBox::Critical);
}

void TestDetailPages::announcements_categories()
{
    FundAnnouncementWidget page(code_);
    QCOMPARE(page.label_title->text(), QStringLiteral("全部公告"));
    // Building the page must not send anything; loading starts with `query_data()`.
    QCOMPARE(service_->service().request_count(), 0);
    page.query_data();
    QTRY_COMPARE(page.tw_announcement->topLevelItemCount(), 120);
    // A revisit reloads: each row once.
    page.query_data();
    QVERIFY(service_->wait_for_requests(2, 5000, all_path));
    QTRY_VERIFY(client_idle()); // the reload is handled
    QCOMPARE(page.tw_announcement->topLevelItemCount(), 120);
    for (const QString &date : column(page.tw_announcement, 1))
        QVERIFY2(QDate::fromString(date, QStringLiteral("yyyy-MM-dd")).isValid(), qPrintable(date));

    page.buttons[2]->click();
    QCOMPARE(page.label_title->text(), QStringLiteral("定期报告"));
    QTRY_COMPARE(page.tw_announcement->topLevelItemCount(), 24);
    const QStringList dates = column(page.tw_announcement, 1);
    QStringList sorted = dates;
    // Dates in the form yyyy-MM-dd sort as text in the same order as by time, so a descending text
    // sort gives the expected newest-first order.
    std::sort(sorted.begin(), sorted.end(), std::greater<QString>());
    QCOMPARE(dates, sorted);

    page.buttons[3]->click();
    QCOMPARE(page.label_title->text(), QStringLiteral("人事公告"));
    QTRY_COMPARE(page.tw_announcement->topLevelItemCount(), 6);
    // A revisit asks for the chosen category again.
    page.query_data();
    QVERIFY(service_->wait_for_requests(2, 5000, personnel_path));
    QTRY_COMPARE(page.tw_announcement->topLevelItemCount(), 6);

    // A click opens the announcement page.
    emit page.tw_announcement->itemClicked(page.tw_announcement->topLevelItem(0), 1);
    QCOMPARE(catcher_->urls.size(), 1);
    QVERIFY(catcher_->urls.first().path().startsWith(QStringLiteral("/gonggao/") + code_ +
                                                     QStringLiteral(",AN")));
}

// Covers a change of category while the first load is still open. The two categories use different
// paths, so only the "全部公告" request is delayed, and its single row "旧" must not replace the six
// personnel rows when it arrives late.
void TestDetailPages::announcements_drop_other_category()
{
    const json stale = json::array({{{"公告标题", "旧"}, {"公告日期", "2020-01-01"}, {"报告ID", "A"}}});
    ServiceFault fault;
    fault.status = 200;
    fault.body = envelope(stale);
    fault.delay_ms = 400;
    fault.times = 1;
    service_->service().set_fault(all_path, fault);
    FundAnnouncementWidget page(code_);
    page.query_data();
    page.buttons[3]->click();
    QTRY_COMPARE(page.tw_announcement->topLevelItemCount(), 6);
    QTRY_VERIFY(client_idle()); // the delayed first reply has come and gone (or was aborted)
    QCOMPARE(page.tw_announcement->topLevelItemCount(), 6);
    QVERIFY(!column(page.tw_announcement, 0).contains(QStringLiteral("旧")));
}

// An empty width list leaves the widths of that page unchecked; its headers are still compared.
void TestDetailPages::list_columns_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QList<int>>("widths"); // empty: not checked
    QTest::newRow("manager") << "manager" << QStringList{"序号",   "基金代码", "基金简称", "近三月",
                                                         "近六月", "近一年",   "近两年",   "今年来"}
                             << QList<int>{80, 100, 180, 100, 100, 100, 100, 100};
    QTest::newRow("dividend") << "dividend"
                              << QStringList{"年份", "权益登记日", "除息日", "每份分红", "分红发放日"}
                              << QList<int>{120, 200, 120, 200, 200};
    QTest::newRow("split") << "split" << QStringList{"序号",       "基金代码", "基金简称",
                                                     "拆分折算日", "拆分类型", "拆分折算(每份)"}
                           << QList<int>{80, 100, 200, 120, 120, 100};
    QTest::newRow("performance") << "performance"
                                 << QStringList{"周期", "本产品区间收益", "本产品最大回撒",
                                                "周期收益同类排名"}
                                 << QList<int>{120, 120, 120, 120};
    QTest::newRow("stock") << "stock"
                           << QStringList{"序号",         "股票代码",       "股票名称", "占净值比例",
                                          "持股数(万股)", "持仓市值(万元)", "季度"}
                           << QList<int>();
    QTest::newRow("bond") << "bond" << QStringList{"序号",       "债券代码",       "债券名称",
                                                   "占净值比例", "持仓市值(万元)", "季度"}
                          << QList<int>();
    QTest::newRow("industry") << "industry"
                              << QStringList{"序号", "行业类别", "占净值比例", "持仓市值(万元)", "截止日期"}
                              << QList<int>();
    QTest::newRow("assets") << "assets" << QStringList{"序号", "资产类型", "仓位占比(%)", "截止日期"}
                            << QList<int>();
}

// No `query_data()` is called, so the headers and widths have to be in place once the constructor
// returns.
void TestDetailPages::list_columns()
{
    QFETCH(QString, page);
    QFETCH(QStringList, headers);
    QFETCH(QList<int>, widths);
    // `widget` owns the page, while `tree` only points at a child of it and is valid just as long
    // as the page lives.
    std::unique_ptr<QWidget> widget;
    QTreeWidget *tree = nullptr;
    if (page == "manager") {
        auto *p = new fund_detail::FundManagerWidget(code_);
        widget.reset(p);
        tree = p->manager_table;
    } else if (page == "dividend") {
        auto *p = new fund_detail::FundDividendWidget(code_);
        widget.reset(p);
        tree = p->table;
    } else if (page == "split") {
        auto *p = new fund_detail::FundSplitWidget(code_);
        widget.reset(p);
        tree = p->split_table;
    } else if (page == "performance") {
        auto *p = new FundPerformanceWidget(code_);
        widget.reset(p);
        tree = p->table_performance;
    } else if (page == "stock") {
        auto *p = new FundStockHoldWidget(code_);
        widget.reset(p);
        tree = p->table();
    } else if (page == "bond") {
        auto *p = new FundBondHoldWidget(code_);
        widget.reset(p);
        tree = p->table();
    } else if (page == "industry") {
        auto *p = new FundIndustryHoldWidget(code_);
        widget.reset(p);
        tree = p->table();
    } else {
        // This last branch serves "assets", but any page name without a branch of its own would
        // also land here. A new data row therefore needs its own branch above.
        auto *p = new FundIndividualHoldWidget(code_);
        widget.reset(p);
        tree = p->table();
    }
    QVERIFY(tree);
    QStringList shown;
    for (int column = 0; column < tree->columnCount(); ++column)
        shown << tree->headerItem()->text(column);
    QCOMPARE(shown, headers);
    // The loop runs over the expected widths, not over the tree's columns, so an empty list checks
    // nothing.
    for (int column = 0; column < widths.size(); ++column)
        QCOMPARE(tree->columnWidth(column), widths.at(column));
}

void TestDetailPages::wrong_kind_figures_show_dashes_data()
{
    QTest::addColumn<int>("tab"); // of the detail window
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("data"); // the reply's `data`
    QTest::addColumn<QString>("header");  // the first header of the tree whose first row is checked
    // Empty `cells` turn the row check off. In `labels` repeats matter: two "--" entries ask for
    // at least two labels with that text.
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("labels"); // texts some labels of the page show

    QTest::newRow("performance period and rank")
        << 2 << performance_path
        << QByteArray(R"([{"业绩类型":"年度业绩","周期":{"value":"2025年度"},"本产品区间收益":2.5,)"
                      R"("本产品最大回撒":[1],"周期收益同类排名":{"value":"3/100"}}])")
        << "周期" << QStringList{"--", "2.50%", "--", "--"} << QStringList();
    // A probability of the wrong kind is no probability: the summary names the highest readable one.
    QTest::newRow("analysis probability and return")
        << 3 << profit_path
        << QByteArray(R"([{"持有时长":"满1年","平均收益":{"value":2.8},"盈利概率":40},)"
                      R"({"持有时长":"满3年","平均收益":[6.4],"盈利概率":{"value":66.91}},)"
                      R"({"持有时长":"满5年","平均收益":1.5,"盈利概率":[70]}])")
        << "持有时长" << QStringList{"满1年", "--", "40%", ""} << QStringList{"1", "40%"};
    QTest::newRow("overview texts") << 4 << basic_path
                                    << QByteArray(R"({"投资目标":{"value":"稳健"},"投资策略":["精选"],)"
                                                  R"("业绩比较基准":"沪深300"})")
                                    << QString() << QStringList() << QStringList{"--", "--", "沪深300"};
    // The year in the first cell is not in the reply; it shows "--" when the record date cannot be
    // read. An unreadable amount is replaced inside its sentence, so the words around it stay.
    QTest::newRow("dividend dates and amount")
        << 9 << QStringLiteral("/fund/fund_dividend_by_fund_code")
        << QByteArray(R"([{"record_date":{"value":"2024-01-02"},"ex_dividend_date":["2024-01-03"],)"
                      R"("dividend":{"value":0.1},"dividend_payment_date":"2024-01-05"}])")
        << "年份" << QStringList{"--", "--", "--", "每份派现金--元", "2024-01-05"} << QStringList();
    QTest::newRow("split cells")
        << 10 << QStringLiteral("/fund/fund_split_by_fund_code")
        << QByteArray(R"([{"fund_code":{"value":"000001"},"fund_abbr":["青岚"],)"
                      R"("split_conversion_date":{"value":"2024-01-02"},"split_type":["份额分拆"],)"
                      R"("split_conversion":{"value":1.2}}])")
        << "序号" << QStringList{"0", "--", "--", "--", "--", "--"} << QStringList();
    // Only the figure is replaced and its unit stays, giving "--亿元" and "--%". The readable 400
    // days still show as one year and 35 days.
    QTest::newRow("manager facts")
        << 11 << manager_path
        << QByteArray(R"([{"total_years_of_experience":400,"company":{"value":"青岚基金"},)"
                      R"("current_total_assets":[12.5],"best_returns":{"value":2.5}}])")
        << QString() << QStringList() << QStringList{"1年又35天", "--", "--亿元", "--%"};
    QTest::newRow("manager name and résumé")
        << 11 << profile_path << QByteArray(R"({"avatar":"","name":{"value":"张三"},"resume":["简历"]})")
        << QString() << QStringList() << QStringList{"--", "--"};
    // The ranks cover five forms: an object and a list show "--%", the number 1.5 and the text "2"
    // show their value, and null shows "None%", so null is treated differently from a value of the
    // wrong kind.
    QTest::newRow("managed funds")
        << 11 << funds_path
        << QByteArray(
               R"([{"fund_code":{"value":"000001"},"fund_abbr":["青岚"],"ranks":[{"past_3_month":)"
               R"({"value":1},"past_6_month":[2],"past_year":1.5,"past_2_year":"2","this_year":null}]}])")
        << "序号" << QStringList{"0", "--", "--", "--%", "--%", "1.5%", "2%", "None%"} << QStringList();
}

// A figure or a text of the wrong kind (an object or a list) shows "--" where its value would,
// never its JSON; the rest of its row shows as usual.
void TestDetailPages::wrong_kind_figures_show_dashes()
{
    QFETCH(int, tab);
    QFETCH(QString, path);
    QFETCH(QByteArray, data);
    QFETCH(QString, header);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, labels);
    // The overview page sends no request without a stored record, so its row would never be
    // answered without this insert.
    QVERIFY(OptionConfig::insert_fund_overview(stored_overview(code_)));
    // The frame is joined by hand so that the row's JSON goes out byte for byte, without being
    // parsed and written again as `envelope` would do.
    service_->service().set_reply(path, 200, R"({"code":200,"message":"success","data":)" + data + '}');
    // The reply is handled when the process's network access manager reports it finished.
    bool answered = false;
    // Serves as the context of the connection below. It is declared after `answered` and so
    // destroyed before it, which ends the connection while the flag the lambda writes to still
    // exists.
    QObject watch;
    // Connected before the window is built, so even a reply to a request sent during construction
    // is noticed. The path is compared because a window with many tabs may ask for other data too.
    connect(net::ServiceClient::manager(), &QNetworkAccessManager::finished, &watch,
            [&answered, path](QNetworkReply *reply) { answered = answered || reply->url().path() == path; });
    FundDetailWidget window(code_);
    // The test never calls `query_data()` itself: the window has to start the load, as it does for
    // a user who picks the tab.
    window.tabs_view->setCurrentIndex(tab);
    QWidget *page = window.tabs_view->widget(tab);
    QTRY_VERIFY(answered);
    if (!cells.isEmpty())
        QCOMPARE(first_row(page, header), cells);
    const QStringList shown = label_texts(page);
    // Counting with "at least" lets other labels on the page show "--" as well, while still asking
    // for as many as the row lists.
    for (const QString &label : std::as_const(labels))
        QVERIFY2(shown.count(label) >= labels.count(label), qPrintable(label));
    // An object or a list printed as JSON contains "{" or "[", so looking for either character in
    // all labels and top-level cells catches a leak outside the first row too.
    for (const QString &text : shown + cell_texts(page))
        QVERIFY2(!text.contains(QLatin1Char('{')) && !text.contains(QLatin1Char('[')), qPrintable(text));
    QCOMPARE(boxes_->count(), 0);
    // Reached only when the checks above have passed, since a failed one returns from the test.
    // The data tag becomes part of the name with its spaces replaced, so "split cells" gives
    // "wrong_kind_split_cells".
    detail_test::save_shot(window, tab,
                           QStringLiteral("wrong_kind_") +
                               QString::fromUtf8(QTest::currentDataTag()).replace(QLatin1Char(' '), '_'));
}

// Supplies `main()` with the application object that widgets need. The `.moc` include after it is
// required because both `Q_OBJECT` classes are defined in a source file and not in a header.
QTEST_MAIN(TestDetailPages)
#include "tst_detail_pages.moc"
