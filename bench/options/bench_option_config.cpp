// Writes 20,000 fund archive rows and 20,000 open-end latest values through OptionConfig and, in the same
// run, through the raw SQLite C API (one prepared statement, one transaction); then searches the archive.
// Prints the ratio of each pair and the search time against their targets.
//
//     build/bin/bench_options

#include "options/option_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Row codes come from i * 7, so the largest is 19999 * 7 = 139993: below the 1000000 modulus,
// which keeps all codes distinct. The row counts in the texts main prints are written out by hand
// and have to follow a change here.
constexpr int ROWS = 20000;

// The placeholders follow the order in which data() fills archive_text, since values are bound by
// position. The table is emptied before each pass and codes are distinct, so the conflict branch
// costs parsing but updates nothing here.
const char *const ARCHIVE_SQL =
    "INSERT INTO fund_archive (fund_code, fund_pinyin, fund_abbr, fund_type, fund_pinyin_full_name) "
    "VALUES (?, ?, ?, ?, ?) ON CONFLICT(fund_code) DO UPDATE SET fund_pinyin = excluded.fund_pinyin, "
    "fund_abbr = excluded.fund_abbr, fund_type = excluded.fund_type, "
    "fund_pinyin_full_name = excluded.fund_pinyin_full_name";

// Thirteen placeholders in the order of the list built in data(). Placeholders 3 to 8 are the
// numeric columns, which the raw run binds as doubles.
const char *const NET_VALUE_SQL =
    "INSERT OR REPLACE INTO fund_net_value (fund_code, fund_abbr, today_net_asset_value, "
    "today_cumulative_net_value, yesterday_net_asset_value, yesterday_cumulative_net_value, "
    "daily_growth_value, "
    "daily_growth_rate, subscription_status, redemption_status, service_fee, today_date, yesterday_date) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// The lengths of these three arrays (20, 10 and 6) are repeated as plain moduli in data(); an
// entry removed without changing its modulus there would be read past the end.
const char *const SYLLABLES[] = {"hua", "xia", "yi",  "fang", "da", "zhao", "shang", "guang", "fa",   "nan",
                                 "bo",  "shi", "jia", "xin",  "an", "fu",   "guo",   "tai",   "jing", "shun"};
const char *const NAMES[] = {"成长", "价值", "消费", "医疗", "科技", "红利", "稳健", "债券", "货币", "指数"};
const char *const TYPES[] = {"混合型-偏股", "股票型", "债券型-长债", "指数型-股票", "QDII", "货币型"};

struct Data
{
    OptionConfig::DataList archive;
    OptionConfig::DataList net_values;
    std::vector<std::vector<std::string>> archive_text;
    std::vector<std::vector<std::string>> net_value_text; // the six figures as text, read back as doubles
};

// Built once, on the first call, and kept until the process ends. The raw benchmarks depend on
// that lifetime because they bind pointers into these strings without copying them.
const Data &data()
{
    static const Data d = [] {
        Data result;
        for (int i = 0; i < ROWS; ++i) {
            // Padded to six digits: row 1 becomes 000007, row 1763 becomes 012341.
            const QString code = QStringLiteral("%1").arg(i * 7 % 1000000, 6, 10, QLatin1Char('0'));
            // Two capitals from each of two syllables: row 20 takes "hua" and "xia" and gives
            // HUXI. "xin" shortens to XI as well, so 100 of the 20,000 rows carry the abbreviation
            // that BM_FundSearch looks for.
            const QString pinyin = QString::fromLatin1(SYLLABLES[i % 20]).toUpper().left(2) +
                                   QString::fromLatin1(SYLLABLES[(i / 20) % 20]).toUpper().left(2);
            // The third syllable moves on every 400 rows, after all pairs of the first two have
            // been used; row 20 reads "huaxiahua".
            const QString full = QString::fromLatin1(SYLLABLES[i % 20]) +
                                 QString::fromLatin1(SYLLABLES[(i / 20) % 20]) +
                                 QString::fromLatin1(SYLLABLES[(i / 400) % 20]);
            // The first word turns with every row, the second with every ten. Row 3 is 塔梅医疗成长C,
            // and 200 rows hold the 医疗成长 of the name search.
            const QString name = QStringLiteral("塔梅") + QString::fromUtf8(NAMES[i % 10]) +
                                 QString::fromUtf8(NAMES[(i / 10) % 10]) +
                                 QStringLiteral("%1").arg(i % 3 ? "A" : "C");
            const QString type = QString::fromUtf8(TYPES[i % 6]);
            result.archive.append({code, pinyin, name, type, full});
            result.archive_text.push_back({code.toStdString(), pinyin.toStdString(), name.toStdString(),
                                           type.toStdString(), full.toStdString()});

            // Runs from 1.000 to 1.996 in steps of 0.001 and starts again every 997 rows.
            const double nav = 1.0 + (i % 997) / 1000.0;
            const QVariantList values = {code,
                                         name,
                                         nav,
                                         nav + 1.0,
                                         nav - 0.01,
                                         nav + 0.99,
                                         0.01,
                                         0.35,
                                         QStringLiteral("开放申购"),
                                         QStringLiteral("开放赎回"),
                                         QStringLiteral("0.15%"),
                                         QStringLiteral("2024-03-29"),
                                         QStringLiteral("2024-03-28")};
            result.net_values.append(values);
            // Every value is converted, figures included, so that one column index fits both
            // net_values and net_value_text.
            std::vector<std::string> text;
            for (const QVariant &value : values)
                text.push_back(value.toString().toStdString());
            result.net_value_text.push_back(text);
        }
        return result;
    }();
    return d;
}

