/*
 * Checks how the paging controller turns loads, scrolling and replies into page requests. The
 * scripted cases replay strings of events on a fresh controller and keep every request made, so
 * that a later reply can be given the generation of the request it answers, even one from an older
 * load. A load has to be started first, and no further page is asked for until its page 1 has
 * arrived. The remaining cases cover the scroll margin, the page count across loads and the
 * numeric limits of a reply.
 */
#include "components/paging_controller.h"

#include <QTest>

#include <limits>
#include <optional>

// Each case is a script of events on one controller; the requests it makes, the replies it
// accepts and its final position are compared.
//   reload            start a load
//   scroll V M        scroll bar at V of M
//   ok N [P|-] [C]    reply to the N-th request (1-based): page P ("-": none), page count C
//   fail N            the N-th request failed
Q_DECLARE_METATYPE(std::optional<long long>)

class TestPagingController : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot once per row of the slot with the same name plus "_data", so these pairs
    // must keep matching names.
    void script_data();
    void script();
    void near_end_margin();
    void page_count_kept_across_reload();
    void fault_data();
    void fault();
};

// Each row starts from a new controller, so its first reload is generation 1. Replies count
// requests, not pages: after a failed page 2 is asked for again, the third request is page 2 once
// more.
void TestPagingController::script_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("requests"); // "generation:page" of every request made
    QTest::addColumn<QStringList>("accepted"); // "y"/"n" for each ok/fail event
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("in_flight");

    // The last scroll is at the very end, yet page 3 of 3 is already there, so no fourth request
    // appears.
    QTest::newRow("pages in order") << QStringList{"reload",         "ok 1 1 3", "scroll 100 100", "ok 2 2 3",
                                                   "scroll 200 200", "ok 3 3 3", "scroll 300 300"}
                                    << QStringList{"1:1", "1:2", "1:3"} << QStringList{"y", "y", "y"} << 3
                                    << false;
    // Neither early scroll makes a request, because page 1 is still awaited. The scroll after it
    // asks for page 2, which stays unanswered and leaves the controller in flight.
    QTest::newRow("scroll before page 1 arrives")
        << QStringList{"reload", "scroll 0 0", "scroll 100 100", "ok 1 1 5", "scroll 100 100"}
        << QStringList{"1:1", "1:2"} << QStringList{"y"} << 1 << true;
    QTest::newRow("scroll away from the end") << QStringList{"reload", "ok 1 1 5", "scroll 40 100"}
                                              << QStringList{"1:1"} << QStringList{"y"} << 1 << false;
    QTest::newRow("one page request at a time")
        << QStringList{"reload", "ok 1 1 5", "scroll 100 100", "scroll 100 100", "ok 2 2 5"}
        << QStringList{"1:1", "1:2"} << QStringList{"y", "y"} << 2 << false;
    // The failure clears the request in flight but leaves the position at 1, so the next scroll
    // asks for page 2 again.
    QTest::newRow("failed page keeps the position")
        << QStringList{"reload", "ok 1 1 5", "scroll 100 100", "fail 2", "scroll 100 100", "ok 3 2 5"}
        << QStringList{"1:1", "1:2", "1:2"} << QStringList{"y", "y", "y"} << 2 << false;
    // After a failed page 1 the position is still 0, and scrolling does not repeat the request.
    QTest::newRow("failed first page") << QStringList{"reload", "fail 1", "scroll 100 100"}
                                       << QStringList{"1:1"} << QStringList{"y"} << 0 << false;
    // Without a number the reply counts as the page that was asked for: 1 first, then 2.
    QTest::newRow("reply without a page number")
        << QStringList{"reload", "ok 1 - 4", "scroll 100 100", "ok 2 - 4"} << QStringList{"1:1", "1:2"}
        << QStringList{"y", "y"} << 2 << false;
    // Request 2 belongs to generation 1, so its reply is refused once generation 2 has begun. The
    // following scroll asks for nothing, since page 1 of the new load is still in flight.
    QTest::newRow("reload while a page is in flight")
        << QStringList{"reload",   "ok 1 1 5",       "scroll 100 100", "reload",
                       "ok 2 2 5", "scroll 100 100", "ok 3 1 5"}
        << QStringList{"1:1", "1:2", "2:1"} << QStringList{"y", "n", "y"} << 1 << false;
    // The refused reply must not leave its page count of 9 behind: with the accepted count of 2,
    // the scroll after page 2 asks for nothing.
    QTest::newRow("superseded load") << QStringList{"reload",       "reload",   "ok 1 1 9",    "ok 2 1 2",
                                                    "scroll 10 10", "ok 3 2 2", "scroll 20 20"}
                                     << QStringList{"1:1", "2:1", "2:2"} << QStringList{"n", "y", "y"} << 2
                                     << false;
    // The refused failure must not end the newer load either, which therefore remains in flight.
    QTest::newRow("failure of a superseded load is not shown")
        << QStringList{"reload", "reload", "fail 1", "scroll 10 10"} << QStringList{"1:1", "2:1"}
        << QStringList{"n"} << 0 << true;
    QTest::newRow("no page count ends the list") << QStringList{"reload", "ok 1", "scroll 5 5"}
                                                 << QStringList{"1:1"} << QStringList{"y"} << 1 << false;
    QTest::newRow("negative page count ends the list")
        << QStringList{"reload", "ok 1 1 -1", "scroll 5 5"} << QStringList{"1:1"} << QStringList{"y"} << 1
        << false;
    QTest::newRow("last int page asks no further page")
        << QStringList{"reload", "ok 1 2147483647", "scroll 5 5"} << QStringList{"1:1"} << QStringList{"y"}
        << 2147483647 << false;
    // Here the count alone ends the list; page 2147483647 plus one would not fit in an int.
    QTest::newRow("page at the page count asks no further page")
        << QStringList{"reload", "ok 1 2147483647 2147483647", "scroll 5 5"} << QStringList{"1:1"}
        << QStringList{"y"} << 2147483647 << false;
    // The distance in the first scroll is 4294967295, which an int subtraction cannot hold. In the
    // second it is 0, the very end.
    QTest::newRow("scroll range at the int limits")
        << QStringList{"reload", "ok 1 1 2", "scroll -2147483648 2147483647", "scroll 2147483647 2147483647"}
        << QStringList{"1:1", "1:2"} << QStringList{"y"} << 1 << true;
    // "again": the failed next page asked for again wherever the scroll bar stands (a click on it).
    QTest::newRow("failed page asked again by a click")
        << QStringList{"reload", "ok 1 1 5", "scroll 100 100", "fail 2", "again", "ok 3 2 5"}
        << QStringList{"1:1", "1:2", "1:2"} << QStringList{"y", "y", "y"} << 2 << false;
    QTest::newRow("asked again while a page is in flight")
        << QStringList{"reload", "ok 1 1 5", "scroll 100 100", "again"} << QStringList{"1:1", "1:2"}
        << QStringList{"y"} << 1 << true;
    // No reply event occurs, so the list of accepted answers is empty.
    QTest::newRow("asked again before page 1 arrives")
        << QStringList{"reload", "again"} << QStringList{"1:1"} << QStringList{} << 0 << true;
    QTest::newRow("asked again after the last page")
        << QStringList{"reload", "ok 1 1 1", "again"} << QStringList{"1:1"} << QStringList{"y"} << 1 << false;
    QTest::newRow("empty list asks no further page") << QStringList{"reload", "ok 1 1 0", "scroll 0 0"}
                                                     << QStringList{"1:1"} << QStringList{"y"} << 1 << false;
}

