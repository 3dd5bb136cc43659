/*
 * Runs the synchronisation worker against a real database in a temporary home and checks the
 * signals it sends and the rows it stores. Most cases go through run_worker(), which starts the
 * worker, waits for it and returns its signals as a list of texts; the rows are then read back on
 * the test's own thread. The ranking and write-failure cases call a step directly on that thread
 * instead, so their signals arrive at once and without a finished one. One database serves the
 * whole class, so a case empties the tables it checks first.
 */
#include "common/json_text.h"
#include "damaged_page.h"
#include "options/database_cause.h"
#include "sample_data.h"
#include "services/sync/fund_archive_sync_event.h"
#include "stdout_capture.h"
#include "test_database.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTest>
#include <QTranslator>

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;
// Lets a json value travel through a QVariant, which addColumn<json>() and QFETCH(json, ...) need
// for the data tables below. It has to stand in the global namespace.
Q_DECLARE_METATYPE(json)

namespace {

// Every signal of a worker, in the order it arrived on this thread.
struct SignalLog
{
    // One text per signal, prefixed with its kind, so that a single list comparison checks kind,
    // wording and order together.
    QStringList events;
    explicit SignalLog(FundArchiveSyncWorker &worker)
    {
        // The signals object is both sender and context. A signal sent on the worker's thread is
        // therefore queued to the thread that object lives in and needs event processing there,
        // while a step called directly on that thread is logged before it returns. The connections
        // hold the address of this log, so it must stay where it was made.
        WorkerSignals *s = worker.signals_.get();
        QObject::connect(s, &WorkerSignals::result, s, [this](const QString &t) { events << "result:" + t; });
        QObject::connect(s, &WorkerSignals::error, s, [this](const QString &t) { events << "error:" + t; });
        QObject::connect(s, &WorkerSignals::progress, s,
                         [this](const QString &t, int) { events << "progress:" + t; });
        QObject::connect(s, &WorkerSignals::finished, s, [this]() { events << "finished"; });
    }
};

QStringList run_worker(const QString &sync_type, const FundArchiveSyncWorker::FundList &list,
                       bool cancel = false)
{
    // The worker is cancelled before it starts, so the cancelled case does not depend on how far
    // the thread gets. The log is made before start() as well, or the first report could be sent
    // before anything listens. A wait of more than ten seconds returns the single text "timeout",
    // which no expected list holds.
    FundArchiveSyncWorker worker(sync_type, list);
    SignalLog log(worker);
    if (cancel)
        worker.cancel();
    worker.start();
    if (!worker.wait(10000))
        return {"timeout"};
    // The signals are queued to this thread; let them arrive.
    (void)QTest::qWaitFor([&] { return log.events.contains("finished"); }, 2000);
    // Whatever is still queued behind "finished" is delivered too, so a signal sent after it shows
    // up in the log and fails the comparison. If "finished" does not come within the two seconds,
    // the list is returned without it and the caller's comparison fails.
    QCoreApplication::processEvents();
    return log.events;
}

FundArchiveSyncWorker::FundList list_of(const json &value)
{
    // Copies the value, so the list does not depend on the caller's json. A worker without a list
    // gets a null pointer instead, not a list holding null.
    return std::make_shared<const json>(value);
}

// The start and success reports of a step ("result:..."), by its sync type or ranking step.
QStringList step_reports(const QString &step)
{
    // Keyed by sync type for the steps run through run_worker() and by the short names open, money
    // and exchange for the ranking steps. The start report stands first and the success report
    // last; malformed_rows() relies on that through first() and last(), which an unknown step's
    // empty list would not allow.
    static const QMap<QString, QStringList> reports{
        {"sync_archive", {"开始同步基金档案...", "基金档案同步本地成功。"}},
        {"sync_open_fund_net_value", {"开始同步开放式基金净值...", "开放式基金净值同步本地成功。"}},
        {"sync_money_fund_real_time_earnings",
         {"开始同步货币基金实时收益...", "货币型基金日增长数据同步本地成功。"}},
        {"sync_exchange_traded_fund_net_value",
         {"开始同步场内交易基金净值...", "场内交易型基金净值数据同步本地成功。"}},
        {"sync_fund_rating_all", {"开始同步基金评级数据...", "基金评级数据同步本地成功。"}},
        {"open", {"开始同步开放式基金排行...", "开放式基金排行数据同步本地成功。"}},
        {"money", {"开始同步货币型基金排行...", "货币型基金排行数据同步本地成功。"}},
        {"exchange", {"开始同步场内交易基金排行...", "场内交易基金排行数据同步本地成功。"}},
    };
    QStringList texts;
    for (const QString &text : reports.value(step))
        texts << QStringLiteral("result:") + text;
    return texts;
}

// The stored value matches the value sent, as the batch writes store it (text or number; null,
// the empty text and zero come back empty or 0; "---" earnings come back as 0).
bool same_value(const QVariant &stored, const json &sent)
{
    const QString text = stored.isNull() ? QString() : stored.toString();
    if (sent.is_null() || (sent.is_string() && sent.get<std::string>().empty()))
        return text.isEmpty() || stored.toDouble() == 0.0;
    if (sent.is_string()) {
        const QString s = QString::fromStdString(sent.get<std::string>());
        if (s == QLatin1String("---") && stored.toDouble() == 0.0)
            return true;
        if (text == s)
            return true;
        // A number column gives its value back in its own spelling: "1.50" sent may return as
        // "1.5", which differs as text but parses to the same number. Both sides have to parse, so
        // a word such as "abc" does not match a stored 0 here.
        bool a = false, b = false;
        const double x = s.toDouble(&a), y = stored.toDouble(&b);
        return a && b && std::abs(x - y) < 1e-9;
    }
    if (sent.is_number())
        return std::abs(stored.toDouble() - sent.get<double>()) < 1e-9;
    return false;
}

// Every row of a table with the kind of each value (id columns left out), in code order.
QStringList typed_contents(const QString &table)
{
    // Two fills of a table can be compared as lists of texts. The type name in front keeps kinds
    // apart that print alike: the integer 2 gives "qlonglong:2", the number 2.0 gives "double:2"
    // and the text gives "QString:2". A failed select returns one text that is no row.
    QStringList rows;
    QSqlQuery query(OptionConfig::get_db());
    if (!query.exec(QStringLiteral("SELECT * FROM %1 ORDER BY fund_code").arg(table)))
        return {"select failed"};
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.record().count(); ++i) {
            if (query.record().fieldName(i) == QLatin1String("id"))
                continue;
            const QVariant value = query.value(i);
            // NULL gets a mark of its own, because its toString() is empty like that of the empty
            // text.
            values << (value.isNull()
                           ? QStringLiteral("<null>")
                           : QString::fromLatin1(value.typeName()) + QLatin1Char(':') + value.toString());
        }
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

// QtTest runs the private slots in the order they are declared, and calls a slot named with _data
// first to fill the table its partner reads row by row. All of them share the one db object, so a
// case that changes the connection or the file has to put it back, as
// write_failure_in_the_programs_words() does.
class TestFundArchiveSyncWorker : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before the others and skips them when it fails.
    void initTestCase() { QVERIFY(db.isValid()); }

