/*
 * Writes one downloaded fund list into the local database on a thread of its own. run() picks a
 * step by its name, and each step hands sync_step() three things: the column list of its table,
 * the batch write for that table and its report texts. sync_step() sorts out the rows whose fund
 * code cannot be read, then lets the batch pull the remaining values cell by cell through a
 * callback. The column lists tie it together, since a column's position there is also its cell
 * index in the batch. Results leave through atomic counters and flags, which are set before the
 * signals that report them.
 */
#include "services/sync/fund_archive_sync_event.h"

#include "options/database_cause.h"
#include "options/option_config.h"
#include "options/row_check.h"
#include "options/sync_batch_writes.h"

#include <algorithm>
#include <exception>
#include <nlohmann/json.hpp>
#include <vector>

using json = nlohmann::ordered_json;

namespace {

using Kind = RowCheck::Kind;

// Columns of each list, in the column order of its table: the key of the service's row and the kind
// of value the column takes. Every column stores a text, number or flag as received or as its text,
// so a fee of "免费" or a purchase text of true is kept; only the earnings per 10,000 units are read
// as numbers when stored.
const RowCheck::Columns &archive_columns()
{
    // Built once, on the first call, and kept for the life of the program, so callers can hold the
    // reference without copying the list.
    static const RowCheck::Columns columns{{"fund_code", Kind::FundCode},
                                           {"fund_pinyin", Kind::Value},
                                           {"fund_abbr", Kind::Value},
                                           {"fund_type", Kind::Value},
                                           {"fund_pinyin_full_name", Kind::Value}};
    return columns;
}

// The position of an entry is the index of the cell it fills, so moving or inserting one here
// without the same change in the batch write would put values under the wrong columns.
const RowCheck::Columns &open_fund_net_value_columns()
{
    static const RowCheck::Columns columns{{"fund_code", Kind::FundCode},
                                           {"fund_abbr", Kind::Value},
                                           {"last_day_unit_net_value", Kind::Value},
                                           {"last_day_cumulative_net_value", Kind::Value},
                                           {"last_day_before_unit_net_value", Kind::Value},
                                           {"last_day_before_cumulative_net_value", Kind::Value},
                                           {"daily_growth_value", Kind::Value},
                                           {"daily_growth_rate", Kind::Value},
                                           {"purchase_status", Kind::Value},
                                           {"redeem_status", Kind::Value},
                                           {"service_fee", Kind::Value},
                                           {"last_day_date", Kind::Value},
                                           {"last_day_before_date", Kind::Value}};
    return columns;
}

const RowCheck::Columns &money_fund_real_time_earnings_columns()
{
    // The two earnings columns are Kind::Number: a value there that does not fit the kind leaves
    // its cell without a value, and the rest of the row is still stored.
    static const RowCheck::Columns columns{{"fund_code", Kind::FundCode},
                                           {"fund_abbr", Kind::Value},
                                           {"last_day_earnings_per_ten_thousand_units", Kind::Number},
                                           {"last_day_seven_day_annualized_yield", Kind::Value},
                                           {"last_day_net_asset_value", Kind::Value},
                                           {"last_day_before_earnings_per_ten_thousand_units", Kind::Number},
                                           {"last_day_before_seven_day_annualized_yield", Kind::Value},
                                           {"last_day_before_net_asset_value", Kind::Value},
                                           {"daily_growth_rate", Kind::Value},
                                           {"establishment_date", Kind::Value},
                                           {"fund_manager", Kind::Value},
                                           {"service_fee", Kind::Value},
                                           {"buy_all", Kind::Value},
                                           {"last_day_date", Kind::Value},
                                           {"last_day_before_date", Kind::Value}};
    return columns;
}

const RowCheck::Columns &exchange_traded_fund_net_value_columns()
{
    static const RowCheck::Columns columns{{"fund_code", Kind::FundCode},
                                           {"fund_abbr", Kind::Value},
                                           {"fund_type", Kind::Value},
                                           {"last_day_unit_net_value", Kind::Value},
                                           {"last_day_cumulative_net_value", Kind::Value},
                                           {"last_day_before_unit_net_value", Kind::Value},
                                           {"last_day_before_cumulative_net_value", Kind::Value},
                                           {"daily_growth_value", Kind::Value},
                                           {"daily_growth_rate", Kind::Value},
                                           {"market_price", Kind::Value},
                                           {"discount_rate", Kind::Value},
                                           {"last_day_date", Kind::Value},
                                           {"last_day_before_date", Kind::Value}};
    return columns;
}

const RowCheck::Columns &fund_rating_all_columns()
{
    static const RowCheck::Columns columns{{"fund_code", Kind::FundCode},
                                           {"fund_abbr", Kind::Value},
                                           {"fund_manager", Kind::Value},
                                           {"fund_company", Kind::Value},
                                           {"five_star_rating", Kind::Value},
                                           {"shanghai_securities", Kind::Value},
                                           {"zhaoshang_securities", Kind::Value},
                                           {"jianjinxing_securities", Kind::Value},
                                           {"chenxing_securities", Kind::Value},
                                           {"service_fee", Kind::Value},
                                           {"fund_type", Kind::Value},
                                           {"create_time", Kind::Value},
                                           {"update_time", Kind::Value}};
    return columns;
}

// The ranking lists carry the service's Chinese keys.
const RowCheck::Columns &open_fund_rank_columns()
{
    // The keys are compared byte for byte with those of the JSON objects. A key that differs in
    // one character counts as missing: for an ordinary column the value is lost, for the fund code
    // every row is left out.
    static const RowCheck::Columns columns{
        {"基金代码", Kind::FundCode}, {"基金简称", Kind::Value}, {"日期", Kind::Value},
        {"单位净值", Kind::Value},    {"累计净值", Kind::Value}, {"日增长率", Kind::Value},
        {"近1周", Kind::Value},       {"近1月", Kind::Value},    {"近3月", Kind::Value},
        {"近6月", Kind::Value},       {"近1年", Kind::Value},    {"近2年", Kind::Value},
        {"近3年", Kind::Value},       {"今年来", Kind::Value},   {"成立来", Kind::Value},
        {"自定义", Kind::Value},      {"手续费", Kind::Value}};
    return columns;
}

const RowCheck::Columns &money_fund_rank_columns()
{
    static const RowCheck::Columns columns{
        {"基金代码", Kind::FundCode},    {"基金简称", Kind::Value},      {"日期", Kind::Value},
        {"万份收益", Kind::Value},       {"年化收益率7日", Kind::Value}, {"年化收益率14日", Kind::Value},
        {"年化收益率28日", Kind::Value}, {"近1月", Kind::Value},         {"近3月", Kind::Value},
        {"近6月", Kind::Value},          {"近1年", Kind::Value},         {"近2年", Kind::Value},
        {"近3年", Kind::Value},          {"近5年", Kind::Value},         {"今年来", Kind::Value},
        {"成立来", Kind::Value},         {"手续费", Kind::Value}};
    return columns;
}

const RowCheck::Columns &exchange_fund_rank_columns()
{
    // Has 15 columns where the other two ranking lists have 17, so the write wrappers below take
    // the count from the list instead of sharing a constant.
    static const RowCheck::Columns columns{
        {"基金代码", Kind::FundCode}, {"基金简称", Kind::Value}, {"日期", Kind::Value},
        {"单位净值", Kind::Value},    {"累计净值", Kind::Value}, {"近1周", Kind::Value},
        {"近1月", Kind::Value},       {"近3月", Kind::Value},    {"近6月", Kind::Value},
        {"近1年", Kind::Value},       {"近2年", Kind::Value},    {"近3年", Kind::Value},
        {"今年来", Kind::Value},      {"成立来", Kind::Value},   {"成立日期", Kind::Value}};
    return columns;
}

// Copies the pointers, not the texts. The keys are string literals in the static column lists, so
// the result stays valid however long the caller keeps it.
QList<const char *> keys_of(const RowCheck::Columns &columns)
{
    QList<const char *> keys;
    keys.reserve(columns.size());
    for (const RowCheck::Column &column : columns)
        keys.append(column.key);
    return keys;
}

// A JSON value as the batch writes take it: texts and numbers keep their kind, null stays null.
QVariant to_variant(const json &value)
{
    // The JSON parser gives a negative whole number as signed and any other as unsigned, so both
    // kinds occur: -3 becomes a qlonglong, 12 a qulonglong. Keeping them apart preserves values
    // above the signed 64-bit range.
    switch (value.type()) {
    case json::value_t::null:
    case json::value_t::discarded:
        return QVariant();
    case json::value_t::string:
        // get_ref() reads the text in place; get() would make a std::string copy first, for each
        // text of a list with many rows.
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
    // Each kind of JSON value has returned above; this covers only a type value outside the
    // enumeration.
    return QVariant();
}

// Gives the library's short English name, such as "array" or "number", for use in the error texts.
QString type_name(const json &value)
{
    return QString::fromLatin1(value.type_name());
}

// A batch write that takes whole rows, fed from the cells (the ranking tables).
template <bool (*Write)(const OptionConfig::DataList &)>
bool write_rows(qsizetype row_count, const OptionSql::CellFill &fill, qsizetype column_count)
{
    // Collects every row before the one call to Write, so the whole list is held a second time in
    // memory while it is written. The write function is a template argument because a BatchWrite
    // is a plain function pointer and could not carry it as a captured value.
    OptionConfig::DataList rows;
    rows.reserve(row_count);
    std::vector<OptionSql::Cell> cells(static_cast<size_t>(column_count));
    for (qsizetype r = 0; r < row_count; ++r) {
        // The fill callback leaves a cell alone when its value is missing or of the wrong kind.
        // Without this reset, a row lacking its fee would take over the fee of the row before it.
        std::fill(cells.begin(), cells.end(), OptionSql::Cell());
        fill(r, cells.data());
        QVariantList row;
        row.reserve(column_count);
        // An empty text means that the cell's value counts, be it a number, a flag, an empty
        // string or nothing. A non-empty text is only a view of the list's bytes and is copied
        // into a QString here.
        for (const OptionSql::Cell &cell : cells)
            row.append(cell.text.isEmpty() ? cell.value : QVariant(QString::fromUtf8(cell.text)));
        rows.append(std::move(row));
    }
    return Write(rows);
}

// Adapts the row-taking batch insert to the BatchWrite signature, which has no parameter for the
// column count; the count comes from the same list that sync_step() is given.
bool write_open_fund_rank(qsizetype row_count, const OptionSql::CellFill &fill)
{
    return write_rows<&OptionConfig::batch_insert_open_fund_rank>(row_count, fill,
                                                                  open_fund_rank_columns().size());
}

bool write_money_fund_rank(qsizetype row_count, const OptionSql::CellFill &fill)
{
    return write_rows<&OptionConfig::batch_insert_money_fund_rank>(row_count, fill,
                                                                   money_fund_rank_columns().size());
}

bool write_exchange_fund_rank(qsizetype row_count, const OptionSql::CellFill &fill)
{
    return write_rows<&OptionConfig::batch_insert_exchange_fund_rank>(row_count, fill,
                                                                      exchange_fund_rank_columns().size());
}

} // namespace

// Without a parent the worker belongs to whoever holds it. The list is shared, not copied: moving
// the pointer passes on the caller's share, which keeps the list alive while the thread reads it.
FundArchiveSyncWorker::FundArchiveSyncWorker(const QString &sync_type, FundList fund_list)
    : QThread(nullptr), sync_type(sync_type), fund_list(std::move(fund_list)),
      signals_(std::make_unique<WorkerSignals>())
{
}

FundArchiveSyncWorker::~FundArchiveSyncWorker()
{
    // run() uses the list, the signals object and the atomics, which are destroyed right after
    // this body, so the thread must have ended first. Cancelling before the wait lets a run that
    // has not begun its step skip the write; a batch already under way is waited for, however long
    // it takes.
    cancel();
    wait();
}

// Knows the same five names as row_columns() and run(). Nothing links the three chains, so a new
// step has to be added to each of them.
QList<const char *> FundArchiveSyncWorker::row_keys(const QString &sync_type)
{
    if (sync_type == QLatin1String(SYNC_ARCHIVE))
        return keys_of(archive_columns());
    if (sync_type == QLatin1String(SYNC_OPEN_FUND_NET_VALUE))
        return keys_of(open_fund_net_value_columns());
    if (sync_type == QLatin1String(SYNC_MONEY_FUND_REAL_TIME_EARNINGS))
        return keys_of(money_fund_real_time_earnings_columns());
    if (sync_type == QLatin1String(SYNC_EXCHANGE_TRADED_FUND_NET_VALUE))
        return keys_of(exchange_traded_fund_net_value_columns());
    if (sync_type == QLatin1String(SYNC_FUND_RATING_ALL))
        return keys_of(fund_rating_all_columns());
    // The ranking steps have no name to ask by, so their columns cannot be had here either.
    return {};
}

RowCheck::Columns FundArchiveSyncWorker::row_columns(const QString &sync_type)
{
    if (sync_type == QLatin1String(SYNC_ARCHIVE))
        return archive_columns();
    if (sync_type == QLatin1String(SYNC_OPEN_FUND_NET_VALUE))
        return open_fund_net_value_columns();
    if (sync_type == QLatin1String(SYNC_MONEY_FUND_REAL_TIME_EARNINGS))
        return money_fund_real_time_earnings_columns();
    if (sync_type == QLatin1String(SYNC_EXCHANGE_TRADED_FUND_NET_VALUE))
        return exchange_traded_fund_net_value_columns();
    if (sync_type == QLatin1String(SYNC_FUND_RATING_ALL))
        return fund_rating_all_columns();
    return {};
}

// Checks no kinds: a word under an earnings key is passed on as a text here, while the fill
// callback in sync_step() drops it through RowCheck.
bool FundArchiveSyncWorker::build_row(const json &element, const QList<const char *> &keys, QVariantList &row,
                                      QString *error)
{
    if (!element.is_object()) {
        if (error)
            *error = QStringLiteral("数据格式错误：列表元素应为对象, 实为 %1").arg(type_name(element));
        return false;
    }
    // Comes after the type check, so a refused element leaves the caller's row as it was.
    row.clear();
    row.reserve(keys.size());
    for (const char *key : keys) {
        // A missing key still appends a null, which keeps row and keys the same length and in
        // step. For the keys a and b, the object {"b": 2} gives null and 2.
        const auto it = element.find(key);
        row.append(it == element.end() ? QVariant() : to_variant(*it));
    }
    return true;
}

void FundArchiveSyncWorker::run()
{
    // Null when the reply carried no list; the step then returns at once, with nothing stored and
    // no failure. The fund_list member keeps the list alive for the whole run.
    const json *list = fund_list.get();
    // An exception that left run() would end the program, so each one becomes a failed step. An
    // unknown step name matches no branch: nothing is written and no error is reported, but
    // finished() is still sent.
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
        // Set before the signal, so that a slot which reads failed() on the report already finds
        // it true.
        failed_.store(true);
        emit signals_->error(QString::fromUtf8(e.what()));
    } catch (...) {
        failed_.store(true);
        emit signals_->error(QStringLiteral("未知错误"));
    }
    // The thread's own connection goes now: a thread_local clean-up could still be pending when
    // wait() has returned and the next worker (or the owner) goes on.
    OptionConfig::release_thread_connection();
    // Sent after a failure too, because FundDataSync closes its run on the last worker's
    // finished(). The counters and flags have their final values by now, and its slot adds them
    // up.
    emit signals_->finished();
}