// Two copies of the template database: one for OptionConfig, one for the raw API.
struct Files
{
    // The folder is removed when this member is destroyed, which happens after the destructor body
    // has closed raw_db.
    QTemporaryDir dir;
    QString ours;
    QString raw;
    sqlite3 *raw_db = nullptr;

    Files()
    {
        // applicationDirPath() needs a living QCoreApplication, so the first call of files() has
        // to come after main has made one.
        const QString template_db =
            QCoreApplication::applicationDirPath() + QStringLiteral("/assets/database/config.db");
        ours = dir.filePath(QStringLiteral("ours.db"));
        raw = dir.filePath(QStringLiteral("raw.db"));
        if (!QFile::copy(template_db, ours) || !QFile::copy(template_db, raw))
            std::fprintf(stderr, "cannot copy the template database %s\n", qPrintable(template_db));
        OptionConfig config;
        OptionConfig::init_db(ours);
        sqlite3_open(raw.toUtf8().constData(), &raw_db);
    }
    ~Files() { sqlite3_close(raw_db); }
};

Files &files()
{
    static Files f;
    return f;
}

// Runs on the same connection as the prepared inserts, so a BEGIN and COMMIT sent through here
// enclose them.
void raw_exec(const char *sql)
{
    sqlite3_exec(files().raw_db, sql, nullptr, nullptr, nullptr);
}

void ours_exec(const QString &sql)
{
    QSqlQuery query(OptionConfig::get_db());
    query.exec(sql);
}

void BM_ArchiveBatch_OptionConfig(benchmark::State &state)
{
    const auto &rows = data().archive;
    for (auto _ : state) {
        state.PauseTiming();
        // Emptied with the clock stopped, so each pass times inserts into an empty table and never
        // the deletion.
        ours_exec(QStringLiteral("DELETE FROM fund_archive"));
        state.ResumeTiming();
        if (!OptionConfig::batch_insert_fund_archive(rows))
            state.SkipWithError("batch failed");
    }
}

void BM_ArchiveBatch_Raw(benchmark::State &state)
{
    sqlite3 *db = files().raw_db;
    const auto &rows = data().archive_text;
    for (auto _ : state) {
        state.PauseTiming();
        raw_exec("DELETE FROM fund_archive");
        state.ResumeTiming();
        // Without an open transaction SQLite would commit after every row, and the baseline would
        // measure commits instead of inserts. BEGIN, prepare and COMMIT all fall inside the timed
        // part.
        raw_exec("BEGIN");
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, ARCHIVE_SQL, -1, &stmt, nullptr);
        for (const auto &row : rows) {
            // SQLite numbers parameters from 1, hence c + 1. SQLITE_STATIC makes it keep the
            // pointer only, so the text must stay unchanged while it is bound.
            for (int c = 0; c < 5; ++c)
                sqlite3_bind_text(stmt, c + 1, row[c].data(), int(row[c].size()), SQLITE_STATIC);
            if (sqlite3_step(stmt) != SQLITE_DONE)
                state.SkipWithError("raw insert failed");
            // A statement that has been stepped must be reset before it takes new bindings. Old
            // bindings survive the reset, but the next row overwrites all five.
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        raw_exec("COMMIT");
    }
}

void BM_NetValueBatch_OptionConfig(benchmark::State &state)
{
    const auto &rows = data().net_values;
    for (auto _ : state) {
        state.PauseTiming();
        ours_exec(QStringLiteral("DELETE FROM fund_net_value"));
        state.ResumeTiming();
        if (!OptionConfig::batch_insert_fund_net_value(rows))
            state.SkipWithError("batch failed");
    }
}

