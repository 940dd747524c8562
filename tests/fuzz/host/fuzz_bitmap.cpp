// Fuzz target: one bitmap resource, as the private copy that the checks read.
#include <stddef.h>
#include <stdint.h>

#include "tests/fuzz/host/promises.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const host_checks::PrivateCopy copy(data, size);
    host_checks::BitmapPromises(copy.Data(), copy.Size());
    return 0;
}
