// The market distribution page against the stand-in service: layout and placeholders, what
// refresh() sends, the four fillers (order, 90-card cap, ties, unreached cards), failure texts.
#include "market_index/market_distribution_widget.h"

#include "components/index_card.h"
#include "market_index/card_turns.h"

#include "board_reply_cases.h"
#include "local_service_fixture.h"
#include "quoted_json.h"

#include "common/service_client.h"

#include <QApplication>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QProxyStyle>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTest>

namespace {

const QString B1 = QStringLiteral("/stock_index/stock_board_industry_summary_ths");
const QString B2 = QStringLiteral("/stock_index/stock_board_industry_name_em");
const QString FLOW = QStringLiteral("/stock_index/stock_fund_flow_industry");
const QString CONCEPT = QStringLiteral("/stock_index/stock_fund_flow_concept");

// The application's style, counting how often each widget is polished (a style sheet polishes
// through the style beneath it).
class PolishCounter : public QProxyStyle
{
public:
    explicit PolishCounter(QStyle *base) : QProxyStyle(base) {}
    void polish(QWidget *widget) override
    {
        ++polishes[widget];
        QProxyStyle::polish(widget);
    }
    using QProxyStyle::polish;
    QHash<const QWidget *, int> polishes;
};

QList<double> values(const QList<IndexCardWidget *> &cards)
{
    QList<double> out;
    for (const IndexCardWidget *card : cards) {
        QString text = card->lb_value->text();
        text.remove(QLatin1Char('%'));
        out.append(text.toDouble());
    }
    return out;
}

} // namespace

class TestMarketDistributionWidget : public QObject
{
    Q_OBJECT

    std::unique_ptr<LocalServiceFixture> service;

private slots:
    void init()
    {
        service = std::make_unique<LocalServiceFixture>();
        QVERIFY(service->isValid());
    }
    void cleanup() { service.reset(); }

