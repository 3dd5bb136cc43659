// The market overview page and its news list: the date line, what a refresh asks, the children's
// reports on the page's signals, ">>" through the host, the news sources and their fallback,
// the 20-item cap, link safety and a superseded refresh.
#include "market_index/market_index_widget.h"
#include "market_index/modules/market_news_widget.h"
#include "market_index/modules/realtime_index_widget.h"

#include "common/clock.h"
#include "components/index_card.h"
#include "components/page_host.h"

#include "client_idle.h"
#include "local_service_fixture.h"
#include "quoted_json.h"

#include <QDesktopServices>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

// The news list asks CX first and turns to EM when CX brings no usable list. The tests below set
// replies on these two paths and count the requests that reach each.
const QString CX = QStringLiteral("/index/stock_news_main_cx");
const QString EM = QStringLiteral("/index/stock_news_em");

// The ten feeds of the real-time board.
const QStringList BOARD_PATHS{
    QStringLiteral("/stock_index/stock_zh_index_spot_sina"),
    QStringLiteral("/stock_index/a_stock_index_from_sina"),
    QStringLiteral("/stock_index/stock_hk_index_spot_sina"),
    QStringLiteral("/stock_index/hk_stock_index_from_em"),
    QStringLiteral("/stock_index/index_global_spot_em"),
    QStringLiteral("/stock_index/usa_stock_index_from_em"),
    QStringLiteral("/stock_index/stock_board_industry_summary_ths"),
    QStringLiteral("/stock_index/stock_board_industry_name_em"),
    QStringLiteral("/stock_index/stock_fund_flow_industry"),
    QStringLiteral("/stock_index/stock_fund_flow_concept"),
};

// Plays the window around the page. Only show_page() leaves a trace: each key is appended to shown
// in call order, so a test can tell both which page was asked for and how often. The status calls
// do nothing, and there is no user, token or host widget.
class RecordingHost : public PageHost
{
public:
    QStringList shown;
    void update_status_bar(const QString &) override {}
    void update_status_bar_progress(const QString &, int) override {}
    void finish_status_bar_progress() override {}
    void show_page(const QString &tab_key) override { shown.append(tab_key); }
    QString access_token() const override { return {}; }
    QVariantMap signed_in_user() const override { return {}; }
    QString data_context() const override { return {}; }
    QWidget *host_widget() override { return nullptr; }
};

// Takes the place of the desktop's browser. QDesktopServices calls its handler by slot name
// through the meta-object, so the class needs Q_OBJECT, and open() must remain a slot of that name
// taking a QUrl.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

class TestMarketIndexWidget : public QObject
{
    Q_OBJECT

    std::unique_ptr<LocalServiceFixture> service;
    UrlCatcher catcher;

private slots:
    void initTestCase()
    {
        // "file" is caught along with the web schemes: a local link opened by mistake then lands
        // in catcher.opened and fails the test, instead of starting a program on the desktop.
        for (const char *scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    }
    void cleanupTestCase()
    {
        // The handlers point at catcher, a member of this object, so they are taken away while it
        // still exists.
        for (const char *scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    void init()
    {
        service = std::make_unique<LocalServiceFixture>();
        QVERIFY(service->isValid());
        catcher.opened.clear();
    }
    void cleanup()
    {
        service.reset();
        // Qt Test runs cleanup() after a failed test too, so the time fixed by date_line() does
        // not carry over into the tests that follow.
        Clock::reset();
    }

    void date_line_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("line");
        // The rows take the last minute and the first minute of a day, months and days that need a
        // leading zero (05月, 03月01日), and Sunday, which is written 星期日 and not with a number.
        QTest::newRow("tuesday") << QDateTime(QDate(2026, 5, 26), QTime(23, 59))
                                 << "今天是 2026年05月26日 星期二";
        QTest::newRow("sunday") << QDateTime(QDate(2026, 3, 1), QTime(0, 0))
                                << "今天是 2026年03月01日 星期日";
        QTest::newRow("monday") << QDateTime(QDate(2026, 11, 30), QTime(8, 0))
                                << "今天是 2026年11月30日 星期一";
    }
    void date_line()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, line);
        // The clock is fixed before the page is built, because the date line is compared without
        // any refresh.
        Clock::set_fixed(now);
        MarketIndexWidget page(nullptr);
        QCOMPARE(page.label_curr_date->text(), line);
        // One day later by the clock, a refresh leaves the line as it was: for the first row it
        // still reads 05月26日 and not 05月27日. The date belongs to the building of the page, not to
        // its refreshes.
        Clock::set_fixed(now.addDays(1));
        page.refresh();
        QCOMPARE(page.label_curr_date->text(), line);
    }