void BM_NetValueBatch_Raw(benchmark::State &state)
{
    sqlite3 *db = files().raw_db;
    const auto &rows = data().net_value_text;
    // The figures are bound from these variants, while the text columns come from rows; both lists
    // share row and column indexes.
    const auto &values = data().net_values;
    for (auto _ : state) {
        state.PauseTiming();
        raw_exec("DELETE FROM fund_net_value");
        state.ResumeTiming();
        raw_exec("BEGIN");
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, NET_VALUE_SQL, -1, &stmt, nullptr);
        for (size_t r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < 13; ++c) {
                // Columns 2 to 7 are the six figures; column 8, the subscription status, is text
                // again.
                if (c >= 2 && c <= 7)
                    sqlite3_bind_double(stmt, c + 1, values[qsizetype(r)][c].toDouble());
                else
                    sqlite3_bind_text(stmt, c + 1, rows[r][c].data(), int(rows[r][c].size()), SQLITE_STATIC);
            }
            if (sqlite3_step(stmt) != SQLITE_DONE)
                state.SkipWithError("raw insert failed");
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        raw_exec("COMMIT");
    }
}

// The fund search of the main window: one substring filter over the whole archive.
void BM_FundSearch(benchmark::State &state)
{
    // Filled here, outside the timed loop, so the search has its rows even when a filter runs this
    // benchmark alone.
    ours_exec(QStringLiteral("DELETE FROM fund_archive"));
    OptionConfig::batch_insert_fund_archive(data().archive);
    const int kind = int(state.range(0));
    qsizetype found = 0;
    for (auto _ : state) {
        QList<OpenFundArchive> result;
        // The argument picks the one filter that is set: 0 code, 1 pinyin, 2 name. The code
        // 012341, for instance, contains 1234.
        if (kind == 0)
            result = OptionConfig::query_fund_archive_list(QStringLiteral("1234"));
        else if (kind == 1)
            result = OptionConfig::query_fund_archive_list(QString(), QStringLiteral("huxi"));
        else
            result = OptionConfig::query_fund_archive_list(QString(), QString(), QStringLiteral("医疗成长"));
        found = result.size();
        benchmark::DoNotOptimize(found);
    }
    // Reports the size of the last result, which shows whether the timed search matched anything.
    state.counters["rows_found"] = double(found);
    state.SetLabel(kind == 0 ? "code" : kind == 1 ? "pinyin" : "name");
}

// A fixed iteration count becomes part of the reported name ("/iterations:5"). main looks the
// results up by that full name, so a count changed here must be changed there too.
BENCHMARK(BM_ArchiveBatch_OptionConfig)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ArchiveBatch_Raw)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_NetValueBatch_OptionConfig)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_NetValueBatch_Raw)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FundSearch)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Keeps the mean real time per iteration of each run, to print the ratios after the table.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // The accumulated time is in seconds whatever unit the table shows, and leaves out paused
    // stretches: 0.5 s over 5 iterations is stored as 0.1. Runs without iterations are skipped to
    // avoid dividing by zero.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (run.iterations > 0)
                seconds[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
    }

    std::map<std::string, double> seconds;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Builds the rows and the databases before any benchmark starts, so their cost doesn't land in
    // the first one measured.
    data();
    files();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Prints nothing when either run is absent, as after a benchmark filter, or when the baseline
    // time is zero. Means of 0.12 s and 0.10 s print as 1.20x.
    const auto ratio = [&](const char *ours, const char *raw, const char *what) {
        const auto a = reporter.seconds.find(ours);
        const auto b = reporter.seconds.find(raw);
        if (a == reporter.seconds.end() || b == reporter.seconds.end() || b->second <= 0)
            return;
        std::printf("%-34s %.2fx the raw SQLite API (target: at most 1.2x)\n", what, a->second / b->second);
    };
    std::printf("\n");
    ratio("BM_ArchiveBatch_OptionConfig/iterations:5", "BM_ArchiveBatch_Raw/iterations:5",
          "fund archive batch, 20,000 rows:");
    ratio("BM_NetValueBatch_OptionConfig/iterations:5", "BM_NetValueBatch_Raw/iterations:5",
          "open-end latest values, 20,000 rows:");
    // These names carry only the argument, because the search is registered without a fixed
    // iteration count.
    for (const char *name : {"BM_FundSearch/0", "BM_FundSearch/1", "BM_FundSearch/2"}) {
        const auto it = reporter.seconds.find(name);
        if (it != reporter.seconds.end())
            std::printf("%-34s %.3f ms per search (target: under 5 ms)\n", name, it->second * 1000.0);
    }
    return 0;
}
