// What the checks promise, asserted by every fuzz target: a resource they
// pass is one that the system's own parse reads inside its bytes, and every
// range they hand on lies inside the input and inside what may be read.
// The parses here are written the way the system parses (recursively, to
// the end of each structure), apart from the checks, so that a check that
// passes too much, or refuses what the system reads safely, shows.
// A broken promise prints what it saw and aborts: a finding.
#pragma once

#include <stdint.h>

#include "reslib/resource_checks.h"
#include "tests/fuzz/host/poisoned_image.h"

namespace host_checks {

void BrokenPromise(const char* format, ...) __attribute__((format(printf, 1, 2)));
// What a broken promise does after printing: abort (a fuzz target's
// finding), unless the unit tests record it as a failure of their case.
extern void (*PromiseBroken)(const char* message);

// In a function without a result: a broken one ends it.
#define PROMISE(condition, ...)                           \
    do {                                                  \
        if (!(condition)) {                               \
            ::host_checks::BrokenPromise(__VA_ARGS__);    \
            return;                                       \
        }                                                 \
    } while (0)

// The nesting the checks allow a menu, which the system parses recursively.
constexpr uint32_t MENU_DEPTH_ALLOWED = 1024;

// Each kind's check over a private copy, and its promises.
void IconGroupPromises(const uint8_t* data, uint32_t size);
void IconImagePromises(const uint8_t* data, uint32_t size, bool cursor);
void BitmapPromises(const uint8_t* data, uint32_t size);
void MenuPromises(const uint8_t* data, uint32_t size);
void StringBlockPromises(const uint8_t* data, uint32_t size);
// An animated cursor or icon: one the check passes is one the system's
// unbounded parser reads inside, frame by frame.
void AnimatedPromises(const uint8_t* data, uint32_t size);

// The check of the kind a resource type names, over a private copy of its
// bytes, as the Windows layer would run it. Types without a check are left.
void ResourcePromises(uint16_t type, const uint8_t* data, uint32_t size);

// The image's headers and every resource the directory leads to, looked
// up by each type and name the harness finds in it (by its own reading),
// each found resource's bytes checked as their type says.
void ImagePromises(const PoisonedImage& image);
// That [rva, rva + size) of the image, which the checks hand on, lies inside
// it, is readable by the harness's rule and inside what the headers allow.
void PromiseHandedOn(const PoisonedImage& image, uint64_t rva, uint64_t size, const char* what);

// The system's reading of a menu template, a string block and a
// run-length stream, each bounded by the bytes given. Exposed for the
// unit tests, which pin them against hand-built resources.
struct MenuParse {
    bool inside;    // every item read inside the template, every level ended
    uint32_t depth;  // the deepest nesting of popups seen
};
MenuParse ParseMenuAsSystem(const uint8_t* data, uint32_t size);
bool RunLengthsEndInside(const uint8_t* stream, uint32_t size, int32_t width, int32_t rows, uint32_t bitCount);

}  // namespace host_checks
