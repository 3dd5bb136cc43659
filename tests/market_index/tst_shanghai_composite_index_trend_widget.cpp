// The intraday chart: the trade-day choice, the minute axis, both routes' price and volume series,
// axis ranges, repeated renders, bars placed by minute, and the loads against the stand-in service
// (queries, failure texts, a superseded load).
#include "market_index/modules/shanghai_composite_index_trend_widget.h"

#include "common/clock.h"
#include "common/service_client.h"
#include "services/market_rows.h"

#include "chart_animations.h"
#include "event_turns.h"
#include "local_service_fixture.h"
#include "quoted_json.h"
#include "sample_market.h"

#include <QAreaSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QMutex>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QValueAxis>

#include <QNetworkAccessManager>

#include <cmath>
#include <ctime>

using json = nlohmann::ordered_json;
using W = ShanghaiCompositeIndexTrendWidget;

namespace {

// Tests the index chart widget in two ways. Some tests hand hand-written rows to its static
// parsers or straight to its drawing call, where the result can be checked at once. The others
// call refresh() and let the widget ask a local service for the trade dates and then for both
// routes. Those loads depend on order: the clock is fixed and the replies are scripted before
// refresh(), and the test then waits for requests or drawn results before it looks. Each test row
// gets its own service, and the clock is reset after it, so rows share no state.
const QString TRADE = QStringLiteral("/fund/trade_date");
// The paths are also keys: the local service scripts its replies, counts requests and returns the
// last request by path, and one test matches them against the path of a finished reply's URL.
const QString R1 = QStringLiteral("/index/index_zh_a_hist_min_em");
const QString R2 = QStringLiteral("/index/get_day_shang_zheng_trend");

// Lets the rows below be written with single quotes. The text that q returns has to be strict
// JSON, because the parser throws on anything else and a typing slip in a table then ends the test
// instead of giving empty rows.
json j(const char *text)
{
    return json::parse(q(text).toStdString());
}

// Keeps the heights in drawing order and drops the minutes, so a test can compare a whole series
// with a short list of numbers.
QList<double> ys(const QList<QPointF> &points)
{
    QList<double> out;
    for (const QPointF &p : points)
        out.append(p.y());
    return out;
}

// The records of a route's rows, as its service reads them.
W::Rows r1(const json &rows)
{
    // The flag picks the row form of route 1. Rows refused as a whole come back as an empty list
    // here, so a test that expects no points cannot tell a refusal from a list without usable
    // rows.
    return services::market_rows::intraday_rows(rows, true).value_or(W::Rows());
}
W::Rows r2(const json &rows)
{
    return services::market_rows::intraday_rows(rows, false).value_or(W::Rows());
}
QList<QDateTime> moments(const json &dates)
{
    // Input that is not a list becomes no dates at all, which the "not a list" row of the trade
    // day table relies on.
    return services::market_rows::trade_dates(dates).value_or(QList<QDateTime>());
}
// Draws one route's rows as a reply of that route does.
void show_route(W &widget, const QDate &day, const QString &source, const json &rows)
{
    // The route's name picks the reader as well as the label in the title. Any name other than 线路1
    // is read in the form of route 2, so name and rows have to match.
    widget.show_route(day, source, source == QStringLiteral("线路1") ? r1(rows) : r2(rows));
}

// The transfers of `thread` (the widget's loader thread) not yet ended, looked at on that thread:
// every call of a thread hangs below its first network manager.
int open_transfers_on(QThread *thread)
{
    int open = 0;
    QObject probe;
    // The functor given to invokeMethod runs on the thread its context object lives in, so moving
    // the probe is what takes the count to the other thread. The call blocks until that thread's
    // event loop has run it; the thread must therefore be running and must not be the caller's
    // own, or the wait never ends.
    probe.moveToThread(thread);
    QThread *const home = QThread::currentThread();
    QMetaObject::invokeMethod(
        &probe,
        [&]() {
            // A finished reply can stay a child of its manager until it is deleted, so children
            // are counted by isFinished() and not merely by being there.
            for (const QNetworkReply *reply :
                 net::ServiceClient::manager()->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly))
                open += reply->isFinished() ? 0 : 1;
            // An object can be moved to another thread only from the thread it lives in. The probe
            // is sent home here, before it is destroyed at the end of the function on the caller's
            // thread.
            probe.moveToThread(home);
        },
        Qt::BlockingQueuedConnection);
    return open;
}

// Gives null both for a chart without a vertical axis and for a first vertical axis of another
// kind, so callers check the pointer before they read a range.
QValueAxis *vertical_axis(QChart *chart)
{
    const auto axes = chart->axes(Qt::Vertical);
    return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis *>(axes.first());
}

} // namespace

// Qt Test runs the private slots; a slot named with the suffix _data fills the table for the slot
// of the same name, which then runs once for each row. The widgets are locals of the test slots,
// so they are gone before cleanup() takes the service away.
class TestShanghaiCompositeIndexTrendWidget : public QObject
{
    Q_OBJECT

    std::unique_ptr<LocalServiceFixture> service;

private slots:
    // Runs before each row of each test. If the service did not come up, the failed check here
    // keeps the test itself from running, so no test waits for requests that cannot arrive.
    void init()
    {
        service = std::make_unique<LocalServiceFixture>();
        QVERIFY(service->isValid());
    }
    // Runs after failed rows too. Without the clock's reset, a time fixed by one test would decide
    // which day the next one shows.
    void cleanup()
    {
        service.reset();
        Clock::reset();
    }

