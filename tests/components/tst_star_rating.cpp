// Ratings as stars: truncated, held within 0..5, nothing readable gives no star.

#include "components/star_rating.h"

#include <QTest>

#include <limits>

class TestStarRating : public QObject
{
    Q_OBJECT

private slots:
    void count_data();
    void count();
    void texts();
};

void TestStarRating::count_data()
{
    QTest::addColumn<double>("rating");
    QTest::addColumn<bool>("present");
    QTest::addColumn<int>("stars");
    QTest::newRow("none") << 0.0 << false << 0;
    QTest::newRow("zero") << 0.0 << true << 0;
    QTest::newRow("whole") << 3.0 << true << 3;
    QTest::newRow("cut, not rounded") << 4.9 << true << 4;
    QTest::newRow("five") << 5.0 << true << 5;
    QTest::newRow("above five") << 7.0 << true << 5;
    QTest::newRow("just above five") << 5.5 << true << 5;
    QTest::newRow("below zero") << -2.0 << true << 0;
    QTest::newRow("small negative") << -0.5 << true << 0;
    // 1e300 lies far outside the range of int, so the rating has to be held to 5 before it becomes
    // an int; converting it first would be undefined behaviour.
    QTest::newRow("huge") << 1e300 << true << 5;
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << true << 0;
    // Infinity counts as unreadable like NaN and gives 0, whereas the finite 1e300 above is held
    // to 5.
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << true << 0;
}

void TestStarRating::count()
{
    QFETCH(double, rating);
    QFETCH(bool, present);
    QFETCH(int, stars);
    // A row with present false passes nullopt, so its rating column plays no part.
    QCOMPARE(star_rating::count(present ? std::optional(rating) : std::nullopt), stars);
}

void TestStarRating::texts()
{
    // One text for each count from 0 to 5, hence six; a count outside that range takes the text at
    // the nearer end, 9 reading as 5 and -1 as 0.
    QCOMPARE(star_rating::texts().size(), 6);
    QCOMPARE(star_rating::text(0), QStringLiteral("☆☆☆☆☆"));
    QCOMPARE(star_rating::text(3), QStringLiteral("★★★☆☆"));
    QCOMPARE(star_rating::text(5), QStringLiteral("★★★★★"));
    QCOMPARE(star_rating::text(9), QStringLiteral("★★★★★"));
    QCOMPARE(star_rating::text(-1), QStringLiteral("☆☆☆☆☆"));
}

QTEST_GUILESS_MAIN(TestStarRating)
#include "tst_star_rating.moc"
