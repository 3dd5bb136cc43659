// The rules every database operation follows: open check and failure results, the batch transaction and
// its failure line, value conversions, the rank ordering, LIKE matching; the options and remembered-login
// tables.

#include "options/followed_set.h"
#include "options/option_sql.h"
#include "stdout_capture.h"
#include "test_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

// Checks the static database functions from outside: each test sets up a database of its own,
// calls them, and compares return values, stored rows and, where it matters, the text printed to
// standard output. Qt Test runs the private slots in the order of their declaration, and a slot
// ending in _data fills the table whose rows the slot of the same name then fetches one by one.
// The functions are given no connection, so whichever init_db or TestDatabase came last decides
// what they work on. That is why a test sets up its database before its first call. StdoutCapture
// objects are created after the set-up, so that just the output of the calls under test is
// compared.
class TestOptionConventions : public QObject
{
    Q_OBJECT

private slots:
    void failure_results_when_database_cannot_open();
    void database_file_is_owner_only();
    void init_db_refuses_what_is_no_database_data();
    void init_db_refuses_what_is_no_database();
    void batch_stops_at_failing_row();
    void batch_with_unconvertible_value_rolls_back();
    void empty_batch_commits();
    void text_conversion_data();
    void text_conversion();
    void float_and_earnings_conversion_data();
    void float_and_earnings_conversion();
    void rank_ordering();
    void like_matching_data();
    void like_matching();
    void options_table();
    void remembered_login_table();
};

void TestOptionConventions::failure_results_when_database_cannot_open()
{
    TempHome home;
    OptionConfig config;
    // SQLite creates a missing file but not missing folders, so this path cannot be opened. The
    // failure has to last: the calls below are not told of it and must still give their failure
    // results.
    QVERIFY(!OptionConfig::init_db(home.path() + QStringLiteral("/missing/folder/config.db")));

    StdoutCapture out;
    // writes, table creation and the table test
    QVERIFY(!OptionConfig::create_table_options());
    QVERIFY(!OptionConfig::add_option("u", "c", "n", "v"));
    QVERIFY(!OptionConfig::check_table_exists(QStringLiteral("fund_archive")));
    QVERIFY(!OptionConfig::insert_fund_archive("000001", "HXCZ", "华夏成长", "混合型", "huaxia"));
    QVERIFY(!OptionConfig::delete_fund_net_value());
    QVERIFY(!FollowedSet::add("7", "000001", "2024-01-01"));
    QVERIFY(!OptionConfig::insert_fund_overview(
        *FundOverView::from_values(QVariantList(21, QStringLiteral("x")))));
    // every batch family: false, nothing written
    const OptionConfig::DataList one_row = {QVariantList(17, QStringLiteral("1"))};
    // The same 17-value row goes to each batch, although an archive row holds five values
    // elsewhere in this class. As the captured output must stay empty, the refusal has to come
    // from the open check, before any row could cause a failure line.
    QVERIFY(!OptionConfig::batch_insert_fund_archive(one_row));
    QVERIFY(!OptionConfig::batch_insert_fund_net_value(one_row));
    QVERIFY(!OptionConfig::batch_insert_open_fund_rank(one_row));
    QVERIFY(!OptionConfig::batch_insert_fund_rating_all(one_row));
    QVERIFY(!FollowedSet::add_rows(one_row));
    QVERIFY(!OptionConfig::batch_insert_open_fund_history_net_value(one_row));
    // one-row reads: null
    QVERIFY(!OptionConfig::query_option("u", "c", "n"));
    QVERIFY(!OptionConfig::query_default_user_password(1));
    QVERIFY(!OptionConfig::query_fund_archive_by_code("000001"));
    QVERIFY(!OptionConfig::query_fund_primary_type("000001"));
    QVERIFY(!OptionConfig::query_open_fund_overview("000001"));
    QVERIFY(!OptionConfig::query_open_fund_history_net_value_last_date("000001"));
    // A classification has no null state, so UnknownFund is the value that tells the caller
    // nothing could be read.
    QCOMPARE(OptionConfig::query_fund_primary_classification("000001"),
             FundPrimaryClassification::UnknownFund);
    // list reads: empty; bundles: empty
    QVERIFY(OptionConfig::query_fund_archive_list().isEmpty());
    QVERIFY(OptionConfig::query_fund_net_value_list().isEmpty());
    QVERIFY(OptionConfig::query_my_fund_list("7").isEmpty());
    QVERIFY(OptionConfig::query_open_fund_history_unit_net_value_by_duration("000001", "all").isEmpty());
    QVERIFY(OptionConfig::query_open_fund_overview_detail("000001").isEmpty());
    QVERIFY(OptionConfig::query_money_fund_overview_detail("000001").isEmpty());
    // nothing is reported
    QCOMPARE(out.text(), QString());
}

