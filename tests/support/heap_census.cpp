#include "tests/support/heap_census.h"

std::vector<HeapBlock> BusyBlocks(HANDLE heap)
{
    std::vector<HeapBlock> blocks;
    PROCESS_HEAP_ENTRY entry{};
    HeapLock(heap);
    while (HeapWalk(heap, &entry)) {
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
            blocks.push_back({reinterpret_cast<uintptr_t>(entry.lpData), entry.cbData});
    }
    HeapUnlock(heap);
    return blocks;
}
