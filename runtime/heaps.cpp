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

}  // namespace vantrel