void TestOptionConventions::database_file_is_owner_only()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    // Both owner bits must be set and none of the four group and other bits may be. Execute bits
    // are not looked at, so mode 0600 passes and 0640 fails on ReadGroup.
    const auto owner_only = [](const QString &path) {
        const auto permissions = QFileInfo(path).permissions();
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                            QFileDevice::WriteOther;
        return (permissions & QFileDevice::ReadOwner) && (permissions & QFileDevice::WriteOwner) &&
               !(permissions & others);
    };
    QVERIFY(owner_only(db.path()));

    // A file that does not exist yet is made owner-only from the start.
    TempHome home;
    const QString fresh = home.path() + QStringLiteral("/fresh.db");
    // This init_db runs while the TestDatabase above is still alive; the second check therefore
    // looks at the new path and not at db.path().
    QVERIFY(OptionConfig::init_db(fresh));
    QVERIFY(owner_only(fresh));
}

void TestOptionConventions::init_db_refuses_what_is_no_database_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("code"); // SQLite's result code of the refusal
    // 26 is SQLITE_NOTADB: the content does not begin with SQLite's header text. The length of
    // 4096 bytes shows that a plausible size does not help.
    QTest::newRow("foreign file") << QByteArray(4096, 'x') << false << "26";
    QTest::newRow("text file") << QByteArray("fund_code,fund_abbr\n000001,甲\n") << false << "26";
    QFile database(TestDatabase::template_path());
    QVERIFY(database.open(QIODevice::ReadOnly));
    // SQLite's file header is exactly 100 bytes long, so this piece still identifies itself as a
    // database while its pages are gone. That gives 11, SQLITE_CORRUPT, where the two rows above
    // give 26.
    QTest::newRow("cut-off database") << database.read(100) << false << "11";
    // 14 is SQLITE_CANTOPEN: a folder at the path cannot be opened as a file at all. The content
    // column is unused in this row.
    QTest::newRow("folder") << QByteArray() << true << "14";
}

