#include "main_interface/fund_archive_sync_event.h"
#include "sample_data.h"
#include "test_database.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTest>

#include <cmath>
#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;
Q_DECLARE_METATYPE(json)

namespace {

// Every signal of a worker, in the order it arrived on this thread.
struct SignalLog
{
    QStringList events;
    explicit SignalLog(FundArchiveSyncWorker &worker)
    {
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
    FundArchiveSyncWorker worker(sync_type, list);
    SignalLog log(worker);
    if (cancel)
        worker.cancel();
    worker.start();
    if (!worker.wait(10000))
        return {"timeout"};
    // The signals are queued to this thread; let them arrive.
    (void)QTest::qWaitFor([&] { return log.events.contains("finished"); }, 2000);
    QCoreApplication::processEvents();
    return log.events;
}

FundArchiveSyncWorker::FundList list_of(const json &value)
{
    return std::make_shared<const json>(value);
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
        bool a = false, b = false;
        const double x = s.toDouble(&a), y = stored.toDouble(&b);
        return a && b && std::abs(x - y) < 1e-9;
    }
    if (sent.is_number())
        return std::abs(stored.toDouble() - sent.get<double>()) < 1e-9;
    return false;
}

} // namespace

class TestFundArchiveSyncWorker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(db.isValid()); }

    void signal_order_data();
    void signal_order();
    void columns_follow_keys_data();
    void columns_follow_keys();
    void missing_and_extra_keys();
    // Last: it leaves the database closed.
    void unopenable_database_is_a_failure();

private:
    void clear_tables()
    {
        for (const QString &table : TestDatabase::sync_tables())
            QSqlQuery(OptionConfig::get_db()).exec(QStringLiteral("DELETE FROM %1").arg(table));
    }

    TestDatabase db;
};

void TestFundArchiveSyncWorker::signal_order_data()
{
    QTest::addColumn<QString>("sync_type");
    QTest::addColumn<json>("list"); // null json: no list at all
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("rows");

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

    // An earnings value that reads as no number refuses the whole batch.
    json bad = json::array({SampleData::money_fund_earnings_row(3), SampleData::money_fund_earnings_row(13)});
    bad[1]["last_day_earnings_per_ten_thousand_units"] = "abc";
    QTest::newRow("refused batch") << "sync_money_fund_real_time_earnings" << bad << false
                                   << QStringList{"result:开始同步货币基金实时收益...",
                                                  "error:货币型基金日增长数据同步本地失败。", "finished"}
                                   << "money_fund_real_time_earnings" << 0;

    json not_object = json::array({SampleData::rating_row(0), 5});
    QTest::newRow("element not an object")
        << "sync_fund_rating_all" << not_object << false
        << QStringList{"result:开始同步基金评级数据...",
                       "error:第 2 行数据格式错误: 列表元素应为对象, 实为 number", "finished"}
        << "fund_rating_all" << 0;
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
    const auto events = run_worker(sync_type, list.is_null() ? nullptr : list_of(list), cancel);
    QCOMPARE(events, expected);
    QCOMPARE(TestDatabase::count(table), rows);
}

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
    QCOMPARE(events.size(), 3);
    QVERIFY2(events.at(1).startsWith("result:"), qPrintable(events.join(" | ")));

    QSqlQuery query(OptionConfig::get_db());
    QVERIFY(query.exec(QStringLiteral("SELECT %1 FROM %2").arg(columns.join(", "), table)));
    QVERIFY(query.next());
    for (int i = 0; i < columns.size(); ++i) {
        const json sent = element.value(keys.at(i).toStdString(), json());
        QVERIFY2(same_value(query.value(i), sent),
                 qPrintable(QStringLiteral("%1: stored %2, sent %3")
                                .arg(columns.at(i), query.value(i).toString(),
                                     QString::fromStdString(sent.dump()))));
    }
    QVERIFY(!query.next());
}

void TestFundArchiveSyncWorker::missing_and_extra_keys()
{
    clear_tables();
    // Keys in another order, one missing, one the row format does not name.
    const json element = {{"fund_abbr", "测试基金"},
                          {"extra", 1},
                          {"fund_type", "混合型"},
                          {"fund_code", "123456"},
                          {"fund_pinyin_full_name", "CESHIJIJIN"}};
    const auto events = run_worker("sync_archive", list_of(json::array({element})));
    QCOMPARE(events.last(), QString("finished"));
    const auto stored = OptionConfig::query_fund_archive_by_code("123456");
    QVERIFY(stored.has_value());
    QSqlQuery query(OptionConfig::get_db());
    QVERIFY(
        query.exec("SELECT fund_pinyin, fund_abbr, fund_type FROM fund_archive WHERE fund_code = '123456'"));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), QString());
    QCOMPARE(query.value(1).toString(), QString("测试基金"));
    QCOMPARE(query.value(2).toString(), QString("混合型"));
}

void TestFundArchiveSyncWorker::unopenable_database_is_a_failure()
{
    QVERIFY(!OptionConfig::init_db(db.home() + QStringLiteral("/no/such/folder/config.db")));
    const auto events = run_worker("sync_archive", list_of(json::array({SampleData::archive_row(0)})));
    QCOMPARE(events, (QStringList{"result:开始同步基金档案...", "error:基金档案同步本地失败。", "finished"}));
}

QTEST_MAIN(TestFundArchiveSyncWorker)
#include "tst_fund_archive_sync_worker.moc"
