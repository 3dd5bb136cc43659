#pragma once

#include <QtGlobal>

namespace net {

// Whether `size` bytes from `data` are well-formed UTF-8: no stray or missing continuation byte, no
// overlong form, no surrogate, nothing above U+10FFFF. Checks the bytes without decoding them.
bool is_utf8(const char *data, qsizetype size);

} // namespace net
