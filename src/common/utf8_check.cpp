/*
 * Checks a buffer for well-formed UTF-8, skipping ASCII in blocks and leaving longer sequences to
 * utf8_sequence_length.
 */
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
            // The mask picks the top bit of each byte; all clear means eight ASCII bytes. memcpy
            // allows any alignment.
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
        const int length = utf8_sequence_length(byte, end);
        if (length == 0)
            return false;
        byte += length;
    }
    return true;
}

} // namespace net
