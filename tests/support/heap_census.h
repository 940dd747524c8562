// The busy blocks of a heap (HeapWalk), for checks that nothing leaked or
// that a block was given back; and freed memory taken back from a heap, so
// that a write through a stale pointer shows.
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

// Takes the free block of `heap` that holds the `length` bytes at `at` back
// from the heap, zero-filled, allocating blocks of its size until one covers
// them (within a bound). A write through a pointer into the freed block then
// lands in memory the test owns: Claimed() says whether the bytes were
// covered, Untouched() whether they are still zero. The blocks go back to
// the heap with the claim.
class FreedBlockClaim {
public:
    FreedBlockClaim(HANDLE heap, const void* at, size_t length);
    ~FreedBlockClaim();
    FreedBlockClaim(const FreedBlockClaim&) = delete;
    FreedBlockClaim& operator=(const FreedBlockClaim&) = delete;

    bool Claimed() const { return claimed_; }
    bool Untouched() const;

private:
    HANDLE heap_;
    const unsigned char* at_;
    size_t length_;
    bool claimed_ = false;
    std::vector<void*> blocks_;
};
