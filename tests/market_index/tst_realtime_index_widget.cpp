// The real-time index board against the stand-in service: placeholders, both routes of each
// market, bad figures in route-2 members, the failure texts, the sector halves with ties and
// unusable rows, a shorter later route, a refresh that supersedes the one before it, and feeds that
// never wait behind the board's hung ones.
#include "market_index/modules/realtime_index_widget.h"

#include "market_index/card_turns.h"
#include "market_index/market_index_widget.h"

#include "components/index_card.h"

#include "common/service_client.h"

#include "board_reply_cases.h"
#include "local_service_fixture.h"
#include "quoted_json.h"

#include <QNetworkAccessManager>
#include <QPushButton>

#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace {

// The digit in a name is the route's number as the board's labels show it: a reply from A1 gives
// "[线路1]", one from A2 "[线路2]". FLOW and CONCEPT have no second route.
const QString A1 = QStringLiteral("/stock_index/stock_zh_index_spot_sina");
const QString A2 = QStringLiteral("/stock_index/a_stock_index_from_sina");
const QString HK1 = QStringLiteral("/stock_index/stock_hk_index_spot_sina");
const QString HK2 = QStringLiteral("/stock_index/hk_stock_index_from_em");
const QString US1 = QStringLiteral("/stock_index/index_global_spot_em");
const QString US2 = QStringLiteral("/stock_index/usa_stock_index_from_em");
const QString B1 = QStringLiteral("/stock_index/stock_board_industry_summary_ths");
const QString B2 = QStringLiteral("/stock_index/stock_board_industry_name_em");
const QString FLOW = QStringLiteral("/stock_index/stock_fund_flow_industry");
const QString CONCEPT = QStringLiteral("/stock_index/stock_fund_flow_concept");

// Reads the captions as displayed, not the cards' name member, so a test sees whether a card shows
// a row of the reply or has its placeholder, such as "行业4".
QStringList names(const QList<IndexCardWidget *> &cards)
{
    QStringList out;
    for (const IndexCardWidget *card : cards)
        out.append(card->lb_name->text());
    return out;
}

} // namespace

// The tests steer the board from outside: they set faults on the service before refresh(), wait on
// a label or on the count of finished requests, and then read the cards. Cards are built in turns
// from the event loop, so most tests wait for all_cards_built() before they touch one.
class TestRealtimeIndexWidget : public QObject
{
    Q_OBJECT

    std::unique_ptr<LocalServiceFixture> service;