    void signal_order_data();
    void signal_order();
    void columns_follow_keys_data();
    void columns_follow_keys();
    void extra_keys_order_and_nulls();
    void stored_as_the_row_batch_stores_data();
    void stored_as_the_row_batch_stores();
    void malformed_rows_data();
    void malformed_rows();
    void ranking_steps_data();
    void ranking_steps();
    void connection_gone_after_wait();
    void write_failure_in_the_programs_words_data();
    void write_failure_in_the_programs_words();
    void write_cause_as_the_start_says_it();

private:
    // Empties the five tables of sync_tables(). The ranking tables are not among them;
    // ranking_steps() empties its own.
    void clear_tables()
    {
        for (const QString &table : TestDatabase::sync_tables())
            QSqlQuery(OptionConfig::get_db()).exec(QStringLiteral("DELETE FROM %1").arg(table));
    }

    // Made with the test object, so the application object must exist by then: the template's path
    // comes from applicationDirPath().
    TestDatabase db;
};

// Each row states the whole list of signals and the number of rows the table holds afterwards.
// Where there is nothing to do (no list, an empty list, a type the worker does not know, a
// cancelled run) the list is the bare "finished": not even the start report may come.
void TestFundArchiveSyncWorker::signal_order_data()
{
    QTest::addColumn<QString>("sync_type");
    QTest::addColumn<json>("list"); // null json: no list at all
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("rows");

    // These two rows also serve the unknown, differently spelled and cancelled cases: with
    // storable rows in the list, a count of 0 shows that the step did not run, not that there was
    // nothing to store.
    const json archive = json::array({SampleData::archive_row(0), SampleData::archive_row(1)});
    QTest::newRow("stored") << "sync_archive" << archive << false
                            << QStringList{"result:开始同步基金档案...", "result:基金档案同步本地成功。",
                                           "finished"}
                            << "fund_archive" << 2;
    QTest::newRow("no list") << "sync_archive" << json() << false << QStringList{"finished"} << "fund_archive"
                             << 0;
    QTest::newRow("empty list") << "sync_fund_rating_all" << json::array() << false << QStringList{"finished"}
                                << "fund_rating_all" << 0;
    QTest::newRow("unknown step") << "sync_unknown" << archive << false << QStringList{"finished"}
                                  << "fund_archive" << 0;
    QTest::newRow("letter case") << "Sync_Archive" << archive << false << QStringList{"finished"}
                                 << "fund_archive" << 0;
    QTest::newRow("cancelled") << "sync_archive" << archive << true << QStringList{"finished"}
                               << "fund_archive" << 0;

    // An empty earnings text is no figure: the list is stored, that figure as NULL.
    json empty_earnings =
        json::array({SampleData::money_fund_earnings_row(3), SampleData::money_fund_earnings_row(13)});
    empty_earnings[1]["last_day_before_earnings_per_ten_thousand_units"] = "";
    QTest::newRow("empty earnings text")
        << "sync_money_fund_real_time_earnings" << empty_earnings << false
        << QStringList{"result:开始同步货币基金实时收益...", "result:货币型基金日增长数据同步本地成功。",
                       "finished"}
        << "money_fund_real_time_earnings" << 2;

    // An element that is not an object has no identity: it is left out, and the report says so.
    json not_object = json::array({SampleData::rating_row(0), 5});
    // Rows are numbered from 1 in the report: the 5 stands at index 1 and is named as row 2. The
    // step still counts as a success, and the note about the skipped row is added to the success
    // text.
    QTest::newRow("element not an object") << "sync_fund_rating_all" << not_object << false
                                           << QStringList{"result:开始同步基金评级数据...",
                                                          "result:基金评级数据同步本地成功。略过 1 "
                                                          "行无法读取的数据(第 2 行: 列表元素应为对象, 实为 "
                                                          "number)。",
                                                          "finished"}
                                           << "fund_rating_all" << 1;

    // No element can be read: nothing to store, and the step fails.
    json no_code = json::array({SampleData::archive_row(0), SampleData::archive_row(1)});
    // The two rows are unreadable in different ways: a number in place of the text, and no code at
    // all. The failure gives the number of rows, 2, but the reason of the first one only.
    no_code[0]["fund_code"] = 1;
    no_code[1].erase("fund_code");
    QTest::newRow("no readable row") << "sync_archive" << no_code << false
                                     << QStringList{"result:开始同步基金档案...",
                                                    "error:基金档案同步本地失败。2 行均无法读取(第 1 行: "
                                                    "字段 fund_code 应为六位数字文本, 实为 "
                                                    "number 1)。",
                                                    "finished"}
                                     << "fund_archive" << 0;
}

void TestFundArchiveSyncWorker::signal_order()
{
    QFETCH(QString, sync_type);
    QFETCH(json, list);
    QFETCH(bool, cancel);
    QFETCH(QStringList, expected);
    QFETCH(QString, table);
    QFETCH(int, rows);

    clear_tables();
    // A null json in the table stands for no list and becomes a null pointer here.
    const auto events = run_worker(sync_type, list.is_null() ? nullptr : list_of(list), cancel);
    QCOMPARE(events, expected);
    QCOMPARE(TestDatabase::count(table), rows);
}

