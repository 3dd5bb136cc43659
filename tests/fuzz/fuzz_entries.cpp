#include "fuzz_entries.h"

#include "common/json_read.h"
#include "common/json_text.h"
#include "common/reply_check.h"
#include "options/row_check.h"
#include "services/fund_map_rows.h"
#include "services/readers/followed_funds_readers.h"
#include "services/readers/fund_archive_readers.h"
#include "services/readers/fund_detail_info_readers.h"
#include "services/readers/fund_history_readers.h"
#include "services/readers/market_stats_readers.h"
#include "services/readers/updates_readers.h"
#include "services/sync/fund_archive_sync_event.h"
#include "services/sync/fund_data_sync.h"

#include <QByteArray>
#include <QVariantList>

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
            if (++seen > 64)
                break;
        }
    }
}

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
    const net::ReplyResult result = net::check_body(body_of(data, size), family(data[0]));
    if (!result.ok)
        return 0;
    net::PagedResult paged;
    QString error;
    (void)net::read_paged(result.payload, paged, &error, (data[0] & 0x80) != 0);
    read_everything(result.payload);
    return 0;
}

int sync_rows(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const char *const steps[] = {FundArchiveSyncWorker::SYNC_ARCHIVE,
                                        FundArchiveSyncWorker::SYNC_OPEN_FUND_NET_VALUE,
                                        FundArchiveSyncWorker::SYNC_MONEY_FUND_REAL_TIME_EARNINGS,
                                        FundArchiveSyncWorker::SYNC_EXCHANGE_TRADED_FUND_NET_VALUE,
                                        FundArchiveSyncWorker::SYNC_FUND_RATING_ALL};
    const int step = data[0] % 5;
    const FundDataSync::BodyOutcome outcome = FundDataSync::check_bulk_body(body_of(data, size), step);
    if (!outcome.ok || !outcome.list || !outcome.list->is_array())
        return 0;
    const QString sync_type = QLatin1String(steps[step]);
    const RowCheck::Columns columns = FundArchiveSyncWorker::row_columns(sync_type);
    const QList<const char *> keys = FundArchiveSyncWorker::row_keys(sync_type);
    QString error;
    for (const nlohmann::ordered_json &element : *outcome.list) {
        QVariantList row;
        if (!RowCheck::check(element, columns, &error) ||
            !FundArchiveSyncWorker::build_row(element, keys, row, &error))
            break;
    }
    return 0;
}

int fund_history(const uint8_t *data, size_t size)
{
    using services::HistoryKind;
    if (size == 0)
        return 0;
    const net::ReplyResult result = checked(body_of(data, size));
    if (!result.ok)
        return 0;
    QString error;
    switch (data[0] % 5) {
    case 3:
        (void)services::readers::money_fund_earnings(result.payload);
        break;
    case 4:
        (void)services::readers::index_days(result.payload, error);
        break;
    default: {
        const HistoryKind kind = data[0] % 5 == 0   ? HistoryKind::OpenUnit
                                 : data[0] % 5 == 1 ? HistoryKind::OpenCumulative
                                                    : HistoryKind::Exchange;
        const auto days = services::readers::history_days(result.payload);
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
    if (size == 0)
        return 0;
    const net::ReplyResult result = checked(body_of(data, size));
    if (!result.ok)
        return 0;
    const nlohmann::ordered_json &payload = result.payload;
    QString error;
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
    if (size == 0)
        return 0;
    const bool stocks = data[0] % 2 == 1;
    const net::ReplyResult result =
        checked(body_of(data, size), stocks ? QStringLiteral("results") : QStringLiteral("data"));
    if (!result.ok)
        return 0;
    QString error;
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
    static const int statuses[] = {200, 201, 400, 401, 404, 500};
    const int status = statuses[data[0] % 6];
    if (status == 200) {
        const net::ReplyResult result = checked(body_of(data, size), QString(), net::Envelope::NoErrorKey);
        QString error;
        if (result.ok)
            (void)services::readers::followed_funds(result.body, error);
        return 0;
    }
    // A follow reply is judged whatever its body held.
    net::ReplyResult result = checked(body_of(data, size), QString(), net::Envelope::None);
    result.http_status = status;
    services::FollowOutcome outcome;
    services::Failure refusal;
    (void)services::readers::follow_outcome(result, outcome, refusal);
    return 0;
}

int fund_archive(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const char *const codes[] = {"000001", "000022", "000050"};
    const net::ReplyResult result = checked(body_of(data, size));
    if (!result.ok)
        return 0;
    QString error;
    (void)services::readers::fund_overview(result.payload, QLatin1String(codes[data[0] % 3]), error);
    return 0;
}

int fund_map(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const net::ReplyResult result = checked(body_of(data, size), QStringLiteral("result"));
    if (result.ok)
        (void)services::fund_map_rows::company_scales(result.payload);
    return 0;
}

int updates(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const net::ReplyResult result = checked(body_of(data, size), QString(), net::Envelope::None);
    if (result.ok)
        (void)services::readers::version_info(result.body);
    return 0;
}

} // namespace fuzz
