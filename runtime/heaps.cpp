#include "runtime/heaps.h"

namespace vantrel {

HANDLE MainHeap;
HANDLE NodeHeap;

void NodeHeapCreate()
{
    NodeHeap = HeapCreate(0, NODE_HEAP_INITIAL_SIZE, 0);
}

void NodeHeapDestroy()
{
    if (NodeHeap) HeapDestroy(NodeHeap);
    NodeHeap = nullptr;
}

int32_t HeapsCreate()
{
    MainHeap = HeapCreate(0, MAIN_HEAP_INITIAL_SIZE, 0);
    if (MainHeap) NodeHeapCreate();
    if (MainHeap && NodeHeap) return 1;
    const DWORD reason = GetLastError();
    HeapsDestroy();
    SetLastError(reason ? reason : ERROR_NOT_ENOUGH_MEMORY);
    return 0;
}

void HeapsDestroy()
{
    NodeHeapDestroy();
    if (MainHeap) HeapDestroy(MainHeap);
    MainHeap = nullptr;
}

}  // namespace vantrel