    // Makes each request to the path end with HTTP 500. With one of two routes down, whatever the
    // section shows must come from the other.
    void fail(const QString &path) { service->service().set_reply(path, 500, q("{'error':'down'}")); }

private slots:
    void init()
    {
        service = std::make_unique<LocalServiceFixture>();
        QVERIFY(service->isValid());
    }
    void cleanup()
    {
        service.reset();
        // The default time-out is static and outlives the test that changes it; without this line,
        // the 0 set in working_feeds_pass_hung_ones() would also apply to the tests after it.
        net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS);
    }

    void placeholders_and_maps()
    {
        RealtimeIndexWidget board;
        QTRY_VERIFY(board.all_cards_built());
        QCOMPARE(board.card_bz50->lb_name->text(), QStringLiteral("北证50"));
        // Two steps lead from a name in a reply to a card: the map turns the name into a field
        // key, and card() turns the key into the widget. 基金指数 ends at the card captioned 北证50.
        QCOMPARE(board.card(RealtimeIndexWidget::A_SHARE_INDEX_MAP.value(QStringLiteral("基金指数"))),
                 board.card_bz50);
        // The caption itself is not a key of the map: a row named 北证50 would find no card through
        // it.
        QVERIFY(!RealtimeIndexWidget::A_SHARE_INDEX_MAP.contains(QStringLiteral("北证50")));
        QCOMPARE(board.card_hsgqzs->lb_name->text(), QStringLiteral("恒生国企指数"));
        QCOMPARE(board.card_qzzs->lb_value->text(), QStringLiteral("--"));
        // Placeholder captions count from 1 within their tab, so index 3 is 主力4 and the last of
        // twelve is 概念12.
        QCOMPARE(names(board.industry_cards).first(), QStringLiteral("行业1"));
        QCOMPARE(names(board.concept_cards).last(), QStringLiteral("概念12"));
        QCOMPARE(names(board.industry_capital_inflow_cards).at(3), QStringLiteral("主力4"));
        // Without a number, 线路 means that no reply has been shown in the section yet; several
        // tests below wait for it to change or check that it has not.
        for (QLabel *label :
             {board.label_mainland_src, board.label_hk_src, board.label_usa_src, board.label_industry_src,
              board.label_industry_capital_src, board.label_concept_src})
            QCOMPARE(label->text(), QStringLiteral("线路"));
        QCOMPARE(board.tabs_industry->currentIndex(), 0);
        QCOMPARE(board.tabs_industry->tabText(1), QStringLiteral("主力净流入"));
    }

    // The cards are built in turns after the board: replies that come before a section's cards
    // exist are kept and shown on them once they are built (a tab turned to gets its cards at
    // once), exactly as on a board whose cards were all there when the replies came.
    void replies_before_cards_are_shown_once_built()
    {
        // Route 2 of every market and of "涨跌幅" answers last, so both boards show the same route.
        for (const QString &path : {A2, HK2, US2, B2})
            service->service().set_delay(path, 150);
        // Turns a board into a list of texts, the cards first and the route labels last, so that
        // two boards can be compared as a whole. The card pointers are read at each call, which is
        // why it is called only on boards whose cards are built.
        auto everything = [](const RealtimeIndexWidget &board) {
            const QList<IndexCardWidget *> index_cards{
                board.card_szzs, board.card_szcz,  board.card_cybz,  board.card_bz50,   board.card_kc50,
                board.card_sz50, board.card_sz100, board.card_hs300, board.card_zz500,  board.card_zz1000,
                board.card_gzzs, board.card_qzzs,  board.card_hszs,  board.card_hsgqzs, board.card_hskjzs,
                board.card_dqs,  board.card_nsdk,  board.card_bp500};
            return board_reply_cases::shown({&index_cards, &board.industry_cards,
                                             &board.industry_capital_inflow_cards, &board.concept_cards},
                                            {board.label_mainland_src, board.label_hk_src,
                                             board.label_usa_src, board.label_industry_src,
                                             board.label_industry_capital_src, board.label_concept_src});
        };

        // The reference has all its cards before its first reply comes, and so shows what the
        // late-built board has to match.
        RealtimeIndexWidget reference;
        QTRY_VERIFY(reference.all_cards_built());
        // The spy listens on the network manager that all boards share and counts each request as
        // it ends, well or badly; one refresh of a board makes ten.
        QSignalSpy finished(net::ServiceClient::manager(), &QNetworkAccessManager::finished);
        reference.refresh();
        QTRY_COMPARE(finished.count(), 10);
        const QStringList expected = everything(reference);
        // A reference that still held placeholders would let the final comparison pass without
        // proving anything, so a filled card and a numbered label are checked first.
        QVERIFY(!expected.contains(QStringLiteral("概念1|--|--|--")));
        QCOMPARE(expected.last(), QStringLiteral("[线路1]"));

        RealtimeIndexWidget board;
        // Its cards wait (the first turn comes only from the event loop) while the replies come.
        auto *turns = board.findChild<CardTurns *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(turns);
        // Held before the event loop gets to run: the waiting below would otherwise also let the
        // turns build the cards.
        turns->hold();
        // The ten requests of the reference are dropped, so the next wait counts this board's
        // alone.
        finished.clear();
        board.refresh();
        QTRY_COMPARE(finished.count(), 10);
        // All replies are in, yet there is no card: the pointer is null and the list empty. The
        // labels keep the bare 线路 as well, since they name a route only when its figures are on
        // show.
        QVERIFY(!board.card_szzs);
        QVERIFY(board.concept_cards.isEmpty());
        QCOMPARE(board.label_mainland_src->text(), QStringLiteral("线路"));
        QCOMPARE(board.label_concept_src->text(), QStringLiteral("线路"));

        // Turning to the tab builds its cards within the call: the size is compared right after
        // it, with no return to the event loop and with the turns still held.
        board.tabs_industry->setCurrentIndex(2);
        QCOMPARE(board.concept_cards.size(), 12);
        QCOMPARE(board_reply_cases::shown({&board.concept_cards}, {board.label_concept_src}),
                 board_reply_cases::shown({&reference.concept_cards}, {reference.label_concept_src}));
        // The other sections did not come along with that tab; the index cards go on waiting for
        // their turn.
        QVERIFY(!board.card_szzs);

        turns->release();
        QTRY_VERIFY(board.all_cards_built());
        QCOMPARE(everything(board), expected);
    }

    // One route of a market answers, the other fails: the route label and the cards follow it.
    void one_route_data()
    {
        // Each row names the route that fails, the label to read and the card to look up. The
        // figures of the two routes differ (恒生国企指数 is 6123.78 on route 1 and 6122.78 on route 2),
        // so a card filled from the wrong route is noticed.
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected_route");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("change");
        // The card takes the caption from the row that filled it: 基金指数 replaces the placeholder
        // 北证50.
        QTest::newRow("A route 1: 基金指数 fills 北证50") << A2 << "mainland"
                                                          << "[线路1]"
                                                          << "card_bz50"
                                                          << "基金指数"
                                                          << "6012.78"
                                                          << "-3.12";
        // A change of zero carries a plus sign and two decimals, which sets a known zero apart
        // from an unknown figure shown as "--".
        QTest::newRow("A route 1: text figures") << A2 << "mainland"
                                                 << "[线路1]"
                                                 << "card_cybz"
                                                 << "创业板指"
                                                 << "1923.55"
                                                 << "+0.00";
        // Route 2 does not reach this card, so it remains a placeholder although its section is
        // labelled with route 2.
        QTest::newRow("A route 2: 企债 unreached") << A1 << "mainland"
                                                   << "[线路2]"
                                                   << "card_qzzs"
                                                   << "企债指数"
                                                   << "--"
                                                   << "--";
        QTest::newRow("A route 2") << A1 << "mainland"
                                   << "[线路2]"
                                   << "card_szzs"
                                   << "上证指数"
                                   << "3128.96"
                                   << "+12.85";
        QTest::newRow("HK route 1 short name") << HK2 << "hk"
                                               << "[线路1]"
                                               << "card_hsgqzs"
                                               << "恒生国企指数"
                                               << "6123.78"
                                               << "-23.10";
        // Route 2 uses a longer name for the index that route 1 calls 恒生国企指数; both names lead to
        // the same card, and the caption follows the route.
        QTest::newRow("HK route 2 long name") << HK1 << "hk"
                                              << "[线路2]"
                                              << "card_hsgqzs"
                                              << "恒生中国企业指数"
                                              << "6122.78"
                                              << "-23.10";
        // The price is used although the change beside it is "-": one unusable figure does not
        // spoil the rest of the row.
        QTest::newRow("HK route 2 dash is no figure") << HK1 << "hk"
                                                      << "[线路2]"
                                                      << "card_hskjzs"
                                                      << "恒生科技指数"
                                                      << "3820.09"
                                                      << "--";
        QTest::newRow("US route 1") << US2 << "usa"
                                    << "[线路1]"
                                    << "card_dqs"
                                    << "道琼斯"
                                    << "38765.43"
                                    << "-120.55";
        QTest::newRow("US route 2") << US1 << "usa"
                                    << "[线路2]"
                                    << "card_bp500"
                                    << "标普500"
                                    << "5125.67"
                                    << "+4.20";
    }
    void one_route()
    {
        QFETCH(QString, failing);
        QFETCH(QString, label);
        QFETCH(QString, expected_route);
        QFETCH(QString, field);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, change);
        fail(failing);
        RealtimeIndexWidget board;
        QTRY_VERIFY(board.all_cards_built());
        board.refresh();
        // Any label text other than "mainland" and "hk" picks the American label, so a misspelt
        // one in the table would not be noticed here.
        QLabel *route = label == QLatin1String("mainland") ? board.label_mainland_src
                        : label == QLatin1String("hk")     ? board.label_hk_src
                                                           : board.label_usa_src;
        QTRY_COMPARE(route->text(), expected_route);
        IndexCardWidget *card = board.card(field);
        QVERIFY(card);
        // A card without figures is compared with its own name, because no row has given it
        // another caption.
        QCOMPARE(card->lb_name->text(), value == QLatin1String("--") ? card->name : name);
        QCOMPARE(card->lb_value->text(), value);
        QCOMPARE(card->lb_increase_value->text(), change);
    }

    // Route-2 members with unusable figures: each such figure shows "--" ("-" included), never 0;
    // a reply that reaches no card leaves the route label as it was.
    void bad_members_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("route");
        // The member is an object under a known name, so it reaches its card: the label changes to
        // route 2 even though all three figures are unusable.
        QTest::newRow("HK dash")
            << HK2 << q("{'code':200,'data':{'恒生指数':{'price':'-','change':'-','change_percent':'-'}}}")
            << "card_hszs"
            << "--"
            << "--"
            << "[线路2]";
        QTest::newRow("US dash")
            << US2 << q("{'code':200,'data':{'道琼斯':{'price':'-','change':1,'change_percent':2}}}")
            << "card_dqs"
            << "--"
            << "+1.00"
            << "[线路2]";
        QTest::newRow("HK abc")
            << HK2 << q("{'code':200,'data':{'恒生指数':{'price':'abc','change':1,'change_percent':1}}}")
            << "card_hszs"
            << "--"
            << "+1.00"
            << "[线路2]";
        QTest::newRow("US null")
            << US2
            << q("{'code':200,'data':{'道琼斯':{'price':null,'change':1,'change_percent':1},"
                 "'纳斯达克':{'price':'12.5','change':1,'change_percent':1}}}")
            << "card_dqs"
            << "--"
            << "+1.00"
            << "[线路2]";
        // An object, a list and a boolean are not figures. The -0.04 inside the object is not dug
        // out, nor is true read as 1.
        QTest::newRow("US object figure") << US2
                                          << q("{'code':200,'data':{'道琼斯':{'price':{'value':-0.04},'"
                                               "change':[1],'change_percent':true}}}")
                                          << "card_dqs"
                                          << "--"
                                          << "--"
                                          << "[线路2]";
        // A known name is enough to reach the card, even when what stands behind it is a list or a
        // number; the card shows dashes and the label names the route.
        QTest::newRow("US member not an object")
            << US2 << q("{'code':200,'data':{'道琼斯':[1,2],'纳斯达克':5}}") << "card_dqs"
            << "--"
            << "--"
            << "[线路2]";
        // Here there are no names to look up at all, so no card is reached and the label keeps its
        // bare text.
        QTest::newRow("HK list in place of object")
            << HK2 << q("{'code':200,'data':[{'price':1}]}") << "card_hszs"
            << "--"
            << "--"
            << "线路";
    }
    void bad_members()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, change);
        QFETCH(QString, route);
        // The other route of the same market is switched off. Any path but HK2 is taken for the
        // American one, so rows of this table may use HK2 or US2 only.
        fail(path == HK2 ? HK1 : US1);
        service->service().set_reply(path, 200, body);
        RealtimeIndexWidget board;
        QTRY_VERIFY(board.all_cards_built());
        QSignalSpy finished(net::ServiceClient::manager(), &QNetworkAccessManager::finished);
        board.refresh();
        // The wait is for the requests and not for the label, since in the last row of the table
        // the label must not change.
        QTRY_COMPARE(finished.count(), 10);
        QLabel *label = path == HK2 ? board.label_hk_src : board.label_usa_src;
        QCOMPARE(label->text(), route);
        IndexCardWidget *card = board.card(field);
        QCOMPARE(card->lb_value->text(), value);
        QCOMPARE(card->lb_increase_value->text(), change);
        // The text of a JSON object must not end up on the card in place of a figure.
        QVERIFY(!card->lb_value->text().contains(QLatin1Char('{')));
    }

    // A row with missing or unreadable figures shows "--" for each of them, never 0.00; a known
    // change still colours the card.
    void missing_figures_show_dashes_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("tone");
        QTest::newRow("no figures") << q("{'名称':'上证指数'}") << "--"
                                    << "--"
                                    << "--" << QString();
        QTest::newRow("nulls") << q("{'名称':'上证指数','最新价':null,'涨跌额':null,'涨跌幅':null}") << "--"
                               << "--"
                               << "--" << QString();
        QTest::newRow("wrong types")
            << q("{'名称':'上证指数','最新价':{'value':3128.46},'涨跌额':[12.35],'涨跌幅':'涨'}") << "--"
            << "--"
            << "--" << QString();
        QTest::newRow("price only") << q("{'名称':'上证指数','最新价':3128.46}") << "3128.46"
                                    << "--"
                                    << "--" << QString();
        // The price comes as text and is read as a number. The change is missing, so the tone is
        // taken from the percentage: -0.4 gives "fall".
        QTest::newRow("change missing")
            << q("{'名称':'上证指数','最新价':'3128.46','涨跌幅':-0.4}") << "3128.46"
            << "--"
            << "-0.40%"
            << "fall";
        QTest::newRow("all figures") << q("{'名称':'上证指数','最新价':3128.46,'涨跌额':12.35,'涨跌幅':0.4}")
                                     << "3128.46"
                                     << "+12.35"
                                     << "+0.40%"
                                     << "rise";
    }
    void missing_figures_show_dashes()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, value);
        QFETCH(QString, change);
        QFETCH(QString, percent);
        QFETCH(QString, tone);
        // With route 2 down, the row under test is the only thing that can fill the card, and the
        // label's change to route 1 marks the moment it has.
        fail(A2);
        service->service().set_reply(A1, 200, "{\"code\":200,\"data\":[" + row + "]}");
        RealtimeIndexWidget board;
        QTRY_VERIFY(board.all_cards_built());
        board.refresh();
        QTRY_COMPARE(board.label_mainland_src->text(), QStringLiteral("[线路1]"));
        QCOMPARE(board.card_szzs->lb_name->text(), QStringLiteral("上证指数"));
        QCOMPARE(board.card_szzs->lb_value->text(), value);
        QCOMPARE(board.card_szzs->lb_increase_value->text(), change);
        QCOMPARE(board.card_szzs->lb_increase_percent->text(), percent);
        // isHidden() is true only for a widget that was hidden on purpose; the board is not shown
        // in this test, so isVisible() would be false in any case.
        QVERIFY(!board.card_szzs->lb_increase_value->isHidden());
        QVERIFY(!board.card_szzs->lb_increase_percent->isHidden());
        QCOMPARE(board.card_szzs->tone(), tone);
    }

    // A section's route label names the route whose figures it shows: a later reply of the other
    // route that reaches no card does not take the label.
    void route_label_follows_the_figures_shown_data()
    {
        QTest::addColumn<QByteArray>("late_route1");
        // In each row the reply is valid and has code 200 but gives no known card a figure: an
        // index the board does not know, rows that are not objects, or an object where route 1
        // sends a list.
        QTest::newRow("unknown names") << q("{'code':200,'data':[{'名称':'恒生综合指数','最新价':1}]}");
        QTest::newRow("rows not objects") << q("{'code':200,'data':[1,'恒生指数',null]}");
        QTest::newRow("object for list") << q("{'code':200,'data':{'恒生指数':{'最新价':1}}}");
    }
    void route_label_follows_the_figures_shown()
    {
        QFETCH(QByteArray, late_route1);
        ServiceFault late;
        late.status = 200;
        late.body = late_route1;
        late.delay_ms = 300; // route 1 answers after route 2
        service->service().set_fault(HK1, late);
        RealtimeIndexWidget board;
        QTRY_VERIFY(board.all_cards_built());
        QSignalSpy finished(net::ServiceClient::manager(), &QNetworkAccessManager::finished);
        board.refresh();
        // The late reply is meant to change nothing that could be waited for, so the test counts
        // finished requests until all ten are in.
        QTRY_COMPARE(finished.count(), 10);
        // Proves that route 1 was really asked, and the label was not right merely because its
        // request was missing.
        QCOMPARE(service->service().request_count(HK1), 1);
        QCOMPARE(board.label_hk_src->text(), QStringLiteral("[线路2]"));
        // Caption and figure are route 2's as well: the late reply has neither taken the label nor
        // cleared the cards.
        QCOMPARE(board.card_hsgqzs->lb_name->text(), QStringLiteral("恒生中国企业指数"));
        QCOMPARE(board.card_hszs->lb_value->text(), QStringLiteral("17653.32"));
    }

    void failure_texts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        // The index and industry feeds use three endings: 失败 when the request itself fails, 异常
        // when the code is not the number 200, and 为空 when the code is good but the data is empty
        // or absent.
        QTest::newRow("HK 500") << HK1 << 500 << q("{}") << "查询港股指数失败。";
        QTest::newRow("HK code as text")
            << HK2 << 200 << q("{'code':'200','data':{'x':1}}") << "查询港股指数异常。";
        QTest::newRow("US empty data") << US1 << 200 << q("{'code':200,'data':[]}") << "查询美股指数为空。";
        QTest::newRow("US code 500") << US2 << 200 << q("{'code':500,'message':'x'}") << "查询美股指数异常。";
        QTest::newRow("board 404") << B1 << 404 << q("{}") << "查询行业板块失败。";
        QTest::newRow("board no data") << B2 << 200 << q("{'code':200}") << "查询行业板块为空。";
        // The two fund flows word their errors differently: they pass on the service's message, or
        // 未知错误 if there is none, and tell an unreadable reply from a failed request.
        QTest::newRow("flow message")
            << FLOW << 200 << q("{'code':500,'message':'维护中'}") << "行业资金流接口返回错误: 维护中";
        QTest::newRow("concept no message")
            << CONCEPT << 200 << q("{'code':404}") << "概念资金流接口返回错误: 未知错误";
        QTest::newRow("flow not JSON")
            << FLOW << 200 << QByteArray("<html>") << "解析行业资金流数据异常:(返回内容不是有效的 JSON)";
        QTest::newRow("concept 500") << CONCEPT << 500 << q("{}")
                                     << "请求概念资金流数据失败: 服务器内部错误（HTTP 500）";
    }
    void failure_texts()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        service->service().set_reply(path, status, body);
        RealtimeIndexWidget board;
        QTRY_VERIFY(board.all_cards_built());
        QSignalSpy spy(&board, &BasicWidget::status_bar_text_changed);
        board.refresh();
        // One feed is broken and nine work, so exactly one text is expected; the working ones must
        // not report anything.
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), text);
    }

    // Fund flow: the highest 净额 first (ties in reply order), the lowest in the second half; rows
    // without a usable 净额 (missing, null, not a number) are not ranked; unreached cards are
    // placeholders.
    void fund_flow_halves()
    {
        // Four of the eight rows can be ranked: A with 1, B and C with 3, and F with the text
        // '2.5'. D is null, E is not a number, G has no 净额, and H is 'nan', which a number parser
        // may accept but which has no place in an order.
        service->service().set_reply(FLOW, 200,
                                     q("{'code':200,'data':["
                                       "{'行业':'A','流入资金':10,'净额':1,'行业-涨跌幅':0.5},{'行业':'B','"
                                       "流入资金':10,'净额':3,'行业-涨跌幅':1},"
                                       "{'行业':'C','流入资金':10,'净额':3,'行业-涨跌幅':1},{'行业':'D','"
                                       "流入资金':10,'净额':null,'行业-涨跌幅':1},"
                                       "{'行业':'E','流入资金':10,'净额':'abc','行业-涨跌幅':1},{'行业':'F','"
                                       "流入资金':'7.5','净额':'2.5','行业-涨跌幅':1},"
                                       "{'行业':'G','流入资金':10,'行业-涨跌幅':-1},{'行业':'H','流入资金':"
                                       "10,'净额':'nan','行业-涨跌幅':1}]}"));
        RealtimeIndexWidget board;
        QTRY_VERIFY(board.all_cards_built());
        board.refresh();
        QTRY_COMPARE(board.label_industry_capital_src->text(), QStringLiteral("[线路1]"));
        // The first six cards run from the highest down: B, C, F, A and two placeholders. The last
        // six run from the lowest up: A, F, B, C and two placeholders. B stands before C in both
        // halves, so the second is sorted on its own and is not the first reversed, which would
        // give A, F, C, B.
        QCOMPARE(names(board.industry_capital_inflow_cards),
                 QStringList({"B", "C", "F", "A", "主力5", "主力6", "A", "F", "B", "C", "主力11", "主力12"}));
        // The third card is F, whose inflow came as the text '7.5' and is shown with two decimals.
        QCOMPARE(board.industry_capital_inflow_cards.at(2)->lb_value->text(), QStringLiteral("7.50"));
        QCOMPARE(board.industry_capital_inflow_cards.at(4)->lb_increase_value->text(), QStringLiteral("--"));
    }

    // Route 2 with three rows after route 1 with 90: cards 3-5 and 9-11 go back to placeholders.
    void shorter_later_route_resets_unreached_cards()
    {
        // Route 2 is down for the first load, so its reply cannot shorten the list before the test
        // does.
        fail(B2);
        RealtimeIndexWidget board;
        QTRY_VERIFY(board.all_cards_built());
        board.refresh();
        QTRY_COMPARE(board.label_industry_src->text(), QStringLiteral("[线路1]"));
        // A missing placeholder caption shows that the fourth card was really filled; only then
        // does its return to 行业4 mean anything.
        QVERIFY(!names(board.industry_cards).contains(QStringLiteral("行业4")));

        // The routes change places for the second load on the same board: route 1 now fails, and
        // route 2 brings three rows.
        fail(B1);
        service->service().set_reply(
            B2, 200,
            q("{'code':200,'data':[{'板块名称':'甲','涨跌幅':1.5},{'板块名称':'乙','涨跌幅':-2},"
              "{'涨跌幅':'0.5'}]}"));
        board.refresh();
        QTRY_COMPARE(board.label_industry_src->text(), QStringLiteral("[线路2]"));
        // Three rows fill the first three cards of each half. The first half has them in the
        // reply's order here; the second has the lowest first: 乙 (-2), the row without a name
        // (0.5), 甲 (1.5). The nameless row gets an empty caption and not a placeholder, since it
        // does have a figure.
        QCOMPARE(names(board.industry_cards), QStringList({"甲", "乙", "", "行业4", "行业5", "行业6", "乙",
                                                           "", "甲", "行业10", "行业11", "行业12"}));
        QCOMPARE(board.industry_cards.at(0)->lb_value->text(), QStringLiteral("+1.50%"));
        QCOMPARE(board.industry_cards.at(3)->lb_value->text(), QStringLiteral("--"));
        // The colour goes together with the figures; a tone left over from the first load would
        // mark a card that shows "--".
        QVERIFY(board.industry_cards.at(3)->tone().isEmpty());
    }

    void wrong_kind_rows_change_no_card_data() { board_reply_cases::add_wrong_kind_rows(); }

    // A reply whose rows are all of the wrong kind for a tab is a reply without a board: on each of
    // the three tabs every card and route label stays as the load before left it; the two routes of
    // "涨跌幅" each say "查询行业板块为空。", the fund flows say nothing.
    void wrong_kind_rows_change_no_card()
    {
        RealtimeIndexWidget board;
        QTRY_VERIFY(board.all_cards_built());
        board_reply_cases::check_wrong_kind_rows(
            service->service(), board, 10, [](const QList<IndexCardWidget *> &cards) {
                // Tells whether a tab has been filled: the placeholder captions end in the card's
                // number, so the twelfth card no longer ends in "12" once a row of the reply is on
                // it.
                return !cards.last()->lb_name->text().endsWith(QStringLiteral("12"));
            });
    }

    // A second refresh abandons the first one's request; only the second's data is shown.
    void second_refresh_supersedes_first()
    {
        // With route 2 failing, the label can turn to route 1 only through an answer from B1, and
        // the only request answered there is the second.
        fail(B2);
        service->service().set_no_answer(B1, 1);
        RealtimeIndexWidget board;
        QTRY_VERIFY(board.all_cards_built());
        board.refresh();
        // The first request has to be at the service and hanging before the second refresh starts;
        // otherwise the unanswered turn could fall to the wrong one.
        QVERIFY(service->wait_for_requests(1, 5000, B1));
        board.refresh();
        QTRY_COMPARE(board.label_industry_src->text(), QStringLiteral("[线路1]"));
        // Both refreshes reached the service: the second sent a request of its own and did not
        // wait for the one still open.
        QCOMPARE(service->service().request_count(B1), 2);
        QVERIFY(!names(board.industry_cards).contains(QStringLiteral("行业1")));
    }

    // Both A-share routes hang: the board's eight other requests reach the service at once and fill
    // their cards and labels long before the hung routes' time-out; the A-share cards wait alone.
    void hung_routes_hold_up_only_themselves()
    {
        // Without a count the fault holds for every request to the path, unlike the single hung
        // request in the test before.
        service->service().set_no_answer(A1);
        service->service().set_no_answer(A2);
        // A picture of the board for a look by eye (only with TAMREL_SHOT_DIR set).
        const QString dir = qEnvironmentVariable("TAMREL_SHOT_DIR");
        RealtimeIndexWidget board;
        QTRY_VERIFY(board.all_cards_built());
        if (!dir.isEmpty()) {
            board.resize(760, 900);
            board.show();
        }
        QElapsedTimer clock;
        clock.start();
        board.refresh();
        // The five labels outside the A-share section are awaited together. The mainland label is
        // left out, as its routes never answer here.
        QTRY_VERIFY_WITH_TIMEOUT(board.label_concept_src->text() != QStringLiteral("线路") &&
                                     board.label_hk_src->text() != QStringLiteral("线路") &&
                                     board.label_usa_src->text() != QStringLiteral("线路") &&
                                     board.label_industry_src->text() != QStringLiteral("线路") &&
                                     board.label_industry_capital_src->text() != QStringLiteral("线路"),
                                 5000);
        // The hung routes are in this list too: they were sent like the others and asked once, not
        // repeated while they hang.
        for (const QString &path : {A1, A2, HK1, HK2, US1, US2, B1, B2, FLOW, CONCEPT})
            QCOMPARE(service->service().request_count(path), 1);
        // A label may change although a card has an unusable figure, so the price of each index
        // card is looked at as well.
        for (const IndexCardWidget *card : {board.card_hszs, board.card_hsgqzs, board.card_hskjzs,
                                            board.card_dqs, board.card_nsdk, board.card_bp500})
            QVERIFY2(card->lb_value->text() != QStringLiteral("--"), qPrintable(card->name));
        QVERIFY(!names(board.industry_cards).contains(QStringLiteral("行业1")));
        QVERIFY(!names(board.industry_capital_inflow_cards).contains(QStringLiteral("主力1")));
        QVERIFY(!names(board.concept_cards).contains(QStringLiteral("概念1")));
        // The A-share section has neither figures nor a failure to show yet, so it is still as it
        // was built.
        QCOMPARE(board.label_mainland_src->text(), QStringLiteral("线路"));
        QCOMPARE(board.card_szzs->lb_value->text(), QStringLiteral("--"));
        // The time and the picture are for a person's eye; without the variable neither is
        // produced and the test rests on the checks above.
        if (!dir.isEmpty()) {
            qInfo("the other cards filled after %lld ms", static_cast<long long>(clock.elapsed()));
            QVERIFY(board.grab().save(dir + QStringLiteral("/board_a_share_routes_hung.png")));
        }
    }

    // The board's ten feeds go out together when 刷新 is pressed: whichever of them hang (here with
    // no time-out to free them), every other one reaches the service and fills its cards while they
    // still hang, however many the board holds hung.
    void working_feeds_pass_hung_ones_data()
    {
        // Rows added here must hang all four A-share and Hong Kong feeds and leave the concept
        // flow working, because the checks at the end of the test rely on both.
        QTest::addColumn<QStringList>("hung");
        QTest::newRow("A-share and Hong Kong feeds hung") << QStringList{A1, A2, HK1, HK2};
        QTest::newRow("every feed but the concept flow hung")
            << QStringList{A1, A2, HK1, HK2, US1, US2, B1, B2, FLOW};
    }
    void working_feeds_pass_hung_ones()
    {
        QFETCH(QStringList, hung);
        for (const QString &path : hung)
            service->service().set_no_answer(path);
        // Set before the page sends anything, so that the hung requests stay open through the
        // whole test; cleanup() puts the usual time-out back.
        net::ServiceClient::set_default_timeout(0);
        // The whole page is used, not the board alone, so the feeds go out by the real button and
        // next to the requests of the page's other children.
        MarketIndexWidget page(nullptr);
        RealtimeIndexWidget *board = page.widget_market_index;
        QTRY_VERIFY(board->all_cards_built());
        page.findChild<QPushButton *>(QStringLiteral("btn_refresh"))->click();
        const QStringList feeds{A1, A2, HK1, HK2, US1, US2, B1, B2, FLOW, CONCEPT};
        for (const QString &path : feeds) {
            if (!hung.contains(path))
                QVERIFY2(service->wait_for_requests(1, 20000, path), qPrintable(path));
        }
        // The concept flow works in both rows; a filled card shows that its reply was not only
        // sent for but also displayed.
        QTRY_VERIFY_WITH_TIMEOUT(!names(board->concept_cards).contains(QStringLiteral("概念1")), 20000);
        // US1 stands for a whole group: when it works, the other American route, both industry
        // routes and the fund flow work too, as in the first row. A row that hangs just some of
        // these would need checks of its own.
        if (!hung.contains(US1)) {
            QTRY_VERIFY_WITH_TIMEOUT(board->label_usa_src->text() != QStringLiteral("线路"), 20000);
            QTRY_VERIFY_WITH_TIMEOUT(board->label_industry_src->text() != QStringLiteral("线路"), 20000);
            QTRY_VERIFY_WITH_TIMEOUT(
                !names(board->industry_capital_inflow_cards).contains(QStringLiteral("主力1")), 20000);
        }
        // The hung ones are still open: none has ended, and each was asked once.
        for (const QString &path : hung)
            QCOMPARE(service->service().request_count(path), 1);
        // These sections hang in both rows, so their label and prices must still be the
        // placeholders after the working feeds have been shown.
        QCOMPARE(board->label_mainland_src->text(), QStringLiteral("线路"));
        QCOMPARE(board->card_szzs->lb_value->text(), QStringLiteral("--"));
        QCOMPARE(board->card_hszs->lb_value->text(), QStringLiteral("--"));
    }

    void more_button_asks_the_host()
    {
        // The board stands alone here, without page or host. It only emits a signal; turning that
        // into a page change is left to whoever owns the board.
        RealtimeIndexWidget board;
        QTRY_VERIFY(board.all_cards_built());
        QSignalSpy spy(&board, &RealtimeIndexWidget::more_industry_requested);
        QPushButton *more = nullptr;
        for (QPushButton *button : board.findChildren<QPushButton *>())
            if (button->text() == QLatin1String(">>"))
                more = button;
        // QVERIFY leaves the function when the button is not found, so the click below does not go
        // through a null pointer.
        QVERIFY(more);
        more->click();
        QCOMPARE(spy.size(), 1);
    }
};

// As the test class with its Q_OBJECT is declared in this .cpp, its moc output has to be included
// here, after the class.
QTEST_MAIN(TestRealtimeIndexWidget)
#include "tst_realtime_index_widget.moc"
