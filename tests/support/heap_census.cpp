/*
 * Walks a heap to list its busy blocks, and takes freed memory back to see whether anything still
 * writes to it. A claim finds the free entry around an address, then allocates zeroed blocks of
 * that size until one covers the range.
 */
#include "tests/support/heap_census.h"

namespace {

constexpr int MAX_CLAIM_BLOCKS = 64;

// The size of the free entry of `heap` that holds `at`, or 0.
SIZE_T FreeEntrySizeAround(HANDLE heap, const unsigned char* at)
{
    SIZE_T size = 0;
    // A zeroed entry, with lpData null, makes HeapWalk begin at the start of the heap.
    PROCESS_HEAP_ENTRY entry{};
    // Keeps other threads from changing the heap during the walk.
    HeapLock(heap);
    while (HeapWalk(heap, &entry)) {
        const auto* data = static_cast<const unsigned char*>(entry.lpData);
        if (!(entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) && at >= data && at < data + entry.cbData) {
            size = entry.cbData;
            break;
        }
    }
    HeapUnlock(heap);
    return size;
}

}  // namespace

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

FreedBlockClaim::FreedBlockClaim(HANDLE heap, const void* at, size_t length)
    : heap_(heap), at_(static_cast<const unsigned char*>(at)), length_(length)
{
    const SIZE_T size = FreeEntrySizeAround(heap, at_);
    // If no free entry was found, size is 0, nothing is allocated and claimed_ stays false.
    for (int i = 0; size && i < MAX_CLAIM_BLOCKS && !claimed_; ++i) {
        auto* block = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, size));
        if (!block) break;
        blocks_.push_back(block);
        claimed_ = at_ >= block && at_ + length_ <= block + size;
    }
}

FreedBlockClaim::~FreedBlockClaim()
{
    for (void* block : blocks_) HeapFree(heap_, 0, block);
}

bool FreedBlockClaim::Untouched() const
{
    if (!claimed_) return false;
    for (size_t i = 0; i < length_; ++i)
        if (at_[i] != 0) return false;
    return true;
}