// Columns and keys are paired by position: the value sent under keys[i] has to be found in
// columns[i]. The two lists of a row must keep the same length and order, and they differ where
// the table and the service's list name a value differently.
void TestFundArchiveSyncWorker::columns_follow_keys_data()
{
    QTest::addColumn<QString>("sync_type");
    QTest::addColumn<json>("element");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("archive") << "sync_archive" << SampleData::archive_row(5) << "fund_archive"
                             << QStringList{"fund_code", "fund_pinyin", "fund_abbr", "fund_type",
                                            "fund_pinyin_full_name"}
                             << QStringList{"fund_code", "fund_pinyin", "fund_abbr", "fund_type",
                                            "fund_pinyin_full_name"};
    // The today_ columns take the last_day_ keys and the yesterday_ columns the last_day_before_
    // keys, e.g. today_net_asset_value is filled from last_day_unit_net_value. The status columns
    // are also named differently: purchase_status goes to subscription_status and redeem_status to
    // redemption_status.
    QTest::newRow("open-end") << "sync_open_fund_net_value" << SampleData::open_fund_net_value_row(5)
                              << "fund_net_value"
                              << QStringList{"fund_code",
                                             "fund_abbr",
                                             "today_net_asset_value",
                                             "today_cumulative_net_value",
                                             "yesterday_net_asset_value",
                                             "yesterday_cumulative_net_value",
                                             "daily_growth_value",
                                             "daily_growth_rate",
                                             "subscription_status",
                                             "redemption_status",
                                             "service_fee",
                                             "today_date",
                                             "yesterday_date"}
                              << QStringList{"fund_code",
                                             "fund_abbr",
                                             "last_day_unit_net_value",
                                             "last_day_cumulative_net_value",
                                             "last_day_before_unit_net_value",
                                             "last_day_before_cumulative_net_value",
                                             "daily_growth_value",
                                             "daily_growth_rate",
                                             "purchase_status",
                                             "redeem_status",
                                             "service_fee",
                                             "last_day_date",
                                             "last_day_before_date"};
    QTest::newRow("money-market") << "sync_money_fund_real_time_earnings"
                                  << SampleData::money_fund_earnings_row(3) << "money_fund_real_time_earnings"
                                  << QStringList{"fund_code",
                                                 "fund_abbr",
                                                 "last_day_earnings_per_ten_thousand_units",
                                                 "last_day_seven_day_annualized_yield",
                                                 "last_day_net_asset_value",
                                                 "last_day_before_earnings_per_ten_thousand_units",
                                                 "last_day_before_seven_day_annualized_yield",
                                                 "last_day_before_net_asset_value",
                                                 "daily_increase",
                                                 "establishment_date",
                                                 "fund_manager",
                                                 "service_fee",
                                                 "buy_all",
                                                 "today_date",
                                                 "yesterday_date"}
                                  << QStringList{"fund_code",
                                                 "fund_abbr",
                                                 "last_day_earnings_per_ten_thousand_units",
                                                 "last_day_seven_day_annualized_yield",
                                                 "last_day_net_asset_value",
                                                 "last_day_before_earnings_per_ten_thousand_units",
                                                 "last_day_before_seven_day_annualized_yield",
                                                 "last_day_before_net_asset_value",
                                                 "daily_growth_rate",
                                                 "establishment_date",
                                                 "fund_manager",
                                                 "service_fee",
                                                 "buy_all",
                                                 "last_day_date",
                                                 "last_day_before_date"};
    QTest::newRow("exchange-traded") << "sync_exchange_traded_fund_net_value"
                                     << SampleData::exchange_traded_net_value_row(7)
                                     << "exchange_traded_fund_net_value"
                                     << QStringList{"fund_code",
                                                    "fund_abbr",
                                                    "fund_type",
                                                    "last_day_net_value",
                                                    "last_day_cumulative_net_value",
                                                    "last_day_before_net_value",
                                                    "last_day_before_cumulative_net_value",
                                                    "increase_value",
                                                    "increase_rate",
                                                    "market_price",
                                                    "discount_rate",
                                                    "today_date",
                                                    "yesterday_date"}
                                     << QStringList{"fund_code",
                                                    "fund_abbr",
                                                    "fund_type",
                                                    "last_day_unit_net_value",
                                                    "last_day_cumulative_net_value",
                                                    "last_day_before_unit_net_value",
                                                    "last_day_before_cumulative_net_value",
                                                    "daily_growth_value",
                                                    "daily_growth_rate",
                                                    "market_price",
                                                    "discount_rate",
                                                    "last_day_date",
                                                    "last_day_before_date"};
    // Both sides bear the same names. create_time and update_time are among them, so the stored
    // times are checked against the element, not against the moment of writing.
    QTest::newRow("ratings") << "sync_fund_rating_all" << SampleData::rating_row(5) << "fund_rating_all"
                             << QStringList{"fund_code",
                                            "fund_abbr",
                                            "fund_manager",
                                            "fund_company",
                                            "five_star_rating",
                                            "shanghai_securities",
                                            "zhaoshang_securities",
                                            "jianjinxing_securities",
                                            "chenxing_securities",
                                            "service_fee",
                                            "fund_type",
                                            "create_time",
                                            "update_time"}
                             << QStringList{"fund_code",
                                            "fund_abbr",
                                            "fund_manager",
                                            "fund_company",
                                            "five_star_rating",
                                            "shanghai_securities",
                                            "zhaoshang_securities",
                                            "jianjinxing_securities",
                                            "chenxing_securities",
                                            "service_fee",
                                            "fund_type",
                                            "create_time",
                                            "update_time"};
}

