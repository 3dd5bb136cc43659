#pragma once

#include <QtGlobal>

namespace net {

// Whether `size` bytes from `data` are well-formed UTF-8: no stray or missing continuation byte, no
// overlong form, no surrogate, nothing above U+10FFFF. Checks the bytes without decoding them.
bool is_utf8(const char *data, qsizetype size);

// The length of the well-formed UTF-8 sequence that begins at `byte` (below `end`), a byte of 0x80
// or above; 0 where none does (a stray continuation byte, an overlong form, a surrogate, a value
// above U+10FFFF, a sequence cut by `end`).
inline int utf8_sequence_length(const unsigned char *byte, const unsigned char *end)
{
    const unsigned char lead = *byte;
    // The length of the sequence and the range of its second byte (which rules out overlong forms,
    // surrogates and values above U+10FFFF); the others are 0x80..0xBF.
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0)
            low = 0xa0;
        else if (lead == 0xed)
            high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0)
            low = 0x90;
        else if (lead == 0xf4)
            high = 0x8f;
    } else {
        return 0;
    }
    if (end - byte < length || byte[1] < low || byte[1] > high)
        return 0;
    for (int i = 2; i < length; ++i) {
        if ((byte[i] & 0xc0) != 0x80)
            return 0;
    }
    return length;
}

} // namespace net
