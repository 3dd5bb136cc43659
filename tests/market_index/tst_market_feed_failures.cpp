// The feeds of 市场首页 and 市场行情, opened from the main window's menu: a group of index cards,
// a board tab or the 上证指数 chart all of whose routes fail says so over its own figures (its
// reason, the old figures covered, no box), and a click there asks its routes again, the chosen
// tab kept; a view one of whose two routes answers shows it, the other's failure on the status
// line only, until the view loads again. A failure that comes while the cards are still being built
// is seen at once, whole.
#include "../main_interface/main_window_harness.h"

#include "quoted_json.h"

#include "common/clock.h"
#include "components/basic_widget.h"
#include "components/index_card.h"
#include "components/view_load.h"
#include "components/view_notice.h"
#include "market_index/card_turns.h"
#include "market_index/feed_view.h"
#include "market_index/market_distribution_widget.h"
#include "market_index/market_index_widget.h"
#include "market_index/modules/realtime_index_widget.h"
#include "market_index/modules/shanghai_composite_index_trend_widget.h"

#include <QAction>
#include <QChart>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace {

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
const QString TRADE = QStringLiteral("/fund/trade_date");
const QString R1 = QStringLiteral("/index/index_zh_a_hist_min_em");
const QString R2 = QStringLiteral("/index/get_day_shang_zheng_trend");

// The views of the two pages a row names.
enum class View { AShare, HongKong, Usa, BoardChange, BoardInflow, BoardConcept, Trend };

// How the failing load comes: the page opened from the menu, or 刷新 over figures shown.
enum class When { Opening, Refresh };