void TestOptionConventions::init_db_refuses_what_is_no_database()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, folder);
    // This is the primary result code. SQLite may report an extended code that keeps the primary
    // one in its low byte, so the comparison masks with 0xff: 526, the code for a path that is a
    // folder, becomes 526 - 512 = 14.
    QFETCH(QString, code);
    TempHome home;
    OptionConfig config;
    const QString path = home.path() + QStringLiteral("/config.db");
    if (folder) {
        QVERIFY(QDir().mkpath(path));
    } else {
        // The QFile lives in this block only, so it is flushed and closed before init_db opens the
        // same path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Taken after the path was created and before init_db, which makes a database file owner-only;
    // a refused folder must not have its permissions changed that way.
    const auto permissions_before = QFileInfo(path).permissions();

    StdoutCapture out;
    QVERIFY(!OptionConfig::init_db(path));
    // Why, in the database's terms: not a database, damaged, or not to be opened at all.
    QCOMPARE(QString::number(OptionConfig::init_db_error().nativeErrorCode().toInt() & 0xff), code);
    // afterwards the database counts as unopenable: failure results, nothing written, nothing printed
    QVERIFY(OptionConfig::query_fund_archive_list().isEmpty());
    QVERIFY(!OptionConfig::batch_insert_fund_archive({{"000001", "A", "甲", "混合型", "a"}}));
    QVERIFY(!OptionConfig::create_table_options());
    QCOMPARE(out.text(), QString());

    if (folder) {
        QCOMPARE(QFileInfo(path).permissions(), permissions_before);
    } else {
        // A refused file must stay byte for byte as it was, since it may be somebody's data under
        // the wrong name. Reading it back would reveal a header written over it or a truncation.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }
}

void TestOptionConventions::batch_stops_at_failing_row()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    // Committed before the trigger exists and before the failing batch, so this row shows that the
    // rollback reaches back no further than the batch itself.
    QVERIFY(OptionConfig::batch_insert_fund_archive({{"000009", "KEEP", "已有", "混合型", "keep"}}));
    // The database refuses two of the rows; only the first refusal may be reached.
    QVERIFY(
        db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON fund_archive "
                               "WHEN NEW.fund_code LIKE 'BAD%' BEGIN SELECT RAISE(ABORT, 'refused'); END")));

    StdoutCapture out;
    // Rows 1 and 2 go in, and row 3 matches 'BAD%' and is aborted by the trigger. The printed
    // number counts from one, hence 3. Had the batch gone on, BAD4 would have added a second line
    // for row 4.
    const bool ok = OptionConfig::batch_insert_fund_archive({
        {"000001", "A", "甲", "混合型", "a"},
        {"000002", "B", "乙", "混合型", "b"},
        {"BAD3", "C", "丙", "混合型", "c"},
        {"BAD4", "D", "丁", "混合型", "d"},
        {"000005", "E", "戊", "混合型", "e"},
    });
    const QString printed = out.text();
    QVERIFY(!ok);
    // One line, whose database words are the trigger's own.
    QCOMPARE(printed, QStringLiteral("第 3 行插入失败: refused\n"));
    // nothing of the batch stays; the earlier row is untouched; the connection is not left in a transaction
    const auto funds = OptionConfig::query_fund_archive_list();
    // One row and not three: 000001 and 000002 had been inserted without error, but they go with
    // the batch that failed after them.
    QCOMPARE(funds.size(), 1);
    QCOMPARE(funds.first().fund_code.toString(), QStringLiteral("000009"));
    // The trigger is still in place, but 000010 does not match its pattern. The insert and the
    // count of two show that single writes work again after the rollback.
    QVERIFY(OptionConfig::insert_fund_archive("000010", "X", "新", "债券型", "x"));
    QCOMPARE(OptionConfig::query_fund_archive_list().size(), 2);
}

