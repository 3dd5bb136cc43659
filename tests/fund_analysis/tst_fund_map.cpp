// The fund map: the treemap's data processing, layout (minimum areas kept inside the widget, the
// grid fallback), labels and tool tips, hover without a new layout, and the page against the
// stand-in service (combos, company chooser, top ten, failure boxes).
#include "fund_analysis/fund_map/fund_map_widget.h"
#include "fund_analysis/fund_map/tree_map_widget_v2.h"

#include "components/simple_message_box.h"
#include "services/fund_map_rows.h"

#include "../fund_data/market_stats_test_support.h"
#include "../fund_ledger/widget_shot.h"
#include "local_service_fixture.h"
#include "stub_page_host.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

using json = nlohmann::ordered_json;

// The records of company rows, as the service reads them.
TreemapWidgetV2::Rows rows_of(const json &rows)
{
    return services::fund_map_rows::company_scales(rows).value_or(TreemapWidgetV2::Rows());
}

QRectF block_rect(const CompanyBlock &b)
{
    return {b.x, b.y, b.width, b.height};
}

QRectF fund_rect(const FundItem &f)
{
    return {f.x, f.y, f.width, f.height};
}

json company(const char *name, double size, int funds)
{
    json row{{"company", name}, {"company_size", size}, {"funds", json::array()}};
    for (int i = 0; i < funds; ++i)
        row["funds"].push_back(json{{"name", std::string(name) + std::to_string(i)}, {"size", size / funds}});
    return row;
}

// A fund's label as drawn: the name whole or elided at its end, the size whole or left out, each
// within its place.
void verify_label(const TreemapWidgetV2 &map, const FundItem &fund)
{
    const TreemapWidgetV2::FundLabel label = map.fund_label(fund);
    const QFontMetricsF name_metrics(map.fund_font, &map);
    const QFontMetricsF size_metrics(map.small_font, &map);
    if (!label.name.isEmpty()) {
        QString head = label.name;
        if (head != fund.name) {
            QVERIFY2(head.endsWith(QStringLiteral("…")), qPrintable(head));
            head.chop(1);
        }
        QVERIFY2(fund.name.startsWith(head), qPrintable(label.name));
        QVERIFY(name_metrics.horizontalAdvance(label.name) <= label.name_rect.width());
        QVERIFY(name_metrics.tightBoundingRect(label.name).height() <= label.name_rect.height());
        QVERIFY(QRectF(fund.x, fund.y, fund.width, fund.height).contains(label.name_rect));
    }
    if (!label.size.isEmpty()) {
        QCOMPARE(label.size, TreemapWidgetV2::size_text(fund.size));
        QVERIFY(size_metrics.horizontalAdvance(label.size) <= label.size_rect.width());
        QVERIFY(size_metrics.tightBoundingRect(label.size).height() <= label.size_rect.height());
    }
}