// Replays one row, then compares the whole history and the final state.
void TestPagingController::script()
{
    QFETCH(QStringList, events);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, accepted);
    QFETCH(int, page);
    QFETCH(bool, in_flight);

    PagingController paging;
    // Keeps requests in the order they were made, so event "ok 2" finds its generation at index 1.
    QList<PagingController::Request> made;
    QStringList made_text;
    QStringList answers;
    auto record = [&](const PagingController::Request &r) {
        made.append(r);
        made_text.append(QStringLiteral("%1:%2").arg(r.generation).arg(r.page));
    };
    for (const QString &event : events) {
        const QStringList parts = event.split(QLatin1Char(' '));
        const QString &verb = parts.first();
        if (verb == QLatin1String("reload")) {
            record(paging.reload());
        } else if (verb == QLatin1String("again")) {
            // The overload without arguments ignores the scroll bar, but may still return no
            // request.
            if (const auto r = paging.next_page())
                record(*r);
        } else if (verb == QLatin1String("scroll")) {
            if (const auto r = paging.next_page(parts.at(1).toInt(), parts.at(2).toInt()))
                record(*r);
        } else {
            const int n = parts.at(1).toInt();
            // Ends the case when a script answers a request that was never made; without this the
            // lookup below would run out of range.
            QVERIFY2(n >= 1 && n <= made.size(), qPrintable(event));
            const int generation = made.at(n - 1).generation;
            bool ok = false;
            if (verb == QLatin1String("ok")) {
                // Both values stay empty unless the script gives them: "ok 1" passes neither, "ok
                // 1 - 4" only the count.
                std::optional<int> reply_page;
                std::optional<int> count;
                if (parts.size() > 2 && parts.at(2) != QLatin1String("-"))
                    reply_page = parts.at(2).toInt();
                if (parts.size() > 3)
                    count = parts.at(3).toInt();
                ok = paging.page_arrived(generation, reply_page, count);
            } else {
                // Replies and failures are matched by generation alone; the page is not passed for
                // a failure.
                ok = paging.page_failed(generation);
            }
            answers.append(ok ? QStringLiteral("y") : QStringLiteral("n"));
        }
    }
    // The first mismatch ends the case, so a wrong request is reported before the state that
    // follows from it.
    QCOMPARE(made_text, requests);
    QCOMPARE(answers, accepted);
    QCOMPARE(paging.page(), page);
    QCOMPARE(paging.in_flight(), in_flight);
}

