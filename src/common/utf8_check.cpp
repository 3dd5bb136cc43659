#include "utf8_check.h"

#include <cstring>

namespace net {

bool is_utf8(const char *data, qsizetype size)
{
    const auto *byte = reinterpret_cast<const unsigned char *>(data);
    const unsigned char *const end = byte + size;
    while (byte < end) {
        // Plain ASCII eight bytes at a time.
        if (end - byte >= 8) {
            quint64 word;
            std::memcpy(&word, byte, sizeof word);
            if ((word & 0x8080808080808080ULL) == 0) {
                byte += 8;
                continue;
            }
        }
        const unsigned char lead = *byte;
        if (lead < 0x80) {
            ++byte;
            continue;
        }
        // The length of the sequence and the range of its second byte (which rules out overlong
        // forms, surrogates and values above U+10FFFF); the others are 0x80..0xBF.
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
            return false;
        }
        if (end - byte < length || byte[1] < low || byte[1] > high)
            return false;
        for (int i = 2; i < length; ++i) {
            if ((byte[i] & 0xc0) != 0x80)
                return false;
        }
        byte += length;
    }
    return true;
}

} // namespace net