    // A refresh asks all three children; their reports reach the page's own signals; ">>" goes
    // through the host.
    void refresh_forwards_and_opens_distribution()
    {
        RecordingHost host;
        // A failing feed gives the board something to report, so that there is a known text to
        // look for on the page's own signal.
        service->service().set_reply(QStringLiteral("/stock_index/stock_hk_index_spot_sina"), 500, q("{}"));
        MarketIndexWidget page(&host);
        QSignalSpy texts(&page, &BasicWidget::status_bar_text_changed);
        QSignalSpy finished(&page, &BasicWidget::status_bar_progress_finished);
        // Building the page sends nothing by itself; without this check the waits below could be
        // met by requests that the button did not cause.
        QCOMPARE(service->service().request_count(), 0);
        page.findChild<QPushButton *>(QStringLiteral("btn_refresh"))->click();
        // One path is awaited from each child: CX belongs to the news list, the concept flow to
        // the board, and the trade date to neither of them.
        QVERIFY(service->wait_for_requests(1, 5000, QStringLiteral("/fund/trade_date")));
        QVERIFY(service->wait_for_requests(1, 5000, CX));
        QVERIFY(service->wait_for_requests(1, 5000, QStringLiteral("/stock_index/stock_fund_flow_concept")));
        // The spy holds one argument list per emission, so this looks for an emission carrying
        // exactly this text, whatever else the children report before or after it.
        QTRY_VERIFY(texts.contains({QStringLiteral("查询港股指数失败。")}));
        QTRY_VERIFY(!finished.isEmpty());
        QTRY_COMPARE(page.widget_market_news->lv_news->count(), MarketNewsWidget::MAX_NEWS_COUNT);

        // findChildren() also goes down into the child widgets, so every ">>" on the page is
        // pressed, wherever it sits.
        for (QPushButton *button : page.findChildren<QPushButton *>())
            if (button->text() == QLatin1String(">>"))
                button->click();
        // The comparison is with the whole list: it fails if no button reached the host, and also
        // if one press asked for the page twice.
        QCOMPARE(host.shown, QStringList{QStringLiteral("market_distribution_widget")});
        QCOMPARE(page.get_main_window(), &host);

        MarketIndexWidget orphan(nullptr);
        for (QPushButton *button : orphan.findChildren<QPushButton *>())
            if (button->text() == QLatin1String(">>"))
                button->click(); // no host: nothing happens
    }

    // A first load that fails leaves the board's placeholders in sight: captions, "--" and the tab
    // titles drawn in a colour that stands out from the page's black.
    void failed_first_load_shows_the_placeholders()
    {
        // With all ten feeds failing there is no route left that could put a figure on a card, so
        // what is seen later can only be the placeholders.
        for (const QString &path : BOARD_PATHS)
            service->service().set_reply(path, 500, q("{}"));
        RecordingHost host;
        MarketIndexWidget page(&host);
        page.resize(1088, 800);
        // The page is really shown, so that layouts and styles are applied before its parts are
        // grabbed as pictures.
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.refresh();
        for (const QString &path : BOARD_PATHS)
            QVERIFY(service->wait_for_requests(1, 5000, path));

        // Counts the pixels whose grey level is above 96 on a scale of 0 to 255. qGray() weighs
        // the channels (11, 16 and 5 parts of 32): white gives 255 and counts, while pure red
        // gives 87 and does not. Text drawn in black or near it therefore yields 0.
        auto bright_pixels = [](const QImage &image) {
            int bright = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    bright += qGray(image.pixel(x, y)) > 96 ? 1 : 0;
            return bright;
        };
        RealtimeIndexWidget *board = page.widget_market_index;
        QTRY_VERIFY(board->all_cards_built());
        // The tab titles, inside their frames.
        QTabBar *bar = board->tabs_industry->tabBar();
        // Four pixels are cut from every side, so a bright frame line cannot pass for a title: of
        // a tab 100 x 30 pixels in size, the inner 92 x 22 are looked at.
        for (int i = 0; i < bar->count(); ++i)
            QVERIFY2(bright_pixels(bar->grab(bar->tabRect(i).adjusted(4, 4, -4, -4)).toImage()) > 0,
                     qPrintable(bar->tabText(i)));
        // The second tab is brought to the front because the last card checked below belongs to
        // it.
        board->tabs_industry->setCurrentIndex(1);
        for (IndexCardWidget *card : {board->card_szzs, board->card_hszs, board->card_bp500,
                                      board->industry_capital_inflow_cards.last()}) {
            QCOMPARE(card->lb_value->text(), QStringLiteral("--"));
            // Each label is grabbed alone; a readable caption cannot make up for a value drawn in
            // the background's colour.
            for (QLabel *label : {card->lb_name, card->lb_value}) {
                QVERIFY2(bright_pixels(label->grab().toImage()) > 0,
                         qPrintable(card->name + QLatin1Char(' ') + label->text()));
            }
        }
    }

