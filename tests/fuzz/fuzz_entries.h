#pragma once

#include <cstddef>
#include <cstdint>

// The fuzz entry points: each takes one input of any bytes, runs it through the program's own
// readers, and returns 0. A crash, a sanitizer report or an uncaught exception is a finding.
// The fuzz executables (-DTAMREL_FUZZ=ON) call one of them per input; the ordinary test run
// replays the seed corpus and every crash input found through them (tst_replay).
namespace fuzz {

// The reply checks of every call family on the body (check_body), then the paged-result and
// number readers on what passed.
int reply_check(const uint8_t *data, size_t size);

} // namespace fuzz
