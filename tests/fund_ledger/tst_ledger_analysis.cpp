// The ledger analysis widgets against the stand-in service: the fund ratio donut, the group
// ranking and the stock look-through; their computations as tables, their failures, stale replies.

#include "client_idle.h"
#include "ledger_test_env.h"
#include "widget_shot.h"

#include "components/custom_bar_chart.h"
#include "fund_ledger/modules/fund_ratio_widget.h"
#include "fund_ledger/modules/group_rank_widget.h"
#include "fund_ledger/modules/stock_portfolio_widget.h"

#include <QAbstractItemModel>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHBoxLayout>
#include <QLegend>
#include <QLegendMarker>
#include <QNetworkAccessManager>
#include <QPieSeries>
#include <QPieSlice>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeWidget>

#include "common/service_client.h"
#include "services/ledger_analysis.h"

#include <cmath>
#include <limits>

using json = nlohmann::ordered_json;

namespace {

// Holdings with these short names ("~": none) and market values (NaN: sent as no number).
QList<services::AnalysisHolding> holdings_of(const QStringList &names, const QList<double> &values)
{
    QList<services::AnalysisHolding> rows;
    // Both lists are walked by the index of the name, so values must hold at least as many entries
    // as names.
    for (qsizetype i = 0; i < names.size(); ++i) {
        services::AnalysisHolding row;
        if (names[i] != QStringLiteral("~"))
            row.fund_abbr = names[i];
        // A value counts as sent for every row. For NaN the number keeps its default and the row
        // is marked unreadable, which keeps "sent but not readable" apart from the default row,
        // where nothing was sent at all.
        row.market_value.present = true;
        if (!std::isnan(values[i]))
            row.market_value.number = values[i];
        row.unreadable = std::isnan(values[i]); // NaN: a value of the wrong kind
        rows.append(row);
    }
    return rows;
}

// Groups written "name:cost/profit,cost/profit;name:..." ("" is no group).
QList<services::GroupProfit> groups_of(const QString &text)
{
    QList<services::GroupProfit> groups;
    // Skipping empty parts makes an empty text give no group at all, instead of one group without
    // a name.
    for (const QString &entry : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        services::GroupProfit group;
        // The part before the first colon is the name and the rest is cut at commas, then at the
        // slash. "中2:100/10,0/0" gives the group 中2 with the pairs 100, 10 and 0, 0. ":1/1" gives
        // an empty name, and "空:" a group without holdings.
        group.group_name = entry.section(QLatin1Char(':'), 0, 0);
        for (const QString &holding :
             entry.section(QLatin1Char(':'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            group.holdings.append({holding.section(QLatin1Char('/'), 0, 0).toDouble(),
                                   holding.section(QLatin1Char('/'), 1).toDouble()});
        groups.append(group);
    }
    return groups;
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name with _data first to
// fill its rows. The class has no fields: each test builds its own widgets, and its own
// environment where it needs a service, so the slots do not rely on their order.
class TestLedgerAnalysis : public QObject
{
    Q_OBJECT

private slots:
    void donut_slices_data();
    void donut_slices();
    void donut_from_service_escapes_names();
    void donut_small_slices_and_full_legend();
    void ranking_data();
    void ranking();
    void ranking_from_service();
    void stock_list_from_service();
    void stock_rows_formatting();
    void failures_data();
    void failures();
    void stale_reply_dropped_after_ledger_change();
    void stock_names_whole_with_tool_tips_data();
    void stock_names_whole_with_tool_tips();
    void stock_chart_redrawn_while_animated();
};

void TestLedgerAnalysis::donut_slices_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QStringList>("labels");
    // The sum is 3 + 0 + 1 = 4, so A has 75.0% and B 25.0%. The zero in the middle yields no
    // slice, and its neighbours keep their places.
    QTest::newRow("3 and 1, a zero left out")
        << QStringList{"A", "Z", "B"} << QList<double>{3, 0, 1} << QStringList{"A (75.0%)", "B (25.0%)"};
    // A holding without a name still gets its slice. Its label is the empty name followed by the
    // blank and the bracket, hence the leading space in the expected text.
    QTest::newRow("no name, equal values keep order")
        << QStringList{"~", "C"} << QList<double>{1, 1} << QStringList{" (50.0%)", "C (50.0%)"};
    QStringList eleven;
    QList<double> eleven_values;
    // The values run from 20 down to 10 and add up to 165. Eleven is the smallest count that needs
    // a remainder: ten holdings keep their own slice and the last, worth 10, goes into the
    // eleventh.
    for (int i = 0; i < 11; ++i) {
        eleven << QStringLiteral("F%1").arg(i);
        eleven_values << 20 - i;
    }
    QStringList labels;
    // Each share is taken of the whole 165, not of the ten shown: F0 is 20 / 165, or 12.1%, and
    // the remainder is 10 / 165, or 6.1%.
    for (int i = 0; i < 10; ++i)
        labels << QStringLiteral("F%1 (%2%)").arg(i).arg(QString::number((20.0 - i) / 165 * 100, 'f', 1));
    labels << QStringLiteral("其他基金 (%1%)").arg(QString::number(10.0 / 165 * 100, 'f', 1));
    QTest::newRow("eleven: remainder slice") << eleven << eleven_values << labels;
    QTest::newRow("none positive") << QStringList{"A"} << QList<double>{-2} << QStringList{};
    // The sum is 3 + 1 = 4 as if X were not there. Had the unreadable value entered the sum, NaN
    // would have spread to every percentage.
    QTest::newRow("an unreadable value: no slice, out of the sum")
        << QStringList{"A", "X", "B"} << QList<double>{3, std::nan(""), 1}
        << QStringList{"A (75.0%)", "B (25.0%)"};
}

void TestLedgerAnalysis::donut_slices()
{
    QFETCH(QStringList, names);
    QFETCH(QList<double>, values);
    QFETCH(QStringList, labels);
    const auto slices = FundRatioWidget::slices_for(holdings_of(names, values));
    QStringList got;
    for (const auto &s : slices)
        got << s.label;
    QCOMPARE(got, labels);
    // In this table just the remainder row has eleven labels, so the size picks it out; its last
    // slice must have the grey set aside for the remainder.
    if (labels.size() == 11)
        QCOMPARE(slices.last().colour, QStringLiteral("#6B7280"));
    QVERIFY(FundRatioWidget::slices_for(QList<services::AnalysisHolding>(1)).isEmpty()); // no value: 0
}

void TestLedgerAnalysis::donut_from_service_escapes_names()
{
    LedgerTestEnv env;
    QVERIFY(env.isValid());
    env.add_holding("000001", QStringLiteral("<b>青岚</b>"), 300);
    env.add_holding("000002", QStringLiteral("远帆"), 100);
    FundRatioWidget widget;
    widget.refresh();
    // Without a ledger id a refresh has nothing to ask for, so no request may reach the service
    // for this ledger.
    QCOMPARE(env.service->request_count(QStringLiteral("/fund_ledger/%1/holdings").arg(env.ledger_id)), 0);
    widget.set_ledger_id(env.ledger_id);
    widget.refresh();
    // The reply comes through the event loop after refresh has returned, so the chart is polled
    // rather than read at once.
    QTRY_COMPARE(widget.chart->series().size(), 1);
    auto *pie = qobject_cast<QPieSeries *>(widget.chart->series().first());
    QVERIFY(pie);
    QTRY_COMPARE(pie->count(), 2);
    // Largest first, the service text escaped (slice labels and the legend are rich text).
    QVERIFY2(pie->slices().at(0)->label().startsWith(QStringLiteral("&lt;b&gt;青岚&lt;/b&gt; (")),
             qPrintable(pie->slices().at(0)->label()));
    // The labels are compared up to the bracket; the percentages themselves are covered by the
    // table test.
    QVERIFY(pie->slices().at(1)->label().startsWith(QStringLiteral("远帆 (")));
    QCOMPARE(pie->holeSize(), 0.3);
    widget.resize(700, 500);
    save_shot(&widget, QStringLiteral("fund_ratio"));
    const ServiceRequest request =
        env.service->last_request(QStringLiteral("/fund_ledger/%1/holdings").arg(env.ledger_id));
    QVERIFY(request.has_header("Authorization"));
    QVERIFY(!request.has_header("Content-Type"));
    // Failures of these widgets surface as message boxes, which the environment records. None here
    // means the reply was read without complaint.
    QCOMPARE(env.boxes.count(), 0);
}

// Shares of 0.1% and 0.3% side by side: their labels would print over each other. Every holding
// keeps its legend entry, and the legend under the plot shows each entry whole.
void TestLedgerAnalysis::donut_small_slices_and_full_legend()
{
    // The slices are handed to the chart directly, so this test needs neither a service nor a
    // ledger id. The size is set before drawing because where the legend fits depends on it.
    FundRatioWidget widget;
    widget.resize(700, 500);
    QStringList names;
    QList<double> values;
    // The shares add up to 999.4, so each value is close to ten times its percentage. The ten
    // largest, down to 1, keep their own slices; 0.3 and 0.1 merge into the remainder of about
    // 0.04%. That makes eleven slices from twelve holdings.
    const QList<double> shares{300, 200, 150, 100, 80, 60, 50, 40, 18, 1, 0.3, 0.1};
    for (qsizetype i = 0; i < shares.size(); ++i) {
        names << QStringLiteral("长名字的测试基金%1号").arg(i + 1);
        values << shares[i];
    }
    widget.update_pie_chart(FundRatioWidget::slices_for(holdings_of(names, values)));
    auto *pie = qobject_cast<QPieSeries *>(widget.chart->series().first());
    QVERIFY(pie);
    QCOMPARE(pie->count(), 11);
    QStringList shown;
    for (const QPieSlice *slice : pie->slices()) {
        // The test names hold no blank, so the piece after the last blank is the bracketed
        // percentage. Slices with a hidden label are passed over.
        if (slice->isLabelVisible())
            shown << slice->label().section(QLatin1Char(' '), -1);
    }
    // The 1.8% and 0.1% slices and the remainder, one under another above the 4.0% slice's label,
    // show no label; the legend names every slice.
    QCOMPARE(shown, (QStringList{"(30.0%)", "(20.0%)", "(15.0%)", "(10.0%)", "(8.0%)", "(6.0%)", "(5.0%)",
                                 "(4.0%)"}));
    // Eleven markers against eight visible labels: hiding a label must not take the slice out of
    // the legend.
    QCOMPARE(widget.chart->legend()->markers().size(), 11);
    // Eleven long names do not fit under the plot: the legend stands at its right, whole.
    QCOMPARE(widget.chart->legend()->alignment(), Qt::AlignRight);
    save_shot(&widget, QStringLiteral("fund_ratio_small"));

    // Two short names fit under the plot.
    widget.update_pie_chart(FundRatioWidget::slices_for(holdings_of({"甲", "乙"}, {3, 1})));
    // This is the same widget drawn a second time, so a legend moved to the right for the long
    // names has to come back once the names are short.
    QCOMPARE(widget.chart->legend()->alignment(), Qt::AlignBottom);
}

void TestLedgerAnalysis::ranking_data()
{
    QTest::addColumn<QString>("groups");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QList<double>>("rates");
    // The rate is the group's summed profit over its summed cost, in percent: 高 is 30 / 200 = 15
    // and 中2 is (10 + 0) / (100 + 0) = 10. 中1 also has 10 and stays ahead of 中2 because it came
    // first. 零 has no cost and 空 no holdings, so both give 0, again in the order given. The group
    // without a name is dropped, and the loss of 3.2 ends the list.
    QTest::newRow("sorted, stable, cost 0 gives 0, empty name out")
        << QStringLiteral("负:100/-3.2;高:200/30;零:0/50;:1/1;中1:200/20;中2:100/10,0/0;空:")
        << QStringList{"高", "中1", "中2", "零", "空", "负"} << QList<double>{15, 10, 10, 0, 0, -3.2};
    QTest::newRow("no group") << QString() << QStringList{} << QList<double>{};
}

void TestLedgerAnalysis::ranking()
{
    QFETCH(QString, groups);
    QFETCH(QStringList, order);
    QFETCH(QList<double>, rates);
    const auto entries = GroupRankWidget::ranking(groups_of(groups));
    // The result is tested before it is dereferenced. With no groups it must still be there,
    // holding an empty list.
    QVERIFY(entries);
    QStringList names;
    QList<double> values;
    for (const auto &[name, rate] : *entries) {
        names << name;
        values << rate;
    }
    QCOMPARE(names, order);
    QCOMPARE(values, rates);
    // A group whose rate is not finite is left out alone; the others are still ranked.
    const auto with_infinite = GroupRankWidget::ranking(groups_of(QStringLiteral("x:1e-300/1e300;y:100/5")));
    // For x, 1e300 / 1e-300 is beyond the range of a double and becomes infinity, while y is 5 /
    // 100, or 5%. One bad group must not make the whole result empty.
    QVERIFY(with_infinite);
    QCOMPARE(with_infinite->size(), 1);
    QCOMPARE(with_infinite->first().first, QStringLiteral("y"));
    QCOMPARE(with_infinite->first().second, 5.0);
}

void TestLedgerAnalysis::ranking_from_service()
{
    LedgerTestEnv env;
    QVERIFY(env.isValid());
    env.add_holding("000001", QStringLiteral("A"), 100);
    GroupRankWidget widget;
    widget.set_ledger_id(env.ledger_id);
    widget.refresh();
    QTRY_COMPARE(widget.custom_bar_chart->data.size(), 1);
    // The holding was added without naming a group, so it shows up under the entry for ungrouped
    // holdings.
    QCOMPARE(widget.custom_bar_chart->data.first().first, QStringLiteral("未分组"));
    QCOMPARE(widget.custom_bar_chart->title, QStringLiteral("分组收益率排行"));
    widget.resize(700, 450);
    save_shot(&widget, QStringLiteral("group_rank"));

    // A cost that cannot be read adds nothing to its group's cost: the group keeps its bar (its
    // rate without a cost is 0), no box, and the status line counts the holding.
    env.service->set_row_values(QStringLiteral("/fund_ledger/%1/holding-groups").arg(env.ledger_id),
                                {{QStringLiteral("total_cost"), QByteArray(R"({"v":1})")}}, 1);
    // The spy is created after the first reply was handled, so the one signal it counts belongs to
    // the second refresh.
    QSignalSpy status(&widget, &GroupRankWidget::status_text_changed);
    widget.refresh();
    // The wait is on the status signal because the chart already has one bar from the first reply;
    // waiting on the bar count would pass before the second reply arrives.
    QTRY_COMPARE(status.size(), 1);
    QCOMPARE(status.first().first().toString(), QStringLiteral("1条记录含无法读取的数值"));
    QCOMPARE(widget.custom_bar_chart->data.size(), 1);
    QCOMPARE(widget.custom_bar_chart->data.first().second, 0.0);
    QCOMPARE(env.boxes.count(), 0);
}

void TestLedgerAnalysis::stock_list_from_service()
{
    LedgerTestEnv env;
    QVERIFY(env.isValid());
    env.add_holding("000001", QStringLiteral("青岚"), 1000);
    env.add_holding("000002", QStringLiteral("远帆"), 2000);
    StockPortfolioWidget widget;
    // The title is set on construction, before any data, while series are added with the first
    // reply.
    QCOMPARE(widget.stock_chart->title(), QStringLiteral("股票市值分布"));
    QVERIFY(widget.stock_chart->series().isEmpty());
    widget.set_ledger_id(env.ledger_id);
    widget.refresh();
    QTRY_VERIFY(widget.stock_tree->topLevelItemCount() > 5);
    QCOMPARE(env.service
                 ->last_request(QStringLiteral("/fund_ledger/%1/holdings/stock-portfolio").arg(env.ledger_id))
                 .method,
             QByteArray("GET"));
    QCOMPARE(widget.stock_chart->series().size(), 1);
    QCOMPARE(widget.stock_chart->axes().size(), 2);
    auto *bars = qobject_cast<QBarSeries *>(widget.stock_chart->series().first());
    // Every total in this reply can be read, so there is one bar for each listed stock. Stocks
    // with an unreadable total are listed without a bar, as the formatting test shows.
    QCOMPARE(bars->barSets().first()->count(), widget.stock_tree->topLevelItemCount());
    QTreeWidgetItem *first = widget.stock_tree->topLevelItem(0);
    QVERIFY(first->text(2).startsWith(QStringLiteral("¥")));
    // The signal is emitted in place of a mouse click. Column 5 stands for a click beside the
    // name: the funds belong to the row, whichever cell was hit.
    emit widget.stock_tree->itemClicked(first, 5);
    QVERIFY(widget.fund_tree->topLevelItemCount() >= 1);
    QVERIFY(widget.fund_tree->topLevelItem(0)->text(2).startsWith(QStringLiteral("¥")));
    widget.resize(900, 600);
    save_shot(&widget, QStringLiteral("stock_portfolio_chart"));
    widget.bottom_tab->setCurrentIndex(1);
    save_shot(&widget, QStringLiteral("stock_portfolio_list"));
    // A second reply replaces the stocks and the chart (which never piles up); the fund list keeps
    // the funds of the stock last clicked on a reload. Another ledger shows none of them.
    const int funds = widget.fund_tree->topLevelItemCount();
    const QString first_fund = widget.fund_tree->topLevelItem(0)->text(0);
    // The reload brings the same stocks, so the row count cannot tell old from new. Rows inserted
    // into the model after this point show that the list was filled again.
    QSignalSpy listed(widget.stock_tree->model(), &QAbstractItemModel::rowsInserted);
    widget.refresh();
    QTRY_COMPARE(env.service->request_count(
                     QStringLiteral("/fund_ledger/%1/holdings/stock-portfolio").arg(env.ledger_id)),
                 2);
    // The request count says that the service was asked twice; the inserted rows say that the
    // second reply has reached the widget. Both are needed before the fund list is compared.
    QTRY_VERIFY(listed.count() > 0);
    QCOMPARE(widget.fund_tree->topLevelItemCount(), funds);
    QCOMPARE(widget.fund_tree->topLevelItem(0)->text(0), first_fund);
    QCOMPARE(widget.stock_chart->series().size(), 1);
    // Axes belong to the chart separately from the series. If a redraw left the old pair in place,
    // there would be four here.
    QCOMPARE(widget.stock_chart->axes().size(), 2);
    // Changing the ledger clears the lists and the chart within the call itself, so the checks
    // below neither refresh nor wait. No request is made for the new id, so it need not exist.
    widget.set_ledger_id(env.ledger_id + 1);
    QCOMPARE(widget.fund_tree->topLevelItemCount(), 0);
    QCOMPARE(widget.stock_tree->topLevelItemCount(), 0);
    QCOMPARE(widget.stock_chart->series().size(), 0);
}

void TestLedgerAnalysis::stock_rows_formatting()
{
    // Each stock covers one kind of input: the first a price sent as text, an empty industry and a
    // null date; the second nearly everything absent; the third a negative total and a date sent
    // as a number; the fourth values of the wrong kind.
    const json data = json::parse(R"({"stocks":[
        {"stock_name":"<i>甲</i>","stock_code":"600001","total_value":1234567.891,"ratio":5,"current_price":"23.4",
         "industry":"","listed_date":null,"funds":[{"fund_code":"000001","fund_abbr":"A","hold_value":12345.6}]},
        {"stock_name":"乙","current_price":0},
        {"stock_name":"丙","total_value":-1234,"current_price":23.4,"industry":"金融","listed_date":20010101},
        {"stock_name":"丁","total_value":"abc","ratio":{},"funds":[{"fund_code":"000002","fund_abbr":"B","hold_value":[1]}]}]})");
    QCOMPARE(StockPortfolioWidget::money_text(12345.6), QStringLiteral("¥12,345.60"));
    LedgerTestEnv env;
    QVERIFY(env.isValid());
    env.service->set_reply(QStringLiteral("/fund_ledger/%1/holdings/stock-portfolio").arg(env.ledger_id), 200,
                           QByteArray::fromStdString(json{{"code", 200}, {"data", data}}.dump()));
    StockPortfolioWidget widget;
    widget.set_ledger_id(env.ledger_id);
    widget.refresh();
    QTRY_COMPARE(widget.stock_tree->topLevelItemCount(), 4);
    const QList<StockPortfolioWidget::Stock> &stocks = widget.stock_data;
    QCOMPARE(stocks.size(), 4);
    // The total is grouped by thousands and cut to two decimals, the ratio 5 is already a
    // percentage, and the price sent as the text "23.4" is read as a number. The name is kept raw
    // here and is escaped later, for the axis.
    QCOMPARE(stocks.at(0).cells,
             (QStringList{"<i>甲</i>", "600001", "¥1,234,567.89", "5.00%", "¥23.40", "--", "--"}));
    // An absent total or ratio counts as zero and shows as such, whereas an absent or zero price
    // shows "--". A missing code leaves its cell empty.
    QCOMPARE(stocks.at(1).cells, (QStringList{"乙", "", "¥0.00", "0.00%", "--", "--", "--"}));
    // The minus sign stands after the currency sign.
    QCOMPARE(stocks.at(2).cells,
             (QStringList{"丙", "", "¥-1,234.00", "0.00%", "¥23.40", "金融", "20010101"}));
    // Figures that do not read show "--"; the stock stays listed, without a bar.
    QCOMPARE(stocks.at(3).cells, (QStringList{"丁", "", "--", "--", "--", "--", "--"}));
    QCOMPARE(widget.stock_tree->topLevelItem(0)->text(6), QStringLiteral("--"));
    QCOMPARE(stocks.at(0).funds.size(), 1);
    // Even the stock whose own total cannot be read lists its fund, and the fund's unreadable
    // holding value shows "--" in turn.
    widget.stock_tree->topLevelItem(3)->setSelected(true);
    emit widget.stock_tree->itemClicked(widget.stock_tree->topLevelItem(3), 0);
    QCOMPARE(widget.fund_tree->topLevelItemCount(), 1);
    QCOMPARE(widget.fund_tree->topLevelItem(0)->text(2), QStringLiteral("--"));
    // A click on another stock replaces the fund shown before.
    emit widget.stock_tree->itemClicked(widget.stock_tree->topLevelItem(0), 0);
    QCOMPARE(widget.fund_tree->topLevelItem(0)->text(2), QStringLiteral("¥12,345.60"));

    // Category labels are escaped.
    auto *axis = qobject_cast<QBarCategoryAxis *>(widget.stock_chart->axes(Qt::Horizontal).value(0));
    QVERIFY(axis);
    // Three categories for four listed stocks: 丁 is left out because its total "abc" cannot be
    // read. 乙 with a total of zero and 丙 with a negative one keep their places.
    QCOMPARE(axis->categories(), (QStringList{"&lt;i&gt;甲&lt;/i&gt;", "乙", "丙"}));
    auto *bars = qobject_cast<QBarSeries *>(widget.stock_chart->series().first());
    // The bars must match the categories in number, or every bar after the gap would stand over
    // the wrong name.
    QCOMPARE(bars->barSets().first()->count(), 3);
    // The index counts bars, not rows of the list. The name and the amount are put into rich text,
    // with the amount written as in the list.
    QCOMPARE(widget.stock_tool_tip(2), QStringLiteral("<span>丙<br/>¥-1,234.00</span>"));
}

void TestLedgerAnalysis::failures_data()
{
    QTest::addColumn<int>("widget"); // 0 donut, 1 ranking, 2 stocks
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    // The first index is the widget number, the second the kind of failure: 0 the request itself,
    // 1 a reply that cannot be read, 2 a reply whose own code reports an error. Each widget has
    // its own wording, so a mix-up between them shows in the text.
    const QStringList prefixes[] = {
        {"请求基金持仓数据失败: ", "解析基金持仓数据响应失败: ", "响应基金持仓数据返回错误: "},
        {"请求分组排名数据失败: ", "解析分组排名数据响应失败: ", "响应分组排名数据返回错误: "},
        {"请求重仓股票数据失败: ", "解析重仓股票数据响应失败: ", "响应重仓股票数据返回错误: "}};
    const char *names[] = {"donut", "ranking", "stocks"};
    // What each list finds wrong with the values of its "bad value" row.
    const QString bad_values[] = {QStringLiteral("data 不是列表"), QStringLiteral("data 不是列表"),
                                  QStringLiteral("stocks 不是列表")};
    for (int w = 0; w < 3; ++w) {
        // The message "x" in the body is not expected in the box: on an HTTP error the text comes
        // from the status.
        QTest::addRow("%s http 500", names[w])
            << w << 500 << QByteArray(R"({"message":"x"})")
            << prefixes[w][0] + QStringLiteral("服务器内部错误（HTTP 500）");
        QTest::addRow("%s not json", names[w])
            << w << 200 << QByteArray("{oops") << prefixes[w][1] + QStringLiteral("返回内容不是有效的 JSON");
        // HTTP succeeds here but the code in the body does not, so the service's own message
        // follows the prefix.
        QTest::addRow("%s code 500", names[w])
            << w << 200 << QByteArray(R"({"code":500,"message":"服务异常"})") << prefixes[w][2] + "服务异常";
        // A code of the right value but the wrong type counts as an error and is not converted.
        QTest::addRow("%s code as text", names[w])
            << w << 200 << QByteArray(R"({"code":"200"})")
            << prefixes[w][2] + QStringLiteral("返回的 code 类型不正确");
        // The JSON is valid, but an object stands where a list is needed: in data for the donut
        // and the ranking, in data.stocks for the stocks. This is reported as a reply that cannot
        // be read, under the second prefix.
        QTest::addRow("%s bad value", names[w])
            << w << 200
            << QByteArray(w == 2   ? R"({"code":200,"data":{"stocks":{}}})"
                          : w == 1 ? R"({"code":200,"data":{}})"
                                   : R"({"code":200,"data":{"fund_code":"000001"}})")
            << prefixes[w][1] + bad_values[w];
    }
}

void TestLedgerAnalysis::failures()
{
    QFETCH(int, widget);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    LedgerTestEnv env;
    QVERIFY(env.isValid());
    const QString base = QStringLiteral("/fund_ledger/%1").arg(env.ledger_id);
    // The order must match the widget numbers in the data table, since the same number picks the
    // path, the prefixes and the view to refresh.
    const QString paths[] = {base + "/holdings", base + "/holding-groups",
                             base + "/holdings/stock-portfolio"};
    env.service->set_reply(paths[widget], status, body);
    // The views side by side in one window, as on the ledger page.
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    // Adding the views to the layout makes them children of the window. Being declared after it
    // they are destroyed first and leave the window by themselves; the other way round the window
    // would delete objects that live on the stack.
    FundRatioWidget donut;
    GroupRankWidget rank;
    StockPortfolioWidget stocks;
    donut.set_ledger_id(env.ledger_id);
    rank.set_ledger_id(env.ledger_id);
    stocks.set_ledger_id(env.ledger_id);
    for (QWidget *view :
         {static_cast<QWidget *>(&donut), static_cast<QWidget *>(&rank), static_cast<QWidget *>(&stocks)})
        row->addWidget(view);
    // The views on screen: their failures come as boxes.
    window.show();
    // One view is refreshed, so exactly one box is expected. The two others stay empty because
    // they were not asked to load.
    widget == 0 ? donut.refresh() : widget == 1 ? rank.refresh() : stocks.refresh();
    QTRY_COMPARE(env.boxes.count(), 1);
    QCOMPARE(env.boxes.texts().first(), text);
    QVERIFY(donut.chart->series().isEmpty());
    QVERIFY(rank.custom_bar_chart->data.isEmpty());
    QCOMPARE(stocks.stock_tree->topLevelItemCount(), 0);
}

void TestLedgerAnalysis::stale_reply_dropped_after_ledger_change()
{
    LedgerTestEnv env;
    QVERIFY(env.isValid());
    env.add_holding("000001", QStringLiteral("A"), 100);
    int other = 0;
    // The second ledger belongs to the same user and gets no holdings, so its correct display is
    // an empty list.
    env.service->with_state([&](ServiceState &state) {
        other = state.add_ledger(env.user.id, json{{"ledger_name", "第二账本"}, {"description", ""}}).id;
    });
    // The delay is set for the first ledger's path alone, which makes its reply arrive after that
    // of the second although it was asked for earlier.
    env.delay(QStringLiteral("/fund_ledger/%1/holdings/stock-portfolio").arg(env.ledger_id), 400);
    // The spy is in place before the first request, so it counts both replies, the one to be
    // dropped included.
    QSignalSpy finished(net::ServiceClient::manager(), &QNetworkAccessManager::finished);
    StockPortfolioWidget widget;
    widget.set_ledger_id(env.ledger_id);
    widget.refresh();
    // The ledger changes while the first request is still under way, which is what makes its reply
    // stale.
    widget.set_ledger_id(other);
    widget.refresh();
    // Both replies arrive; the first ledger's comes last and is dropped (the second has no holdings).
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 5000);
    // Anything the last reply left in the event queue runs before the list is checked; otherwise a
    // row added late would be missed.
    QCoreApplication::processEvents();
    // Any row here would have come from the first ledger. A stale reply is also dropped quietly,
    // without a box.
    QCOMPARE(widget.stock_tree->topLevelItemCount(), 0);
    QCOMPARE(env.boxes.count(), 0);
}

namespace {

// The stock look-through reply of `count` stocks with long names.
QByteArray many_stocks(int count)
{
    // The totals fall by 1000 from stock to stock, so the list is already in descending order: for
    // four stocks 4000, 3000, 2000 and 1000. Stock number i therefore has the largest total but i.
    json stocks = json::array();
    for (int i = 0; i < count; ++i)
        stocks.push_back(json{{"stock_name", QStringLiteral("曜石半导体%1号").arg(i).toStdString()},
                              {"stock_code", QStringLiteral("%1").arg(600100 + i).toStdString()},
                              {"total_value", 1000 * (count - i)},
                              {"ratio", 1}});
    return QByteArray::fromStdString(json{{"code", 200}, {"data", json{{"stocks", stocks}}}}.dump());
}

// The texts the chart shows: axis labels and titles, as laid out.
QStringList shown_texts(QChart *chart)
{
    QStringList texts;
    // The scene's items include the nested ones, so axis labels are found without knowing how the
    // chart arranges them. The chart must already be in a scene, as it is inside a chart view.
    const auto items = chart->scene()->items();
    for (QGraphicsItem *item : items) {
        if (auto *text = dynamic_cast<QGraphicsTextItem *>(item); text && text->isVisible())
            texts << text->toPlainText();
    }
    return texts;
}

} // namespace

void TestLedgerAnalysis::stock_names_whole_with_tool_tips_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("width");
    // The rows go from roomy to tight: 24 bars in a width of 900 leave less than 38 pixels for
    // each, and 12 in 600 at most 50, far too little for such a name on one level line.
    QTest::newRow("4 in 900") << 4 << 900;
    QTest::newRow("24 in 900") << 24 << 900;
    QTest::newRow("12 in 600") << 12 << 600;
}