// The notice of a failure shown on `view` (or on any widget in it), or null.
ViewNotice *failure_notice(QWidget *view)
{
    for (ViewNotice *notice : view->findChildren<ViewNotice *>()) {
        if (notice->state() == ViewNotice::State::Failed && notice->isVisibleTo(view->window()))
            return notice;
    }
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(View)
Q_DECLARE_METATYPE(When)

class TestMarketFeedFailures : public QObject
{
    Q_OBJECT

    // Whether the status line said a text starting with `text`.
    static bool said_text(const QSignalSpy &said, const QString &text)
    {
        for (const QList<QVariant> &args : said) {
            if (args.value(0).toString().startsWith(text))
                return true;
        }
        return false;
    }

    struct Session
    {
        LocalServiceFixture service{300};
        std::unique_ptr<MainWindowHarness> h;

        bool start()
        {
            if (!service.isValid())
                return false;
            // A trading day the chart has (the clock fixed on its afternoon).
            Clock::set_fixed(QDateTime(QDate(2026, 5, 26), QTime(14, 0)));
            service->set_today(QDate(2026, 5, 26));
            const LocalServiceFixture::User user = service.add_signed_in_user();
            h = std::make_unique<MainWindowHarness>();
            h->sign_in(user);
            h->boxes.answer(QMessageBox::No); // the empty local archive's question
            h->window->resize(1366, 768);
            h->window->show();
            if (!QTest::qWaitForWindowExposed(h->window.get()))
                return false;
            if (!QTest::qWaitFor([] { return !MsgBox::waiting(); }, 10000))
                return false;
            h->boxes.clear();
            return true;
        }
        MainWindow &w() { return *h->window; }
    };

private slots:
    void cleanup() { Clock::reset(); }

    void failed_feed_told_in_place_data()
    {
        QTest::addColumn<bool>("home"); // 市场首页 (else 市场行情)
        QTest::addColumn<View>("view");
        QTest::addColumn<QStringList>("paths"); // every route of the view
        QTest::addColumn<When>("when");
        // First, only the first route fails while the other answers with this body, whose figure the
        // view then shows ("": no such step).
        QTest::addColumn<QByteArray>("partial");
        QTest::addColumn<QString>("partial_value");
        QTest::addColumn<QString>("status"); // the status line's text of a failed route, its start ("": none)

        QTest::newRow("首页 A股, opening") << true << View::AShare << QStringList{A1, A2} << When::Opening
                                           << QByteArray() << QString() << "";
        QTest::newRow("首页 港股, 刷新 after one route failed")
            << true << View::HongKong << QStringList{HK1, HK2} << When::Refresh
            << q("{'code':200,'data':{'恒生指数':{'price':12345.6,'change':1.5,'change_percent':0.1}}}")
            << "12345"
            << "查询港股指数失败。";
        QTest::newRow("首页 美股, 刷新") << true << View::Usa << QStringList{US1, US2} << When::Refresh
                                         << QByteArray() << QString() << "查询美股指数失败。";
        QTest::newRow("首页 涨跌幅, opening")
            << true << View::BoardChange << QStringList{B1, B2} << When::Opening << QByteArray() << QString()
            << "查询行业板块失败。";
        QTest::newRow("首页 主力净流入 in view, 刷新")
            << true << View::BoardInflow << QStringList{FLOW} << When::Refresh << QByteArray() << QString()
            << "请求行业资金流数据失败: ";
        QTest::newRow("首页 概念 in view, opening")
            << true << View::BoardConcept << QStringList{CONCEPT} << When::Opening << QByteArray()
            << QString() << "请求概念资金流数据失败: ";
        QTest::newRow("首页 上证指数, trade dates, opening")
            << true << View::Trend << QStringList{TRADE} << When::Opening << QByteArray() << QString()
            << "查询交易日期失败。";
        QTest::newRow("首页 上证指数, both routes, 刷新")
            << true << View::Trend << QStringList{R1, R2} << When::Refresh << QByteArray() << QString() << "";
        QTest::newRow("市场行情 涨跌幅, opening")
            << false << View::BoardChange << QStringList{B1, B2} << When::Opening << QByteArray() << QString()
            << "查询行业板块失败。";
        QTest::newRow("市场行情 主力净流入 in view, opening")
            << false << View::BoardInflow << QStringList{FLOW} << When::Opening << QByteArray() << QString()
            << "请求行业资金流数据失败: ";
        QTest::newRow("市场行情 概念 in view, opening")
            << false << View::BoardConcept << QStringList{CONCEPT} << When::Opening << QByteArray()
            << QString() << "请求概念资金流数据失败: ";
    }

    void failed_feed_told_in_place()
    {
        QFETCH(bool, home);
        QFETCH(View, view);
        QFETCH(QStringList, paths);
        QFETCH(When, when);
        QFETCH(QByteArray, partial);
        QFETCH(QString, partial_value);
        QFETCH(QString, status);
        Session s;
        QVERIFY(s.start());
        MainWindow &w = s.w();
        const QByteArray failing = q("{'error':'服务维护中'}");
        auto fail_all = [&]() {
            for (const QString &path : paths)
                s.service->set_reply(path, 500, failing, 1);
        };
        if (when == When::Opening)
            fail_all();

        (home ? w.act_home_page : w.act_market_distribution)->trigger();
        auto *page = qobject_cast<BasicWidget *>(w.tabs_view->currentWidget());
        QVERIFY(page);
        QSignalSpy said(page, &BasicWidget::status_bar_text_changed);

        // The widget the view's figures are in, and whether it shows figures.
        QTabWidget *tabs = nullptr;
        QWidget *shown = nullptr;
        std::function<bool()> has_figures;
        std::function<bool(const QString &)> has_value; // a card of the view shows this figure
        has_value = [&shown](const QString &value) {
            for (IndexCardWidget *card : shown->findChildren<IndexCardWidget *>()) {
                if (card->lb_value->text().contains(value))
                    return true;
            }
            return false;
        };
        int tab = -1;
        if (view == View::Trend) {
            auto *trend = static_cast<MarketIndexWidget *>(page)->widget_shanghai_composite_index_trend;
            shown = trend;
            has_figures = [trend]() { return !trend->chart->series().isEmpty(); };
        } else if (view == View::AShare || view == View::HongKong || view == View::Usa) {
            RealtimeIndexWidget *board = static_cast<MarketIndexWidget *>(page)->widget_market_index;
            QTRY_VERIFY_WITH_TIMEOUT(board->all_cards_built(), 10000);
            IndexCardWidget *card = view == View::AShare     ? board->card_szzs
                                    : view == View::HongKong ? board->card_hszs
                                                             : board->card_dqs;
            shown = card->parentWidget();
            has_figures = [card]() { return card->lb_value->text() != QStringLiteral("--"); };
        } else {
            tab = view == View::BoardChange ? 0 : view == View::BoardInflow ? 1 : 2;
            QList<IndexCardWidget *> *cards = nullptr;
            if (home) {
                RealtimeIndexWidget *board = static_cast<MarketIndexWidget *>(page)->widget_market_index;
                tabs = board->tabs_industry;
                cards = tab == 0   ? &board->industry_cards
                        : tab == 1 ? &board->industry_capital_inflow_cards
                                   : &board->concept_cards;
            } else {
                auto *board = static_cast<MarketDistributionWidget *>(page);
                tabs = board->tabs_industry;
                cards = tab == 0   ? &board->industry_cards
                        : tab == 1 ? &board->industry_capital_inflow_cards
                                   : &board->concept_cards;
            }
            tabs->setCurrentIndex(tab); // the user turns to the tab
            shown = tabs->widget(tab);
            has_figures = [cards]() {
                return !cards->isEmpty() && cards->first()->lb_value->text() != QStringLiteral("--");
            };
        }

        if (when == When::Refresh) {
            QTRY_VERIFY_WITH_TIMEOUT(has_figures(), 15000);
            auto *refresh = page->findChild<QPushButton *>(QStringLiteral("btn_refresh"));
            QVERIFY(refresh);
            if (!partial.isEmpty()) {
                // One route fails, the other answers: its figures are shown, the failure is on the
                // status line only.
                s.service->set_reply(paths.first(), 500, failing, 1);
                s.service->set_reply(paths.last(), 200, partial, 1);
                said.clear();
                QTest::mouseClick(refresh, Qt::LeftButton);
                QTRY_VERIFY_WITH_TIMEOUT(said_text(said, status), 10000);
                QTRY_VERIFY_WITH_TIMEOUT(has_value(partial_value), 10000);
                QVERIFY(!failure_notice(shown));
            }
            fail_all();
            said.clear();
            QTest::mouseClick(refresh, Qt::LeftButton);
        }

        // Every route failed: the view says so over its figures, with the reason; no box.
        QTRY_VERIFY_WITH_TIMEOUT(failure_notice(shown), 15000);
        ViewNotice *notice = failure_notice(shown);
        const QString heading = when == When::Refresh ? QStringLiteral("重新载入失败, 请刷新")
                                                      : QStringLiteral("载入失败, 请刷新");
        QVERIFY2(notice->text().startsWith(heading), qPrintable(notice->text()));
        QVERIFY2(notice->text().contains(QStringLiteral("500")), qPrintable(notice->text()));
        QVERIFY2(notice->text().endsWith(QStringLiteral("(点击此处重新载入)")), qPrintable(notice->text()));
        // The old figures are covered, not readable as current.
        const QRect covered = notice->geometry();
        const QSize whole = notice->parentWidget()->size();
        QVERIFY2(qint64(covered.width()) * covered.height() * 10 >=
                     qint64(whole.width()) * whole.height() * 9,
                 qPrintable(QStringLiteral("%1x%2 of %3x%4")
                                .arg(covered.width())
                                .arg(covered.height())
                                .arg(whole.width())
                                .arg(whole.height())));
        if (!status.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(said_text(said, status), 10000);
        QVERIFY2(s.h->boxes.count() == 0 && !MsgBox::waiting(), qPrintable(s.h->boxes.texts().join('|')));

        // The click asks the view's routes again; the figures come back under the tab chosen.
        QList<int> asked;
        for (const QString &path : paths)
            asked.append(s.service->request_count(path));
        QTest::mouseClick(notice, Qt::LeftButton, {}, notice->rect().center());
        for (int i = 0; i < paths.size(); ++i)
            QTRY_VERIFY2_WITH_TIMEOUT(s.service->request_count(paths.at(i)) > asked.at(i),
                                      qPrintable(paths.at(i)), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible() && has_figures(), 15000);
        QVERIFY(!failure_notice(shown));
        if (tabs)
            QCOMPARE(tabs->currentIndex(), tab);
        QCOMPARE(w.tabs_view->currentWidget(), page);
        QCOMPARE(s.h->boxes.count(), 0);
        // The status line speaks for the view's newest load: the failure of the load before is not
        // said of the one that brought the figures back.
        if (!status.isEmpty())
            QVERIFY2(!w.notify_status_text->text().startsWith(status),
                     qPrintable(w.notify_status_text->text()));
    }
    // The cards of a page are built in turns after it comes up; a failure that comes before its
    // view's cards are there is seen at once (the notice has the room its text needs), stays over
    // the cards built under it, and its click brings the figures.
    void failure_seen_before_cards_built_data()
    {
        QTest::addColumn<bool>("home");   // 市场首页 (else 市场行情)
        QTest::addColumn<int>("section"); // the board's view: feed_view(section)
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("首页 A股") << true << 0 << QStringList{A1, A2};
        QTest::newRow("首页 港股") << true << 1 << QStringList{HK1, HK2};
        QTest::newRow("首页 美股") << true << 2 << QStringList{US1, US2};
        QTest::newRow("首页 涨跌幅") << true << 3 << QStringList{B1, B2};
        QTest::newRow("市场行情 涨跌幅") << false << 0 << QStringList{B1, B2};
    }

    void failure_seen_before_cards_built()
    {
        QFETCH(bool, home);
        QFETCH(int, section);
        QFETCH(QStringList, paths);
        Session s;
        QVERIFY(s.start());
        MainWindow &w = s.w();
        for (const QString &path : paths)
            s.service->set_reply(path, 500, q("{'error':'服务维护中'}"), 1);

        (home ? w.act_home_page : w.act_market_distribution)->trigger();
        QWidget *page = w.tabs_view->currentWidget();
        QWidget *board =
            home ? static_cast<QWidget *>(static_cast<MarketIndexWidget *>(page)->widget_market_index) : page;
        // The turns that build the cards wait (a loaded machine: the replies come first); the first
        // turn comes only from the event loop.
        auto *turns = board->findChild<CardTurns *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(turns);
        turns->hold();
        FeedView *feed = home ? static_cast<RealtimeIndexWidget *>(board)->feed_view(section)
                              : static_cast<MarketDistributionWidget *>(board)->feed_view(section);
        QVERIFY(feed);
        QWidget *shown = feed->load()->view();

        QTRY_VERIFY_WITH_TIMEOUT(failure_notice(shown), 15000);
        ViewNotice *notice = failure_notice(shown);
        QVERIFY(shown->findChildren<IndexCardWidget *>().isEmpty());
        // Seen whole: its heading, reason and click line have their room on screen.
        QTRY_VERIFY2_WITH_TIMEOUT(notice->width() > 0 &&
                                      notice->height() >= notice->heightForWidth(notice->width()),
                                  qPrintable(QStringLiteral("%1x%2, needs %3")
                                                 .arg(notice->width())
                                                 .arg(notice->height())
                                                 .arg(notice->heightForWidth(notice->width()))),
                                  5000);
        QVERIFY(!notice->visibleRegion().isEmpty());

        // The cards come under it: the notice still covers them.
        turns->release();
        QTRY_VERIFY_WITH_TIMEOUT(turns->all_built(), 10000);
        QCOMPARE(failure_notice(shown), notice);
        QCOMPARE(shown->childAt(notice->geometry().center()), notice);
        QCOMPARE(s.h->boxes.count(), 0);

        // Its click brings the figures.
        QTest::mouseClick(notice, Qt::LeftButton, {}, notice->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(
            [shown] {
                for (const IndexCardWidget *card : shown->findChildren<IndexCardWidget *>()) {
                    if (card->lb_value->text() != QStringLiteral("--"))
                        return true;
                }
                return false;
            }(),
            15000);
        QCOMPARE(s.h->boxes.count(), 0);
    }
};

QTEST_MAIN(TestMarketFeedFailures)
#include "tst_market_feed_failures.moc"