    void trade_day_data()
    {
        QTest::addColumn<QByteArray>("dates");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDate>("day");
        const QByteArray two = q("[{'trade_date':'2026-05-25T00:00:00.000000'},{'trade_date':'2026-05-26'}]");
        // The last millisecond before the opening still belongs to the day before, and the next
        // row, at 09:30 exactly, already to the day itself: the limit is inclusive.
        QTest::newRow("before 09:30: day before")
            << two << QDateTime(QDate(2026, 5, 26), QTime(9, 29, 59, 999)) << QDate(2026, 5, 25);
        QTest::newRow("at 09:30: the day")
            << two << QDateTime(QDate(2026, 5, 26), QTime(9, 30)) << QDate(2026, 5, 26);
        QTest::newRow("ISO without fraction")
            << q("[{'trade_date':'2026-05-22T00:00:00'},{'trade_date':'2026-05-26T00:00:00'}]")
            << QDateTime(QDate(2026, 5, 26), QTime(14, 0)) << QDate(2026, 5, 26);
        // There is no earlier entry to step back to, so the one listed day is shown although its
        // trading has not begun.
        QTest::newRow("single day before 09:30")
            << q("[{'trade_date':'2026-05-26'}]") << QDateTime(QDate(2026, 5, 26), QTime(8, 0))
            << QDate(2026, 5, 26);
        // June 1 lies after the current day and is left out, which leaves May 29 as the latest
        // day, although the time is before 09:30.
        QTest::newRow("saturday shows friday")
            << q("[{'trade_date':'2026-05-29'},{'trade_date':'2026-06-01'}]")
            << QDateTime(QDate(2026, 5, 30), QTime(8, 0)) << QDate(2026, 5, 29);
        // The step back before 09:30 goes by list entry, not by calendar day. Of 25, 26, 26 the
        // entry before the last is the 26th again, so the 26th is shown and not the 25th.
        QTest::newRow("latest listed twice before 09:30: the same day again")
            << q("[{'trade_date':'2026-05-25'},{'trade_date':'2026-05-26'},{'trade_date':'2026-05-26'}]")
            << QDateTime(QDate(2026, 5, 26), QTime(9, 0)) << QDate(2026, 5, 26);
        // The plain date and the one with a time and fraction count as two entries of the same
        // day, so one step back from the latest again ends on the 26th.
        QTest::newRow("latest listed in both forms before 09:30: the same day again")
            << q("[{'trade_date':'2026-05-25'},{'trade_date':'2026-05-26'},"
                 "{'trade_date':'2026-05-26T00:00:00.5'}]")
            << QDateTime(QDate(2026, 5, 26), QTime(9, 0)) << QDate(2026, 5, 26);
        // The list is out of order here, with the 25th between the two entries of the 26th; the
        // choice must not depend on the order in which the dates arrive.
        QTest::newRow("latest listed twice from 09:30: that day")
            << q("[{'trade_date':'2026-05-26'},{'trade_date':'2026-05-25'},{'trade_date':'2026-05-26'}]")
            << QDateTime(QDate(2026, 5, 26), QTime(9, 30)) << QDate(2026, 5, 26);
        // Here the duplicates lie below the latest day: one step back from the 26th meets the
        // 25th, and its second entry changes nothing.
        QTest::newRow("earlier day listed twice before 09:30: the day before")
            << q("[{'trade_date':'2026-05-25'},{'trade_date':'2026-05-25'},{'trade_date':'2026-05-26'}]")
            << QDateTime(QDate(2026, 5, 26), QTime(9, 0)) << QDate(2026, 5, 25);
        // Only the first record is usable. The others are a date in another form, a number, a bare
        // value, an object without the key and a time with a zone suffix. At 10:00 the 26th would
        // win if either of its readable-looking forms were accepted, so the 25th proves that they
        // were dropped one by one without losing the list.
        QTest::newRow("bad records skipped")
            << q("[{'trade_date':'2026-05-25'},{'trade_date':'26/05/2026'},"
                 "{'trade_date':20260526},5,{'x':1},{'trade_date':'2026-05-26T00:00:00Z'}]")
            << QDateTime(QDate(2026, 5, 26), QTime(10, 0)) << QDate(2026, 5, 25);
        QTest::newRow("all future") << q("[{'trade_date':'2026-06-01'}]")
                                    << QDateTime(QDate(2026, 5, 26), QTime(10, 0)) << QDate();
        QTest::newRow("not a list") << q("{'trade_date':'2026-05-26'}")
                                    << QDateTime(QDate(2026, 5, 26), QTime(10, 0)) << QDate();
    }
    void trade_day()
    {
        QFETCH(QByteArray, dates);
        QFETCH(QDateTime, now);
        QFETCH(QDate, day);
        const auto chosen = W::choose_trade_day(moments(json::parse(dates.toStdString())), now);
        // No choice is compared as a null date, which is what the last two rows of the table
        // expect.
        QCOMPARE(chosen.value_or(QDate()), day);
    }

