// Where the library's test fixtures lie (bin/reslib_fixtures, beside the
// test programs), and what a test needs to see of a mapped file.
#pragma once

#include <windows.h>
#include <stdint.h>

#include <string>

#include "tests/support/fixture_paths.h"
#include "tests/support/format_facts.h"

// Where a data-file module's image is mapped: the address its handle names
// (see DATA_FILE_HANDLE_BITS).
inline const void* ViewBase(HMODULE module)
{
    return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(module) & ~DATA_FILE_HANDLE_BITS);
}

// True while a data-file module's image is mapped there.
inline bool IsMapped(HMODULE module)
{
    const void* base = ViewBase(module);
    MEMORY_BASIC_INFORMATION info{};
    return module && VirtualQuery(base, &info, sizeof(info)) && info.State == MEM_COMMIT &&
           info.Type == MEM_IMAGE && info.AllocationBase == base;
}