// Long stock names under many bars are shown whole; each bar's tool tip has the full name.
void TestLedgerAnalysis::stock_names_whole_with_tool_tips()
{
    QFETCH(int, count);
    QFETCH(int, width);
    LedgerTestEnv env;
    QVERIFY(env.isValid());
    env.service->set_reply(QStringLiteral("/fund_ledger/%1/holdings/stock-portfolio").arg(env.ledger_id), 200,
                           many_stocks(count));
    StockPortfolioWidget widget;
    widget.resize(width, 600);
    // The widget is shown before the data arrives because the test reads the labels as laid out on
    // screen.
    widget.show();
    widget.set_ledger_id(env.ledger_id);
    widget.refresh();
    QTRY_COMPARE(widget.stock_tree->topLevelItemCount(), count);
    QStringList texts;
    // The texts are fetched anew inside the condition, so each retry looks at the current layout
    // and not at an old copy.
    QTRY_VERIFY((texts = shown_texts(widget.stock_chart)).contains(QStringLiteral("曜石半导体0号")));
    // Every name the axis lays out once its first is on it.
    QTRY_VERIFY([&] {
        // The lambda is called again on every retry until all names are found. It leaves its last
        // reading in texts, which the checks below use.
        texts = shown_texts(widget.stock_chart);
        for (int i = 0; i < count; ++i)
            if (!texts.contains(QStringLiteral("曜石半导体%1号").arg(i)))
                return false;
        return true;
    }());
    for (int i = 0; i < count; ++i)
        QVERIFY2(texts.contains(QStringLiteral("曜石半导体%1号").arg(i)), qPrintable(texts.join(u'|')));
    // A shortened name would end in the single ellipsis character or in three dots, so both forms
    // are ruled out, in every text of the chart.
    for (const QString &text : std::as_const(texts))
        QVERIFY2(!text.contains(QChar(0x2026)) && !text.contains(QStringLiteral("...")), qPrintable(text));
    // Index 3 exists in every row of the table, as the smallest count is 4.
    QVERIFY(widget.stock_tool_tip(3).contains(QStringLiteral("曜石半导体3号")));
    QVERIFY(widget.stock_tree->topLevelItem(3)->toolTip(0).contains(QStringLiteral("曜石半导体3号")));
    save_shot(&widget, QStringLiteral("stock_names_%1_in_%2").arg(count).arg(width));
}