    // Minutes count from 09:30 with the midday break taken out. 13:00 is 210 minutes after 09:30,
    // less the 90 of the break gives 120, the same place as 11:30; 15:05 is 335 less 90, so 245.
    void minute_offset_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<int>("offset");
        // Times shortly before the opening are kept and get a negative offset, so an offset cannot
        // be used as an index without a check of its range.
        QTest::newRow("09:25") << QTime(9, 25) << true << -5;
        QTest::newRow("09:30") << QTime(9, 30) << true << 0;
        QTest::newRow("11:30") << QTime(11, 30) << true << 120;
        // Seconds do not count: the whole minute of 11:30 is still kept, and the break begins at
        // 11:31.
        QTest::newRow("11:30:59") << QTime(11, 30, 59) << true << 120;
        QTest::newRow("11:31") << QTime(11, 31) << false << 120;
        QTest::newRow("12:59:59") << QTime(12, 59, 59) << false << 120;
        QTest::newRow("13:00") << QTime(13, 0) << true << 120;
        QTest::newRow("15:00") << QTime(15, 0) << true << 240;
        QTest::newRow("15:05") << QTime(15, 5) << true << 245;
    }
    void minute_offset()
    {
        QFETCH(QTime, time);
        QFETCH(bool, kept);
        QFETCH(int, offset);
        const QDateTime qdt(QDate(2026, 5, 26), time);
        QCOMPARE(W::is_valid_trading_time(qdt), kept);
        // The offset is defined for refused times as well (11:31 and 12:59:59 both give 120). It
        // says nothing about whether a row may be drawn; that has to be asked of
        // is_valid_trading_time.
        QCOMPARE(W::time_to_minutes_offset(qdt), offset);
    }

    void series()
    {
        // Route 1: previous − current; rows without a usable time or price are skipped.
        const json route1 = j("[{'时间':'2026-05-26 09:30:00','收盘':3000,'成交量':500},"
                              "{'时间':'2026-05-26 09:31','收盘':3001,'成交量':1},"
                              "{'时间':'2026-05-26 09:31:00','收盘':'3001.5','成交量':800},"
                              "{'时间':'2026-05-26 12:00:00','收盘':3002,'成交量':900},"
                              "{'时间':'2026-05-26 09:32:00','成交量':650},"
                              "{'时间':'2026-05-26 09:33:00','收盘':null,'成交量':650},"
                              "{'时间':'2026-05-26 09:34:00','收盘':'abc','成交量':650}, 7,"
                              "{'时间':'2026-05-26 13:00:00','收盘':2999,'成交量':650}]");
        // Three rows remain. The second lacks seconds, 12:00 lies in the break, three rows have a
        // missing, null or non-numeric price, and the 7 is no record. A price sent as text,
        // '3001.5', counts as a number.
        QCOMPARE(ys(W::parse_em_data_points(r1(route1))), QList<double>({3000, 3001.5, 2999}));
        QCOMPARE(W::parse_em_data_points(r1(route1)).last().x(), 120.0);
        const QList<double> em_volume = ys(W::parse_em_volume_data(r1(route1)));
        // The first row gives 0, then 500 − 800 = −300 and 800 − 650 = 150. The 900 of the midday
        // row takes no part, otherwise the third value would be 800 − 900 = −100. Only the first
        // three values are compared.
        QCOMPARE(em_volume.mid(0, 3), QList<double>({0, -300, 150}));

        // Route 2: current − previous, negated when the price fell; the first row its own volume.
        const json route2 = j("[{'price_date':'2026-05-26','price_time':'09:30:00','price':10,'volume':500},"
                              "{'price_date':'2026-05-26','price_time':'09:31:00','price':11,'volume':800},"
                              "{'price_date':'2026-05-26','price_time':'09:32:00','price':'9','volume':900},"
                              "{'price_date':'2026-05-26','price_time':'09:33:00','price':9,'volume':950}]");
        // 500 is the first row's own volume; 800 − 500 = 300 with a higher price; 900 − 800 = 100
        // is negated because the price fell from 11 to 9; 950 − 900 = 50 stays positive because an
        // unchanged price is no fall.
        QCOMPARE(ys(W::parse_sina_volume_data(r2(route2))), QList<double>({500, 300, -100, 50}));
        QCOMPARE(ys(W::parse_sina_data_points(r2(route2))), QList<double>({10, 11, 9, 9}));
        const json first_dropped =
            j("[{'price_date':'2026-05-26','price_time':'09:30','price':10,'volume':500},"
              "{'price_date':'2026-05-26','price_time':'09:31:00','price':10,'volume':700}]");
        // The row without seconds is dropped before the differences are taken. The second row thus
        // becomes the first and gives its own 700, not 700 − 500 = 200.
        QCOMPARE(ys(W::parse_sina_volume_data(r2(first_dropped))), QList<double>({700}));
        QVERIFY(W::parse_sina_data_points(r2(json::object())).isEmpty());
    }

    // Row times are local date-times "yyyy-MM-dd HH:mm:ss": each row lands at the minute, or is
    // skipped, exactly as the date-time parser reads its text, in either route's form, on ordinary
    // days and on days the clock is put forward or back.
    void row_times_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("text");
        // The zone is set for each row because local date-times depend on it: UTC has no clock
        // changes, while Berlin has days on which an hour is missing or comes twice.
        const QByteArray utc("UTC");
        const QByteArray berlin("Europe/Berlin");
        // Besides ordinary times the list holds impossible days and times, missing digits, a wrong
        // separator, extra blanks, a sign and full-width digits. A hand-written reader could
        // easily take some of these where the date-time parser does not, or the other way round.
        for (const char *text :
             {"2026-05-26 09:30:00", "2026-05-26 14:59:59", "2026-05-26 12:00:00", "2026-02-30 10:00:00",
              "2026-02-28 10:00:00", "2026-05-26 24:00:00", "2026-05-26 10:60:00", "2026-05-26 10:00:61",
              "2026-05-26 9:30:00", "2026-5-26 09:30:00", "2026-05-26T09:30:00", "2026-05-26 09:30:00 ",
              "0000-05-26 09:30:00", "+026-05-26 09:30:00", "2026-05-26 09:3a:00", "2026-05-26  09:30:0",
              "２０２６-05-26 09:30:00"})
            QTest::newRow(text) << utc << QString::fromUtf8(text);
        // The clock is put forward at 02:00 and back at 03:00 on these days in this zone.
        for (const char *text : {"2026-03-29 02:30:00", "2026-03-29 10:00:00", "2026-10-25 02:30:00",
                                 "2026-10-25 14:00:00", "2026-03-28 02:30:00"})
            QTest::newRow(qPrintable(QStringLiteral("Berlin ") + QString::fromUtf8(text)))
                << berlin << QString::fromUtf8(text);
    }
    void row_times()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, text);
        const QByteArray saved = qgetenv("TZ");
        // qgetenv gives an empty value both for an unset variable and for one set to nothing, so
        // whether it was set has to be remembered separately to put it back as it was.
        const bool had_zone = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", zone);
        // The C library keeps the zone it read earlier; without this call the new value of TZ
        // might not take effect for the conversions below.
        tzset();
        // A failed comparison returns from the test at once. The guard restores the zone on that
        // way out too, so later rows and tests do not run in this row's zone.
        const auto restore = qScopeGuard([&] {
            if (had_zone)
                qputenv("TZ", saved);
            else
                qunsetenv("TZ");
            tzset();
        });

        const QDateTime reference = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // The expected result is worked out and not listed in the table: an unreadable or refused
        // time leaves the list empty, a kept one gives one point. For 14:59:59 that is 329 − 90 =
        // 239.
        QList<QPointF> expected;
        if (reference.isValid() && W::is_valid_trading_time(reference))
            expected.append(QPointF(W::time_to_minutes_offset(reference), 3000));

        // Inside array() the next braces are one record: the JSON library reads a list of pairs
        // that each begin with a string as an object.
        const json route1 = json::array({{{"时间", text.toStdString()}, {"收盘", 3000}, {"成交量", 1}}});
        QCOMPARE(W::parse_em_data_points(r1(route1)), expected);
        // Route 2 sends date and time apart, so the text is cut at its first blank. Joined again
        // by one blank the halves give the same text, which is why one expected list serves both
        // routes. A text without a blank, such as the one with a T, can be tried on route 1 only.
        const qsizetype blank = text.indexOf(QLatin1Char(' '));
        if (blank > 0) {
            const json route2 = json::array({{{"price_date", text.left(blank).toStdString()},
                                              {"price_time", text.mid(blank + 1).toStdString()},
                                              {"price", 3000},
                                              {"volume", 1}}});
            QCOMPARE(W::parse_sina_data_points(r2(route2)), expected);
        }
    }

    void axis_range_data()
    {
        QTest::addColumn<QList<double>>("prices");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        // The margin is 5 % of the span on each side: the span is 4, so 0.2 is added below and
        // above.
        QTest::newRow("100 and 104") << QList<double>{100, 104} << 99.8 << 104.2;
        // Equal prices have no span to take a share of, so the margin is 0.05 % of the price: 1.5
        // for 3000 and, in the next row, 0.1 for 200.
        QTest::newRow("all equal") << QList<double>{3000, 3000} << 2998.5 << 3001.5;
        QTest::newRow("single point") << QList<double>{200} << 199.9 << 200.1;
        // A share of zero would be zero and leave an empty range, so a fixed 0.05 on each side
        // takes its place.
        QTest::newRow("all zero") << QList<double>{0, 0} << -0.05 << 0.05;
    }
    void axis_range()
    {
        QFETCH(QList<double>, prices);
        QFETCH(double, low);
        QFETCH(double, high);
        json rows = json::array();
        // The row number is the last digit of the minute, so a row of the table can hold at most
        // ten prices before the time text becomes unreadable.
        for (int i = 0; i < prices.size(); ++i)
            rows.push_back({{"时间", QStringLiteral("2026-05-26 09:3%1:00").arg(i).toStdString()},
                            {"收盘", prices.at(i)},
                            {"成交量", 1}});
        W widget;
        show_route(widget, QDate(2026, 5, 26), QStringLiteral("线路1"), rows);
        QValueAxis *axis = vertical_axis(widget.chart);
        QVERIFY(axis);
        QVERIFY(axis->min() < axis->max());
        // Compared with a small tolerance because shares such as 5 % are not exact in binary
        // arithmetic.
        QVERIFY(qAbs(axis->min() - low) < 1e-9);
        QVERIFY(qAbs(axis->max() - high) < 1e-9);
    }

    // Renders replace what the last one drew: one area, two price axes, one bar series with its
    // axis, and no growth of the charts' objects. Bars stand at their minute.
    void repeated_renders_and_bars()
    {
        W widget;
        const json day = j("[{'时间':'2026-05-26 09:30:00','收盘':3000,'成交量':50},"
                           "{'时间':'2026-05-26 13:00:00','收盘':3010,'成交量':80},"
                           "{'时间':'2026-05-26 15:00:00','收盘':3005,'成交量':20}]");
        show_route(widget, QDate(2026, 5, 26), QStringLiteral("线路1"), day);
        // Counted after the first drawing, not before it, so the numbers include one full set of
        // series and axes. An axis, series or bar set left behind by a later drawing would raise
        // them.
        const qsizetype chart_objects = widget.chart->findChildren<QObject *>().size();
        const qsizetype volume_objects = widget.volume_chart->findChildren<QObject *>().size();
        // The routes alternate, beginning with route 2, and differ in their number of rows, so
        // each drawing has to clear away a different one.
        for (int i = 0; i < 100; ++i)
            show_route(widget, QDate(2026, 5, 26), i % 2 ? QStringLiteral("线路1") : QStringLiteral("线路2"),
                       i % 2 ? day
                             : json::array({{{"price_date", "2026-05-26"},
                                             {"price_time", "10:00:00"},
                                             {"price", 1},
                                             {"volume", 5}}}));
        // The same day as at the start is drawn once more, so the object counts compare two
        // identical drawings.
        show_route(widget, QDate(2026, 5, 26), QStringLiteral("线路1"), day);
        QCOMPARE(widget.chart->series().size(), 1);
        QVERIFY(qobject_cast<QAreaSeries *>(widget.chart->series().first()));
        QCOMPARE(widget.chart->axes().size(), 2);
        QCOMPARE(widget.volume_chart->series().size(), 1);
        QCOMPARE(widget.volume_chart->axes().size(), 2); // minutes and heights, both hidden
        QCOMPARE(widget.chart->findChildren<QObject *>().size(), chart_objects);
        QCOMPARE(widget.volume_chart->findChildren<QObject *>().size(), volume_objects);
        QCOMPARE(widget.chart->title(), QStringLiteral("上证指数(SH000001)-2026-05-26-(线路1)"));

        auto *bars = qobject_cast<QBarSeries *>(widget.volume_chart->series().first());
        QVERIFY(bars);
        // The sign of a volume change is told by the set and not by the height: rises are in the
        // first set, falls in the second, and both hold positive numbers.
        QBarSet *rising = bars->barSets().at(0);
        QBarSet *falling = bars->barSets().at(1);
        // The sets have a fixed number of slots whatever the number of rows, and a slot's index is
        // its minute offset. Three rows therefore land at 0, 120 and 240 and not at 0, 1 and 2.
        QCOMPARE(rising->count(), W::MINUTE_SLOTS);
        QCOMPARE(rising->at(0), 0.0);     // first row: 0
        QCOMPARE(falling->at(120), 30.0); // 50 − 80
        QCOMPARE(rising->at(240), 60.0);  // 80 − 20

        // An empty reply still replaces the old drawing: the price axes go together with the
        // series, so no scale of an earlier day stays behind.
        show_route(widget, QDate(2026, 5, 26), QStringLiteral("线路2"), json::array());
        QCOMPARE(widget.chart->series().size(), 0);
        QCOMPARE(widget.chart->axes().size(), 0);
        QCOMPARE(widget.volume_chart->series().size(), 0);
    }

    // At the smallest the widget gets (its minimum height, which a low window or the open log
    // leaves it) and at its usual sizes, the price plot keeps room for its labels and the volume
    // bars a plot whose heights can be told apart (the chart's usual margins left 4 px of a 40 px
    // view); the bars stand under the price plot, minute under minute.
    void plots_readable_at_every_height_data()
    {
        QTest::addColumn<int>("height");
        // 0 is no real height; the test replaces it by the height of the widget's own minimum size
        // hint.
        QTest::newRow("its minimum") << 0;
        QTest::newRow("300 px") << 300;
        QTest::newRow("600 px") << 600;
    }
    void plots_readable_at_every_height()
    {
        QFETCH(int, height);
        const QDate day(2026, 5, 26);
        W widget;
        show_route(widget, day, QStringLiteral("线路1"), sample_market::intraday_route1(day));
        widget.resize(800, height > 0 ? height : widget.minimumSizeHint().height());
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        // Layout requests are only queued by the resize and show above; sending them now has the
        // layouts applied before the plots are measured. The checks that follow still retry,
        // because the charts may settle their plot areas later.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QTRY_VERIFY2(widget.volume_chart->plotArea().height() >= 40,
                     qPrintable(QString::number(widget.volume_chart->plotArea().height())));
        QTRY_VERIFY2(widget.chart->plotArea().height() >= 100,
                     qPrintable(QString::number(widget.chart->plotArea().height())));
        const QRectF price = widget.chart->plotArea();
        // An equal left edge and width put the same minute at the same horizontal place in both
        // charts, as long as both cover the same minutes.
        QTRY_COMPARE(widget.volume_chart->plotArea().left(), price.left());
        QCOMPARE(widget.volume_chart->plotArea().width(), price.width());
        QVERIFY(widget.volume_chart->plotArea().bottom() <= widget.volume_chart->size().height());
    }

    // Volume bars drawn over earlier ones look as a first drawing of them does (heights scaled to
    // the new figures, not to the old ones).
    void volume_bars_redrawn_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("route 1 over route 2") << "route 2"
                                              << "route 1";
        QTest::newRow("route 2 over route 1") << "route 1"
                                              << "route 2";
        QTest::newRow("route 1 again") << "route 1"
                                       << "route 1";
        QTest::newRow("flat over route 1") << "route 1"
                                           << "flat";
        QTest::newRow("route 2 over one minute") << "one minute"
                                                 << "route 2";
    }
    void volume_bars_redrawn()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        const QDate day(2026, 5, 26);
        // Draws one of four kinds of data on a widget. In the flat kind both volumes are 50, so
        // the bars are 0 and 50 − 50 = 0 and there is no height to scale to; any unlisted name
        // gives the single minute with a volume of 5.
        const auto show = [&](W &widget, const QString &kind) {
            if (kind == QLatin1String("route 1"))
                show_route(widget, day, QStringLiteral("线路1"), sample_market::intraday_route1(day));
            else if (kind == QLatin1String("route 2")) // another day: other volumes
                show_route(widget, day, QStringLiteral("线路2"),
                           sample_market::intraday_route2(day.addDays(-1)));
            else if (kind == QLatin1String("flat"))
                show_route(widget, day, QStringLiteral("线路1"),
                           j("[{'时间':'2026-05-26 09:30:00','收盘':3000,'成交量':50},"
                             "{'时间':'2026-05-26 13:00:00','收盘':3010,'成交量':50}]"));
            else
                show_route(widget, day, QStringLiteral("线路2"),
                           j("[{'price_date':'2026-05-26','price_time':'10:00:00','price':1,'volume':5}]"));
        };
        // Both widgets are brought to the same size and shown before the picture is taken, since
        // the pictures are compared pixel by pixel.
        const auto drawn = [](W &widget) {
            widget.resize(900, 600);
            widget.show();
            QCoreApplication::processEvents();
            return widget.volume_chart_view->grab().toImage();
        };
        W redrawn;
        show(redrawn, first);
        // The picture is thrown away, but the painting matters: only after the first data have
        // really been drawn can something of their scale remain to spoil the second drawing.
        drawn(redrawn);
        show(redrawn, second);
        W fresh;
        show(fresh, second);
        const QImage expected = drawn(fresh);
        QCOMPARE(drawn(redrawn), expected);
        QCOMPARE(redrawn.volume_chart->series().size(), 1);
        QCOMPARE(redrawn.volume_chart->axes().size(), fresh.volume_chart->axes().size());
    }

    // A load against the stand-in: the day from the trade dates, both routes with their queries,
    // the title of the route drawn last.
    void load_from_service()
    {
        // At 09:00 on the 26th the 27th is still to come and the 26th has not opened, so the 25th
        // has to be loaded. The list mixes both forms of date on purpose of this choice.
        Clock::set_fixed(QDateTime(QDate(2026, 5, 26), QTime(9, 0)));
        service->service().set_reply(TRADE, 200,
                                     q("{'code':200,'data':[{'trade_date':'2026-05-22T00:00:00.000000'},"
                                       "{'trade_date':'2026-05-25'},{'trade_date':'2026-05-26T00:00:00'},"
                                       "{'trade_date':'2026-05-27'}]}"));
        W widget;
        // Before any load the title carries the current day of the fixed clock and no route; the
        // loaded day replaces it later.
        QCOMPARE(widget.chart->title(), QStringLiteral("上证指数(SH000001)-2026-05-26"));
        widget.refresh();
        QVERIFY(service->wait_for_requests(1, 5000, R1));
        QVERIFY(service->wait_for_requests(1, 5000, R2));
        const ServiceRequest route1 = service->service().last_request(R1);
        QStringList keys;
        for (const auto &item : route1.query.queryItems())
            keys.append(item.first);
        // Compared as an ordered list, so the sequence of the query's keys is checked along with
        // their names.
        QCOMPARE(keys, QStringList({"symbol", "period", "start_date", "end_date"}));
        QCOMPARE(route1.query_value(QStringLiteral("start_date")), QStringLiteral("2026-05-25 09:30:00"));
        QCOMPARE(route1.query_value(QStringLiteral("end_date")), QStringLiteral("2026-05-25 15:30:00"));
        QCOMPARE(service->service().last_request(R2).query_value(QStringLiteral("date")),
                 QStringLiteral("2026-05-25"));
        QTRY_COMPARE(widget.chart->series().size(), 1);
        // The routes are asked side by side and either may be drawn last, so the title is compared
        // only up to the route's number.
        QVERIFY(widget.chart->title().startsWith(QStringLiteral("上证指数(SH000001)-2026-05-25-(线路")));
        QCOMPARE(widget.sh_index_date, QDateTime(QDate(2026, 5, 25), QTime(9, 30)));
        auto *area = qobject_cast<QAreaSeries *>(widget.chart->series().first());
        QCOMPARE(area->upperSeries()->count(), 242);
        // The same points, bars and axes as the stand-in's rows of that route drawn directly.
        const QString source = widget.chart->title().endsWith(QStringLiteral("(线路1)"))
                                   ? QStringLiteral("线路1")
                                   : QStringLiteral("线路2");
        const QDate day(2026, 5, 25);
        // A second widget draws the same rows without any request. Nothing below waits for events,
        // so the other route's reply cannot redraw the loaded widget between the comparisons.
        W direct;
        show_route(direct, day, source,
                   source == QStringLiteral("线路1") ? sample_market::intraday_route1(day)
                                                     : sample_market::intraday_route2(day));
        auto *direct_area = qobject_cast<QAreaSeries *>(direct.chart->series().first());
        QCOMPARE(area->upperSeries()->points(), direct_area->upperSeries()->points());
        QCOMPARE(area->lowerSeries()->points(), direct_area->lowerSeries()->points());
        QCOMPARE(vertical_axis(widget.chart)->min(), vertical_axis(direct.chart)->min());
        QCOMPARE(vertical_axis(widget.chart)->max(), vertical_axis(direct.chart)->max());
        auto *bars = qobject_cast<QBarSeries *>(widget.volume_chart->series().first());
        auto *direct_bars = qobject_cast<QBarSeries *>(direct.volume_chart->series().first());
        QVERIFY(bars && direct_bars);
        for (int set = 0; set < 2; ++set) {
            QList<qreal> heights;
            QList<qreal> direct_heights;
            for (int i = 0; i < W::MINUTE_SLOTS; ++i) {
                heights.append(bars->barSets().at(set)->at(i));
                direct_heights.append(direct_bars->barSets().at(set)->at(i));
            }
            QCOMPARE(heights, direct_heights);
        }
    }

    // A route's reply is parsed and read away from the window's thread: a long one (rows of the
    // midday break, which draw nothing) ends on the loader thread, whose handler reads it, and on
    // none of the window thread's network managers; only the drawing comes back.
    void long_reply_read_off_the_window_thread()
    {
        Clock::set_fixed(QDateTime(QDate(2026, 5, 26), QTime(14, 0)));
        LocalService &svc = service->service();
        svc.set_reply(TRADE, 200, q("{'code':200,'data':[{'trade_date':'2026-05-26'}]}"));
        // A first load whose routes hang makes the loader thread, to be watched before the long reply.
        svc.set_no_answer(R1, 1);
        // Route 1 leaves only its first request unanswered, while route 2 has no such limit. In
        // the second load route 1 alone can reply, which is why the title awaited below can name
        // it.
        svc.set_no_answer(R2);
        W widget;
        widget.refresh();
        QVERIFY(service->wait_for_requests(1, 10000, R1));
        // The loader thread is found as a child of the widget, so it has to exist already; that is
        // why a load is started first.
        auto *loader = widget.findChild<QThread *>();
        QVERIFY(loader);

        // Where each transfer that ended without an error ended: path and thread.
        struct Ended
        {
            QString path;
            QThread *thread = nullptr;
        };
        // The list is filled from the window's thread and from the loader thread, so each access
        // to it takes this lock.
        QMutex mutex;
        QList<Ended> ended;
        // Transfers that ended with an error are passed over: the routes of the first load are cut
        // off by the second, and their end says nothing about where a reply is read.
        const auto record = [&](QNetworkReply *reply) {
            if (reply->error() != QNetworkReply::NoError)
                return;
            const QMutexLocker lock(&mutex);
            ended.append({reply->url().path(), QThread::currentThread()});
        };
        QObject window_watch;
        connect(net::ServiceClient::manager(), &QNetworkAccessManager::finished, &window_watch, record);
        QObject loader_watch;
        loader_watch.moveToThread(loader);
        QThread *const home = QThread::currentThread();
        // manager() gives the network manager of the thread that calls it. The connection must
        // therefore be made on the loader thread, or it would watch the window's manager a second
        // time.
        QMetaObject::invokeMethod(
            &loader_watch,
            [&]() {
                connect(net::ServiceClient::manager(), &QNetworkAccessManager::finished, &loader_watch,
                        record, Qt::DirectConnection);
            },
            Qt::BlockingQueuedConnection);
        // Locals go in reverse order, so this guard runs while the widget and its loader thread
        // still live, as the blocking call needs. It also cuts the connection before the list and
        // the mutex that the handler uses are destroyed, and brings the watcher home to be
        // destroyed on its own thread.
        const auto unwatch = qScopeGuard([&] {
            QMetaObject::invokeMethod(
                &loader_watch,
                [&]() {
                    loader_watch.disconnect();
                    QObject::disconnect(net::ServiceClient::manager(), nullptr, &loader_watch, nullptr);
                    loader_watch.moveToThread(home);
                },
                Qt::BlockingQueuedConnection);
        });

        constexpr int rows = 20000;
        QByteArray body = "{\"code\":200,\"data\":[";
        // 12:00 falls into the midday break, so all the rows are parsed and then dropped. The
        // title shows that the reply was handled, and the missing series that nothing was drawn
        // from it.
        const QByteArray row = q("{'时间':'2026-05-26 12:00:00','收盘':3000,'成交量':5}");
        for (int i = 0; i < rows; ++i)
            body += (i ? "," : "") + row;
        body += "]}";
        svc.set_reply(R1, 200, body);
        widget.refresh();
        QTRY_COMPARE_WITH_TIMEOUT(widget.chart->title(),
                                  QStringLiteral("上证指数(SH000001)-2026-05-26-(线路1)"), 30000);
        QVERIFY(widget.chart->series().isEmpty());
        // Declared after the guard, so the lock is released before the guard runs. Held longer, it
        // could block a handler on the loader thread while the guard waits for that same thread.
        const QMutexLocker lock(&mutex);
        QStringList route_threads;
        for (const Ended &one : std::as_const(ended)) {
            if (one.path == R1)
                route_threads.append(one.thread == loader ? QStringLiteral("loader")
                                                          : QStringLiteral("window"));
        }
        // Exactly one entry is expected: a reply fetched twice or ended on the window's thread
        // would both show up as a difference.
        QCOMPARE(route_threads, QStringList{QStringLiteral("loader")});
    }

    // A widget closed while its routes are asked for, or while a reply is read, goes with its loader
    // thread stopped; what the routes answer reaches nothing.
    void reply_of_a_closed_widget_data()
    {
        QTest::addColumn<bool>("long_reply");
        QTest::newRow("before the replies") << false;
        QTest::newRow("while a reply is read") << true;
    }
    void reply_of_a_closed_widget()
    {
        QFETCH(bool, long_reply);
        Clock::set_fixed(QDateTime(QDate(2026, 5, 26), QTime(14, 0)));
        service->service().set_reply(TRADE, 200, q("{'code':200,'data':[{'trade_date':'2026-05-26'}]}"));
        ServiceFault reply;
        reply.status = 200;
        if (long_reply) {
            QByteArray rows;
            for (int i = 0; i < 20000; ++i)
                rows += (i ? "," : "") + q("{'时间':'2026-05-26 10:00:00','收盘':3000,'成交量':5}");
            reply.body = "{\"code\":200,\"data\":[" + rows + "]}";
        } else {
            reply.body = R"({"code":200,"data":[]})";
            // The delay leaves time to close the widget after the requests have arrived and before
            // an answer is sent.
            reply.delay_ms = 400;
        }
        service->service().set_fault(R1, reply);
        service->service().set_fault(R2, reply);
        // A guarded pointer turns null when the thread object is deleted, so it can be asked after
        // the widget is gone.
        QPointer<QThread> loader;
        {
            W widget;
            QSignalSpy progress(&widget, &BasicWidget::status_bar_progress_updated);
            widget.refresh();
            QVERIFY(service->wait_for_requests(1, 5000, R1));
            QVERIFY(service->wait_for_requests(1, 5000, R2));
            loader = widget.findChild<QThread *>();
            QVERIFY(loader);
            QVERIFY(loader->isRunning());
            if (long_reply)
                QTRY_VERIFY(!progress.isEmpty()); // the body is coming in
        }
        // Checked directly after the scope and without a wait, so the thread must be gone by the
        // time the widget's destructor returns.
        QVERIFY(!loader);
        // The widget opened again and refreshed: its replies, as late (or as long) as the first ones,
        // are answered on the stand-in after theirs. Once they are read, the first replies' time is
        // over, and nothing of them reached the widget gone (no crash).
        W again;
        again.refresh();
        // The service counts the requests of both widgets, so the second one's request is number
        // two.
        QVERIFY(service->wait_for_requests(2, 5000, R1));
        QVERIFY(service->wait_for_requests(2, 5000, R2));
        QThread *again_loader = again.findChild<QThread *>();
        QVERIFY(again_loader);
        QTRY_COMPARE_WITH_TIMEOUT(open_transfers_on(again_loader), 0, 30000);
        QVERIFY(queued_work_done());
    }

    // Prices and volumes at the ends of what a double holds, as both routes send them: the page
    // opens, draws, and both value axes have a finite, non-empty range over every point and bar.
    void extreme_figures_drawn_data()
    {
        QTest::addColumn<QByteArrayList>("prices");
        QTest::addColumn<QByteArrayList>("volumes");
        // The largest finite double, kept as text so that it reaches the reply digit for digit.
        // Adding any share of it as a margin would overflow to infinity.
        const QByteArray largest = "1.7976931348623157e308";
        QTest::newRow("flat largest double")
            << QByteArrayList{largest, largest, largest} << QByteArrayList{"5", "5", "5"};
        QTest::newRow("flat 1e20 as text")
            << QByteArrayList{"\"1e20\"", "\"1e20\"", "\"1e20\""} << QByteArrayList{"1e20", "1e20", "1e20"};
        // The span from the lowest to the highest price is twice the largest double and overflows,
        // although each price is finite. The volume differences of the last row do the same.
        QTest::newRow("largest of both signs")
            << QByteArrayList{"-" + largest, largest, "1"} << QByteArrayList{"1", "-1e308", "1e308"};
        QTest::newRow("flat -1e308") << QByteArrayList{"-1e308", "-1e308", "-1e308"}
                                     << QByteArrayList{largest, "-" + largest, largest};
    }
    void extreme_figures_drawn()
    {
        QFETCH(QByteArrayList, prices);
        QFETCH(QByteArrayList, volumes);
        // Qt Charts says so when it is given a range or a point it cannot take.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("invalid range|NaN, Inf")));
        Clock::set_fixed(QDateTime(QDate(2026, 5, 26), QTime(10, 0)));
        service->service().set_reply(TRADE, 200, q("{'code':200,'data':[{'trade_date':'2026-05-26'}]}"));
        QByteArray route1;
        QByteArray route2;
        for (int i = 0; i < prices.size(); ++i) {
            const QByteArray time = "10:0" + QByteArray::number(i) + ":00";
            const QByteArray comma = i ? "," : "";
            // Only the surrounding text goes through q. The figures are put in as they are,
            // because those sent as text bring their own double quotes.
            route1 += comma + q("{'时间':'2026-05-26 ") + time + q("','收盘':") + prices.at(i) +
                      q(",'成交量':") + volumes.at(i) + "}";
            route2 += comma + q("{'price_date':'2026-05-26','price_time':'") + time + q("','price':") +
                      prices.at(i) + q(",'volume':") + volumes.at(i) + "}";
        }
        service->service().set_reply(R1, 200, "{\"code\":200,\"data\":[" + route1 + "]}");
        // Route 2 answers later, so it is the one drawn last, over route 1's drawing.
        ServiceFault late;
        late.status = 200;
        late.body = "{\"code\":200,\"data\":[" + route2 + "]}";
        late.delay_ms = 300;
        service->service().set_fault(R2, late);
        const AnimationFrames frames;
        W widget;
        widget.resize(900, 600);
        widget.show();
        widget.refresh();
        QTRY_COMPARE(widget.chart->title(), QStringLiteral("上证指数(SH000001)-2026-05-26-(线路2)"));
        // Frames of the series animation painted while it runs, then the whole widget drawn.
        QTRY_VERIFY(frames.in_midst());
        QVERIFY(!pending_paints_done(widget.chart_view->viewport()).isEmpty());
        QVERIFY(!widget.grab().isNull());

        // A failed check inside the lambda returns from the lambda alone. The failure is recorded,
        // but the test goes on to its next line.
        const auto check = [](QChart *chart, const QList<double> &values) {
            QValueAxis *axis = vertical_axis(chart);
            QVERIFY(axis);
            const QString range = QStringLiteral("%1 .. %2").arg(axis->min()).arg(axis->max());
            QVERIFY2(std::isfinite(axis->min()) && std::isfinite(axis->max()) && axis->min() < axis->max(),
                     qPrintable(range));
            for (const double value : values)
                QVERIFY2(axis->min() <= value && value <= axis->max(),
                         qPrintable(QString::number(value) + QStringLiteral(" outside ") + range));
        };
        // value(0) gives null for an empty list where first() would not be allowed, so a chart
        // without a series fails at the check below.
        auto *area = qobject_cast<QAreaSeries *>(widget.chart->series().value(0));
        QVERIFY(area);
        check(widget.chart, ys(area->upperSeries()->points()));
        auto *bars = qobject_cast<QBarSeries *>(widget.volume_chart->series().value(0));
        QVERIFY(bars);
        QList<double> heights;
        for (const QBarSet *set : bars->barSets()) {
            for (int i = 0; i < set->count(); ++i)
                heights.append(set->at(i));
        }
        check(widget.volume_chart, heights);
    }

    void trade_date_failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("500") << 500 << q("{}") << "查询交易日期失败。";
        QTest::newRow("empty list") << 200 << q("{'code':200,'data':[]}") << "查询交易日期为空。";
        // The HTTP status is fine and the data are not empty, but the code is a text and not a
        // number; that is reported as a malformed answer, not as a failed query.
        QTest::newRow("code as text") << 200 << q("{'code':'200','data':[1]}") << "查询交易日期异常。";
    }
    void trade_date_failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        service->service().set_reply(TRADE, status, body);
        W widget;
        QSignalSpy texts(&widget, &BasicWidget::status_bar_text_changed);
        widget.refresh();
        // Waiting for the one message also marks the end of the load, so the request counts read
        // afterwards show that no route was asked for.
        QTRY_COMPARE(texts.size(), 1);
        QCOMPARE(texts.first().first().toString(), text);
        QCOMPARE(service->service().request_count(R1) + service->service().request_count(R2), 0);
        QVERIFY(widget.chart->series().isEmpty());
    }

    // A refresh while the routes hang aborts them at once, before and whatever the new trade dates
    // answer, so they hold no connection.
    void replaced_routes_aborted_data()
    {
        QTest::addColumn<QString>("dates"); // the second load's trade dates
        QTest::newRow("trade dates hung") << "hung";
        QTest::newRow("trade dates failed") << "500";
        QTest::newRow("no day to show") << "future";
    }
    void replaced_routes_aborted()
    {
        QFETCH(QString, dates);
        Clock::set_fixed(QDateTime(QDate(2026, 5, 26), QTime(14, 0)));
        LocalService &svc = service->service();
        svc.set_reply(TRADE, 200, q("{'code':200,'data':[{'trade_date':'2026-05-26'}]}"));
        svc.set_no_answer(R1);
        svc.set_no_answer(R2);
        W widget;
        widget.refresh();
        QVERIFY(service->wait_for_requests(1, 10000, R1));
        QVERIFY(service->wait_for_requests(1, 10000, R2));
        auto *loader = widget.findChild<QThread *>();
        QVERIFY(loader);
        // Makes the later count meaningful: zero open transfers proves an abort only if some were
        // open before the second refresh.
        QVERIFY(open_transfers_on(loader) > 0);

        if (dates == QLatin1String("hung"))
            svc.set_no_answer(TRADE);
        else if (dates == QLatin1String("500"))
            svc.set_reply(TRADE, 500, q("{}"));
        else
            svc.set_reply(TRADE, 200, q("{'code':200,'data':[{'trade_date':'2026-06-01'}]}"));
        widget.refresh();
        QVERIFY(service->wait_for_requests(2, 10000, TRADE));
        // In the "hung" row the second call for the trade dates stays open itself. The count can
        // still fall to zero because that call does not run on the loader thread; only the old
        // routes are counted here.
        QTRY_COMPARE_WITH_TIMEOUT(open_transfers_on(loader), 0, 10000);
        // Still one request each: none of the three answers leads to a day, so the second load
        // ends without asking the routes again.
        QCOMPARE(svc.request_count(R1), 1);
        QCOMPARE(svc.request_count(R2), 1);
        QVERIFY(widget.chart->series().isEmpty());
    }

    // A second load supersedes the first: the first day's routes never draw under the second.
    void superseded_load()
    {
        Clock::set_fixed(QDateTime(QDate(2026, 5, 26), QTime(14, 0)));
        // The last argument limits this reply to one request, so the two loads are given different
        // days.
        service->service().set_reply(TRADE, 200, q("{'code':200,'data':[{'trade_date':'2026-05-22'}]}"), 1);
        service->service().set_no_answer(R1, 1);
        service->service().set_no_answer(R2, 1);
        W widget;
        widget.refresh();
        // The first load has to be as far as its routes before the second begins; replaced any
        // earlier, it would leave nothing of the 22nd to be superseded.
        QVERIFY(service->wait_for_requests(1, 5000, R2));
        service->service().set_reply(TRADE, 200, q("{'code':200,'data':[{'trade_date':'2026-05-26'}]}"));
        widget.refresh();
        QVERIFY(service->wait_for_requests(2, 5000, R2));
        QTRY_COMPARE(widget.chart->series().size(), 1);
        QVERIFY(widget.chart->title().startsWith(QStringLiteral("上证指数(SH000001)-2026-05-26-(线路")));
    }
};

// Supplies the application object that widgets need and runs the slots of the class. The include
// after it is required because a class with Q_OBJECT defined in a source file has its generated
// code compiled into that same file.
QTEST_MAIN(TestShanghaiCompositeIndexTrendWidget)
#include "tst_shanghai_composite_index_trend_widget.moc"