    // A huge index figure is written in exponent form within its card: the board's column keeps
    // the width it has with ordinary figures.
    void huge_figure_keeps_the_board_column_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("percent");
        // Only the price is huge here; the other two figures keep their usual form, so the
        // exponent form is chosen figure by figure.
        QTest::newRow("level 1e20") << q("{'名称':'上证指数','最新价':1e20,'涨跌额':12.35,'涨跌幅':0.4}")
                                    << "1.00e+20"
                                    << "+12.35"
                                    << "+0.40%";
        // The largest double is about 1.8e308, so -1.7e308 is still finite. The sign stays in
        // front, and the percent sign follows the exponent.
        QTest::newRow("change and percent near the largest double")
            << q("{'名称':'上证指数','最新价':3128.46,'涨跌额':-1.7e308,'涨跌幅':-1e300}") << "3128.46"
            << "-1.70e+308"
            << "-1.00e+300%";
    }
    void huge_figure_keeps_the_board_column()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, value);
        QFETCH(QString, change);
        QFETCH(QString, percent);
        // The board as the stand-in fills it, but for its first card, whose figures route 1 alone
        // brings.
        const QString a1 = BOARD_PATHS.at(0);
        // If route 2 answered as well, it could overwrite the card after route 1, and the figures
        // shown would depend on which reply came last.
        service->service().set_reply(BOARD_PATHS.at(1), 500, q("{}"));
        service->service().set_reply(
            a1, 200,
            q("{'code':200,'data':[{'名称':'上证指数','最新价':3128.46,'涨跌额':12.35,'涨跌幅':0.4}]}"));
        RecordingHost host;
        MarketIndexWidget page(&host);
        page.resize(1632, 850);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // A QListWidget is not a QScrollArea, so the news list cannot be taken for the board's
        // column here.
        const QScrollArea *column = page.findChild<QScrollArea *>();
        QTRY_VERIFY(page.widget_market_index->all_cards_built());
        // The card pointer is read only after the cards are built; before that it is null.
        IndexCardWidget *card = page.widget_market_index->card_szzs;
        // All three texts are compared in one go, so the waits below end only when the whole row
        // is on the card.
        auto shows = [card](const QString &v, const QString &c, const QString &p) {
            return card->lb_value->text() == v && card->lb_increase_value->text() == c &&
                   card->lb_increase_percent->text() == p;
        };
        page.refresh();
        for (const QString &path : BOARD_PATHS)
            QVERIFY(service->wait_for_requests(1, 5000, path));
        QTRY_VERIFY(shows(QStringLiteral("3128.46"), QStringLiteral("+12.35"), QStringLiteral("+0.40%")));
        QTRY_VERIFY(client_idle()); // every reply in, the board laid out and its column fitted
        // The width with ordinary figures is measured on the same page and at the same window
        // size, so it is the only fair measure for the second load.
        const int ordinary = column->width();

        service->service().set_reply(a1, 200, "{\"code\":200,\"data\":[" + row + "]}");
        page.refresh();
        // The old figures cannot satisfy this wait: the first row differs from them in the price,
        // the second in change and percent, and shows() asks for all three.
        QTRY_VERIFY(shows(value, change, percent));
        QTRY_VERIFY(client_idle()); // every reply in, the board laid out again
        QCOMPARE(column->width(), ordinary);
        // Each figure is shown whole in its card.
        for (QLabel *label : {card->lb_value, card->lb_increase_value, card->lb_increase_percent})
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        // A picture is saved only when the variable is set. The row's tag becomes part of the file
        // name, so the two rows do not overwrite each other.
        if (const QString dir = qEnvironmentVariable("TAMREL_SHOT_DIR"); !dir.isEmpty())
            page.grab().save(dir + QStringLiteral("/board_huge_figure_%1.png").arg(QTest::currentDataTag()));
    }

    // The board's three tabs are all in sight at the window sizes the program opens with: none is
    // hidden behind scroll arrows or cut off by the column.
    void board_tabs_in_sight_data()
    {
        QTest::addColumn<QSize>("size");
        // The tags name the screen, the values the window. Each width is 85% of the screen's: 1088
        // of 1280, 1632 of 1920, and 870 of 1024 (870.4 without its fraction).
        QTest::newRow("1280 x 1024 screen") << QSize(1088, 800);
        QTest::newRow("1920 x 1080 screen") << QSize(1632, 850);
        QTest::newRow("1024 x 768 screen") << QSize(870, 600);
    }
    void board_tabs_in_sight()
    {
        QFETCH(QSize, size);
        RecordingHost host;
        MarketIndexWidget page(&host);
        page.resize(size);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTabBar *bar = page.widget_market_index->tabs_industry->tabBar();
        const QWidget *viewport = page.findChild<QScrollArea *>()->viewport();
        // Across: the column may end above the tabs on a low window, never beside them.
        auto across = [viewport](const QWidget *widget, const QRect &rect) {
            // Both sides are brought to global coordinates, as the widget may lie several parents
            // below the viewport.
            const QRect visible(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
            const int left = widget->mapToGlobal(rect.topLeft()).x();
            // QRect::right() is the last column inside, left + width - 1, so the same -1 is needed
            // here. With a viewport from 100 and 400 wide, right() is 499, and a tab at 450 that
            // is 50 wide just fits.
            return left >= visible.left() && left + rect.width() - 1 <= visible.right();
        };
        // Once every card is built and the column fitted to them.
        QTRY_VERIFY(page.widget_market_index->all_cards_built());
        for (int i = 0; i < bar->count(); ++i) {
            // A tab bar too narrow for its tabs puts the rest outside its own rectangle; the next
            // check covers the other case, a bar that is wide enough but is itself cut by the
            // column.
            QTRY_VERIFY2(bar->rect().contains(bar->tabRect(i)), qPrintable(bar->tabText(i)));
            QTRY_VERIFY2(across(bar, bar->tabRect(i)), qPrintable(bar->tabText(i)));
        }
        // The cards are not cut by the column either.
        const QWidget *card = page.widget_market_index->card_cybz;
        QTRY_VERIFY(across(card, card->rect()));
    }

    // The primary source fills the list (first 20 in order); without news from it the secondary.
    void news_sources_data()
    {
        QTest::addColumn<int>("cx_status");
        QTest::addColumn<QByteArray>("cx_body");
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::newRow("cx 25 records")
            << 0 << QByteArray() << "财新数据" << 20 << "第1条财经要闻:样例市场今日成交活跃,板块轮动加快。";
        QTest::newRow("cx empty") << 200 << q("{'code':200,'data':[]}") << "东方财富网" << 8
                                  << "东财快讯1:样例指数午后震荡走高";
        QTest::newRow("cx 500") << 500 << q("{}") << "东方财富网" << 8 << "东财快讯1:样例指数午后震荡走高";
        QTest::newRow("cx not JSON") << 200 << QByteArray("<") << "东方财富网" << 8
                                     << "东财快讯1:样例指数午后震荡走高";
        // The code must be the number 200; the text '200' counts as a failed reply even though the
        // record beside it is usable.
        QTest::newRow("cx code as text") << 200 << q("{'code':'200','data':[{'summary':'x'}]}")
                                         << "东方财富网" << 8 << "东财快讯1:样例指数午后震荡走高";
        QTest::newRow("cx data object") << 200 << q("{'code':200,'data':{'summary':'x'}}") << "东方财富网"
                                        << 8 << "东财快讯1:样例指数午后震荡走高";
        // Neither an object without a summary nor the bare number 5 is dropped: both become items,
        // the first with empty text. Since the list is not empty, the primary source is kept and
        // EM is not used.
        QTest::newRow("record without text")
            << 200 << q("{'code':200,'data':[{'url':'https://a.example/1'}, 5]}") << "财新数据" << 2 << "";
    }
    void news_sources()
    {
        QFETCH(int, cx_status);
        QFETCH(QByteArray, cx_body);
        QFETCH(QString, source);
        QFETCH(int, count);
        QFETCH(QString, first);
        if (cx_status)
            service->service().set_reply(CX, cx_status, cx_body);
        MarketNewsWidget news;
        news.refresh();
        // Only the count is awaited. Source label and first text are compared right after it, so
        // they have to change together with the list.
        QTRY_COMPARE(news.lv_news->count(), count);
        QCOMPARE(news.label_news_source->text(), QStringLiteral("数据来源:") + source);
        QCOMPARE(news.lv_news->item(0)->text(), first);
    }

    // Both sources failing leave the earlier list; links open only when they are web addresses.
    void links_and_failures()
    {
        MarketNewsWidget news;
        news.refresh();
        QTRY_COMPARE(news.lv_news->count(), 20);
        // The signal is emitted directly, which spares the test a shown window and a mouse click.
        emit news.lv_news->itemClicked(news.lv_news->item(2)); // file:///etc/passwd
        QVERIFY(catcher.opened.isEmpty());
        emit news.lv_news->itemClicked(news.lv_news->item(0));
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl(QStringLiteral("https://news.example.com/cx/1000.html"))});

        // The two sources fail in different ways: CX with an HTTP error, EM with a good status and
        // code but null for its list.
        service->service().set_reply(CX, 500, q("{}"));
        service->service().set_reply(EM, 200, q("{'code':200,'data':null}"));
        news.refresh();
        // EM is asked only after CX has failed, so its request shows that the second refresh has
        // got past the primary source; CX then stands at 2, one request for each refresh.
        QVERIFY(service->wait_for_requests(1, 5000, EM));
        QTRY_COMPARE(service->service().request_count(CX), 2);
        QCOMPARE(news.lv_news->count(), 20);
        QCOMPARE(news.new_source, QStringLiteral("财新数据"));
    }

    // A news link that no browser opens says so in the status bar, as plain text.
    void unopened_link_says_so_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("text");
        QTest::newRow("not a web address") << q("{'summary':'a','url':'file:///etc/passwd'}")
                                           << "无法在浏览器中打开新闻链接：file:///etc/passwd";
        QTest::newRow("no host") << q("{'summary':'a','url':'https://'}")
                                 << "无法在浏览器中打开新闻链接：https://";
        QTest::newRow("no link") << q("{'summary':'a'}") << "这条新闻没有链接。";
        // An object in place of the address is treated as no link at all; the address inside it is
        // not dug out.
        QTest::newRow("link not a text")
            << q("{'summary':'a','url':{'href':'https://a.example'}}") << "这条新闻没有链接。";
    }
    void unopened_link_says_so()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, text);
        service->service().set_reply(CX, 200, "{\"code\":200,\"data\":[" + record + "]}");
        RecordingHost host;
        MarketIndexWidget page(&host);
        QSignalSpy texts(&page, &BasicWidget::status_bar_text_changed);
        page.refresh();
        QListWidget *list = page.widget_market_news->lv_news;
        QTRY_COMPARE(list->count(), 1);
        // The refresh of the whole page may have reported texts of its own. Emptying the spy just
        // before the click leaves the click's text alone in it.
        texts.clear();
        emit list->itemClicked(list->item(0));
        QVERIFY(catcher.opened.isEmpty());
        QCOMPARE(texts.size(), 1);
        QCOMPARE(texts.first().first().toString(), text);
    }

    // An em item opens its 新闻链接.
    void em_link()
    {
        service->service().set_reply(CX, 200, q("{'code':200,'data':[]}"));
        MarketNewsWidget news;
        news.refresh();
        QTRY_COMPARE(news.lv_news->count(), 8);
        emit news.lv_news->itemClicked(news.lv_news->item(1));
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl(QStringLiteral("https://news.example.com/em/2001.html"))});
    }

    // A refresh supersedes the one before it: the fallback of the first never replaces the list of
    // the second.
    void superseded_refresh()
    {
        service->service().set_reply(CX, 200, q("{'code':200,'data':[]}"), 1);
        service->service().set_no_answer(EM, 1);
        MarketNewsWidget news;
        news.refresh();
        // The second refresh must start while the first is inside its fallback, so the test waits
        // until EM has been asked.
        QVERIFY(service->wait_for_requests(1, 5000, EM));
        news.refresh();
        QTRY_COMPARE(news.lv_news->count(), 20);
        QCOMPARE(news.new_source, QStringLiteral("财新数据"));
        // The one EM request is the first refresh's; the second had its news from CX and needed no
        // fallback.
        QCOMPARE(service->service().request_count(EM), 1);
    }
};

// The macro supplies main() with the application object that widgets need. The moc output is
// included after it because classes with Q_OBJECT are declared in this .cpp.
QTEST_MAIN(TestMarketIndexWidget)
#include "tst_market_index_widget.moc"