void FundArchiveSyncWorker::sync_step(const json *fund_list, const RowCheck::Columns &columns,
                                      BatchWrite batch_write, const QString &start_text,
                                      const QString &failure_text, const QString &success_text)
{
    // A missing, null or empty list ends the step silently and does not count as a failure;
    // FundDataSync has already logged a warning for it. The counters keep their zeros.
    if (!fund_list || fund_list->is_null() || (fund_list->is_array() && fund_list->empty()))
        return;
    // The program is quitting: the steps not yet begun write nothing.
    if (is_cancelled())
        return;

    // Goes out before the format check, so an error about the list follows the text that names the
    // step.
    emit signals_->result(start_text);

    if (!fund_list->is_array()) {
        failed_.store(true);
        emit signals_->error(
            QStringLiteral("数据格式错误：基金列表应为列表, 实为 %1").arg(type_name(*fund_list)));
        return;
    }

    // A row is stored when its identity can be read: an object with its fund code. Any other row is
    // left out, and the report says how many and why the first was. A value of the wrong kind in a
    // stored row is no value: it is stored as a value the row lacks would be.
    std::vector<size_t> usable;
    // Holds positions in the list, not copies of the rows, so the list must stay unchanged until
    // the batch has been written.
    usable.reserve(fund_list->size());
    qsizetype left_out = 0;
    QString first_reason;
    qsizetype place = 0;
    for (const json &element : *fund_list) {
        // Counts from 1 for the report, hence the place - 1 for the position below. For a list of
        // a good row, the number 7 and another good row, usable becomes {0, 2}, left_out is 1 and
        // the reason names row 2.
        ++place;
        QString reason;
        if (!element.is_object()) {
            reason = QStringLiteral("列表元素应为对象, 实为 %1").arg(type_name(element));
        } else {
            // Only the fund code decides whether a row is kept, and each column list has one such
            // column. Misfits in other columns are dealt with cell by cell when the batch is
            // filled.
            for (const RowCheck::Column &column : columns) {
                if (column.kind != Kind::FundCode)
                    continue;
                const auto it = element.find(column.key);
                if (it == element.end())
                    reason = QStringLiteral("缺少字段 %1").arg(QString::fromUtf8(column.key));
                else if (!RowCheck::fits(*it, column.kind))
                    reason = RowCheck::misfit_text(column.key, *it, column.kind);
            }
        }
        if (reason.isEmpty()) {
            usable.push_back(size_t(place - 1));
            continue;
        }
        // The counter is still 0 only at the first row left out, so later rows raise the count
        // without replacing the reason.
        if (left_out++ == 0)
            first_reason = QStringLiteral("第 %1 行: %2").arg(place).arg(reason);
    }
    // Stored before either outcome below, so the count also stands when no row is usable or the
    // batch is refused.
    left_out_rows_.store(left_out);
    // Unlike an empty list, a list with rows of which none can be read is a failure. FundDataSync
    // then keeps its mark, and the next start asks again.
    if (usable.empty()) {
        failed_.store(true);
        // The reason is put in last because it can quote content of the list: a percent sign with
        // a digit in it is then not taken for a placeholder.
        emit signals_->error(failure_text +
                             QStringLiteral("%1 行均无法读取(%2)。").arg(left_out).arg(first_reason));
        return;
    }

    // The batch reads each row's values where the list holds them: a non-empty text is bound as
    // its bytes, anything else as the value build_row() gives it.
    const json &list = *fund_list;
    // The index counts usable rows, not list elements: with usable {0, 2}, index 1 reads element
    // 2. The captures by reference hold because the batch runs to its end inside this call.
    const auto fill = [&list, &usable, &columns](qsizetype index, OptionSql::Cell *cells) {
        const json &element = list[usable[static_cast<size_t>(index)]];
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const auto it = element.find(columns.at(c).key);
            // Leaves the cell untouched, so this relies on the batch handing in blank cells, as
            // write_rows() does.
            if (it == element.end() || !RowCheck::fits(*it, columns.at(c).kind))
                continue;
            if (it->is_string()) {
                const std::string &text = it->get_ref<const std::string &>();
                // An empty text has to travel as a value, since an empty text field tells the
                // reader of the cell to look at the value instead.
                if (!text.empty()) {
                    // Points into the list's own string without copying it, so the view is good
                    // only as long as the list is.
                    cells[c].text = QByteArrayView(text.data(), qsizetype(text.size()));
                    continue;
                }
            }
            cells[c].value = to_variant(*it);
        }
    };
    // The count passed is that of the usable rows, which bounds the indexes the callback may be
    // asked for.
    if (!batch_write(static_cast<qsizetype>(usable.size()), fill)) {
        failed_.store(true);
        // The cause in the program's words (a full disk, a damaged file); the database's own words go
        // to the log.
        const QString cause = OptionSql::last_batch_failure();
        const int code = OptionSql::last_batch_failure_code();
        // Kept apart from the failed flag, so the owner can tell a damaged database from other
        // refusals such as a full disk. Set before the signals below.
        met_damage_.store(OptionSql::is_damage_code(code));
        if (!cause.isEmpty())
            emit signals_->detail(
                QStringLiteral("%1数据库的错误信息：%2 (代码 %3)").arg(failure_text, cause).arg(code));
        // With neither a cause nor a code there is nothing to add, and the failure text stands
        // alone. A cause with code 0 is reported as a value that could not be converted, and any
        // other code in the words of write_cause().
        emit signals_->error(cause.isEmpty() && code == 0
                                 ? failure_text
                                 : failure_text +
                                       QStringLiteral("数据库写入出错(%1)。").arg(write_cause(code)));
        // stored_rows_ stays 0 here, so FundDataSync does not count this list as stored.
        return;
    }
    // Set only once the batch has reported success, and before the success text goes out.
    stored_rows_.store(qsizetype(usable.size()));
    if (left_out == 0)
        emit signals_->result(success_text);
    else
        emit signals_->result(
            success_text + QStringLiteral("略过 %1 行无法读取的数据(%2)。").arg(left_out).arg(first_reason));
}

