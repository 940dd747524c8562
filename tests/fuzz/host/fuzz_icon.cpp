// Fuzz target: one icon or cursor resource. The first byte chooses the
// kind (a group directory, an icon image, a cursor image; from 0x80 on an
// animated cursor or icon); the rest is the private copy that the checks
// read.
#include <stddef.h>
#include <stdint.h>

#include "tests/fuzz/host/promises.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const host_checks::PrivateCopy copy(data + 1, size - 1);
    constexpr uint8_t ANIMATED = 0x80;
    if (data[0] >= ANIMATED) {
        host_checks::AnimatedPromises(copy.Data(), copy.Size());
        return 0;
    }
    switch (data[0] % 3) {
    case 0: host_checks::IconGroupPromises(copy.Data(), copy.Size()); break;
    case 1: host_checks::IconImagePromises(copy.Data(), copy.Size(), false); break;
    default: host_checks::IconImagePromises(copy.Data(), copy.Size(), true); break;
    }
    return 0;
}
