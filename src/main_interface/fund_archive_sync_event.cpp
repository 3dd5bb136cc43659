/*
 * Turns one JSON list of funds into rows and writes them to local storage in a single batch, on a
 * thread of its own. The type text given at construction picks the step to run; each step pairs a
 * key list with the batch write for it and leaves the work to one shared routine. That routine
 * checks the list, builds every row before it writes, and reports start, success or failure
 * through the signals object. Errors travel as signals and not as exceptions, and the end is
 * signalled last, whatever came before. Destroying the worker asks it to cancel and then blocks
 * until the thread has ended.
 */
#include "fund_archive_sync_event.h"

#include "options/option_config.h"

#include <exception>
#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

namespace {

// Column keys of each list, in the column order of its table.
const QList<const char *> &archive_keys()
{
    // Built on the first call and shared afterwards, so returning a reference is sound; the
    // entries point to string literals, which live as long as the program.
    static const QList<const char *> keys{"fund_code", "fund_pinyin", "fund_abbr", "fund_type",
                                          "fund_pinyin_full_name"};
    return keys;
}

// A value's place in the row comes from this order alone, not from its name: moving, adding or
// dropping a key shifts the values after it, so the batch write that takes these rows has to
// change with it.
const QList<const char *> &open_fund_net_value_keys()
{
    static const QList<const char *> keys{"fund_code",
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
    return keys;
}

const QList<const char *> &money_fund_real_time_earnings_keys()
{
    static const QList<const char *> keys{"fund_code",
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
    return keys;
}

// Thirteen keys, as many as the open fund and the rating lists have, so a mixed-up list would not
// show in the row's length.
const QList<const char *> &exchange_traded_fund_net_value_keys()
{
    static const QList<const char *> keys{"fund_code",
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
    return keys;
}

const QList<const char *> &fund_rating_all_keys()
{
    static const QList<const char *> keys{"fund_code",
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
    return keys;
}

// A JSON value as the batch writes take it: texts and numbers keep their kind, null stays null.
QVariant to_variant(const json &value)
{
    // Parsed whole numbers arrive in two kinds: 5 is number_unsigned and becomes a qulonglong, -5
    // is number_integer and becomes a qlonglong. 5.0 is number_float and stays a double.
    switch (value.type()) {
    case json::value_t::null:
    case json::value_t::discarded:
        return QVariant();
    case json::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string &>());
    case json::value_t::boolean:
        return value.get<bool>();
    case json::value_t::number_integer:
        return static_cast<qlonglong>(value.get<std::int64_t>());
    case json::value_t::number_unsigned:
        return static_cast<qulonglong>(value.get<std::uint64_t>());
    case json::value_t::number_float:
        return value.get<double>();
    case json::value_t::object:
    case json::value_t::array:
    case json::value_t::binary:
        // Not expected in a row; stored as its compact JSON text.
        return QString::fromStdString(value.dump(-1, ' ', false, json::error_handler_t::replace));
    }
    // Every kind named in the switch has returned by now; this covers a value outside the
    // enumeration.
    return QVariant();
}

// The JSON library's own word for the kind, used in error texts; integers and floats are both
// "number".
QString type_name(const json &value)
{
    return QString::fromLatin1(value.type_name());
}

} // namespace

// Without a parent no QObject tree deletes the worker, so its creator has to. Inside the
// parentheses the names mean the parameters, which hide the members of the same name.
FundArchiveSyncWorker::FundArchiveSyncWorker(const QString &sync_type, FundList fund_list)
    : QThread(nullptr), sync_type(sync_type), fund_list(std::move(fund_list)),
      signals_(std::make_unique<WorkerSignals>())
{
}

FundArchiveSyncWorker::~FundArchiveSyncWorker()
{
    // The thread uses the members, so it must have ended before they are destroyed, and Qt does
    // not allow a running QThread to be deleted. Cancelling first lets a step that has not begun
    // return early; a step past that check is waited for to its end.
    cancel();
    wait();
}

QList<const char *> FundArchiveSyncWorker::row_keys(const QString &sync_type)
{
    if (sync_type == QLatin1String(SYNC_ARCHIVE))
        return archive_keys();
    if (sync_type == QLatin1String(SYNC_OPEN_FUND_NET_VALUE))
        return open_fund_net_value_keys();
    if (sync_type == QLatin1String(SYNC_MONEY_FUND_REAL_TIME_EARNINGS))
        return money_fund_real_time_earnings_keys();
    if (sync_type == QLatin1String(SYNC_EXCHANGE_TRADED_FUND_NET_VALUE))
        return exchange_traded_fund_net_value_keys();
    if (sync_type == QLatin1String(SYNC_FUND_RATING_ALL))
        return fund_rating_all_keys();
    // An unknown type gives an empty list, not an error.
    return {};
}

// Builds one row with exactly one value for each key, in the order of the keys. `error` may be
// null; on failure `row` is left as it was.
bool FundArchiveSyncWorker::build_row(const json &element, const QList<const char *> &keys, QVariantList &row,
                                      QString *error)
{
    if (!element.is_object()) {
        if (error)
            *error = QStringLiteral("数据格式错误: 列表元素应为对象, 实为 %1").arg(type_name(element));
        return false;
    }
    row.clear();
    row.reserve(keys.size());
    for (const char *key : keys) {
        const auto it = element.find(key);
        // A missing key and a JSON null both become an invalid QVariant, so the row keeps its
        // width: {"fund_code":"000001"} with the archive keys gives that text followed by four
        // nulls. Members of the element that are not among the keys are ignored.
        row.append(it == element.end() ? QVariant() : to_variant(*it));
    }
    return true;
}

void FundArchiveSyncWorker::run()
{
    const json *list = fund_list.get();
    // An exception that left run() would end the whole program, so both handlers turn it into an
    // error signal. A type that matches no branch does nothing and goes straight on to finished.
    try {
        if (sync_type == QLatin1String(SYNC_ARCHIVE))
            sync_archive(list);
        else if (sync_type == QLatin1String(SYNC_OPEN_FUND_NET_VALUE))
            sync_open_fund_net_value(list);
        else if (sync_type == QLatin1String(SYNC_MONEY_FUND_REAL_TIME_EARNINGS))
            sync_money_fund_real_time_earnings(list);
        else if (sync_type == QLatin1String(SYNC_EXCHANGE_TRADED_FUND_NET_VALUE))
            sync_exchange_traded_fund_net_value(list);
        else if (sync_type == QLatin1String(SYNC_FUND_RATING_ALL))
            sync_fund_rating_all(list);
    } catch (const std::exception &e) {
        emit signals_->error(QString::fromUtf8(e.what()));
    } catch (...) {
        emit signals_->error(QStringLiteral("未知错误"));
    }
    // Comes after the handlers so that it is also sent after an error, a cancelled step or an
    // empty list; finished alone does not mean that anything was written.
    emit signals_->finished();
}

// The parameter `fund_list` hides the member of that name. The texts are passed in so that the
// checks and their order are the same for each type.
void FundArchiveSyncWorker::sync_step(const json *fund_list, const QList<const char *> &keys,
                                      BatchWrite batch_write, const QString &start_text,
                                      const QString &failure_text, const QString &success_text)
{
    // Nothing to write is not a failure: no pointer, a JSON null and an empty array all end here
    // without any text. An empty object passes on and is refused below as not being a list.
    if (!fund_list || fund_list->is_null() || (fund_list->is_array() && fund_list->empty()))
        return;
    // The program is quitting: the steps not yet begun write nothing.
    if (is_cancelled())
        return;

    emit signals_->result(start_text);

    if (!fund_list->is_array()) {
        emit signals_->error(
            QStringLiteral("数据格式错误: 基金列表应为列表, 实为 %1").arg(type_name(*fund_list)));
        return;
    }

    Rows rows;
    rows.reserve(static_cast<qsizetype>(fund_list->size()));
    QString error;
    qsizetype place = 0;
    // All rows are built before the write, so one bad element stops the batch with nothing stored.
    // `place` counts from 1: in [{}, 5] the first element gives a row of nulls, and the second is
    // reported as row 2 with the kind "number".
    for (const json &element : *fund_list) {
        ++place;
        QVariantList row;
        if (!build_row(element, keys, row, &error)) {
            emit signals_->error(QStringLiteral("第 %1 行%2").arg(place).arg(error));
            return;
        }
        rows.append(std::move(row));
    }

    // A write that returns false is told with the failure text; one that throws is caught in
    // run(), which sends the exception's own text instead.
    if (batch_write(rows))
        emit signals_->result(success_text);
    else
        emit signals_->error(failure_text);
}

void FundArchiveSyncWorker::sync_archive(const json *fund_list)
{
    // The key list and the batch write have to belong together, here and in the steps below:
    // sync_step does not check that they match.
    sync_step(fund_list, archive_keys(), &OptionConfig::batch_insert_fund_archive, tr("开始同步基金档案..."),
              QStringLiteral("基金档案同步本地失败。"), QStringLiteral("基金档案同步本地成功。"));
}

void FundArchiveSyncWorker::sync_open_fund_net_value(const json *fund_list)
{
    sync_step(fund_list, open_fund_net_value_keys(), &OptionConfig::batch_insert_fund_net_value,
              QStringLiteral("开始同步开放式基金净值..."), QStringLiteral("开放式基金净值同步本地失败。"),
              QStringLiteral("开放式基金净值同步本地成功。"));
}

void FundArchiveSyncWorker::sync_money_fund_real_time_earnings(const json *fund_list)
{
    sync_step(fund_list, money_fund_real_time_earnings_keys(),
              &OptionConfig::batch_insert_money_fund_real_time_earnings,
              QStringLiteral("开始同步货币基金实时收益..."),
              QStringLiteral("货币型基金日增长数据同步本地失败。"),
              QStringLiteral("货币型基金日增长数据同步本地成功。"));
}

void FundArchiveSyncWorker::sync_exchange_traded_fund_net_value(const json *fund_list)
{
    sync_step(fund_list, exchange_traded_fund_net_value_keys(),
              &OptionConfig::batch_insert_exchange_traded_fund_net_value,
              QStringLiteral("开始同步场内交易基金净值..."),
              QStringLiteral("场内交易型基金净值数据同步本地失败。"),
              QStringLiteral("场内交易型基金净值数据同步本地成功。"));
}

void FundArchiveSyncWorker::sync_fund_rating_all(const json *fund_list)
{
    sync_step(fund_list, fund_rating_all_keys(), &OptionConfig::batch_insert_fund_rating_all,
              QStringLiteral("开始同步基金评级数据..."), QStringLiteral("基金评级数据同步本地失败。"),
              QStringLiteral("基金评级数据同步本地成功。"));
}
