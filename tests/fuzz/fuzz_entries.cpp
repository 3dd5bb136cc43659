#include "fuzz_entries.h"

#include "common/json_read.h"
#include "common/json_text.h"
#include "common/reply_check.h"

#include <QByteArray>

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

} // namespace

int reply_check(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray body(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const net::ReplyResult result = net::check_body(body, family(data[0]));
    if (!result.ok)
        return 0;
    net::PagedResult paged;
    QString error;
    (void)net::read_paged(result.payload, paged, &error, (data[0] & 0x80) != 0);
    read_everything(result.payload);
    return 0;
}

} // namespace fuzz