void TestFundArchiveSyncWorker::columns_follow_keys()
{
    QFETCH(QString, sync_type);
    QFETCH(json, element);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, keys);

    clear_tables();
    const auto events = run_worker(sync_type, list_of(json::array({element})));
    QCOMPARE(events, step_reports(sync_type) << "finished");

    QSqlQuery query(OptionConfig::get_db());
    // Selecting by name in the order of columns makes value(i) the partner of keys[i], whatever
    // the order of the columns in the table.
    QVERIFY(query.exec(QStringLiteral("SELECT %1 FROM %2").arg(columns.join(", "), table)));
    QVERIFY(query.next());
    for (int i = 0; i < columns.size(); ++i) {
        // A key the element lacks counts as null, which same_value() takes as an empty or zero
        // value in the table.
        const json sent = element.value(keys.at(i).toStdString(), json());
        QVERIFY2(same_value(query.value(i), sent),
                 qPrintable(QStringLiteral("%1: stored %2, sent %3")
                                .arg(columns.at(i), query.value(i).toString(),
                                     QString::fromStdString(sent.dump()))));
    }
    QVERIFY(!query.next());
}

void TestFundArchiveSyncWorker::extra_keys_order_and_nulls()
{
    clear_tables();
    // Keys in another order, one the row format does not name, one null.
    const json element = {{"fund_abbr", "测试基金"}, {"extra", 1},
                          {"fund_type", "混合型"},   {"fund_pinyin", nullptr},
                          {"fund_code", "123456"},   {"fund_pinyin_full_name", "CESHIJIJIN"}};
    // The json alias keeps keys in the order they are written, so fund_code arrives fifth and the
    // unnamed key second. A worker that took values by position instead of by key would fill the
    // wrong columns.
    const auto events = run_worker("sync_archive", list_of(json::array({element})));
    QCOMPARE(events,
             (QStringList{"result:开始同步基金档案...", "result:基金档案同步本地成功。", "finished"}));
    QSqlQuery query(OptionConfig::get_db());
    QVERIFY(query.exec("SELECT fund_pinyin, typeof(fund_pinyin), fund_abbr, fund_type FROM fund_archive "
                       "WHERE fund_code = '123456'"));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), QString());
    // typeof() settles what the empty text above leaves open: a NULL would read as the empty text
    // too, but its type would be "null".
    QCOMPARE(query.value(1).toString(), QString("text"));
    QCOMPARE(query.value(2).toString(), QString("测试基金"));
    QCOMPARE(query.value(3).toString(), QString("混合型"));
}

namespace {

// Every row of a table, each as its values joined, in a fixed order.
json sample_row(const QString &sync_type, int index)
{
    // Picks the sample data by sync type. A type not named here falls through to a rating row, so
    // a new type needs a branch of its own.
    if (sync_type == "sync_archive")
        return SampleData::archive_row(index);
    if (sync_type == "sync_open_fund_net_value")
        return SampleData::open_fund_net_value_row(index);
    if (sync_type == "sync_money_fund_real_time_earnings")
        return SampleData::money_fund_earnings_row(index);
    if (sync_type == "sync_exchange_traded_fund_net_value")
        return SampleData::exchange_traded_net_value_row(index);
    return SampleData::rating_row(index);
}

} // namespace

void TestFundArchiveSyncWorker::stored_as_the_row_batch_stores_data()
{
    QTest::addColumn<QString>("sync_type");
    QTest::addColumn<QString>("table");
    QTest::newRow("archive") << "sync_archive"
                             << "fund_archive";
    QTest::newRow("open-end") << "sync_open_fund_net_value"
                              << "fund_net_value";
    QTest::newRow("money-market") << "sync_money_fund_real_time_earnings"
                                  << "money_fund_real_time_earnings";
    QTest::newRow("exchange-traded") << "sync_exchange_traded_fund_net_value"
                                     << "exchange_traded_fund_net_value";
    QTest::newRow("ratings") << "sync_fund_rating_all"
                             << "fund_rating_all";
}

// The worker binds the list's values in place; what it stores, value for value and kind for kind,
// is what the batch write stores for the same rows built as values.
void TestFundArchiveSyncWorker::stored_as_the_row_batch_stores()
{
    QFETCH(QString, sync_type);
    QFETCH(QString, table);

    // Values for text columns: null, the empty text, characters of more than one byte and spaces
    // at the ends. A difference in length or trimming between the two writes would show on these.
    const json texts = json::array({nullptr, "", "测试é", "  spaced  ", "a\u00e9b"});
    // Values for number columns, with a pair that looks alike but differs in kind (2 and 2.0),
    // very large and small numbers, and texts close to a number: spaces around it, a percent sign,
    // dashes, and a wide space (U+3000) in front. The last entry goes through parse(), which makes
    // it an unsigned integer, whereas the whole numbers written in C++ are signed.
    const json numbers = json::array({nullptr, "", 0, 2, 2.0, 1e-05, -0.5, 1e16, "1.25", " 1.5 ", "-0.8%",
                                      "---", "-", "--", "\u30001.2", json::parse("12345678901234")});
    // The earnings columns draw from fewer values: numbers, one number as text, and "---", without
    // null or the empty text.
    const json earnings = json::array({0, 2, 2.0, -0.5, "1.25", "---"});
    json list = json::array();
    // With sixteen rows each text column meets every entry of its pool at least twice, since the
    // choice repeats after 6 rows. A number column has 17 choices and so misses one of them, a
    // different one in the next column.
    for (int r = 0; r < 16; ++r) {
        json row = sample_row(sync_type, 100 + r);
        int c = 0;
        for (auto &[key, value] : row.items()) {
            ++c;
            if (key == "fund_code")
                continue;
            // The pool is picked by the sample's own value, before it is replaced: a number, a
            // text that reads as a number, or "---" marks a number column.
            const bool numeric =
                value.is_number() ||
                (value.is_string() &&
                 RowCheck::is_numeric_text(QString::fromStdString(value.get<std::string>()))) ||
                value == "---";
            const json &pool = key.find("earnings_per_ten_thousand") != std::string::npos ? earnings
                               : numeric                                                  ? numbers
                                                                                          : texts;
            // The sum of row and key position walks through the pool, shifted by one from key to
            // key. With the 5 texts the divisor is 6: r = 0 and c = 3 gives 3 and so entry 2,
            // while r = 3 and c = 3 gives 0 and leaves the sample's value. value refers into row,
            // so the assignment changes the row itself.
            if ((r + c) % (pool.size() + 1) != 0) // now and then the sample's own value
                value = pool.at(size_t((r + c) % (pool.size() + 1) - 1));
        }
        list.push_back(row);
    }

    // The rows as values, written by the batch.
    clear_tables();
    // row_keys() gives the keys for this type and build_row() turns an element into a list of
    // values with them. It has to succeed for all sixteen, as fund_code was left alone above.
    const QList<const char *> keys = FundArchiveSyncWorker::row_keys(sync_type);
    OptionConfig::DataList rows;
    for (const json &element : list) {
        QVariantList row;
        QVERIFY(FundArchiveSyncWorker::build_row(element, keys, row));
        rows.append(row);
    }
    bool (*const batch)(const OptionConfig::DataList &) =
        sync_type == "sync_archive"               ? &OptionConfig::batch_insert_fund_archive
        : sync_type == "sync_open_fund_net_value" ? &OptionConfig::batch_insert_fund_net_value
        : sync_type == "sync_money_fund_real_time_earnings"
            ? &OptionConfig::batch_insert_money_fund_real_time_earnings
        : sync_type == "sync_exchange_traded_fund_net_value"
            ? &OptionConfig::batch_insert_exchange_traded_fund_net_value
            : &OptionConfig::batch_insert_fund_rating_all;
    QVERIFY(batch(rows));
    const QStringList expected = typed_contents(table);
    // Without this, two empty tables or two failed selects would compare equal below.
    QCOMPARE(expected.size(), list.size());

    clear_tables();
    const QStringList events = run_worker(sync_type, list_of(list));
    QCOMPARE(events, step_reports(sync_type) << "finished");
    QCOMPARE(typed_contents(table), expected);
}