void TestOptionConventions::batch_with_unconvertible_value_rolls_back()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    // One capture spans the three batches below, so their failure lines gather in call order and
    // are compared together.
    StdoutCapture out;
    // Earnings that are no number, a history value that is no number, a row that is too short.
    QVERIFY(!OptionConfig::batch_insert_money_fund_real_time_earnings({
        {"000001", "甲", "0.45", "1.8", "1.0", "0.44", "1.7", "1.0", "", "", "", "", "", "2024-01-02",
         "2024-01-01"},
        {"000002", "乙", "n/a", "1.8", "1.0", "0.44", "1.7", "1.0", "", "", "", "", "", "2024-01-02",
         "2024-01-01"},
    }));
    // The first row is valid and the second fails on "abc", so the later count of 0 proves a
    // rollback and not merely that the bad row was skipped.
    QVERIFY(!OptionConfig::batch_insert_open_fund_history_net_value({
        {"000001", "2024-01-02", 1.01, 0.5},
        {"000001", "2024-01-03", "abc", 0.5},
    }));
    // The row's length is checked as well: three values where seven are expected give a failure
    // line for row 1, like a value that cannot be converted.
    QVERIFY(!OptionConfig::batch_insert_exchange_fund_history_net_value({{"510300", "2024-01-02", 1.0}}));
    const QStringList lines = out.text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines, (QStringList{QStringLiteral("第 2 行插入失败: cannot convert \"n/a\" to a number"),
                                 QStringLiteral("第 2 行插入失败: cannot convert \"abc\" to a number"),
                                 QStringLiteral("第 1 行插入失败: the row holds 3 values, 7 expected")}));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM money_fund_real_time_earnings")).toInt(), 0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM open_fund_history_net_value")).toInt(), 0);
    // the transaction was ended: a later batch commits normally
    QVERIFY(OptionConfig::batch_insert_open_fund_history_net_value({{"000001", "2024-01-02", 1.01, 0.5}}));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM open_fund_history_net_value")).toInt(), 1);
}

void TestOptionConventions::empty_batch_commits()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    QVERIFY(OptionConfig::batch_insert_fund_archive({{"000001", "A", "甲", "混合型", "a"}}));
    StdoutCapture out;
    QVERIFY(OptionConfig::batch_insert_fund_archive({}));
    QVERIFY(OptionConfig::batch_insert_fund_rating_all({}));
    QVERIFY(OptionConfig::batch_insert_money_fund_history_earnings({}));
    QCOMPARE(out.text(), QString());
    // The row stored beforehand is still there: an empty batch succeeds without clearing the
    // table, so it does not mean "replace the content with nothing".
    QCOMPARE(OptionConfig::query_fund_archive_list().size(), 1);
}

void TestOptionConventions::text_conversion_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("null") << QVariant() << "";
    // False, integer zero and float zero become empty text just as null does. The text "0" further
    // down is kept, so it is the value's type, not its look, that decides.
    QTest::newRow("false") << QVariant(false) << "";
    QTest::newRow("true") << QVariant(true) << "True";
    QTest::newRow("int zero") << QVariant(0) << "";
    QTest::newRow("float zero") << QVariant(0.0) << "";
    QTest::newRow("empty text") << QVariant(QString()) << "";
    QTest::newRow("text zero") << QVariant(QStringLiteral("0")) << "0";
    QTest::newRow("text") << QVariant(QStringLiteral("开放")) << "开放";
    QTest::newRow("negative int") << QVariant(-42) << "-42";
    // Larger than a 32-bit integer can hold, so a conversion by way of int would lose digits here.
    QTest::newRow("long long") << QVariant(qlonglong(12345678901234)) << "12345678901234";
    // A whole float keeps its ".0", which sets 2.0 apart from the integer 2. Very small and very
    // large values switch to an exponent of at least two digits, as in 1e-05 and 1e+16, while the
    // 15-digit value below is still written out.
    QTest::newRow("whole float") << QVariant(2.0) << "2.0";
    QTest::newRow("float") << QVariant(1.234) << "1.234";
    QTest::newRow("small float") << QVariant(1e-5) << "1e-05";
    QTest::newRow("large float") << QVariant(1e16) << "1e+16";
    QTest::newRow("just below large") << QVariant(123456789012345.0) << "123456789012345.0";
}

void TestOptionConventions::text_conversion()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    const QString converted = OptionSql::to_text(value);
    QCOMPARE(converted, text);
    QVERIFY(!converted.isNull()); // a null text would be stored as NULL
}