// New stocks arrive while the bars of the last ones still grow: the old bars go safely.
void TestLedgerAnalysis::stock_chart_redrawn_while_animated()
{
    LedgerTestEnv env;
    QVERIFY(env.isValid());
    env.add_holding("000001", QStringLiteral("青岚"), 1000);
    env.add_holding("000002", QStringLiteral("远帆"), 2000);
    const QString path = QStringLiteral("/fund_ledger/%1/holdings/stock-portfolio").arg(env.ledger_id);
    {
        // The inner block destroys the widget while the environment and its service are still
        // there, so that effects of closing can be observed afterwards.
        StockPortfolioWidget widget;
        widget.resize(900, 600);
        widget.show();
        widget.set_ledger_id(env.ledger_id);
        QSignalSpy finished(net::ServiceClient::manager(), &QNetworkAccessManager::finished);
        // The next refresh starts as soon as the last reply is handled, without waiting for the
        // bars to finish growing. Each round after the first thus replaces the bars of the one
        // before.
        for (int i = 1; i <= 6; ++i) {
            widget.refresh();
            // The count shows that reply number i has arrived; the idle check after it makes sure
            // the widget has also dealt with it before the series are counted.
            QTRY_COMPARE(finished.count(), i);
            QTRY_VERIFY(client_idle()); // the answer is handled
            QCOMPARE(widget.stock_chart->series().size(), 1);
        }
        QCOMPARE(widget.stock_chart->axes().size(), 2);
        // One request for each refresh: none was swallowed or sent twice.
        QCOMPARE(env.service->request_count(path), 6);
    }                           // closed while the last bars are animated
    QTRY_VERIFY(client_idle()); // what the closing queued has run: a box would be recorded
    QCOMPARE(env.boxes.count(), 0);
}

// This supplies main with an application object that can show widgets. The moc output is included
// below because the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_MAIN(TestLedgerAnalysis)
#include "tst_ledger_analysis.moc"