// Each row changes one key of a sample element. A reason means that the element is left out and
// the report gives that reason; an empty reason means that it is stored as if the key were not
// there. In this table only the fund code leads to a row being left out.
void TestFundArchiveSyncWorker::malformed_rows_data()
{
    QTest::addColumn<QString>("sync_type");
    QTest::addColumn<QString>("key");
    QTest::addColumn<json>("value");     // discarded: the key is removed
    QTest::addColumn<QString>("reason"); // why the row is left out; empty: the row is stored

    // A discarded value serves as the sign for removing the key, because null is itself one of the
    // values tested.
    const json removed = json(json::value_t::discarded);
    // A row whose fund code cannot be read is left out.
    QTest::newRow("missing code") << "sync_fund_rating_all"
                                  << "fund_code" << removed << "缺少字段 fund_code";
    QTest::newRow("empty fund code") << "sync_archive"
                                     << "fund_code" << json("")
                                     << "字段 fund_code 应为六位数字文本, 实为 string \"\"";
    QTest::newRow("null fund code") << "sync_exchange_traded_fund_net_value"
                                    << "fund_code" << json()
                                    << "字段 fund_code 应为六位数字文本, 实为 null null";
    // A code sent as a number has lost its leading zeros. It is refused, not padded back to
    // 000123.
    QTest::newRow("code 000123 as 123")
        << "sync_open_fund_net_value"
        << "fund_code" << json(123) << "字段 fund_code 应为六位数字文本, 实为 number 123";
    QTest::newRow("five-digit code") << "sync_fund_rating_all"
                                     << "fund_code" << json("12345")
                                     << "字段 fund_code 应为六位数字文本, 实为 string \"12345\"";
    // A value of the wrong kind is no value: the row is stored, that value as the row's lack of it.
    QTest::newRow("number as object") << "sync_open_fund_net_value"
                                      << "last_day_unit_net_value" << json({{"value", 1.57}}) << "";
    QTest::newRow("array value") << "sync_exchange_traded_fund_net_value"
                                 << "fund_abbr" << json::array({"x"}) << "";
    QTest::newRow("nested object") << "sync_fund_rating_all"
                                   << "fund_manager" << json({{"name", {{"first", "王"}}}}) << "";
    QTest::newRow("fee an object") << "sync_fund_rating_all"
                                   << "service_fee" << json::object() << "";
    QTest::newRow("word as earnings") << "sync_money_fund_real_time_earnings"
                                      << "last_day_earnings_per_ten_thousand_units" << json("abc") << "";
    // The flag true is not taken as the figure 1.
    QTest::newRow("flag as earnings")
        << "sync_money_fund_real_time_earnings"
        << "last_day_before_earnings_per_ten_thousand_units" << json(true) << "";
}

void TestFundArchiveSyncWorker::malformed_rows()
{
    QFETCH(QString, sync_type);
    QFETCH(QString, key);
    QFETCH(json, value);
    QFETCH(QString, reason);

    const QString table =
        sync_type == "sync_archive"                          ? "fund_archive"
        : sync_type == "sync_open_fund_net_value"            ? "fund_net_value"
        : sync_type == "sync_money_fund_real_time_earnings"  ? "money_fund_real_time_earnings"
        : sync_type == "sync_exchange_traded_fund_net_value" ? "exchange_traded_fund_net_value"
                                                             : "fund_rating_all";

    // What the list stores: its good row, and the bad row as it would be stored lacking the key.
    json lacking = sample_row(sync_type, 0);
    // The reference for values of the wrong kind. Storing the element without the key gives the
    // exact row, kinds included, that the bad value must lead to, so no list of defaults per
    // column is needed. When the key is fund_code this row is itself left out, and good_only is
    // the reference instead.
    lacking.erase(key.toStdString());
    clear_tables();
    QCOMPARE(run_worker(sync_type, list_of(json::array({sample_row(sync_type, 2), lacking}))).size(), 3);
    const QStringList lacking_stored = typed_contents(table);
    clear_tables();
    QCOMPARE(run_worker(sync_type, list_of(json::array({sample_row(sync_type, 2)}))).size(), 3);
    const QStringList good_only = typed_contents(table);

    // A new fund, then the earlier fund with the bad value.
    clear_tables();
    // The bad row stands second in the list, which is why the reports below name row 2.
    json bad = sample_row(sync_type, 0);
    if (value.is_discarded())
        bad.erase(key.toStdString());
    else
        bad[key.toStdString()] = value;
    const json list = json::array({sample_row(sync_type, 2), bad});
    const auto events = run_worker(sync_type, list_of(list));
    QCOMPARE(events.size(), 3);
    QCOMPARE(events.at(0), step_reports(sync_type).first());
    if (reason.isEmpty()) {
        QCOMPARE(events.at(1), step_reports(sync_type).last());
        QCOMPARE(typed_contents(table), lacking_stored);
    } else {
        // The note follows the success text directly, and the good row is stored as if it had been
        // sent alone.
        QCOMPARE(events.at(1), step_reports(sync_type).last() +
                                   QStringLiteral("略过 1 行无法读取的数据(第 2 行: ") + reason +
                                   QStringLiteral(")。"));
        QCOMPARE(typed_contents(table), good_only);
    }
    QCOMPARE(events.at(2), QString("finished"));
}

