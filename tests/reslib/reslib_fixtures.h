// Where the library's test fixtures lie (bin/reslib_fixtures, beside the
// test programs), and what a test needs to see of a mapped file.
#pragma once

#include <windows.h>
#include <stdint.h>

#include <string>

#include "tests/support/fixture_paths.h"

// True while a data-file module's image is mapped at the address its
// handle names (the handle carries flag bits in its low two bits).
inline bool IsMapped(HMODULE module)
{
    void* base = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(module) & ~uintptr_t{3});
    MEMORY_BASIC_INFORMATION info{};
    return module && VirtualQuery(base, &info, sizeof(info)) && info.State == MEM_COMMIT &&
           info.Type == MEM_IMAGE && info.AllocationBase == base;
}