void TestOptionConventions::float_and_earnings_conversion_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("float_ok");
    QTest::addColumn<QVariant>("as_float");
    QTest::addColumn<bool>("earnings_ok");
    // An invalid QVariant in this column means NULL. In the rows where a conversion is expected to
    // fail, the value column beside the flag is only a filler and is not compared.
    QTest::addColumn<QVariant>("as_earnings");
    // The service's no-value marks are no figure: NULL, never 0, and never a refused batch.
    QTest::newRow("placeholder") << QVariant("---") << false << QVariant() << true << QVariant();
    QTest::newRow("two hyphens") << QVariant("--") << false << QVariant() << true << QVariant();
    QTest::newRow("one hyphen") << QVariant("-") << false << QVariant() << true << QVariant();
    // The two conversions differ on a percent sign: to_float refuses the text, while to_earnings
    // drops the sign and gives 1.25, not 0.0125.
    QTest::newRow("percent text") << QVariant("1.25%") << false << QVariant() << true << QVariant(1.25);
    QTest::newRow("padded text") << QVariant(" 0.5 ") << true << QVariant(0.5) << true << QVariant(0.5);
    QTest::newRow("text number") << QVariant("0.4512") << true << QVariant(0.4512) << true
                                 << QVariant(0.4512);
    QTest::newRow("number") << QVariant(0.4512) << true << QVariant(0.4512) << true << QVariant(0.4512);
    QTest::newRow("int zero") << QVariant(0) << true << QVariant(0.0) << true << QVariant(0.0);
    // Earnings a row lacks stay NULL, never 0.
    QTest::newRow("null") << QVariant() << true << QVariant(0.0) << true << QVariant();
    // Empty text parts them too: to_float makes it 0.0, to_earnings makes it NULL. Using one in
    // place of the other would turn missing earnings into zero earnings.
    QTest::newRow("empty") << QVariant("") << true << QVariant(0.0) << true << QVariant();
    QTest::newRow("words") << QVariant("abc") << false << QVariant() << false << QVariant();
    // A boolean counts as 1.0 for to_float, but to_earnings refuses it with an error.
    QTest::newRow("flag") << QVariant(true) << true << QVariant(1.0) << false << QVariant();
}

void TestOptionConventions::float_and_earnings_conversion()
{
    QFETCH(QVariant, value);
    QFETCH(bool, float_ok);
    QFETCH(QVariant, as_float);
    QFETCH(bool, earnings_ok);
    QFETCH(QVariant, as_earnings);
    QVariant out;
    QString error;
    QCOMPARE(OptionSql::to_float(value, &out, &error), float_ok);
    if (float_ok) {
        // The result must be a double even when the input was an integer or a text, so the type is
        // checked apart from the value.
        QCOMPARE(out.typeId(), QMetaType::Double);
        QCOMPARE(out.toDouble(), as_float.toDouble());
    }
    QCOMPARE(OptionSql::to_earnings(value, &out, &error), earnings_ok);
    if (earnings_ok) {
        // Types are compared first because QVariant's equality converts between numeric types: an
        // integer 0 would equal 0.0 and pass unnoticed.
        QCOMPARE(out.typeId(), as_earnings.typeId());
        QCOMPARE(out, as_earnings);
    } else {
        QVERIFY(!error.isEmpty());
    }
}