// As in columns_follow_keys_data(), columns and keys are paired by position, but the keys here are
// Chinese headings. Two places matter to ranking_steps(): the code must come first, and the last
// key is the one it removes or damages, which is the fee for the first two steps and the
// establishment date for the third.
void TestFundArchiveSyncWorker::ranking_steps_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("open-end") << "open"
                              << "open_fund_rank"
                              << QStringList{"fund_code",
                                             "fund_abbr",
                                             "rank_date",
                                             "unit_net_value",
                                             "unit_cumulative_net_value",
                                             "daily_growth_rate",
                                             "past_week",
                                             "past_month",
                                             "past_3_month",
                                             "past_6_month",
                                             "past_year",
                                             "past_2_year",
                                             "past_3_year",
                                             "this_year",
                                             "since_establishment",
                                             "custom",
                                             "service_fee"}
                              << QStringList{"基金代码", "基金简称", "日期",  "单位净值", "累计净值",
                                             "日增长率", "近1周",    "近1月", "近3月",    "近6月",
                                             "近1年",    "近2年",    "近3年", "今年来",   "成立来",
                                             "自定义",   "手续费"};
    QTest::newRow("money-market") << "money"
                                  << "money_fund_rank"
                                  << QStringList{"fund_code",
                                                 "fund_abbr",
                                                 "rank_date",
                                                 "earnings_per_ten_thousand_units",
                                                 "annualized_yield_7_days",
                                                 "annualized_yield_14_days",
                                                 "annualized_yield_28_days",
                                                 "past_month",
                                                 "past_3_month",
                                                 "past_6_month",
                                                 "past_year",
                                                 "past_2_year",
                                                 "past_3_year",
                                                 "past_5_year",
                                                 "this_year",
                                                 "since_establishment",
                                                 "service_fee"}
                                  << QStringList{"基金代码",       "基金简称",      "日期",
                                                 "万份收益",       "年化收益率7日", "年化收益率14日",
                                                 "年化收益率28日", "近1月",         "近3月",
                                                 "近6月",          "近1年",         "近2年",
                                                 "近3年",          "近5年",         "今年来",
                                                 "成立来",         "手续费"};
    QTest::newRow("exchange-traded") << "exchange"
                                     << "exchange_fund_rank" << QStringList{"fund_code",
                                                                            "fund_abbr",
                                                                            "rank_date",
                                                                            "unit_net_value",
                                                                            "unit_cumulative_net_value",
                                                                            "past_week",
                                                                            "past_month",
                                                                            "past_3_month",
                                                                            "past_6_month",
                                                                            "past_year",
                                                                            "past_2_year",
                                                                            "past_3_year",
                                                                            "this_year",
                                                                            "since_establishment",
                                                                            "establishment_date"}
                                     << QStringList{"基金代码", "基金简称", "日期",   "单位净值", "累计净值",
                                                    "近1周",    "近1月",    "近3月",  "近6月",    "近1年",
                                                    "近2年",    "近3年",    "今年来", "成立来",   "成立日期"};
}

void TestFundArchiveSyncWorker::ranking_steps()
{
    QFETCH(QString, step);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, keys);

    // clear_tables() leaves the ranking tables alone, and the row count at the end relies on an
    // empty start.
    QSqlQuery(OptionConfig::get_db()).exec(QStringLiteral("DELETE FROM %1").arg(table));
    // Every column its own value, numbers and texts mixed; a fund ranked twice keeps its later row.
    auto ranking_row = [&](const QString &code, int salt) {
        // salt tells the rows apart and the position tells the columns apart. With salt 3,
        // position 2 gives the date 2026-05-12, position 3 the number 3.03 and position 4 the text
        // "3.4%", so a value read from the wrong key or kept from the wrong row shows. The key
        // "ignored" belongs to no column and must not disturb the others.
        json row = json::object();
        row["ignored"] = "x";
        for (int i = 0; i < keys.size(); ++i) {
            const std::string key = keys.at(i).toStdString();
            if (i == 0)
                row[key] = code.toStdString();
            else if (keys.at(i) == "基金简称")
                row[key] = QStringLiteral("基金%1").arg(salt).toStdString();
            else if (keys.at(i) == "日期" || keys.at(i) == "成立日期")
                row[key] = QStringLiteral("2026-05-%1").arg(10 + i).toStdString();
            else if (i % 2)
                row[key] = salt + i / 100.0;
            else
                row[key] = QStringLiteral("%1.%2%").arg(salt).arg(i).toStdString();
        }
        return row;
    };
    const json first = ranking_row("000001", 1);
    const json again = ranking_row("000001", 3);
    const json other = ranking_row("000002", 2);
    // 000001 comes first and last, so the row with salt 3 has to replace the one with salt 1
    // within one call.
    const json list = json::array({first, other, again});

    // The worker is not started: its type and list play no part, and the ranking steps get their
    // rows as an argument. They run on this thread, so the log is complete when a step returns,
    // without waiting for events.
    FundArchiveSyncWorker worker(QStringLiteral("sync_unknown"), nullptr);
    SignalLog log(worker);
    auto run_step = [&](const json &rows) {
        if (step == "open")
            worker.sync_open_fund_rank(&rows);
        else if (step == "money")
            worker.sync_money_fund_rank(&rows);
        else
            worker.sync_exchange_fund_rank(&rows);
    };
    run_step(list);
    QCOMPARE(log.events, step_reports(step));

    QSqlQuery query(OptionConfig::get_db());
    QVERIFY(
        query.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY fund_code").arg(columns.join(", "), table)));
    for (const json &sent : {again, other}) {
        QVERIFY(query.next());
        for (int i = 0; i < columns.size(); ++i) {
            // Every value is stored as text.
            const json &value = sent.at(keys.at(i).toStdString());
            // A number is stored as the text float_text() makes of it, so it is the spelling that
            // is compared, not the value.
            const QString expected = value.is_string() ? QString::fromStdString(value.get<std::string>())
                                                       : float_text(value.get<double>());
            QCOMPARE(query.value(i).toString(), expected);
        }
    }
    // Three rows were sent for two funds, so a third row would be the replaced one.
    QVERIFY(!query.next());

    // A row that lacks a key is written with the empty text there.
    json lacking = ranking_row("000005", 6);
    lacking.erase(keys.last().toStdString());
    log.events.clear();
    run_step(json::array({lacking}));
    QCOMPARE(log.events, step_reports(step));
    // Joining with || gives NULL as soon as one part is NULL, so the result "|text" proves an
    // empty text and not a NULL in the column.
    QCOMPARE(TestDatabase::scalar(QStringLiteral("SELECT %1 || '|' || typeof(%1) FROM %2 WHERE fund_code = "
                                                 "'000005'")
                                      .arg(columns.last(), table)),
             QVariant(QStringLiteral("|text")));

    // A value of the wrong kind is no value: the row is written with the empty text there.
    json bad = ranking_row("000003", 4);
    bad[keys.last().toStdString()] = json::array({1});
    log.events.clear();
    run_step(json::array({ranking_row("000004", 5), bad}));
    QCOMPARE(log.events, step_reports(step));
    QCOMPARE(TestDatabase::scalar(QStringLiteral("SELECT %1 || '|' || typeof(%1) FROM %2 WHERE fund_code = "
                                                 "'000003'")
                                      .arg(columns.last(), table)),
             QVariant(QStringLiteral("|text")));
    // 000001 and 000002 from the first call, 000005 from the second, 000004 and 000003 from the
    // third: a later call adds to the table and does not empty it.
    QCOMPARE(TestDatabase::count(table), 5);
}

