// One fuzz executable per entry point: TAMREL_FUZZ_ENTRY names it (fuzz::reply_check, ...).
#include "fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return TAMREL_FUZZ_ENTRY(data, size);
}
