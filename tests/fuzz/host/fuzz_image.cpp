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
    return host_checks::FuzzPoisonedImage(data, size,
                                          [](const host_checks::PoisonedImage& image) { host_checks::ImagePromises(image); });
}
