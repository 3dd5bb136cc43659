// The writes of a synchronisation without the downloads: each of the five lists of 20,000 funds
// (the stand-in service's rows) checked and written by its worker, beside the raw SQLite C API
// binding the same values (target: the workers within 1.2x of the raw writes). Five rounds; the
// median and the range of each.
//
//     build/bin/bench_sync_writes [--funds 20000]

#include "options/option_config.h"
#include "sample_data.h"
#include "sync_write_timing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using json = nlohmann::ordered_json;

// Builds one list as a JSON array with one row for each index from 0 to funds - 1, so the same
// arguments ask for the same row indexes. A count of 0 gives an empty array.
json make_list(const char *sync_type, int funds)
{
    // Held as a QString so that the comparisons below go by content, not by pointer. The last
    // branch takes whatever type the four before it did not match, here the ratings.
    const QString type = QString::fromLatin1(sync_type);
    json list = json::array();
    for (int i = 0; i < funds; ++i) {
        if (type == QLatin1String(FundArchiveSyncWorker::SYNC_ARCHIVE))
            list.push_back(SampleData::archive_row(i));
        else if (type == QLatin1String(FundArchiveSyncWorker::SYNC_OPEN_FUND_NET_VALUE))
            list.push_back(SampleData::open_fund_net_value_row(i));
        else if (type == QLatin1String(FundArchiveSyncWorker::SYNC_MONEY_FUND_REAL_TIME_EARNINGS))
            list.push_back(SampleData::money_fund_earnings_row(i));
        else if (type == QLatin1String(FundArchiveSyncWorker::SYNC_EXCHANGE_TRADED_FUND_NET_VALUE))
            list.push_back(SampleData::exchange_traded_net_value_row(i));
        else
            list.push_back(SampleData::rating_row(i));
    }
    return list;
}

struct Figures
{
    double median = 0, low = 0, high = 0;
};

// Takes its own copy, so sorting leaves the caller's values in round order. The list must not be
// empty. The five values 9, 7, 12, 8, 10 sort to 7, 8, 9, 10, 12: index 5 / 2 = 2 gives the median
// 9, with low 7 and high 12.
Figures figures(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int funds = 20000;
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--funds"));
    // indexOf gives -1 for a missing option and index 0 is the program itself; the second test
    // makes sure that a value follows.
    if (at > 0 && at + 1 < args.size())
        funds = args.at(at + 1).toInt();

    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    const QString config = home.path() + QStringLiteral("/zodururoze/config");
    // QFile::copy creates no directories, so the path must exist before the template is copied.
    QDir().mkpath(config);
    const QString db_path = config + QStringLiteral("/config.db");
    if (!QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/assets/database/config.db"),
                     db_path)) {
        std::fprintf(stderr, "bench_sync_writes: no template database\n");
        return 1;
    }
    OptionConfig option_config;
    // Must come before the first timing: clear_table works on the connection that OptionConfig
    // hands out.
    if (!OptionConfig::init_db(db_path)) {
        std::fprintf(stderr, "bench_sync_writes: cannot open the database\n");
        return 1;
    }

    constexpr int rounds = 5;
    std::printf(
        "Writes of %d funds per list, worker (rows checked and written) beside raw SQLite, %d rounds\n",
        funds, rounds);
    std::vector<double> worker_totals(rounds, 0.0), raw_totals(rounds, 0.0);
    for (const sync_bench::ListDef &list_def : sync_bench::lists()) {
        // Built once, ahead of the rounds, so making the rows is in no timing and both writers get
        // the same list.
        const auto list = std::make_shared<const json>(make_list(list_def.sync_type, funds));
        std::vector<double> worker(rounds), raw(rounds), ratio(rounds);
        for (int round = 0; round < rounds; ++round) {
            worker[size_t(round)] = sync_bench::worker_write_ms(list_def, list);
            raw[size_t(round)] = sync_bench::raw_write_ms(db_path, list_def, *list);
            // Kept per round because the median of the ratios is not the ratio of the medians:
            // workers 10, 12, 11 beside raws 10, 8, 11 give ratios 1, 1.5, 1 with median 1, while
            // the medians give 11 / 10 = 1.1.
            ratio[size_t(round)] = worker[size_t(round)] / raw[size_t(round)];
            worker_totals[size_t(round)] += worker[size_t(round)];
            raw_totals[size_t(round)] += raw[size_t(round)];
        }
        const Figures w = figures(worker), r = figures(raw), q = figures(ratio);
        std::printf("  %-32s worker %7.1f ms (%.1f-%.1f)  raw %7.1f ms (%.1f-%.1f)  ratio %.2f (%.2f-%.2f)\n",
                    list_def.table, w.median, w.low, w.high, r.median, r.low, r.high, q.median, q.low,
                    q.high);
    }
    // Dividing the sums lets long lists weigh more than short ones.
    std::vector<double> total_ratio(rounds);
    for (int round = 0; round < rounds; ++round)
        total_ratio[size_t(round)] = worker_totals[size_t(round)] / raw_totals[size_t(round)];
    const Figures w = figures(worker_totals), r = figures(raw_totals), q = figures(total_ratio);
    std::printf("  all five lists                   worker %7.1f ms (%.1f-%.1f)  raw %7.1f ms (%.1f-%.1f)  "
                "ratio %.2f (%.2f-%.2f)  target <= 1.2: %s\n",
                w.median, w.low, w.high, r.median, r.low, r.high, q.median, q.low, q.high,
                q.median <= 1.2 ? "met" : "MISSED");
    // A missed target is only printed; status 1 is kept for a failed setup.
    return 0;
}
