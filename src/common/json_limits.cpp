/*
 * Checks a raw body against a size bound and a nesting bound by scanning its bytes, without
 * building a value. The size bound in force is one atomic shared by the whole process.
 */
#include "common/json_limits.h"

#include <atomic>

namespace json_limits {

namespace {

std::atomic<qsizetype> bound{MAX_BODY_BYTES};

} // namespace

qsizetype body_bound()
{
    return bound.load();
}

void set_body_bound(qsizetype max_bytes)
{
    bound.store(max_bytes > 0 ? max_bytes : MAX_BODY_BYTES);
}

QString too_large_text()
{
    return QStringLiteral("返回内容过大");
}

QString refusal(const char *begin, const char *end, int max_depth, qsizetype max_bytes)
{
    // Resolved here, at the call, so that a bound set at run time takes effect.
    if (max_bytes < 0)
        max_bytes = body_bound();
    if (end - begin > max_bytes)
        return too_large_text();
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char *p = begin; p != end; ++p) {
        const char c = *p;
        if (in_string) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // text and brackets within texts are not counted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
            continue;
        }
        switch (c) {
        case '"':
            in_string = true;
            break;
        case '[':
        case '{':
            // With `max_depth` 2, "[[1]]" passes and the third bracket of "[[[" is refused.
            if (++depth > max_depth)
                return QStringLiteral("返回内容嵌套过深");
            break;
        case ']':
        case '}':
            // An unbalanced close is the parser's to refuse.
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return {};
}

} // namespace json_limits
