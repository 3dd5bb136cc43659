// The fund map: the treemap's data processing, layout (minimum areas kept inside the widget, the
// grid fallback), labels and tool tips, hover without a new layout, and the page against the
// stand-in service (combos, company chooser, top ten, failure boxes).
#include "fund_analysis/fund_map/fund_map_widget.h"
#include "fund_analysis/fund_map/tree_map_widget_v2.h"
#include "goes_out_at_once.h"

#include "components/msg_box.h"
#include "components/view_notice.h"
#include "services/fund_map_rows.h"

#include "../fund_data/market_stats_test_support.h"
#include "client_idle.h"
#include "local_service_fixture.h"
#include "stub_page_host.h"

#include <QComboBox>
#include <QMap>
#include <QMouseEvent>
#include <QRegularExpression>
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

// 20,000 funds in `company_count` companies: the first companies hold the most funds, fund sizes
// from 0 to 600 (亿元), most of them small.
TreemapWidgetV2::Rows many_funds(int company_count)
{
    TreemapWidgetV2::Rows rows(company_count);
    for (int c = 0; c < company_count; ++c) {
        rows[c].company = QStringLiteral("基金公司") + QString::number(c);
        rows[c].company_is_text = true;
    }
    for (int i = 0; i < 20000; ++i) {
        const int r = (i * 7919) % 10000;
        const int c = static_cast<int>(static_cast<long long>(r) * r / 10000 * company_count / 10000);
        const double share = ((i * 104729) % 1000) / 1000.0;
        services::FundScale fund;
        fund.name = QStringLiteral("示例基金") + QString::number(i);
        fund.size = share * share * share * 600;
        rows[c].funds.append(fund);
    }
    return rows;
}

// Whether `image` shows the colour `rgb` somewhere in `area`.
bool shows(const QImage &image, const QRect &area, QRgb rgb)
{
    const QRect within = area & image.rect();
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF))
                return true;
    return false;
}

json company(const char *name, double size, int funds)
{
    json row{{"company", name}, {"company_size", size}, {"funds", json::array()}};
    for (int i = 0; i < funds; ++i)
        row["funds"].push_back(json{{"name", std::string(name) + std::to_string(i)}, {"size", size / funds}});
    return row;
}