void TestOptionConventions::rank_ordering()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    // past_year of each fund; the null one comes through the one-row insert (a batch never stores null)
    const QList<std::pair<QString, QVariant>> funds = {
        {"000001", "9"},  {"000002", "12.5"}, {"000003", ""},      {"000004", "--"},
        {"000005", "-4"}, {"000006", "3.1"},  {"000007", "12.6%"},
    };
    OptionConfig::DataList archive;
    OptionConfig::DataList ranks;
    for (const auto &[code, past_year] : funds) {
        archive.append({code, "P", QStringLiteral("基金") + code, "混合型", "p"});
        // A rank row has 17 places. Place 0 is the code and place 10 is past_year; the others hold
        // the same "1" for all funds, so past_year is what tells the rows apart.
        QVariantList row(17, QStringLiteral("1"));
        row[0] = code;
        row[10] = past_year;
        ranks.append(row);
    }
    // Fund 000008 gets its archive row in the batch like the others; its rank row follows
    // separately below because its past_year is null.
    archive.append({"000008", "P", "基金000008", "混合型", "p"});
    QVERIFY(OptionConfig::batch_insert_fund_archive(archive));
    QVERIFY(OptionConfig::batch_insert_open_fund_rank(ranks));
    QVariantList null_row(17, QStringLiteral("1"));
    null_row[0] = QStringLiteral("000008");
    null_row[10] = QVariant();
    QVERIFY(OptionConfig::insert_open_fund_rank(
        null_row[0], null_row[1], null_row[2], null_row[3], null_row[4], null_row[5], null_row[6],
        null_row[7], null_row[8], null_row[9], null_row[10], null_row[11], null_row[12], null_row[13],
        null_row[14], null_row[15], null_row[16]));

    // The expected order follows 12.6, 12.5, 9, 3.1, 0 and -4. Sorted as text, "9" would come
    // before "12.5". The empty text stands below even -4, so it is not ranked as a zero.
    QStringList order;
    for (const OpenFundRank &rank : OptionConfig::query_open_fund_rank_list())
        order << rank.fund_code.toString();
    // null first, then numerically largest first ("12.6%" reads as 12.6, "--" as 0), the empty text last
    QCOMPARE(order,
             QStringList({"000008", "000007", "000002", "000001", "000006", "000004", "000005", "000003"}));
}

void TestOptionConventions::like_matching_data()
{
    QTest::addColumn<QString>("fund_code");
    QTest::addColumn<QString>("fund_pinyin");
    QTest::addColumn<QString>("fund_abbr");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("all empty") << ""
                               << ""
                               << "" << QStringList({"000001", "000011", "110022", "519001"});
    // The filter matches anywhere in the code, not just at its start: 000011 contains 001 in its
    // middle and 519001 at its end, while 110022 does not contain it.
    QTest::newRow("code substring") << "001"
                                    << ""
                                    << "" << QStringList({"000001", "000011", "519001"});
    // With a code given, the name filter is ignored. If both applied, only 000011 would be left,
    // as it is the one fund with 债券 in its name.
    QTest::newRow("code wins over name") << "001"
                                         << ""
                                         << "债券" << QStringList({"000001", "000011", "519001"});
    QTest::newRow("pinyin any case") << ""
                                     << "hxcz"
                                     << "" << QStringList({"000001"});
    QTest::newRow("name") << ""
                          << ""
                          << "债券" << QStringList({"000011"});
    QTest::newRow("percent is a wildcard") << ""
                                           << ""
                                           << "%" << QStringList({"000001", "000011", "110022", "519001"});
    // The underscore stands for any one character, so 0_0 finds the 000 in 000001 and 000011. In
    // 110022 and 519001 no two zeros have exactly one character between them. Taken literally, it
    // would match no code.
    QTest::newRow("underscore is a wildcard") << "0_0"
                                              << ""
                                              << "" << QStringList({"000001", "000011"});
    QTest::newRow("quote is plain text") << "'"
                                         << ""
                                         << "" << QStringList();
}

void TestOptionConventions::like_matching()
{
    QFETCH(QString, fund_code);
    QFETCH(QString, fund_pinyin);
    QFETCH(QString, fund_abbr);
    QFETCH(QStringList, codes);
    TestDatabase db;
    QVERIFY(db.isValid());
    QVERIFY(OptionConfig::batch_insert_fund_archive({
        {"000001", "HXCZ", "华夏成长混合", "混合型", "huaxiachengzhang"},
        {"000011", "HXDP", "华夏债券", "债券型", "huaxiazhaiquan"},
        {"110022", "YFDXF", "易方达消费", "股票型", "yifangda"},
        {"519001", "YHJX", "银华价值", "混合型", "yinhua"},
    }));
    QStringList found;
    for (const OpenFundArchive &fund :
         OptionConfig::query_fund_archive_list(fund_code, fund_pinyin, fund_abbr))
        found << fund.fund_code.toString();
    // The order of the list is not under test here, so the codes are sorted; the expected lists
    // above must therefore be written in ascending order.
    found.sort();
    QCOMPARE(found, codes);
}