// With a margin of 20 and a maximum of 100 the limit is 80 and belongs to the margin: 79 asks for
// nothing, 80 asks for page 2.
void TestPagingController::near_end_margin()
{
    PagingController paging(20);
    const auto first = paging.reload();
    QVERIFY(paging.page_arrived(first.generation, 1, 3));
    QVERIFY(!paging.next_page(79, 100));
    const auto next = paging.next_page(80, 100);
    QVERIFY(next);
    QCOMPARE(next->page, 2);
}

// The page count of the last load stays known while the next one starts ("第1页/共3页"), but asks
// for nothing before that load's page 1 has arrived.
void TestPagingController::page_count_kept_across_reload()
{
    PagingController paging;
    QVERIFY(paging.page_arrived(paging.reload().generation, 1, 3));
    const auto again = paging.reload();
    QCOMPARE(paging.page_count(), std::optional<int>(3));
    QVERIFY(!paging.next_page(10, 10));
    // A reply without a count replaces the known 3 with none, which ends the list.
    QVERIFY(paging.page_arrived(again.generation, 1, std::nullopt));
    QCOMPARE(paging.page_count(), std::nullopt);
    QVERIFY(!paging.next_page(10, 10));
}

// Rows for the range check of a reply. An empty text means no fault; otherwise the text names the
// offending field. The numbers are long long so that a row can hold values beyond int.
void TestPagingController::fault_data()
{
    using Number = std::optional<long long>;
    QTest::addColumn<Number>("page");
    QTest::addColumn<Number>("page_size");
    QTest::addColumn<Number>("page_count");
    QTest::addColumn<Number>("count");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("text");
    const Number none;
    // Held as long long so that adding one gives 2147483648 instead of overflowing.
    const long long int_max = std::numeric_limits<int>::max();
    QTest::newRow("ordinary") << Number(2) << Number(100) << Number(3) << Number(250) << 100 << "";
    QTest::newRow("nothing given") << none << none << none << none << 100 << "";
    // 2147483646 rows come before this page, so its single row is number 2147483647, the last that
    // fits in an int. A second row, as in the next case, goes past it.
    QTest::newRow("last row numbered at the limit")
        << Number(int_max) << Number(1) << none << none << 1 << "";
    QTest::newRow("one row past the limit")
        << Number(int_max) << Number(1) << none << none << 2 << "result 字段 page 超出范围";
    QTest::newRow("page at the limit, 100 a page")
        << Number(int_max) << Number(100) << none << none << 1 << "result 字段 page 超出范围";
    // Two full pages before this one make 4294967294 rows. Here the page size is named, not the
    // page.
    QTest::newRow("page 3, page size at the limit")
        << Number(3) << Number(int_max) << Number(5) << none << 1 << "result 字段 page_size 超出范围";
    // No rows come before page 1, so even the largest page size is accepted.
    QTest::newRow("page size at the limit on page 1")
        << Number(1) << Number(int_max) << none << none << 1 << "";
    QTest::newRow("page 0") << Number(0) << none << none << none << 1 << "result 字段 page 超出范围";
    QTest::newRow("page beyond int") << Number(int_max + 1) << none << none << none << 1
                                     << "result 字段 page 超出范围";
    QTest::newRow("page size 0") << none << Number(0) << none << none << 1
                                 << "result 字段 page_size 超出范围";
    // The check reports a negative count, while the scripted case above shows that an arriving
    // page with count -1 is accepted and ends the list.
    QTest::newRow("negative page count")
        << Number(1) << none << Number(-1) << none << 1 << "result 字段 page_count 超出范围";
    QTest::newRow("page count beyond int")
        << Number(1) << none << Number(int_max + 1) << none << 1 << "result 字段 page_count 超出范围";
    QTest::newRow("negative count") << Number(1) << none << Number(1) << Number(-1) << 1
                                    << "result 字段 count 超出范围";
}

// The numbers a list can hold, for a reply to page 1 of a list of 100 rows a page.
void TestPagingController::fault()
{
    using Number = std::optional<long long>;
    QFETCH(Number, page);
    QFETCH(Number, page_size);
    QFETCH(Number, page_count);
    QFETCH(Number, count);
    QFETCH(int, rows);
    QFETCH(QString, text);
    PagingController paging;
    // Puts page 1 in flight, so a row without a page number is checked against a running request.
    paging.reload();
    QCOMPARE(paging.fault({page, page_size, page_count, count, rows}, 100), text);
}

// Runs with a core application only, since no widget or window is used.
QTEST_GUILESS_MAIN(TestPagingController)
#include "tst_paging_controller.moc"