// A fund's label as drawn: the name whole or elided at its end, the size whole or left out, each
// within its place. `size`, where given, is the size text the label must show.
void verify_label(const TreemapWidgetV2 &map, const FundItem &fund, const QString &size = QString())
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
    if (!size.isEmpty() && !label.size.isEmpty())
        QCOMPARE(label.size, size);
    if (!label.size.isEmpty()) {
        static const QRegularExpression size_form(QStringLiteral("^(\\d+\\.\\d\\d亿|\\d+万)$"));
        QVERIFY2(size_form.match(label.size).hasMatch(), qPrintable(label.size));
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
        // Funds without a size take the weight of the smallest cell and count in no sum.
        QVERIFY(!blocks[0].funds[0].sized);
        QVERIFY(!blocks[0].funds[1].sized);
        QVERIFY(!blocks[0].funds[3].sized);
        QCOMPARE(blocks[0].funds[0].size, 0.01);
        QVERIFY(blocks[0].funds[2].sized);
        QCOMPARE(blocks[0].funds[2].size, 2.5);
        QCOMPARE(blocks[0].funds[3].name, QStringLiteral("未命名"));
        QCOMPARE(blocks[0].total_size, 2.5); // the sum of the sized funds beats the stated 1
        QVERIFY(blocks[0].sized);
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
        // 1000 equal funds cannot have 200 square pixels each: they share the area in cells of
        // about 9.6 pixels each way, too small for the gap on both sides.
        QTest::newRow("cells of 8 pixels or less after the gaps")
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
        QTest::newRow("one hundredth") << 0.01 << "100万";
        QTest::newRow("half below one") << 0.5 << "5000万";
        QTest::newRow("exact half") << 0.03125 << "312万"; // 312.5 goes to the even neighbour
        QTest::newRow("one") << 1.0 << "1.00亿";
        QTest::newRow("above") << 12.345678 << "12.35亿";
        QTest::newRow("large") << 2500.0 << "2500.00亿";
        // Past the digits a label has room for: exponent form, never hundreds of digits.
        QTest::newRow("huge") << 1e20 << "1.00e+20亿";
        QTest::newRow("largest") << 1.7976931348623157e308 << "1.80e+308亿";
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
        // A company scale past what a title band holds is written in exponent form.
        QCOMPARE(TreemapWidgetV2::fixed_text(1e20, 0), QStringLiteral("1e+20"));
    }

    // The stand-in fund of a company without funds has no size: its label and tool tip show none.
    void placeholder_shows_no_size()
    {
        TreemapWidgetV2 map(rows_of(json::parse(R"([{"company": "丙", "company_size": 100}])")));
        map.resize(400, 300);
        map.ensure_layout();
        const FundItem &fund = map.companies().at(0).funds.at(0);
        QCOMPARE(fund.name, QStringLiteral("无数据"));
        const TreemapWidgetV2::FundLabel label = map.fund_label(fund);
        QCOMPARE(label.name, QStringLiteral("无数据"));
        QCOMPARE(label.size, QString());
        QCOMPARE(map.tooltip_text({0, 0}),
                 QStringLiteral("<b>无数据</b><br/>规模: --<br/>所属: 丙<br/>占公司: --"));
        if (const QString dir = qEnvironmentVariable("TAMREL_SHOT_DIR"); !dir.isEmpty())
            map.grab().save(dir + QStringLiteral("/fund_map_placeholder.png"));
    }

    // A fund whose size is missing, 0, negative, a word, an object or a list has no size: its label
    // shows none, its tool tip "--" for size and share, it counts in no sum, and it keeps a cell of
    // its own inside its block; a company none of whose funds has a size and that states none (or
    // 0) is titled without one. The page is loaded from the stand-in as the main window loads it.
    void sizeless_funds_data()
    {
        QTest::addColumn<QByteArray>("size"); // the member as sent; empty: missing
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("zero") << QByteArray("0");
        QTest::newRow("negative") << QByteArray("-2");
        QTest::newRow("word") << QByteArray(R"("abc")");
        QTest::newRow("object") << QByteArray(R"({"value":5})");
        QTest::newRow("list") << QByteArray("[5]");
    }

    void sizeless_funds()
    {
        QFETCH(QByteArray, size);
        const QByteArray member = size.isEmpty() ? QByteArray() : QByteArray(R"(,"size":)") + size;
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        service->set_reply(
            QStringLiteral("/fund/fund_company_scale"), 200,
            R"({"code":200,"result":[{"company":"甲","funds":[{"name":"无规模基金")" + member +
                R"(},{"name":"三亿基金","size":3}]},{"company":"乙","funds":[{"name":"乙基金")" + member +
                R"(}]},{"company":"丙","company_size":0,"funds":[{"name":"丙基金")" + member + R"(}]}]})");
        MsgBox::Recorder boxes;
        FundMapWidget page(&host);
        page.refresh();
        QTRY_COMPARE(page.tree_map()->companies().size(), 3);
        QCOMPARE(boxes.count(), 0);
        TreemapWidgetV2 &map = *page.tree_map();
        map.resize(800, 500);
        map.ensure_layout();

        const CompanyBlock &first = map.companies().at(0);
        QVERIFY(first.sized);
        QCOMPARE(first.total_size, 3.0); // nothing made up for the fund without a size
        const FundItem &sizeless = first.funds.at(0);
        QVERIFY(!sizeless.sized);
        QCOMPARE(map.tooltip_text({0, 0}),
                 QStringLiteral("<b>无规模基金</b><br/>规模: --<br/>所属: 甲<br/>占公司: --"));
        QCOMPARE(map.tooltip_text({0, 1}),
                 QStringLiteral("<b>三亿基金</b><br/>规模: 3.00亿<br/>所属: 甲<br/>占公司: 100.0%"));
        const TreemapWidgetV2::FundLabel label = map.fund_label(sizeless);
        QCOMPARE(label.size, QString());
        verify_label(map, first.funds.at(1), QStringLiteral("3.00亿"));

        const CompanyBlock &second = map.companies().at(1);
        QVERIFY(!second.sized);
        QCOMPARE(map.tooltip_text({1, 0}),
                 QStringLiteral("<b>乙基金</b><br/>规模: --<br/>所属: 乙<br/>占公司: --"));
        QCOMPARE(map.fund_label(second.funds.at(0)).size, QString());
        QVERIFY(!map.companies().at(2).sized); // a stated size of 0 is none either
        QCOMPARE(TreemapWidgetV2::title_text(first), QStringLiteral("甲 (3亿)"));
        QCOMPARE(TreemapWidgetV2::title_text(second), QStringLiteral("乙 (--)"));
        QCOMPARE(TreemapWidgetV2::title_text(map.companies().at(2)), QStringLiteral("丙 (--)"));

        // Each fund keeps a cell of its own (the smallest, for a fund without a size), inside its
        // block and the map, that can be hovered.
        const QRectF widget_rect(map.rect());
        for (int b = 0; b < map.companies().size(); ++b) {
            const CompanyBlock &block = map.companies().at(b);
            QVERIFY(widget_rect.contains(block_rect(block)));
            for (int f = 0; f < block.funds.size(); ++f) {
                const FundItem &fund = block.funds.at(f);
                QVERIFY2(fund.width > 0 && fund.height > 0 && block_rect(block).contains(fund_rect(fund)),
                         qPrintable(QStringLiteral("%1: %2,%3 %4 x %5 in %6,%7 %8 x %9")
                                        .arg(fund.name)
                                        .arg(fund.x)
                                        .arg(fund.y)
                                        .arg(fund.width)
                                        .arg(fund.height)
                                        .arg(block.x)
                                        .arg(block.y)
                                        .arg(block.width)
                                        .arg(block.height)));
                QVERIFY(map.hit_test(fund_rect(fund).center()) == (TreemapWidgetV2::ItemRef{b, f}));
            }
        }
        QVERIFY(first.funds.at(0).width * first.funds.at(0).height <
                first.funds.at(1).width * first.funds.at(1).height);
        QVERIFY(!map.grab().isNull());
        if (const QString dir = qEnvironmentVariable("TAMREL_SHOT_DIR"); !dir.isEmpty())
            page.grab().save(dir + QStringLiteral("/fund_map_sizeless_") +
                             QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".png"));
    }

    // The kept picture stays at the largest size the map has had, and each size still paints what
    // a new map of that size paints.
    void kept_picture_keeps_the_largest_size()
    {
        const json rows = json::array({company("甲", 40, 6), company("乙", 20, 3)});
        TreemapWidgetV2 map(rows_of(rows));
        map.resize(600, 400);
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        const qreal ratio = map.devicePixelRatioF();
        for (const QSize size : {QSize(560, 380), QSize(700, 420), QSize(600, 400)}) {
            map.resize(size);
            const QImage shown = map.grab().toImage();
            TreemapWidgetV2 fresh(rows_of(rows));
            fresh.resize(size);
            QCOMPARE(shown, fresh.grab().toImage());
        }
        QCOMPARE(map.kept_picture_size(), (QSizeF(700, 420) * ratio).toSize());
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
            << "<b>甲</b><br/>规模: --<br/>所属: 丙<br/>占公司: --";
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

    // At 20,000 funds every fund is drawn (its place differs from the same map drawn without its
    // funds), and the hovered fund shows its dark border, the selected one its gold.
    void every_fund_drawn_data()
    {
        QTest::addColumn<int>("company_count");
        QTest::addColumn<QSize>("size");
        QTest::newRow("12 companies") << 12 << QSize(1600, 900);
        QTest::newRow("200 companies") << 200 << QSize(1600, 900);
        QTest::newRow("200 companies, smaller map") << 200 << QSize(1100, 700);
    }

    void every_fund_drawn()
    {
        QFETCH(int, company_count);
        QFETCH(QSize, size);
        TreemapWidgetV2 map(many_funds(company_count));
        map.resize(size);
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        map.ensure_layout();
        const QImage plain = map.grab().toImage();
        // The same map with its funds hidden: the blocks alone.
        TreemapWidgetV2 blocks_only(many_funds(company_count));
        blocks_only.show_funds(false);
        blocks_only.resize(size);
        const QImage blocks = blocks_only.grab().toImage();
        int funds = 0;
        for (const CompanyBlock &block : map.companies()) {
            for (const FundItem &fund : block.funds) {
                ++funds;
                QVERIFY2(block_rect(block).contains(fund_rect(fund)), qPrintable(fund.name));
                const QRect place = fund_rect(fund).toAlignedRect();
                bool drawn = false;
                for (int y = place.top(); y <= place.bottom() && !drawn; ++y)
                    for (int x = place.left(); x <= place.right() && !drawn; ++x)
                        drawn = plain.pixel(x, y) != blocks.pixel(x, y);
                QVERIFY2(drawn, qPrintable(QStringLiteral("%1 (%2 x %3) is not drawn")
                                               .arg(fund.name)
                                               .arg(fund.width)
                                               .arg(fund.height)));
            }
        }
        QCOMPARE(funds, 20000);

        const QRgb dark = qRgb(0x33, 0x33, 0x33);
        const QRgb gold = qRgb(0xFF, 0xD7, 0x00);
        const TreemapWidgetV2::ItemRef ref{company_count / 2,
                                           int(map.companies()[company_count / 2].funds.size() / 2)};
        const FundItem fund = *map.item(ref);
        const QRect place = fund_rect(fund).adjusted(-1, -1, 1, 1).toAlignedRect();
        QVERIFY(!shows(plain, place, dark));
        move_to(&map, fund_rect(fund).center());
        QVERIFY(map.hovered_item() == ref);
        QVERIFY2(shows(map.grab().toImage(), place, dark), "the hovered fund shows no border");
        QTest::mousePress(&map, Qt::LeftButton, {}, fund_rect(fund).center().toPoint());
        QCOMPARE(map.get_selected_fund()->name, fund.name);
        move_to(&map, QPointF(1, 1));
        const QImage selected = map.grab().toImage();
        QVERIFY2(shows(selected, place, gold), "the selected fund shows no gold");
        QVERIFY(shows(selected, place, dark));
    }

    // Sizes whose sum is beyond the largest finite number still give their company a block, and
    // the funds their shares.
    void sizes_beyond_a_finite_sum()
    {
        TreemapWidgetV2 map(rows_of(json::parse(R"([
            {"company": "甲", "funds": [{"name": "a", "size": 1e308}, {"name": "b", "size": 1e308}]},
            {"company": "乙", "funds": [{"name": "c", "size": 1}]}
        ])")));
        map.resize(600, 400);
        map.ensure_layout();
        const CompanyBlock &big = map.companies().at(0);
        const CompanyBlock &small = map.companies().at(1);
        QVERIFY(std::isfinite(big.total_size));
        QVERIFY(big.width * big.height > 10 * small.width * small.height);
        const FundItem &a = big.funds.at(0);
        const FundItem &b = big.funds.at(1);
        QVERIFY(a.width > 0 && a.height > 0);
        QVERIFY(std::abs(a.width * a.height - b.width * b.height) < 1e-6 * a.width * a.height);
        // The size of 1e308 in 亿, in exponent form: its fixed digits would fill the tip.
        QCOMPARE(map.tooltip_text({0, 1}),
                 QStringLiteral("<b>b</b><br/>规模: 1.00e+308亿<br/>所属: 甲<br/>占公司: 50.0%"));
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

    // A refresh replaces the load before it, on the page's loader thread: with the path hung, five
    // refreshes, then the service well again, the sixth reaches the service at once and its map shows.
    void refresh_aborts_the_replaced_load()
    {
        const QString path = QStringLiteral("/fund/fund_company_scale");
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        MsgBox::Recorder boxes;
        FundMapWidget page(&host);
        service->set_no_answer(path);
        for (int n = 0; n < 5; ++n) {
            page.refresh();
            QVERIFY(service.wait_for_requests(n + 1, 2000, path));
        }
        service->clear_fault(path);
        check_goes_out_at_once([&] { return service->request_count(path); }, [&] { page.refresh(); });
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(!page.tree_map()->companies().isEmpty(), 5000);
        QCOMPARE(boxes.count(), 0);
    }

    void empty_map_paints()
    {
        TreemapWidgetV2 map;
        map.resize(400, 300);
        const QImage image = map.grab().toImage();
        QCOMPARE(image.pixelColor(5, 5), QColor("#FFFFFF"));
    }

    // Sizes at the ends of what a double holds: every company and fund keeps a block of its own
    // inside the map, laid out by size (not as the grid of a map too small), and the map paints.
    void extreme_sizes_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::newRow("funds summing past the largest double") << QByteArray(
            R"([{"company":"甲","company_size":null,"funds":[{"name":"a","size":1e308},)"
            R"({"name":"b","size":1e308}]},{"company":"乙","company_size":1,"funds":[{"name":"c","size":1}]}])");
        QTest::newRow("companies summing past the largest double") << QByteArray(
            R"([{"company":"甲","company_size":1.7976931348623157e308,"funds":[{"name":"a","size":1}]},)"
            R"({"company":"乙","company_size":1.7976931348623157e308,"funds":[{"name":"b","size":1}]}])");
    }
    void extreme_sizes()
    {
        QFETCH(QByteArray, rows);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("laid out as a grid")));
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        service->set_reply(QStringLiteral("/fund/fund_company_scale"), 200,
                           "{\"code\":200,\"result\":" + rows + "}");
        MsgBox::Recorder boxes;
        FundMapWidget page(&host);
        page.refresh();
        QTRY_COMPARE(page.tree_map()->companies().size(), 2);
        QCOMPARE(boxes.count(), 0);
        TreemapWidgetV2 &map = *page.tree_map();
        map.resize(600, 400);
        map.ensure_layout();
        QVERIFY(!map.grab().isNull());
        const QRectF widget_rect(0, 0, 600, 400);
        for (const CompanyBlock &block : map.companies()) {
            QVERIFY2(widget_rect.contains(block_rect(block)) && block.width > 0 && block.height > 0,
                     qPrintable(block.name));
            for (const FundItem &fund : block.funds) {
                QVERIFY2(block_rect(block).contains(fund_rect(fund)) && fund.width > 0 && fund.height > 0,
                         qPrintable(fund.name));
            }
        }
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
        // The second row of that name holds two funds of 7.5 and 5.0 (亿元).
        const QMap<QString, QString> sizes{{QStringLiteral("同名公司示例基金A"), QStringLiteral("7.50亿")},
                                           {QStringLiteral("同名公司示例基金C"), QStringLiteral("5.00亿")}};
        int checked = 0;
        for (const CompanyBlock &block : page.tree_map()->companies()) {
            for (const FundItem &fund : block.funds) {
                verify_label(*page.tree_map(), fund, sizes.value(fund.name));
                checked += sizes.contains(fund.name);
            }
        }
        QCOMPARE(checked, 2);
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

    // What the map says while its companies are on their way and after a load failed: "载入中…"
    // over the whole map (never "暂无数据"); a failure's heading, its reason and a click that loads
    // again; the companies once a load answers. A reload that fails over a drawn map says so.
    void load_and_failure_told_on_the_map()
    {
        const QString path = QStringLiteral("/fund/fund_company_scale");
        LocalServiceFixture service(400);
        QVERIFY(service.isValid());
        MsgBox::Recorder boxes;
        FundMapWidget page(&host);
        page.resize(900, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        service->set_reply(path, 404, QByteArray("{}"));
        page.refresh();
        ViewNotice *notice = ViewNotice::shown_on(page.tree_map());
        QVERIFY(notice);
        QCOMPARE(notice->text(), QStringLiteral("载入中…"));
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->geometry(), page.tree_map()->rect());

        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.texts().first(), QStringLiteral("查询基金公司规模请求失败."));
        QCOMPARE(ViewNotice::shown_on(page.tree_map()), notice);
        QCOMPARE(notice->state(), ViewNotice::State::Failed);
        QCOMPARE(notice->text(), QStringLiteral("载入失败, 请刷新\n查询基金公司规模请求失败: "
                                                "请求的内容不存在（HTTP 404）\n(点击此处重新载入)"));
        QCOMPARE(notice->geometry(), page.tree_map()->rect());

        // The click loads again, and says so at once.
        service->clear_fault(path);
        QTest::mouseClick(notice, Qt::LeftButton);
        QCOMPARE(notice->text(), QStringLiteral("载入中…"));
        QTRY_VERIFY(!page.tree_map()->companies().isEmpty());
        QVERIFY(!ViewNotice::shown_on(page.tree_map()));
        QCOMPARE(service->request_count(path), 2);

        // A reload keeps the drawn map until its answer; its failure covers the map.
        service->set_reply(path, 404, QByteArray("{}"));
        page.refresh();
        QVERIFY(!ViewNotice::shown_on(page.tree_map()));
        QTRY_COMPARE(boxes.count(), 2);
        QVERIFY(ViewNotice::shown_on(page.tree_map()));
        QCOMPARE(notice->text(), QStringLiteral("重新载入失败, 请刷新\n查询基金公司规模请求失败: "
                                                "请求的内容不存在（HTTP 404）\n(点击此处重新载入)"));
    }

    // A failed load says why on the map (a refusing status, a cut reply) and on the status line,
    // never that the list was done; its box keeps the failure's own text.
    void failure_says_why_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QString>("reason");
        QTest::newRow("http 500") << false << QStringLiteral("服务器内部错误（HTTP 500）");
        QTest::newRow("cut") << true << QStringLiteral("连接在完整应答前中断");
    }
    void failure_says_why()
    {
        QFETCH(bool, cut);
        QFETCH(QString, reason);
        const QString path = QStringLiteral("/fund/fund_company_scale");
        LocalServiceFixture service(400);
        QVERIFY(service.isValid());
        MsgBox::Recorder boxes;
        FundMapWidget page(&host);
        page.resize(900, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QSignalSpy said(&page, &BasicWidget::status_bar_text_changed);
        if (cut)
            service->set_cut_after_half_body(path, 1);
        else
            service->set_reply(path, 500, QByteArray(R"({"error":"boom"})"), 1);
        page.refresh();
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.texts().first(), QStringLiteral("查询基金公司规模请求失败."));
        const QString with_reason = QStringLiteral("查询基金公司规模请求失败: ") + reason;
        ViewNotice *notice = ViewNotice::shown_on(page.tree_map());
        QVERIFY(notice);
        QCOMPARE(notice->text(),
                 QStringLiteral("载入失败, 请刷新\n") + with_reason + QStringLiteral("\n(点击此处重新载入)"));
        QStringList texts;
        for (const QList<QVariant> &signal : said)
            texts.append(signal.first().toString());
        QCOMPARE(texts.last(), with_reason);
        QVERIFY2(!texts.contains(QStringLiteral("查询基金公司规模信息列表完成.")),
                 qPrintable(texts.join(u'|')));
        QTest::mouseClick(notice, Qt::LeftButton);
        QTRY_VERIFY(!page.tree_map()->companies().isEmpty());
        QVERIFY(!ViewNotice::shown_on(page.tree_map()));
        QCOMPARE(boxes.count(), 1);
    }

    // A page closed while its reply is on its way (read on the page's loader thread) goes at once,
    // its thread with it; nothing of the reply is shown or boxed.
    void page_closed_before_its_reply()
    {
        LocalServiceFixture service(400);
        QVERIFY(service.isValid());
        service->set_delay(QStringLiteral("/fund/fund_company_scale"), 300);
        MsgBox::Recorder boxes;
        {
            FundMapWidget page(&host);
            page.refresh();
            QVERIFY(service.wait_for_requests(1, 5000, QStringLiteral("/fund/fund_company_scale")));
        }
        QTRY_VERIFY(client_idle()); // the reply has ended (were it only silenced, it is heard first)
        QCOMPARE(boxes.count(), 0);
        // A new page loads as usual.
        FundMapWidget page(&host);
        page.refresh();
        QTRY_VERIFY(page.company_combo()->count() > 100);
        QCOMPARE(boxes.count(), 0);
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
                                  << "解析基金公司规模数据异常:返回内容不是有效的 JSON";
        QTest::newRow("code as text") << 200 << q("{'code':'200','result':[]}") << "错误:"
                                      << "查询基金公司规模失败:返回的 code 类型不正确";
        QTest::newRow("code 500") << 200 << q("{'code':500,'message':'m'}") << "错误:"
                                  << "查询基金公司规模失败:m";
        QTest::newRow("empty") << 200 << q("{'code':200,'result':[]}") << "警告:"
                               << "查询基金公司规模为空.";
        QTest::newRow("null result") << 200 << q("{'code':200,'result':null}") << "警告:"
                                     << "查询基金公司规模为空.";
        // A result of the wrong kind cannot be read: it is not an empty list.
        QTest::newRow("result not a list") << 200 << q("{'code':200,'result':{}}") << "错误:"
                                           << "解析基金公司规模数据异常:result 不是列表";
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
                                              QCOMPARE(shown.boxes.texts().first(), text);
                                              QCOMPARE(shown.page.company_combo()->count(), 0);
                                              QVERIFY(shown.page.tree_map()->companies().isEmpty());
                                          });
    }
};

QTEST_MAIN(TestFundMap)
#include "tst_fund_map.moc"
