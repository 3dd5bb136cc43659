/*
 * Pins the text, number, date, hash and colour helpers of Utils to tables of inputs and results,
 * many of them at the edges where a rule changes. Each _data slot feeds rows to the slot of the
 * same name, which runs once per row. A null QString or an empty optional means "no answer", so
 * presence is compared before the value. Qt runs the slots in the order of declaration, which
 * matters for the initials. The day set in Clock is shared by the whole process and is reset after
 * each test.
 */
#include "common/clock.h"
#include "common/utils.h"

#include "temp_home.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTest>
#include <QTimeZone>

#include <thread>

class TestUtilsText : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every row and after failures too, so a day fixed by last_two_workdays() cannot
    // reach another test.
    void cleanup() { Clock::reset(); }

    void check_string_type_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // null for no kind
        QTest::newRow("empty") << QString("") << QString();
        QTest::newRow("null") << QString() << QString();
        // Leading zeros are kept as text and do not matter, so a fund code counts as digits.
        QTest::newRow("code") << "000001"
                              << "digit";
        // One minus sign in front and one point between digits still make a number.
        QTest::newRow("negative decimal") << "-1.5"
                                          << "digit";
        // Full-width digits count as digits, while full-width letters further down do not count as
        // letters.
        QTest::newRow("full-width digits") << "１２３"
                                           << "digit";
        // The point needs a digit on both sides, so this and ".5" are mixed.
        QTest::newRow("trailing point") << "1."
                                        << "mix";
        QTest::newRow("leading point") << ".5"
                                       << "mix";
        QTest::newRow("plus sign") << "+1"
                                   << "mix";
        QTest::newRow("exponent") << "1e5"
                                  << "mix";
        // In a regular expression "$" also matches before a final newline; this row demands a
        // match up to the true end of the text.
        QTest::newRow("trailing newline") << "12\n"
                                          << "mix";
        QTest::newRow("letters") << "hx"
                                 << "alpha";
        QTest::newRow("full-width letters") << "ＡＢ"
                                            << "mix";
        // Only the ASCII letters are "alpha".
        QTest::newRow("u umlaut") << "lü"
                                  << "mix";
        QTest::newRow("chinese") << "华夏"
                                 << "chinese";
        QTest::newRow("chinese and digits") << "华夏50"
                                            << "mix";
        QTest::newRow("lone blank") << " "
                                    << "mix";
        QTest::newRow("chinese and blank") << "华夏 "
                                           << "mix";
        // U+3007 lies outside the main block of Chinese characters, which starts at U+4E00.
        QTest::newRow("ideographic zero") << "〇"
                                          << "mix";
        // Beyond 16 bits, so a QString holds it as two surrogate units, neither of which is in the
        // main Chinese block.
        QTest::newRow("extension B") << QString::fromUcs4(U"\U00020000") << "mix";
        QTest::newRow("chinese punctuation") << "华夏，"
                                             << "mix";
    }
    void check_string_type()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QString kind = Utils::check_string_type(text);
        // QCOMPARE treats a null and an empty QString as equal, so the difference has to be
        // checked separately.
        QCOMPARE(kind.isNull(), expected.isNull());
        QCOMPARE(kind, expected);
    }

    void num2cn_simple_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("expected"); // null: refused
        QTest::newRow("0") << qint64(0) << "零";
        QTest::newRow("10") << qint64(10) << "十";
        // At the very start of the number 一十 is shortened to 十.
        QTest::newRow("15") << qint64(15) << "十五";
        QTest::newRow("20") << qint64(20) << "二十";
        QTest::newRow("100") << qint64(100) << "一百";
        QTest::newRow("101") << qint64(101) << "一百零一";
        QTest::newRow("110") << qint64(110) << "一百一十";
        QTest::newRow("1001") << qint64(1001) << "一千零一";
        // Inside the number the 一 stays: 1010 ends in 一十, not in 十.
        QTest::newRow("1010") << qint64(1010) << "一千零一十";
        // Three zeros in a row give a single 零.
        QTest::newRow("10001") << qint64(10001) << "一万零一";
        // Both rules at once: the leading 10 of the 万 group is shortened to 十, while the 15 after
        // the gap stays 一十五.
        QTest::newRow("100015") << qint64(100015) << "十万零一十五";
        QTest::newRow("120000") << qint64(120000) << "十二万";
        // No 零 here, because the lower group 1000 fills its thousands place and leaves no gap.
        QTest::newRow("101000") << qint64(101000) << "十万一千";
        // The 万 group is 0001, so its leading zeros give one 零 after 一亿; the empty last group adds
        // nothing.
        QTest::newRow("100010000") << qint64(100010000) << "一亿零一万";
        QTest::newRow("987654321") << qint64(987654321) << "九亿八千七百六十五万四千三百二十一";
        QTest::newRow("200000000") << qint64(200000000) << "二亿";
        QTest::newRow("10^12") << qint64(1000000000000) << "一万亿";
        // Four groups of four digits, with the units 万亿, 亿, 万 and none. This is the largest number
        // accepted; one more has 17 digits and is refused.
        QTest::newRow("max") << qint64(9999999999999999)
                             << "九千九百九十九万亿九千九百九十九亿九千九百九十九万九千九百九十九";
        QTest::newRow("10^16") << qint64(10000000000000000) << QString();
        QTest::newRow("negative") << qint64(-1) << QString();
    }
    void num2cn_simple()
    {
        QFETCH(qint64, n);
        QFETCH(QString, expected);
        const auto text = Utils::num2cn_simple(n);
        // A null expected text means that the call must give no value.
        QCOMPARE(text.has_value(), !expected.isNull());
        if (text)
            QCOMPARE(*text, expected);
    }

    void bytes_to_readable_data()
    {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << 0.0 << "0 字节";
        QTest::newRow("1023") << 1023.0 << "1023 字节";
        // 1024 is the first value with a larger unit; below it the count is shown as whole bytes,
        // from here on with two decimals.
        QTest::newRow("1024") << 1024.0 << "1.00 KB";
        QTest::newRow("1536") << 1536.0 << "1.50 KB";
        QTest::newRow("1 MB") << 1048576.0 << "1.00 MB";
        // One byte short of 1 GB. The unit is chosen from the exact value, and 1023.999999 MB is
        // then rounded to 1024.00 without moving on to GB.
        QTest::newRow("unit before rounding") << 1073741823.0 << "1024.00 MB";
        // GB is the largest unit, so 5 TB becomes 5 * 1024 GB.
        QTest::newRow("5 TB in GB") << 5.0 * 1024 * 1024 * 1024 * 1024 << "5120.00 GB";
        QTest::newRow("fraction cut") << 5.7 << "5 字节";
        QTest::newRow("negative cut toward zero") << -1.5 << "-1 字节";
        // Cut to zero, and the sign must not survive as "-0".
        QTest::newRow("small negative") << -0.5 << "0 字节";
        // Far outside 64 bits, so a cast to an integer would not do. The digits are the exact
        // value of the double nearest to -1e30.
        QTest::newRow("beyond the integer range") << -1e30 << "-1000000000000000019884624838656 字节";
    }
    void bytes_to_readable()
    {
        QFETCH(double, bytes);
        QFETCH(QString, expected);
        QCOMPARE(Utils::bytes_to_readable(bytes), expected);
    }

    void divide_and_round_up_data()
    {
        QTest::addColumn<qint64>("a");
        QTest::addColumn<qint64>("b");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<QString>("error");
        QTest::newRow("7/2") << qint64(7) << qint64(2) << qint64(4) << QString();
        QTest::newRow("6/3") << qint64(6) << qint64(3) << qint64(2) << QString();
        // Up means toward positive infinity: -3.5 becomes -3. C++ division already cuts it to
        // that, so adding one for any remainder would be wrong here.
        QTest::newRow("-7/2") << qint64(-7) << qint64(2) << qint64(-3) << QString();
        QTest::newRow("7/-2") << qint64(7) << qint64(-2) << qint64(-3) << QString();
        // Two negatives give +3.5, which does need the extra one to reach 4.
        QTest::newRow("-7/-2") << qint64(-7) << qint64(-2) << qint64(4) << QString();
        QTest::newRow("0/5") << qint64(0) << qint64(5) << qint64(0) << QString();
        // The expected 0 is never compared, since this row must give no result and only the error
        // text.
        QTest::newRow("1/0") << qint64(1) << qint64(0) << qint64(0) << "除数不能为0";
    }
    void divide_and_round_up()
    {
        QFETCH(qint64, a);
        QFETCH(qint64, b);
        QFETCH(qint64, expected);
        QFETCH(QString, error);
        QString message;
        const auto result = Utils::divide_and_round_up(a, b, &message);
        QCOMPARE(result.has_value(), error.isEmpty());
        // A successful call must leave the message empty.
        QCOMPARE(message, error);
        if (result)
            QCOMPARE(*result, expected);
    }

    // The first use of the initials in this process (so it comes before get_initials()): asked at
    // once after the warm-up starts, from this thread and another at the same time, then after it.
    void initials_during_and_after_warm_up()
    {
        const QList<QPair<QString, QString>> names = {{"你好世界", "NHSJ"},
                                                      {"ETF联接", "ELJ"},
                                                      {"沪深300", "HS3"},
                                                      {"华夏 基金", "HX JJ"},
                                                      {"abc", "A"}};
        Utils::prepare_initials();
        QStringList other_thread;
        // Each thread writes only its own list and both just read names, so the test needs no
        // lock. Mismatches are collected here instead of compared, because a failing QCOMPARE
        // would only leave the lambda.
        std::thread worker([&] {
            // 20 rounds of 5 names are 100 lookups on each thread, to make it likely that some
            // fall into the warm-up.
            for (int round = 0; round < 20; ++round)
                for (const auto &[name, expected] : names)
                    if (Utils::get_initials(name) != expected)
                        other_thread << name;
        });
        QStringList here;
        for (int round = 0; round < 20; ++round)
            for (const auto &[name, expected] : names)
                if (Utils::get_initials(name) != expected)
                    here << name;
        // Must come before the comparisons: a failing QCOMPARE returns from the test, and
        // destroying a thread that is not joined ends the program. It also makes reading
        // other_thread safe from here on.
        worker.join();
        QCOMPARE(here, QStringList());
        QCOMPARE(other_thread, QStringList());
        Utils::prepare_initials(); // a second warm-up changes nothing
        for (const auto &[name, expected] : names)
            QCOMPARE(Utils::get_initials(name), expected);
    }

    void get_initials()
    {
        QCOMPARE(Utils::get_initials("你好世界"), QStringLiteral("NHSJ"));
        QCOMPARE(Utils::get_initials(""), QString(""));
        // A run of Latin letters counts as one word and gives its first letter in upper case.
        QCOMPARE(Utils::get_initials("abc"), QStringLiteral("A"));
        QCOMPARE(Utils::get_initials("ETF联接"), QStringLiteral("ELJ"));
        // A run of digits also gives just its first one: H, S, 3.
        QCOMPARE(Utils::get_initials("沪深300"), QStringLiteral("HS3"));
        // The blank is kept between the two parts.
        QCOMPARE(Utils::get_initials("华夏 基金"), QStringLiteral("HX JJ"));
    }

    void last_two_workdays_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("second");
        // The result is newest first and leaves out today: from Monday it steps over the weekend
        // to Friday and then Thursday.
        QTest::newRow("Monday") << QDate(2026, 5, 18) << QDate(2026, 5, 15) << QDate(2026, 5, 14);
        // Here the weekend falls between the two results.
        QTest::newRow("Tuesday") << QDate(2026, 5, 19) << QDate(2026, 5, 18) << QDate(2026, 5, 15);
        QTest::newRow("Saturday") << QDate(2026, 5, 16) << QDate(2026, 5, 15) << QDate(2026, 5, 14);
        QTest::newRow("Sunday") << QDate(2026, 5, 17) << QDate(2026, 5, 15) << QDate(2026, 5, 14);
        QTest::newRow("Friday") << QDate(2026, 5, 15) << QDate(2026, 5, 14) << QDate(2026, 5, 13);
    }
    void last_two_workdays()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, first);
        QFETCH(QDate, second);
        // Has to come before the calls, which take today from Clock.
        Clock::set_fixed(today);
        QCOMPARE(Utils::get_last_two_workdays(), (QList<QDate>{first, second}));
        QVERIFY(Utils::get_last_two_workdays(0).isEmpty());
        // The count is a parameter, with two as the default. Six workdays always reach over a
        // weekend, so skipped days must not use up the count.
        QCOMPARE(Utils::get_last_two_workdays(6).size(), 6);
    }

    void package_manager_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("id_like");
        QTest::addColumn<QStringList>("tools");
        QTest::addColumn<QString>("expected");
        // A known id decides by itself: the result is deb although only the rpm tool is present.
        QTest::newRow("ubuntu") << "ubuntu"
                                << "debian" << QStringList{"rpm"} << "deb";
        QTest::newRow("rocky") << "rocky"
                               << "rhel centos fedora" << QStringList{"dpkg"} << "rpm";
        QTest::newRow("derived from rhel only") << "myos"
                                                << "rhel" << QStringList{} << "rpm";
        // With "rhel" alone the answer above was rpm. The text is not searched for the word, so a
        // list that merely contains it does not match, and without tools nothing else decides.
        QTest::newRow("rhel among others") << "myos"
                                           << "rhel fedora" << QStringList{} << "unknown";
        // When the names decide nothing, rpm is preferred over dpkg.
        QTest::newRow("both tools") << "other"
                                    << "" << QStringList{"dpkg", "rpm"} << "rpm";
        QTest::newRow("dpkg only") << "other"
                                   << "" << QStringList{"dpkg"} << "deb";
        QTest::newRow("nothing") << ""
                                 << "" << QStringList{} << "unknown";
    }
    void package_manager()
    {
        QFETCH(QString, id);
        QFETCH(QString, id_like);
        QFETCH(QStringList, tools);
        QFETCH(QString, expected);
        // The lambda takes the place of looking for installed tools, so the rows give the same
        // result on every machine.
        QCOMPARE(Utils::get_package_manager(id, id_like,
                                            [&](const QString &name) { return tools.contains(name); }),
                 expected);
        // Without arguments the answer depends on the machine, so only the set of possible answers
        // can be checked.
        QVERIFY(QStringList({"deb", "rpm", "unknown"}).contains(Utils::get_package_manager()));
    }

    void date_text_conversions()
    {
        QCOMPARE(Utils::convert_datetime_format("2024-01-02T03:04:05").value(),
                 QStringLiteral("2024-01-02 03:04:05"));
        // A fraction of up to six digits is accepted and dropped, not rounded.
        QCOMPARE(Utils::convert_datetime_format("2024-01-02T03:04:05.123456").value(),
                 QStringLiteral("2024-01-02 03:04:05"));
        QCOMPARE(Utils::convert_datetime_format("2024-01-02T03:04:05.1").value(),
                 QStringLiteral("2024-01-02 03:04:05"));
        // Refused are a zone or an offset, a seventh fraction digit, a blank in place of the T, a
        // day that does not exist, and empty text.
        for (const char *bad : {"2024-01-02T03:04:05Z", "2024-01-02T03:04:05.1234567", "2024-01-02 03:04:05",
                                "2024-02-30T03:04:05", "2024-01-02T03:04:05+08:00", ""})
            QVERIFY2(!Utils::convert_datetime_format(bad), bad);
        // Month and day may have one digit and are padded to two.
        QCOMPARE(Utils::convert_date_format("2024/1/2").value(), QStringLiteral("2024-01-02"));
        QVERIFY(!Utils::convert_date_format("2024-01-02"));
        QVERIFY(!Utils::convert_date_format("2024/13/02"));
    }

    void first_days()
    {
        // The result is the Monday of the week that holds the 1st, so it can lie in the previous
        // month: 1 May 2026 is a Friday and its Monday is 27 April.
        QCOMPARE(Utils::get_first_day_of_this_month(QDate(2026, 5, 15)), QDate(2026, 4, 27));
        QCOMPARE(Utils::get_first_day_of_this_month(QDate(2026, 6, 1)), QDate(2026, 6, 1));
        // Weeks start on Monday, so a Sunday belongs to the six days before it.
        QCOMPARE(Utils::get_first_day_of_this_week(QDate(2026, 5, 17)), QDate(2026, 5, 11));
        QCOMPARE(Utils::get_first_day_of_this_week(QDate(2026, 5, 11)), QDate(2026, 5, 11));
        const QDateTime sunday(QDate(2026, 5, 17), QTime(13, 45));
        // The QDateTime overload moves the date and keeps the time of day.
        QCOMPARE(Utils::get_first_day_of_this_week(sunday), QDateTime(QDate(2026, 5, 11), QTime(13, 45)));
    }

    void utc_to_local_keeps_the_instant()
    {
        const QDateTime utc(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
        const QDateTime local = Utils::utc_datetime_to_local(utc);
        QCOMPARE(local.toMSecsSinceEpoch(), utc.toMSecsSinceEpoch());
        QCOMPARE(local.timeZone().id(), QTimeZone::systemTimeZoneId());
        // Built without a zone, so Qt takes it as local time; the conversion must not shift it as
        // if it were UTC.
        const QDateTime naive(QDate(2026, 1, 1), QTime(8, 30));
        QCOMPARE(Utils::utc_datetime_to_local(naive).toMSecsSinceEpoch(), naive.toMSecsSinceEpoch());
    }

    void last_trade_days()
    {
        // Dates are taken from the key names. 2026-05-14 occurs in two keys but once in the
        // result, the key without a date is ignored, and a trailing x after 单位净值 does not exclude
        // a key.
        const QVariantMap row{{"fund_code", "000001"},
                              {"2026-05-13单位净值", 1.1},
                              {"2026-05-14单位净值", 1.2},
                              {"2026-05-14累计净值", 3.2},
                              {"2026-05-12单位净值x", 1.0}};
        // Newest first and, despite the name, not limited to two: three dates come back.
        QCOMPARE(Utils::get_last_two_trade_days(row),
                 (QStringList{"2026-05-14", "2026-05-13", "2026-05-12"}));
        QVERIFY(Utils::get_last_two_trade_days(QVariantMap{}).isEmpty());
    }

    void file_hash()
    {
        TempHome home;
        const QString path = home.path() + "/f.bin";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(20000, 'a')); // more than one 8192-byte piece
        // Flushes the buffered bytes, so that the hash below reads the whole file.
        file.close();
        QCOMPARE(Utils::get_file_hash(path, "sha256").value(),
                 QString::fromLatin1(
                     QCryptographicHash::hash(QByteArray(20000, 'a'), QCryptographicHash::Sha256).toHex()));
        // Without a name the digest is MD5.
        QCOMPARE(Utils::get_file_hash(path).value(),
                 QString::fromLatin1(
                     QCryptographicHash::hash(QByteArray(20000, 'a'), QCryptographicHash::Md5).toHex()));
        // The usual digest spellings, whatever their letter case.
        const QList<std::pair<QString, QCryptographicHash::Algorithm>> spellings{
            {"SHA1", QCryptographicHash::Sha1},
            {"sha3_256", QCryptographicHash::Sha3_256},
            {"blake2b", QCryptographicHash::Blake2b_512}};
        // blake2b without a size means the 512-bit form.
        for (const auto &[name, algorithm] : spellings)
            QCOMPARE(
                Utils::get_file_hash(path, name).value(),
                QString::fromLatin1(QCryptographicHash::hash(QByteArray(20000, 'a'), algorithm).toHex()));
        QString error;
        QVERIFY(!Utils::get_file_hash(path, "shake_128", &error)); // no fixed length
        QVERIFY(!Utils::get_file_hash(path, "no-such-digest", &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!Utils::get_file_hash(home.path() + "/missing"));
    }

    void rainbow_colors()
    {
        QVERIFY(Utils::generate_rainbow_colors(0).isEmpty());
        // The hues are i / 4, that is 0, 0.25, 0.5 and 0.75. Dividing by 3 would end at 1.0, which
        // is the same red as the first.
        const auto colors = Utils::generate_rainbow_colors(4);
        QCOMPARE(colors.size(), 4);
        QCOMPARE(colors.at(0).hsvHueF(), 0.0f);
        // QColor keeps its components as 16-bit integers, so fractions may come back slightly
        // rounded and are compared with a tolerance.
        QVERIFY(qAbs(colors.at(2).hsvHueF() - 0.5f) < 0.001f);
        QVERIFY(qAbs(colors.at(3).hsvSaturationF() - 0.9f) < 0.001f);
        QVERIFY(qAbs(colors.at(3).valueF() - 0.95f) < 0.001f);
    }
};

// QColor is a plain value type, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestUtilsText)
#include "tst_utils_text.moc"
