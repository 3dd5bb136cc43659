/*
 * Feeds arbitrary bytes to the reply checks and to the readers that turn replies into rows, one
 * function for each group of readers. In most entries the first byte picks the case, and the bytes
 * after it are the reply body. Most entries send that body through checked_input, stop quietly
 * when it is refused, and otherwise call a reader and discard what it returns. directory does
 * more: it reads one body both from the parser and from the tree, and aborts the process when the
 * two readings disagree. The entries return 0 for refused and accepted input alike.
 */
#include "fuzz_entries.h"

#include "directory_reference.h"

#include "common/json_read.h"
#include "common/json_text.h"
#include "common/reply_check.h"
#include "options/row_check.h"
#include "services/fund_map_rows.h"
#include "services/ledger_trade_reader.h"
#include "services/market_rows.h"
#include "services/readers/account_readers.h"
#include "services/readers/directory_readers.h"
#include "services/readers/followed_funds_readers.h"
#include "services/readers/fund_archive_readers.h"
#include "services/readers/fund_detail_info_readers.h"
#include "services/readers/fund_history_readers.h"
#include "services/readers/fund_lists_readers.h"
#include "services/readers/holdings_readers.h"
#include "services/readers/ledger_readers.h"
#include "services/readers/market_readers.h"
#include "services/readers/market_stats_readers.h"
#include "services/readers/updates_readers.h"
#include "services/sync/fund_archive_sync_event.h"
#include "services/sync/fund_data_sync.h"

#include <QByteArray>
#include <QVariantList>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>

