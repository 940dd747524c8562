// Fuzz target: a whole image, laid out at its RVAs, behind 8 bytes that name
// one more range the harness calls unreadable (as VirtualQuery might find a
// page that the headers do not explain). Headers, directory walk and each
// resource found, checked as its type says.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "tests/fuzz/host/promises.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t HOLE_SIZE = 8;
    if (size < HOLE_SIZE) return 0;
    uint32_t hole[2];
    memcpy(hole, data, sizeof(hole));
    const uint64_t start = hole[0];
    const std::vector<host_checks::Range> holes = {{start, start + hole[1]}};
    const host_checks::PoisonedImage image(data + HOLE_SIZE, size - HOLE_SIZE, holes);
    host_checks::ImagePromises(image);
    return 0;
}
