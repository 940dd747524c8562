// The busy blocks of a heap (HeapWalk), for checks that nothing leaked or
// that a block was given back.
#pragma once

#include <windows.h>
#include <stdint.h>

#include <vector>

struct HeapBlock {
    uintptr_t address;
    SIZE_T size;
    bool operator==(const HeapBlock& other) const { return address == other.address && size == other.size; }
};

std::vector<HeapBlock> BusyBlocks(HANDLE heap);
