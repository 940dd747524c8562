// Fuzz target: one menu template, standard or extended, as the private copy
// that the checks read, behind a byte that places the copy at an address of
// every alignment modulo 8 (an extended template aligns to addresses).
#include <stddef.h>
#include <stdint.h>

#include "tests/fuzz/host/promises.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!size) return 0;
    const host_checks::PrivateCopy copy(data + 1, size - 1, data[0]);
    host_checks::MenuPromises(copy.Data(), copy.Size());
    return 0;
}