void TestOptionConventions::options_table()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    QVERIFY(OptionConfig::create_table_options());
    // Creating the table is not repeatable: a second call fails because the table exists, so a
    // caller has to test for it first if it may be there already.
    QVERIFY(!OptionConfig::create_table_options());
    QVERIFY(OptionConfig::add_option("alice", "view", "columns", "code,name"));
    // The same user, class and name may be stored twice. This adds a second row instead of
    // replacing the first, and query_option then returns the earlier one, "code,name".
    QVERIFY(OptionConfig::add_option("alice", "view", "columns", "second"));
    QVERIFY(!OptionConfig::add_option(QVariant(), "view", "columns", "x"));

    const auto first = OptionConfig::query_option("alice", "view", "columns");
    QVERIFY(first);
    QCOMPARE(first->value("opt_value").toString(), QStringLiteral("code,name"));
    QCOMPARE(first->keys().size(), 5);
    QVERIFY(!OptionConfig::query_option("bob", "view", "columns"));

    // The update goes by id, so it changes the first of the two rows. The query that follows
    // returns that row again, now with the new value.
    QVERIFY(OptionConfig::update_option_value(first->value("id"), "changed"));
    QCOMPARE(OptionConfig::query_option("alice", "view", "columns")->value("opt_value").toString(),
             QStringLiteral("changed"));
    // No row has the id 999, yet the result is true: it says that the statement ran, not that a
    // row was changed.
    QVERIFY(OptionConfig::update_option_value(999, "nothing"));
}

void TestOptionConventions::remembered_login_table()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    QVERIFY(!OptionConfig::check_table_exists(QStringLiteral("user_password")));
    // Reading before the table exists gives null, the same answer as for an id without a record;
    // check_table_exists is what tells the two apart.
    QVERIFY(!OptionConfig::query_default_user_password(1));
    QVERIFY(OptionConfig::create_table_user_password());
    QVERIFY(!OptionConfig::create_table_user_password());
    QVERIFY(OptionConfig::check_table_exists(QStringLiteral("user_password")));
    // The name is compared with case, although SQLite itself treats table names in SQL without
    // regard to it. Callers must pass the name exactly as it was created.
    QVERIFY(!OptionConfig::check_table_exists(QStringLiteral("USER_PASSWORD")));
    QVERIFY(OptionConfig::check_table_exists(QStringLiteral("fund_archive")));

    QVERIFY(OptionConfig::update_user_password(1, "alice", "cipher-1", 1, "key-1"));
    // A second write for id 1 replaces alice's record, so the count below stays at one. The null
    // flag must be stored as NULL, neither turned into 0 nor left at alice's 1.
    QVERIFY(OptionConfig::update_user_password(1, "bob", "cipher-2", QVariant(), "key-2"));
    // A null user name is refused, and the refusal must leave the existing record alone: the
    // checks below still find bob with cipher-2 and key-2.
    QVERIFY(!OptionConfig::update_user_password(1, QVariant(), "x", 0, "k"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM user_password")).toInt(), 1);
    const auto record = OptionConfig::query_default_user_password(1);
    QVERIFY(record);
    QCOMPARE(record->value("username").toString(), QStringLiteral("bob"));
    QCOMPARE(record->value("password").toString(), QStringLiteral("cipher-2"));
    QVERIFY(record->value("is_remember").isNull());
    QCOMPARE(record->value("crypto_key").toString(), QStringLiteral("key-2"));
    QVERIFY(!OptionConfig::query_default_user_password(2));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included at
// the end because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestOptionConventions)
#include "tst_option_conventions.moc"