namespace {

// Holds up the end of the thread that touched it, after its run: thread_local objects go in the
// reverse order of their making, so one made after the worker's connection goes before it, and the
// connection cannot go by itself before the gate opens. The gate is shared: the thread may still be
// inside tryAcquire() after the test function that opened it has returned.
struct ThreadEndGate
{
    std::shared_ptr<QSemaphore> gate;
    // Runs when the thread ends. The wait is limited to ten seconds, so a gate that is not opened
    // delays the thread's end but does not block it for good.
    ~ThreadEndGate()
    {
        if (gate)
            gate->tryAcquire(1, 10000);
    }
};

} // namespace

void TestFundArchiveSyncWorker::connection_gone_after_wait()
{
    clear_tables();
    const QStringList before = QSqlDatabase::connectionNames();
    const auto gate = std::make_shared<QSemaphore>();
    FundArchiveSyncWorker worker(QStringLiteral("sync_archive"),
                                 list_of(json::array({SampleData::archive_row(0)})));
    // On the worker's thread, once its batch (and so its connection) is done.
    QObject::connect(
        worker.signals_.get(), &WorkerSignals::result, worker.signals_.get(),
        [gate](const QString &text) {
            // Qt::DirectConnection makes this run on the thread that sends the signal; queued, it
            // would make the gate on the test's own thread and hold up the wrong one.
            if (text == QStringLiteral("基金档案同步本地成功。")) {
                static thread_local ThreadEndGate end_gate;
                end_gate.gate = gate;
            }
        },
        Qt::DirectConnection);
    worker.start();
    // Only kept here and checked after the gate is opened: a QVERIFY that fails leaves the
    // function at once, and the gate would stay shut for its full ten seconds.
    const bool ended = worker.wait(10000);
    // The worker's own connection is gone the moment wait() returns.
    const QStringList after = QSqlDatabase::connectionNames();
    // Opened after the names were read. Until then the thread's end was held up, so the connection
    // can be absent from the list only because the worker removed it itself.
    gate->release();
    QVERIFY(ended);
    QCOMPARE(after, before);
    QCOMPARE(TestDatabase::count("fund_archive"), 1);
}

void TestFundArchiveSyncWorker::write_failure_in_the_programs_words_data()
{
    QTest::addColumn<QString>("cause");  // what the database is made to refuse
    QTest::addColumn<QString>("words");  // the cause as the step's failure says it
    QTest::addColumn<QString>("driver"); // SQLite's own words, for the log only
    QTest::addColumn<bool>("damage");
    QTest::newRow("no file") << "unopenable"
                             << "无法打开此文件"
                             << "unable to open database file" << false;
    QTest::newRow("full disk") << "full"
                               << "磁盘已满"
                               << "database or disk is full" << false;
    QTest::newRow("read-only") << "read-only"
                               << "数据库只读"
                               << "attempt to write a readonly database" << false;
    QTest::newRow("held by another program") << "locked"
                                             << "数据库正被其他程序使用"
                                             << "database is locked" << false;
    QTest::newRow("a damaged page") << "damaged"
                                    << "文件已损坏或不是数据库"
                                    << "database disk image is malformed" << true;
    // The trigger raises its error with the text of a full disk. The words must still be those for
    // a broken constraint, which shows that they do not follow SQLite's message.
    QTest::newRow("refused by the database's own rule") << "trigger"
                                                        << "数据不符合数据库的约束"
                                                        << "database or disk is full" << false;
}