    void layout_and_placeholders()
    {
        MarketDistributionWidget page(nullptr);
        QTRY_VERIFY(page.all_cards_built());
        QCOMPARE(page.tabs_industry->count(), 3);
        QCOMPARE(page.tabs_industry->tabText(0), QStringLiteral("涨跌幅"));
        QCOMPARE(page.tabs_industry->tabText(2), QStringLiteral("概念"));
        QCOMPARE(page.tabs_industry->tabPosition(), QTabWidget::South);
        QCOMPARE(page.tabs_industry->tabShape(), QTabWidget::Triangular);
        for (const auto *cards :
             {&page.industry_cards, &page.industry_capital_inflow_cards, &page.concept_cards})
            QCOMPARE(cards->size(), 90);
        QCOMPARE(page.industry_cards.first()->lb_name->text(), QStringLiteral("行业1"));
        QCOMPARE(page.concept_cards.last()->lb_name->text(), QStringLiteral("概念90"));
        QCOMPARE(page.industry_capital_inflow_cards.at(6)->lb_name->text(), QStringLiteral("主力7"));
        auto *grid = qobject_cast<QGridLayout *>(page.industry_cards.first()->parentWidget()->layout());
        QVERIFY(grid);
        QCOMPARE(grid->itemAtPosition(1, 0)->widget(), page.industry_cards.at(6));
        QCOMPARE(grid->itemAtPosition(14, 5)->widget(), page.industry_cards.at(89));
        // A board longer or wider than its tab shows that it scrolls.
        for (QScrollArea *scroll : page.findChildren<QScrollArea *>()) {
            QCOMPARE(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
            QCOMPARE(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        }
        QCOMPARE(page.label_concept_src->text(), QStringLiteral("线路"));
        QCOMPARE(service->service().request_count(), 0);
    }

    // The page's style sheet is in place before its 270 cards are put in: building the page
    // polishes each card and each of its labels at most once (not once more for every step that
    // moves the cards into the page and again for the page's own sheet), and showing it at most
    // once more.
    void cards_are_polished_once_while_built()
    {
        const QString style_name = QApplication::style()->name();
        auto *counter = new PolishCounter(QStyleFactory::create(style_name));
        QApplication::setStyle(counter);
        {
            MarketDistributionWidget page(nullptr);
            QTRY_VERIFY(page.all_cards_built());
            auto polishes = [&page, counter](int most) {
                for (const auto *cards :
                     {&page.industry_cards, &page.industry_capital_inflow_cards, &page.concept_cards}) {
                    for (IndexCardWidget *card : *cards) {
                        for (QWidget *widget :
                             QList<QWidget *>{card, card->lb_name, card->lb_value, card->lb_increase_value,
                                              card->lb_increase_percent})
                            if (counter->polishes.value(widget) > most)
                                return QStringLiteral("%1 %2: %3 polishes")
                                    .arg(card->name, QString::fromLatin1(widget->metaObject()->className()))
                                    .arg(counter->polishes.value(widget));
                    }
                }
                return QString();
            };
            QCOMPARE(polishes(1), QString());
            page.resize(1200, 800);
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            QCOMPARE(polishes(2), QString());
        }
        QApplication::setStyle(QStyleFactory::create(style_name));
    }

    void refresh_sends_four_requests()
    {
        MarketDistributionWidget page(nullptr);
        QTRY_VERIFY(page.all_cards_built());
        page.refresh();
        QVERIFY(service->wait_for_requests(4));
        QStringList paths;
        for (const ServiceRequest &request : service->service().requests())
            paths.append(request.path);
        paths.sort();
        QStringList expected{B1, B2, CONCEPT, FLOW};
        expected.sort();
        QCOMPARE(paths, expected);
        QCOMPARE(service->service().last_request(B1).header("Content-Type"),
                 QByteArray("application/json;charset=UTF-8"));
        const ServiceRequest flow = service->service().last_request(FLOW);
        QCOMPARE(flow.query_value(QStringLiteral("symbol")), QStringLiteral("即时"));
        QVERIFY(!flow.has_header("Content-Type"));
        QVERIFY(!flow.has_header("Authorization"));
        QTRY_COMPARE(page.label_concept_src->text(), QStringLiteral("[线路1]"));
        QTRY_COMPARE(page.label_industry_capital_src->text(), QStringLiteral("[线路1]"));
    }

    // Both industry routes hang: the two fund-flow tabs are asked at once all the same and filled
    // long before the hung routes' time-out.
    void hung_industry_routes_hold_up_only_themselves()
    {
        service->service().set_no_answer(B1);
        service->service().set_no_answer(B2);
        MarketDistributionWidget page(nullptr);
        QTRY_VERIFY(page.all_cards_built());
        page.refresh();
        QTRY_COMPARE_WITH_TIMEOUT(page.label_industry_capital_src->text(), QStringLiteral("[线路1]"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(page.label_concept_src->text(), QStringLiteral("[线路1]"), 5000);
        for (const QString &path : {B1, B2, FLOW, CONCEPT})
            QCOMPARE(service->service().request_count(path), 1);
        QVERIFY(page.industry_capital_inflow_cards.at(0)->lb_value->text() != QStringLiteral("--"));
        QVERIFY(page.concept_cards.at(0)->lb_value->text() != QStringLiteral("--"));
        QCOMPARE(page.label_industry_src->text(), QStringLiteral("线路"));
    }

    // Route 2 (100 rows) sorted descending and cut at 90; route 1 keeps the reply order.
    void industry_routes()
    {
        service->service().set_reply(B1, 500, q("{}"));
        MarketDistributionWidget page(nullptr);
        QTRY_VERIFY(page.all_cards_built());
        page.refresh();
        QTRY_COMPARE(page.label_industry_src->text(), QStringLiteral("[线路2]"));
        const QList<double> shown = values(page.industry_cards);
        QVERIFY(std::is_sorted(shown.cbegin(), shown.cend(), std::greater<double>()));
        QVERIFY(shown.first() > shown.last());

        service->service().clear_faults();
        service->service().set_reply(B2, 500, q("{}"));
        service->service().set_reply(
            B1, 200,
            q("{'code':200,'data':[{'板块':'低','涨跌幅':-1},{'板块':'高','涨跌幅':'2'},"
              "{'板块':'坏','涨跌幅':'x'}]}"));
        page.refresh();
        QTRY_COMPARE(page.label_industry_src->text(), QStringLiteral("[线路1]"));
        QCOMPARE(page.industry_cards.at(0)->lb_name->text(), QStringLiteral("低"));
        QCOMPARE(page.industry_cards.at(1)->lb_value->text(), QStringLiteral("+2.00%"));
        // A board whose change is not a number keeps its place and shows "--", never 0.
        QCOMPARE(page.industry_cards.at(2)->lb_name->text(), QStringLiteral("坏"));
        QCOMPARE(page.industry_cards.at(2)->lb_value->text(), QStringLiteral("--"));
        QCOMPARE(page.industry_cards.at(3)->lb_name->text(), QStringLiteral("行业4"));
        QCOMPARE(page.industry_cards.at(89)->lb_value->text(), QStringLiteral("--"));
    }

    // Equal 净额 keep their reply order; an empty list only turns the label.
    void fund_flows()
    {
        service->service().set_reply(
            FLOW, 200,
            q("{'code':200,'data':[{'行业':'甲','流入资金':1,'净额':2,'行业-涨跌幅':1},"
              "{'行业':'乙','流入资金':1,'净额':5,'行业-涨跌幅':1},{'行业':'丙','流入资金':1,'净额':2,'行业-"
              "涨跌幅':-1}]}"));
        service->service().set_reply(CONCEPT, 200, q("{'code':200,'data':[]}"));
        MarketDistributionWidget page(nullptr);
        QTRY_VERIFY(page.all_cards_built());
        page.refresh();
        QTRY_COMPARE(page.label_industry_capital_src->text(), QStringLiteral("[线路1]"));
        QTRY_COMPARE(page.label_concept_src->text(), QStringLiteral("[线路1]"));
        QCOMPARE(page.industry_capital_inflow_cards.at(0)->lb_name->text(), QStringLiteral("乙"));
        QCOMPARE(page.industry_capital_inflow_cards.at(1)->lb_name->text(), QStringLiteral("甲"));
        QCOMPARE(page.industry_capital_inflow_cards.at(2)->lb_name->text(), QStringLiteral("丙"));
        QCOMPARE(page.industry_capital_inflow_cards.at(2)->lb_increase_percent->text(),
                 QStringLiteral("-1.00%"));
        QCOMPARE(page.concept_cards.at(0)->lb_name->text(), QStringLiteral("概念1"));
    }

    void wrong_kind_rows_change_no_card_data() { board_reply_cases::add_wrong_kind_rows(); }

    // A reply whose rows are all of the wrong kind for a tab is a reply without a board: on each of
    // the three tabs every card and route label stays as the load before left it; the two routes of
    // "涨跌幅" each say "查询行业板块为空。", the fund flows say nothing.
    void wrong_kind_rows_change_no_card()
    {
        MarketDistributionWidget page(nullptr);
        QTRY_VERIFY(page.all_cards_built());
        board_reply_cases::check_wrong_kind_rows(
            service->service(), page, 4, [](const QList<IndexCardWidget *> &cards) {
                return !cards.first()->lb_name->text().endsWith(QLatin1Char('1'));
            });
    }

    // The page comes up without its cards and builds them a row at a time in later turns, the tab
    // in view first; a reply that comes before its tab's cards are built is shown once they are.
    void cards_built_in_turns()
    {
        MarketDistributionWidget page(nullptr);
        // Its cards wait (the first turn comes only from the event loop) while the replies come.
        auto *turns = page.findChild<CardTurns *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(turns);
        turns->hold();
        QVERIFY(page.industry_cards.isEmpty());
        QVERIFY(page.concept_cards.isEmpty());
        QSignalSpy built(&page, &MarketDistributionWidget::cards_built);
        QSignalSpy finished(net::ServiceClient::manager(), &QNetworkAccessManager::finished);
        page.refresh();
        QTRY_COMPARE(finished.count(), 4);
        QCOMPARE(page.label_concept_src->text(), QStringLiteral("线路"));
        // The user turns to "概念" before any card is built: its cards come first.
        page.tabs_industry->setCurrentIndex(2);
        turns->release();
        QTRY_COMPARE(page.concept_cards.size(), int(MarketDistributionWidget::CARD_COUNT));
        QVERIFY(page.industry_cards.size() < MarketDistributionWidget::CARD_COUNT);
        QCOMPARE(page.label_concept_src->text(), QStringLiteral("[线路1]"));
        QVERIFY(page.concept_cards.at(0)->lb_value->text() != QStringLiteral("--"));
        QTRY_COMPARE(built.count(), 1);
        QVERIFY(page.all_cards_built());
        QCOMPARE(page.industry_cards.size(), int(MarketDistributionWidget::CARD_COUNT));
        QTRY_COMPARE(page.label_industry_capital_src->text(), QStringLiteral("[线路1]"));
        QVERIFY(page.industry_capital_inflow_cards.at(0)->lb_value->text() != QStringLiteral("--"));
        auto *grid = qobject_cast<QGridLayout *>(page.concept_cards.first()->parentWidget()->layout());
        QVERIFY(grid);
        QCOMPARE(grid->itemAtPosition(14, 5)->widget(), page.concept_cards.at(89));
    }

    void failure_texts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("route 500") << B1 << 500 << q("{}") << "查询行业板块失败。";
        QTest::newRow("route code") << B2 << 200 << q("{'code':201,'data':[1]}") << "查询行业板块异常。";
        QTest::newRow("route empty") << B2 << 200 << q("{'code':200,'data':[]}") << "查询行业板块为空。";
        QTest::newRow("flow code") << FLOW << 200 << q("{'code':500}") << "行业资金流接口返回错误: 未知错误";
        QTest::newRow("concept not JSON")
            << CONCEPT << 200 << QByteArray("oops") << "解析概念资金流数据异常:(返回内容不是有效的 JSON)";
    }
    void failure_texts()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        service->service().set_reply(path, status, body);
        MarketDistributionWidget page(nullptr);
        QSignalSpy spy(&page, &BasicWidget::status_bar_text_changed);
        page.refresh();
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), text);
    }
};

QTEST_MAIN(TestMarketDistributionWidget)
#include "tst_market_distribution_widget.moc"
