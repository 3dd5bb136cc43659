#pragma once

#include <QString>
#include <QtGlobal>

// Bounds on the bodies the program parses. A value nested deeper than any reply of the service
// (a few levels) would make the recursive copy and destruction of the parsed value overflow the
// stack, and a body far larger than the whole fund archive (a few MB) is no reply of the service;
// both are refused. The reply check refuses a body past the size bound before it is parsed, and a
// value nested too deep where the parser meets it, in its one pass over the body.
namespace json_limits {

inline constexpr int MAX_DEPTH = 64;
inline constexpr qsizetype MAX_BODY_BYTES = qsizetype(32) * 1024 * 1024;

// The size bound in force: MAX_BODY_BYTES, unless a test has set a smaller one (the transfer of a
// reply stops as soon as its body passes it, and refusal() refuses such a body).
qsizetype body_bound();
// For tests: `max_bytes` > 0 sets the bound, anything else restores MAX_BODY_BYTES.
void set_body_bound(qsizetype max_bytes);

// The refusal of a body past the size bound: "返回内容过大".
QString too_large_text();

// Empty when the body stays within the bounds; otherwise the readable reason for refusing it
// ("返回内容过大", "返回内容嵌套过深"). One pass over the bytes, no parsing. `max_bytes` < 0 takes
// body_bound().
QString refusal(const char *begin, const char *end, int max_depth = MAX_DEPTH, qsizetype max_bytes = -1);

} // namespace json_limits