// A write the database refuses says why in the program's words, whatever SQLite's English says; the
// English goes to the run's log (the detail line), never to the status line or a box.
void TestFundArchiveSyncWorker::write_failure_in_the_programs_words()
{
    QFETCH(QString, cause);
    QFETCH(QString, words);
    QFETCH(QString, driver);
    QFETCH(bool, damage);
    // Done before the database is made to refuse writes, which would hit these deletes as well.
    clear_tables();
    // Two thousand rows outgrow the pages the file has, which the full-disk case relies on.
    json rows = json::array();
    for (int i = 0; i < 2000; ++i)
        rows.push_back(SampleData::archive_row(i));
    // Runs on the early return of a failed check too. The old file has to be removed first, since
    // QFile::copy() does not overwrite. The holder's guard is declared later and so runs earlier:
    // its lock is gone before the file is replaced.
    const auto restore = qScopeGuard([this] {
        OptionSql::connection().close();
        QFile::remove(db.path());
        QFile::copy(TestDatabase::template_path(), db.path());
        OptionConfig::init_db(db.path()); // a new connection: the pragmas go with the old one
    });
    QSqlDatabase holder; // another program's connection
    // removeDatabase() needs all copies of the connection gone, hence the assignment of an empty
    // one first. In the cases that do not use holder these calls have nothing to act on.
    const auto release_holder = qScopeGuard([&holder] {
        holder.close();
        holder = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other_program"));
    });
    if (cause == QLatin1String("unopenable")) {
        QVERIFY(!OptionConfig::init_db(db.home() + QStringLiteral("/no/such/folder/config.db")));
    } else if (cause == QLatin1String("full")) {
        // The size limit is set to the present number of pages, so the file cannot grow and SQLite
        // reports a full disk as soon as it needs another page.
        const int pages = TestDatabase::scalar(QStringLiteral("PRAGMA page_count")).toInt();
        QVERIFY(TestDatabase::exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));
    } else if (cause == QLatin1String("read-only")) {
        // Refuses writes on this connection while the file itself stays writable.
        QVERIFY(TestDatabase::exec(QStringLiteral("PRAGMA query_only = 1")));
    } else if (cause == QLatin1String("locked")) {
        // With no waiting time the write fails at once instead of waiting for the other connection
        // to let go.
        QVERIFY(TestDatabase::exec(QStringLiteral("PRAGMA busy_timeout = 0")));
        holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other_program"));
        holder.setDatabaseName(db.path());
        QVERIFY(holder.open());
        // The transaction stays open after the query object is gone; it ends when the guard closes
        // holder.
        QVERIFY(QSqlQuery(holder).exec(QStringLiteral("BEGIN EXCLUSIVE")));
    } else if (cause == QLatin1String("damaged")) {
        // The table must hold rows before one of its pages can be damaged, so the same list is
        // stored once without trouble. The connection is closed before the file is changed, so
        // that no page it has cached can stand in for the zeroed one.
        FundArchiveSyncWorker first(QStringLiteral("sync_archive"), list_of(rows));
        first.sync_archive(first.fund_list.get());
        QCOMPARE(TestDatabase::count(QStringLiteral("fund_archive")), 2000);
        OptionSql::connection().close();
        QVERIFY(damaged_page::zero_table_page(db.path(), QStringLiteral("fund_archive")) > 0);
    } else {
        QVERIFY(
            TestDatabase::exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON fund_archive "
                                              "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END")));
    }

    // The step runs here, on the connection the cause was set on.
    FundArchiveSyncWorker worker(QStringLiteral("sync_archive"), list_of(rows));
    SignalLog log(worker);
    QStringList details;
    // SignalLog does not listen to detail, so the detail lines are kept apart from the events,
    // whose whole list is compared below and leaves no room for SQLite's English.
    QObject::connect(worker.signals_.get(), &WorkerSignals::detail, worker.signals_.get(),
                     [&details](const QString &text) { details << text; });
    StdoutCapture out; // the batch's failure line
    worker.sync_archive(worker.fund_list.get());
    // Called for its effect, not for the text: it puts the real standard output back before the
    // checks, whose own output would otherwise go into the file.
    out.text();
    QCOMPARE(log.events, (QStringList{"result:开始同步基金档案...",
                                      "error:基金档案同步本地失败。数据库写入出错(" + words + ")。"}));
    QVERIFY(worker.failed());
    QCOMPARE(worker.met_damage(), damage);
    QCOMPARE(details.size(), 1);
    QVERIFY2(details.first().startsWith(QStringLiteral("基金档案同步本地失败。")) &&
                 details.first().contains(driver),
             qPrintable(details.first()));
}

// A refused write of a synchronisation and a box of the start name a cause in the same words, for
// every result code SQLite gives (an extended code as its primary one): the program has one table.
void TestFundArchiveSyncWorker::write_cause_as_the_start_says_it()
{
    QTranslator chinese;
    // The start's texts come from the translation catalogue, so without it the comparison below
    // would set Chinese words against English ones.
    QVERIFY(chinese.load(QStringLiteral("main_interface_zh_CN.qm"),
                         QCoreApplication::applicationDirPath() + QStringLiteral("/translations")));
    QCoreApplication::installTranslator(&chinese);
    // An installed translator acts on the whole application, so it is taken out again when the
    // function ends; the guard is declared after chinese and so runs before it is destroyed.
    const auto remove_translator = qScopeGuard([&] { QCoreApplication::removeTranslator(&chinese); });
    for (int primary = 1; primary <= 28; ++primary) {
        // An extended code holds the primary one in its low byte and a number of its own above it:
        // for 11 these are 267 and 523.
        for (const int code : {primary, primary | (1 << 8), primary | (2 << 8)}) {
            const QString start = database_cause(code);
            QCOMPARE(FundArchiveSyncWorker::write_cause(code), start);
            // The start's words are the catalogue's: never an English source left untranslated.
            QVERIFY2(start.front().unicode() > 0x2e80, qPrintable(start));
        }
    }
    // The loop only shows that both functions agree; these lines pin the words themselves, for a
    // primary code and for an extended one (267, a form of 11).
    QCOMPARE(FundArchiveSyncWorker::write_cause(19), QStringLiteral("数据不符合数据库的约束"));
    QCOMPARE(FundArchiveSyncWorker::write_cause(11 | (1 << 8)), QStringLiteral("文件已损坏或不是数据库"));
    // 0 is no SQLite error, and its words name data that could not be turned into a number.
    QCOMPARE(FundArchiveSyncWorker::write_cause(0), QStringLiteral("有数据无法转换为数字"));
}

// Creates the application object before the test object, whose TestDatabase needs it for
// applicationDirPath(). The .moc file is included because the Q_OBJECT class is declared in a
// source file, not in a header.
QTEST_MAIN(TestFundArchiveSyncWorker)
#include "tst_fund_archive_sync_worker.moc"
