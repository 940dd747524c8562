// Fuzz target: one string block, every entry asked for, as the private copy that the checks read.
#include <stddef.h>
#include <stdint.h>

#include "tests/fuzz/host/promises.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const host_checks::PrivateCopy copy(data, size);
    host_checks::StringBlockPromises(copy.Data(), copy.Size());
    return 0;
}