void move_to(QWidget *widget, const QPointF &pos)
{
    QMouseEvent event(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class TestFundMap : public QObject
{
    Q_OBJECT

    StubPageHost host;

private slots:
    void processing()
    {
        TreemapWidgetV2 map;
        QSignalSpy updated(&map, &TreemapWidgetV2::data_updated);
        const json rows = json::parse(R"([
            {"company": "甲", "company_size": 1, "funds": [{"name": "a", "size": "abc"}, {"name": "b", "size": null},
                                                          {"name": "c", "size": "2.5"}, {"size": -3}]},
            {"company_size": "x", "funds": "none"},
            {"company": "丙", "company_size": 100}
        ])");
        QVERIFY(map.set_data(rows_of(rows)));
        QCOMPARE(updated.count(), 1);
        const QList<CompanyBlock> &blocks = map.companies();
        QCOMPARE(blocks.size(), 3);
        QCOMPARE(blocks[0].funds.size(), 4);
        QCOMPARE(blocks[0].funds[0].size, 0.01);
        QCOMPARE(blocks[0].funds[1].size, 0.01);
        QCOMPARE(blocks[0].funds[2].size, 2.5);
        QCOMPARE(blocks[0].funds[3].name, QStringLiteral("未命名"));
        QCOMPARE(blocks[0].total_size, 2.53); // the sum beats the stated 1
        QCOMPARE(blocks[1].name, QStringLiteral("公司2"));
        QCOMPARE(blocks[1].funds.size(), 1);
        QCOMPARE(blocks[1].funds[0].name, QStringLiteral("无数据"));
        QCOMPARE(blocks[1].funds[0].company, QStringLiteral("未知公司"));
        QCOMPARE(blocks[2].total_size, 100.0);
        QCOMPARE(blocks[2].color, TreemapWidgetV2::COMPANY_COLORS.at(2));
        QVERIFY(!services::fund_map_rows::company_scales(json::object())); // not a list: no rows
        QCOMPARE(map.companies().size(), 3);
        QCOMPARE(updated.count(), 1);
        // The getter hands out a copy.
        TreemapWidgetV2::Rows copy = map.raw_data();
        copy.append(services::CompanyScale());
        QCOMPARE(map.raw_data().size(), 3);
        QVERIFY(map.remove_company(QStringLiteral("甲")));
        QVERIFY(!map.remove_company(QStringLiteral("无此公司")));
        QCOMPARE(map.companies().size(), 2);
        QVERIFY(map.modify_fund_size(QStringLiteral("丙"), QStringLiteral("无"), 3) == false);
    }

    void layout_data()
    {
        QTest::addColumn<int>("company_count");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QList<QRectF>>("blocks");
        QTest::newRow("one company") << 1 << QSize(400, 300) << QList<QRectF>{QRectF(12, 12, 376, 276)};
        QTest::newRow("two equal") << 2 << QSize(400, 300)
                                   << QList<QRectF>{QRectF(12, 12, 184, 276), QRectF(204, 12, 184, 276)};
        QTest::newRow("300 companies") << 300 << QSize(400, 300) << QList<QRectF>{};
        QTest::newRow("200 uneven in 1200x800") << 200 << QSize(1200, 800) << QList<QRectF>{};
    }

    void layout()
    {
        QFETCH(int, company_count);
        QFETCH(QSize, size);
        QFETCH(QList<QRectF>, blocks);
        json rows = json::array();
        for (int i = 0; i < company_count; ++i) {
            // Equal sizes for the small cases, one giant and many tiny companies for the others.
            const double s = company_count <= 2 ? 10.0 : (i == 0 ? 100000.0 : 1.0 + i % 7);
            rows.push_back(company("公司", s, company_count <= 2 ? 1 : 1 + i % 30));
        }
        TreemapWidgetV2 map(rows_of(rows));
        map.resize(size);
        map.ensure_layout();
        const QRectF widget_rect(0, 0, size.width(), size.height());
        for (int i = 0; i < blocks.size(); ++i)
            QCOMPARE(block_rect(map.companies().at(i)), blocks.at(i));
        for (const CompanyBlock &block : map.companies()) {
            QVERIFY2(widget_rect.contains(block_rect(block)), qPrintable(block.name));
            for (const FundItem &fund : block.funds)
                QVERIFY(fund.width == 0 || block_rect(block).contains(fund_rect(fund)));
        }
        if (company_count == 1)
            QCOMPARE(fund_rect(map.companies().first().funds.first()), QRectF(16, 30, 368, 254));
    }

    void small_funds_stay_reachable_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<int>("block");
        // 1000 equal funds cannot have 200 square pixels each: the grid's cells are 11.5 x 7.9.
        QTest::newRow("grid cells of 8 pixels or less")
            << QByteArray::fromStdString(json::array({company("甲", 1000, 1000)}).dump()) << 0;
        // A small company beside a giant one gets a strip too narrow for a fund layout.
        QTest::newRow("block without room")
            << QByteArray::fromStdString(json::array({company("甲", 100000, 1), company("乙", 1, 4)}).dump())
            << 1;
    }

    // Funds of a block without room, or of grid cells of 8 pixels or less, keep at least 5 pixels
    // each way inside their block: each is found under the pointer at its centre, and a press
    // selects it.
    void small_funds_stay_reachable()
    {
        QFETCH(QByteArray, rows);
        QFETCH(int, block);
        TreemapWidgetV2 map(rows_of(json::parse(rows.toStdString())));
        map.resize(400, 300);
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        map.ensure_layout();
        const CompanyBlock &company_block = map.companies().at(block);
        if (block == 1)
            QVERIFY(company_block.width < 38 || company_block.height < 42); // no room for a fund layout
        QSignalSpy selected(&map, &TreemapWidgetV2::fund_selected);
        for (int f = 0; f < company_block.funds.size(); ++f) {
            const FundItem &fund = company_block.funds.at(f);
            QVERIFY2(
                fund.width >= 5 && fund.height >= 5,
                qPrintable(QStringLiteral("%1: %2 x %3").arg(fund.name).arg(fund.width).arg(fund.height)));
            QVERIFY2(block_rect(company_block).contains(fund_rect(fund)), qPrintable(fund.name));
            move_to(&map, fund_rect(fund).center());
            QVERIFY2(map.hovered_item() == (TreemapWidgetV2::ItemRef{block, f}), qPrintable(fund.name));
            if (f == 1) {
                QTest::mousePress(&map, Qt::LeftButton, {}, fund_rect(fund).center().toPoint());
                QCOMPARE(selected.count(), 1);
                QCOMPARE(map.get_selected_fund()->name, fund.name);
            }
        }
    }

    void grid_layout()
    {
        QVERIFY(TreemapWidgetV2::grid_layout(0, 0, 0, 100, 100).isEmpty());
        const QList<LayoutRect> one = TreemapWidgetV2::grid_layout(1, 8, 8, 384, 284);
        QCOMPARE(one.size(), 1);
        QCOMPARE(QRectF(one[0].x, one[0].y, one[0].dx, one[0].dy), QRectF(12, 12, 376, 276));
        const QList<LayoutRect> five = TreemapWidgetV2::grid_layout(5, 8, 8, 384, 284);
        QCOMPARE(five.size(), 5);
        QCOMPARE(QRectF(five[3].x, five[3].y, five[3].dx, five[3].dy), QRectF(12, 154, 120, 134));
        QCOMPARE(five[4].x, 140.0);
    }

    void size_text_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<QString>("text");
        QTest::newRow("floor") << 0.01 << "100万";
        QTest::newRow("half below one") << 0.5 << "5000万";
        QTest::newRow("exact half") << 0.03125 << "312万"; // 312.5 goes to the even neighbour
        QTest::newRow("one") << 1.0 << "1.00亿";
        QTest::newRow("above") << 12.345678 << "12.35亿";
        QTest::newRow("large") << 2500.0 << "2500.00亿";
    }

    void size_text()
    {
        QFETCH(double, size);
        QFETCH(QString, text);
        QCOMPARE(TreemapWidgetV2::size_text(size), text);
    }

    // A label that does not fit is elided at its end or left out, never cut at its front.
    void fund_label_data()
    {
        QTest::addColumn<double>("width_factor"); // width = factor x the size text's width + 6
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("size_shown");
        QTest::newRow("room for both") << 3.0 << 60.0 << true;
        QTest::newRow("size a little too wide") << 0.97 << 60.0 << false;
        QTest::newRow("size far too wide") << 0.6 << 60.0 << false;
        QTest::newRow("one line: name only") << 3.0 << 30.0 << false;
        QTest::newRow("too small for a label") << 3.0 << 17.0 << false;
    }

    void fund_label()
    {
        QFETCH(double, width_factor);
        QFETCH(double, height);
        QFETCH(bool, size_shown);
        TreemapWidgetV2 map;
        FundItem fund;
        fund.name = QStringLiteral("长城量化精选股票型证券投资基金");
        fund.size = 274.08;
        const double size_width =
            QFontMetricsF(map.small_font, &map).horizontalAdvance(QStringLiteral("274.08亿"));
        fund.x = 10;
        fund.y = 10;
        fund.width = std::max(35.0, size_width * width_factor + 6);
        fund.height = height;
        const TreemapWidgetV2::FundLabel label = map.fund_label(fund);
        QCOMPARE(label.size, size_shown ? QStringLiteral("274.08亿") : QString());
        if (height >= 18)
            QVERIFY(!label.name.isEmpty());
        verify_label(map, fund);
    }

    void title_rounds_half_to_even()
    {
        QCOMPARE(TreemapWidgetV2::fixed_text(2.5, 0), QStringLiteral("2"));
        QCOMPARE(TreemapWidgetV2::fixed_text(3.5, 0), QStringLiteral("4"));
    }

    void tooltip_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QString>("expected");
        QTest::newRow("markup shown as text") << q("[{'company':'<b>公司</b>','funds':[{'name':'<img "
                                                   "src=x>','size':5},{'name':'y','size':15}]}]")
                                              << "<b>&lt;img src=x&gt;</b><br/>规模: 5.00亿<br/>所属: "
                                                 "&lt;b&gt;公司&lt;/b&gt;<br/>占公司: 25.0%";
        QTest::newRow("row without company")
            << q("[{'funds':[{'name':'甲','size':1}]},{'company':'未知公司','funds':[{'name':'乙','size':3}]}"
                 "]")
            << "<b>甲</b><br/>规模: 1.00亿<br/>所属: 未知公司<br/>占公司: 100.0%";
        QTest::newRow("sizes not numbers")
            << q("[{'company':'丙','funds':[{'name':'甲','size':'abc'},{'name':'乙','size':null}]}]")
            << "<b>甲</b><br/>规模: 100万<br/>所属: 丙<br/>占公司: 50.0%";
    }

    void tooltip()
    {
        QFETCH(QByteArray, rows);
        QFETCH(QString, expected);
        TreemapWidgetV2 map(rows_of(json::parse(rows)));
        map.resize(400, 300);
        map.ensure_layout();
        QCOMPARE(map.tooltip_text({0, 0}), expected);
    }

    void hover_and_selection()
    {
        TreemapWidgetV2 map(rows_of(json::array({company("甲", 20, 2), company("乙", 10, 1)})));
        map.resize(600, 400);
        map.show();
        map.ensure_layout();
        const int layouts = map.layout_count();
        QSignalSpy hovered(&map, &TreemapWidgetV2::fund_hovered);
        QSignalSpy selected(&map, &TreemapWidgetV2::fund_selected);
        const FundItem fund = map.companies()[1].funds[0];
        const QPointF inside(fund.x + fund.width, fund.y + fund.height); // the edges count
        move_to(&map, inside);
        QCOMPARE(hovered.count(), 1);
        QVERIFY(map.hovered_item() == (TreemapWidgetV2::ItemRef{1, 0}));
        QVERIFY(map.toolTip().contains(QStringLiteral("乙0")));
        move_to(&map, inside - QPointF(2, 2)); // same fund: nothing new
        QCOMPARE(hovered.count(), 1);
        QTest::mouseClick(&map, Qt::RightButton, {}, QPoint(int(fund.x + 10), int(fund.y + 10)));
        QCOMPARE(selected.count(), 1);
        QCOMPARE(map.get_selected_fund()->name, QStringLiteral("乙0"));
        move_to(&map, QPointF(1, 1)); // the margin
        QVERIFY(!map.hovered_item());
        QVERIFY(map.toolTip().isEmpty());
        QVERIFY(map.selected_item()); // kept
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        map.repaint();
        QCOMPARE(map.layout_count(), layouts); // hover and repaint lay out nothing again
        QTest::mouseDClick(&map, Qt::LeftButton, {}, QPoint(1, 1));
        QVERIFY(!map.selected_item());
        map.show_funds(false);
        QVERIFY(!map.funds_shown());
    }

    // The map keeps its picture between paints: a hover repaints without drawing the whole map
    // again, and a change of data, fund sizes, size, funds shown or fonts draws it again, so the
    // repaint after the change is what a new map in that state shows.
    void kept_picture_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("data") << "data";
        QTest::newRow("fund size") << "fund size";
        QTest::newRow("widget size") << "widget size";
        QTest::newRow("funds hidden") << "funds hidden";
        QTest::newRow("font") << "font";
    }

    void kept_picture()
    {
        QFETCH(QString, change);
        const json before = json::array({company("甲", 40, 6), company("乙", 20, 3)});
        json after = before;
        if (change == QLatin1String("data"))
            after = json::array({company("丙", 10, 2), company("甲", 40, 6), company("丁", 5, 1)});
        else if (change == QLatin1String("fund size"))
            after[0]["funds"][1]["size"] = 30.0;
        TreemapWidgetV2 map(rows_of(before));
        map.resize(600, 400);
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        const QImage plain = map.grab().toImage();
        const int draws = map.static_paint_count();
        QVERIFY(draws >= 1);

        const FundItem fund = map.companies().at(0).funds.at(0);
        const QPoint inside(int(fund.x + 3), int(fund.y + 3));
        move_to(&map, inside);
        QVERIFY(map.hovered_item());
        const QImage hovered = map.grab().toImage();
        QCOMPARE(map.static_paint_count(), draws); // a hover draws only what changed
        QVERIFY(hovered != plain);
        QVERIFY(hovered.pixelColor(inside) != plain.pixelColor(inside));
        // Nothing but the hovered fund's place changed.
        const QRect place =
            QRectF(fund.x, fund.y, fund.width, fund.height).adjusted(-2, -2, 2, 2).toAlignedRect();
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                if (!place.contains(x, y) && hovered.pixel(x, y) != plain.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 changed").arg(x).arg(y)));
            }
        }
        move_to(&map, QPointF(1, 1));
        QCOMPARE(map.grab().toImage(), plain);
        QCOMPARE(map.static_paint_count(), draws);

        TreemapWidgetV2 fresh(rows_of(after));
        QSize size(600, 400);
        if (change == QLatin1String("data"))
            map.set_data(rows_of(after));
        else if (change == QLatin1String("fund size"))
            QVERIFY(map.modify_fund_size(QStringLiteral("甲"), QStringLiteral("甲1"), 30.0));
        else if (change == QLatin1String("widget size"))
            map.resize(size = QSize(500, 380));
        else if (change == QLatin1String("funds hidden"))
            map.show_funds(false), fresh.show_funds(false);
        else if (change == QLatin1String("font"))
            map.fund_font.setPointSize(12), fresh.fund_font.setPointSize(12);
        fresh.resize(size);
        const QImage changed = map.grab().toImage();
        QVERIFY(map.static_paint_count() > draws);
        QVERIFY(changed != plain);
        QCOMPARE(changed, fresh.grab().toImage());
    }

    void empty_map_paints()
    {
        TreemapWidgetV2 map;
        map.resize(400, 300);
        const QImage image = map.grab().toImage();
        QCOMPARE(image.pixelColor(5, 5), QColor("#FFFFFF"));
    }

    void page_against_service()
    {
        LocalServiceFixture service(400);
        QVERIFY(service.isValid());
        MsgBox::Recorder boxes;
        FundMapWidget page(&host);
        QCOMPARE(page.company_combo()->count(), 0);
        page.refresh();
        QTRY_VERIFY(page.company_combo()->count() > 100);
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(service->request_count(QStringLiteral("/fund/fund_company_scale")), 1);
        QComboBox *companies = page.company_combo();
        QCOMPARE(companies->itemText(0), QStringLiteral("全部基金公司"));
        // Sorted by code point of the whole entry; Latin and digit initials as they are.
        QStringList texts;
        for (int i = 1; i < companies->count(); ++i)
            texts.append(companies->itemText(i));
        QStringList sorted = texts;
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); });
        QCOMPARE(texts, sorted);
        QVERIFY(texts.contains(QStringLiteral("5-5G未来基金管理有限公司")));
        QVERIFY(texts.contains(QStringLiteral("E-e时代基金管理有限公司")));
        const qsizetype all = page.company_rows()->size();
        QCOMPARE(page.tree_map()->companies().size(), all);
        QCOMPARE(page.filter_combo()->count(), 3);

        // One company (the duplicate name gives both rows of that name).
        const QString first = page.company_rows()->at(0).company.value_or(QString());
        const int index = companies->findData(first);
        QVERIFY(index > 0);
        companies->setCurrentIndex(index);
        QCOMPARE(page.tree_map()->companies().size(), 2);
        page.tree_map()->resize(900, 600);
        page.tree_map()->ensure_layout();
        for (const CompanyBlock &block : page.tree_map()->companies())
            for (const FundItem &fund : block.funds)
                verify_label(*page.tree_map(), fund);
        page.filter_combo()->setCurrentIndex(2);
        QCOMPARE(page.tree_map()->companies().size(), 10);
        QCOMPARE(companies->currentIndex(), index); // the chooser keeps its text
        page.filter_combo()->setCurrentIndex(1);
        QCOMPARE(page.tree_map()->companies().size(), all);
        QVERIFY(!page.tree_map()->funds_shown());
        companies->setCurrentIndex(0);
        QVERIFY(!page.tree_map()->funds_shown());

        // A second load refills without doubling anything.
        const int entries = companies->count();
        page.refresh();
        QTRY_COMPARE(service->request_count(QStringLiteral("/fund/fund_company_scale")), 2);
        QTRY_COMPARE(page.filter_combo()->currentIndex(), 0);
        QCOMPARE(companies->count(), entries);
        QCOMPARE(page.filter_combo()->count(), 3);
    }

    // Pictures of the map (all companies, then one company's funds) for a look by eye (only with
    // TAMREL_SHOT_DIR set).
    void screenshots()
    {
        if (qEnvironmentVariableIsEmpty("TAMREL_SHOT_DIR"))
            QSKIP("TAMREL_SHOT_DIR not set");
        QFont::insertSubstitutions(QStringLiteral("Microsoft YaHei"), {QStringLiteral("Noto Sans CJK SC")});
        LocalServiceFixture service(400);
        QVERIFY(service.isValid());
        FundMapWidget page(&host);
        page.resize(1060, 760);
        page.refresh();
        QTRY_VERIFY(page.company_combo()->count() > 100);
        save_shot(&page, QStringLiteral("fund_map_companies"));
        page.company_combo()->setCurrentIndex(1);
        save_shot(&page, QStringLiteral("fund_map_funds"));
    }

    void top_companies_rank()
    {
        const json rows = json::parse(R"([
            {"company": "a", "company_size": 5},
            {"company": "b", "company_size": "NaN", "funds": [{"size": 7}]},
            {"company": "c"},
            {"company": "d", "company_size": 5},
            {"company": "e", "company_size": "9"}
        ])");
        const TreemapWidgetV2::Rows top = FundMapWidget::top_companies(rows_of(rows), 4);
        QStringList names;
        for (const services::CompanyScale &row : top)
            names.append(row.company.value_or(QString()));
        QCOMPARE(names, (QStringList{"e", "b", "a", "d"}));
    }

    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("http 404") << 404 << QByteArray("{}") << "错误:"
                                  << "查询基金公司规模请求失败.";
        QTest::newRow("http 204") << 204 << QByteArray() << "错误:"
                                  << "查询基金公司失败.";
        QTest::newRow("not json") << 200 << QByteArray("{") << "错误:"
                                  << "解析基金公司规模数据异常:";
        QTest::newRow("code as text") << 200 << q("{'code':'200','result':[]}") << "错误:"
                                      << "查询基金公司规模失败:";
        QTest::newRow("code 500") << 200 << q("{'code':500,'message':'m'}") << "错误:"
                                  << "查询基金公司规模失败:m";
        QTest::newRow("empty") << 200 << q("{'code':200,'result':[]}") << "警告:"
                               << "查询基金公司规模为空.";
        QTest::newRow("result not a list") << 200 << q("{'code':200,'result':{}}") << "警告:"
                                           << "查询基金公司规模为空.";
    }

    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, title);
        QFETCH(QString, text);
        refresh_to_one_box<FundMapWidget>(&host, QStringLiteral("/fund/fund_company_scale"), status, body,
                                          [&](auto &shown) {
                                              QCOMPARE(shown.boxes.titles().first(), title);
                                              QVERIFY2(shown.boxes.texts().first().startsWith(text),
                                                       qPrintable(shown.boxes.texts().first()));
                                              QCOMPARE(shown.page.company_combo()->count(), 0);
                                              QVERIFY(shown.page.tree_map()->companies().isEmpty());
                                          });
    }
};

QTEST_MAIN(TestFundMap)
#include "tst_fund_map.moc"