QString FundArchiveSyncWorker::write_cause(int code)
{
    // A value that could not be converted is the batch's own refusal, not the database's.
    if (code == 0)
        return QStringLiteral("有数据无法转换为数字");
    return database_cause(code, CauseWords::Chinese);
}

// The step methods differ only in what they pass on. The column list and the batch write must
// belong to the same table, because cells are matched by position and not by name. A direct call
// does the work on the caller's thread, as only run() is on the worker's own.
void FundArchiveSyncWorker::sync_archive(const json *fund_list)
{
    // Only this start text goes through tr() and can change with the interface language; the texts
    // of the other steps are fixed.
    sync_step(fund_list, archive_columns(), &SyncBatchWrites::fund_archive, tr("开始同步基金档案..."),
              QStringLiteral("基金档案同步本地失败。"), QStringLiteral("基金档案同步本地成功。"));
}

void FundArchiveSyncWorker::sync_open_fund_net_value(const json *fund_list)
{
    sync_step(fund_list, open_fund_net_value_columns(), &SyncBatchWrites::fund_net_value,
              QStringLiteral("开始同步开放式基金净值..."), QStringLiteral("开放式基金净值同步本地失败。"),
              QStringLiteral("开放式基金净值同步本地成功。"));
}

void FundArchiveSyncWorker::sync_money_fund_real_time_earnings(const json *fund_list)
{
    sync_step(fund_list, money_fund_real_time_earnings_columns(),
              &SyncBatchWrites::money_fund_real_time_earnings, QStringLiteral("开始同步货币基金实时收益..."),
              QStringLiteral("货币型基金日增长数据同步本地失败。"),
              QStringLiteral("货币型基金日增长数据同步本地成功。"));
}