namespace fuzz {

namespace {

// The first byte picks the call family; the rest is the body.
net::ReplyCheck family(uint8_t selector)
{
    switch (selector % 6) {
    case 0:
        return net::ReplyCheck::api(QStringLiteral("P:"));
    case 1:
        return net::ReplyCheck::paged(QStringLiteral("P:"));
    case 2:
        return net::ReplyCheck::account(QStringLiteral("P:"));
    case 3:
        return net::ReplyCheck::plain(QStringLiteral("P:"));
    case 4:
        return net::ReplyCheck::followed(QStringLiteral("P:"), 201);
    default:
        return net::ReplyCheck::created(QStringLiteral("P:"));
    }
}

// Reads a value the way pages read rows: every member as text and as a number.
void read_everything(const nlohmann::ordered_json &value, int depth = 0)
{
    // The input decides how deep the nesting goes, so the recursion has to be bounded: the
    // outermost value is depth 0, and values at depth 9 are no longer read.
    if (depth > 8)
        return;
    (void)json_text(value);
    (void)json_read::number(value);
    (void)json_read::whole(value);
    (void)json_read::text(value);
    if (value.is_array() || value.is_object()) {
        int seen = 0;
        for (const auto &element : value) {
            read_everything(element, depth + 1);
            // The count is tested after the element has been read, so a container of 100 elements
            // has its first 65 read. Without this limit, wide containers inside wide containers
            // would multiply the work.
            if (++seen > 64)
                break;
        }
    }
}

// Drops the selector byte and copies the rest. The size must be at least 1: a size of 0 would give
// a length of -1, which QByteArray takes to mean that it should search for a terminating zero. A
// size of 1 gives an empty body.
QByteArray body_of(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
}

// The body checked as a data call checks it: status untested, envelope `code` 200, the payload
// `payload_key` (empty: the whole body) optional.
net::ReplyResult checked(const QByteArray &body, const QString &payload_key = QStringLiteral("data"),
                         net::Envelope envelope = net::Envelope::ApiResponse)
{
    net::ReplyCheck check = net::ReplyCheck::api(QString(), false);
    check.envelope = envelope;
    check.payload_key = payload_key;
    check.payload_optional = true;
    return net::check_body(body, check);
}

// The body as a data call checks it, or nothing when the input is empty or the check refuses it.
std::optional<net::ReplyResult> checked_input(const uint8_t *data, size_t size,
                                              const QString &payload_key = QStringLiteral("data"),
                                              net::Envelope envelope = net::Envelope::ApiResponse)
{
    // Has to come before body_of, which needs the selector byte. It also means that a returned
    // result proves data[0] exists, and the entries count on that when they pick a case after this
    // call.
    if (size == 0)
        return std::nullopt;
    net::ReplyResult result = checked(body_of(data, size), payload_key, envelope);
    if (!result.ok)
        return std::nullopt;
    return result;
}

// Every member of the records as item data keeps them.
void show_records(const QList<services::Record> &records)
{
    for (const services::Record &record : records) {
        (void)record.map();
        (void)record.value("fund_code");
    }
}

} // namespace

int reply_check(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte is used twice: its remainder by 6 picks the family here, and its top bit is
    // the last argument of read_paged below. Both settings of the bit occur with each family; 0x00
    // and 0x84 (132, remainder 0) both pick the first one.
    const net::ReplyResult result = net::check_body(body_of(data, size), family(data[0]));
    if (!result.ok)
        return 0;
    net::PagedResult paged;
    QString error;
    (void)net::read_paged(result.payload, paged, &error, (data[0] & 0x80) != 0);
    // The payload is walked even if read_paged refuses it, because the answer of that call is not
    // looked at.
    read_everything(result.payload);
    return 0;
}

// Takes a bulk body through the steps that lead to a stored row: the check of the whole body, then
// for each element the column check and the building of the row.
int sync_rows(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The index is both the step given to check_bulk_body and the choice of sync type, so moving
    // an entry would pair the body check of one step with the columns and keys of another. The
    // modulus below must equal the length of this table.
    static const char *const steps[] = {FundArchiveSyncWorker::SYNC_ARCHIVE,
                                        FundArchiveSyncWorker::SYNC_OPEN_FUND_NET_VALUE,
                                        FundArchiveSyncWorker::SYNC_MONEY_FUND_REAL_TIME_EARNINGS,
                                        FundArchiveSyncWorker::SYNC_EXCHANGE_TRADED_FUND_NET_VALUE,
                                        FundArchiveSyncWorker::SYNC_FUND_RATING_ALL};
    const int step = data[0] % 5;
    const FundDataSync::BodyOutcome outcome = FundDataSync::check_bulk_body(body_of(data, size), step);
    // The list is tested for presence before it is dereferenced, and for being an array because a
    // loop over a JSON object would visit its member values as if they were rows.
    if (!outcome.ok || !outcome.list || !outcome.list->is_array())
        return 0;
    const QString sync_type = QLatin1String(steps[step]);
    const RowCheck::Columns columns = FundArchiveSyncWorker::row_columns(sync_type);
    const QList<const char *> keys = FundArchiveSyncWorker::row_keys(sync_type);
    QString error;
    for (const nlohmann::ordered_json &element : *outcome.list) {
        QVariantList row;
        // build_row sees only elements that the column check has accepted. The first refusal by
        // either ends the loop, so later elements are not reached.
        if (!RowCheck::check(element, columns, &error) ||
            !FundArchiveSyncWorker::build_row(element, keys, row, &error))
            break;
    }
    return 0;
}

int fund_history(const uint8_t *data, size_t size)
{
    using services::HistoryKind;
    const auto checked_body = checked_input(data, size);
    if (!checked_body)
        return 0;
    const net::ReplyResult &result = *checked_body;
    QString error;
    switch (data[0] % 5) {
    case 3:
        (void)services::readers::money_fund_earnings(result.payload);
        break;
    case 4:
        (void)services::readers::index_days(result.payload, error);
        break;
    default: {
        // Remainders 0, 1 and 2 arrive here and differ only in the kind passed to history_batch: a
        // first byte of 5 gives OpenUnit, 6 gives OpenCumulative and 7 gives Exchange.
        const HistoryKind kind = data[0] % 5 == 0   ? HistoryKind::OpenUnit
                                 : data[0] % 5 == 1 ? HistoryKind::OpenCumulative
                                                    : HistoryKind::Exchange;
        const auto days = services::readers::history_days(result.payload);
        // An empty optional means the payload was refused, and there are then no days to show or
        // to batch.
        if (!days)
            break;
        for (const services::HistoryDay &day : *days) {
            (void)day.date.is_day();
            (void)day.daily_growth.shown();
        }
        QList<QVariantList> batch;
        (void)services::readers::history_batch(kind, QStringLiteral("000001"), *days, batch);
        break;
    }
    }
    return 0;
}

int fund_detail_info(const uint8_t *data, size_t size)
{
    namespace readers = services::readers;
    using services::AnnouncementCategory;
    const auto checked_body = checked_input(data, size);
    if (!checked_body)
        return 0;
    const net::ReplyResult &result = *checked_body;
    const nlohmann::ordered_json &payload = result.payload;
    QString error;
    // Remainder 12 goes to the default branch. A further case needs a larger modulus as well, or
    // no input would reach it.
    switch (data[0] % 13) {
    case 0:
        (void)readers::fund_basic_info(payload, error);
        break;
    case 1:
        (void)readers::fund_manager_profile(payload, error);
        break;
    case 2:
        (void)readers::fund_manager_facts(payload, error);
        break;
    case 3:
        (void)readers::manager_current_funds(payload, error);
        break;
    case 4:
        (void)readers::fund_dividends(payload, error);
        break;
    case 5:
        (void)readers::fund_splits(payload, error);
        break;
    // The next four cases call one reader and differ only in the category, so the first byte, not
    // the body, decides which category the payload is read under.
    case 6:
        (void)readers::fund_announcements(AnnouncementCategory::All, payload, error);
        break;
    case 7:
        (void)readers::fund_announcements(AnnouncementCategory::Dividend, payload, error);
        break;
    case 8:
        (void)readers::fund_announcements(AnnouncementCategory::Report, payload, error);
        break;
    case 9:
        (void)readers::fund_announcements(AnnouncementCategory::Personnel, payload, error);
        break;
    case 10:
        (void)readers::fund_risk_analysis(payload, error);
        break;
    case 11:
        (void)readers::fund_profit_probability(payload, error);
        break;
    default:
        (void)readers::fund_achievements(payload, error);
        break;
    }
    return 0;
}

int market_stats(const uint8_t *data, size_t size)
{
    // The size is tested here because data[0] is read before checked_input has had a chance to
    // refuse empty input. An odd first byte picks the stocks, whose payload is under `results`
    // instead of `data`.
    const bool stocks = size > 0 && data[0] % 2 == 1;
    const auto checked_body =
        checked_input(data, size, stocks ? QStringLiteral("results") : QStringLiteral("data"));
    if (!checked_body)
        return 0;
    const net::ReplyResult &result = *checked_body;
    QString error;
    // Both readers return the same type, so the records of either are shown by the same code
    // below.
    const std::optional<services::StatsRows> rows =
        stocks ? services::readers::heavily_held_stocks(result.payload, QStringLiteral("P:"), error)
               : services::readers::stats_rows(result.payload, QStringLiteral("P:"), error);
    if (rows)
        show_records(rows->rows);
    return 0;
}

int followed_funds(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The status comes from the first byte, since the input holds only a body: 0 or 6 gives 200
    // and the reading of the followed list, while 7 gives 201 and the follow reply.
    static const int statuses[] = {200, 201, 400, 401, 404, 500};
    const int status = statuses[data[0] % 6];
    if (status == 200) {
        // The empty payload key makes the whole body the payload, and the reader is accordingly
        // given result.body.
        const net::ReplyResult result = checked(body_of(data, size), QString(), net::Envelope::NoErrorKey);
        QString error;
        if (result.ok)
            (void)services::readers::followed_funds(result.body, error);
        return 0;
    }
    // A follow reply is judged whatever its body held.
    net::ReplyResult result = checked(body_of(data, size), QString(), net::Envelope::None);
    // checked is given a body and no status, so the chosen one must be written into the result
    // before follow_outcome judges it.
    result.http_status = status;
    services::FollowOutcome outcome;
    services::Failure refusal;
    (void)services::readers::follow_outcome(result, outcome, refusal);
    return 0;
}

int fund_archive(const uint8_t *data, size_t size)
{
    // The code comes from the first byte and not from the body, so the reader also meets payloads
    // that have nothing to do with the fund asked for.
    static const char *const codes[] = {"000001", "000022", "000050"};
    const auto checked_body = checked_input(data, size);
    if (!checked_body)
        return 0;
    const net::ReplyResult &result = *checked_body;
    QString error;
    (void)services::readers::fund_overview(result.payload, QLatin1String(codes[data[0] % 3]), error);
    return 0;
}

int fund_map(const uint8_t *data, size_t size)
{
    // The first byte picks nothing here, but it is still cut off, so the body starts at the second
    // byte as in the other entries.
    if (const auto result = checked_input(data, size, QStringLiteral("result")))
        (void)services::fund_map_rows::company_scales(result->payload);
    return 0;
}

int updates(const uint8_t *data, size_t size)
{
    // With no envelope and an empty key, the whole body is the version reply, so the reader takes
    // result->body.
    if (const auto result = checked_input(data, size, QString(), net::Envelope::None))
        (void)services::readers::version_info(result->body);
    return 0;
}

int market(const uint8_t *data, size_t size)
{
    namespace readers = services::readers;
    using readers::BoardFeed;
    const auto checked_body = checked_input(data, size);
    if (!checked_body)
        return 0;
    const net::ReplyResult &result = *checked_body;
    const nlohmann::ordered_json &payload = result.payload;
    (void)services::market_rows::empty_payload(payload);
    // The remainder picks one reader for the payload; the empty_payload test above runs for each
    // accepted body, whichever reader follows.
    switch (data[0] % 12) {
    case 0:
        (void)readers::quote_rows(payload);
        break;
    case 1:
        (void)readers::sina_quote_rows(payload);
        break;
    case 2:
        (void)readers::quote_members(payload);
        break;
    case 3:
        (void)readers::board_rows(payload, BoardFeed::IndustrySummary);
        break;
    case 4:
        (void)readers::board_rows(payload, BoardFeed::IndustryName);
        break;
    case 5:
        (void)readers::board_rows(payload, BoardFeed::IndustryCapital);
        break;
    case 6:
        (void)readers::board_rows(payload, BoardFeed::Concept);
        break;
    case 7:
        (void)readers::news_items(payload, "summary");
        break;
    case 8:
        (void)readers::news_items(payload, "新闻标题");
        break;
    case 9:
        (void)services::market_rows::trade_dates(payload);
        break;
    // Remainders 10 and 11 share this branch and differ in the flag: a first byte of 22 passes
    // true, 23 passes false.
    default:
        (void)services::market_rows::intraday_rows(payload, data[0] % 12 == 10);
        break;
    }
    return 0;
}

int fund_lists(const uint8_t *data, size_t size)
{
    using services::readers::FundList;
    const auto checked_body = checked_input(data, size);
    if (!checked_body)
        return 0;
    const net::ReplyResult &result = *checked_body;
    QString error;
    const int pick = data[0] % 7;
    // Remainder 6 has a reader of its own and must be handled before the cast below, which turns 0
    // to 5 straight into FundList values. Another list would need both the modulus and this number
    // changed.
    if (pick == 6) {
        if (const auto quotes = services::readers::reits_quotes(result.payload, error)) {
            for (const services::ListRecord &record : quotes->records)
                (void)record.map();
        }
        return 0;
    }
    const auto page = services::readers::fund_list_page(FundList(pick), result.payload, 20, error);
    if (!page)
        return 0;
    for (const services::ListRecord &record : page->records) {
        (void)record.map();
        // Each field is displayed by itself as well, in addition to the map made of the whole
        // record.
        for (const auto &field : record.fields)
            (void)field.second.display();
    }
    return 0;
}

int holdings(const uint8_t *data, size_t size)
{
    namespace readers = services::readers;
    const auto checked_body = checked_input(data, size);
    if (!checked_body)
        return 0;
    const net::ReplyResult &result = *checked_body;
    // The fund code is fixed, so only the payload and the chosen reader vary between inputs.
    const QString code = QStringLiteral("000001");
    QString error;
    switch (data[0] % 4) {
    case 0:
        (void)readers::stock_holdings(result.payload, code, error);
        break;
    case 1:
        (void)readers::bond_holdings(result.payload, code, error);
        break;
    case 2:
        (void)readers::industry_holdings(result.payload, code, error);
        break;
    default:
        (void)readers::asset_allocation(result.payload, code, QStringLiteral("2024-03-31"), error);
        break;
    }
    return 0;
}

int directory(const uint8_t *data, size_t size)
{
    namespace readers = services::readers;
    using readers::DirectoryReader;
    using readers::DirectoryRows;
    if (size == 0)
        return 0;
    // The low three bits choose the entry of `kinds` below; picks 5 and 6 go to readers that work
    // on the tree alone.
    const int pick = data[0] % 8;
    const QString payload_key = pick == 7 ? QStringLiteral("data") : QStringLiteral("result");
    const QByteArray body = body_of(data, size);
    // This is the reading from the tree, which the streamed one is measured against.
    const net::ReplyResult tree = checked(body, payload_key);
    if (pick == 5 || pick == 6) {
        if (tree.ok && pick == 5)
            (void)readers::company_names(tree.payload);
        else if (tree.ok)
            (void)readers::rating_choices(tree.payload);
        return 0;
    }
    // The rows read straight from the parser and those read from the tree: the same checks, the
    // same failure texts, the same records.
    static const struct
    {
        DirectoryReader::Payload payload;
        DirectoryRows rows;
    } kinds[] = {{DirectoryReader::Payload::Page, DirectoryRows::Objects},
                 {DirectoryReader::Payload::Page, DirectoryRows::Funds},
                 {DirectoryReader::Payload::Page, DirectoryRows::Groups},
                 {DirectoryReader::Payload::Filter, DirectoryRows::Funds},
                 {DirectoryReader::Payload::Filter, DirectoryRows::Groups},
                 {},
                 {},
                 {DirectoryReader::Payload::NewFunds, DirectoryRows::Objects}};
    // Picks 5 and 6 have returned by now. Their blank entries only hold the places, so that pick 7
    // still finds the new funds at index 7.
    const auto kind = kinds[pick];
    const QString prefix = QStringLiteral("P:");
    // A filter result is read in two parts, split after a few places (1 to 4, by the selector's
    // high bits), as a long one is.
    const int split = kind.payload == DirectoryReader::Payload::Filter ? 1 + (data[0] >> 5) % 4
                                                                       : std::numeric_limits<int>::max();
    // Checks the body with a DirectoryReader that takes the places from `first` up to, but not
    // including, `end`. The other settings must stay the same as in `checked`, or the two checks
    // could disagree for reasons that have nothing to do with the reader.
    auto read = [&](int first, int end) {
        net::ReplyCheck check = net::ReplyCheck::api(QString(), false);
        check.payload_key = payload_key;
        check.payload_optional = true;
        // Captured by value, so the factory holds its own copies and does not depend on the
        // parameters of this call.
        check.payload_reader = [kind, prefix, first, end]() {
            return std::make_unique<DirectoryReader>(kind.payload, kind.rows, prefix, first, end);
        };
        // As the program reads a first part: the places after it only counted.
        check.payload_counts_rest = end < std::numeric_limits<int>::max();
        return net::check_body(body, check);
    };
    // Does not return, so the code after a call can rely on the condition that was tested, as the
    // use of `rest` further down does.
    auto differ = [](const QString &what) {
        std::fprintf(stderr, "directory: the rows read from the parser differ from the tree's: %s\n",
                     qPrintable(what));
        std::abort();
    };
    const net::ReplyResult streamed = read(0, split);
    // Refusals are compared too: both checks must fail at the same point and with the same text,
    // not merely both fail.
    if (streamed.ok != tree.ok || streamed.failed_at != tree.failed_at || streamed.error != tree.error)
        differ(QStringLiteral("check (%1 / %2)").arg(tree.error, streamed.error));
    // The two checks agree at this point, so passing this test means the streamed one succeeded as
    // well, and its reader can be asked for the rows.
    if (!tree.ok)
        return 0;
    QString tree_error;
    const std::optional<services::RecordList> expected =
        reference::directory_rows(tree.payload, kind.payload, kind.rows, prefix, tree_error);
    QString error;
    // The cast holds because the factory in `read` makes nothing but DirectoryReader objects.
    std::optional<services::RecordList> list = static_cast<DirectoryReader &>(*streamed.reader).take(error);
    // Two failures with equal texts count as agreement. The texts must also be equal when both
    // readings succeed.
    if (expected.has_value() != list.has_value() || error != tree_error)
        differ(QStringLiteral("failure (%1 / %2)").arg(tree_error, error));
    if (!list)
        return 0;
    if (list->part == services::RecordList::Part::First) {
        const qsizetype total = list->total;
        const net::ReplyResult again = read(split, std::numeric_limits<int>::max());
        // Reads the same body again from the split onwards. The body has already passed the check
        // once, so a refusal now leaves `rest` empty and is reported as a difference.
        std::optional<services::RecordList> rest =
            again.ok ? static_cast<DirectoryReader &>(*again.reader).take(error) : std::nullopt;
        if (!rest || rest->part != services::RecordList::Part::Rest)
            differ(QStringLiteral("no rest"));
        // Only rows and groups are joined. The paging, the flags and left_out stay as the first
        // part gave them, so left_out must already cover the places after the split to match the
        // tree's count.
        list->rows.append(rest->rows);
        list->groups.append(rest->groups);
        // The total given with the first part must equal what both parts hold together: five rows,
        // all objects, split at 2 give 2 and 3 with a total of 5.
        if (list->rows.size() + list->groups.size() != total)
            differ(QStringLiteral("total"));
        list->part = services::RecordList::Part::Whole;
        list->total = 0;
    } else if (list->part != services::RecordList::Part::Whole) {
        // Whole is accepted for a split reading too. What is left, a Rest from a reading that
        // began at place 0, is a difference.
        differ(QStringLiteral("part"));
    }
    QString difference;
    if (!reference::same_lists(*expected, *list, difference))
        differ(difference);
    // Reached only when the readings match, so showing the streamed records covers those of the
    // tree as well.
    show_records(list->rows);
    for (const QList<services::Record> &group : list->groups)
        show_records(group);
    return 0;
}

int ledger(const uint8_t *data, size_t size)
{
    namespace readers = services::readers;
    const auto checked_body = checked_input(data, size);
    if (!checked_body)
        return 0;
    const net::ReplyResult &result = *checked_body;
    const nlohmann::ordered_json &payload = result.payload;
    const QString prefix = QStringLiteral("P:");
    QString error;
    // Case 0 reads the whole body and the others read the payload, yet both come from the same
    // check, so a body that it refuses does not reach ledger_list either.
    switch (data[0] % 10) {
    case 0:
        (void)readers::ledger_list(result.body, error);
        break;
    case 1:
        (void)readers::ledger_statistics(payload, error);
        break;
    case 2:
        (void)readers::ledgers_with_holdings(payload, error);
        break;
    case 3:
        (void)readers::yield_trend(payload, error);
        break;
    case 4:
        (void)readers::stock_portfolio(payload, error);
        break;
    case 5:
        (void)readers::ledger_info(payload, error);
        break;
    case 6:
        (void)readers::holding_groups(payload, prefix, error);
        break;
    case 7:
        (void)readers::holding_group(payload, prefix, error);
        break;
    case 8:
        (void)readers::ungrouped_holdings(payload, prefix, error);
        break;
    default:
        // A loop over an object would hand its member values to read_ledger_trade as rows, so
        // anything but an array is passed over.
        if (payload.is_array()) {
            for (const nlohmann::ordered_json &row : payload)
                (void)services::read_ledger_trade(row);
        }
        break;
    }
    return 0;
}

int account(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    QString error;
    // An even first byte reads the whole body as a sign-in answer, without an envelope; an odd one
    // reads `result` out of an account envelope as user information.
    if (data[0] % 2 == 0) {
        const net::ReplyResult result = checked(body_of(data, size), QString(), net::Envelope::None);
        if (result.ok)
            (void)services::readers::sign_in_answer(result.body, error);
        return 0;
    }
    const net::ReplyResult result =
        checked(body_of(data, size), QStringLiteral("result"), net::Envelope::AccountResponse);
    if (result.ok)
        (void)services::readers::user_info(result.payload);
    return 0;
}

} // namespace fuzz
