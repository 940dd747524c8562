/*
 * Sets up the runtime's heaps and work area for a test, takes them down again, and counts a heap's
 * allocated blocks.
 */
#include "tests/support/runtime_fixture.h"

#include "runtime/heaps.h"
#include "runtime/program_instance.h"
#include "runtime/work_area.h"

void RuntimeStartUp()
{
    MainHeap = nullptr;
    ProgramInstance = GetModuleHandleA(nullptr);
    MainHeap = HeapCreate(0, MAIN_HEAP_INITIAL_SIZE, 0);
    NodeHeapCreate();
    // WorkAreaInit keeps an existing cursor; a fresh run starts without one.
    StringWorkArea = nullptr;
    WorkCursor = nullptr;
    WorkAreaInit();
}

void RuntimeTearDown()
{
    // Goes in reverse of the start: the node heap first, then the main heap.
    NodeHeapDestroy();
    HeapDestroy(MainHeap);
    MainHeap = nullptr;
    StringWorkArea = nullptr;
    WorkCursor = nullptr;
}

size_t BusyBlockCount(HANDLE heap)
{
    size_t busy = 0;
    // HeapWalk starts at the first block when the entry is zeroed, and the lock keeps other
    // threads from changing the heap meanwhile.
    PROCESS_HEAP_ENTRY entry{};
    HeapLock(heap);
    while (HeapWalk(heap, &entry))
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) ++busy;
    HeapUnlock(heap);
    return busy;
}