void FundArchiveSyncWorker::sync_exchange_traded_fund_net_value(const json *fund_list)
{
    sync_step(fund_list, exchange_traded_fund_net_value_columns(),
              &SyncBatchWrites::exchange_traded_fund_net_value, QStringLiteral("开始同步场内交易基金净值..."),
              QStringLiteral("场内交易型基金净值数据同步本地失败。"),
              QStringLiteral("场内交易型基金净值数据同步本地成功。"));
}

void FundArchiveSyncWorker::sync_fund_rating_all(const json *fund_list)
{
    sync_step(fund_list, fund_rating_all_columns(), &SyncBatchWrites::fund_rating_all,
              QStringLiteral("开始同步基金评级数据..."), QStringLiteral("基金评级数据同步本地失败。"),
              QStringLiteral("基金评级数据同步本地成功。"));
}

// The ranking steps get the same row checks, counters and reports as the others. Only the write
// differs: it passes through write_rows(), which builds whole rows for the batch insert.
void FundArchiveSyncWorker::sync_open_fund_rank(const json *fund_list)
{
    sync_step(fund_list, open_fund_rank_columns(), &write_open_fund_rank,
              QStringLiteral("开始同步开放式基金排行..."), QStringLiteral("开放式基金排行数据同步本地失败。"),
              QStringLiteral("开放式基金排行数据同步本地成功。"));
}

void FundArchiveSyncWorker::sync_money_fund_rank(const json *fund_list)
{
    sync_step(fund_list, money_fund_rank_columns(), &write_money_fund_rank,
              QStringLiteral("开始同步货币型基金排行..."), QStringLiteral("货币型基金排行数据同步本地失败。"),
              QStringLiteral("货币型基金排行数据同步本地成功。"));
}

// The wrapper sizes its cells from exchange_fund_rank_columns(), so the list passed here must be
// that same one: a longer list would write past the end of the cells.
void FundArchiveSyncWorker::sync_exchange_fund_rank(const json *fund_list)
{
    sync_step(fund_list, exchange_fund_rank_columns(), &write_exchange_fund_rank,
              QStringLiteral("开始同步场内交易基金排行..."),
              QStringLiteral("场内交易基金排行数据同步本地失败。"),
              QStringLiteral("场内交易基金排行数据同步本地成功。"));
}
